#pragma once
// Paints laid-out report pages with QPainter: on a preview, a printer or a PDF file.
#include "platform/report/report_document.h"

#include <QString>

class QPainter;
class QPrinter;

namespace ReportPainter {

// Paints one page; the painter's coordinates must be twips from the paper's top-left corner.
void paintPage(QPainter &painter, const ReportDocument &document, int pageIndex);
// Writes every page to a PDF file (through a temporary file, so the file appears whole or not at
// all). False when the file cannot be written.
bool writePdf(const ReportDocument &document, const QString &fileName, const QString &title = QString());
// Prints pages fromPage..toPage (1-based, 0 = all) on a printer set up by the caller.
bool print(const ReportDocument &document, QPrinter &printer, int fromPage = 0, int toPage = 0);

} // namespace ReportPainter
