// What a stored layout keeps and restores, and opening a cube over another cube's copy.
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

// ---- stored layouts ------------------------------------------------------------------------------------

void Cube::setAreaOrder(const std::vector<int> &order)
{
    // Accepts the order only if it is a permutation of every dimension index: a sorted copy must
    // equal 0..n-1. With three dimensions, {2,0,1} sorts to {0,1,2} and passes, while {0,0,1},
    // {0,1} or {0,1,3} fail.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(mDimensions.size());
    std::iota(all.begin(), all.end(), 0);
    if (sorted != all)
        fail(QStringLiteral("Ordem de dimensões inválida."));
    // The order is stored only after the check, and the view is recomputed only while the cube is
    // open.
    mOrder = order;
    if (mOpen)
        recompute();
}

// Turns each open/closed flag recorded for the axis into a path of member values, one per level,
// read through the dimensions of the axis tree. A recorded path longer than the tree's dimensions
// is skipped. A code past its dimension's members gives a null QVariant at that level. The list
// follows QHash iteration order.
QList<Cube::MemberState> Cube::memberStates(Axis axis) const
{
    QList<MemberState> out;
    const std::vector<int> &dims = mTrees[int(axis)].dims;
    for (auto it = mOpenState[int(axis)].constBegin(); it != mOpenState[int(axis)].constEnd(); ++it) {
        const QVector<quint32> &codes = it.key();
        if (codes.size() > qsizetype(dims.size()))
            continue;
        MemberState state;
        state.open = it.value();
        for (qsizetype level = 0; level < codes.size(); ++level) {
            const Dimension &d = mDimensions[size_t(dims[size_t(level)])];
            state.path << (codes[level] < d.members.size() ? d.members[codes[level]].value : QVariant());
        }
        out << state;
    }
    return out;
}

// The inverse of memberStates: the whole recorded state of the axis is replaced. Each path's
// values are matched back to member codes through the dimensions placed on that axis, where Rows
// maps to Placement::Rows and any other axis to Placement::Columns. Empty paths and paths longer
// than the axis's dimensions are dropped.
void Cube::setMemberStates(Axis axis, int depth, const QList<MemberState> &states)
{
    const QList<int> dims = dimensionsIn(axis == Axis::Rows ? Placement::Rows : Placement::Columns);
    mDepth[int(axis)] = depth;
    QHash<QVector<quint32>, bool> &open = mOpenState[int(axis)];
    open.clear();
    for (const MemberState &state : states) {
        if (state.path.isEmpty() || state.path.size() > dims.size())
            continue;
        QVector<quint32> codes;
        for (qsizetype level = 0; level < state.path.size(); ++level) {
            const QVariant &value = state.path[level];
            const std::vector<Member> &members = mDimensions[size_t(dims[level])].members;
            // A null value matches only a null member. A non-null value matches the first member
            // that compares equal as a QVariant, found by linear search.
            const auto found = std::find_if(members.begin(), members.end(), [&](const Member &m) {
                return m.value.isNull() ? value.isNull() : !value.isNull() && m.value == value;
            });
            if (found == members.end())
                break;
            codes << quint32(found - members.begin());
        }
        // A path is kept only when every level was matched. A value missing at any level drops the
        // whole path, not just its tail.
        if (codes.size() == state.path.size())
            open.insert(codes, state.open);
    }
    // Closed cubes only record the states. With a value filter set, the whole view is recomputed;
    // otherwise only the positions are rebuilt.
    if (!mOpen)
        return;
    if (mValueFilter)
        recompute();
    else
        buildPositions();
}

