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

namespace Pivot {

namespace {

constexpr quint32 kNoMember = std::numeric_limits<quint32>::max();
constexpr int kCubeError = 5; // invalid procedure call or argument
constexpr int kMaxFormulaDepth = 32;
// An operand that is not a stored fact of the same cell: read through factValue.
constexpr int kThroughFact = -2;
constexpr size_t kDenseGroupLimit = size_t(1) << 22;
constexpr size_t kDenseCellLimit = size_t(1) << 22;

[[noreturn]] void fail(const QString &text)
{
    throw RunTimeError(kCubeError, cubeErrorSource(), text);
}

// "1234.5" for 12345000 ten-thousandths: the exact decimal text Vb::formatDecimal reads.
QString unitsText(qint64 units)
{
    const bool negative = units < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString text = QString::number(magnitude / 10000);
    quint64 fraction = magnitude % 10000;
    if (fraction) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

// Decimals that a number format shows, and whether it shows a percentage (the value × 100).
void formatPrecision(const QString &format, int &decimals, bool &percent)
{
    const QString section = format.section(QLatin1Char(';'), 0, 0);
    percent = section.contains(QLatin1Char('%'));
    decimals = 0;
    const qsizetype point = section.indexOf(QLatin1Char('.'));
    if (point < 0)
        return;
    for (qsizetype i = point + 1; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++decimals;
        else
            break;
    }
}

QStringList monthNames()
{
    QStringList names = Regional::current().monthNames;
    if (names.size() != 12) {
        names.clear();
        for (int m = 1; m <= 12; ++m)
            names << QLocale().monthName(m);
    }
    return names;
}

QStringList dayNames()
{
    QStringList names = Regional::current().dayNames;
    if (names.size() != 7) {
        names.clear();
        names << QLocale().dayName(7);
        for (int d = 1; d <= 6; ++d)
            names << QLocale().dayName(d);
    }
    return names;
}

// Position of the item of that name (exact); -1 when there is none.
template <typename T>
int indexOfName(const std::vector<T> &items, const QString &name)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name)
            return int(i);
    return -1;
}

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

quint32 rgbFromWindowsColour(quint32 c)
{
    return ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}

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

void CodeColumn::assign(const std::vector<quint32> &codes, size_t memberCount)
{
    mSize = codes.size();
    m8.clear();
    m16.clear();
    m32.clear();
    if (memberCount <= 0x100) {
        mWidth = 1;
        m8.assign(codes.begin(), codes.end());
    } else if (memberCount <= 0x10000) {
        mWidth = 2;
        m16.assign(codes.begin(), codes.end());
    } else {
        mWidth = 4;
        m32 = codes;
    }
}

void CodeColumn::mixInto(std::vector<quint64> &keys, quint64 radix) const
{
    auto mix = [&](const auto &codes) {
        for (size_t r = 0; r < mSize; ++r)
            keys[r] = keys[r] * radix + codes[r];
    };
    switch (mWidth) {
    case 1: mix(m8); break;
    case 2: mix(m16); break;
    default: mix(m32); break;
    }
}

void CodeColumn::dropUnless(const std::vector<bool> &allowed, std::vector<qint32> &groups) const
{
    auto drop = [&](const auto &codes) {
        for (size_t r = 0; r < mSize; ++r)
            if (!allowed[codes[r]])
                groups[r] = -1;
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
    dims = std::move(d);
    nodes.assign(1, Node{});
}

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

int Cube::addDatePart(const QString &name, const QString &sourceDimension, int partCode, int placement)
{
    const int source = dimensionIndex(sourceDimension);
    if (source < 0)
        fail(QStringLiteral("A dimensão \"%1\" não existe.").arg(sourceDimension));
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
    mFacts.erase(mFacts.begin() + index);
    if (mOpen)
        recompute();
}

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
        if (!forName.isEmpty() && (n == forName || n.compare(forName, Qt::CaseInsensitive) == 0)) {
            check.fields = false; // refers to itself
            return check;
        }
        const int ref = resolveFact(n);
        if (ref < 0) {
            check.fields = false;
            return check;
        }
        if (forName.isEmpty())
            continue;
        // A fact that reaches the one being checked through its own formula closes a cycle.
        QList<int> trail;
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

// ---- opening ---------------------------------------------------------------------------------------

int Cube::sourceColumn(const CubeSource &source, const QString &name) const
{
    for (int c = 0; c < source.columnCount(); ++c)
        if (source.columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    fail(QStringLiteral("A coluna \"%1\" não existe no conjunto de dados.").arg(name));
}

void Cube::encodeDimension(Dimension &dim, const CubeSource &source, int column)
{
    const int rows = source.rowCount();
    const SourceKind kind = source.columnKind(column);
    std::vector<quint32> codes(size_t(rows), kNoMember);
    std::vector<QVariant> values;
    // Sort keys: numbers for numeric kinds, else texts (collated) or doubles.
    std::vector<qint64> numberKeys;
    bool numeric = kind == SourceKind::Integer || kind == SourceKind::Money || kind == SourceKind::Date
                   || kind == SourceKind::Boolean;
    if (numeric) {
        QHash<qint64, quint32> map;
        qint64 last = 0;
        quint32 lastCode = kNoMember;
        for (int r = 0; r < rows && numeric; ++r) {
            qint64 n = 0;
            if (!source.numberAt(r, column, n)) {
                if (source.isNull(r, column))
                    continue;
                numeric = false; // a value kept in another form: read the column as values
                break;
            }
            if (lastCode != kNoMember && n == last) {
                codes[size_t(r)] = lastCode;
                continue;
            }
            auto it = map.constFind(n);
            if (it == map.constEnd()) {
                it = map.insert(n, quint32(numberKeys.size()));
                numberKeys.push_back(n);
            }
            last = n;
            lastCode = codes[size_t(r)] = *it;
        }
        if (!numeric) {
            std::fill(codes.begin(), codes.end(), kNoMember);
            numberKeys.clear();
        }
    }
    if (!numeric) {
        QHash<QString, quint32> map;
        // Texts kept as UTF-8 are told apart by their bytes; a text is decoded once, for its member.
        QHash<QByteArray, quint32> byBytes;
        for (int r = 0; r < rows; ++r) {
            if (r > 0 && codes[size_t(r - 1)] != kNoMember && source.sameValue(r, r - 1, column)) {
                codes[size_t(r)] = codes[size_t(r - 1)];
                continue;
            }
            QByteArrayView bytes;
            if (source.utf8At(r, column, bytes)) {
                const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
                auto known = byBytes.constFind(key);
                if (known == byBytes.constEnd()) {
                    const QString text = QString::fromUtf8(bytes);
                    auto it = map.constFind(text);
                    if (it == map.constEnd()) {
                        it = map.insert(text, quint32(values.size()));
                        values.push_back(text);
                    }
                    known = byBytes.insert(QByteArray(bytes.data(), bytes.size()), *it);
                }
                codes[size_t(r)] = *known;
                continue;
            }
            const QVariant v = source.valueAt(r, column);
            if (v.isNull())
                continue;
            QString key;
            if (v.typeId() == QMetaType::QDateTime)
                key = QString::number(v.toDateTime().toMSecsSinceEpoch());
            else if (v.typeId() == QMetaType::Double)
                key = QString::number(v.toDouble(), 'g', 17);
            else
                key = v.toString();
            auto it = map.constFind(key);
            if (it == map.constEnd()) {
                it = map.insert(key, quint32(values.size()));
                values.push_back(v);
            }
            codes[size_t(r)] = *it;
        }
    }

    // Members in value order, NULL last.
    const size_t count = numeric ? numberKeys.size() : values.size();
    std::vector<quint32> order(count);
    std::iota(order.begin(), order.end(), 0u);
    if (numeric) {
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return numberKeys[a] < numberKeys[b]; });
    } else {
        QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        collator.setNumericMode(false);
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            const QVariant &x = values[a];
            const QVariant &y = values[b];
            switch (x.typeId()) {
            case QMetaType::QDateTime:
                return x.toDateTime() < y.toDateTime();
            case QMetaType::QDate:
                return x.toDate() < y.toDate();
            case QMetaType::Double:
            case QMetaType::LongLong:
            case QMetaType::Int:
                return x.toDouble() < y.toDouble();
            default:
                return collator.compare(x.toString(), y.toString()) < 0;
            }
        });
    }
    std::vector<quint32> rank(count);
    for (size_t i = 0; i < count; ++i)
        rank[order[i]] = quint32(i);
    dim.members.clear();
    dim.members.reserve(count + 1);
    for (size_t i = 0; i < count; ++i) {
        Member m;
        if (numeric) {
            const qint64 n = numberKeys[order[i]];
            switch (kind) {
            case SourceKind::Money:
                m.value = double(n) / 10000.0;
                m.caption = Vb::formatDecimal(unitsText(n), QString());
                break;
            case SourceKind::Date:
                m.value = QDate::fromJulianDay(n);
                m.caption = Vb::format(QDate::fromJulianDay(n));
                break;
            case SourceKind::Boolean:
                m.value = n != 0;
                m.caption = Vb::formatValue(QVariant(n != 0));
                break;
            default:
                m.value = qlonglong(n);
                m.caption = QString::number(n);
                break;
            }
        } else {
            m.value = values[order[i]];
            m.caption = m.value.typeId() == QMetaType::QString ? m.value.toString() : Vb::formatValue(m.value);
        }
        dim.members.push_back(std::move(m));
    }
    bool anyNull = false;
    const quint32 nullCode = quint32(count);
    for (quint32 &c : codes) {
        if (c == kNoMember) {
            c = nullCode;
            anyNull = true;
        } else {
            c = rank[c];
        }
    }
    if (anyNull)
        dim.members.push_back(Member{});
    dim.codes.assign(codes, dim.members.size());
}

