// The rows and columns of the view from the trees (open members, sorts, totals), and the
// recompute that rebuilds everything from the copy.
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

// Returns a node's children, sorted by their values against the sort's node on the other axis when
// a value sort resolved on this axis; otherwise in tree order.
std::vector<int> Cube::orderedChildren(Axis axis, int node) const
{
    const Tree &t = mTrees[int(axis)];
    std::vector<int> kids = t.nodes[size_t(node)].children;
    const int sortNode = axis == Axis::Rows ? mRowSortNode : mColumnSortNode;
    const int sortFact = axis == Axis::Rows ? mRowSortFact : mColumnSortFact;
    if (sortNode < 0 || sortFact < 0)
        return kids;
    std::vector<std::pair<int, CellValue>> keyed;
    keyed.reserve(kids.size());
    for (int k : kids)
        keyed.emplace_back(k, axis == Axis::Rows ? factValue(sortFact, k, sortNode) : factValue(sortFact, sortNode, k));
    const bool descending = mSortDescending;
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto &a, const auto &b) {
        // Blank cells last in either direction.
        if (a.second.present != b.second.present)
            return a.second.present;
        if (!a.second.present)
            return false;
        // Two exact values compare by units, so sums stored as ten-thousandths order without
        // rounding.
        if (a.second.exact && b.second.exact)
            return descending ? a.second.units > b.second.units : a.second.units < b.second.units;
        const double x = a.second.toDouble(), y = b.second.toDouble();
        return descending ? x > y : x < y;
    });
    for (size_t i = 0; i < kids.size(); ++i)
        kids[i] = keyed[i].first;
    return kids;
}

void Cube::emitRows(int node, std::vector<Position> &out) const
{
    const Tree &t = mTrees[0];
    const Node &n = t.nodes[size_t(node)];
    const bool kids = !n.children.empty();
    if (kids && nodeOpen(Axis::Rows, node)) {
        // In tree display an open node's own row comes before its children, and no subtotal row
        // follows them.
        if (mTree)
            out.push_back(Position{node, PositionKind::Member, n.depth, -1});
        for (int c : orderedChildren(Axis::Rows, node))
            emitRows(c, out);
        if (!mTree && mSubtotals[0])
            out.push_back(Position{node, PositionKind::Subtotal, n.depth, -1});
    } else {
        // A leaf or closed node is a single member row.
        out.push_back(Position{node, PositionKind::Member, n.depth, -1});
    }
}

// Like emitRows, but each node gives one column per visible fact. Columns have no tree display, so
// subtotals always follow the children.
void Cube::emitColumns(int node, std::vector<Position> &out, const std::vector<int> &facts) const
{
    const Tree &t = mTrees[1];
    const Node &n = t.nodes[size_t(node)];
    if (!n.children.empty() && nodeOpen(Axis::Columns, node)) {
        for (int c : orderedChildren(Axis::Columns, node))
            emitColumns(c, out, facts);
        if (mSubtotals[1])
            for (int f : facts)
                out.push_back(Position{node, PositionKind::Subtotal, n.depth, f});
    } else {
        for (int f : facts)
            out.push_back(Position{node, PositionKind::Member, n.depth, f});
    }
}

int Cube::positionOf(Axis axis, const Key &key) const
{
    // Returns a node index, and only when the key's dimensions equal the axis' dimensions in the
    // same order.
    if (key.dims != mTrees[int(axis)].dims)
        return -1;
    return nodeOf(axis, key.path);
}

int Cube::sortNodeOf(Axis axis, const Key &key) const
{
    // The key's members name dimensions key.dims[0..n); the column stands when the axis' first n
    // dimensions are those, in any order (a dimension added below it or the ones above it
    // reordered): its cells are the same.
    const std::vector<int> &dims = mTrees[int(axis)].dims;
    const qsizetype n = key.path.size();
    if (n > qsizetype(key.dims.size()) || n > qsizetype(dims.size()))
        return -1;
    // Example: key dims [A,B] with path [a,b] over axis dims [B,A,C] gives path [b,a] on this
    // axis.
    QVector<quint32> path(n);
    for (qsizetype i = 0; i < n; ++i) {
        const auto at = std::find(key.dims.begin(), key.dims.begin() + n, dims[size_t(i)]);
        if (at == key.dims.begin() + n)
            return -1;
        path[i] = key.path[at - key.dims.begin()];
    }
    return nodeOf(axis, path);
}

bool Cube::valueSortsInForce() const
{
    // A sort taken where no fact stood never acted; it is not said to be off either.
    if (!mOpen)
        return true;
    // A sort is in force when its node was found and either its fact was found or it names no
    // fact.
    return (!mRowSort || (mRowSortNode >= 0 && (mRowSortFact >= 0 || mRowSort->fact.isEmpty())))
           && (!mColumnSort || (mColumnSortNode >= 0 && (mColumnSortFact >= 0 || mColumnSort->fact.isEmpty())));
}

