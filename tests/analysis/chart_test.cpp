// The dynamic report's chart: its data grid from a view (columns per page, data rows, labels,
// empty cells), the type codes and the 3D switch as tables, the faces of depth; headless through
// the window, the type drop-down, the axis divisions, the marks, Esc, the grid's figures in the
// chart, the legend of many series beside the plot and the depth drawn for the 3D types.
#include "dynamic_report_fixture.h"

#include "analysis/chart_data.h"
#include "user_input.h"

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QValueAxis>

namespace {

// Two row positions, three column positions, two facts; one cell without a value.
ChartView smallView()
{
    ChartView v;
    v.rows = {{{"Filial 1"}}, {{"Filial 2"}}};
    v.columns = {{{"2026", "Jan"}}, {{"2026", "Fev"}}, {{"Total"}}};
    v.facts = {"Valor", "Qtde"};
    v.rowLastLevel = 0;
    v.columnLastLevel = 1;
    v.value = [](int column, int row, int fact) -> std::optional<double> {
        if (column == 1 && row == 1)
            return std::nullopt;
        return 100.0 * (row + 1) + 10.0 * column + fact;
    };
    return v;
}

struct PageCase {
    const char *name;
    bool view;
    qint16 onPage;
    qint16 expected;
};

class ChartColumnsPerPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(ChartColumnsPerPage, FromTheViewAndTheSetting)
{
    const ChartView v = smallView();
    EXPECT_EQ(chartColumnsPerPage(GetParam().view ? &v : nullptr, GetParam().onPage), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChartColumnsPerPage,
                         ::testing::Values(PageCase{"NoView", false, 10, -1}, PageCase{"FewerPositions", true, 10, 3},
                                           PageCase{"SettingBelow", true, 2, 2}, PageCase{"Equal", true, 3, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ChartData, ClampAndGridLayout)
{
    EXPECT_EQ(clampColumnsPerPage(1), 2);
    EXPECT_EQ(clampColumnsPerPage(100), 64);
    EXPECT_EQ(clampColumnsPerPage(7), 7);

    const ChartView v = smallView();
    ChartDataGrid g;
    prepareChartGrid(g, v, 2);
    EXPECT_EQ(g.rowLabelLevels, 2);
    EXPECT_EQ(g.columnLabelLevels, 2);
    EXPECT_EQ(g.rows, 4);
    EXPECT_EQ(g.columns, 2);
    // Data rows 1 and 2 for the first position, 3 and 4 for the second: fact, then member.
    EXPECT_EQ(g.rowLabels[0], (QStringList{"Valor", "Filial 1"}));
    EXPECT_EQ(g.rowLabels[1], (QStringList{"Qtde", "Filial 1"}));
    EXPECT_EQ(g.rowLabels[3], (QStringList{"Qtde", "Filial 2"}));

    fillChartPage(g, v, 1, 2);
    // Column 1 shows position 1 ("2026" outermost, on the highest level), column 2 the total.
    EXPECT_EQ(g.columnLabels[0], (QStringList{"Fev", "2026"}));
    EXPECT_EQ(g.columnLabels[1], (QStringList{"Total", ""}));
    EXPECT_EQ(g.values[0][0], 110.0);
    EXPECT_EQ(g.values[1][1], 121.0);
    EXPECT_EQ(g.values[2][0], 0.0); // no value: 0
    EXPECT_EQ(g.values[3][1], 221.0);

    // A view without row dimensions labels only the fact.
    ChartView flat = v;
    flat.rowLastLevel = -1;
    prepareChartGrid(g, flat, 3);
    EXPECT_EQ(g.rowLabelLevels, 1);
    EXPECT_EQ(g.rowLabels[2], QStringList{"Valor"});
}

struct TypeCase {
    const char *name;
    int type;
    bool want3D;
    int expected;
};

class Chart3D : public ::testing::TestWithParam<TypeCase> {};

TEST_P(Chart3D, Toggle)
{
    EXPECT_EQ(toggled3DType(GetParam().type, GetParam().want3D), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Chart3D,
                         ::testing::Values(TypeCase{"Bar2DTo3D", 1, true, 0}, TypeCase{"Bar3DTo2D", 0, false, 1},
                                           TypeCase{"Already3D", 2, true, 2}, TypeCase{"Already2D", 5, false, 5},
                                           TypeCase{"Area2DTo3D", 5, true, 4}, TypeCase{"TenAndAbove", 11, true, 11},
                                           TypeCase{"TenEven", 10, false, 10}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ChartData, FacesOfDepth)
{
    // A bar 10 wide from y 20 (its top) to 100: the top face and the side face, 4 px back.
    const std::vector<DepthFace> faces = barDepthFaces(QRectF(QPointF(50, 100), QPointF(60, 20)), 4);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_FALSE(faces[0].side);
    EXPECT_EQ(faces[0].polygon, QPolygonF({QPointF(50, 20), QPointF(54, 16), QPointF(64, 16), QPointF(60, 20)}));
    EXPECT_TRUE(faces[1].side);
    EXPECT_EQ(faces[1].polygon, QPolygonF({QPointF(60, 20), QPointF(64, 16), QPointF(64, 96), QPointF(60, 100)}));
    // A bar of no height has none; a line of three points a face for each of its two segments.
    EXPECT_TRUE(barDepthFaces(QRectF(50, 100, 10, 0), 4).empty());
    const std::vector<DepthFace> ribbon = lineDepthFaces({QPointF(0, 10), QPointF(10, 0), QPointF(20, 5)}, 2);
    ASSERT_EQ(ribbon.size(), 2u);
    EXPECT_EQ(ribbon[1].polygon, QPolygonF({QPointF(10, 0), QPointF(20, 5), QPointF(22, 3), QPointF(12, -2)}));
    EXPECT_TRUE(chartHasDepth(0));
    EXPECT_TRUE(chartHasDepth(4));
    EXPECT_FALSE(chartHasDepth(1));
    EXPECT_FALSE(chartHasDepth(10));
}

TEST(ChartData, ItemKeysAndFamilies)
{
    EXPECT_EQ(chartTypeOfItem("2dLine"), 3);
    EXPECT_EQ(chartTypeOfItem("2bArea"), 5);
    EXPECT_EQ(chartTypeOfItem("2dBar"), 1);
    EXPECT_EQ(chartTypeOfItem("3dLine"), 2);
    EXPECT_EQ(chartTypeOfItem("3dBar"), 0);
    EXPECT_EQ(chartTypeOfItem("2dArea"), -1);
    EXPECT_EQ(chartFamily(0), ChartFamily::Bar);
    EXPECT_EQ(chartFamily(2), ChartFamily::Line);
    EXPECT_EQ(chartFamily(4), ChartFamily::Area);
}

class ChartWindow : public DynamicReportWindow {
protected:
    void SetUp() override
    {
        DynamicReportWindow::SetUp();
        gItemTipoGrafico = 0;
        w->chartState = ChartState();
    }
    QAction *item(const char *key)
    {
        for (QAction *a : w->button("tbStyle")->menu()->actions())
            if (a->objectName() == QLatin1String(key))
                return a;
        return nullptr;
    }
    // Chooses a chart type in the drop-down of the type button.
    void chooseType(const char *key) { chooseToolMenuItem(w->button("tbStyle"), item(key)); }
    QValueAxis *valueAxis()
    {
        for (QAbstractAxis *a : w->Chart1->chart()->axes(Qt::Vertical))
            if (auto *v = qobject_cast<QValueAxis *>(a))
                return v;
        return nullptr;
    }
};

TEST_F(ChartWindow, ShownChartCarriesTheGridsFigures)
{
    EXPECT_FALSE(w->Chart1->isVisibleTo(w));
    clickToolAction(w->button("tbLegend"));
    EXPECT_TRUE(w->Chart1->isVisibleTo(w));
    ASSERT_TRUE(w->mView.has_value());
    EXPECT_GE(w->mColumnsOnPage, 2);
    // The legend shows when asked for: the chart's own under the plot while the names fit there,
    // else the list beside the plot.
    const bool beside = w->chartGrid.rows > 12;
    EXPECT_NE(w->Chart1->chart()->legend()->isVisible(), beside);
    EXPECT_EQ(w->chartLegend->isVisibleTo(w->Chart1), beside);
    EXPECT_EQ(w->Chart1->chart()->legend()->alignment(), Qt::AlignBottom);

    // Totals are left out: the branches and the sides only. Amounts and counts each on an axis
    // of their own: two bar series, the counts' on the right.
    EXPECT_EQ(w->mView->rows.size(), 6u); // three branches by two kinds
    EXPECT_EQ(w->mView->columns.size(), 2u);
    const QList<QAbstractSeries *> series = w->Chart1->chart()->series();
    ASSERT_EQ(series.size(), 2);
    auto *amounts = qobject_cast<QBarSeries *>(series[0]);
    auto *counts = qobject_cast<QBarSeries *>(series[1]);
    ASSERT_NE(amounts, nullptr);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->attachedAxes().last()->alignment(), Qt::AlignRight);
    QBarSet *branch1 = nullptr;
    QStringList names;
    QList<QRgb> colours;
    for (QBarSeries *bars : {amounts, counts})
        for (QBarSet *set : bars->barSets()) {
            if (set->color().alpha() == 0)
                continue; // the other axis' place, left empty
            names << set->label();
            colours << set->color().rgb();
            if (set->label() == "1 / 1 - VLR_LANC")
                branch1 = set;
        }
    ASSERT_NE(branch1, nullptr);
    EXPECT_DOUBLE_EQ(branch1->at(0), 1500.1);
    EXPECT_DOUBLE_EQ(branch1->at(1), 1500.1);
    EXPECT_TRUE(names.contains("1 / 1 - Cbqtde_count"));
    EXPECT_EQ(names.removeDuplicates(), 0);
    for (qsizetype i = 0; i < colours.size(); ++i)
        EXPECT_EQ(colours.count(colours[i]), 1) << names[i].toStdString();
    const int facts = int(w->mView->facts.size());

    // A regroup while shown fills the chart again; Esc hides it and releases the view.
    cube().exchangeAxes();
    grid().refresh();
    EXPECT_EQ(w->chartGrid.rows, int(w->mView->rows.size()) * facts);
    QTest::keyClick(w->Chart1, Qt::Key_Escape);
    EXPECT_FALSE(w->Chart1->isVisibleTo(w));
    EXPECT_FALSE(w->mView.has_value());
}

// The entries of the list legend, each with the colour of its swatch.
QList<std::pair<QString, QRgb>> legendEntries(QListWidget *legend)
{
    QList<std::pair<QString, QRgb>> entries;
    for (int i = 0; i < legend->count(); ++i) {
        const QImage swatch = legend->item(i)->icon().pixmap(legend->iconSize()).toImage();
        entries << std::pair{legend->item(i)->text(), swatch.pixel(swatch.width() / 2, swatch.height() / 2)};
    }
    return entries;
}

// The name and colour of every series drawn as bars (the empty places of the other axis left out).
QList<std::pair<QString, QRgb>> barSeriesShown(QChart *chart)
{
    QList<std::pair<QString, QRgb>> shown;
    for (QAbstractSeries *series : chart->series())
        if (auto *bars = qobject_cast<QBarSeries *>(series))
            for (QBarSet *set : bars->barSets())
                if (set->color().alpha() != 0)
                    shown << std::pair{set->label(), set->color().rgb()};
    return shown;
}

TEST_F(ChartWindow, LegendOfManySeriesShowsBesideThePlot)
{
    // The percent twins beside the amounts and counts: more series than a line under the plot holds.
    clickToolAction(w->button("tbPercentRows"));
    clickToolAction(w->button("tbLegend")); // down
    ASSERT_GT(w->chartGrid.rows, 12);
    QChart *chart = w->Chart1->chart();
    EXPECT_FALSE(chart->legend()->isVisible());
    QListWidget *legend = w->chartLegend;
    EXPECT_TRUE(legend->isVisibleTo(w->Chart1));
    // A name for every series, in its colour; a name cut short shows whole under the mouse.
    QList<std::pair<QString, QRgb>> shown = barSeriesShown(chart), listed = legendEntries(legend);
    std::sort(shown.begin(), shown.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, shown);
    EXPECT_EQ(int(listed.size()), w->chartGrid.rows);
    for (int i = 0; i < legend->count(); ++i)
        EXPECT_EQ(legend->item(i)->toolTip(), legend->item(i)->text());
    clickToolAction(w->button("tbLegend")); // up
    EXPECT_FALSE(legend->isVisibleTo(w->Chart1));
    EXPECT_FALSE(chart->legend()->isVisible());
}

// Branches 1 to `branches`, two movement kinds, both sides: a series for each branch, kind and fact.
Recordset movementOfBranches(int branches)
{
    QList<DbColumn> columns{{"CD_FILIAL", DbType::Integer},   {"CD_MOVIMENTO", DbType::Integer},
                            {"TP_TRANSA", DbType::Text},      {"CD_CNT_RED", DbType::Text},
                            {"DT_MOV", DbType::Date},         {"VLR_LANC", DbType::Decimal},
                            {"CD_LANC", DbType::Integer},     {"VLR_CENTRO_CUSTO", DbType::Decimal}};
    RecordsetValues values;
    qlonglong entry = 0;
    for (int branch = 1; branch <= branches; ++branch)
        for (int kind = 1; kind <= 2; ++kind) {
            ++entry;
            for (const char *side : {"D", "C"}) {
                values.push(QVariant(qlonglong(branch)));
                values.push(QVariant(qlonglong(kind)));
                values.push(QVariant(QString::fromLatin1(side)));
                values.push(QVariant(QStringLiteral("101")));
                values.push(QVariant(QDate(2026, 3, kind + 1)));
                values.push(QVariant(QString::number(100 * branch + kind) + QStringLiteral(".25")));
                values.push(QVariant(entry));
                values.push(QVariant(QMetaType::fromType<QString>()));
            }
        }
    return Recordset(columns, std::move(values));
}

TEST_F(ChartWindow, FortySeriesEachReachableInTheLegend)
{
    // The window opened again over five branches: ten row positions of four facts.
    MDI_MENU::unload();
    rs = movementOfBranches(5);
    gCamposCubo = DemoPivot::definitions();
    w = CUBOAPRESENTACAO::showWindow();
    ASSERT_NE(w, nullptr);
    w->CarregaApresentacao(DemoPivot::callingWindow(), &rs, QStringLiteral("Movimento"), QStringLiteral("Março"));
    MDI_MENU::instance().showNormal();
    MDI_MENU::instance().setGeometry(QRect(0, 0, 1366, 768));
    QCoreApplication::processEvents();
    clickToolAction(w->button("tbLegend"));
    QCoreApplication::processEvents();
    ASSERT_EQ(w->chartGrid.rows, 40);
    QChart *chart = w->Chart1->chart();
    QListWidget *legend = w->chartLegend;
    ASSERT_TRUE(legend->isVisible());
    ASSERT_EQ(legend->count(), 40);
    // Inside the chart, clear of the plot and of the scale at its right.
    const QRect box(legend->mapTo(w->Chart1, QPoint(0, 0)), legend->size());
    EXPECT_TRUE(w->Chart1->rect().contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    QRectF scales = chart->plotArea();
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical))
        if (axis->alignment() == Qt::AlignRight)
            scales = scales.united(QRectF(scales.right(), scales.top(), 1, 1));
    EXPECT_LT(w->Chart1->mapFromScene(scales.topRight()).x(), box.left());
    EXPECT_GE(box.width(), legend->iconSize().width() + legend->fontMetrics().horizontalAdvance(QStringLiteral("10 / 2 - VLR_LANC")) / 2);

    // Every entry comes whole into view, at once or by clicks on the scroll bar's lower arrow.
    QScrollBar *bar = legend->verticalScrollBar();
    QSet<int> seen;
    for (int click = 0; click <= 60; ++click) {
        for (int i = 0; i < legend->count(); ++i)
            if (legend->viewport()->rect().contains(legend->visualItemRect(legend->item(i))))
                seen << i;
        if (bar->value() == bar->maximum())
            break;
        ASSERT_TRUE(bar->isVisible()) << "entries out of view and no scroll bar";
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        const QRect down = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, down.center());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(seen.size(), 40);
}

TEST_F(ChartWindow, ColumnsPerPageWithoutAViewRebuildNothing)
{
    ASSERT_FALSE(w->mView.has_value());
    EXPECT_EQ(w->ObtemColunasPorPagina(), -1);
    w->chartGrid.setSize(1, 1, 7, 3);
    w->DefineColunasPorPagina(1);
    EXPECT_EQ(w->mColumnsOnPage, 2);
    w->DefineColunasPorPagina(100);
    EXPECT_EQ(w->mColumnsOnPage, 64);
    EXPECT_EQ(w->chartGrid.rows, 7);
    EXPECT_EQ(w->chartGrid.columns, 3);
}

TEST_F(ChartWindow, TypeDropDownAnd3D)
{
    chooseType("2dLine");
    EXPECT_FALSE(item("2dLine")->isEnabled());
    EXPECT_EQ(w->chartState.type, 3);
    EXPECT_TRUE(w->chartState.typeSettingOn);
    EXPECT_EQ(gItemTipoGrafico, 1);
    chooseType("3dBar");
    EXPECT_TRUE(item("2dLine")->isEnabled());
    EXPECT_FALSE(item("3dBar")->isEnabled());
    EXPECT_EQ(gItemTipoGrafico, 5);
    EXPECT_EQ(w->chartState.type, 0);
    EXPECT_FALSE(w->Chart1->isVisibleTo(w)); // the drop-down does not show the chart

    clickToolAction(w->button("tb3D")); // down on a 3D chart: no change
    EXPECT_EQ(w->chartState.type, 0);
    clickToolAction(w->button("tb3D")); // up: its 2D twin
    EXPECT_EQ(w->chartState.type, 1);
    clickToolAction(w->button("tb3D"));
    EXPECT_EQ(w->chartState.type, 0);
    EXPECT_FALSE(item("3dBar")->isEnabled());

    chooseType("2dLine");
    clickToolAction(w->button("tbLegend"));
    ASSERT_FALSE(w->Chart1->chart()->series().isEmpty());
    EXPECT_NE(qobject_cast<QLineSeries *>(w->Chart1->chart()->series().first()), nullptr);
}

TEST_F(ChartWindow, TypeButtonOpensItsListOnOneClickOfItsArrow)
{
    auto *button = qobject_cast<QToolButton *>(w->ChartToolBar->widgetForAction(w->button("tbStyle")));
    ASSERT_NE(button, nullptr);
    QMenu *menu = w->button("tbStyle")->menu();
    // The arrow beside the picture, where the style draws it.
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
    ASSERT_FALSE(arrow.isEmpty());
    ASSERT_TRUE(button->rect().contains(arrow)) << "no room for the arrow on the button";

    // One click (pressed and let go at once) on the arrow: the list opens; a click on "2bArea" in it.
    bool opened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (opened || QApplication::activePopupWidget() != menu || !menu->isVisible())
            return;
        opened = true;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item("2bArea")).center());
    });
    watch.start(10);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, arrow.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened && !menu->isVisible(); }, 1500)) << "the list did not open";
    watch.stop();
    if (menu->isVisible())
        menu->close();
    EXPECT_EQ(w->chartState.type, 5);
    EXPECT_FALSE(item("2bArea")->isEnabled());
    EXPECT_FALSE(w->Chart1->isVisibleTo(w));

    // A click on the picture itself shows the chart, drawn as areas.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(arrow.left() / 2, button->height() / 2));
    EXPECT_TRUE(w->Chart1->isVisibleTo(w));
    ASSERT_FALSE(w->Chart1->chart()->series().isEmpty());
    EXPECT_NE(qobject_cast<QAreaSeries *>(w->Chart1->chart()->series().first()), nullptr);
}