void Cube::deriveDatePart(Dimension &dim)
{
    const Dimension &source = mDimensions[size_t(dim.sourceDimension)];
    const QStringList months = monthNames();
    const QStringList days = dayNames();
    // The part's number for each member of the date dimension (0 for NULL or not a date).
    std::vector<int> partOf(source.members.size(), 0);
    std::vector<bool> seen(16, false);
    bool anyNull = false;
    for (size_t m = 0; m < source.members.size(); ++m) {
        const QVariant &v = source.members[m].value;
        QDate date;
        if (v.typeId() == QMetaType::QDateTime)
            date = v.toDateTime().date();
        else if (v.typeId() == QMetaType::QDate)
            date = v.toDate();
        if (!date.isValid()) {
            anyNull = true;
            continue;
        }
        int p = 0;
        switch (dim.part) {
        case DatePart::Year: p = date.year(); break;
        case DatePart::Quarter: p = (date.month() - 1) / 3 + 1; break;
        case DatePart::Month: p = date.month(); break;
        case DatePart::Weekday: p = date.dayOfWeek() % 7 + 1; break; // Sunday first
        default: break;
        }
        partOf[m] = p;
    }
    std::vector<int> distinct;
    for (int p : partOf)
        if (p != 0)
            distinct.push_back(p);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    dim.members.clear();
    for (int p : distinct) {
        Member m;
        m.value = p;
        switch (dim.part) {
        case DatePart::Month: m.caption = months.value(p - 1); break;
        case DatePart::Weekday: m.caption = days.value(p - 1); break;
        default: m.caption = QString::number(p); break;
        }
        dim.members.push_back(std::move(m));
    }
    const quint32 nullCode = quint32(distinct.size());
    if (anyNull)
        dim.members.push_back(Member{});
    std::vector<quint32> map(source.members.size(), nullCode);
    for (size_t m = 0; m < partOf.size(); ++m)
        if (partOf[m] != 0)
            map[m] = quint32(std::lower_bound(distinct.begin(), distinct.end(), partOf[m]) - distinct.begin());
    std::vector<quint32> codes(source.codes.size());
    for (size_t r = 0; r < codes.size(); ++r)
        codes[r] = map[source.codes.at(r)];
    dim.codes.assign(codes, dim.members.size());
}

