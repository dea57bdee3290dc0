// The dynamic-report window after its layout changes, exchanged by the toolbar and moved by
// dragging captions between the areas: every cell of the cube still shows in the grid, in a row
// and a column of some size that a scroll brings into view, reading the cube's text, with its
// member headers level with it.
#include "dynamic_report_fixture.h"

#include "platform/pivot/grid/frozen_header_table.h"
#include "user_input.h"

#include <QScrollBar>

namespace {

using Pivot::Placement;

// A layout change: the exchange button clicked (no dimension), or a dimension's caption dragged
// to an area, onto the caption at `onto` there (-1: after the last).
struct Step {
    const char *dimension;
    Placement to;
    int onto;
};
constexpr Step kSwap{nullptr, Placement::Filter, -1};

struct LayoutCase {
    const char *name;
    std::vector<Step> steps;
};

class LayoutChangeView : public DynamicReportWindow, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void take(const Step &step)
    {
        if (!step.dimension) {
            clickToolAction(w->button(QStringLiteral("tbSwap")));
            return;
        }
        const QString name = QString::fromLatin1(step.dimension);
        dragCaption(name, step.to, step.onto);
        const QList<int> in = cube().dimensionsIn(step.to);
        ASSERT_TRUE(in.contains(cube().dimensionIndex(name))) << step.dimension << " was not moved";
    }

    // What is wrong with the view of the cube's cells, one line each.
    QStringList faults()
    {
        QCoreApplication::processEvents();
        Pivot::FrozenHeaderTable *table = grid().frozenTable();
        QTableView *rowHeads = table->rowHeads();
        QTableView *columnHeads = table->columnHeads();
        const int headerRows = grid().model()->headerRows();
        const int headerColumns = grid().model()->headerColumns();
        QStringList out;
        // The header rows and columns show in the frozen parts only.
        for (int r = 0; r < headerRows; ++r)
            if (!table->isRowHidden(r))
                out << QStringLiteral("header row %1 among the cells").arg(r);
        for (int c = 0; c < headerColumns; ++c)
            if (!table->isColumnHidden(c))
                out << QStringLiteral("header column %1 among the cells").arg(c);
        for (int r = 0; r < cube().rowCount(); ++r) {
            const int row = grid().viewIndex(r, 0).row();
            if (table->isRowHidden(row) || table->rowHeight(row) <= 0)
                out << QStringLiteral("row %1 hidden").arg(r);
            if (rowHeads->isRowHidden(row) || rowHeads->rowHeight(row) != table->rowHeight(row))
                out << QStringLiteral("header of row %1 hidden or of another height").arg(r);
        }
        for (int c = 0; c < cube().columnCount(); ++c) {
            const int column = grid().viewIndex(0, c).column();
            if (table->isColumnHidden(column) || table->columnWidth(column) <= 0)
                out << QStringLiteral("column %1 hidden").arg(c);
            if (columnHeads->isColumnHidden(column) || columnHeads->columnWidth(column) != table->columnWidth(column))
                out << QStringLiteral("header of column %1 hidden or of another width").arg(c);
        }
        for (int r = 0; r < cube().rowCount(); ++r)
            for (int c = 0; c < cube().columnCount(); ++c) {
                const QModelIndex cell = grid().viewIndex(r, c);
                table->scrollTo(cell);
                QCoreApplication::processEvents();
                const QRect rect = table->visualRect(cell);
                const QString where = QStringLiteral("cell %1,%2").arg(r).arg(c);
                if (rect.isEmpty() || !table->viewport()->rect().intersects(rect))
                    out << where + QStringLiteral(" not in view");
                else if (cell.data().toString() != cube().cellText(r, c))
                    out << where + QStringLiteral(" reads ") + cell.data().toString();
                // Its row's header and its column's fact lie level with it.
                const QRect rowHead = rowHeads->visualRect(rowHeads->model()->index(cell.row(), headerColumns - 1));
                const QRect factHead = columnHeads->visualRect(columnHeads->model()->index(headerRows - 1, cell.column()));
                if (rowHead.top() != rect.top() || rowHead.height() != rect.height())
                    out << where + QStringLiteral(" beside another row's header");
                if (factHead.left() != rect.left() || factHead.width() != rect.width())
                    out << where + QStringLiteral(" under another column's header");
            }
        return out;
    }
};

TEST_P(LayoutChangeView, EveryCellShowsAfterEveryChange)
{
    ASSERT_TRUE(faults().isEmpty());
    int done = 0;
    for (const Step &step : GetParam().steps) {
        take(step);
        ++done;
        const QStringList found = faults();
        EXPECT_TRUE(found.isEmpty()) << "after step " << done << ": " << found.mid(0, 8).join(QStringLiteral("; ")).toStdString();
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Branch and movement kind on rows, the side on columns, the account in the filter area.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutChangeView,
    ::testing::Values(
        LayoutCase{"SwapAndBack", {kSwap, kSwap}},
        LayoutCase{"RowDimensionToColumnsAndBack",
                   {{"CD_MOVIMENTO", Placement::Columns, -1}, {"CD_MOVIMENTO", Placement::Rows, -1}}},
        LayoutCase{"ColumnDimensionToRowsAndBack",
                   {{"TP_TRANSA", Placement::Rows, 0}, {"TP_TRANSA", Placement::Columns, -1}}},
        LayoutCase{"EveryRowDimensionToColumns",
                   {{"CD_FILIAL", Placement::Columns, 0}, {"CD_MOVIMENTO", Placement::Columns, -1},
                    {"CD_MOVIMENTO", Placement::Rows, -1}}},
        LayoutCase{"FilterToColumnsThenSwapAndBack",
                   {{"CD_CNT_RED", Placement::Columns, -1}, kSwap, {"CD_CNT_RED", Placement::Filter, -1}, kSwap}},
        LayoutCase{"SwapThenDragToTheFilterArea",
                   {kSwap, {"CD_MOVIMENTO", Placement::Filter, -1}, {"CD_FILIAL", Placement::Rows, -1}, kSwap}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
