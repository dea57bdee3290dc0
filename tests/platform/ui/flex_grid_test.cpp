#include "platform/core/run_time_error.h"
#include "platform/ui/flex_grid.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
qint32 errorNumberOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const RunTimeError &e) {
        return e.number();
    }
    return 0;
}
} // namespace

TEST(FlexGridModel, TextMatrixKeepsEachCellApartWhateverItsLength)
{
    FlexGridModel grid;
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cols(), 2);
    grid.setCols(4);
    grid.setRows(3);
    grid.setTextMatrix(0, 0, QStringLiteral("Filial"));
    grid.setTextMatrix(1, 2, QStringLiteral("Ação São João"));
    grid.setTextMatrix(1, 0, QStringLiteral("1"));
    grid.setTextMatrix(1, 3, QStringLiteral("x"));
    grid.setTextMatrix(1, 2, QStringLiteral("longer text than before \t with a tab"));
    grid.setTextMatrix(1, 3, QString());
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("Filial"));
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.textMatrix(1, 1), QString());
    EXPECT_EQ(grid.textMatrix(1, 2), QStringLiteral("longer text than before \t with a tab"));
    EXPECT_EQ(grid.textMatrix(1, 3), QString());
    EXPECT_EQ(grid.textMatrix(2, 3), QString());
    EXPECT_EQ(grid.cellByteLength(1, 0), 1);

    QString out = QStringLiteral(">");
    grid.setTextMatrix(2, 1, QStringLiteral("Mês €"));
    grid.appendCellText(out, 2, 1);
    grid.appendCellText(out, 1, 0);
    EXPECT_EQ(out, QStringLiteral(">Mês €1"));

    // Shrinking the columns drops their cells; growing again brings empty ones.
    grid.setCols(2);
    grid.setCols(4);
    EXPECT_EQ(grid.textMatrix(1, 2), QString());
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("1"));
}

TEST(FlexGridModel, AddItemSplitsAtTabsInsertsAndRemovesRows)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.addItem(QStringLiteral("a\tb\tc\textra"));
    grid.addItem(QStringLiteral("\t\tz"));
    grid.addItem(QStringLiteral("first"), 1);
    ASSERT_EQ(grid.rows(), 5);
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("first"));
    EXPECT_EQ(grid.textMatrix(1, 1), QString());
    EXPECT_EQ(grid.textMatrix(2, 0), QString());   // the blank row 1 moved down
    EXPECT_EQ(grid.textMatrix(3, 2), QStringLiteral("c"));
    EXPECT_EQ(grid.textMatrix(4, 0), QString());
    EXPECT_EQ(grid.textMatrix(4, 2), QStringLiteral("z"));
    grid.addRow({QStringLiteral("p"), QStringLiteral("q")});
    EXPECT_EQ(grid.textMatrix(5, 1), QStringLiteral("q"));

    grid.removeItem(2);
    EXPECT_EQ(grid.rows(), 5);
    EXPECT_EQ(grid.textMatrix(2, 0), QStringLiteral("a"));
}

TEST(FlexGridModel, OutOfRangeAccessRaisesTheControlsErrors)
{
    FlexGridModel grid;
    EXPECT_EQ(errorNumberOf([&] { grid.textMatrix(2, 0); }), 381);
    EXPECT_EQ(errorNumberOf([&] { grid.setTextMatrix(0, 2, QStringLiteral("x")); }), 381);
    EXPECT_EQ(errorNumberOf([&] { grid.setRow(5); }), 381);
    EXPECT_EQ(errorNumberOf([&] { grid.setRows(0); }), 380);
    EXPECT_EQ(errorNumberOf([&] { grid.removeItem(0); }), 381);
    EXPECT_EQ(errorNumberOf([&] { grid.removeItem(1); }), 30015);   // the last non-fixed row stays
}

TEST(FlexGridModel, ColumnWidthBelowOneHidesAndMinusOneRestoresDefault)
{
    FlexGridModel grid;
    grid.setCols(3);
    EXPECT_EQ(grid.colWidth(1), FlexGridModel::DefaultColWidth);
    grid.setColWidth(1, 0);
    EXPECT_TRUE(grid.isColumnHidden(1));
    grid.setColWidth(1, -5);
    EXPECT_TRUE(grid.isColumnHidden(1));
    grid.setColWidth(1, -1);
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.colWidth(1), FlexGridModel::DefaultColWidth);
}

