// The charts of the dynamic-report window: the chart toolbar, the chart's data grid filled from
// the grid's present view, and the chart drawn with Qt Charts (bar, line and area series; the 3D
// types as their 2D family with faces of depth drawn under the series).
#include "analysis/cubo_apresentacao.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarLegendMarker>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QLegend>
#include <QLineSeries>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QSet>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QMenu>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QToolBar>
#include <QToolTip>
#include <QValueAxis>
#include <map>
#include <memory>

#include "platform/text/vb_format.h"

quint8 gItemTipoGrafico = 0;

namespace {

constexpr int kEscape = 27;
constexpr int kAxisIds[] = {0, 1, 3};
constexpr int kMarkerStyle = 15;
constexpr int kMarkerSize = 75;
constexpr qint32 kValueLabel = 8;
// With value marks, a value axis reaches this share of its span beyond its values, for the marks.
constexpr double kMarkRoom = 0.18;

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

// Runs `resized` whenever the watched widget changes size.
class OnResize : public QObject {
public:
    OnResize(QObject *parent, std::function<void()> resized) : QObject(parent), mResized(std::move(resized)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            mResized();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> mResized;
};

// Room between the list legend and the chart's edges and plot.
constexpr int kLegendGap = 6;
// The list legend takes at most this share of the chart's width.
constexpr int kLegendWidthShare = 3;

// What gives the 3D types their depth: the top and side faces of each bar, or the ribbon behind
// each line, drawn under the series in darker and lighter shades of their colours.
class DepthLayer : public QGraphicsItem {
public:
    struct Face {
        QPolygonF polygon;
        QColor colour;
    };
    explicit DepthLayer(QChart *chart) : QGraphicsItem(chart) {}
    void setFaces(std::vector<Face> faces)
    {
        prepareGeometryChange();
        mFaces = std::move(faces);
        mBounds = QRectF();
        for (const Face &face : mFaces)
            mBounds |= face.polygon.boundingRect();
        update();
    }
    QRectF boundingRect() const override { return mBounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing, true);
        for (const Face &face : mFaces) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(face.colour);
            painter->drawPolygon(face.polygon);
        }
    }

private:
    std::vector<Face> mFaces;
    QRectF mBounds;
};

// Under the series, over the grid lines and the axes' lines.
constexpr qreal kDepthLayerZ = 3.5;
// Shades of a series' colour on its faces.
constexpr int kSideShade = 150;
constexpr int kTopShade = 125;
// The depth of a line's ribbon, and the least and most of a bar's, in pixels.
constexpr qreal kLineDepth = 8;
constexpr qreal kLeastBarDepth = 4;
constexpr qreal kMostBarDepth = 10;

