// The value of a fact in a cell: stored, or a calculated fact worked out from its operands; and
// the row reader that walks the whole grid.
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

// The cell key is rowNode × mColumnNodes + columnNode, computed in 64 bits so that the product
// cannot overflow. With 3 column nodes, row node 2 and column node 1 give key 7. Dense storage
// keeps -1 for an empty slot; sparse storage holds only the cells present.
Q_ALWAYS_INLINE bool Cube::cellExists(int rowNode, int columnNode) const
{
    if (rowNode < 0 || columnNode < 0)
        return false;
    const quint64 key = quint64(rowNode) * mColumnNodes + quint64(columnNode);
    if (mDenseCells)
        return key < mCellIndex.size() && mCellIndex[size_t(key)] >= 0;
    return mCellHash.contains(key);
}

// Returns the first of the cell's mFields.size() accumulators, one per stored field. The cell
// index is multiplied by the field count: cell 5 with 3 fields starts at entry 15. Returns null
// when there are no fields or no cell.
Q_ALWAYS_INLINE const Cube::Acc *Cube::cellAcc(int rowNode, int columnNode) const
{
    if (rowNode < 0 || columnNode < 0 || mFields.empty())
        return nullptr;
    const quint64 key = quint64(rowNode) * mColumnNodes + quint64(columnNode);
    qint32 cell = -1;
    if (mDenseCells) {
        if (key < mCellIndex.size())
            cell = mCellIndex[size_t(key)];
    } else {
        cell = mCellHash.value(key, -1);
    }
    return cell < 0 ? nullptr : &mCellAcc[size_t(cell) * mFields.size()];
}

// Uses the link cached by resolveFactReferences while it still points at a field in range and
// link.holds accepts the names. Otherwise it falls back to a lookup by name. f must be a valid
// fact index, since mFacts is indexed before any check.
int Cube::fieldOfFact(int f) const
{
    const QString &name = mFacts[size_t(f)].sourceField;
    if (size_t(f) < mFactField.size()) {
        const NameLink &link = mFactField[size_t(f)];
        if (link.index >= 0 && size_t(link.index) < mFields.size() && link.holds(name, mFields[size_t(link.index)].name))
            return link.index;
    }
    return sourceFieldIndex(name);
}

// Same scheme per formula node: the cached link is used while it is still valid, otherwise
// resolveFact is called by name.
int Cube::operandFact(int f, int node, const QString &name) const
{
    if (size_t(f) < mOperandFact.size() && size_t(node) < mOperandFact[size_t(f)].size()) {
        const NameLink &link = mOperandFact[size_t(f)][size_t(node)];
        if (link.index >= 0 && size_t(link.index) < mFacts.size() && link.holds(name, mFacts[size_t(link.index)].name))
            return link.index;
    }
    return resolveFact(name);
}

// Rebuilds both caches sized to the current facts. A stored fact gets a link to its field. A
// calculated fact gets one link per formula node, filled only for Name nodes that resolve; every
// other entry stays default-constructed, so the lookups above fall back to names for it.
void Cube::resolveFactReferences()
{
    mFactField.assign(mFacts.size(), {});
    mOperandFact.assign(mFacts.size(), {});
    for (size_t f = 0; f < mFacts.size(); ++f) {
        const Fact &fact = mFacts[f];
        if (!fact.calculated) {
            const int field = sourceFieldIndex(fact.sourceField);
            if (field >= 0)
                mFactField[f] = {field, fact.sourceField, mFields[size_t(field)].name};
            continue;
        }
        const std::vector<Formula::Node> &nodes = fact.formula.nodes();
        std::vector<NameLink> &operands = mOperandFact[f];
        operands.assign(nodes.size(), {});
        for (size_t n = 0; n < nodes.size(); ++n) {
            if (nodes[n].op != Formula::Op::Name)
                continue;
            // Only an exact match is kept: a name matched regardless of case could come to mean
            // another fact once a fact of exactly that name is added.
            const int target = factIndex(nodes[n].name);
            if (target >= 0)
                operands[n] = {target, nodes[n].name, mFacts[size_t(target)].name};
        }
    }
}