void Cube::loadField(SourceField &field, const CubeSource &source, int column)
{
    const size_t rows = size_t(source.rowCount());
    const SourceKind kind = source.columnKind(column);
    field.nulls.assign((rows + 63) / 64, 0);
    field.anyNull = false;
    field.units.clear();
    field.reals.clear();
    field.exact = kind == SourceKind::Money || kind == SourceKind::Integer || kind == SourceKind::Boolean;
    const bool numeric = field.exact || kind == SourceKind::Double;
    if (field.exact)
        field.units.assign(rows, 0);
    else if (numeric)
        field.reals.assign(rows, 0);
    for (size_t r = 0; r < rows; ++r) {
        if (source.isNull(int(r), column)) {
            field.nulls[r >> 6] |= quint64(1) << (r & 63);
            field.anyNull = true;
            continue;
        }
        if (field.exact) {
            qint64 n = 0;
            if (!source.numberAt(int(r), column, n))
                n = qint64(std::llround(source.valueAt(int(r), column).toDouble() * 10000.0));
            else if (kind != SourceKind::Money)
                n *= 10000;
            field.units[r] = n;
        } else if (numeric) {
            field.reals[r] = source.valueAt(int(r), column).toDouble();
        }
    }
}

void Cube::open(const CubeSource &source)
{
    mOpen = false;
    mRowCount = source.rowCount();
    for (Dimension &d : mDimensions)
        if (d.sourceDimension < 0)
            encodeDimension(d, source, sourceColumn(source, d.sourceColumn));
    for (Dimension &d : mDimensions)
        if (d.sourceDimension >= 0)
            deriveDatePart(d);
    for (SourceField &f : mFields)
        loadField(f, source, sourceColumn(source, f.column.isEmpty() ? f.name : f.column));
    mOpen = true;
    recompute();
}