// Only base dimensions (sourceDimension < 0) can match, so derived date parts never answer for a
// column. The match ignores case and the first hit wins.
const Dimension *Cube::baseDimensionOfColumn(const QString &column) const
{
    for (const Dimension &d : mDimensions)
        if (d.sourceDimension < 0 && d.sourceColumn.compare(column, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// A field is matched by its column, or by its name when the column is empty, ignoring case. The
// first hit wins.
const SourceField *Cube::fieldOfColumn(const QString &column) const
{
    for (const SourceField &f : mFields)
        if ((f.column.isEmpty() ? f.name : f.column).compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

bool Cube::holdsDimensionColumn(const QString &column) const
{
    return baseDimensionOfColumn(column) != nullptr;
}

bool Cube::holdsFieldColumn(const QString &column) const
{
    return fieldOfColumn(column) != nullptr;
}

namespace {

// Member codes and dimension indexes are written as plain JSON numbers, in path order.
QJsonObject keyJson(const QVector<quint32> &path, const std::vector<int> &dims, bool subtotal, const QString &fact)
{
    QJsonArray p, d;
    for (quint32 code : path)
        p.append(qint64(code));
    for (int dim : dims)
        d.append(dim);
    return QJsonObject{{QStringLiteral("path"), p}, {QStringLiteral("dims"), d},
                       {QStringLiteral("subtotal"), subtotal}, {QStringLiteral("fact"), fact}};
}

} // namespace

// A sort or filter that is not set is left out of the object, and restoreSortsAndFilter treats a
// missing key as unset.
QJsonObject Cube::sortsAndFilterJson() const
{
    QJsonObject out{{QStringLiteral("sortDescending"), mSortDescending}};
    if (mRowSort)
        out.insert(QStringLiteral("rowSort"), keyJson(mRowSort->path, mRowSort->dims, mRowSort->subtotal, mRowSort->fact));
    if (mColumnSort)
        out.insert(QStringLiteral("columnSort"),
                   keyJson(mColumnSort->path, mColumnSort->dims, mColumnSort->subtotal, mColumnSort->fact));
    if (mValueFilter) {
        const Key &k = mValueFilter->column;
        out.insert(QStringLiteral("valueFilter"),
                   QJsonObject{{QStringLiteral("column"), keyJson(k.path, k.dims, k.subtotal, k.fact)},
                               {QStringLiteral("value"), mValueFilter->value},
                               {QStringLiteral("operator"), mValueFilter->op}});
    }
    return out;
}

// All three settings are cleared before reading, so a key absent from the object leaves that
// setting unset rather than keeping its old value. A key whose value is not an object, has a
// non-numeric or negative code, or has a dimension index outside 0..dimensionCount()-1 is rejected
// as unreadable.
void Cube::restoreSortsAndFilter(const QJsonObject &object)
{
    auto keyOfJson = [this](const QJsonValue &value) {
        if (!value.isObject())
            fail(QStringLiteral("Ordenação ou filtro ilegível."));
        const QJsonObject o = value.toObject();
        Key k;
        for (const QJsonValue &code : o.value(QStringLiteral("path")).toArray()) {
            if (!code.isDouble() || code.toDouble() < 0)
                fail(QStringLiteral("Ordenação ou filtro ilegível."));
            k.path.append(quint32(code.toInteger()));
        }
        for (const QJsonValue &dim : o.value(QStringLiteral("dims")).toArray()) {
            // A missing, non-numeric or fractional entry reads as -1 and is rejected.
            const int d = dim.toInt(-1);
            if (d < 0 || d >= dimensionCount())
                fail(QStringLiteral("Ordenação ou filtro ilegível."));
            k.dims.push_back(d);
        }
        k.subtotal = o.value(QStringLiteral("subtotal")).toBool();
        k.fact = o.value(QStringLiteral("fact")).toString();
        return k;
    };
    mSortDescending = object.value(QStringLiteral("sortDescending")).toBool();
    mRowSort.reset();
    mColumnSort.reset();
    mValueFilter.reset();
    if (object.contains(QStringLiteral("rowSort")))
        mRowSort = keyOfJson(object.value(QStringLiteral("rowSort")));
    if (object.contains(QStringLiteral("columnSort")))
        mColumnSort = keyOfJson(object.value(QStringLiteral("columnSort")));
    if (object.contains(QStringLiteral("valueFilter"))) {
        // A valueFilter entry that is not an object reads as an empty object. Its missing column
        // then fails in keyOfJson. A missing value reads as 0, and a missing operator as 0.
        const QJsonObject f = object.value(QStringLiteral("valueFilter")).toObject();
        mValueFilter = ValueFilter{keyOfJson(f.value(QStringLiteral("column"))), f.value(QStringLiteral("value")).toDouble(),
                                   f.value(QStringLiteral("operator")).toInt()};
    }
    if (mOpen)
        recompute();
}

// Fills this cube's dimensions and fields from an open cube's data, matched by column, then
// recomputes. The source must be open.
void Cube::openFrom(const Cube &data)
{
    if (!data.mOpen)
        fail(QStringLiteral("O cubo de origem não tem dados."));
    // Every column is looked up before anything is copied, so a missing one leaves this cube as it was.
    std::vector<const Dimension *> dimensionSources(mDimensions.size(), nullptr);
    for (size_t i = 0; i < mDimensions.size(); ++i) {
        const Dimension &d = mDimensions[i];
        // A derived date part takes the source's derived dimension with the same part and column.
        // The loop does not stop, so the last such dimension wins. Having none is not an error:
        // the part is derived below instead.
        if (d.sourceDimension >= 0) {
            // A date part the other cube already derived from the same column is taken as it is.
            for (const Dimension &other : data.mDimensions)
                if (other.sourceDimension >= 0 && other.part == d.part
                    && other.sourceColumn.compare(d.sourceColumn, Qt::CaseInsensitive) == 0)
                    dimensionSources[i] = &other;
            continue;
        }
        dimensionSources[i] = data.baseDimensionOfColumn(d.sourceColumn);
        if (!dimensionSources[i])
            fail(QStringLiteral("A coluna \"%1\" não existe no conjunto de dados.").arg(d.sourceColumn));
    }
    std::vector<const SourceField *> fieldSources(mFields.size(), nullptr);
    for (size_t i = 0; i < mFields.size(); ++i) {
        const SourceField &f = mFields[i];
        const QString column = f.column.isEmpty() ? f.name : f.column;
        fieldSources[i] = data.fieldOfColumn(column);
        if (!fieldSources[i])
            fail(QStringLiteral("A coluna \"%1\" não existe no conjunto de dados.").arg(column));
    }
    // The cube is marked closed while its members, codes and field data are being replaced, and
    // reopened only once all are in place.
    mOpen = false;
    mRowCount = data.mRowCount;
    for (size_t i = 0; i < mDimensions.size(); ++i) {
        if (const Dimension *source = dimensionSources[i]) {
            mDimensions[i].members = source->members;
            mDimensions[i].codes = source->codes;
        }
    }
    // Date parts with no counterpart in the source are derived only after every copied dimension
    // has received its members and codes.
    for (size_t i = 0; i < mDimensions.size(); ++i)
        if (mDimensions[i].sourceDimension >= 0 && !dimensionSources[i])
            deriveDatePart(mDimensions[i]);
    // Every entry of fieldSources is non-null here, since a missing field failed above before
    // anything was copied.
    for (size_t i = 0; i < mFields.size(); ++i) {
        SourceField &f = mFields[i];
        const SourceField &source = *fieldSources[i];
        f.exact = source.exact;
        f.units = source.units;
        f.reals = source.reals;
        f.nulls = source.nulls;
        f.anyNull = source.anyNull;
    }
    mOpen = true;
    recompute();
}

} // namespace Pivot
