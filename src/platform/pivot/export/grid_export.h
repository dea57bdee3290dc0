#pragma once
// The dynamic report's grid, as laid out (LaidOutGrid), written to files: CSV, HTML, an Excel
// workbook and PDF pages, and laid out into report pages for the print. Each file appears whole
// or not at all: a failure raises a RunTimeError with its reason and leaves no file behind (an
// earlier file of that name stays as it was). A long write can be followed and stopped through its
// step (WorkStep); a writer answers true when it wrote its file, false when its step stopped it.
#include "platform/pivot/laid_out_grid.h"

#include <QPageLayout>
#include <QString>
#include <functional>
#include <vector>

class ReportDocument;

namespace Pivot {

// Run by a long work after each page (the pages of the print and of the PDF) or each few rows
// (the CSV, HTML and workbook files, counted in the grid's rows), with what is done and what the
// work takes in all; answers false to stop the work there: the file is given up (an earlier file
// of that name stays as it was) and the writer answers false. The workbook's last step, its
// compression, calls it now and then with every row done, and stops only once it has ended.
using WorkStep = std::function<bool(int done, int total)>;

// The grid does not fit the sheet of a workbook (1,048,576 rows, 16,384 columns); &H8100013F.
constexpr qint32 kGridTooLargeError = qint32(0x8100013F);

// Windows-1252, CR LF, ";" between fields; numbers in the regional form without grouping; a
// field holding ";", a double quote or a line break goes between double quotes. The header
// lines of the column levels first, then one line a row of the grid.
bool writeGridCsv(const LaidOutGrid &grid, const QString &fileName, const WorkStep &step = {});
// One table in UTF-8, member headers spanning their positions, texts escaped; the grid's title
// as the page's title and the table's caption.
bool writeGridHtml(const LaidOutGrid &grid, const QString &fileName, const WorkStep &step = {});
// One sheet in constant-memory mode: numbers as numbers with their fact's format, a member's
// caption in the first cell of its span. Raises kGridTooLargeError (and writes nothing) for a
// grid beyond the sheet's size.
bool writeGridWorkbook(const LaidOutGrid &grid, const QString &fileName, const WorkStep &step = {});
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
// first page. False when the step stopped it (the document then holds the pages laid out so far).
bool layGridPages(const LaidOutGrid &grid, const GridPageSetup &setup, ReportDocument &document,
                  const WorkStep &step = {});
// The pages written as PDF (through the reports' painter), each as soon as it is laid out.
bool writeGridPdf(const LaidOutGrid &grid, const QString &fileName, const GridPageSetup &setup = GridPageSetup(),
                  const WorkStep &step = {});

} // namespace Pivot
