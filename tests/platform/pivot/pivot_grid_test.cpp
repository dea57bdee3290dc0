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

} // namespace
