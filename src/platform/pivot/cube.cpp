// The cube: its error, the source table, member code columns, trees and the declaration of
// dimensions, source fields and facts.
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

namespace {

// Position of the item of that name (exact); -1 when there is none.
template <typename T>
int indexOfName(const std::vector<T> &items, const QString &name)
{
    // Compares each name exactly, with case counting, and the first match wins.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name)
            return int(i);
    return -1;
}

// An index outside the vector goes to fail with the given message instead of being used.
template <typename T>
T &checkedItem(std::vector<T> &items, int index, const QString &missing)
{
    if (index < 0 || size_t(index) >= items.size())
        fail(missing);
    return items[size_t(index)];
}

} // namespace

QString cubeErrorSource()
{
    return QStringLiteral("Cubo");
}

// Swaps the low and high bytes and drops the top byte. Example: 0x00FF8040 (red 0x40, green 0x80,
// blue 0xFF) becomes 0x4080FF.
quint32 rgbFromWindowsColour(quint32 c)
{
    return ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}

// A NULL value gives false. Integers and booleans are taken as they are, money as rounded
// ten-thousandths (12.345 gives 123450) and dates as Julian day numbers. Every other kind gives
// false.
bool TableSource::numberAt(int row, int column, qint64 &number) const
{
    const QVariant &v = mRows[row][column];
    if (v.isNull())
        return false;
    switch (mColumns[column].kind) {
    case SourceKind::Integer:
    case SourceKind::Boolean:
        number = v.toLongLong();
        return true;
    case SourceKind::Money:
        number = qint64(std::llround(v.toDouble() * 10000.0));
        return true;
    case SourceKind::Date:
        number = v.toDate().toJulianDay();
        return true;
    default:
        return false;
    }
}

// The width follows the member count: up to 256 members fit one byte and up to 65536 fit two, so
// 300 members take 2 bytes a row. Codes must lie below memberCount, or the narrowing copy loses
// their high bits. The other two columns are emptied so that storageBytes counts only the one in
// use.
void CodeColumn::assign(const std::vector<quint32> &codes, size_t memberCount)
{
    mSize = codes.size();
    m8 = {};
    m16 = {};
    m32 = {};
    if (memberCount <= 0x100) {
        mWidth = 1;
        m8 = SharedColumn<quint8>(std::vector<quint8>(codes.begin(), codes.end()));
    } else if (memberCount <= 0x10000) {
        mWidth = 2;
        m16 = SharedColumn<quint16>(std::vector<quint16>(codes.begin(), codes.end()));
    } else {
        mWidth = 4;
        m32 = SharedColumn<quint32>(codes);
    }
}

// Appends one dimension's code as a mixed-radix digit of each key. Example: from 0, radix 3 with
// code 2 gives 2, and then radix 5 with code 4 gives 2×5+4 = 14.
template<typename Key>
void CodeColumn::mix(Key *keys, size_t first, size_t count, Key radix) const
{
    auto mixFrom = [&](const auto &codes) {
        const auto *from = codes.data() + first;
        for (size_t i = 0; i < count; ++i)
            keys[i] = keys[i] * radix + from[i];
    };
    switch (mWidth) {
    case 1: mixFrom(m8); break;
    case 2: mixFrom(m16); break;
    default: mixFrom(m32); break;
    }
}

void CodeColumn::mixInto(quint32 *keys, size_t first, size_t count, quint32 radix) const
{
    mix(keys, first, count, radix);
}

void CodeColumn::mixInto(quint64 *keys, size_t first, size_t count, quint64 radix) const
{
    mix(keys, first, count, radix);
}

// allowed is indexed by member code, so it needs an entry for every member. A group already at -1
// stays -1.
void CodeColumn::dropUnless(const std::vector<bool> &allowed, qint32 *groups, size_t first, size_t count) const
{
    auto drop = [&](const auto &codes) {
        const auto *from = codes.data() + first;
        for (size_t i = 0; i < count; ++i)
            if (!allowed[from[i]])
                groups[i] = -1;
    };
    switch (mWidth) {
    case 1: drop(m8); break;
    case 2: drop(m16); break;
    default: drop(m32); break;
    }
}

// ---- trees ---------------------------------------------------------------------------------------

void Cube::Tree::reset(std::vector<int> d)
{
    // Leaves only the root node, the total, at index 0 with depth 0.
    dims = std::move(d);
    nodes.assign(1, Node{});
}

// The binary search relies on the children being sorted by ascending member. It returns -1 when
// the member is absent and never adds one.
int Cube::Tree::findChild(int node, quint32 member) const
{
    const std::vector<int> &kids = nodes[size_t(node)].children;
    auto it = std::lower_bound(kids.begin(), kids.end(), member,
                               [this](int k, quint32 m) { return nodes[size_t(k)].member < m; });
    if (it != kids.end() && nodes[size_t(*it)].member == member)
        return *it;
    return -1;
}