// A Count field is always present, even with no rows, as n × 10000 in four-decimal fixed point: 3
// rows give 30000, that is 3.0000. Any other field is blank with no rows, or when the field holds
// neither units nor reals. It is exact when the field has units.
Q_ALWAYS_INLINE CellValue Cube::storedValue(int field, const Acc *acc) const
{
    CellValue v;
    if (!acc || field < 0)
        return v;
    const SourceField &sf = mFields[size_t(field)];
    const Acc &a = acc[field];
    if (sf.aggregation == Aggregation::Count) {
        v.present = true;
        v.exact = true;
        v.units = qint64(a.n) * 10000;
        return v;
    }
    if (a.n == 0 || (sf.units.empty() && sf.reals.empty()))
        return v;
    v.present = true;
    v.exact = !sf.units.empty();
    v.units = a.i;
    v.real = a.d;
    return v;
}

// The depth bound stops formulas that refer to each other, directly or in a loop, from recursing
// without end. An out-of-range fact reads as blank.
CellValue Cube::factValue(int f, int rowNode, int columnNode, int depth) const
{
    if (f < 0 || f >= factCount() || depth > kMaxFormulaDepth)
        return {};
    const Fact &fact = mFacts[size_t(f)];
    if (!fact.calculated) // no accumulators: no cell there (or no fields), a blank value
        return storedValue(fieldOfFact(f), cellAcc(rowNode, columnNode));
    // A calculated fact is blank where the cell does not exist, even though its formula may refer
    // to totals.
    if (!cellExists(rowNode, columnNode))
        return {};
    return calculatedValue(f, rowNode, columnNode, cellAcc(rowNode, columnNode), depth);
}

CellValue Cube::calculatedValue(int f, int rowNode, int columnNode, const Acc *acc, int depth) const
{
    // The operands of the formula in this cell (at the column's grand total for atTotal). A
    // stored operand of this same cell is read from the cell's accumulators, already found.
    struct CellOperands final : Formula::Operands {
        const Cube &cube;
        int fact, rowNode, columnNode, depth;
        const Acc *acc;
        CellOperands(const Cube &c, int f, int r, int col, int d, const Acc *a)
            : cube(c), fact(f), rowNode(r), columnNode(col), depth(d), acc(a)
        {
        }
        // Outside atTotal, a stored operand is read from the accumulators of this cell already
        // found, with no second lookup. Anything else goes through factValue, at row node 0 for
        // atTotal, one level deeper so that the recursion stays bounded.
        std::optional<double> value(int node, const QString &name, bool atTotal) const override
        {
            const int of = cube.operandFact(fact, node, name);
            CellValue x;
            if (!atTotal && of >= 0 && of < cube.factCount() && !cube.mFacts[size_t(of)].calculated
                && depth + 1 <= kMaxFormulaDepth)
                x = cube.storedValue(cube.fieldOfFact(of), acc);
            else
                x = cube.factValue(of, atTotal ? 0 : rowNode, columnNode, depth + 1);
            // A blank operand is passed to the formula as nullopt, and the formula decides what
            // follows from it.
            return x.present ? std::optional<double>(x.toDouble()) : std::nullopt;
        }
    };
    CellValue v;
    const std::optional<double> r =
        mFacts[size_t(f)].formula.evaluate(CellOperands(*this, f, rowNode, columnNode, depth, acc));
    if (r) {
        v.present = true;
        v.real = *r;
    }
    return v;
}

