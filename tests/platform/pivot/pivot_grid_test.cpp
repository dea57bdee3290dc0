// The dynamic report's grid as a clerk uses it: the member list of a filter caption opens and
// closes again, giving its room back to the cells, and captions that overflow their area's line
// are reached by scrolling it.
#include "pivot_fixture.h"

#include "platform/pivot/grid/frozen_header_table.h"
#include "platform/pivot/grid/pivot_grid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>
#include <QToolButton>
#include <QWheelEvent>

using Pivot::Placement;

namespace {

class PivotGridTest : public PivotTest {
protected:
    // Branch on rows, side on columns, the movement kind and `moreFilters` (each over the kind's
    // column) in the filter area.
    void open(int width, const QStringList &moreFilters = {})
    {
        Pivot::Cube &cube = grid.cube();
        cube.addDimension("Filial", "CD_FILIAL", 0);
        cube.addDimension("Lado", "TP_TRANSA", 1);
        cube.addDimension("DS_TIPO", "DS_TIPO", 2);
        for (const QString &name : moreFilters)
            cube.addDimension(name, QStringLiteral("DS_TIPO"), 2);
        cube.addSourceField("VL_MOV", "");
        cube.addFact("Valor", "VL_MOV");
        cube.open(movementRows());
        grid.resize(width, 500);
        grid.show();
        grid.refresh();
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // A click on the caption of a dimension in an area, where the area shows it.
    void clickCaption(Placement placement, const QString &name)
    {
        QListWidget *area = grid.area(placement);
        const QList<QListWidgetItem *> items = area->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        area->scrollToItem(items.first());
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, area->visualItemRect(items.first()).center());
        settle();
    }

