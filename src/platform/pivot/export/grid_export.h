#pragma once
// The dynamic report's grid, as laid out (LaidOutGrid), written to files: CSV, HTML, an Excel
// workbook and PDF pages, and laid out into report pages for the print. Each file appears whole
// or not at all: a failure raises a RunTimeError with its reason and leaves no file behind (an
// earlier file of that name stays as it was).
#include "platform/pivot/laid_out_grid.h"

#include <QPageLayout>
#include <QString>
#include <functional>
#include <vector>

class ReportDocument;

namespace Pivot {

// The grid does not fit the sheet of a workbook (1,048,576 rows, 16,384 columns); &H8100013F.
constexpr qint32 kGridTooLargeError = qint32(0x8100013F);

// Windows-1252, CR LF, ";" between fields; numbers in the regional form without grouping; a
// field holding ";", a double quote or a line break goes between double quotes. The header
// lines of the column levels first, then one line a row of the grid.
void writeGridCsv(const LaidOutGrid &grid, const QString &fileName);
// One table in UTF-8, member headers spanning their positions, texts escaped; the grid's title
// as the page's title and the table's caption.
void writeGridHtml(const LaidOutGrid &grid, const QString &fileName);
// One sheet in constant-memory mode: numbers as numbers with their fact's format, a member's
// caption in the first cell of its span. Raises kGridTooLargeError (and writes nothing) for a
// grid beyond the sheet's size.
void writeGridWorkbook(const LaidOutGrid &grid, const QString &fileName);
// The width the workbook gives each column of the grid, in widths of the digit "0", so that every
// caption and amount of the column shows whole (an amount too wide for its cell shows as "####");
// 0 for a column with nothing to show.
std::vector<double> workbookColumnWidths(const LaidOutGrid &grid);

// How the grid is laid out into pages.
struct GridPageSetup {
    int marginTwips = 567; // 10 mm on every side
    bool repeatHeaders = true; // the column and row headers on every page, not on the first only
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
};
// Lays the grid out into pages, across then down; the grid's title and header band on the
// first page. betweenPages (when given) runs after each page.
void layGridPages(const LaidOutGrid &grid, const GridPageSetup &setup, ReportDocument &document,
                  const std::function<void()> &betweenPages = {});
// The pages written as PDF (through the reports' painter).
void writeGridPdf(const LaidOutGrid &grid, const QString &fileName, const GridPageSetup &setup = GridPageSetup());

} // namespace Pivot