void Cube::buildPositions()
{
    // Fact references are resolved before fact names are looked up below.
    resolveFactReferences();
    // Sort keys are found again against the current trees on every rebuild; a key that no longer
    // matches leaves its axis unsorted.
    mRowSortNode = mRowSortFact = mColumnSortNode = mColumnSortFact = -1;
    if (mRowSort) {
        mRowSortNode = sortNodeOf(Axis::Columns, *mRowSort);
        mRowSortFact = factIndex(mRowSort->fact);
    }
    if (mColumnSort) {
        mColumnSortNode = sortNodeOf(Axis::Rows, *mColumnSort);
        mColumnSortFact = factIndex(mColumnSort->fact);
    }
    mRowPositions.clear();
    mColumnPositions.clear();
    // With no row dimensions, the view has a single total row.
    if (mTrees[0].dims.empty()) {
        mRowPositions.push_back(Position{0, PositionKind::Total, 0, -1});
    } else {
        for (int c : orderedChildren(Axis::Rows, 0))
            emitRows(c, mRowPositions);
        if (mTotals[0])
            mRowPositions.push_back(Position{0, PositionKind::Total, 0, -1});
    }
    std::vector<int> facts;
    // Columns follow the visible facts in their index order. With no visible fact there are no
    // columns.
    for (size_t f = 0; f < mFacts.size(); ++f)
        if (mFacts[f].visible)
            facts.push_back(int(f));
    if (mTrees[1].dims.empty()) {
        for (int f : facts)
            mColumnPositions.push_back(Position{0, PositionKind::Total, 0, f});
    } else {
        for (int c : orderedChildren(Axis::Columns, 0))
            emitColumns(c, mColumnPositions, facts);
        if (mTotals[1])
            for (int f : facts)
                mColumnPositions.push_back(Position{0, PositionKind::Total, 0, f});
    }
}

void Cube::recompute()
{
    if (!mOpen)
        return;
    group();
    // Every group is kept at first; the value filter may then rebuild the cells with some groups
    // dropped.
    std::vector<char> keep(mGroupRowPath.size(), 1);
    buildCells(keep);
    // The flag is reset first, so it stays false when the filter cannot be read over this layout.
    mValueFilterInForce = false;
    if (mValueFilter)
        applyValueFilter(keep);
    buildPositions();
}

void Cube::applyValueFilter(std::vector<char> &keep)
{
    // The filter was set on a column; with the axes exchanged its members stand on the rows, and
    // it keeps the columns whose value in that row passes. Over any other layout it cannot be
    // read and stays off (valueFilterInForce tells).
    const Key &key = mValueFilter->column;
    Axis keyAxis;
    if (key.dims == mTrees[int(Axis::Columns)].dims)
        keyAxis = Axis::Columns;
    else if (key.dims == mTrees[int(Axis::Rows)].dims)
        keyAxis = Axis::Rows;
    else
        return;
    const Axis kept = keyAxis == Axis::Columns ? Axis::Rows : Axis::Columns;
    const int keyNode = nodeOf(keyAxis, key.path);
    // A key with no fact name or an unknown fact leaves the filter off.
    const int f = factIndex(key.fact);
    if (keyNode < 0 || f < 0)
        return;
    const Tree &tree = mTrees[int(kept)];
    const std::vector<int> &leaves = kept == Axis::Rows ? mGroupRow : mGroupColumn;
    // The position each member stands in: itself when its parent is shown open, else the
    // position of its closed ancestor.
    std::vector<int> shownAs(tree.nodes.size(), 0);
    // Each node reads its parent's entry, so parents must have lower indices than their children.
    // The root maps to itself and is open, so first-level members stand for themselves.
    for (size_t n = 1; n < tree.nodes.size(); ++n) {
        const int parent = tree.nodes[n].parent;
        shownAs[n] = shownAs[size_t(parent)] == parent && nodeOpen(kept, parent) ? int(n) : shownAs[size_t(parent)];
    }
    int decimals = 0;
    bool percent = false;
    // Values are compared as the format shows them.
    formatPrecision(effectiveFormat(f), decimals, percent);
    const double scale = std::pow(10.0, decimals);
    QHash<int, bool> passes;
    for (size_t g = 0; g < keep.size(); ++g) {
        const int node = shownAs[size_t(leaves[g])];
        // Many groups share one shown position, so each position's result is computed once and
        // cached.
        auto it = passes.constFind(node);
        if (it == passes.constEnd()) {
            const CellValue v = kept == Axis::Rows ? factValue(f, node, keyNode) : factValue(f, keyNode, node);
            bool ok = false;
            if (v.present) {
                const double x = v.toDouble() * (percent ? 100.0 : 1.0);
                switch (mValueFilter->op) {
                case ValueOperator::Equal:
                    // Equality holds at the shown precision. Example: format "0.0%" gives one
                    // decimal and a percentage, so 0.1234 becomes 12.34, which rounds to 123
                    // tenths, the same as a filter value of 12.3.
                    ok = std::llround(x * scale) == std::llround(mValueFilter->value * scale);
                    break;
                case ValueOperator::Greater: ok = x > mValueFilter->value; break;
                case ValueOperator::Less: ok = x < mValueFilter->value; break;
                default: break;
                }
            }
            it = passes.insert(node, ok);
        }
        keep[g] = *it ? 1 : 0;
    }
    // The cells are rebuilt from the groups that passed.
    buildCells(keep);
    mValueFilterInForce = true;
}

} // namespace Pivot
