#include "platform/pivot/export/grid_export.h"
#include "platform/pivot/export/grid_export_support.h"
#include "platform/files/excel_workbook.h"
#include "platform/text/vb_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include <xlsxwriter.h>

namespace Pivot {

namespace {

// Excel's column width is counted in widths of the digit "0" of the sheet's font; a bold text is
// about a tenth wider, and two more give the cell's margins.
constexpr double kCellMargin = 2.0;
constexpr double kBoldWidening = 1.1;
constexpr double kWidestColumn = 255.0;

double widthFor(qsizetype characters, bool bold)
{
    return std::min(double(characters) * (bold ? kBoldWidening : 1.0) + kCellMargin, kWidestColumn);
}

// Of the values of a column shown in one weight, those whose texts can be the longest when the
// fact's format grows with the magnitude: the largest, the most negative and zero.
struct Extremes {
    CellValue high, low, zero;
    bool anyHigh = false, anyLow = false, anyZero = false;

    static int sign(const CellValue &v)
    {
        if (v.exact)
            return v.units > 0 ? 1 : v.units < 0 ? -1 : 0;
        return v.real > 0 ? 1 : v.real < 0 ? -1 : 0;
    }
    static bool above(const CellValue &a, const CellValue &b)
    {
        return a.exact && b.exact ? a.units > b.units : a.toDouble() > b.toDouble();
    }
    void take(const CellValue &v)
    {
        switch (sign(v)) {
        case 1:
            if (!anyHigh || above(v, high))
                high = v, anyHigh = true;
            break;
        case -1:
            if (!anyLow || above(low, v))
                low = v, anyLow = true;
            break;
        default:
            if (!anyZero)
                zero = v, anyZero = true;
            break;
        }
    }
};

} // namespace

std::vector<double> workbookColumnWidths(const LaidOutGrid &grid)
{
    std::vector<double> widths(size_t(grid.columnCount()), 0.0);
    auto widen = [&](int column, qsizetype characters, bool bold) {
        if (characters > 0)
            widths[size_t(column)] = std::max(widths[size_t(column)], widthFor(characters, bold));
    };
    // Captions, always bold; one that spans several columns runs over the empty cells beside it
    // and counts for none.
    const int headerRows = grid.headerRows();
    const int headerColumns = grid.headerColumns();
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < (r < headerRows ? grid.columnCount() : headerColumns); ++c) {
            const LaidOutGrid::Cell cell = grid.cell(r, c);
            if (!cell.covered && cell.columnSpan == 1)
                widen(c, cell.text.size(), true);
        }

    // Amounts, bold in totals and subtotals and for a bold fact. Where the fact's format grows
    // with the magnitude only the extremes of each column and weight are formatted; otherwise
    // every amount is.
    const Cube &cube = grid.cube();
    const int valueColumns = cube.columnCount();
    if (valueColumns == 0 || cube.rowCount() == 0)
        return widths;
    struct Column {
        int fact = -1;
        bool bold = false; // a total column or a bold fact
        bool everyValue = false;
        std::array<Extremes, 2> extremes; // plain, bold
    };
    std::vector<Column> columns(static_cast<size_t>(valueColumns));
    for (int c = 0; c < valueColumns; ++c) {
        Column &column = columns[size_t(c)];
        column.fact = cube.columnPosition(c).fact;
        column.bold = cube.columnPosition(c).kind != Cube::PositionKind::Member || cube.fact(column.fact).bold;
        column.everyValue = !Vb::widestAtExtremes(cube.effectiveFormat(column.fact));
    }
    const Cube::RowValues reader(cube);
    std::vector<CellValue> values(static_cast<size_t>(valueColumns));
    for (int r = 0; r < cube.rowCount(); ++r) {
        reader.read(r, values.data());
        const bool rowTotal = cube.rowPosition(r).kind != Cube::PositionKind::Member;
        for (int c = 0; c < valueColumns; ++c) {
            const CellValue &v = values[size_t(c)];
            if (!v.present)
                continue;
            Column &column = columns[size_t(c)];
            const bool bold = rowTotal || column.bold;
            if (column.everyValue || (!v.exact && !std::isfinite(v.real)))
                widen(headerColumns + c, cube.formatValue(v, column.fact).size(), bold);
            else
                column.extremes[bold ? 1 : 0].take(v);
        }
    }
    for (int c = 0; c < valueColumns; ++c) {
        const Column &column = columns[size_t(c)];
        for (const bool bold : {false, true}) {
            const Extremes &e = column.extremes[bold ? 1 : 0];
            for (const auto &[value, any] : {std::pair{&e.high, e.anyHigh}, std::pair{&e.low, e.anyLow},
                                              std::pair{&e.zero, e.anyZero}})
                if (any)
                    widen(headerColumns + c, cube.formatValue(*value, column.fact).size(), bold);
        }
    }
    return widths;
}

