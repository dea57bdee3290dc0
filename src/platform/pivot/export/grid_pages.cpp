/*
 * Turns a laid-out grid into A4 pages of text and line draw operations, either collected into a
 * report document or painted straight into a PDF file. columnWidths measures each header level and
 * value column in the page's font. layPages then cuts the data columns into bands that fit the
 * page width and the rows into bands that fit its height. It builds one page per pair of bands,
 * with row bands outer and column bands inner, and hands each page with the total count to a
 * callback that can stop the run by answering false.
 */
#include "platform/pivot/export/grid_export.h"
#include "platform/pivot/export/grid_export_support.h"
#include "platform/report/report_document.h"
#include "platform/report/report_painter.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <utility>

namespace Pivot {

namespace {

// A4 in twips, and the grid's measures on the page.
constexpr int kA4Short = 11906;
constexpr int kA4Long = 16838;
// Row bands are counted in this unit, so a usable height of 10000 twips holds 38 rows (10000 / 260
// = 38.46).
constexpr int kRowHeight = 260;
constexpr int kTitleHeight = 420;
constexpr int kNarrowestColumn = 600;
// textOp splits this between the two sides of a text box, and columnWidths adds it to every
// measured width so text still fits after that inset.
constexpr int kCellPadding = 60;
constexpr quint8 kCellHalfPoints = 16;
constexpr quint8 kTitleHalfPoints = 24;

// The box is one row high, shifted right by half the padding and narrowed by all of it, leaving 30
// twips on each side; a cell narrower than the padding gets width 0, not a negative one.
ReportDrawOp textOp(const QString &text, int x, int y, int w, quint8 flags, quint8 halfPoints = kCellHalfPoints,
                    QRgb colour = 0)
{
    ReportDrawOp op;
    op.kind = ReportDrawOp::Text;
    op.text = text;
    op.color = colour;
    op.x = x + kCellPadding / 2;
    op.y = y;
    op.w = std::max(0, w - kCellPadding);
    op.h = kRowHeight;
    op.flags = flags;
    op.halfPoints = halfPoints;
    return op;
}

ReportDrawOp lineOp(int x, int y, int w)
{
    ReportDrawOp op;
    op.kind = ReportDrawOp::Line;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = 0;
    op.color = qRgb(0, 0, 0);
    return op;
}

// The paper's width and height in twips.
std::pair<int, int> paperOf(const GridPageSetup &setup)
{
    const bool landscape = setup.orientation == QPageLayout::Landscape;
    return landscape ? std::pair(kA4Long, kA4Short) : std::pair(kA4Short, kA4Long);
}

// The width in twips of each header column (one a level of the row axis) and of each value
// column: its widest caption or value in the page's font, so that no text is cut.
struct ColumnWidths {
    std::vector<int> header;
    std::vector<int> value;
};

// Widths start at 600 twips and only grow. need is the text's advance rounded up plus the padding
// and 20 twips: a caption 100.3 twips wide needs 101 + 60 + 20 = 181, so its column stays at 600.
ColumnWidths columnWidths(const LaidOutGrid &grid, int usableWidth)
{
    const Cube &cube = grid.cube();
    const QFontMetricsF plain(ReportPainter::fontFor(kCellHalfPoints, false));
    const QFontMetricsF bold(ReportPainter::fontFor(kCellHalfPoints, true));
    auto need = [&](const QString &text, bool isBold) {
        return int(std::ceil((isBold ? bold : plain).horizontalAdvance(text))) + kCellPadding + 20;
    };
    ColumnWidths widths;
    const int headerColumns = grid.headerColumns();
    const int headerRows = grid.headerRows();
    const std::vector<int> &rowDimensions = cube.axisDimensions(Axis::Rows);
    // Levels beyond the row axis's dimensions are skipped here and can only be widened by a total
    // row below.
    widths.header.assign(size_t(headerColumns), kNarrowestColumn);
    for (int level = 0; level < headerColumns; ++level) {
        int &w = widths.header[size_t(level)];
        // Every member the level can show, as a member (plain) and as its subtotal (bold).
        if (size_t(level) < rowDimensions.size())
            for (const Member &m : cube.dimension(rowDimensions[size_t(level)]).members) {
                w = std::max(w, need(m.caption, false));
                w = std::max(w, need(QStringLiteral("Total ") + m.caption, true));
            }
    }
    // Totals and subtotals name themselves ("Total", "Total 9").
    for (int r = 0; r < cube.rowCount(); ++r)
        if (cube.rowPosition(r).kind != Cube::PositionKind::Member)
            for (int level = 0; level < headerColumns; ++level)
                widths.header[size_t(level)] = std::max(widths.header[size_t(level)], need(grid.cell(grid.headerRows() + r, level).text, true));
    widths.value.assign(size_t(cube.columnCount()), kNarrowestColumn);
    struct Spanning {
        int first, count, width;
    };
    // Header cells over several value columns wait until every column's own width is known, so
    // they add only the shortfall.
    std::vector<Spanning> spanning;
    for (int c = 0; c < cube.columnCount(); ++c) {
        int &w = widths.value[size_t(c)];
        for (int level = 0; level < headerRows; ++level) {
            const LaidOutGrid::Cell cell = grid.cell(level, headerColumns + c);
            if (cell.covered || cell.text.isEmpty())
                continue;
            if (cell.columnSpan > 1)
                spanning.push_back({c, cell.columnSpan, need(cell.text, true)});
            else
                w = std::max(w, need(cell.text, true));
        }
        // Values: a number in one format is widest at one of its extremes.
        const int fact = cube.columnPosition(c).fact;
        // Only the largest and smallest present values, compared as doubles, are formatted; a
        // column with no present value keeps its caption width.
        CellValue high, low;
        bool any = false;
        for (int r = 0; r < cube.rowCount(); ++r) {
            const CellValue v = cube.cell(r, c);
            if (!v.present)
                continue;
            if (!any || v.toDouble() > high.toDouble())
                high = v;
            if (!any || v.toDouble() < low.toDouble())
                low = v;
            any = true;
        }
        if (any)
            for (const CellValue &v : {high, low})
                w = std::max(w, need(cube.formatValue(v, fact), true));
    }
    // A 1500-twip caption over columns of 600 and 700 has 1300, so the last column gains 200 and
    // becomes 900.
    for (const Spanning &s : spanning) {
        int have = 0;
        for (int c = s.first; c < s.first + s.count; ++c)
            have += widths.value[size_t(c)];
        if (have < s.width)
            widths.value[size_t(s.first + s.count - 1)] += s.width - have;
    }
    // A column never wider than a page beside the row headers.
    int headerWidth = 0;
    // Each level is capped at half the usable width before the levels are summed.
    for (int &w : widths.header) {
        w = std::min(w, usableWidth / 2);
        headerWidth += w;
    }
    // A value column may be no wider than the room the capped headers leave, but never less than
    // 600 twips, even when they leave less.
    for (int &w : widths.value)
        w = std::min(w, std::max(kNarrowestColumn, usableWidth - headerWidth));
    return widths;
}

// Lays the pages out one at a time, across then down, handing each to addPage with the number of
// pages in all (known before the first page). Stops when addPage answers false; false then.
bool layPages(const LaidOutGrid &grid, const GridPageSetup &setup,
              const std::function<bool(const ReportPage &, int)> &addPage)
{
    const Cube &cube = grid.cube();
    const auto [pageWidth, pageHeight] = paperOf(setup);
    const int margin = setup.marginTwips;
    const int usableWidth = pageWidth - 2 * margin;
    const int usableHeight = pageHeight - 2 * margin;

    const int headerRows = grid.headerRows();
    const int headerColumns = grid.headerColumns();
    const int dataRows = grid.rowCount() - headerRows;
    const int dataColumns = grid.columnCount() - headerColumns;
    const ColumnWidths widths = columnWidths(grid, usableWidth);
    std::vector<int> headerLeft(size_t(headerColumns) + 1, 0); // x of each header column from the margin
    for (int level = 0; level < headerColumns; ++level)
        headerLeft[size_t(level) + 1] = headerLeft[size_t(level)] + widths.header[size_t(level)];
    const int headerWidth = headerLeft.back();
    const int headerHeight = headerRows * kRowHeight;

    // The title and header band above the grid on the first page.
    const QString title = cube.settings().title;
    QStringList headerLines;
    if (!cube.settings().header.isEmpty())
        headerLines = cube.settings().header.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The title takes 420 twips, and header lines take one row each plus a blank row after them: a
    // title with two lines needs 420 + 3 × 260 = 1200.
    const int bandHeight = (title.isEmpty() ? 0 : kTitleHeight)
                           + (headerLines.isEmpty() ? 0 : int(headerLines.size() + 1) * kRowHeight);

    // Column bands across, row bands down: the first band of each leaves room for the headers;
    // later ones do too when the headers repeat.
    auto bands = [](int count, int firstRoom, int laterRoom, int unit) {
        std::vector<std::pair<int, int>> out; // (first, count)
        int at = 0;
        // An empty axis still yields one band (0, 0), so there is always at least one page. Each
        // band takes at least one unit, and at always advances. With 100 rows, a first room of
        // 10000 and later rooms of 10400, the bands are (0, 38), (38, 40), (78, 22).
        while (at < count || out.empty()) {
            const int room = out.empty() ? firstRoom : laterRoom;
            const int fits = std::max(1, room / unit);
            const int take = std::min(fits, std::max(0, count - at));
            out.emplace_back(at, take);
            at += std::max(take, 1);
        }
        return out;
    };
    // Column bands by the columns' own widths: as many as the room holds, at least one.
    std::vector<std::pair<int, int>> columnBands;
    {
        int at = 0;
        while (at < dataColumns || columnBands.empty()) {
            // Room for the row headers is reserved only where they are drawn: on the first column
            // band, or on every band when they repeat.
            const int room = columnBands.empty() || setup.repeatHeaders ? usableWidth - headerWidth : usableWidth;
            int used = 0, take = 0;
            // The first column is always taken, so a column wider than the room gets a band of its
            // own instead of stalling the loop.
            while (at + take < dataColumns && (take == 0 || used + widths.value[size_t(at + take)] <= room)) {
                used += widths.value[size_t(at + take)];
                ++take;
            }
            columnBands.emplace_back(at, take);
            at += std::max(take, 1);
        }
    }
    const auto rowBands = bands(dataRows, usableHeight - bandHeight - headerHeight,
                                setup.repeatHeaders ? usableHeight - headerHeight : usableHeight, kRowHeight);

    // Both band lists are complete here, so the total is known before the first page.
    const int pageCount = int(rowBands.size() * columnBands.size());
    for (size_t rb = 0; rb < rowBands.size(); ++rb) {
        for (size_t cb = 0; cb < columnBands.size(); ++cb) {
            ReportPage page;
            const auto [firstRow, rows] = rowBands[rb];
            const auto [firstColumn, columns] = columnBands[cb];
            const bool columnHeaders = setup.repeatHeaders || rb == 0;
            const bool rowHeaders = setup.repeatHeaders || cb == 0;
            int y = margin;
            // Every page of the first row band starts below the title band, though only the first
            // page draws it, so rows stay aligned on pages laid side by side.
            if (rb == 0) {
                if (rb == 0 && cb == 0) {
                    int ty = y;
                    if (!title.isEmpty()) {
                        page.ops.push_back(textOp(title, margin, ty, usableWidth,
                                                  ReportDrawOp::Bold | ReportDrawOp::AlignCenter, kTitleHalfPoints));
                        ty += kTitleHeight;
                    }
                    for (const QString &line : headerLines) {
                        page.ops.push_back(textOp(line, margin, ty, usableWidth, 0));
                        ty += kRowHeight;
                    }
                }
                y += bandHeight;
            }
            const int left = margin + (rowHeaders ? headerWidth : 0);
            std::vector<int> columnLeft(size_t(columns) + 1, left); // x of each column of the band
            for (int c = 0; c < columns; ++c)
                columnLeft[size_t(c) + 1] = columnLeft[size_t(c)] + widths.value[size_t(firstColumn + c)];
            const int bandWidth = columnLeft.back() - left;
            if (columnHeaders) {
                for (int level = 0; level < headerRows; ++level) {
                    for (int c = 0; c < columns; ++c) {
                        const int position = firstColumn + c;
                        const LaidOutGrid::Cell cell = grid.cell(level, headerColumns + position);
                        QString text = cell.text;
                        int span = cell.columnSpan;
                        // A covered cell continues a span that began to its left. Inside the band,
                        // the span's first cell already covers it, so it is drawn again only in
                        // the band's first column.
                        if (cell.covered) {
                            if (c != 0)
                                continue;
                            // A member whose span began on an earlier page is named again.
                            text = cube.caption(Axis::Columns, position, level);
                            // The span's end is found by walking right while grid.span reports 0,
                            // stopping at the last data column.
                            int end = position + 1;
                            while (end < dataColumns && grid.span(Axis::Columns, end, level) == 0)
                                ++end;
                            span = end - position;
                        }
                        // Clipping to the band keeps a caption from running past the page's last
                        // column.
                        span = std::min(span, columns - c);
                        page.ops.push_back(textOp(text, columnLeft[size_t(c)], y + level * kRowHeight,
                                                  columnLeft[size_t(c + span)] - columnLeft[size_t(c)], ReportDrawOp::Bold));
                    }
                }
                y += headerHeight;
                // The rule sits an eighth of a row (32 twips) above the first data row, and it
                // also runs under the row headers when they are on the page.
                page.ops.push_back(lineOp(rowHeaders ? margin : left, y - kRowHeight / 8,
                                          bandWidth + (rowHeaders ? headerWidth : 0)));
            }
            for (int r = 0; r < rows; ++r) {
                const int position = firstRow + r;
                const int gridRow = headerRows + position;
                const int rowY = y + r * kRowHeight;
                if (rowHeaders) {
                    for (int level = 0; level < headerColumns; ++level) {
                        const LaidOutGrid::Cell cell = grid.cell(gridRow, level);
                        // On a page's first row, a covered header is drawn with its caption
                        // fetched again, so a member whose rows run onto this page is named there.
                        if (cell.covered && r != 0)
                            continue;
                        const QString text = cell.covered ? cube.caption(Axis::Rows, position, level) : cell.text;
                        const bool total = cube.rowPosition(position).kind != Cube::PositionKind::Member;
                        page.ops.push_back(textOp(text, margin + headerLeft[size_t(level)], rowY,
                                                  widths.header[size_t(level)], total ? ReportDrawOp::Bold : 0));
                    }
                }
                for (int c = 0; c < columns; ++c) {
                    const LaidOutGrid::Cell cell = grid.cell(gridRow, headerColumns + firstColumn + c);
                    if (cell.text.isEmpty())
                        continue;
                    // Values are right aligned and numeric. Totals and facts marked bold are drawn
                    // bold, in the fact's colour.
                    quint8 flags = ReportDrawOp::AlignRight | ReportDrawOp::Numeric;
                    const Fact &fact = cube.fact(cell.fact);
                    if (cell.total || fact.bold)
                        flags |= ReportDrawOp::Bold;
                    page.ops.push_back(textOp(cell.text, columnLeft[size_t(c)], rowY, widths.value[size_t(firstColumn + c)],
                                              flags, kCellHalfPoints, factTextColour(fact)));
                }
            }
            // A false answer ends the layout at once, and later pages are never built.
            if (!addPage(page, pageCount))
                return false;
        }
    }
    return true;
}

} // namespace

// The document is cleared and given its paper before any page is added. Progress is the count of
// pages held so far out of the total, and without a step the layout is never stopped.
bool layGridPages(const LaidOutGrid &grid, const GridPageSetup &setup, ReportDocument &document,
                  const WorkStep &step)
{
    const auto [pageWidth, pageHeight] = paperOf(setup);
    document.clear();
    document.setPaper(pageWidth, pageHeight, setup.orientation);
    return layPages(grid, setup, [&](const ReportPage &page, int pageCount) {
        document.appendPage(page);
        return !step || step(document.pageCount(), pageCount);
    });
}

bool writeGridPdf(const LaidOutGrid &grid, const QString &fileName, const GridPageSetup &setup, const WorkStep &step)
{
    // Each page is painted as soon as it is laid out: nothing is spooled and read back. A file
    // stopped midway is never committed: the painting ends and the file is dropped.
    ReportPainter::PdfFile pdf(fileName, ReportDocument::paperLayout(setup.orientation), grid.cube().settings().title);
    QString error;
    if (!pdf.open(&error))
        throw exportFileError(fileName, error);
    int pagesDone = 0;
    // A painting failure throws out of the callback and so out of layPages. Only a step that
    // answers false makes the result false, and the file is then not committed.
    const bool whole = layPages(grid, setup, [&](const ReportPage &page, int pageCount) {
        if (!pdf.addPage(page, pageCount, &error))
            throw exportFileError(fileName, error);
        return !step || step(++pagesDone, pageCount);
    });
    if (!whole)
        return false;
    if (!pdf.commit(&error))
        throw exportFileError(fileName, error);
    return true;
}

} // namespace Pivot