// Pixels of `image` of exactly `colour`.
int pixelsOf(const QImage &image, QColor colour)
{
    const QImage plain = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            count += plain.pixel(x, y) == colour.rgb() ? 1 : 0;
    return count;
}

TEST_F(ChartWindow, ThreeDButtonDrawsDepthAndUpTakesItAway)
{
    auto picture = [&] {
        QCoreApplication::processEvents();
        return w->Chart1->grab().toImage();
    };
    clickToolAction(w->button("tbLegend"));
    const QImage flat = picture();
    const QList<std::pair<QString, QRgb>> bars = barSeriesShown(w->Chart1->chart());
    ASSERT_FALSE(bars.isEmpty());
    // The bars' side faces darker, their tops lighter than their fronts.
    const QColor front = QColor::fromRgb(bars.first().second);
    const QColor side = front.darker(150), top = front.lighter(125);
    EXPECT_EQ(pixelsOf(flat, side), 0);
    EXPECT_EQ(pixelsOf(flat, top), 0);

    clickToolAction(w->button("tb3D")); // down
    EXPECT_EQ(w->chartState.type, 0);
    const QImage deep = picture();
    EXPECT_GT(pixelsOf(deep, side), 10);
    EXPECT_GT(pixelsOf(deep, top), 10);
    // Behind the bars: the front of each bar keeps its colour.
    EXPECT_GE(pixelsOf(deep, front), pixelsOf(flat, front) * 9 / 10);

    clickToolAction(w->button("tb3D")); // up
    EXPECT_EQ(w->chartState.type, 1);
    const QImage back = picture();
    EXPECT_EQ(pixelsOf(back, side), 0);
    EXPECT_EQ(pixelsOf(back, top), 0);
    EXPECT_EQ(pixelsOf(back, front), pixelsOf(flat, front));

    // A line in 3D: a ribbon behind it in its darker shade.
    chooseType("2dLine");
    clickToolAction(w->button("tb3D")); // down
    EXPECT_EQ(w->chartState.type, 2);
    auto *line = qobject_cast<QLineSeries *>(w->Chart1->chart()->series().value(0));
    ASSERT_NE(line, nullptr);
    const QColor ribbon = line->color().darker(150);
    EXPECT_GT(pixelsOf(picture(), ribbon), 10);
    clickToolAction(w->button("tb3D")); // up: the series are drawn anew, without it
    EXPECT_EQ(pixelsOf(picture(), ribbon), 0);
}

