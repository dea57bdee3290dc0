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
    if (from.n == 0)
        return;
    switch (aggregation) {
    case Aggregation::Sum:
        into.i += from.i;
        into.d += from.d;
        break;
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

void Cube::group()
{
    std::vector<int> dims[2];
    for (int d : dimensionsIn(Placement::Rows))
        dims[0].push_back(d);
    for (int d : dimensionsIn(Placement::Columns))
        dims[1].push_back(d);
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
        mAllowed[d] = std::move(allowed);
    }

    std::vector<int> all = dims[0];
    all.insert(all.end(), dims[1].begin(), dims[1].end());
    std::vector<quint64> radix(all.size());
    long double product = 1;
    for (size_t i = 0; i < all.size(); ++i) {
        radix[i] = std::max<quint64>(1, mDimensions[size_t(all[i])].members.size());
        product *= radix[i];
    }
    if (product > 9.0e18L)
        fail(QStringLiteral("Combinações demais entre as dimensões."));
    const bool dense = product <= kDenseGroupLimit;
    std::vector<qint32> slots(dense ? size_t(product) : 0, -1);
    QHash<quint64, qint32> hashed;

    const size_t fieldCount = mFields.size();
    mGroupRowPath.clear();
    mGroupColumnPath.clear();
    mGroupAcc.clear();
    std::vector<const CodeColumn *> codes(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        codes[i] = &mDimensions[size_t(all[i])].codes;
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

    // The packed key of every row, one dimension at a time; rows the member filters drop get
    // no group.
    const size_t rows = size_t(mRowCount);
    mRowKeys.assign(rows, 0);
    for (size_t i = 0; i < all.size(); ++i)
        codes[i]->mixInto(mRowKeys, radix[i]);
    mRowGroups.assign(rows, 0);
    for (size_t f = 0; f < filters.size(); ++f)
        filterCodes[f]->dropUnless(*filters[f], mRowGroups);
    // A new group remembers the members of its row and column paths.
    const auto addGroup = [&](size_t r) {
        const qint32 g = qint32(mGroupRowPath.size());
        QVector<quint32> rowPath, columnPath;
        for (size_t i = 0; i < dims[0].size(); ++i)
            rowPath << codes[i]->at(r);
        for (size_t i = dims[0].size(); i < all.size(); ++i)
            columnPath << codes[i]->at(r);
        mGroupRowPath.push_back(std::move(rowPath));
        mGroupColumnPath.push_back(std::move(columnPath));
        return g;
    };
    // Dense and hashed keys in loops of their own, so that the row loop tests neither.
    if (dense) {
        for (size_t r = 0; r < rows; ++r) {
            if (mRowGroups[r] < 0)
                continue;
            qint32 &slot = slots[size_t(mRowKeys[r])];
            if (slot < 0)
                slot = addGroup(r);
            mRowGroups[r] = slot;
        }
    } else {
        for (size_t r = 0; r < rows; ++r) {
            if (mRowGroups[r] < 0)
                continue;
            const quint64 key = mRowKeys[r];
            const auto it = hashed.constFind(key);
            qint32 g;
            if (it == hashed.constEnd()) {
                g = addGroup(r);
                hashed.insert(key, g);
            } else {
                g = *it;
            }
            mRowGroups[r] = g;
        }
    }
    mGroupAcc.assign(mGroupRowPath.size() * fieldCount, Acc{});

    // Each field on its own, with its aggregation chosen once.
    for (size_t f = 0; f < fieldCount; ++f) {
        const SourceField &field = mFields[f];
        Acc *acc = mGroupAcc.data() + f;
        const bool nulls = field.anyNull;
        // The loop is written out for each case of dropped rows and nulls, so that the common
        // case (no member filter, no null) tests nothing but the group.
        auto each = [&](auto &&add) {
            const auto run = [&](auto dropped, auto withNulls) {
                for (size_t r = 0; r < rows; ++r) {
                    const qint32 g = mRowGroups[r];
                    if constexpr (decltype(dropped)::value) {
                        if (g < 0)
                            continue;
                    }
                    if constexpr (decltype(withNulls)::value) {
                        if (field.isNull(r))
                            continue;
                    }
                    Acc &a = acc[size_t(g) * fieldCount];
                    add(a, r);
                    ++a.n;
                }
            };
            if (anyFilter)
                nulls ? run(std::true_type{}, std::true_type{}) : run(std::true_type{}, std::false_type{});
            else
                nulls ? run(std::false_type{}, std::true_type{}) : run(std::false_type{}, std::false_type{});
        };
        const bool exact = !field.units.empty();
        const bool real = !field.reals.empty();
        switch (field.aggregation) {
        case Aggregation::Sum:
            if (exact)
                each([&](Acc &a, size_t r) { a.i += field.units[r]; });
            else if (real)
                each([&](Acc &a, size_t r) { a.d += field.reals[r]; });
            else
                each([](Acc &, size_t) {});
            break;
        case Aggregation::Count:
            each([](Acc &, size_t) {});
            break;
        case Aggregation::Minimum:
        case Aggregation::Maximum: {
            const bool low = field.aggregation == Aggregation::Minimum;
            if (exact)
                each([&](Acc &a, size_t r) {
                    const qint64 v = field.units[r];
                    if (a.n == 0 || (low ? v < a.i : v > a.i))
                        a.i = v;
                });
            else if (real)
                each([&](Acc &a, size_t r) {
                    const double v = field.reals[r];
                    if (a.n == 0 || (low ? v < a.d : v > a.d))
                        a.d = v;
                });
            else
                each([](Acc &, size_t) {});
            break;
        }
        }
    }
}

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

void Cube::buildCells(const std::vector<char> &keepGroups)
{
    for (Tree &t : mTrees)
        t.reset(t.dims);
    const size_t groups = mGroupRowPath.size();
    mGroupRow.assign(groups, -1);
    mGroupColumn.assign(groups, -1);
    // Child lookup while building: (parent, member) → node.
    for (int axis = 0; axis < 2; ++axis) {
        Tree &t = mTrees[axis];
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
            leaves[g] = node;
        }
        for (Node &n : t.nodes)
            std::sort(n.children.begin(), n.children.end(),
                      [&t](int a, int b) { return t.nodes[size_t(a)].member < t.nodes[size_t(b)].member; });
    }

    const size_t rowNodes = mTrees[0].nodes.size();
    mColumnNodes = mTrees[1].nodes.size();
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
        for (int n = mGroupRow[g]; n >= 0; n = mTrees[0].nodes[size_t(n)].parent)
            rowChain.push_back(n);
        columnChain.clear();
        for (int n = mGroupColumn[g]; n >= 0; n = mTrees[1].nodes[size_t(n)].parent)
            columnChain.push_back(n);
        const Acc *from = &mGroupAcc[g * fieldCount];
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
                for (size_t f = 0; f < fieldCount; ++f)
                    merge(into[f], from[f], mFields[f].aggregation);
            }
        }
    }
}

} // namespace Pivot