// Everything that depends only on the cube is worked out once: each field's read kind, each fact's
// plan and one plan per column position. read() then does no name lookups per cell.
Cube::RowValues::RowValues(const Cube &cube) : mCube(cube)
{
    const int facts = cube.factCount();
    // Each stored field's kind of value.
    mFields.resize(cube.mFields.size());
    for (size_t i = 0; i < cube.mFields.size(); ++i) {
        const SourceField &sf = cube.mFields[i];
        // Same order of cases as storedValue: Count comes first whatever the data, then Blank when
        // there are neither units nor reals, then Exact when there are units, otherwise Real.
        mFields[i] = sf.aggregation == Aggregation::Count          ? FieldRead::Count
                     : sf.units.empty() && sf.reals.empty()         ? FieldRead::Blank
                     : !sf.units.empty()                            ? FieldRead::Exact
                                                                    : FieldRead::Real;
    }
    // Each calculated fact's operand nodes: the field of a stored operand (kThroughFact: read
    // through factValue), and whether the whole formula is a binary operator on two of them.
    std::vector<Column> factColumns(static_cast<size_t>(facts));
    // mOperandStart holds prefix offsets: fact f's per-node fields occupy [mOperandStart[f],
    // mOperandStart[f+1]). Stored facts add nothing. For a stored fact 0 and a formula fact 1 with
    // 3 nodes, the offsets are {0, 0, 3}.
    mOperandStart.assign(size_t(facts) + 1, 0);
    for (int f = 0; f < facts; ++f) {
        const Fact &fact = cube.mFacts[size_t(f)];
        Column &plan = factColumns[size_t(f)];
        plan.fact = f;
        mOperandStart[size_t(f)] = int(mOperandFields.size());
        if (!fact.calculated) {
            plan.kind = Column::Stored;
            plan.left = cube.fieldOfFact(f);
            continue;
        }
        plan.kind = Column::Formula;
        const std::vector<Formula::Node> &nodes = fact.formula.nodes();
        for (size_t n = 0; n < nodes.size(); ++n) {
            // Non-name nodes, unresolved names and names of calculated facts stay kThroughFact.
            int field = kThroughFact;
            if (nodes[n].op == Formula::Op::Name) {
                const int of = cube.operandFact(f, int(n), nodes[n].name);
                if (of >= 0 && of < facts && !cube.mFacts[size_t(of)].calculated)
                    field = cube.fieldOfFact(of);
            }
            mOperandFields.push_back(field);
        }
        // A binary operator on two stored operands of the cell (an average, a difference) is
        // worked out straight, with the evaluator's own arithmetic.
        const int root = fact.formula.root();
        // The shortcut applies only when the root is one of the five binary operators and both
        // children are Name nodes that resolved to stored fields. Otherwise the fact stays a
        // Formula plan.
        if (root >= 0) {
            const Formula::Node &n = nodes[size_t(root)];
            const bool binary = n.op == Formula::Op::Add || n.op == Formula::Op::Subtract || n.op == Formula::Op::Multiply
                                || n.op == Formula::Op::Divide || n.op == Formula::Op::Power;
            const int *fields = mOperandFields.data() + mOperandStart[size_t(f)];
            if (binary && nodes[size_t(n.left)].op == Formula::Op::Name && nodes[size_t(n.right)].op == Formula::Op::Name
                && fields[n.left] != kThroughFact && fields[n.right] != kThroughFact) {
                plan.kind = Column::Binary;
                plan.op = n.op;
                plan.left = fields[n.left];
                plan.right = fields[n.right];
            }
        }
    }
    mOperandStart[size_t(facts)] = int(mOperandFields.size());
    mColumns.reserve(cube.mColumnPositions.size());
    // One plan per column position, in position order. A position whose fact is out of range keeps
    // a default-constructed Column and gets only its node set.
    for (const Position &p : cube.mColumnPositions) {
        Column column;
        if (p.fact >= 0 && p.fact < facts)
            column = factColumns[size_t(p.fact)];
        column.node = p.node;
        mColumns.push_back(column);
    }
}