TEST_F(ChartWindow, AxisDivisionsComeBackAfterDownThenUp)
{
    w->chartState.axes[1].major = 4;
    w->chartState.axes[1].minor = 2;
    clickToolAction(w->button("tbAxis")); // down
    EXPECT_EQ(w->md2, 4);
    EXPECT_EQ(w->mid2, 2);
    EXPECT_EQ(w->chartState.axes[1].major, 1);
    EXPECT_EQ(w->chartState.axes[3].furtherCode, 0);
    EXPECT_FALSE(w->chartState.axes[0].hidden);
    ASSERT_NE(valueAxis(), nullptr);
    EXPECT_EQ(valueAxis()->tickCount(), 2);
    EXPECT_TRUE(valueAxis()->isLineVisible());
    clickToolAction(w->button("tbAxis")); // up
    for (int id : {0, 1, 3})
        EXPECT_TRUE(w->chartState.axes[id].hidden) << id;
    EXPECT_EQ(w->chartState.axes[1].major, 4);
    EXPECT_EQ(w->chartState.axes[1].minor, 2);
    EXPECT_EQ(w->chartState.axes[0].major, 5);
    EXPECT_EQ(w->chartState.axes[3].furtherCode, 1);
    EXPECT_EQ(valueAxis()->tickCount(), 5);
    EXPECT_EQ(valueAxis()->minorTickCount(), 2);
    // The scale's line goes; the values, the categories and the grid lines stay with the bars.
    EXPECT_FALSE(valueAxis()->isLineVisible());
    for (QAbstractAxis *axis : w->Chart1->chart()->axes()) {
        EXPECT_TRUE(axis->isVisible()) << axis->objectName().toStdString();
        EXPECT_TRUE(axis->labelsVisible()) << axis->objectName().toStdString();
        EXPECT_TRUE(axis->isGridLineVisible()) << axis->objectName().toStdString();
    }
}