// The bars as the chart laid them out: each set's, found by its colour (every set has its own),
// in category order.
class BarsDrawn {
public:
    explicit BarsDrawn(QChart *chart)
    {
        QList<QGraphicsItem *> items = chart->childItems();
        while (!items.isEmpty()) {
            QGraphicsItem *item = items.takeFirst();
            if (item == chart->legend())
                continue; // its markers bear the sets' colours too
            items << item->childItems();
            // A bar of no height is hidden, in its place.
            if (auto *bar = dynamic_cast<QGraphicsRectItem *>(item))
                mRects[bar->brush().color().rgba()].push_back(bar->mapRectToItem(chart, bar->rect()));
        }
        for (auto &[colour, rects] : mRects)
            std::sort(rects.begin(), rects.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    }
    // The bar of a set in a category; an invalid rectangle when the chart drew none.
    QRectF rect(QBarSet *set, int category) const
    {
        const auto it = mRects.find(set->color().rgba());
        if (it == mRects.end() || int(it->second.size()) != set->count() || category < 0 || category >= set->count())
            return QRectF();
        return it->second[size_t(category)];
    }

private:
    std::map<QRgb, std::vector<QRectF>> mRects;
};

QColor faceColour(const QColor &series, bool side)
{
    return side ? series.darker(kSideShade) : series.lighter(kTopShade);
}

// A square of a series' colour, as the chart's own legend marks it.
QIcon seriesSwatch(const QColor &colour, int side)
{
    QPixmap swatch(side, side);
    swatch.fill(colour);
    return QIcon(swatch);
}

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
    Chart1->installEventFilter(new OnResize(Chart1, [this] { placeChartLegend(); }));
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

namespace {

// How the rows of the chart's data grid are drawn: each row a series of one fact, named by every
// member of its row and its fact (so that no two share a name), on the counts' value axis or the
// amounts', its values written in its fact's format.
class ChartRows {
public:
    ChartRows(const std::optional<ChartView> &view, const ChartDataGrid &grid)
        : mView(view ? &*view : nullptr), mGrid(grid), mFacts(view ? int(view->facts.size()) : 0)
    {
        // Counts beside amounts: each unit on an axis of its own (the counts on the right).
        bool anyCount = false, anyAmount = false;
        for (int r = 0; r < grid.rows; ++r)
            (counts(r) ? anyCount : anyAmount) = true;
        mTwoAxes = anyCount && anyAmount;
    }
    int count() const { return mGrid.rows; }
    bool twoAxes() const { return mTwoAxes; }
    bool onCountAxis(int row) const { return mTwoAxes && counts(row); }
    QString name(int row) const
    {
        if (!mView || mFacts == 0 || size_t(row / mFacts) >= mView->rows.size())
            return seriesName(mGrid.rowLabels[size_t(row)]);
        const QStringList &members = mView->rows[size_t(row / mFacts)].members;
        const QString fact = mView->facts[factOf(row)];
        return members.isEmpty() ? fact : members.join(QStringLiteral(" / ")) + QStringLiteral(" - ") + fact;
    }
    // The format of a row's values (the default amount format when its fact has none).
    QString format(int row) const
    {
        const int f = factOf(row);
        const QString own = f >= 0 && f < mView->factFormats.size() ? mView->factFormats[f] : QString();
        return own.isEmpty() ? QStringLiteral("#,##0.00") : own;
    }
    QString valueText(int row, double value) const { return Vb::format(value, format(row)); }

private:
    int factOf(int row) const { return mFacts > 0 ? row % mFacts : -1; }
    bool counts(int row) const
    {
        const int f = factOf(row);
        return f >= 0 && size_t(f) < mView->factCounts.size() && mView->factCounts[size_t(f)];
    }

