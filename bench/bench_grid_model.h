#pragma once
// The review grid as the export window holds it (the grid model its search fills), built from
// rows of review cells, for the writers' benchmarks.
#include "export/review_columns.h"
#include "export/review_fill.h"
#include "platform/ui/flex_grid.h"

#include <QList>
#include <memory>

namespace benchgrid {

inline std::unique_ptr<FlexGridModel> gridModelOf(const QList<ReviewRow> &rows)
{
    auto g = std::make_unique<FlexGridModel>();
    g->setCols(ReviewCol::Count);
    g->setRows(1);
    g->setRedraw(false);
    for (const ReviewRow &r : rows)
        g->addRow(r.cells);
    return g;
}

} // namespace benchgrid