TEST_F(ChartWindow, MarksOnAndOff)
{
    // Point labels in the regional number form, blue, 8 points.
    auto pointLabels = [&] {
        QStringList texts;
        for (QGraphicsItem *item : w->Chart1->chart()->childItems())
            if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item)) {
                EXPECT_EQ(text->brush().color(), QColor(0, 0, 255));
                EXPECT_EQ(text->font().pointSize(), 8);
                texts << text->text();
            }
        return texts;
    };
    clickToolAction(w->button("tbMarks")); // down
    EXPECT_EQ(w->chartState.labelCode, 8);
    EXPECT_EQ(w->chartState.labelFont, "Tahoma");
    EXPECT_EQ(w->chartState.labelSize, 8);
    EXPECT_EQ(w->chartState.labelBlue, 255);
    EXPECT_TRUE(w->chartState.markerShown);
    EXPECT_EQ(w->chartState.markerStyle, 15);
    EXPECT_EQ(w->chartState.markerSize, 75);
    const QStringList texts = pointLabels();
    EXPECT_TRUE(texts.contains("1.500,10")) << texts.join('|').toStdString();
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains('e')) << text.toStdString();
    clickToolAction(w->button("tbMarks")); // up
    EXPECT_EQ(w->chartState.labelCode, 0);
    EXPECT_TRUE(w->chartState.markerAuto);
    EXPECT_TRUE(pointLabels().isEmpty());
}

