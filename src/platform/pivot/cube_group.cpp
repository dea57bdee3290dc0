// The group-by over packed member codes and the cells rolled up from the finest groups.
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
#include <bit>
#include <type_traits>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

#include "platform/pivot/cube_internal.h"

namespace Pivot {

using namespace internal;

// ---- computing ----------------------------------------------------------------------------------------

void Cube::merge(Acc &into, const Acc &from, Aggregation aggregation) const
{
    // A source with no counted value has nothing to merge, so Minimum and Maximum never compare
    // against its unset extremes.
    if (from.n == 0)
        return;
    // Both the integer and the real slot are merged whatever the field holds; for Minimum and
    // Maximum an empty target (n is 0) takes the source's value outright, so the first merged
    // group sets the starting extreme.
    switch (aggregation) {
    case Aggregation::Sum:
        into.i += from.i;
        into.d += from.d;
        break;
    // A count lives only in n, which is added after the switch for every aggregation.
    case Aggregation::Count:
        break;
    case Aggregation::Minimum:
        if (into.n == 0 || from.i < into.i)
            into.i = from.i;
        if (into.n == 0 || from.d < into.d)
            into.d = from.d;
        break;
    case Aggregation::Maximum:
        if (into.n == 0 || from.i > into.i)
            into.i = from.i;
        if (into.n == 0 || from.d > into.d)
            into.d = from.d;
        break;
    }
    into.n += from.n;
}

// Gives every row a group keyed by its members on all row and column dimensions, records each
// group's row and column member paths, and fills mGroupAcc with one accumulator per group and
// field; buildCells later rolls these groups up into cells.
void Cube::group()
{
    std::vector<int> dims[2];
    for (int d : dimensionsIn(Placement::Rows))
        dims[0].push_back(d);
    for (int d : dimensionsIn(Placement::Columns))
        dims[1].push_back(d);
    // The trees keep these dimension lists, and buildCells resets the trees from them.
    mTrees[0].reset(dims[0]);
    mTrees[1].reset(dims[1]);

    // Members that the member filters keep.
    mAllowed.assign(mDimensions.size(), {});
    bool anyFilter = false;
    for (size_t d = 0; d < mDimensions.size(); ++d) {
        const Dimension &dim = mDimensions[d];
        if (!dim.filtered)
            continue;
        anyFilter = true;
        // Keep mode starts every member dropped and keeps the matches; the other mode starts every
        // member kept and drops the matches. A member matches by its non-null value or by its
        // caption against the filter value's text.
        const bool keep = dim.filterMode == MemberFilterKeep;
        std::vector<bool> allowed(dim.members.size(), !keep);
        for (size_t m = 0; m < dim.members.size(); ++m) {
            for (const QVariant &v : dim.filterValues) {
                const Member &member = dim.members[m];
                if ((!member.value.isNull() && member.value == v) || member.caption == v.toString()) {
                    allowed[m] = keep;
                    break;
                }
            }
        }
        // Dimensions without a filter keep an empty vector, which the filter list below reads as
        // no filter.
        mAllowed[d] = std::move(allowed);
    }

    std::vector<int> all = dims[0];
    all.insert(all.end(), dims[1].begin(), dims[1].end());
    std::vector<quint64> radix(all.size());
    // The product of the radices bounds the number of distinct keys; it is formed in long double
    // so a product beyond the range of quint64 is caught before any key is built.
    long double product = 1;
    for (size_t i = 0; i < all.size(); ++i) {
        // A dimension with no members still counts as radix 1, so it cannot zero the product; with
        // 3, 4 and 5 members the product is 60.
        radix[i] = std::max<quint64>(1, mDimensions[size_t(all[i])].members.size());
        product *= radix[i];
    }
    if (product > 9.0e18L)
        fail(QStringLiteral("Combinações demais entre as dimensões."));
    // Dense keys index a slot table directly, -1 meaning no group yet; larger key spaces go
    // through the hash from key to group.
    const bool dense = product <= kDenseGroupLimit;
    std::vector<qint32> denseSlots(dense ? size_t(product) : 0, -1);
    QHash<quint64, qint32> hashed;

    const size_t fieldCount = mFields.size();
    mGroupRowPath.clear();
    mGroupColumnPath.clear();
    mGroupAcc.clear();
    std::vector<const CodeColumn *> codes(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        codes[i] = &mDimensions[size_t(all[i])].codes;
    // Only filtered dimensions are listed, so rows are tested against no filter when none is set.
    std::vector<const std::vector<bool> *> filters;
    std::vector<const CodeColumn *> filterCodes;
    if (anyFilter) {
        for (size_t d = 0; d < mDimensions.size(); ++d) {
            if (!mAllowed[d].empty()) {
                filters.push_back(&mAllowed[d]);
                filterCodes.push_back(&mDimensions[d].codes);
            }
        }
    }

    // A new group remembers the members of its row and column paths; groupRows counts the rows
    // of each group.
    std::vector<qint32> groupRows;
    // A group's index is its position in mGroupRowPath, and its paths come from the codes of the
    // first row that reaches it. Growing groupRows can move its storage, which is why the callers
    // reload rowsOf after each call.
    const auto addGroup = [&](size_t r) {
        const qint32 g = qint32(mGroupRowPath.size());
        QVector<quint32> rowPath, columnPath;
        for (size_t i = 0; i < dims[0].size(); ++i)
            rowPath << codes[i]->at(r);
        for (size_t i = dims[0].size(); i < all.size(); ++i)
            columnPath << codes[i]->at(r);
        mGroupRowPath.push_back(std::move(rowPath));
        mGroupColumnPath.push_back(std::move(columnPath));
        groupRows.push_back(0);
        return g;
    };

    // The rows in blocks that stay in the processor's cache: the packed key of each row, one
    // dimension at a time (in 32 bits where the keys index the dense slots), then its group (rows
    // the member filters drop get none).
    const size_t rows = size_t(mRowCount);
    mRowGroups.resize(rows);
    constexpr size_t kBlock = 2048;
    const auto groupRowsIn = [&](auto *keys) {
        using Key = std::remove_pointer_t<decltype(keys)>;
        qint32 *const slots = denseSlots.data();
        for (size_t first = 0; first < rows; first += kBlock) {
            const size_t count = std::min(kBlock, rows - first);
            qint32 *groups = mRowGroups.data() + first;
            // Keys are reset for each block because mixInto adds each dimension's code into them.
            std::fill(keys, keys + count, Key(0));
            for (size_t i = 0; i < all.size(); ++i)
                codes[i]->mixInto(keys, first, count, Key(radix[i]));
            // Zero marks a kept row; a row any filter rejects is left negative, which the loop
            // below skips and which stays in mRowGroups as "no group".
            std::fill(groups, groups + count, 0);
            for (size_t f = 0; f < filters.size(); ++f)
                filterCodes[f]->dropUnless(*filters[f], groups, first, count);
            qint32 *rowsOf = groupRows.data();
            for (size_t i = 0; i < count; ++i) {
                if (groups[i] < 0)
                    continue;
                qint32 g;
                if constexpr (std::is_same_v<Key, quint32>) {
                    g = slots[keys[i]];
                    if (g < 0) [[unlikely]] {
                        g = slots[keys[i]] = addGroup(first + i);
                        rowsOf = groupRows.data();
                    }
                } else {
                    const auto it = hashed.constFind(keys[i]);
                    if (it == hashed.constEnd()) {
                        g = addGroup(first + i);
                        hashed.insert(keys[i], g);
                        rowsOf = groupRows.data();
                    } else {
                        g = *it;
                    }
                }
                groups[i] = g;
                ++rowsOf[g];
            }
        }
    };
    // Dense keys are below kDenseGroupLimit, so they fit the 32-bit keys chosen for the dense
    // case.
    static_assert(kDenseGroupLimit <= std::numeric_limits<quint32>::max());
    if (dense) {
        quint32 keys[kBlock];
        groupRowsIn(keys);
    } else {
        quint64 keys[kBlock];
        groupRowsIn(keys);
    }
    const size_t groupCount = mGroupRowPath.size();
    // Accumulators are laid out group-major: field f of group g sits at g * fieldCount + f, which
    // is why acc below starts at offset f and steps by fieldCount.
    mGroupAcc.assign(groupCount * fieldCount, Acc{});

    // Each field on its own, with its aggregation chosen once. The loop is written out for rows
    // dropped or not, so that the common case (no member filter) tests nothing but the group. A
    // field with nulls visits only the rows where it has a value (the clear bits of its null
    // map); one without takes its count of rows from its group's.
    const qint32 *rowGroup = mRowGroups.data();
    for (size_t f = 0; f < fieldCount; ++f) {
        const SourceField &field = mFields[f];
        Acc *acc = mGroupAcc.data() + f;
        const bool nulls = field.anyNull;
        const auto each = [&](auto &&add) {
            const auto run = [&](auto dropped) {
                const auto take = [&](size_t r) {
                    const qint32 g = rowGroup[r];
                    if constexpr (decltype(dropped)::value) {
                        if (g < 0)
                            return;
                    }
                    add(acc[size_t(g) * fieldCount], r);
                };
                if (!nulls) {
                    for (size_t r = 0; r < rows; ++r)
                        take(r);
                    return;
                }
                // A set bit in the null map marks a null, so the inverse marks rows with a value.
                // The last word is masked to the rows left: with 70 rows, word 1 keeps the low 6
                // bits. countr_zero gives the lowest present row, and present &= present - 1
                // clears it.
                for (size_t w = 0; w * 64 < rows; ++w) {
                    quint64 present = ~field.nulls[w];
                    if (const size_t left = rows - w * 64; left < 64)
                        present &= (quint64(1) << left) - 1;
                    for (; present != 0; present &= present - 1)
                        take(w * 64 + size_t(std::countr_zero(present)));
                }
            };
            // The filter test is chosen once per field, so rows without a filter run the loop that
            // never tests for a dropped row.
            anyFilter ? run(std::true_type{}) : run(std::false_type{});
        };
        // Empty value vectors become null pointers, and which pointer is set picks the adder
        // below.
        const qint64 *units = field.units.empty() ? nullptr : field.units.data();
        const double *reals = field.reals.empty() ? nullptr : field.reals.data();
        switch (field.aggregation) {
        case Aggregation::Sum:
        case Aggregation::Count: {
            // A count reads no values, a sum the field's own (a field without values counts).
            if (field.aggregation == Aggregation::Count)
                units = nullptr, reals = nullptr;
            // With nulls only rows holding a value are visited, so each visit raises n itself.
            if (nulls) {
                if (units)
                    each([&](Acc &a, size_t r) { a.i += units[r], ++a.n; });
                else if (reals)
                    each([&](Acc &a, size_t r) { a.d += reals[r], ++a.n; });
                else
                    each([&](Acc &a, size_t) { ++a.n; });
                break;
            }
            if (units)
                each([&](Acc &a, size_t r) { a.i += units[r]; });
            else if (reals)
                each([&](Acc &a, size_t r) { a.d += reals[r]; });
            // Without nulls every row of a group has a value, so n is the group's row count; a
            // Count field without nulls runs no row loop at all.
            for (size_t g = 0; g < groupCount; ++g)
                acc[g * fieldCount].n = groupRows[g];
            break;
        }
        case Aggregation::Minimum:
        case Aggregation::Maximum: {
            const bool low = field.aggregation == Aggregation::Minimum;
            if (units)
                each([&](Acc &a, size_t r) {
                    const qint64 v = units[r];
                    if (a.n == 0 || (low ? v < a.i : v > a.i))
                        a.i = v;
                    ++a.n;
                });
            else if (reals)
                each([&](Acc &a, size_t r) {
                    const double v = reals[r];
                    if (a.n == 0 || (low ? v < a.d : v > a.d))
                        a.d = v;
                    ++a.n;
                });
            else
                each([&](Acc &a, size_t) { ++a.n; });
            break;
        }
        }
    }
}

// Returns the child of node holding member, scanning the node's children and appending a new node
// one level deeper when none matches.
int Cube::Tree::child(int node, quint32 member)
{
    // Children are appended and sorted once the tree is complete.
    for (int k : nodes[size_t(node)].children)
        if (nodes[size_t(k)].member == member)
            return k;
    Node n;
    n.parent = node;
    n.depth = nodes[size_t(node)].depth + 1;
    n.member = member;
    nodes.push_back(n);
    const int index = int(nodes.size()) - 1;
    nodes[size_t(node)].children.push_back(index);
    return index;
}

// Rebuilds both trees from the groups keepGroups marks (non-zero), links each kept group to its
// leaf on each axis, then merges the group's accumulators into every cell that pairs a node on its
// row chain with a node on its column chain. A cell therefore holds the rollup of all groups below
// both of its nodes.
void Cube::buildCells(const std::vector<char> &keepGroups)
{
    // Node 0 is the root every path starts from; the trees are rebuilt from their own dimension
    // lists.
    for (Tree &t : mTrees)
        t.reset(t.dims);
    const size_t groups = mGroupRowPath.size();
    mGroupRow.assign(groups, -1);
    mGroupColumn.assign(groups, -1);
    // Child lookup while building: (parent, member) → node.
    for (int axis = 0; axis < 2; ++axis) {
        Tree &t = mTrees[axis];
        // The key packs the parent node in the high 32 bits and the member code in the low 32, so
        // finding a child is one hash lookup instead of a scan of the children.
        QHash<quint64, int> index;
        auto &paths = axis == 0 ? mGroupRowPath : mGroupColumnPath;
        auto &leaves = axis == 0 ? mGroupRow : mGroupColumn;
        for (size_t g = 0; g < groups; ++g) {
            if (!keepGroups[g])
                continue;
            int node = 0;
            for (quint32 m : paths[g]) {
                const quint64 key = (quint64(quint32(node)) << 32) | m;
                auto it = index.constFind(key);
                if (it == index.constEnd()) {
                    Node n;
                    n.parent = node;
                    n.depth = t.nodes[size_t(node)].depth + 1;
                    n.member = m;
                    t.nodes.push_back(n);
                    const int created = int(t.nodes.size()) - 1;
                    t.nodes[size_t(node)].children.push_back(created);
                    it = index.insert(key, created);
                }
                node = *it;
            }
            // Groups that are not kept keep -1 as their leaf.
            leaves[g] = node;
        }
        // Only the children lists are sorted by member code, after all nodes exist, so the node
        // indices stored in leaves stay valid.
        for (Node &n : t.nodes)
            std::sort(n.children.begin(), n.children.end(),
                      [&t](int a, int b) { return t.nodes[size_t(a)].member < t.nodes[size_t(b)].member; });
    }

    const size_t rowNodes = mTrees[0].nodes.size();
    mColumnNodes = mTrees[1].nodes.size();
    // A cell's key is rowNode * mColumnNodes + columnNode: with 10 column nodes, row node 3 and
    // column node 7 give key 37. Small grids index a table by it, larger ones use the hash.
    mDenseCells = rowNodes * mColumnNodes <= kDenseCellLimit;
    mCellIndex.clear();
    mCellHash.clear();
    if (mDenseCells)
        mCellIndex.assign(rowNodes * mColumnNodes, -1);
    const size_t fieldCount = mFields.size();
    mCellAcc.clear();
    std::vector<int> rowChain, columnChain;
    for (size_t g = 0; g < groups; ++g) {
        if (!keepGroups[g])
            continue;
        rowChain.clear();
        // The chain runs from the leaf up through every ancestor and stops once a parent index is
        // negative, so it takes in node 0, the grand-total level.
        for (int n = mGroupRow[g]; n >= 0; n = mTrees[0].nodes[size_t(n)].parent)
            rowChain.push_back(n);
        columnChain.clear();
        for (int n = mGroupColumn[g]; n >= 0; n = mTrees[1].nodes[size_t(n)].parent)
            columnChain.push_back(n);
        const Acc *from = &mGroupAcc[g * fieldCount];
        // Each group feeds every pairing of its chains: a row chain of 3 nodes and a column chain
        // of 2 touch 6 cells, the (0, 0) total among them.
        for (int r : rowChain) {
            for (int c : columnChain) {
                const quint64 key = quint64(r) * mColumnNodes + quint64(c);
                qint32 cell;
                if (mDenseCells) {
                    cell = mCellIndex[size_t(key)];
                } else {
                    const auto it = mCellHash.constFind(key);
                    cell = it == mCellHash.constEnd() ? -1 : *it;
                }
                if (cell < 0) {
                    // A new cell's index is the number of cells so far; with no fields mCellAcc
                    // never grows, so every cell gets index 0.
                    cell = qint32(mCellAcc.size() / std::max<size_t>(1, fieldCount));
                    if (fieldCount == 0)
                        cell = 0;
                    if (mDenseCells)
                        mCellIndex[size_t(key)] = cell;
                    else
                        mCellHash.insert(key, cell);
                    mCellAcc.resize(mCellAcc.size() + fieldCount);
                }
                Acc *into = &mCellAcc[size_t(cell) * fieldCount];
                // Each field merges with its own aggregation, so a cell's n adds up the counts of
                // all groups below it.
                for (size_t f = 0; f < fieldCount; ++f)
                    merge(into[f], from[f], mFields[f].aggregation);
            }
        }
    }
}

} // namespace Pivot
