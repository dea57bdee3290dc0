// The table with frozen member headers when the number of header rows and columns changes, as it
// does when dimensions move between the axes: every row and column that is no longer a header is
// a cell again, shown in the table with its width, and its header part lines up with it.
#include "platform/pivot/grid/frozen_header_table.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class Numbers : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 6; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row() * 10 + index.column()) : QVariant();
    }
    // What the grid's model does after a layout change.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
};

struct FreezeCase {
    const char *name;
    int rowsBefore, columnsBefore;
    int rows, columns;
};

class FrozenHeaderTableChange : public ::testing::TestWithParam<FreezeCase> {
protected:
    static int width(int column) { return 40 + 7 * column; }

    void SetUp() override
    {
        table.setModel(&model);
        table.resize(700, 400);
        table.show();
        table.setRowHeightEverywhere(20);
    }

    // Freezes as the grid does after a reload, the widths set after the freezing.
    void freeze(int rows, int columns)
    {
        model.reload();
        table.setFrozen(rows, columns);
        for (int c = 0; c < model.columnCount(); ++c)
            table.setColumnWidthEverywhere(c, width(c));
        QApplication::processEvents();
    }

    Numbers model;
    Pivot::FrozenHeaderTable table;
};

TEST_P(FrozenHeaderTableChange, RowsAndColumnsNoLongerFrozenShowAgain)
{
    const FreezeCase &c = GetParam();
    freeze(c.rowsBefore, c.columnsBefore);
    freeze(c.rows, c.columns);
    QTableView *rowHeads = table.rowHeads();
    QTableView *columnHeads = table.columnHeads();

    int top = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        const bool frozen = r < c.rows;
        EXPECT_EQ(table.isRowHidden(r), frozen) << "row " << r;
        EXPECT_EQ(rowHeads->isRowHidden(r), frozen) << "row " << r;
        EXPECT_FALSE(table.corner()->isRowHidden(r)) << "row " << r;
        if (frozen) {
            top += table.corner()->rowHeight(r);
            continue;
        }
        // The row's header lies level with its cells, at the row's height.
        EXPECT_EQ(table.rowHeight(r), 20) << "row " << r;
        EXPECT_EQ(rowHeads->rowViewportPosition(r), table.rowViewportPosition(r)) << "row " << r;
        EXPECT_EQ(rowHeads->rowHeight(r), table.rowHeight(r)) << "row " << r;
    }
    int left = 0;
    for (int col = 0; col < model.columnCount(); ++col) {
        const bool frozen = col < c.columns;
        EXPECT_EQ(table.isColumnHidden(col), frozen) << "column " << col;
        EXPECT_EQ(columnHeads->isColumnHidden(col), frozen) << "column " << col;
        EXPECT_FALSE(table.corner()->isColumnHidden(col)) << "column " << col;
        if (frozen) {
            EXPECT_EQ(table.corner()->columnWidth(col), width(col)) << "column " << col;
            left += width(col);
            continue;
        }
        EXPECT_EQ(table.columnWidth(col), width(col)) << "column " << col;
        EXPECT_EQ(columnHeads->columnViewportPosition(col), table.columnViewportPosition(col)) << "column " << col;
        EXPECT_EQ(columnHeads->columnWidth(col), width(col)) << "column " << col;
    }
    // The headers take exactly the room of the frozen rows and columns.
    EXPECT_EQ(table.viewport()->geometry().top(), table.frameWidth() + top);
    EXPECT_EQ(table.viewport()->geometry().left(), table.frameWidth() + left);
    EXPECT_EQ(table.corner()->width(), left);
    EXPECT_EQ(table.corner()->height(), top);
    // The first cell after the headers is the first one in view.
    EXPECT_EQ(table.rowAt(0), c.rows);
    EXPECT_EQ(table.columnAt(0), c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FrozenHeaderTableChange,
    ::testing::Values(FreezeCase{"FewerRows", 3, 1, 1, 1}, FreezeCase{"FewerColumns", 1, 3, 1, 1},
                      FreezeCase{"RowsBecomeColumns", 3, 1, 1, 3}, FreezeCase{"ColumnsBecomeRows", 1, 3, 3, 1},
                      FreezeCase{"MoreOfBoth", 1, 1, 2, 3}, FreezeCase{"NoneLeft", 2, 2, 0, 0},
                      FreezeCase{"Unchanged", 2, 1, 2, 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
