#include "platform/pivot/export/grid_export.h"
#include "platform/pivot/export/grid_export_support.h"
#include "platform/report/report_document.h"
#include "platform/report/report_painter.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace Pivot {

namespace {

// A4 in twips, and the grid's measures on the page.
constexpr int kA4Short = 11906;
constexpr int kA4Long = 16838;
constexpr int kRowHeight = 260;
constexpr int kTitleHeight = 420;
constexpr int kHeaderColumnWidth = 2200;
constexpr int kValueColumnWidth = 1500;
constexpr int kCellPadding = 60;
constexpr quint8 kCellHalfPoints = 16;
constexpr quint8 kTitleHalfPoints = 24;

ReportDrawOp textOp(const QString &text, int x, int y, int w, quint8 flags, quint8 halfPoints = kCellHalfPoints)
{
    ReportDrawOp op;
    op.kind = ReportDrawOp::Text;
    op.text = text;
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

// Lays the pages out one at a time, across then down, handing each to addPage with the number of
// pages in all (known before the first page).
void layPages(const LaidOutGrid &grid, const GridPageSetup &setup,
              const std::function<void(const ReportPage &, int)> &addPage)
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
    const int headerWidth = headerColumns * kHeaderColumnWidth;
    const int headerHeight = headerRows * kRowHeight;

    // The title and header band above the grid on the first page.
    const QString title = cube.settings().title;
    QStringList headerLines;
    if (!cube.settings().header.isEmpty())
        headerLines = cube.settings().header.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    const int bandHeight = (title.isEmpty() ? 0 : kTitleHeight)
                           + (headerLines.isEmpty() ? 0 : int(headerLines.size() + 1) * kRowHeight);

    // Column bands across, row bands down: the first band of each leaves room for the headers;
    // later ones do too when the headers repeat.
    auto bands = [](int count, int firstRoom, int laterRoom, int unit) {
        std::vector<std::pair<int, int>> out; // (first, count)
        int at = 0;
        while (at < count || out.empty()) {
            const int room = out.empty() ? firstRoom : laterRoom;
            const int fits = std::max(1, room / unit);
            const int take = std::min(fits, std::max(0, count - at));
            out.emplace_back(at, take);
            at += std::max(take, 1);
        }
        return out;
    };
    const auto columnBands = bands(dataColumns, usableWidth - headerWidth,
                                   setup.repeatHeaders ? usableWidth - headerWidth : usableWidth, kValueColumnWidth);
    const auto rowBands = bands(dataRows, usableHeight - bandHeight - headerHeight,
                                setup.repeatHeaders ? usableHeight - headerHeight : usableHeight, kRowHeight);

    const int pageCount = int(rowBands.size() * columnBands.size());
    for (size_t rb = 0; rb < rowBands.size(); ++rb) {
        for (size_t cb = 0; cb < columnBands.size(); ++cb) {
            ReportPage page;
            const auto [firstRow, rows] = rowBands[rb];
            const auto [firstColumn, columns] = columnBands[cb];
            const bool columnHeaders = setup.repeatHeaders || rb == 0;
            const bool rowHeaders = setup.repeatHeaders || cb == 0;
            int y = margin;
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
            const int bandWidth = columns * kValueColumnWidth;
            if (columnHeaders) {
                for (int level = 0; level < headerRows; ++level) {
                    for (int c = 0; c < columns; ++c) {
                        const int position = firstColumn + c;
                        const LaidOutGrid::Cell cell = grid.cell(level, headerColumns + position);
                        QString text = cell.text;
                        int span = cell.columnSpan;
                        if (cell.covered) {
                            if (c != 0)
                                continue;
                            // A member whose span began on an earlier page is named again.
                            text = cube.caption(Axis::Columns, position, level);
                            int end = position + 1;
                            while (end < dataColumns && grid.span(Axis::Columns, end, level) == 0)
                                ++end;
                            span = end - position;
                        }
                        span = std::min(span, columns - c);
                        page.ops.push_back(textOp(text, left + c * kValueColumnWidth, y + level * kRowHeight,
                                                  span * kValueColumnWidth, ReportDrawOp::Bold));
                    }
                }
                y += headerHeight;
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
                        if (cell.covered && r != 0)
                            continue;
                        const QString text = cell.covered ? cube.caption(Axis::Rows, position, level) : cell.text;
                        const bool total = cube.rowPosition(position).kind != Cube::PositionKind::Member;
                        page.ops.push_back(textOp(text, margin + level * kHeaderColumnWidth, rowY, kHeaderColumnWidth,
                                                  total ? ReportDrawOp::Bold : 0));
                    }
                }
                for (int c = 0; c < columns; ++c) {
                    const LaidOutGrid::Cell cell = grid.cell(gridRow, headerColumns + firstColumn + c);
                    if (cell.text.isEmpty())
                        continue;
                    quint8 flags = ReportDrawOp::AlignRight | ReportDrawOp::Numeric;
                    if (cell.total || cube.fact(cell.fact).bold)
                        flags |= ReportDrawOp::Bold;
                    page.ops.push_back(textOp(cell.text, left + c * kValueColumnWidth, rowY, kValueColumnWidth, flags));
                }
            }
            addPage(page, pageCount);
        }
    }
}

} // namespace

void layGridPages(const LaidOutGrid &grid, const GridPageSetup &setup, ReportDocument &document,
                  const std::function<void()> &betweenPages)
{
    const auto [pageWidth, pageHeight] = paperOf(setup);
    document.clear();
    document.setPaper(pageWidth, pageHeight, setup.orientation);
    layPages(grid, setup, [&](const ReportPage &page, int) {
        document.appendPage(page);
        if (betweenPages)
            betweenPages();
    });
}

void writeGridPdf(const LaidOutGrid &grid, const QString &fileName, const GridPageSetup &setup)
{
    // Each page is painted as soon as it is laid out: nothing is spooled and read back.
    ReportPainter::PdfFile pdf(fileName, ReportDocument::paperLayout(setup.orientation), grid.cube().settings().title);
    QString error;
    if (!pdf.open(&error))
        throw exportFileError(fileName, error);
    layPages(grid, setup, [&](const ReportPage &page, int pageCount) {
        if (!pdf.addPage(page, pageCount, &error))
            throw exportFileError(fileName, error);
    });
    if (!pdf.commit(&error))
        throw exportFileError(fileName, error);
}

} // namespace Pivot