bool writeGridWorkbook(const LaidOutGrid &grid, const QString &fileName, const WorkStep &step)
{
    if (qint64(grid.rowCount()) > qint64(LXW_ROW_MAX) || qint64(grid.columnCount()) > qint64(LXW_COL_MAX))
        throw RunTimeError(kGridTooLargeError, cubeErrorSource(), QStringLiteral("Arquivo muito extenso para exportação"));
    QString error;
    int errorNumber = 0;
    bool stopped = false;
    const bool written = ExcelWorkbook::writeFile(fileName, [&](lxw_workbook *workbook) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
        if (!sheet)
            return QStringLiteral("a planilha não pôde ser criada");
        // The widths go in before the first row: the sheet is written row by row.
        const std::vector<double> widths = workbookColumnWidths(grid);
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
        // Captions as texts in the first cell of their span; amounts as numbers, a row's read
        // from the cube in one pass.
        const int headerRows = grid.headerRows();
        const int headerColumns = grid.headerColumns();
        const int valueColumns = cube.columnCount();
        std::vector<lxw_format *> columnPlain(static_cast<size_t>(valueColumns));
        std::vector<lxw_format *> columnBold(static_cast<size_t>(valueColumns));
        for (int c = 0; c < valueColumns; ++c) {
            const Cube::Position &position = cube.columnPosition(c);
            columnBold[size_t(c)] = bold[size_t(position.fact)];
            columnPlain[size_t(c)] = position.kind != Cube::PositionKind::Member ? bold[size_t(position.fact)]
                                                                                  : plain[size_t(position.fact)];
        }
        std::vector<CellValue> values(static_cast<size_t>(valueColumns));
        const Cube::RowValues reader(cube);
        const int rows = grid.rowCount();
        for (int r = 0; r < rows; ++r) {
            if (step && r % kRowsBetweenSteps == 0 && !step(r, rows)) {
                stopped = true;
                throw ExcelWorkbook::Abandoned();
            }
            const bool valueRow = r >= headerRows;
            for (int c = 0; c < (valueRow ? headerColumns : grid.columnCount()); ++c) {
                const LaidOutGrid::Cell cell = grid.cell(r, c, false);
                if (cell.covered || cell.text.isEmpty())
                    continue;
                const QByteArray utf8 = cell.text.toUtf8();
                if (const lxw_error result =
                        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(), header);
                    result != LXW_NO_ERROR)
                    return QString::fromUtf8(lxw_strerror(result));
            }
            if (!valueRow || valueColumns == 0)
                continue;
            reader.read(r - headerRows, values.data());
            const bool rowTotal = cube.rowPosition(r - headerRows).kind != Cube::PositionKind::Member;
            const std::vector<lxw_format *> &formats = rowTotal ? columnBold : columnPlain;
            for (int c = 0; c < valueColumns; ++c) {
                const CellValue &v = values[size_t(c)];
                if (!v.present)
                    continue;
                if (const lxw_error result = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(headerColumns + c),
                                                                    v.toDouble(), formats[size_t(c)]);
                    result != LXW_NO_ERROR)
                    return QString::fromUtf8(lxw_strerror(result));
            }
        }
        return QString();
    }, &error, &errorNumber, !step ? std::function<bool()>() : [&] {
        if (!step(grid.rowCount(), grid.rowCount()))
            stopped = true;
        return !stopped;
    });
    if (written)
        return true;
    // Given up through the step: nothing to tell.
    if (stopped)
        return false;
    throw exportFileError(fileName, error, errorNumber);
}

} // namespace Pivot