    Pivot::PivotGrid grid;
};

TEST_F(PivotGridTest, MemberListClosesAndGivesItsRoomBack)
{
    open(900);
    const int cellsHeight = grid.frozenTable()->height();
    clickCaption(Placement::Filter, QStringLiteral("DS_TIPO"));
    ASSERT_TRUE(grid.memberListFrame()->isVisible());
    EXPECT_EQ(grid.memberListDimension(), QStringLiteral("DS_TIPO"));
    EXPECT_LT(grid.frozenTable()->height(), cellsHeight);

    // Its close button.
    QTest::mouseClick(grid.memberListCloseButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(grid.memberListFrame()->isVisible());
    EXPECT_EQ(grid.frozenTable()->height(), cellsHeight);

    // A second click on the caption that opened it; a refresh does not bring it back.
    clickCaption(Placement::Filter, QStringLiteral("DS_TIPO"));
    ASSERT_TRUE(grid.memberListFrame()->isVisible());
    clickCaption(Placement::Filter, QStringLiteral("DS_TIPO"));
    EXPECT_FALSE(grid.memberListFrame()->isVisible());
    grid.refresh();
    settle();
    EXPECT_FALSE(grid.memberListFrame()->isVisible());
    EXPECT_EQ(grid.frozenTable()->height(), cellsHeight);
}

TEST_F(PivotGridTest, CaptionsBeyondTheAreasLineScrollIntoView)
{
    // Long captions, more than the filter area's third of a narrow grid holds.
    open(600, {"CD_MOVIMENTO", "CD_CNT_RED", "VLR_CENTRO_CUSTO", "DT_MOV_CONTABIL"});
    QListWidget *filters = grid.area(Placement::Filter);
    const int oneLine = QFontMetrics(filters->font()).height() + 6;
    QListWidgetItem *last = filters->item(filters->count() - 1);
    ASSERT_NE(last, nullptr);
    ASSERT_FALSE(filters->viewport()->rect().contains(filters->visualItemRect(last)));
    // The scroll bar shows under the whole line of captions.
    QScrollBar *bar = filters->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GE(filters->viewport()->height(), oneLine - 2 * filters->frameWidth());
    // The wheel brings the last caption into view, whole.
    for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i) {
        const QPoint at = filters->viewport()->rect().center();
        QWheelEvent wheel(at, filters->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(filters->viewport(), &wheel);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(filters->viewport()->rect().contains(filters->visualItemRect(last)));

    // Back to a wide grid: one line again, no bar.
    grid.resize(2400, 500);
    settle();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(filters->height(), oneLine);
}

class LongRowCaption : public PivotGridTest, public ::testing::WithParamInterface<int> {};

// A member of the row axis with a caption of hundreds or thousands of characters, in a grid of
// twelve branches' columns that has to scroll across.
TEST_P(LongRowCaption, KeepsTheHeadersToTheirShareAndTheCellsWithinReach)
{
    const QString caption = QStringLiteral("Lançamento de ajuste ").repeated(GetParam() / 21 + 1).left(GetParam());
    QList<QVariantList> rows;
    for (qlonglong branch = 1; branch <= 12; ++branch)
        for (const QString &kind : {QStringLiteral("Venda"), caption})
            rows << QVariantList{branch, kind, 1000.0 * double(branch) + 0.25};
    Pivot::Cube &cube = grid.cube();
    cube.addDimension("Tipo", "DS_TIPO", 0);
    cube.addDimension("Filial", "CD_FILIAL", 1);
    cube.addSourceField("VL_MOV", "");
    cube.addFact("Valor", "VL_MOV");
    cube.open(Pivot::TableSource({{"CD_FILIAL", Pivot::SourceKind::Integer}, {"DS_TIPO", Pivot::SourceKind::Text},
                                  {"VL_MOV", Pivot::SourceKind::Money}},
                                 rows));
    grid.resize(900, 400);
    grid.show();
    grid.refresh();
    settle();
    Pivot::FrozenHeaderTable *table = grid.frozenTable();
    QTableView *heads = table->rowHeads();

    // The row headers take at most half the table; the cells the rest.
    EXPECT_LE(heads->width(), table->width() / 2);
    EXPECT_GE(table->viewport()->width(), table->width() / 2 - 2 * table->frameWidth());

    // The scroll bar, clicked at its far end, brings the last column (the total) into view.
    QScrollBar *across = table->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    const QPoint farEnd(across->width() - across->height() / 2, across->height() / 2);
    for (int i = 0; i < 400 && across->value() < across->maximum(); ++i)
        QTest::mouseClick(across, Qt::LeftButton, {}, farEnd);
    settle();
    EXPECT_EQ(across->value(), across->maximum());
    const QModelIndex total = grid.viewIndex(0, cube.columnCount() - 1);
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(total))) << "the total column out of reach";

    // The long caption is cut short; under the mouse it shows whole.
    const QModelIndex longHeader = grid.model()->index(grid.model()->headerRows() + cube.findRow({caption}), 0);
    ASSERT_TRUE(longHeader.isValid());
    const QRect cell = heads->visualRect(longHeader);
    const QPoint inside = cell.center();
    QHelpEvent tip(QEvent::ToolTip, inside, heads->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(heads->viewport(), &tip);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), caption);
    QToolTip::hideText();

    // The edge of the header column lies within the table and is dragged narrower with the mouse.
    const int edge = cell.right() + 1;
    ASSERT_LT(edge, table->width());
    const int before = heads->columnWidth(0);
    QTest::mousePress(heads->viewport(), Qt::LeftButton, {}, QPoint(edge, inside.y()));
    QMouseEvent drag(QEvent::MouseMove, QPointF(edge - 100, inside.y()),
                     QPointF(heads->viewport()->mapToGlobal(QPoint(edge - 100, inside.y()))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(heads->viewport(), &drag);
    QTest::mouseRelease(heads->viewport(), Qt::LeftButton, {}, QPoint(edge - 100, inside.y()));
    settle();
    EXPECT_EQ(heads->columnWidth(0), before - 100);
    EXPECT_EQ(heads->width(), before - 100);
}

INSTANTIATE_TEST_SUITE_P(Captions, LongRowCaption, ::testing::Values(142, 5000));

} // namespace
