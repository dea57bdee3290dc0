#include "platform/pivot/export/grid_export.h"
#include "platform/pivot/export/grid_export_support.h"
#include "platform/files/excel_workbook.h"

#include <QHash>
#include <xlsxwriter.h>

namespace Pivot {

void writeGridWorkbook(const LaidOutGrid &grid, const QString &fileName)
{
    if (qint64(grid.rowCount()) > qint64(LXW_ROW_MAX) || qint64(grid.columnCount()) > qint64(LXW_COL_MAX))
        throw RunTimeError(kGridTooLargeError, cubeErrorSource(), QStringLiteral("Arquivo muito extenso para exportação"));
    QString error;
    const bool written = ExcelWorkbook::writeFile(fileName, [&](lxw_workbook *workbook) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
        if (!sheet)
            return QStringLiteral("a planilha não pôde ser criada");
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
