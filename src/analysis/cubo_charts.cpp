// The charts of the dynamic-report window: the chart toolbar, the chart's data grid filled from
// the grid's present view, and the chart drawn with Qt Charts (bar, line and area series; the 3D
// types are drawn as their 2D family).
#include "analysis/cubo_apresentacao.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QToolBar>
#include <QValueAxis>

quint8 gItemTipoGrafico = 0;

namespace {

constexpr int kEscape = 27;
constexpr int kAxisIds[] = {0, 1, 3};
constexpr int kMarkerStyle = 15;
constexpr int kMarkerSize = 75;
constexpr qint32 kValueLabel = 8;

// Esc in a chart goes to its KeyDown handler.
class ChartKeys : public QObject {
public:
    ChartKeys(QObject *parent, std::function<void(int)> keyDown) : QObject(parent), mKeyDown(std::move(keyDown)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            mKeyDown(kEscape);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> mKeyDown;
};

QString categoryOf(const QStringList &levels)
{
    QStringList parts;
    for (qsizetype l = levels.size() - 1; l >= 0; --l)
        if (!levels[l].isEmpty())
            parts << levels[l];
    return parts.join(QStringLiteral(" / "));
}

QString seriesName(const QStringList &levels)
{
    if (levels.size() >= 2 && !levels[1].isEmpty())
        return levels[1] + QStringLiteral(" - ") + levels[0];
    return levels.value(0);
}

} // namespace

void CUBOAPRESENTACAO::connectChartHandlers()
{
    connect(ChartToolBar, &QToolBar::actionTriggered, this, [this](QAction *action) {
        if (ChartToolBar->actions().contains(action))
            ChartToolBar_ButtonClick(action);
    });
    connect(button(QStringLiteral("tbStyle"))->menu(), &QMenu::triggered, this,
            [this](QAction *item) { ChartToolBar_ButtonMenuClick(item); });
    Chart1->installEventFilter(new ChartKeys(Chart1, [this](int key) { Chart1_KeyDown(key, 0); }));
    Chart2->installEventFilter(new ChartKeys(Chart2, [this](int key) { Chart2_KeyDown(key, 0); }));
    // A regroup while the chart is shown fills it again from the new view.
    connect(ContourCubeX1->model(), &QAbstractItemModel::modelReset, this, [this] {
        if (mView && gGrafico && !gGrafico->isHidden()) {
            mView = chartViewOf(cube());
            DefineColunasPorPagina(qint16(std::min<size_t>(mView->columns.size(), 64)));
            PreparaGrafico();
            PreencheGraficoPagina(0);
            renderChart();
        }
    });
}

void CUBOAPRESENTACAO::ChartToolBar_ButtonClick(QAction *Button)
{
    const QString key = Button->objectName();
    const bool down = Button->isChecked();
    // The chart shows the grid's present view, one page of its column positions from the first.
    mView = chartViewOf(cube());
    DefineColunasPorPagina(qint16(std::min<size_t>(mView->columns.size(), 64)));
    PreparaGrafico();
    PreencheGraficoPagina(0);
    gGrafico->setVisible(true);
    Chart1->raise();
    ChartState &s = chartState;
    if (key == QLatin1String("tbAxis")) {
        const std::pair<qint16 *, qint16 *> saved[] = {{&md1, &mid1}, {&md2, &mid2}, {&md3, &mid3}};
        for (int i = 0; i < 3; ++i) {
            ChartAxisState &axis = s.axes[kAxisIds[i]];
            axis.hidden = !down;
            if (down) {
                *saved[i].first = axis.major;
                *saved[i].second = axis.minor;
                axis.major = 1;
                axis.minor = 1;
            } else {
                axis.major = *saved[i].first;
                axis.minor = *saved[i].second;
            }
            axis.furtherCode = down ? 0 : 1;
        }
    } else if (key == QLatin1String("tbLegend")) {
        s.legend = down;
    } else if (key == QLatin1String("tbMarks")) {
        s.markerAuto = !down;
        s.markerShown = down;
        s.markerStyle = kMarkerStyle;
        s.markerSize = kMarkerSize;
        s.labelCode = kValueLabel;
        s.labelFont = QStringLiteral("Tahoma");
        s.labelSize = 8;
        if (down) {
            s.labelRed = 0;
            s.labelGreen = 0;
            s.labelBlue = 255;
        } else {
            s.labelCode = 0;
        }
    } else if (key == QLatin1String("tb3D")) {
        bool want3D = down;
        AlternaGrafico3D(want3D);
    }
    renderChart();
}

void CUBOAPRESENTACAO::ChartToolBar_ButtonMenuClick(QAction *ButtonMenu)
{
    chartState.typeSettingOn = true;
    const int type = chartTypeOfItem(ButtonMenu->objectName());
    if (type >= 0)
        chartState.type = type;
    const QList<QAction *> items = button(QStringLiteral("tbStyle"))->menu()->actions();
    if (gItemTipoGrafico != 0 && gItemTipoGrafico <= items.size())
        items[gItemTipoGrafico - 1]->setEnabled(true);
    ButtonMenu->setEnabled(false);
    gItemTipoGrafico = quint8(items.indexOf(ButtonMenu) + 1);
    renderChart();
}

void CUBOAPRESENTACAO::Chart1_KeyDown(int KeyCode, int)
{
    if (KeyCode == kEscape)
        OcultaGrafico();
}

void CUBOAPRESENTACAO::Chart2_KeyDown(int KeyCode, int)
{
    if (KeyCode == kEscape)
        OcultaGrafico();
}

void CUBOAPRESENTACAO::OcultaGrafico()
{
    mView.reset();
    if (gGrafico && !gGrafico->isHidden())
        gGrafico->hide();
}

void CUBOAPRESENTACAO::AlternaGrafico3D(bool &want3D)
{
    chartState.type = toggled3DType(chartState.type, want3D);
}

qint16 CUBOAPRESENTACAO::ObtemColunasPorPagina() const
{
    return chartColumnsPerPage(mView ? &*mView : nullptr, mColumnsOnPage);
}

void CUBOAPRESENTACAO::DefineColunasPorPagina(qint16 columns)
{
    const qint16 old = ObtemColunasPorPagina();
    mColumnsOnPage = clampColumnsPerPage(columns);
    if (mView && ObtemColunasPorPagina() != old)
        PreparaGrafico();
}

void CUBOAPRESENTACAO::PreparaGrafico()
{
    if (mView)
        prepareChartGrid(chartGrid, *mView, ObtemColunasPorPagina());
}

void CUBOAPRESENTACAO::PreencheGraficoPagina(qint32 start)
{
    if (mView)
        fillChartPage(chartGrid, *mView, start, ObtemColunasPorPagina());
}

void CUBOAPRESENTACAO::renderChart()
{
    QChart *chart = Chart1->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    const ChartState &s = chartState;
    chart->legend()->setVisible(s.legend);

    QStringList categories;
    for (const QStringList &labels : chartGrid.columnLabels)
        categories << categoryOf(labels);
    auto *x = new QBarCategoryAxis(chart);
    x->setObjectName(QStringLiteral("axis0"));
    x->append(categories);
    auto *y = new QValueAxis(chart);
    y->setObjectName(QStringLiteral("axis1"));
    // A division count n is n + 1 ticks.
    y->setTickCount(s.axes[1].major + 1);
    y->setMinorTickCount(s.axes[1].minor);
    x->setVisible(!s.axes[0].hidden);
    y->setVisible(!s.axes[1].hidden);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    QFont labelFont(s.labelFont.isEmpty() ? QStringLiteral("Tahoma") : s.labelFont);
    if (s.labelSize > 0)
        labelFont.setPointSize(s.labelSize);
    const QColor labelColour(s.labelRed, s.labelGreen, s.labelBlue);
    const bool labels = s.labelCode == kValueLabel;
    double low = 0, high = 0;
    for (const auto &row : chartGrid.values)
        for (double v : row) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    y->setRange(low, high > low ? high : low + 1);

    const ChartFamily family = chartFamily(s.type);
    if (family == ChartFamily::Bar) {
        auto *bars = new QBarSeries(chart);
        for (int r = 0; r < chartGrid.rows; ++r) {
            auto *set = new QBarSet(seriesName(chartGrid.rowLabels[size_t(r)]), bars);
            for (double v : chartGrid.values[size_t(r)])
                set->append(v);
            set->setLabelFont(labelFont);
            set->setLabelColor(labelColour);
            bars->append(set);
        }
        bars->setLabelsVisible(labels);
        chart->addSeries(bars);
        bars->attachAxis(x);
        bars->attachAxis(y);
        return;
    }
    for (int r = 0; r < chartGrid.rows; ++r) {
        auto *line = new QLineSeries(chart);
        line->setName(seriesName(chartGrid.rowLabels[size_t(r)]));
        const std::vector<double> &values = chartGrid.values[size_t(r)];
        for (size_t c = 0; c < values.size(); ++c)
            line->append(double(c), values[c]);
        QXYSeries *shown = line;
        QAbstractSeries *series = line;
        if (family == ChartFamily::Area) {
            auto *area = new QAreaSeries(line);
            area->setName(line->name());
            area->setPointLabelsVisible(labels);
            area->setPointLabelsFont(labelFont);
            area->setPointLabelsColor(labelColour);
            area->setPointsVisible(s.markerShown);
            series = area;
        } else {
            shown->setPointsVisible(s.markerShown);
            shown->setPointLabelsVisible(labels);
            shown->setPointLabelsFont(labelFont);
            shown->setPointLabelsColor(labelColour);
            shown->setPointLabelsFormat(QStringLiteral("@yPoint"));
        }
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
}
