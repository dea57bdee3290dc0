#pragma once
// The width of each column of the pivot table from what it shows: the widest header text or
// value of the column in the table's font (bold where the cell is bold), totals included. A
// member caption spanning several columns widens the last of them when they are too narrow for
// it together.
#include "platform/pivot/grid/pivot_grid.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <optional>
#include <vector>

namespace Pivot {

class LaidOutGrid;

// The widths of texts in a font, plain and bold, remembered: a grid shown again after a
// recompute measures mostly the captions and amounts it measured before. A change of font
// starts over, and so does a store grown past its bound.
class TextWidths {
public:
    void setFont(const QFont &font);
    int width(const QString &text, bool bold);

private:
    static constexpr qsizetype kMaxTexts = 50000;
    QFont mFont;
    std::optional<QFontMetrics> mPlain, mBold;
    QHash<QString, int> mWidths[2];
};

// Pixels for every column of the model in the font `widths` measures with; `padding` is added
// to each text's width.
std::vector<int> contentColumnWidths(const PivotTableModel &model, const LaidOutGrid &laidOut, TextWidths &widths,
                                     int padding);

} // namespace Pivot