size_t Cube::storageBytes() const
{
    size_t bytes = 0;
    for (const Dimension &d : mDimensions)
        bytes += d.codes.storageBytes() + d.members.size() * (sizeof(Member) + 16);
    for (const SourceField &f : mFields)
        bytes += f.units.capacity() * 8 + f.reals.capacity() * 8 + f.nulls.capacity() * 8;
    return bytes;
}

// ---- layout ------------------------------------------------------------------------------------------

QList<int> Cube::dimensionsIn(Placement placement) const
{
    QList<int> out;
    for (int d : mOrder)
        if (mDimensions[size_t(d)].placement == placement)
            out << d;
    return out;
}

void Cube::setPlacement(int dimensionIndexToMove, Placement placement, int position)
{
    dimension(dimensionIndexToMove);
    mOrder.erase(std::find(mOrder.begin(), mOrder.end(), dimensionIndexToMove));
    mDimensions[size_t(dimensionIndexToMove)].placement = placement;
    const QList<int> area = dimensionsIn(placement);
    if (position < 0 || position >= area.size()) {
        mOrder.push_back(dimensionIndexToMove);
    } else {
        const auto at = std::find(mOrder.begin(), mOrder.end(), area[position]);
        mOrder.insert(at, dimensionIndexToMove);
    }
    if (mOpen)
        recompute();
}

void Cube::exchangeAxes()
{
    for (Dimension &d : mDimensions) {
        if (d.placement == Placement::Rows)
            d.placement = Placement::Columns;
        else if (d.placement == Placement::Columns)
            d.placement = Placement::Rows;
    }
    std::swap(mOpenState[0], mOpenState[1]);
    std::swap(mDepth[0], mDepth[1]);
    mExchanged = !mExchanged;
    if (mOpen)
        recompute();
}

void Cube::setTotals(Axis axis, bool on)
{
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
    if (node == 0)
        return;
    mOpenState[int(axis)].insert(pathOf(axis, node), open);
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
    if (node == 0)
        return true;
    const Node &n = mTrees[int(axis)].nodes[size_t(node)];
    const auto &state = mOpenState[int(axis)];
    if (!state.isEmpty()) {
        const auto it = state.constFind(pathOf(axis, node));
        if (it != state.constEnd())
            return *it;
    }
    return n.depth < mDepth[int(axis)];
}

