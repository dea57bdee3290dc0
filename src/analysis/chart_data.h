#pragma once
// What the dynamic report's chart shows, without widgets: the view of the cube that it reads, its
// data grid laid out one page of columns at a time, and the chart's type codes.
#include "platform/pivot/cube.h"

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// A view of the cube as the chart reads it: row positions, column positions (the grid's columns
// of one member path, whatever their facts), the facts in grid order, and each cell's value of
// each fact.
struct ChartView {
    struct Position {
        QStringList members; // captions, outer first (a total: "Total")
    };
    std::vector<Position> rows;
    std::vector<Position> columns;
    QStringList facts;
    // Per fact: whether it counts (its own axis beside the amounts) and its number format.
    std::vector<bool> factCounts;
    QStringList factFormats;
    int rowLastLevel = -1;    // last level index of the row axis (-1: no dimension)
    int columnLastLevel = -1;
    // The value of a fact (index into facts) at (column position, row position); none when the
    // cell has no value.
    std::function<std::optional<double>(int column, int row, int fact)> value;
};

// The cube's present view (the cube must outlive the view and stay as it is while it is read);
// totals and subtotals are left out of an axis that shows members.
ChartView chartViewOf(const Pivot::Cube &cube);

// The chart's data grid: label levels, data rows and columns, labels and values (1-based as the
// chart addresses them: row r, column c at [r - 1][c - 1], label level l at [l - 1]).
struct ChartDataGrid {
    int rowLabelLevels = 0;
    int columnLabelLevels = 0;
    int rows = 0;
    int columns = 0;
    std::vector<QStringList> rowLabels;    // per data row, per level
    std::vector<QStringList> columnLabels; // per data column, per level
    std::vector<std::vector<double>> values;

    void setSize(int rowLevels, int columnLevels, int rowCount, int columnCount);
};

// Columns a page shows: -1 without a view, else the columns per page when fewer than the view's
// column positions, else that number.
qint16 chartColumnsPerPage(const ChartView *view, qint16 columnsOnPage);
// Columns per page as kept: between 2 and 64.
qint16 clampColumnsPerPage(qint16 columns);
// Sizes the grid from the view and writes its row labels (level 1 the fact, level 2 the row
// position's first member when the row axis has a level).
void prepareChartGrid(ChartDataGrid &grid, const ChartView &view, int columnsPerPage);
// Writes the column labels and values of the page that starts at column position `start`; an
// absent value is written as 0.
void fillChartPage(ChartDataGrid &grid, const ChartView &view, int start, int columnsPerPage);

// Chart type codes: 0/1 bar (3D/2D), 2/3 line, 4/5 area, and further pairs up to 9.
enum class ChartFamily { Bar, Line, Area };
ChartFamily chartFamily(int typeCode);
// The type after the 3D switch: below 10, an odd (2D) code becomes its 3D twin when want3D and an
// even code its 2D twin when not; anything else stays.
int toggled3DType(int typeCode, bool want3D);
// Whether a type code is drawn with depth: the even codes below 10.
bool chartHasDepth(int typeCode);
// The faces that give a bar, seen from the front as `front` (screen coordinates, y down), its
// depth: the top face and the right side face, receding `depth` pixels up and to the right.
struct DepthFace {
    QPolygonF polygon;
    bool side = false; // the side face (drawn darker); else the top face (lighter)
};
std::vector<DepthFace> barDepthFaces(const QRectF &front, qreal depth);
// The ribbon that gives a line through `points` (screen coordinates) its depth: one face a
// segment, receding `depth` pixels up and to the right.
std::vector<DepthFace> lineDepthFaces(const QList<QPointF> &points, qreal depth);
// The type code of a drop-down item's key ("2dLine" 3, "2bArea" 5, "2dBar" 1, "3dLine" 2,
// "3dBar" 0); -1 for another key.
int chartTypeOfItem(const QString &key);

// What the chart component holds of the settings the window passes to it.
struct ChartAxisState {
    bool hidden = false;
    qint16 major = 5; // division counts of the value scale
    qint16 minor = 0;
    qint32 furtherCode = 1;
};
struct ChartState {
    int type = 1;            // type code (2D bar)
    bool legend = false;
    bool typeSettingOn = false; // the Boolean setting switched on before a type change
    // Markers and point labels of every series.
    bool markerAuto = true;
    bool markerShown = false;
    int markerStyle = 0;
    int markerSize = 0;
    qint32 labelCode = 0;    // 8 shows each point's value, 0 no label
    QString labelFont;
    int labelSize = 0;
    int labelRed = 0, labelGreen = 0, labelBlue = 0;
    // Axes by id: 0 X, 1 Y, 3 Z (2 unused).
    ChartAxisState axes[4];
};

// Colours for `count` series, each told apart from the others and from the white background:
// hues spread around the circle, shade and strength alternating.
QList<QColor> chartPalette(int count);
// The labels of a value axis from low to high in `divisions` equal steps, in the regional number
// form (thousands grouped, no exponent; cents only when the steps are below one).
QStringList chartAxisLabels(double low, double high, int divisions);
