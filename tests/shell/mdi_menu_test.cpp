// The main frame's work area and side panel: a child window larger than the area is reached
// through scroll bars, and the panel's splitter collapses the panel to give the area the whole
// width.
#include "shell/mdi_menu.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override { MDI_MENU::unload(); }
    void TearDown() override { MDI_MENU::unload(); }

    // The frame at a laptop's size, with a fixed-size child window wider and taller than its
    // work area.
    static QMdiSubWindow *frameWithLargeChild(MDI_MENU &frame)
    {
        auto *child = new QWidget;
        child->setFixedSize(1426, 900);
        QMdiSubWindow *sub = frame.addChildWindow(child);
        sub->show();
        frame.showNormal();
        frame.resize(1366, 768);
        QCoreApplication::processEvents();
        return sub;
    }
};

// A child window opened as the program opens one: fitted to the work area, then shown (which
// shows the frame maximised when it is hidden). Too wide for the work area beside the side panel.
QMdiSubWindow *openFittedChild(MDI_MENU &frame)
{
    auto *child = new QWidget;
    child->setMinimumSize(700, 200);
    QMdiSubWindow *sub = frame.addChildWindow(child);
    frame.fitChildWindow(sub);
    sub->show();
    QCoreApplication::processEvents();
    return sub;
}

TEST_F(MainFrame, ChildOpenedAgainAfterTheFrameClosedFillsTheWorkArea)
{
    MDI_MENU &frame = MDI_MENU::instance();
    QMdiSubWindow *first = openFittedChild(frame);
    ASSERT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.splitter->sizes().value(1), 0) << "the side panel folded for the wide child";
    EXPECT_EQ(first->width(), frame.mdiArea->viewport()->width());

    // Closed with its window's close button, then the child opened again: the frame comes back
    // at the size it had.
    frame.close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(frame.isVisible());
    const QSize before = frame.size();
    QMdiSubWindow *second = openFittedChild(frame);
    ASSERT_TRUE(frame.isVisible());
    ASSERT_EQ(frame.size(), before);
    EXPECT_EQ(second->width(), frame.mdiArea->viewport()->width());
    EXPECT_EQ(second->height(), frame.mdiArea->viewport()->height());
}

TEST_F(MainFrame, SidePanelDraggedOpenStaysOpenAndTheWorkAreaScrolls)
{
    MDI_MENU &frame = MDI_MENU::instance();
    QMdiSubWindow *sub = openFittedChild(frame);
    ASSERT_EQ(frame.splitter->sizes().value(1), 0);

    // The folded panel's handle at the frame's right edge, dragged to the left.
    QSplitterHandle *handle = frame.splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(handle, grip - QPoint(50 * step, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(250, 0));
    QCoreApplication::processEvents();

    EXPECT_GE(frame.splitter->sizes().value(1), 200) << "the panel stays open where it was dragged";
    // And stays open when the work area is fitted again (the frame resized).
    frame.resize(frame.width() - 20, frame.height());
    QCoreApplication::processEvents();
    EXPECT_GE(frame.splitter->sizes().value(1), 200) << "the panel stays open after the frame is resized";
    EXPECT_GE(sub->width(), sub->minimumSizeHint().width());
    EXPECT_TRUE(frame.mdiArea->horizontalScrollBar()->isVisible()) << "the child is reached by scrolling";

    // Dragged back to the edge, the panel folds and the child fills the work area again.
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(handle, grip + QPoint(80 * step, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(400, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.splitter->sizes().value(1), 0);
    EXPECT_EQ(sub->width(), frame.mdiArea->viewport()->width());
}

TEST_F(MainFrame, ScrollBarsReachALargerChildWindow)
{
    MDI_MENU &frame = MDI_MENU::instance();
    EXPECT_EQ(frame.mdiArea->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(frame.mdiArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QMdiSubWindow *sub = frameWithLargeChild(frame);
    ASSERT_LT(frame.mdiArea->viewport()->width(), sub->width());
    ASSERT_LT(frame.mdiArea->viewport()->height(), sub->height());
    QScrollBar *horizontal = frame.mdiArea->horizontalScrollBar();
    QScrollBar *vertical = frame.mdiArea->verticalScrollBar();
    EXPECT_TRUE(horizontal->isVisible());
    EXPECT_TRUE(vertical->isVisible());

    // At the end of both bars the child's lower right corner is in view.
    horizontal->setValue(horizontal->maximum());
    vertical->setValue(vertical->maximum());
    QCoreApplication::processEvents();
    const QRect viewport = frame.mdiArea->viewport()->rect();
    EXPECT_TRUE(viewport.contains(sub->geometry().bottomRight())) << sub->geometry().x() << "," << sub->geometry().y();
}

TEST_F(MainFrame, SidePanelCollapsesToGiveTheWorkAreaTheWholeWidth)
{
    MDI_MENU &frame = MDI_MENU::instance();
    frameWithLargeChild(frame);
    ASSERT_EQ(frame.splitter->count(), 2);
    EXPECT_EQ(frame.splitter->widget(0), frame.mdiArea);
    EXPECT_EQ(frame.splitter->widget(1), frame.sidePanel);
    EXPECT_EQ(frame.sidePanel->tabText(0), QStringLiteral("Telas abertas"));
    EXPECT_EQ(frame.LstFormAberto->parentWidget()->parentWidget(), frame.sidePanel);
    EXPECT_GT(frame.sidePanel->width(), 0);
    const int areaBefore = frame.mdiArea->width();

    // Dragging the splitter to the frame's right edge, as the user does.
    const int whole = frame.splitter->width();
    frame.splitter->setSizes({whole, 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.splitter->sizes().value(1), 0);
    EXPECT_GT(frame.mdiArea->width(), areaBefore);
    EXPECT_GE(frame.mdiArea->width(), whole - frame.splitter->handleWidth());
    EXPECT_FALSE(frame.splitter->isCollapsible(0)) << "the work area itself never collapses";
}

} // namespace