QVector<quint32> Cube::pathOf(Axis axis, int node) const
{
    const Tree &t = mTrees[int(axis)];
    QVector<quint32> path;
    for (int n = node; n > 0; n = t.nodes[size_t(n)].parent)
        path.prepend(t.nodes[size_t(n)].member);
    return path;
}

int Cube::nodeOf(Axis axis, const QVector<quint32> &path) const
{
    const Tree &t = mTrees[int(axis)];
    int node = 0;
    for (quint32 m : path) {
        node = t.findChild(node, m);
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
    Key k;
    k.path = pathOf(axis, p.node);
    k.dims = mTrees[int(axis)].dims;
    k.subtotal = p.kind == PositionKind::Subtotal;
    if (p.fact >= 0)
        k.fact = mFacts[size_t(p.fact)].name;
    return k;
}

// ---- filters and sort ----------------------------------------------------------------------------------

void Cube::setFilterMode(int dim, int mode)
{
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
    } else if (code == SortCode::ColumnsByRow) {
        Key k = keyOf(Axis::Rows, row);
        k.fact = column >= 0 && column < columnCount() && mColumnPositions[size_t(column)].fact >= 0
                     ? mFacts[size_t(mColumnPositions[size_t(column)].fact)].name
                     : QString();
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
    if (code == SortCode::RowsByColumn)
        mRowSort.reset();
    else if (code == SortCode::ColumnsByRow)
        mColumnSort.reset();
    if (mOpen)
        buildPositions();
}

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

Q_ALWAYS_INLINE bool Cube::cellExists(int rowNode, int columnNode) const
{
    if (rowNode < 0 || columnNode < 0)
        return false;
    const quint64 key = quint64(rowNode) * mColumnNodes + quint64(columnNode);
    if (mDenseCells)
        return key < mCellIndex.size() && mCellIndex[size_t(key)] >= 0;
    return mCellHash.contains(key);
}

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

int Cube::operandFact(int f, int node, const QString &name) const
{
    if (size_t(f) < mOperandFact.size() && size_t(node) < mOperandFact[size_t(f)].size()) {
        const NameLink &link = mOperandFact[size_t(f)][size_t(node)];
        if (link.index >= 0 && size_t(link.index) < mFacts.size() && link.holds(name, mFacts[size_t(link.index)].name))
            return link.index;
    }
    return resolveFact(name);
}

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

CellValue Cube::factValue(int f, int rowNode, int columnNode, int depth) const
{
    if (f < 0 || f >= factCount() || depth > kMaxFormulaDepth)
        return {};
    const Fact &fact = mFacts[size_t(f)];
    if (!fact.calculated) // no accumulators: no cell there (or no fields), a blank value
        return storedValue(fieldOfFact(f), cellAcc(rowNode, columnNode));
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
        std::optional<double> value(int node, const QString &name, bool atTotal) const override
        {
            const int of = cube.operandFact(fact, node, name);
            CellValue x;
            if (!atTotal && of >= 0 && of < cube.factCount() && !cube.mFacts[size_t(of)].calculated
                && depth + 1 <= kMaxFormulaDepth)
                x = cube.storedValue(cube.fieldOfFact(of), acc);
            else
                x = cube.factValue(of, atTotal ? 0 : rowNode, columnNode, depth + 1);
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

Cube::RowValues::RowValues(const Cube &cube) : mCube(cube)
{
    const int facts = cube.factCount();
    // Each stored field's kind of value.
    mFields.resize(cube.mFields.size());
    for (size_t i = 0; i < cube.mFields.size(); ++i) {
        const SourceField &sf = cube.mFields[i];
        mFields[i] = sf.aggregation == Aggregation::Count          ? FieldRead::Count
                     : sf.units.empty() && sf.reals.empty()         ? FieldRead::Blank
                     : !sf.units.empty()                            ? FieldRead::Exact
                                                                    : FieldRead::Real;
    }
    // Each calculated fact's operand nodes: the field of a stored operand (kThroughFact: read
    // through factValue), and whether the whole formula is a binary operator on two of them.
    std::vector<Column> factColumns(static_cast<size_t>(facts));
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
    for (const Position &p : cube.mColumnPositions) {
        Column column;
        if (p.fact >= 0 && p.fact < facts)
            column = factColumns[size_t(p.fact)];
        column.node = p.node;
        mColumns.push_back(column);
    }
}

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
            if (exists) {
                const CellValue a = stored(column.left, acc);
                const CellValue b = stored(column.right, acc);
                if (a.present && b.present) {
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
        if (mTree)
            out.push_back(Position{node, PositionKind::Member, n.depth, -1});
        for (int c : orderedChildren(Axis::Rows, node))
            emitRows(c, out);
        if (!mTree && mSubtotals[0])
            out.push_back(Position{node, PositionKind::Subtotal, n.depth, -1});
    } else {
        out.push_back(Position{node, PositionKind::Member, n.depth, -1});
    }
}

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
    if (key.dims != mTrees[int(axis)].dims)
        return -1;
    return nodeOf(axis, key.path);
}

void Cube::buildPositions()
{
    resolveFactReferences();
    mRowSortNode = mRowSortFact = mColumnSortNode = mColumnSortFact = -1;
    if (mRowSort) {
        mRowSortNode = positionOf(Axis::Columns, *mRowSort);
        mRowSortFact = factIndex(mRowSort->fact);
    }
    if (mColumnSort) {
        mColumnSortNode = positionOf(Axis::Rows, *mColumnSort);
        mColumnSortFact = factIndex(mColumnSort->fact);
    }
    mRowPositions.clear();
    mColumnPositions.clear();
    if (mTrees[0].dims.empty()) {
        mRowPositions.push_back(Position{0, PositionKind::Total, 0, -1});
    } else {
        for (int c : orderedChildren(Axis::Rows, 0))
            emitRows(c, mRowPositions);
        if (mTotals[0])
            mRowPositions.push_back(Position{0, PositionKind::Total, 0, -1});
    }
    std::vector<int> facts;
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
    std::vector<char> keep(mGroupRowPath.size(), 1);
    buildCells(keep);
    if (mValueFilter) {
        const int columnNode = positionOf(Axis::Columns, mValueFilter->column);
        const int f = factIndex(mValueFilter->column.fact);
        if (columnNode >= 0 && f >= 0) {
            const Tree &rows = mTrees[0];
            // The row position each member stands in: itself when its parent is shown open,
            // else the position of its closed ancestor.
            std::vector<int> shownAs(rows.nodes.size(), 0);
            for (size_t n = 1; n < rows.nodes.size(); ++n) {
                const int parent = rows.nodes[n].parent;
                shownAs[n] = shownAs[size_t(parent)] == parent && nodeOpen(Axis::Rows, parent) ? int(n)
                                                                                               : shownAs[size_t(parent)];
            }
            int decimals = 0;
            bool percent = false;
            formatPrecision(effectiveFormat(f), decimals, percent);
            const double scale = std::pow(10.0, decimals);
            QHash<int, bool> passes;
            for (size_t g = 0; g < keep.size(); ++g) {
                const int node = shownAs[size_t(mGroupRow[g])];
                auto it = passes.constFind(node);
                if (it == passes.constEnd()) {
                    const CellValue v = factValue(f, node, columnNode);
                    bool ok = false;
                    if (v.present) {
                        const double x = v.toDouble() * (percent ? 100.0 : 1.0);
                        switch (mValueFilter->op) {
                        case ValueOperator::Equal:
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
            buildCells(keep);
        }
    }
    buildPositions();
}

// ---- stored layouts ------------------------------------------------------------------------------------

void Cube::setAreaOrder(const std::vector<int> &order)
{
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(mDimensions.size());
    std::iota(all.begin(), all.end(), 0);
    if (sorted != all)
        fail(QStringLiteral("Ordem de dimensões inválida."));
    mOrder = order;
    if (mOpen)
        recompute();
}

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
            const auto found = std::find_if(members.begin(), members.end(), [&](const Member &m) {
                return m.value.isNull() ? value.isNull() : !value.isNull() && m.value == value;
            });
            if (found == members.end())
                break;
            codes << quint32(found - members.begin());
        }
        if (codes.size() == state.path.size())
            open.insert(codes, state.open);
    }
    if (!mOpen)
        return;
    if (mValueFilter)
        recompute();
    else
        buildPositions();
}

const Dimension *Cube::baseDimensionOfColumn(const QString &column) const
{
    for (const Dimension &d : mDimensions)
        if (d.sourceDimension < 0 && d.sourceColumn.compare(column, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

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
        const QJsonObject f = object.value(QStringLiteral("valueFilter")).toObject();
        mValueFilter = ValueFilter{keyOfJson(f.value(QStringLiteral("column"))), f.value(QStringLiteral("value")).toDouble(),
                                   f.value(QStringLiteral("operator")).toInt()};
    }
    if (mOpen)
        recompute();
}

void Cube::openFrom(const Cube &data)
{
    if (!data.mOpen)
        fail(QStringLiteral("O cubo de origem não tem dados."));
    // Every column is looked up before anything is copied, so a missing one leaves this cube as it was.
    std::vector<const Dimension *> dimensionSources(mDimensions.size(), nullptr);
    for (size_t i = 0; i < mDimensions.size(); ++i) {
        const Dimension &d = mDimensions[i];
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
    mOpen = false;
    mRowCount = data.mRowCount;
    for (size_t i = 0; i < mDimensions.size(); ++i) {
        if (const Dimension *source = dimensionSources[i]) {
            mDimensions[i].members = source->members;
            mDimensions[i].codes = source->codes;
        }
    }
    for (size_t i = 0; i < mDimensions.size(); ++i)
        if (mDimensions[i].sourceDimension >= 0 && !dimensionSources[i])
            deriveDatePart(mDimensions[i]);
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

// ---- the view ------------------------------------------------------------------------------------------

QString Cube::memberCaption(int dim, quint32 member) const
{
    const Dimension &d = mDimensions[size_t(dim)];
    return member < d.members.size() ? d.members[member].caption : QString();
}

QString Cube::caption(Axis axis, int position, int level) const
{
    const auto &positions = axis == Axis::Rows ? mRowPositions : mColumnPositions;
    const Position &p = positions[size_t(position)];
    const Tree &t = mTrees[int(axis)];
    if (p.kind == PositionKind::Total)
        return level == 0 ? QStringLiteral("Total") : QString();
    const QVector<quint32> path = pathOf(axis, p.node);
    if (level >= path.size())
        return QString();
    const QString text = memberCaption(t.dims[size_t(level)], path[level]);
    if (p.kind == PositionKind::Subtotal && level == path.size() - 1)
        return QStringLiteral("Total ") + text;
    return text;
}

int Cube::memberAt(Axis axis, int position, int level) const
{
    const auto &positions = axis == Axis::Rows ? mRowPositions : mColumnPositions;
    const QVector<quint32> path = pathOf(axis, positions[size_t(position)].node);
    return level < path.size() ? int(path[level]) : -1;
}

QVector<quint32> Cube::memberPath(Axis axis, int position) const
{
    const auto &positions = axis == Axis::Rows ? mRowPositions : mColumnPositions;
    return pathOf(axis, positions[size_t(position)].node);
}

CellValue Cube::cell(int row, int column) const
{
    const Position &r = mRowPositions[size_t(row)];
    const Position &c = mColumnPositions[size_t(column)];
    return factValue(c.fact, r.node, c.node);
}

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
    if (value.exact)
        return Vb::formatDecimal(unitsText(value.units), format);
    return Vb::format(value.real, format);
}

QString Cube::cellText(int row, int column) const
{
    return formatValue(cell(row, column), mColumnPositions[size_t(column)].fact);
}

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

int Cube::findRow(const QStringList &captions, bool subtotal) const
{
    for (int i = 0; i < rowCount(); ++i)
        if (positionNamed(Axis::Rows, mRowPositions[size_t(i)], captions, subtotal))
            return i;
    return -1;
}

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
