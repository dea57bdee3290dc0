#include "platform/pivot/export/grid_export.h"
#include "platform/pivot/export/grid_export_support.h"
#include "platform/files/excel_workbook.h"

#include <QHash>
#include <algorithm>
#include <vector>
#include <xlsxwriter.h>

namespace Pivot {

namespace {

// Excel's column width is counted in widths of the digit "0" of the sheet's font; a bold text is
// about a tenth wider, and two more give the cell's margins.
constexpr double kCellMargin = 2.0;
constexpr double kBoldWidening = 1.1;
constexpr double kWidestColumn = 255.0;

// The width each column needs to show every text and amount of its cells whole (a member caption
// that spans several columns runs over the empty cells beside it and counts for none), so that no
// amount shows as "####".
std::vector<double> sheetColumnWidths(const LaidOutGrid &grid)
{
    std::vector<double> widths(size_t(grid.columnCount()), 0.0);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c) {
            const LaidOutGrid::Cell cell = grid.cell(r, c);
            if (cell.covered || cell.text.isEmpty() || cell.columnSpan > 1)
                continue;
            const bool bold = cell.kind != LaidOutGrid::Kind::Value || cell.total || grid.cube().fact(cell.fact).bold;
            const double need = double(cell.text.size()) * (bold ? kBoldWidening : 1.0) + kCellMargin;
            widths[size_t(c)] = std::max(widths[size_t(c)], std::min(need, kWidestColumn));
        }
    return widths;
}

} // namespace

void writeGridWorkbook(const LaidOutGrid &grid, const QString &fileName)
{
    if (qint64(grid.rowCount()) > qint64(LXW_ROW_MAX) || qint64(grid.columnCount()) > qint64(LXW_COL_MAX))
        throw RunTimeError(kGridTooLargeError, cubeErrorSource(), QStringLiteral("Arquivo muito extenso para exportação"));
    QString error;
    const bool written = ExcelWorkbook::writeFile(fileName, [&](lxw_workbook *workbook) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
        if (!sheet)
            return QStringLiteral("a planilha não pôde ser criada");
        // The widths go in before the first row: the sheet is written row by row.
        const std::vector<double> widths = sheetColumnWidths(grid);
        for (size_t c = 0; c < widths.size(); ++c)
            if (widths[c] > 0)
                if (const lxw_error result = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
                    result != LXW_NO_ERROR)
                    return QString::fromUtf8(lxw_strerror(result));
        lxw_format *header = workbook_add_format(workbook);
        format_set_bold(header);
        // One number format a fact, and its bold twin for totals and subtotals.
        const Cube &cube = grid.cube();
        std::vector<lxw_format *> plain(size_t(cube.factCount()), nullptr);
        std::vector<lxw_format *> bold(size_t(cube.factCount()), nullptr);
        for (int f = 0; f < cube.factCount(); ++f) {
            const QByteArray picture = grid.numberFormat(f).toUtf8();
            for (auto *list : {&plain, &bold}) {
                lxw_format *format = workbook_add_format(workbook);
                format_set_num_format(format, picture.constData());
                if (list == &bold || cube.fact(f).bold)
                    format_set_bold(format);
                if (const QRgb colour = factTextColour(cube.fact(f)))
                    format_set_font_color(format, lxw_color_t(colour & 0xffffffu));
                (*list)[size_t(f)] = format;
            }
        }
        for (int r = 0; r < grid.rowCount(); ++r) {
            for (int c = 0; c < grid.columnCount(); ++c) {
                const LaidOutGrid::Cell cell = grid.cell(r, c, false);
                lxw_error result = LXW_NO_ERROR;
                if (cell.kind == LaidOutGrid::Kind::Value) {
                    if (!cell.value.present)
                        continue;
                    result = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.value.toDouble(),
                                                    (cell.total ? bold : plain)[size_t(cell.fact)]);
                } else {
                    if (cell.covered || cell.text.isEmpty())
                        continue;
                    const QByteArray utf8 = cell.text.toUtf8();
                    result = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(), header);
                }
                if (result != LXW_NO_ERROR)
                    return QString::fromUtf8(lxw_strerror(result));
            }
        }
        return QString();
    }, &error);
    if (!written)
        throw exportFileError(fileName, error);
}

} // namespace Pivot