    const ChartView *mView;
    const ChartDataGrid &mGrid;
    int mFacts;
    bool mTwoAxes = false;
};

// The categories along the bottom: one a column of the page, named by its members.
QBarCategoryAxis *addCategoryAxis(QChart *chart, const ChartDataGrid &grid, const ChartState &s)
{
    QStringList categories;
    for (const QStringList &labels : grid.columnLabels)
        categories << categoryOf(labels);
    auto *x = new QBarCategoryAxis(chart);
    x->setObjectName(QStringLiteral("axis0"));
    x->append(categories);
    // A hidden scale is the axis line alone: the categories, the values and the grid lines stay
    // with the bars, or they could not be read.
    x->setLineVisible(!s.axes[0].hidden);
    chart->addAxis(x, Qt::AlignBottom);
    return x;
}

// A value axis over the rows on it (the counts' or the amounts'), its labels in the regional
// number form.
QCategoryAxis *addValueAxis(QChart *chart, const ChartDataGrid &grid, const ChartRows &rows, const ChartState &s,
                            bool countAxis, const QString &name, Qt::Alignment side)
{
    double low = 0, high = 0;
    for (int r = 0; r < grid.rows; ++r)
        if (rows.onCountAxis(r) == countAxis)
            for (double v : grid.values[size_t(r)]) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
    if (high <= low)
        high = low + 1;
    if (s.labelCode == kValueLabel) {
        // Room beyond the longest bars (above, and below for negative values) for their marks.
        const double room = (high - low) * kMarkRoom;
        if (high > 0)
            high += room;
        if (low < 0)
            low -= room;
    }
    auto *axis = new QCategoryAxis(chart);
    axis->setObjectName(name);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int divisions = std::max<int>(1, s.axes[1].major);
    const QStringList labels = chartAxisLabels(low, high, divisions);
    for (int i = 0; i <= divisions; ++i)
        axis->append(labels[i], low + (high - low) * i / divisions);
    axis->setStartValue(low);
    axis->setRange(low, high);
    // A division count n is n + 1 ticks.
    axis->setTickCount(s.axes[1].major + 1);
    axis->setMinorTickCount(s.axes[1].minor);
    axis->setLineVisible(!s.axes[1].hidden);
    chart->addAxis(axis, side);
    return axis;
}

struct ChartAxes {
    QBarCategoryAxis *categories = nullptr;
    QCategoryAxis *amounts = nullptr;
    QCategoryAxis *counts = nullptr; // only beside amounts
    QCategoryAxis *valuesOf(const ChartRows &rows, int row) const { return rows.onCountAxis(row) ? counts : amounts; }
};

// The value marks of a drawing: a label a value, laid over its point (a bar's: upright over its
// bar) whenever the plot area changes.
class PointLabels {
public:
    struct Label {
        QGraphicsSimpleTextItem *item;
        QPointF at;
        QAbstractSeries *series;
        QBarSet *set = nullptr;
        int category = -1;
    };
    PointLabels(QChart *chart, const ChartState &s, QList<QGraphicsSimpleTextItem *> &items)
        : mChart(chart), mItems(items), mShown(s.labelCode == kValueLabel),
          mFont(s.labelFont.isEmpty() ? QStringLiteral("Tahoma") : s.labelFont),
          mColour(s.labelRed, s.labelGreen, s.labelBlue)
    {
        if (s.labelSize > 0)
            mFont.setPointSize(s.labelSize);
    }
    bool shown() const { return mShown; }
    void add(const QString &text, QPointF at, QAbstractSeries *series, QBarSet *set = nullptr, int category = -1)
    {
        auto *item = new QGraphicsSimpleTextItem(text, mChart);
        item->setFont(mFont);
        item->setBrush(mColour);
        item->setZValue(10);
        if (set)
            item->setRotation(-90);
        mItems << item;
        mLabels->push_back({item, at, series, set, category});
    }
    std::shared_ptr<const std::vector<Label>> labels() const { return mLabels; }

private:
    QChart *mChart;
    QList<QGraphicsSimpleTextItem *> &mItems;
    bool mShown;
    QFont mFont;
    QColor mColour;
    std::shared_ptr<std::vector<Label>> mLabels = std::make_shared<std::vector<Label>>();
};

// Lays each mark over its point: a bar's upright over the middle of its bar, its foot on the bar's
// top (under the bar of a negative value), raised above (lowered under) a neighbour's it would
// run into; a line's or area's over its point.
void placePointLabels(QChart *chart, const std::vector<PointLabels::Label> &labels)
{
    const BarsDrawn bars(chart);
    std::vector<QRectF> taken; // the bars' labels placed so far
    for (const PointLabels::Label &label : labels) {
        const QRectF box = label.item->boundingRect();
        if (label.set) {
            const QRectF bar = bars.rect(label.set, label.category);
            label.item->setVisible(bar.isValid());
            if (!bar.isValid())
                continue;
            const bool below = label.at.y() < 0;
            QRectF upright(bar.center().x() - box.height() / 2, 0, box.height(), box.width());
            upright.moveBottom(bar.top() - 2);
            if (below)
                upright.moveTop(bar.bottom() + 2);
            for (bool moved = true; moved;) {
                moved = false;
                for (const QRectF &other : taken)
                    if (upright.intersects(other)) {
                        if (below)
                            upright.moveTop(other.bottom() + 1);
                        else
                            upright.moveBottom(other.top() - 1);
                        moved = true;
                    }
            }
            taken.push_back(upright);
            label.item->setPos(upright.left(), upright.bottom());
            continue;
        }
        const QPointF at = chart->mapToPosition(label.at, label.series);
        label.item->setPos(at.x() - box.width() / 2, at.y() - box.height() - 2);
    }
}

// Shows a text at the mouse over the chart.
void showAtMouse(QWidget *chartView, const QString &text)
{
    QToolTip::showText(QCursor::pos(), text, chartView);
}

// The bars: one bar series per value axis. Each holds a set for every row, in one order, those of
// the other axis empty and unseen, so that the two series' bars stand side by side.
void addBarSeries(QChart *chart, QWidget *chartView, const ChartDataGrid &grid, const ChartRows &rows,
                  const QList<QColor> &palette, const ChartAxes &axes, PointLabels &marks, QObject *hoverOwner)
{
    QBarSeries *barsOf[2] = {new QBarSeries(chart), rows.twoAxes() ? new QBarSeries(chart) : nullptr};
    for (int b = 0; b < 2; ++b) {
        QBarSeries *bars = barsOf[b];
        if (!bars)
            continue;
        std::vector<QBarSet *> placeholders;
        for (int r = 0; r < grid.rows; ++r) {
            auto *set = new QBarSet(rows.name(r), bars);
            const bool own = (rows.onCountAxis(r) ? 1 : 0) == b;
            for (double v : grid.values[size_t(r)])
                set->append(own ? v : 0.0);
            if (own) {
                set->setColor(palette[r]);
                set->setBorderColor(palette[r].darker(130));
                QObject::connect(set, &QBarSet::hovered, hoverOwner,
                                 [chartView, set, format = rows.format(r)](bool on, int index) {
                                     if (on)
                                         showAtMouse(chartView, set->label() + QStringLiteral(": ")
                                                                    + Vb::format(set->at(index), format));
                                 });
            } else {
                set->setColor(Qt::transparent);
                set->setBorderColor(Qt::transparent);
                placeholders.push_back(set);
            }
            bars->append(set);
        }
        bars->setLabelsVisible(false);
        chart->addSeries(bars);
        bars->attachAxis(axes.categories);
        bars->attachAxis(b == 1 ? axes.counts : axes.amounts);
        for (QLegendMarker *marker : chart->legend()->markers(bars))
            if (auto *barMarker = qobject_cast<QBarLegendMarker *>(marker))
                barMarker->setVisible(std::find(placeholders.begin(), placeholders.end(), barMarker->barset())
                                      == placeholders.end());
        if (!marks.shown())
            continue;
        for (int r = 0; r < int(bars->count()); ++r) {
            if ((rows.onCountAxis(r) ? 1 : 0) != b)
                continue;
            QBarSet *set = bars->barSets().at(r);
            for (int c = 0; c < set->count(); ++c)
                if (set->at(c) != 0.0)
                    marks.add(rows.valueText(r, set->at(c)), QPointF(c, set->at(c)), bars, set, c);
        }
    }
}

// The lines, or the areas under them: one series a row.
void addLineSeries(QChart *chart, QWidget *chartView, const ChartDataGrid &grid, const ChartRows &rows,
                   const QList<QColor> &palette, const ChartAxes &axes, bool areas, bool markers,
                   PointLabels &marks, QObject *hoverOwner)
{
    for (int r = 0; r < grid.rows; ++r) {
        auto *line = new QLineSeries(chart);
        line->setName(rows.name(r));
        line->setColor(palette[r]);
        const std::vector<double> &values = grid.values[size_t(r)];
        for (size_t c = 0; c < values.size(); ++c)
            line->append(double(c), values[c]);
        QAbstractSeries *series = line;
        const QString name = line->name();
        if (areas) {
            auto *area = new QAreaSeries(line);
            area->setName(name);
            area->setColor(palette[r]);
            area->setBorderColor(palette[r].darker(130));
            area->setPointsVisible(markers);
            series = area;
        } else {
            line->setPointsVisible(markers);
        }
        QObject::connect(line, &QXYSeries::hovered, hoverOwner,
                         [chartView, name, format = rows.format(r)](const QPointF &point, bool on) {
                             if (on)
                                 showAtMouse(chartView, name + QStringLiteral(": ") + Vb::format(point.y(), format));
                         });
        chart->addSeries(series);
        series->attachAxis(axes.categories);
        series->attachAxis(axes.valuesOf(rows, r));
        if (marks.shown())
            for (size_t c = 0; c < values.size(); ++c)
                marks.add(rows.valueText(r, values[c]), QPointF(double(c), values[c]), series);
    }
}

// The faces of depth of the 3D types, as the series stand laid out: lines and areas from their
// points on the plot, bars as the chart laid them out, found by their colours (each series has
// its own).
std::function<std::vector<DepthLayer::Face>()> depthFacesOf(QChart *chart, DepthLayer *layer)
{
    struct Line {
        QXYSeries *points;
        QAbstractSeries *series;
    };
    auto lines = std::make_shared<std::vector<Line>>();
    auto barColours = std::make_shared<QSet<QRgb>>();
    for (QAbstractSeries *series : chart->series()) {
        if (auto *bars = qobject_cast<QBarSeries *>(series)) {
            for (QBarSet *set : bars->barSets())
                if (set->color().alpha() != 0)
                    barColours->insert(set->color().rgba());
        } else if (auto *area = qobject_cast<QAreaSeries *>(series)) {
            lines->push_back({area->upperSeries(), series});
        } else if (auto *line = qobject_cast<QLineSeries *>(series)) {
            lines->push_back({line, series});
        }
    }
    return [chart, layer, lines, barColours] {
        std::vector<DepthLayer::Face> faces;
        if (!barColours->isEmpty()) {
            QList<QGraphicsItem *> items = chart->childItems();
            while (!items.isEmpty()) {
                QGraphicsItem *item = items.takeFirst();
                if (item == layer || item == chart->legend() || !item->isVisible())
                    continue;
                items << item->childItems();
                auto *bar = dynamic_cast<QGraphicsRectItem *>(item);
                if (!bar || !barColours->contains(bar->brush().color().rgba()))
                    continue;
                const QRectF front = bar->mapRectToItem(layer, bar->rect());
                for (const DepthFace &face : barDepthFaces(front, std::clamp(front.width() * 0.6, kLeastBarDepth, kMostBarDepth)))
                    faces.push_back({face.polygon, faceColour(bar->brush().color(), face.side)});
            }
        }
        for (const Line &line : *lines) {
            QList<QPointF> points;
            for (const QPointF &point : line.points->points())
                points << chart->mapToPosition(point, line.series);
            for (const DepthFace &face : lineDepthFaces(points, kLineDepth))
                faces.push_back({face.polygon, faceColour(line.points->color(), true)});
        }
        return faces;
    };
}

} // namespace

void CUBOAPRESENTACAO::clearChart()
{
    QChart *chart = Chart1->chart();
    // Point labels of the last drawing go with it.
    for (QGraphicsSimpleTextItem *label : mPointLabels)
        delete label;
    mPointLabels.clear();
    delete mDepthLayer;
    mDepthLayer = nullptr;
    delete mPointLabelPlacer;
    mPointLabelPlacer = new QObject(this);
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
}

void CUBOAPRESENTACAO::showChartLegend(const QStringList &names, const QList<QColor> &palette)
{
    // The legend shows whenever it is asked for: the chart's own under the plot while its names fit
    // a line or two; beside the plot, as a list with a scroll bar, when there are more. A name cut
    // short shows whole under the mouse, as each series does.
    constexpr int kLegendSeriesUnder = 12;
    const bool legendOn = chartState.legend;
    const bool beside = legendOn && names.size() > kLegendSeriesUnder;
    QChart *chart = Chart1->chart();
    chart->legend()->setVisible(legendOn && !beside);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setShowToolTips(true);
    chartLegend->clear();
    if (beside) {
        const int side = chartLegend->fontMetrics().height() - 4;
        chartLegend->setIconSize(QSize(side, side));
        for (qsizetype r = 0; r < names.size(); ++r) {
            auto *entry = new QListWidgetItem(seriesSwatch(palette[r], side), names[r], chartLegend);
            entry->setToolTip(entry->text());
        }
    }
    chartLegend->setVisible(beside);
    placeChartLegend();
}

void CUBOAPRESENTACAO::renderChart()
{
    clearChart();
    QChart *chart = Chart1->chart();
    const ChartState &s = chartState;
    const ChartRows rows(mView, chartGrid);
    const QList<QColor> palette = chartPalette(chartGrid.rows);
    QStringList names;
    for (int r = 0; r < rows.count(); ++r)
        names << rows.name(r);
    showChartLegend(names, palette);

    ChartAxes axes;
    axes.categories = addCategoryAxis(chart, chartGrid, s);
    axes.amounts = addValueAxis(chart, chartGrid, rows, s, false, QStringLiteral("axis1"), Qt::AlignLeft);
    if (rows.twoAxes())
        axes.counts = addValueAxis(chart, chartGrid, rows, s, true, QStringLiteral("axis1Counts"), Qt::AlignRight);

    PointLabels marks(chart, s, mPointLabels);
    const ChartFamily family = chartFamily(s.type);
    if (family == ChartFamily::Bar)
        addBarSeries(chart, Chart1, chartGrid, rows, palette, axes, marks, mPointLabelPlacer);
    else
        addLineSeries(chart, Chart1, chartGrid, rows, palette, axes, family == ChartFamily::Area, s.markerShown, marks,
                      mPointLabelPlacer);

    // The 3D types: the faces of depth under the series.
    std::function<std::vector<DepthLayer::Face>()> depth;
    if (chartHasDepth(s.type)) {
        auto *layer = new DepthLayer(chart);
        layer->setZValue(kDepthLayerZ);
        mDepthLayer = layer;
        depth = depthFacesOf(chart, layer);
    }
    // Marks and faces laid out again whenever the plot area changes.
    auto place = [chart, labels = marks.labels(), depth, layer = static_cast<DepthLayer *>(mDepthLayer)] {
        placePointLabels(chart, *labels);
        if (layer && depth)
            layer->setFaces(depth());
    };
    connect(chart, &QChart::plotAreaChanged, mPointLabelPlacer, place);
    place();
}

void CUBOAPRESENTACAO::placeChartLegend()
{
    QChart *chart = Chart1->chart();
    const QMargins &plain = mPlainChartMargins;
    if (chartLegend->isHidden()) {
        chart->setMargins(plain);
        return;
    }
    // As wide as its longest name, up to a share of the chart; a longer name is cut short.
    int names = 0;
    for (int i = 0; i < chartLegend->count(); ++i)
        names = std::max(names, chartLegend->fontMetrics().horizontalAdvance(chartLegend->item(i)->text()));
    const int width = std::min(names + chartLegend->iconSize().width() + 4 * kLegendGap
                                   + chartLegend->verticalScrollBar()->sizeHint().width() + 2 * chartLegend->frameWidth(),
                               Chart1->width() / kLegendWidthShare);
    chartLegend->setGeometry(Chart1->width() - width - kLegendGap, kLegendGap, width,
                             std::max(0, Chart1->height() - 2 * kLegendGap));
    chartLegend->raise();
    chart->setMargins(QMargins(plain.left(), plain.top(), plain.right() + width + kLegendGap, plain.bottom()));
}
