#pragma once
// The width of each column of the pivot table from what it shows: the widest header text or
// value of the column in the table's font (bold where the cell is bold), totals included. A
// member caption spanning several columns widens the last of them when they are too narrow for
// it together.
#include "platform/pivot/grid/pivot_grid.h"

#include <QFont>
#include <vector>

namespace Pivot {

class LaidOutGrid;

// Pixels for every column of the model; `padding` is added to each text's width.
std::vector<int> contentColumnWidths(const PivotTableModel &model, const LaidOutGrid &laidOut, const QFont &font,
                                     int padding);

} // namespace Pivot