// Gives the same result as storedValue, using the read kind worked out in the constructor.
CellValue Cube::RowValues::stored(int field, const Acc *acc) const
{
    CellValue v;
    if (!acc || field < 0)
        return v;
    const Acc &a = acc[field];
    switch (mFields[size_t(field)]) {
    case FieldRead::Count:
        v.present = true;
        v.exact = true;
        v.units = qint64(a.n) * 10000;
        return v;
    case FieldRead::Blank:
        return v;
    case FieldRead::Exact:
    case FieldRead::Real:
        if (a.n == 0)
            return v;
        v.present = true;
        v.exact = mFields[size_t(field)] == FieldRead::Exact;
        v.units = a.i;
        v.real = a.d;
        return v;
    }
    return v;
}

// out must have room for one value per column position. row must be a valid row position.
void Cube::RowValues::read(int row, CellValue *out) const
{
    const Cube &cube = mCube;
    const int rowNode = cube.mRowPositions[size_t(row)].node;
    // A calculated fact's operands in one cell of the row: a stored operand of the cell itself is
    // read from the cell's accumulators through the table; the rest as factValue reads them.
    struct RowOperands final : Formula::Operands {
        const RowValues &reader;
        const int *fieldOfNode;
        int fact, rowNode, columnNode;
        const Acc *acc;
        RowOperands(const RowValues &r, const int *table, int f, int row, int col, const Acc *a)
            : reader(r), fieldOfNode(table), fact(f), rowNode(row), columnNode(col), acc(a)
        {
        }
        std::optional<double> value(int node, const QString &name, bool atTotal) const override
        {
            // Operands of this fact's node range are read straight from the cell when stored. The
            // rest go through factValue at depth 1, as calculatedValue would call it from depth 0.
            const int field = fieldOfNode[node];
            const CellValue x = !atTotal && field != kThroughFact
                                    ? reader.stored(field, acc)
                                    : reader.mCube.factValue(reader.mCube.operandFact(fact, node, name), atTotal ? 0 : rowNode,
                                                             columnNode, 1);
            return x.present ? std::optional<double>(x.toDouble()) : std::nullopt;
        }
    };
    // The facts of one column node stand side by side: its cell is looked up once for them.
    int lastNode = -1;
    bool exists = false;
    const Acc *acc = nullptr;
    for (size_t c = 0; c < mColumns.size(); ++c) {
        const Column &column = mColumns[c];
        if (column.kind == Column::Blank) {
            out[c] = CellValue();
            continue;
        }
        if (column.node != lastNode) {
            lastNode = column.node;
            exists = cube.cellExists(rowNode, column.node);
            acc = cube.cellAcc(rowNode, column.node);
        }
        CellValue v;
        switch (column.kind) {
        case Column::Blank:
            break;
        case Column::Stored:
            v = stored(column.left, acc);
            break;
        case Column::Binary:
            // Binary and Formula columns are blank where the cell is missing, as factValue makes
            // them. A Stored column gets a null acc there and reads blank.
            if (exists) {
                const CellValue a = stored(column.left, acc);
                const CellValue b = stored(column.right, acc);
                if (a.present && b.present) {
                    // An operator result of nullopt leaves the value blank, as the evaluator
                    // would.
                    if (const std::optional<double> r = Formula::binary(column.op, a.toDouble(), b.toDouble())) {
                        v.present = true;
                        v.real = *r;
                    }
                }
            }
            break;
        case Column::Formula:
            if (exists) {
                const std::optional<double> r = cube.mFacts[size_t(column.fact)].formula.evaluate(
                    RowOperands(*this, mOperandFields.data() + mOperandStart[size_t(column.fact)], column.fact, rowNode,
                                column.node, acc));
                if (r) {
                    v.present = true;
                    v.real = *r;
                }
            }
            break;
        }
        out[c] = v;
    }
}

} // namespace Pivot
