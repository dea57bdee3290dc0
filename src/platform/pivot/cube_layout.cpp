// Placing dimensions, totals, opening and closing members; member and value filters, sorts.
#include "platform/pivot/cube.h"

#include <QJsonArray>

#include "platform/core/run_time_error.h"
#include "platform/text/regional.h"
#include "platform/text/vb_format.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <type_traits>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

#include "platform/pivot/cube_internal.h"

namespace Pivot {

using namespace internal;

// ---- layout ------------------------------------------------------------------------------------------

QList<int> Cube::dimensionsIn(Placement placement) const
{
    QList<int> out;
    for (int d : mOrder)
        if (mDimensions[size_t(d)].placement == placement)
            out << d;
    return out;
}

// Moves a dimension into an area at an index among that area's dimensions. mOrder keeps the order
// of all dimensions, and each area reads its own dimensions out of it. Example: mOrder [3,0,1]
// with 3 and 1 on the rows; moving 2 to the rows at 1 gives [3,0,2,1], so the rows read [3,2,1].
void Cube::setPlacement(int dimensionIndexToMove, Placement placement, int position)
{
    // Called only for what it does; the returned dimension is not used.
    dimension(dimensionIndexToMove);
    // The dimension is taken out first, so the area listed below does not include it and position
    // counts only among the others.
    mOrder.erase(std::find(mOrder.begin(), mOrder.end(), dimensionIndexToMove));
    mDimensions[size_t(dimensionIndexToMove)].placement = placement;
    const QList<int> area = dimensionsIn(placement);
    // A negative or too-large position appends the dimension to mOrder, which puts it last in its
    // area.
    if (position < 0 || position >= area.size()) {
        mOrder.push_back(dimensionIndexToMove);
    } else {
        const auto at = std::find(mOrder.begin(), mOrder.end(), area[position]);
        // Inserting before the dimension now at that index in the area gives the moved one exactly
        // that index.
        mOrder.insert(at, dimensionIndexToMove);
    }
    if (mOpen)
        recompute();
}

void Cube::exchangeAxes()
{
    // Dimensions in any other placement keep it.
    for (Dimension &d : mDimensions) {
        if (d.placement == Placement::Rows)
            d.placement = Placement::Columns;
        else if (d.placement == Placement::Columns)
            d.placement = Placement::Rows;
    }
    // Index 0 of these arrays holds the rows and index 1 the columns, so the open members and
    // depths follow their dimensions to the other axis.
    std::swap(mOpenState[0], mOpenState[1]);
    std::swap(mDepth[0], mDepth[1]);
    // A value sort follows its members to the other axis, as the value filter does: rows ordered
    // by a column's values become columns ordered by that row's values, and the other way round.
    std::swap(mRowSort, mColumnSort);
    mExchanged = !mExchanged;
    if (mOpen)
        recompute();
}

void Cube::setTotals(Axis axis, bool on)
{
    // Only the positions are rebuilt, not the grouped cells.
    mTotals[int(axis)] = on;
    if (mOpen)
        buildPositions();
}

void Cube::setSubtotals(Axis axis, bool on)
{
    mSubtotals[int(axis)] = on;
    if (mOpen)
        buildPositions();
}

void Cube::setTreeDisplay(bool on)
{
    mTree = on;
    if (mOpen)
        buildPositions();
}

void Cube::expandToDepth(Axis axis, int depth)
{
    mDepth[int(axis)] = depth;
    // Explicit open or closed marks are dropped; nodeOpen checks them before the depth, so they
    // would otherwise override the new depth.
    mOpenState[int(axis)].clear();
    if (mOpen)
        recompute();
}

void Cube::setExpanded(Axis axis, int position, bool open)
{
    const auto &positions = axis == Axis::Rows ? mRowPositions : mColumnPositions;
    if (position < 0 || position >= int(positions.size()))
        fail(QStringLiteral("Posição inexistente."));
    const int node = positions[size_t(position)].node;
    // Node 0 is the root: a total position has nothing to open or close.
    if (node == 0)
        return;
    // The mark is keyed by the member path, not the node index, so it still applies after the
    // trees are rebuilt.
    mOpenState[int(axis)].insert(pathOf(axis, node), open);
    // The value filter tests each group at the position it is shown in, which depends on what is
    // open, so the cells must be rebuilt too.
    if (mValueFilter)
        recompute();
    else
        buildPositions();
}

bool Cube::isExpanded(Axis axis, int position) const
{
    const auto &positions = axis == Axis::Rows ? mRowPositions : mColumnPositions;
    const int node = positions[size_t(position)].node;
    return !mTrees[int(axis)].nodes[size_t(node)].children.empty() && nodeOpen(axis, node);
}

bool Cube::hasChildren(Axis axis, int position) const
{
    const auto &positions = axis == Axis::Rows ? mRowPositions : mColumnPositions;
    const Position &p = positions[size_t(position)];
    return p.node != 0 && !mTrees[int(axis)].nodes[size_t(p.node)].children.empty();
}

bool Cube::nodeOpen(Axis axis, int node) const
{
    // The root is always open.
    if (node == 0)
        return true;
    const Node &n = mTrees[int(axis)].nodes[size_t(node)];
    const auto &state = mOpenState[int(axis)];
    if (!state.isEmpty()) {
        const auto it = state.constFind(pathOf(axis, node));
        if (it != state.constEnd())
            return *it;
    }
    // Example: with depth 2, nodes at depth 1 are open and show their children at depth 2, whose
    // own children stay hidden.
    return n.depth < mDepth[int(axis)];
}

QVector<quint32> Cube::pathOf(Axis axis, int node) const
{
    const Tree &t = mTrees[int(axis)];
    // A node's depth is the length of its path; the root gives an empty path.
    QVector<quint32> path(t.nodes[size_t(node)].depth);
    // Walking up from the node fills the path from its last member to its first.
    for (int n = node; n > 0; n = t.nodes[size_t(n)].parent)
        path[t.nodes[size_t(n)].depth - 1] = t.nodes[size_t(n)].member;
    return path;
}

int Cube::nodeOf(Axis axis, const QVector<quint32> &path) const
{
    const Tree &t = mTrees[int(axis)];
    int node = 0;
    // Descends from the root one member at a time. An empty path yields the root.
    for (quint32 m : path) {
        node = t.findChild(node, m);
        // The walk stops at the first member with no matching child.
        if (node < 0)
            return -1;
    }
    return node;
}

Cube::Key Cube::keyOf(Axis axis, int position) const
{
    const auto &positions = axis == Axis::Rows ? mRowPositions : mColumnPositions;
    if (position < 0 || position >= int(positions.size()))
        fail(QStringLiteral("Posição inexistente."));
    const Position &p = positions[size_t(position)];
    // The key holds members and dimensions rather than node or position indices, so it can be
    // found again after a rebuild.
    Key k;
    k.path = pathOf(axis, p.node);
    k.dims = mTrees[int(axis)].dims;
    k.subtotal = p.kind == PositionKind::Subtotal;
    // Only column positions carry a fact; on rows p.fact is -1 and the key's fact stays empty.
    if (p.fact >= 0)
        k.fact = mFacts[size_t(p.fact)].name;
    return k;
}

// ---- filters and sort ----------------------------------------------------------------------------------

void Cube::setFilterMode(int dim, int mode)
{
    // Neither this nor addFilterValue takes effect until applyFilters runs.
    dimension(dim).filterMode = mode;
}

void Cube::addFilterValue(int dim, const QVariant &value)
{
    dimension(dim).filterValues << value;
}

void Cube::dropFilter(const QString &dimensionName)
{
    const int index = dimensionIndex(dimensionName);
    if (index < 0)
        fail(QStringLiteral("A dimensão \"%1\" não existe.").arg(dimensionName));
    Dimension &d = mDimensions[size_t(index)];
    d.filtered = false;
    d.filterValues.clear();
    // Nothing is recomputed here; the change shows on the next recompute.
    d.filterMode = 0;
}

void Cube::applyFilters()
{
    for (Dimension &d : mDimensions)
        d.filtered = !d.filterValues.isEmpty() || d.filterMode == MemberFilterKeep;
    if (mOpen)
        recompute();
}

void Cube::setValueFilter(int columnPosition, double value, int op)
{
    if (mTrees[int(Axis::Columns)].dims.empty())
        fail(QStringLiteral("Nenhuma dimensão nas colunas."));
    if (op != ValueOperator::Equal && op != ValueOperator::Greater && op != ValueOperator::Less)
        fail(QStringLiteral("Operador inválido: %1.").arg(op));
    ValueFilter f;
    f.column = keyOf(Axis::Columns, columnPosition);
    f.value = value;
    f.op = op;
    mValueFilter = f;
    // Recomputed at once, since keyOf has just read the current column positions.
    recompute();
}

void Cube::clearValueFilter()
{
    mValueFilter.reset();
    if (mOpen)
        recompute();
}

void Cube::sortByValues(int code, int column, int row)
{
    if (code == SortCode::RowsByColumn) {
        mRowSort = keyOf(Axis::Columns, column);
        // The column key already names the column's fact.
        mRowSort->setBy = code;
    } else if (code == SortCode::ColumnsByRow) {
        Key k = keyOf(Axis::Rows, row);
        // Row positions carry no fact, so the fact comes from the given column when that column
        // exists and holds one; otherwise it is left empty.
        k.fact = column >= 0 && column < columnCount() && mColumnPositions[size_t(column)].fact >= 0
                     ? mFacts[size_t(mColumnPositions[size_t(column)].fact)].name
                     : QString();
        k.setBy = code;
        mColumnSort = k;
    } else {
        fail(QStringLiteral("Código de ordenação inválido: %1.").arg(code));
    }
    buildPositions();
}

void Cube::removeSort()
{
    mRowSort.reset();
    mColumnSort.reset();
    if (mOpen)
        buildPositions();
}

void Cube::removeSort(int code)
{
    // The sort that code set, on whichever axis an exchange moved it to (one restored from a
    // stored layout counts as set by its axis' own code).
    const auto setBy = [code](const std::optional<Key> &sort, int ownCode) {
        // Example: a row sort restored with setBy -1 is removed by RowsByColumn. After an exchange
        // it sits in mColumnSort but is still removed by the code that set it.
        return sort && (sort->setBy < 0 ? ownCode : sort->setBy) == code;
    };
    if (setBy(mRowSort, SortCode::RowsByColumn))
        mRowSort.reset();
    if (setBy(mColumnSort, SortCode::ColumnsByRow))
        mColumnSort.reset();
    if (mOpen)
        buildPositions();
}

} // namespace Pivot
