#pragma once
// Paints laid-out report pages with QPainter: on a preview, a printer or a PDF file.
#include "platform/report/report_document.h"

#include <QFont>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;

namespace ReportPainter {

// The font a text of this size (in half points) and weight is painted in, sized in twips.
QFont fontFor(quint8 halfPoints, bool bold);
// Paints one page; the painter's coordinates must be twips from the paper's top-left corner.
void paintPage(QPainter &painter, const ReportDocument &document, int pageIndex);
// Writes every page to a PDF file through QSaveFile: the file appears whole, replacing an earlier
// one in one step, or not at all (the earlier file stays). False when the file cannot be written,
// with the reason in *error. betweenPages (when given) runs after each page.
bool writePdf(const ReportDocument &document, const QString &fileName, const QString &title = QString(),
              QString *error = nullptr, const std::function<void()> &betweenPages = {});
// Prints pages fromPage..toPage (1-based, 0 = all) on a printer set up by the caller.
bool print(const ReportDocument &document, QPrinter &printer, int fromPage = 0, int toPage = 0);

} // namespace ReportPainter