// ---- declaration ---------------------------------------------------------------------------------

Cube::Cube() = default;

// The new dimension goes last in the area order, and its index in mDimensions is returned.
int Cube::addDimension(const QString &name, const QString &sourceColumn, int placement)
{
    if (dimensionIndex(name) >= 0)
        fail(QStringLiteral("A dimensão \"%1\" já existe.").arg(name));
    if (placement < 0 || placement > 3)
        fail(QStringLiteral("Estado inválido para a dimensão \"%1\".").arg(name));
    Dimension d;
    d.name = name;
    d.sourceColumn = sourceColumn;
    d.placement = Placement(placement);
    mDimensions.push_back(std::move(d));
    mOrder.push_back(int(mDimensions.size()) - 1);
    return int(mDimensions.size()) - 1;
}

// The date part reads the same source column as its date dimension and keeps that dimension's
// index in sourceDimension. Placement and duplicate names are checked by addDimension.
int Cube::addDatePart(const QString &name, const QString &sourceDimension, int partCode, int placement)
{
    const int source = dimensionIndex(sourceDimension);
    if (source < 0)
        fail(QStringLiteral("A dimensão \"%1\" não existe.").arg(sourceDimension));
    // Only codes 1, 2, 3 and 6 are accepted, so 4 and 5 are refused.
    if (partCode != 1 && partCode != 2 && partCode != 3 && partCode != 6)
        fail(QStringLiteral("Parte de data inválida: %1.").arg(partCode));
    const int index = addDimension(name, mDimensions[size_t(source)].sourceColumn, placement);
    mDimensions[size_t(index)].sourceDimension = source;
    mDimensions[size_t(index)].part = DatePart(partCode);
    return index;
}

Dimension &Cube::dimension(int index)
{
    return checkedItem(mDimensions, index, QStringLiteral("Dimensão inexistente."));
}

const Dimension &Cube::dimension(int index) const
{
    // The const overload reuses the checking overload; the const_cast is used only to reach it,
    // and nothing is changed.
    return const_cast<Cube *>(this)->dimension(index);
}

int Cube::dimensionIndex(const QString &name) const
{
    return indexOfName(mDimensions, name);
}

void Cube::addSourceField(const QString &name, const QString &column)
{
    if (sourceFieldIndex(name) >= 0)
        fail(QStringLiteral("O campo \"%1\" já existe.").arg(name));
    SourceField f;
    f.name = name;
    f.column = column;
    mFields.push_back(std::move(f));
}

void Cube::setAggregation(const QString &sourceField, int aggregation)
{
    const int index = sourceFieldIndex(sourceField);
    if (index < 0)
        fail(QStringLiteral("O campo \"%1\" não existe.").arg(sourceField));
    if (aggregation < 0 || aggregation > 3)
        fail(QStringLiteral("Agregação inválida: %1.").arg(aggregation));
    mFields[size_t(index)].aggregation = Aggregation(aggregation);
}

int Cube::sourceFieldIndex(const QString &name) const
{
    return indexOfName(mFields, name);
}

// A name that is blank after trimming is refused. Duplicates are found by exact match, so "Total"
// is accepted next to "TOTAL".
QString Cube::refusalForNewFact(const QString &name) const
{
    if (Vb::trim(name).isEmpty())
        return QStringLiteral("Informe o nome do fato.");
    if (factIndex(name) >= 0)
        return QStringLiteral("O fato \"%1\" já existe.").arg(name);
    return QString();
}

int Cube::addFact(const QString &name, const QString &sourceField)
{
    if (const QString refusal = refusalForNewFact(name); !refusal.isEmpty())
        fail(refusal);
    // An empty sourceField means the field named like the fact. That field must already be
    // declared, so source fields come before their facts.
    const QString field = sourceField.isEmpty() ? name : sourceField;
    if (sourceFieldIndex(field) < 0)
        fail(QStringLiteral("O campo \"%1\" não existe.").arg(field));
    Fact f;
    f.name = name;
    f.caption = name;
    f.sourceField = field;
    mFacts.push_back(std::move(f));
    return int(mFacts.size()) - 1;
}

int Cube::addCalculatedFact(const QString &name, const QString &formula)
{
    if (const QString refusal = refusalForNewFact(name); !refusal.isEmpty())
        fail(refusal);
    // Only the grammar is checked here: names are not resolved, so operands may be declared later.
    // An open cube rebuilds its positions so that the new fact gets its columns.
    Formula parsed = Formula::parse(formula);
    if (!parsed.isValid())
        fail(QStringLiteral("Syntax error"));
    Fact f;
    f.name = name;
    f.caption = name;
    f.calculated = true;
    f.formula = std::move(parsed);
    mFacts.push_back(std::move(f));
    if (mOpen)
        buildPositions();
    return int(mFacts.size()) - 1;
}

