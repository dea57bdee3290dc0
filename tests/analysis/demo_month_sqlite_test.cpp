// The demo month's dynamic report on SQLite, and the window as an analyst reads it on a
// 1366×768 screen.
#include "demo_month_cases.h"

#include "platform/pivot/grid/frozen_header_table.h"
#include "user_input.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QRegularExpression>
#include <QSet>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Runs the shared totals-per-side test from the included cases on the SQLite back end only;
// testBackendName gives the instance its printed name.
INSTANTIATE_TEST_SUITE_P(Sqlite, DemoMonthPivot, ::testing::Values(TestBackend::Sqlite), testBackendName);

// DemoMonthPivot's SetUp has already run the export procedure over the month, so every test here
// can open the window straight away through open().
class DemoMonthWindow : public DemoMonthPivot {
protected:
    // The window over the demo month, every branch opened, in a 1366×768 frame.
    CUBOAPRESENTACAO *open()
    {
        Recordset rows;
        // Returns null when the rows can't be opened; each test checks this with ASSERT_NE before
        // touching the window.
        if (!DemoPivot::openRows(rows, DemoPivot::criterion(pivottest::branches(), FormataDataSQL(kStart), FormataDataSQL(kEnd))))
            return nullptr;
        // gCamposCubo must hold the definitions before showWindow and CarregaApresentacao read
        // them; the base TearDown clears it after each test.
        gCamposCubo = DemoPivot::definitions();
        CUBOAPRESENTACAO *w = CUBOAPRESENTACAO::showWindow();
        w->CarregaApresentacao(DemoPivot::callingWindow(), &rows, QStringLiteral("Movimento de março"),
                               QStringLiteral("LOJAS QUENDRAL DO SUL\r\nMarço de 2026"));
        // The rows are opened two levels deep and the grid refreshed afterwards, so the view the
        // tests measure shows the expanded cube.
        w->cube().expandToDepth(Pivot::Axis::Rows, 2);
        w->ContourCubeX1->refresh();
        // The frame as on a 1366×768 screen (the offscreen screen is smaller: not maximised).
        MDI_MENU::instance().showNormal();
        MDI_MENU::instance().resize(1366, 768);
        // Lets the resize and the layouts settle before any test reads geometry.
        QCoreApplication::processEvents();
        return w;
    }

    // Grabs the widget as a PNG into the build's pictures folder, creating it if needed; a failed
    // save is only an EXPECT, so the test goes on.
    static void savePicture(QWidget *widget, const char *name)
    {
        const QString folder = QStringLiteral(QUENDRAL_BUILD_DIR "/pictures");
        QDir().mkpath(folder);
        EXPECT_TRUE(widget->grab().save(folder + QLatin1Char('/') + QLatin1String(name)));
    }

    // Rows of cells wholly in view.
    static int dataRowsInView(QTableView *table)
    {
        const int height = table->viewport()->height();
        int count = 0;
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            if (table->isRowHidden(r))
                continue;
            // A row counts only if its whole height lies inside the viewport: with height 300, a
            // row at y 280 and 24 high ends at 304 and is not counted; hidden rows are skipped.
            const int y = table->rowViewportPosition(r);
            if (y >= 0 && y + table->rowHeight(r) <= height)
                ++count;
        }
        return count;
    }

    // A view cell wholly inside a view's viewport.
    static bool inView(QTableView *view, const QModelIndex &index)
    {
        // Containment of the whole rectangle is required, not mere overlap, and a hidden view or
        // an empty rectangle never counts as in view.
        const QRect rect = view->visualRect(index);
        return view->isVisible() && !rect.isEmpty() && view->viewport()->rect().contains(rect);
    }
};

INSTANTIATE_TEST_SUITE_P(Sqlite, DemoMonthWindow, ::testing::Values(TestBackend::Sqlite), testBackendName);

