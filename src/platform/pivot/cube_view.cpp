// The view as the grid reads it: captions, member paths, cell values and texts, finding positions.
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

// ---- the view ------------------------------------------------------------------------------------------

QString Cube::memberCaption(int dim, quint32 member) const
{
    // A member code out of range gives an empty caption.
    const Dimension &d = mDimensions[size_t(dim)];
    return member < d.members.size() ? d.members[member].caption : QString();
}

// A grand-total position has "Total" at level 0 and nothing at any other level. Levels outside the
// node's depth are empty. A subtotal puts "Total " before its deepest member, so a subtotal of
// North reads "Total North".
QString Cube::caption(Axis axis, int position, int level) const
{
    const auto &positions = axis == Axis::Rows ? mRowPositions : mColumnPositions;
    const Position &p = positions[size_t(position)];
    const Tree &t = mTrees[int(axis)];
    if (p.kind == PositionKind::Total)
        return level == 0 ? QStringLiteral("Total") : QString();
    const int depth = t.nodes[size_t(p.node)].depth;
    if (level < 0 || level >= depth)
        return QString();
    const QString text = memberCaption(t.dims[size_t(level)], t.memberOnPath(p.node, level));
    if (p.kind == PositionKind::Subtotal && level == depth - 1)
        return QStringLiteral("Total ") + text;
    return text;
}

// Returns -1 for a level outside the position node's depth.
int Cube::memberAt(Axis axis, int position, int level) const
{
    const auto &positions = axis == Axis::Rows ? mRowPositions : mColumnPositions;
    const Tree &t = mTrees[int(axis)];
    const int node = positions[size_t(position)].node;
    return level >= 0 && level < t.nodes[size_t(node)].depth ? int(t.memberOnPath(node, level)) : -1;
}

QVector<quint32> Cube::memberPath(Axis axis, int position) const
{
    const auto &positions = axis == Axis::Rows ? mRowPositions : mColumnPositions;
    return pathOf(axis, positions[size_t(position)].node);
}

// The column position gives both the fact and the column node; the row position gives only the row
// node.
CellValue Cube::cell(int row, int column) const
{
    const Position &r = mRowPositions[size_t(row)];
    const Position &c = mColumnPositions[size_t(column)];
    return factValue(c.fact, r.node, c.node);
}

// The fact's own format wins. A stored fact counting rows shows whole numbers, and every other
// fact shows two decimals.
QString Cube::effectiveFormat(int f) const
{
    const Fact &fact = mFacts[size_t(f)];
    if (!fact.format.isEmpty())
        return fact.format;
    if (!fact.calculated) {
        const int field = fieldOfFact(f);
        if (field >= 0 && mFields[size_t(field)].aggregation == Aggregation::Count)
            return QStringLiteral("#,##0");
    }
    return QStringLiteral("#,##0.00");
}

QString Cube::formatValue(const CellValue &value, int f) const
{
    if (!value.present)
        return QString();
    const QString format = effectiveFormat(f);
    // Exact values are held in units of 1/10000, hence the 4 decimals passed.
    if (value.exact)
        return Vb::formatFixedPoint(value.units, 4, format);
    return Vb::format(value.real, format);
}

QString Cube::cellText(int row, int column) const
{
    return formatValue(cell(row, column), mColumnPositions[size_t(column)].fact);
}

// The source column of each level: the row tree's levels first, then the column tree's, each down
// to its position node's depth.
QStringList Cube::drillPath(int row, int column) const
{
    QStringList out;
    const Position &r = mRowPositions[size_t(row)];
    const Position &c = mColumnPositions[size_t(column)];
    for (int level = 0; level < mTrees[0].nodes[size_t(r.node)].depth; ++level)
        out << mDimensions[size_t(mTrees[0].dims[size_t(level)])].sourceColumn;
    for (int level = 0; level < mTrees[1].nodes[size_t(c.node)].depth; ++level)
        out << mDimensions[size_t(mTrees[1].dims[size_t(level)])].sourceColumn;
    return out;
}

// An empty caption list matches only the grand total. Otherwise the position must be a subtotal
// exactly when subtotal is set, and must not be the total. Its captions must equal the given ones
// level by level, case included.
bool Cube::positionNamed(Axis axis, const Position &p, const QStringList &captions, bool subtotal) const
{
    if (captions.isEmpty())
        return p.kind == PositionKind::Total;
    if ((p.kind == PositionKind::Subtotal) != subtotal || p.kind == PositionKind::Total)
        return false;
    const QVector<quint32> path = pathOf(axis, p.node);
    if (path.size() != captions.size())
        return false;
    const std::vector<int> &dims = axisDimensions(axis);
    for (int level = 0; level < path.size(); ++level)
        if (memberCaption(dims[size_t(level)], path[level]) != captions[level])
            return false;
    return true;
}

// Returns the first matching row position by linear search, or -1.
int Cube::findRow(const QStringList &captions, bool subtotal) const
{
    for (int i = 0; i < rowCount(); ++i)
        if (positionNamed(Axis::Rows, mRowPositions[size_t(i)], captions, subtotal))
            return i;
    return -1;
}

// The fact name must match exactly, case included. Returns the first matching column, or -1.
int Cube::findColumn(const QStringList &captions, const QString &factName, bool subtotal) const
{
    for (int i = 0; i < columnCount(); ++i) {
        const Position &p = mColumnPositions[size_t(i)];
        if (mFacts[size_t(p.fact)].name == factName && positionNamed(Axis::Columns, p, captions, subtotal))
            return i;
    }
    return -1;
}

} // namespace Pivot
