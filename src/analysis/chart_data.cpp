/*
 * Turns a pivot cube into a chart-ready view and lays that view out into a paged grid of labels
 * and values for drawing. chartViewOf picks the row and column positions, the facts and a value
 * lookup from the cube. prepareChartGrid then sizes the grid and writes the row labels once.
 * fillChartPage writes one page of column labels and values starting at a given view column. The
 * remaining helpers map chart type codes to families and 3D variants, and build depth faces,
 * colours and axis labels.
 */
#include "analysis/chart_data.h"

#include "platform/text/vb_format.h"

#include <algorithm>
#include <cmath>

namespace {

// A total position yields the single member "Total"; otherwise there is one caption per level up
// to the position's depth, outermost first.
ChartView::Position positionOf(const Pivot::Cube &cube, Pivot::Axis axis, int position)
{
    ChartView::Position out;
    const Pivot::Cube::Position &p = axis == Pivot::Axis::Rows ? cube.rowPosition(position) : cube.columnPosition(position);
    if (p.kind == Pivot::Cube::PositionKind::Total) {
        out.members << QStringLiteral("Total");
        return out;
    }
    for (int level = 0; level < p.depth; ++level)
        out.members << cube.caption(axis, position, level);
    return out;
}

} // namespace

ChartView chartViewOf(const Pivot::Cube &cube)
{
    ChartView view;
    if (!cube.isOpen())
        return view;
    // With no dimensions on an axis its last level is -1, which prepareChartGrid and its row-label
    // guard rely on.
    view.rowLastLevel = int(cube.axisDimensions(Pivot::Axis::Rows).size()) - 1;
    view.columnLastLevel = int(cube.axisDimensions(Pivot::Axis::Columns).size()) - 1;
    // Totals and subtotals would dwarf the members beside them: they are left out, unless the
    // axis shows nothing else.
    auto anyMember = [&cube](Pivot::Axis axis, int count) {
        for (int p = 0; p < count; ++p) {
            const Pivot::Cube::Position &position = axis == Pivot::Axis::Rows ? cube.rowPosition(p) : cube.columnPosition(p);
            if (position.kind == Pivot::Cube::PositionKind::Member)
                return true;
        }
        return false;
    };
    const bool rowMembers = anyMember(Pivot::Axis::Rows, cube.rowCount());
    const bool columnMembers = anyMember(Pivot::Axis::Columns, cube.columnCount());
    // Records which cube row each kept view row came from, so view.value can map back after totals
    // are skipped.
    std::vector<int> cubeRow; // per view row: the cube's row
    for (int r = 0; r < cube.rowCount(); ++r) {
        if (rowMembers && cube.rowPosition(r).kind != Pivot::Cube::PositionKind::Member)
            continue;
        view.rows.push_back(positionOf(cube, Pivot::Axis::Rows, r));
        cubeRow.push_back(r);
    }
    // Grid columns of one node are one column position of the view; the facts are those shown.
    std::vector<int> factIndex;               // the view's facts as cube fact indices
    std::vector<std::vector<int>> gridColumn; // per column position, per view fact: grid column
    int lastNode = -1;
    for (int c = 0; c < cube.columnCount(); ++c) {
        const Pivot::Cube::Position &p = cube.columnPosition(c);
        if (columnMembers && p.kind != Pivot::Cube::PositionKind::Member)
            continue;
        // Only consecutive grid columns sharing a node merge into one view column, so a node
        // reappearing later starts a new column position.
        if (gridColumn.empty() || p.node != lastNode) {
            view.columns.push_back(positionOf(cube, Pivot::Axis::Columns, c));
            gridColumn.emplace_back();
            lastNode = p.node;
        }
        auto known = std::find(factIndex.begin(), factIndex.end(), p.fact);
        if (known == factIndex.end()) {
            factIndex.push_back(p.fact);
            const Pivot::Fact &f = cube.fact(p.fact);
            view.facts << f.name;
            // Calculated facts have no source field; otherwise the source field falls back to the
            // fact's own name when it is empty, and an unknown field (index below 0) counts as not
            // a count.
            const int field = f.calculated ? -1 : cube.sourceFieldIndex(f.sourceField.isEmpty() ? f.name : f.sourceField);
            view.factCounts.push_back(field >= 0 && cube.sourceField(field).aggregation == Pivot::Aggregation::Count);
            view.factFormats << cube.effectiveFormat(p.fact);
            known = factIndex.end() - 1;
        }
        std::vector<int> &slots = gridColumn.back();
        const size_t k = size_t(known - factIndex.begin());
        // Slots are padded with -1, so a column position lacking an earlier fact reports no value
        // for it.
        if (slots.size() <= k)
            slots.resize(k + 1, -1);
        slots[k] = c;
    }
    // The cube is captured by reference while the index tables are copied. Column and row must be
    // within view.columns and view.rows, because neither is range-checked here.
    view.value = [&cube, gridColumn, cubeRow](int column, int row, int fact) -> std::optional<double> {
        const std::vector<int> &slots = gridColumn[size_t(column)];
        if (size_t(fact) >= slots.size() || slots[size_t(fact)] < 0)
            return std::nullopt;
        const Pivot::CellValue v = cube.cell(cubeRow[size_t(row)], slots[size_t(fact)]);
        if (!v.present)
            return std::nullopt;
        return v.toDouble();
    };
    return view;
}