Fact &Cube::fact(int index)
{
    return checkedItem(mFacts, index, QStringLiteral("Fato inexistente."));
}

const Fact &Cube::fact(int index) const
{
    return const_cast<Cube *>(this)->fact(index);
}

int Cube::factIndex(const QString &name) const
{
    return indexOfName(mFacts, name);
}

Fact &Cube::factByName(const QString &name)
{
    const int index = factIndex(name);
    if (index < 0)
        fail(QStringLiteral("O fato \"%1\" não existe.").arg(name));
    return mFacts[size_t(index)];
}

// Example: with facts "Total" and "TOTAL", the name "total" has no exact match and two
// case-insensitive ones, so the result is -1. With only "Total", it resolves to that fact.
int Cube::resolveFact(const QString &name) const
{
    const int exact = factIndex(name);
    if (exact >= 0)
        return exact;
    int found = -1;
    for (size_t i = 0; i < mFacts.size(); ++i) {
        if (mFacts[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            if (found >= 0)
                return -1;
            found = int(i);
        }
    }
    return found;
}

void Cube::deleteFact(const QString &name)
{
    const int index = factIndex(name);
    if (index < 0)
        fail(QStringLiteral("O fato \"%1\" não existe.").arg(name));
    // Erasing shifts the index of every later fact, and an open cube is recomputed.
    mFacts.erase(mFacts.begin() + index);
    if (mOpen)
        recompute();
}

// A depth-first walk in which trail holds the facts on the current path, and meeting one of them
// again closes a cycle. Names that do not resolve are passed over, and a stored fact ends its
// path. On a true result the trail still holds the path.
bool Cube::formulaCycles(int factIndexToCheck, QList<int> &trail) const
{
    if (trail.contains(factIndexToCheck))
        return true;
    const Fact &f = mFacts[size_t(factIndexToCheck)];
    if (!f.calculated)
        return false;
    trail << factIndexToCheck;
    for (const QString &n : f.formula.names()) {
        const int ref = resolveFact(n);
        if (ref >= 0 && formulaCycles(ref, trail))
            return true;
    }
    trail.removeLast();
    return false;
}

FormulaCheck Cube::checkFormula(const QString &formula, const QString &forName) const
{
    FormulaCheck check;
    const Formula parsed = Formula::parse(formula);
    check.syntax = parsed.isValid();
    if (!check.syntax)
        return check;
    check.fields = true;
    for (const QString &n : parsed.names()) {
        // A name equal to forName, with or without regard to case, is a reference to the fact
        // itself.
        if (!forName.isEmpty() && (n == forName || n.compare(forName, Qt::CaseInsensitive) == 0)) {
            check.fields = false; // refers to itself
            return check;
        }
        const int ref = resolveFact(n);
        if (ref < 0) {
            check.fields = false;
            return check;
        }
        // With no forName, only name resolution is checked; no cycle search is done.
        if (forName.isEmpty())
            continue;
        // A fact that reaches the one being checked through its own formula closes a cycle.
        QList<int> trail;
        // Here trail marks the facts already visited, so each is expanded once and the walk ends
        // even over cycles that avoid forName. Example: checking "A" with "B*2", where B is "C+1"
        // and C is "a", reaches C, and "a" matches "A", so fields is false.
        std::function<bool(int)> reaches = [&](int f) -> bool {
            if (trail.contains(f))
                return false;
            trail << f;
            const Fact &x = mFacts[size_t(f)];
            if (!x.calculated)
                return false;
            for (const QString &m : x.formula.names()) {
                if (m == forName || m.compare(forName, Qt::CaseInsensitive) == 0)
                    return true;
                const int r = resolveFact(m);
                if (r >= 0 && reaches(r))
                    return true;
            }
            return false;
        };
        if (reaches(ref)) {
            check.fields = false;
            return check;
        }
    }
    return check;
}

void Cube::setFormula(const QString &factName, const QString &formula)
{
    // Both checks run before the assignment, so a failing formula leaves the old one in place. The
    // view is not recomputed here.
    Fact &f = factByName(factName);
    if (!f.calculated)
        fail(QStringLiteral("O fato \"%1\" não é calculado.").arg(factName));
    const FormulaCheck check = checkFormula(formula, factName);
    if (!check.syntax)
        fail(QStringLiteral("Syntax error"));
    if (!check.fields)
        fail(QStringLiteral("Invalid fields used in formula"));
    f.formula = Formula::parse(formula);
}

} // namespace Pivot