// The bars the chart draws, each with the value of its set in its category, where they stand in
// the chart's scene (the empty places of the other axis left out).
struct DrawnBar {
    QRectF rect;
    double value;
};

QList<DrawnBar> drawnBars(QChart *chart)
{
    QList<DrawnBar> drawn;
    for (QAbstractSeries *series : chart->series()) {
        auto *bars = qobject_cast<QBarSeries *>(series);
        if (!bars)
            continue;
        for (QBarSet *set : bars->barSets()) {
            if (set->color().alpha() == 0)
                continue;
            // The set's bars by their colour (every set has its own), in category order.
            QList<QRectF> rects;
            QList<QGraphicsItem *> items = chart->childItems();
            while (!items.isEmpty()) {
                QGraphicsItem *item = items.takeFirst();
                items << item->childItems();
                auto *bar = dynamic_cast<QGraphicsRectItem *>(item);
                if (bar && bar->isVisible() && bar->brush().color().rgba() == set->color().rgba())
                    rects << bar->mapRectToScene(bar->rect());
            }
            std::sort(rects.begin(), rects.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
            // A bar of no height is not drawn.
            QList<double> values;
            for (int c = 0; c < set->count(); ++c)
                if (set->at(c) != 0.0)
                    values << set->at(c);
            EXPECT_EQ(rects.size(), values.size()) << set->label().toStdString();
            for (qsizetype c = 0; c < std::min(rects.size(), values.size()); ++c)
                drawn << DrawnBar{rects[c], values[c]};
        }
    }
    return drawn;
}

TEST_F(ChartWindow, EachMarkStandsOverItsOwnBarApartFromTheOthers)
{
    clickToolAction(w->button("tbMarks")); // down
    w->Chart1->grab(); // the scene laid out as on the screen
    QChart *chart = w->Chart1->chart();
    const QList<DrawnBar> bars = drawnBars(chart);
    ASSERT_FALSE(bars.isEmpty());
    QList<QGraphicsSimpleTextItem *> marks;
    for (QGraphicsItem *item : chart->childItems())
        if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item); text && text->isVisible())
            marks << text;
    EXPECT_EQ(marks.size(), bars.size());

    for (QGraphicsSimpleTextItem *mark : marks) {
        const QRectF box = mark->sceneBoundingRect();
        // Over the middle of exactly one bar, above its top, with that bar's value.
        QList<DrawnBar> under;
        for (const DrawnBar &bar : bars)
            if (bar.rect.left() <= box.center().x() && box.center().x() <= bar.rect.right())
                under << bar;
        ASSERT_EQ(under.size(), 1) << mark->text().toStdString() << " stands over " << under.size() << " bars";
        EXPECT_NEAR(box.center().x(), under.first().rect.center().x(), 1.5) << mark->text().toStdString();
        EXPECT_LE(box.bottom(), under.first().rect.top()) << mark->text().toStdString();
        EXPECT_GE(box.top(), chart->plotArea().top()) << mark->text().toStdString() << " cut at the top of the plot";
        bool number = false;
        EXPECT_NEAR(Regional::parseNumber(mark->text(), &number), under.first().value, 0.005) << mark->text().toStdString();
        EXPECT_TRUE(number) << mark->text().toStdString();
        // No two marks run into each other.
        for (QGraphicsSimpleTextItem *other : marks) {
            if (other != mark) {
                EXPECT_FALSE(box.intersects(other->sceneBoundingRect()))
                    << mark->text().toStdString() << " runs into " << other->text().toStdString();
            }
        }
    }
}

TEST(ChartData, PaletteAndAxisLabels)
{
    // Forty series: every colour its own, none washed out against the white background.
    const QList<QColor> colours = chartPalette(40);
    ASSERT_EQ(colours.size(), 40);
    for (qsizetype i = 0; i < colours.size(); ++i) {
        EXPECT_LE(colours[i].lightness(), 200) << i;
        for (qsizetype j = 0; j < i; ++j) {
            const int distance = std::abs(colours[i].red() - colours[j].red()) + std::abs(colours[i].green() - colours[j].green())
                                 + std::abs(colours[i].blue() - colours[j].blue());
            EXPECT_GT(distance, 40) << i << " " << j;
        }
    }
    EXPECT_EQ(chartAxisLabels(0, 678517311.8, 2), (QStringList{"0", "339.258.656", "678.517.312"}));
    EXPECT_EQ(chartAxisLabels(-1, 1, 4), (QStringList{"-1,00", "-0,50", "0,00", "0,50", "1,00"}));
}

} // namespace
