/*
 * Writes the laid-out grid as a semicolon-separated text file or as an HTML table, through an
 * ExportFile that is opened first and committed only after the last row. A run stopped by its step
 * callback returns before the commit. The CSV writer formats blocks of rows on the thread pool and
 * writes values in the plain regional form. The HTML writer walks the grid on the calling thread
 * and keeps its spans, fact colours and bold cells.
 */
#include "platform/core/run_time_error.h"
#include "platform/files/block_lines.h"
#include "platform/files/export_file.h"
#include "platform/pivot/export/grid_export.h"
#include "platform/pivot/export/grid_export_support.h"
#include "platform/text/regional.h"

#include <QDir>
#include <cstring>

#include <QColor>

namespace Pivot {

namespace {

// Opens the file or raises the error that says why it cannot be written.
void openOrRaise(ExportFile &file, const QString &fileName)
{
    if (!file.open())
        throw exportFileError(fileName, file.errorString(), file.errorNumber());
}

// Raises the same way as openOrRaise, with the file's error text and system error number.
void commitOrRaise(ExportFile &file, const QString &fileName)
{
    if (!file.commit())
        throw exportFileError(fileName, file.errorString(), file.errorNumber());
}

bool needsQuotes(const QString &text)
{
    for (QChar c : text)
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

// Inner quotes are doubled before the field is wrapped, so a"b is written as "a""b"; a field with
// no separator, quote or line break is written bare.
void appendCsvField(ExportBytes &out, const QString &text)
{
    if (!needsQuotes(text)) {
        out.append(QStringView(text));
        return;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out.append('"');
    out.appendMultiline(QStringView(quoted));
    out.append('"');
}

void appendHtmlText(ExportBytes &out, const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    // CRLF is replaced before a lone LF, so each CRLF becomes a single <br> with no CR left over;
    // a lone CR is kept.
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    const QByteArray utf8 = escaped.toUtf8();
    out.appendLatin1(utf8.constData(), utf8.size());
}

// Rows of a block the pool formats apart: a row of the grid is a few hundred bytes, some
// microseconds of work. The rows of a window are formatted while the one before goes to the file.
constexpr int kCsvBlockRows = 16;
// Progress is reported once per window: 20000 rows give windows starting at 0, 8192 and 16384,
// then a final step at 20000.
constexpr int kCsvWindowRows = 8192;

void appendHtml(ExportBytes &out, const char *markup)
{
    out.appendLatin1(markup, qsizetype(std::strlen(markup)));
}

} // namespace

bool writeGridCsv(const LaidOutGrid &grid, const QString &fileName, const WorkStep &step)
{
    ExportFile file(fileName);
    openOrRaise(file, fileName);
    const QChar decimal = Regional::current().decimalSeparator;
    const Cube &cube = grid.cube();
    const std::vector<NumberPicture> pictures = factPictures(cube);
    const int valueColumns = std::max(grid.columnCount() - grid.headerColumns(), 0);
    // The pictures vector is declared before the blocks, so it outlives all the formatting that
    // points into it.
    std::vector<const NumberPicture *> columnPictures(static_cast<size_t>(valueColumns));
    for (int c = 0; c < valueColumns; ++c)
        columnPictures[size_t(c)] = &pictures[size_t(cube.columnPosition(c).fact)];
    // Each line depends on its row alone (the cube is only read), so blocks of rows are written
    // on the pool and handed to the file in order; a row's values are read from the cube in one
    // pass. The rows go in windows: while the pool formats one, this thread takes its step.
    const Cube::RowValues rowValues(cube);
    // The last argument is unused. In a value row, the header loop writes the separator before the
    // first value column and then breaks, so values follow with ';' only between them. With no
    // header columns, the row starts with its first value.
    const auto format = [&](ExportBytes &out, int from, int to, bool) {
        std::vector<CellValue> values(static_cast<size_t>(valueColumns));
        for (int r = from; r < to; ++r) {
            const bool valueRow = r >= grid.headerRows();
            for (int c = 0; c < grid.columnCount(); ++c) {
                if (c > 0)
                    out.append(';');
                if (valueRow && c >= grid.headerColumns())
                    break;
                appendCsvField(out, grid.cell(r, c, false).text);
            }
            // Row indexes for the cube count from the first data row.
            if (valueRow && valueColumns > 0) {
                rowValues.read(r - grid.headerRows(), values.data());
                for (int c = 0; c < valueColumns; ++c) {
                    if (c > 0)
                        out.append(';');
                    appendPlainNumber(out, values[size_t(c)], *columnPictures[size_t(c)], decimal);
                }
            }
            out.endLine();
        }
    };
    const int rows = grid.rowCount();
    {
        // The scope ends the blocks' lifetime before the file is committed, and on an early return
        // as well.
        WindowedBlockLines blocks(file, BlockLines::poolThreads() * 4, kCsvBlockRows);
        for (int first = 0; first < rows; first += kCsvWindowRows) {
            blocks.add(first, std::min(rows, first + kCsvWindowRows), format);
            // A false answer returns without finishing the blocks or committing the file.
            if (step && !step(first, rows))
                return false;
        }
        blocks.finish();
    }
    if (step && !step(rows, rows))
        return false;
    commitOrRaise(file, fileName);
    return true;
}

bool writeGridHtml(const LaidOutGrid &grid, const QString &fileName, const WorkStep &step)
{
    ExportFile file(fileName);
    openOrRaise(file, fileName);
    const QString title = grid.cube().settings().title;
    appendHtml(file, "<!DOCTYPE html>");
    file.endLine();
    appendHtml(file, "<html><head><meta charset=\"utf-8\"><title>");
    appendHtmlText(file, title);
    appendHtml(file, "</title></head><body>");
    file.endLine();
    appendHtml(file, "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");
    file.endLine();
    if (!title.isEmpty()) {
        appendHtml(file, "<caption>");
        appendHtmlText(file, title);
        appendHtml(file, "</caption>");
        file.endLine();
    }
    const int rows = grid.rowCount();
    for (int r = 0; r < rows; ++r) {
        // Progress is checked at row 0 and every 64th row after it.
        if (step && r % kRowsBetweenSteps == 0 && !step(r, rows))
            return false;
        appendHtml(file, "<tr>");
        for (int c = 0; c < grid.columnCount(); ++c) {
            const LaidOutGrid::Cell cell = grid.cell(r, c);
            // The cell that starts the span carries the rowspan or colspan that stands for this
            // cell.
            if (cell.covered)
                continue;
            const bool header = cell.kind != LaidOutGrid::Kind::Value;
            appendHtml(file, header ? "<th" : "<td align=\"right\"");
            // The grid's look: a fact's colour, totals and bold facts in bold.
            if (!header && cell.fact >= 0) {
                const Fact &fact = grid.cube().fact(cell.fact);
                const QRgb colour = factTextColour(fact);
                const bool bold = cell.total || fact.bold;
                if (colour || bold) {
                    appendHtml(file, " style=\"");
                    // The colour is written as #rrggbb, and ';' follows only when font-weight
                    // comes after it.
                    if (colour) {
                        appendHtml(file, "color:");
                        appendHtml(file, QColor(colour).name().toLatin1().constData());
                        appendHtml(file, bold ? ";" : "");
                    }
                    if (bold)
                        appendHtml(file, "font-weight:bold");
                    file.append('"');
                }
            }
            if (cell.rowSpan > 1) {
                appendHtml(file, " rowspan=\"");
                file.appendInteger(cell.rowSpan);
                file.append('"');
            }
            if (cell.columnSpan > 1) {
                appendHtml(file, " colspan=\"");
                file.appendInteger(cell.columnSpan);
                file.append('"');
            }
            file.append('>');
            appendHtmlText(file, cell.text);
            appendHtml(file, header ? "</th>" : "</td>");
        }
        appendHtml(file, "</tr>");
        file.endLine();
    }
    appendHtml(file, "</table></body></html>");
    file.endLine();
    // Every row is written by now, but a false answer still returns before the commit.
    if (step && !step(rows, rows))
        return false;
    commitOrRaise(file, fileName);
    return true;
}

} // namespace Pivot