// Resets every label and value: negative sizes become 0, each label list holds one empty string
// per level, and all values become 0.0.
void ChartDataGrid::setSize(int rowLevels, int columnLevels, int rowCount, int columnCount)
{
    rowLabelLevels = std::max(0, rowLevels);
    columnLabelLevels = std::max(0, columnLevels);
    rows = std::max(0, rowCount);
    columns = std::max(0, columnCount);
    rowLabels.assign(size_t(rows), QStringList());
    for (QStringList &l : rowLabels)
        for (int i = 0; i < rowLabelLevels; ++i)
            l << QString();
    columnLabels.assign(size_t(columns), QStringList());
    for (QStringList &l : columnLabels)
        for (int i = 0; i < columnLabelLevels; ++i)
            l << QString();
    values.assign(size_t(rows), std::vector<double>(size_t(columns), 0.0));
}

// Returns -1 without a view; otherwise the requested count capped at the number of column
// positions, e.g. 10 requested with 4 positions gives 4.
qint16 chartColumnsPerPage(const ChartView *view, qint16 columnsOnPage)
{
    if (!view)
        return -1;
    const int positions = int(view->columns.size());
    return columnsOnPage < positions ? columnsOnPage : qint16(positions);
}

qint16 clampColumnsPerPage(qint16 columns)
{
    // Keeps a page between 2 and 64 columns, so 0 becomes 2.
    return std::clamp<qint16>(columns, 2, 64);
}

void prepareChartGrid(ChartDataGrid &grid, const ChartView &view, int columnsPerPage)
{
    const int facts = int(view.facts.size());
    const int rows = int(view.rows.size());
    // Each view row takes one grid row per fact, at index r * facts + k - 1. With 3 rows and 2
    // facts there are 6 grid rows, and row 1 fact 2 lands at index 3.
    grid.setSize(view.rowLastLevel + 2, view.columnLastLevel + 1, rows * facts, columnsPerPage);
    for (int r = 0; r < rows; ++r) {
        for (int k = 1; k <= facts; ++k) {
            QStringList &labels = grid.rowLabels[size_t(r * facts + k - 1)];
            // Label level 0 holds the fact name and level 1 the row's outermost member, which is
            // written only when the rows have a dimension.
            if (view.rowLastLevel >= 0 && labels.size() >= 2 && !view.rows[size_t(r)].members.isEmpty())
                labels[1] = view.rows[size_t(r)].members.constFirst();
            if (!labels.isEmpty())
                labels[0] = view.facts[k - 1];
        }
    }
}

void fillChartPage(ChartDataGrid &grid, const ChartView &view, int start, int columnsPerPage)
{
    const int facts = int(view.facts.size());
    // Page column c shows view column start + c - 1. The loop stops at the page width, the grid
    // width, or the end of the view's columns.
    for (int c = 1; c <= columnsPerPage && c <= grid.columns; ++c) {
        const int i = start + c - 1;
        if (i < 0 || i >= int(view.columns.size()))
            break;
        const QStringList &members = view.columns[size_t(i)].members;
        const int n = int(members.size());
        QStringList &labels = grid.columnLabels[size_t(c - 1)];
        // The outermost member on the highest level.
        for (int j = 0; j < n; ++j)
            if (n - j >= 1 && n - j <= labels.size())
                labels[n - j - 1] = members[j];
        for (int r = 0; r < int(view.rows.size()); ++r)
            for (int k = 1; k <= facts; ++k) {
                const std::optional<double> v = view.value(i, r, k - 1);
                // A missing value is drawn as 0.
                grid.values[size_t(r * facts + k - 1)][size_t(c - 1)] = v.value_or(0.0);
            }
    }
}