TEST(FlexGridModel, CellFormattingIsPerCellAndShownThroughTheModelRoles)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.setRows(4);
    EXPECT_EQ(grid.backColor(2, 1), QColor(255, 255, 255));
    EXPECT_EQ(grid.foreColor(2, 1), QColor(0, 0, 0));
    EXPECT_FALSE(grid.fontBold(2, 1));

    grid.setRow(2);
    grid.setCol(1);
    grid.setCellBackColor(QColor(255, 255, 192));
    grid.setCellFontBold(true);
    grid.setCellForeColor(QColor(200, 0, 0));
    EXPECT_EQ(grid.cellBackColor(), QColor(255, 255, 192));
    EXPECT_TRUE(grid.cellFontBold());
    EXPECT_EQ(grid.backColor(2, 0), QColor(255, 255, 255));
    EXPECT_EQ(grid.backColor(1, 1), QColor(255, 255, 255));

    grid.fillBackColor(3, 0, 3, 2, QColor(10, 20, 30));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid.backColor(3, c), QColor(10, 20, 30));

    const QModelIndex painted = grid.index(1, 1);   // grid row 2
    EXPECT_EQ(painted.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 192));
    EXPECT_EQ(painted.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(200, 0, 0));
    EXPECT_TRUE(painted.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(grid.index(0, 0).data(Qt::BackgroundRole).isValid());

    // Growing the columns after painting keeps the painted cells and leaves new ones plain.
    grid.setCols(5);
    EXPECT_EQ(grid.backColor(2, 1), QColor(255, 255, 192));
    EXPECT_EQ(grid.backColor(2, 4), QColor(255, 255, 255));
    grid.setBackColor(2, 4, QColor(1, 2, 3));
    EXPECT_EQ(grid.backColor(2, 4), QColor(1, 2, 3));
    EXPECT_EQ(grid.backColor(2, 1), QColor(255, 255, 192));
}

TEST(FlexGridModel, RowDataAndHeaderRowAsQtModel)
{
    FlexGridModel grid;
    grid.setCols(2);
    grid.setTextMatrix(0, 1, QStringLiteral("Valor"));
    grid.addItem(QStringLiteral("x\t10,00"));
    grid.setRowData(2, 1);
    EXPECT_EQ(grid.rowData(2), 1);
    EXPECT_EQ(grid.rowData(1), 0);
    EXPECT_EQ(grid.rowCount(), 2);   // rows 1 and 2; row 0 is the header
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Valor"));
    EXPECT_EQ(grid.index(1, 1).data().toString(), QStringLiteral("10,00"));
}

TEST(FlexGridModel, ModelStaysConsistentUnderTheTesterThroughEveryChange)
{
    FlexGridModel grid;
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setCols(5);
    grid.setRows(10);
    grid.setTextMatrix(3, 2, QStringLiteral("x"));
    grid.addItem(QStringLiteral("a\tb"));
    grid.addItem(QStringLiteral("c"), 1);
    grid.removeItem(4);
    grid.setRedraw(false);
    for (int i = 0; i < 100; ++i)
        grid.addItem(QStringLiteral("row\t%1").arg(i));
    grid.setBackColor(5, 1, Qt::red);
    grid.setRedraw(true);
    grid.setCols(3);
    grid.setRows(2);
    grid.fillBackColor(1, 0, 1, 2, Qt::blue);
    EXPECT_EQ(grid.rowCount(), 1);
}

TEST(FlexGridModel, RedrawOffReplacesPerRowNotificationsByOneReset)
{
    FlexGridModel grid;
    grid.setCols(3);
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);

    grid.setRedraw(false);
    for (int i = 0; i < 500; ++i)
        grid.addItem(QStringLiteral("%1\tC").arg(i));
    EXPECT_EQ(reset.count(), 0);
    grid.setRedraw(true);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(grid.rowCount(), 501);

    // Painting only, with redraw off: one repaint of everything, no reset.
    grid.setRedraw(false);
    for (int r = 1; r < grid.rows(); ++r)
        grid.setBackColor(r, 0, Qt::yellow);
    grid.setRedraw(true);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    grid.addItem(QStringLiteral("last"));
    EXPECT_EQ(inserted.count(), 1);
}

TEST(FlexGrid, ViewHidesZeroWidthColumnsAndFollowsTheCurrentCell)
{
    FlexGrid view;
    FlexGridModel &grid = *view.grid();
    grid.setCols(4);
    grid.setColWidth(2, 0);
    grid.addItem(QStringLiteral("a\tb\tc\td"));
    view.resize(400, 200);
    view.show();
    EXPECT_TRUE(view.isColumnHidden(2));
    EXPECT_FALSE(view.isColumnHidden(1));
    EXPECT_EQ(view.columnWidth(1), FlexGridModel::DefaultColWidth / 15);
    grid.setColWidth(2, 1500);
    EXPECT_FALSE(view.isColumnHidden(2));
    EXPECT_EQ(view.columnWidth(2), 100);

    grid.setRow(2);
    grid.setCol(3);
    EXPECT_EQ(view.currentIndex(), grid.index(1, 3));

    view.setCurrentIndex(grid.index(0, 1));
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.col(), 1);

    const QRect cell = view.visualRect(grid.index(1, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 0);
}
