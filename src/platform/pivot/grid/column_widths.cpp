/*
 * Measures how wide each pivot table column must be to show its header captions and formatted
 * values whole. TextWidths caches text advances per font and weight. contentColumnWidths feeds it
 * the row-header captions, the single-column headers and each column's extreme values. Spanning
 * captions are widened last, so they only make up what the spanned columns lack.
 */
#include "platform/pivot/grid/column_widths.h"

#include "platform/pivot/laid_out_grid.h"

namespace Pivot {

namespace {

// The largest and the smallest value of a column, kept apart for plain and bold cells: a number
// written in one format is widest at one of its extremes.
struct Extremes {
    // Both start from the first value taken. For a column with no present value of that weight,
    // any stays false and nothing is measured for it.
    CellValue high, low;
    bool any = false;
    void take(const CellValue &v)
    {
        if (!any || v.toDouble() > high.toDouble())
            high = v;
        if (!any || v.toDouble() < low.toDouble())
            low = v;
        any = true;
    }
};

} // namespace

void TextWidths::setFont(const QFont &font)
{
    // The same font again keeps both caches, while the first call always builds the metrics
    // because mPlain is still empty.
    if (mPlain && font == mFont)
        return;
    mFont = font;
    QFont boldFont = font;
    boldFont.setBold(true);
    mPlain.emplace(font);
    mBold.emplace(boldFont);
    mWidths[0].clear();
    mWidths[1].clear();
}

int TextWidths::width(const QString &text, bool bold)
{
    // Measuring before any setFont falls back to a default-constructed QFont.
    if (!mPlain)
        setFont(QFont());
    QHash<QString, int> &known = mWidths[bold ? 1 : 0];
    if (const auto it = known.constFind(text); it != known.constEnd())
        return *it;
    // At the bound the whole store for that weight is dropped, not single entries, so it never
    // holds more than kMaxTexts texts.
    if (known.size() >= kMaxTexts)
        known.clear();
    const int w = (bold ? *mBold : *mPlain).horizontalAdvance(text);
    known.insert(text, w);
    return w;
}

std::vector<int> contentColumnWidths(const PivotTableModel &model, const LaidOutGrid &laidOut, TextWidths &textWidths,
                                     int padding)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    const int headerRows = model.headerRows();
    const int headerColumns = model.headerColumns();
    // Every column starts at bare padding, which is the width an empty column keeps.
    std::vector<int> widths(size_t(std::max(0, columns)), padding);
    if (rows == 0 || columns == 0)
        return widths;
    const Cube &cube = laidOut.cube();
    auto widen = [&](int column, const QString &text, bool isBold) {
        if (text.isEmpty())
            return;
        const int w = textWidths.width(text, isBold) + padding;
        widths[size_t(column)] = std::max(widths[size_t(column)], w);
    };
    // Header texts come from the model's display role, so an expandable member's caption is
    // measured with its open or closed mark.
    auto headerText = [&](int r, int c) { return model.data(model.index(r, c), Qt::DisplayRole).toString(); };

    // Row headers: every member caption of each level.
    for (int c = 0; c < headerColumns; ++c)
        for (int r = headerRows; r < rows; ++r)
            widen(c, headerText(r, c), false);

    // Column headers: captions alone in their column now, spanning ones once the columns are known.
    struct Spanning {
        int first, count;
        QString text;
    };
    std::vector<Spanning> spanning;
    for (int level = 0; level < headerRows; ++level) {
        for (int p = 0; p < cube.columnCount(); ++p) {
            // The last header row holds fact captions and never spans, and a span below 1 widens
            // nothing.
            const int span = level < headerRows - 1 ? laidOut.span(Axis::Columns, p, level) : 1;
            if (span == 1)
                widen(headerColumns + p, headerText(level, headerColumns + p), false);
            else if (span > 1)
                spanning.push_back({headerColumns + p, span, headerText(level, headerColumns + p)});
        }
    }

    // Values: the extremes of each column, plain and bold.
    for (int p = 0; p < cube.columnCount(); ++p) {
        const int fact = cube.columnPosition(p).fact;
        const bool columnTotal = cube.columnPosition(p).kind != Cube::PositionKind::Member;
        const bool factBold = cube.fact(fact).bold;
        Extremes plainValues, boldValues;
        for (int r = 0; r < cube.rowCount(); ++r) {
            const CellValue v = cube.cell(r, p);
            if (!v.present)
                continue;
            // Bold follows the rule the model's FontRole applies: a bold fact, or a total on
            // either axis.
            const bool isBold = factBold || columnTotal || cube.rowPosition(r).kind != Cube::PositionKind::Member;
            (isBold ? boldValues : plainValues).take(v);
        }
        for (const auto &[values, isBold] : {std::pair{&plainValues, false}, std::pair{&boldValues, true}}) {
            if (!values->any)
                continue;
            widen(headerColumns + p, cube.formatValue(values->high, fact), isBold);
            widen(headerColumns + p, cube.formatValue(values->low, fact), isBold);
        }
    }

    // Spanning captions go last so they see the value widths, and any shortfall lands on the last
    // spanned column. For example, three columns of 40 with a caption needing 150 leave the third
    // at 70. Later captions see earlier widenings.
    for (const Spanning &s : spanning) {
        const int need = textWidths.width(s.text, false) + padding;
        int have = 0;
        for (int c = s.first; c < s.first + s.count; ++c)
            have += widths[size_t(c)];
        if (have < need)
            widths[size_t(s.first + s.count - 1)] += need - have;
    }
    return widths;
}

} // namespace Pivot
