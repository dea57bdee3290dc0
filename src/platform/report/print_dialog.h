#pragma once
// The platform's print dialog, as one seam: the report preview and the dynamic report's print
// ask through it, and tests install their own (which may point the printer at a PDF file).
#include <QtGlobal>
#include <functional>

class QPrinter;
class QWidget;

// Sets the printer up for a document of `pageCount` pages; false when the user cancels.
using PrintDialogRunner = std::function<bool(QWidget *parent, QPrinter &printer, int pageCount)>;
// Installs the dialog; an empty function restores the real one. Returns the previous one.
PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner);
// Asks through the installed dialog (or the real one).
bool runPrintDialog(QWidget *parent, QPrinter &printer, int pageCount);
