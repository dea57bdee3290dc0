// The grid's frozen headers as the screen shows them after the cells scroll across: a caption
// spanning several columns is painted at the start of the part of it in view, so a part that only
// moved its old picture on the screen and painted the strip uncovered would show stale captions
// run into new ones. A picture of the widget (grab) paints it anew and cannot see that: the test
// captures the screen itself and compares the two.
#include "pivot_fixture.h"
#include "test_support.h"

#include "platform/pivot/grid/frozen_header_table.h"
#include "platform/pivot/grid/pivot_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

// What the screen shows of a widget, read from the root window.
QImage onScreen(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage painted(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the screen comes to show the widget as it paints itself, within a generous deadline
// (the X server and the window's flushes take their time on a loaded machine).
bool screenShowsWhatIsPainted(QWidget *widget)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QApplication::processEvents();
        QApplication::sync();
        if (onScreen(widget) == painted(widget))
            return true;
        QTest::qWait(50);
    } while (clock.elapsed() < 5000);
    return false;
}

class FrozenHeadersOnScreen : public PivotTest {};

TEST_F(FrozenHeadersOnScreen, ColumnHeadersStayCleanWhileTheCellsScrollAcross)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        reportMissingService(QStringLiteral("an X screen (run under xvfb-run with QT_QPA_PLATFORM=xcb)"));
        GTEST_SKIP() << "needs an X screen (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
    }
    // Branch and kind on rows; the side on columns over four facts with long names, so that each
    // side's caption spans four columns.
    Pivot::PivotGrid grid;
    Pivot::Cube &cube = grid.cube();
    cube.addDimension("Filial", "CD_FILIAL", 0);
    cube.addDimension("Tipo", "DS_TIPO", 0);
    cube.addDimension("Lado", "TP_TRANSA", 1);
    cube.addSourceField("VL_MOV", "");
    cube.addFact("Vlr_lancamento_contabil", "VL_MOV");
    cube.addSourceField("Cbqtde_count", "TP_TRANSA");
    cube.setAggregation("Cbqtde_count", 1);
    cube.addFact("Cbqtde_count", "");
    cube.addSourceField("Vlr_centro_custo", "QT_MOV");
    cube.addFact("Vlr_centro_custo", "");
    cube.addSourceField("Maior_valor_do_lado", "VL_MOV");
    cube.setAggregation("Maior_valor_do_lado", 3);
    cube.addFact("Maior_valor_do_lado", "");
    cube.open(movementRows());
    grid.setWindowFlag(Qt::FramelessWindowHint);
    grid.setGeometry(20, 20, 560, 420);
    grid.show();
    grid.refresh();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    Pivot::FrozenHeaderTable *table = grid.frozenTable();
    QTableView *heads = table->columnHeads();
    ASSERT_TRUE(screenShowsWhatIsPainted(heads)) << "the headers differ on the screen before any scroll";

    // The arrow of the scroll bar, clicked step by step: each step moves the cells a few pixels,
    // leaving a side's caption partly out of view.
    QScrollBar *across = table->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    const QPoint arrow(across->width() - across->height() / 2, across->height() / 2);
    for (int step = 0; step < 12 && across->value() < across->maximum(); ++step) {
        QTest::mouseClick(across, Qt::LeftButton, {}, arrow);
        EXPECT_TRUE(screenShowsWhatIsPainted(heads)) << "stale headers on the screen after step " << step
                                                     << " (scrolled to " << across->value() << ")";
        if (HasFailure())
            break;
    }
    EXPECT_GT(across->value(), 0);
}

} // namespace