ChartFamily chartFamily(int typeCode)
{
    // Codes 2–3 are lines and 4–5 areas; any other code, including 0–1, 6–9 and negatives, falls
    // back to bars.
    switch (typeCode) {
    case 2:
    case 3: return ChartFamily::Line;
    case 4:
    case 5: return ChartFamily::Area;
    default: return ChartFamily::Bar;
    }
}

bool chartHasDepth(int typeCode)
{
    // Even codes 0–8 are the 3D variants; each odd code is the flat partner of the even code just
    // below it.
    return typeCode >= 0 && typeCode < 10 && typeCode % 2 == 0;
}

std::vector<DepthFace> barDepthFaces(const QRectF &front, qreal depth)
{
    const QRectF bar = front.normalized();
    // A bar of no height has no faces to show.
    if (bar.width() <= 0 || bar.height() <= 0)
        return {};
    // The back face is offset right by depth and up by depth in y-down coordinates. The top face
    // carries false and the right side carries true.
    const QPointF back(depth, -depth);
    DepthFace top{QPolygonF({bar.topLeft(), bar.topLeft() + back, bar.topRight() + back, bar.topRight()}), false};
    DepthFace side{QPolygonF({bar.topRight(), bar.topRight() + back, bar.bottomRight() + back, bar.bottomRight()}), true};
    return {top, side};
}

std::vector<DepthFace> lineDepthFaces(const QList<QPointF> &points, qreal depth)
{
    std::vector<DepthFace> faces;
    const QPointF back(depth, -depth);
    // Each segment becomes one quad joining it to its shifted copy, so fewer than two points give
    // no faces.
    for (qsizetype i = 1; i < points.size(); ++i)
        faces.push_back({QPolygonF({points[i - 1], points[i], points[i] + back, points[i - 1] + back}), false});
    return faces;
}

int toggled3DType(int typeCode, bool want3D)
{
    // Codes outside 0–9 are returned unchanged. Otherwise code 3 with want3D becomes 2, and 2
    // without it becomes 3.
    if (typeCode < 0 || typeCode >= 10)
        return typeCode;
    if (want3D && typeCode % 2 == 1)
        return typeCode - 1;
    if (!want3D && typeCode % 2 == 0)
        return typeCode + 1;
    return typeCode;
}

int chartTypeOfItem(const QString &key)
{
    if (key == QLatin1String("2dLine"))
        return 3;
    if (key == QLatin1String("2bArea"))
        return 5;
    if (key == QLatin1String("2dBar"))
        return 1;
    if (key == QLatin1String("3dLine"))
        return 2;
    if (key == QLatin1String("3dBar"))
        return 0;
    // Any other key, including an empty one, gives -1.
    return -1;
}

QList<QColor> chartPalette(int count)
{
    QList<QColor> colours;
    for (int i = 0; i < count; ++i) {
        // The golden angle keeps neighbours far apart on the hue circle for any count.
        const int hue = int(std::fmod(i * 137.50776, 360.0));
        static const int values[] = {235, 175, 120};
        // Value cycles 235, 175, 120 and saturation switches every three colours. Index 1 gives
        // hue 137, saturation 230, value 175, while index 3 gives hue 52, saturation 140, value
        // 235.
        const int saturation = (i / 3) % 2 == 0 ? 230 : 140;
        const int value = values[i % 3];
        colours << QColor::fromHsv(hue, saturation, value);
    }
    return colours;
}

QStringList chartAxisLabels(double low, double high, int divisions)
{
    QStringList labels;
    // Divisions of zero or less count as one, and steps + 1 labels come back. For low 0, high 1
    // and 4 divisions the step is 0.25, so five labels use the two-decimal pattern.
    const int steps = std::max(1, divisions);
    const double step = (high - low) / steps;
    const QString pattern = std::abs(step) < 1.0 ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
    for (int i = 0; i <= steps; ++i)
        labels << Vb::format(low + step * i, pattern);
    return labels;
}