TEST_P(DemoMonthWindow, HeadersStayInViewAndEveryValueFitsItsColumn)
{
    CUBOAPRESENTACAO *w = open();
    ASSERT_NE(w, nullptr);
    Pivot::FrozenHeaderTable *table = w->ContourCubeX1->frozenTable();
    const Pivot::PivotTableModel *model = w->ContourCubeX1->model();
    const int headerRows = model->headerRows();
    const int headerColumns = model->headerColumns();
    // More rows than the at least 25 that fit on screen, so scrolling to the last row must move
    // the vertical scroll bar.
    ASSERT_GT(w->cube().rowCount(), 40);

    EXPECT_GE(dataRowsInView(table), 25);
    savePicture(&MDI_MENU::instance(), "dynamic_report_top_left.png");

    // At the bottom right the last row's members and the last column's fact and side are in view.
    const QModelIndex last = model->index(model->rowCount() - 1, model->columnCount() - 1);
    // After scrolling to the bottom-right cell, the frozen column heads must show every header
    // level of that column and the row heads that row's innermost member.
    table->scrollTo(last);
    QCoreApplication::processEvents();
    EXPECT_GT(table->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(inView(table, last));
    for (int level = 0; level < headerRows; ++level)
        EXPECT_TRUE(inView(table->columnHeads(), model->index(level, last.column()))) << level;
    EXPECT_TRUE(inView(table->rowHeads(), model->index(last.row(), headerColumns - 1)));
    // Equal left and top edges show that the frozen heads scroll in step with the data cells, not
    // just somewhere in view.
    EXPECT_EQ(table->columnHeads()->visualRect(model->index(headerRows - 1, last.column())).left(),
              table->visualRect(last).left());
    EXPECT_EQ(table->rowHeads()->visualRect(model->index(last.row(), 0)).top(), table->visualRect(last).top());
    savePicture(&MDI_MENU::instance(), "dynamic_report_bottom_right.png");

    // No value or caption is wider than its column, totals in bold included.
    auto fits = [&](const char *when) {
        // Cells that carry a FontRole value are measured in bold, all others in the table's
        // regular font.
        QFont bold = table->font();
        bold.setBold(true);
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex index = model->index(r, c);
                const QString text = index.data().toString();
                // Skipped: empty texts, upper header levels whose caption spans several columns,
                // and the corner where header rows meet header columns.
                const bool spansColumns = r < headerRows - 1 && c >= headerColumns
                                          && table->columnHeads()->columnSpan(r, c) > 1;
                if (text.isEmpty() || spansColumns || (r < headerRows && c < headerColumns))
                    continue;
                const QFont font = index.data(Qt::FontRole).isValid() ? bold : table->font();
                // A text needs its advance plus 6 pixels: a caption 74 pixels wide needs a column
                // of at least 80. ASSERT_LE leaves only the lambda, so the test goes on.
                ASSERT_LE(QFontMetrics(font).horizontalAdvance(text) + 6, table->corner()->columnWidth(c))
                    << when << ": " << text.toStdString() << " at " << r << "," << c;
            }
        }
    };
    fits("first view");
    // The second click brings back the first layout, so the drag below works on the first view's
    // headers.
    clickToolAction(w->button(QStringLiteral("tbSwap")));
    fits("rows and columns exchanged");
    clickToolAction(w->button(QStringLiteral("tbSwap")));

    // A width can still be dragged at a column's edge in the headers.
    QTableView *heads = table->columnHeads();
    // The first column after the header columns, scrolled fully left so its edge is on screen.
    const int column = headerColumns;
    heads->horizontalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    const int before = heads->columnWidth(column);
    // The press lands on the last pixel inside the column's right edge, four pixels into the last
    // header row; moving 40 right should widen the column by exactly 40.
    const int edge = heads->columnViewportPosition(column) + before - 1;
    const int y = heads->rowViewportPosition(headerRows - 1) + 4;
    QTest::mousePress(heads->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    // The move carries LeftButton in its buttons state so the header reads it as a drag with the
    // button held.
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + 40, y), heads->viewport()->mapToGlobal(QPointF(edge + 40, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(heads->viewport(), &move);
    QTest::mouseRelease(heads->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    EXPECT_EQ(heads->columnWidth(column), before + 40);
    // The data table's column must follow the header's new width.
    EXPECT_EQ(table->columnWidth(column), before + 40);
}

TEST_P(DemoMonthWindow, ButtonsShowPicturesAndTheFormulaBarFollowsTheCell)
{
    CUBOAPRESENTACAO *w = open();
    ASSERT_NE(w, nullptr);
    // The formula bar stays empty until a cell is clicked.
    EXPECT_TRUE(w->FormulaText->text().isEmpty());
    for (QToolBar *bar : {w->GridToolBar, w->ChartToolBar, w->Toolbar1}) {
        for (QAction *a : bar->actions()) {
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
            if (a->isSeparator() || !button)
                continue;
            // Each icon-only button needs a visible 22-pixel icon, and neither its text nor its
            // tooltip may fall back to the action's object name.
            EXPECT_FALSE(a->icon().pixmap(22).isNull()) << a->objectName().toStdString();
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            EXPECT_FALSE(button->text().contains(a->objectName())) << a->objectName().toStdString();
            EXPECT_NE(a->toolTip(), a->objectName());
        }
    }
    savePicture(w->CoolBar1, "dynamic_report_toolbars.png");

    // The average is calculated: its formula shows when one of its cells is clicked.
    Pivot::Cube &cube = w->cube();
    QTableView *table = w->ContourCubeX1->table();
    // The active fact is read again each time, because after each button the same place may hold
    // another fact; a fact that isn't calculated must leave the bar empty.
    auto expectFormulaOfCurrentCell = [&](const char *after) {
        const int fact = w->ContourCubeX1->activeFact();
        ASSERT_GE(fact, 0) << after;
        const Pivot::Fact &f = cube.fact(fact);
        EXPECT_EQ(w->FormulaText->text(), f.calculated ? f.formula.text() : QString()) << after;
    };
    const int average = cube.findColumn({}, QStringLiteral("Vlr_centro_custo"));
    ASSERT_GE(average, 0);
    // The average has to be a calculated fact, so clicking it must fill the bar.
    ASSERT_TRUE(cube.fact(cube.columnPosition(average).fact).calculated);
    // The cube column is mapped to its view index and scrolled into view before the click at its
    // centre.
    const QModelIndex cell = w->ContourCubeX1->viewIndex(0, average);
    table->scrollTo(cell);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    EXPECT_FALSE(w->FormulaText->text().isEmpty());
    expectFormulaOfCurrentCell("click");

    // The percent twins come in beside their facts: the same place now holds another fact.
    clickToolAction(w->button(QStringLiteral("tbPercentRows")));
    // Percent rows put twin facts beside their facts, so the clicked place now belongs to another
    // fact.
    expectFormulaOfCurrentCell("percent");
    clickToolAction(w->button(QStringLiteral("tbSwap")));
    expectFormulaOfCurrentCell("exchange");
    clickToolAction(w->button(QStringLiteral("tbSortRows")));
    expectFormulaOfCurrentCell("sort");
    // The second click turns the percent twins off again.
    clickToolAction(w->button(QStringLiteral("tbPercentRows")));
    expectFormulaOfCurrentCell("percent off");
}

TEST_P(DemoMonthWindow, ChartReadsInTheRegionalFormWithDistinctColours)
{
    CUBOAPRESENTACAO *w = open();
    ASSERT_NE(w, nullptr);
    // The branches on rows, closed: one series a branch and fact.
    w->cube().expandToDepth(Pivot::Axis::Rows, 1);
    w->ContourCubeX1->refresh();
    clickToolAction(w->button(QStringLiteral("tbLegend")));
    clickToolAction(w->button(QStringLiteral("tbMarks")));
    QCoreApplication::processEvents();
    QChart *chart = w->Chart1->chart();
    QStringList texts;
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical))
        if (auto *values = qobject_cast<QCategoryAxis *>(axis))
            texts << values->categoriesLabels();
    ASSERT_FALSE(texts.isEmpty());
    // At least one value label on the vertical category axis must contain a dot.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.contains('.'); }))
        << texts.join('|').toStdString();
    for (QGraphicsItem *item : chart->childItems())
        if (auto *label = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            texts << label->text();
    for (const QString &text : texts) {
        // Every axis and chart text must hold no 'e' or 'E' and no four digits in a row: "12345"
        // fails, "12.345" passes.
        EXPECT_FALSE(text.contains('e') || text.contains('E')) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d{4}")))) << text.toStdString();
    }
    QSet<QRgb> colours;
    int sets = 0;
    for (QAbstractSeries *series : chart->series())
        if (auto *bars = qobject_cast<QBarSeries *>(series))
            for (QBarSet *set : bars->barSets()) {
                // Transparent sets are neither counted nor compared for colour.
                if (set->color().alpha() == 0)
                    continue; // the other axis' place, left empty
                colours << set->color().rgb();
                ++sets;
                EXPECT_FALSE(set->label().contains(QStringLiteral("Total")));
            }
    EXPECT_GT(sets, 12);
    // More than 12 visible sets and as many distinct RGB values as sets, so no two visible sets
    // share a colour.
    EXPECT_EQ(colours.size(), sets);
    savePicture(w->Chart1, "dynamic_report_chart.png");
}

} // namespace
