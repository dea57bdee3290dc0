/*
 * Keeps one process-wide replaceable print-dialog function. runPrintDialog calls the installed one
 * if set, else shows QPrintDialog with the page range limited to 1 through pageCount, never below
 * 1.
 */
#include "platform/report/print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

PrintDialogRunner &installed()
{
    static PrintDialogRunner runner;
    return runner;
}

} // namespace

PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner)
{
    PrintDialogRunner previous = std::move(installed());
    installed() = std::move(runner);
    return previous;
}

bool runPrintDialog(QWidget *parent, QPrinter &printer, int pageCount)
{
    if (installed())
        return installed()(parent, printer, pageCount);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, qMax(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}
