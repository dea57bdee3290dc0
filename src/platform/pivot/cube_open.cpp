// Opening the cube: each dimension column dictionary-encoded, date parts derived, fact columns
// copied as exact units or doubles.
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


// Uses the regional month names only when there are exactly twelve; otherwise falls back to the
// locale's names.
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

// Sunday comes first, matching the weekday numbers deriveDatePart gives (Sunday 1, Monday 2). Qt
// numbers Sunday as day 7, so it is added before days 1 to 6.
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

} // namespace

// ---- opening ---------------------------------------------------------------------------------------

int Cube::sourceColumn(const CubeSource &source, const QString &name) const
{
    // Names are matched case-insensitively, and the first match wins. When nothing matches, fail
    // throws.
    for (int c = 0; c < source.columnCount(); ++c)
        if (source.columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    fail(QStringLiteral("A coluna \"%1\" não existe no conjunto de dados.").arg(name));
}

// Gives each row a member code. Codes are first handed out in the order values are first seen,
// then remapped to the members' sorted order. Rows that are NULL get one code after the last
// member.
void Cube::encodeDimension(Dimension &dim, const CubeSource &source, int column)
{
    const int rows = source.rowCount();
    const SourceKind kind = source.columnKind(column);
    // kNoMember marks a row with no code yet: NULL so far.
    std::vector<quint32> codes(size_t(rows), kNoMember);
    std::vector<QVariant> values;
    // Sort keys: numbers for numeric kinds, else texts (collated) or doubles.
    std::vector<qint64> numberKeys;
    // DateTime is not listed, so date-times take the values path.
    bool numeric = kind == SourceKind::Integer || kind == SourceKind::Money || kind == SourceKind::Date
                   || kind == SourceKind::Boolean;
    if (numeric) {
        QHash<qint64, quint32> map;
        qint64 last = 0;
        quint32 lastCode = kNoMember;
        for (int r = 0; r < rows && numeric; ++r) {
            qint64 n = 0;
            if (!source.numberAt(r, column, n)) {
                // A NULL row is skipped and keeps kNoMember.
                if (source.isNull(r, column))
                    continue;
                // One value the source cannot give as a number sends the whole column to the
                // values path.
                numeric = false; // a value kept in another form: read the column as values
                break;
            }
            // A run of equal values reuses the previous code without a hash lookup.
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
            // The codes given so far are dropped, so the values path starts over from every row.
            std::fill(codes.begin(), codes.end(), kNoMember);
            numberKeys.clear();
        }
    }
    if (!numeric) {
        QHash<QString, quint32> map;
        // Texts kept as UTF-8 are told apart by their bytes; a text is decoded once, for its member.
        QHash<QByteArray, quint32> byBytes;
        for (int r = 0; r < rows; ++r) {
            // Copies the previous row's code when the source says the values match. This is
            // skipped after a NULL, because kNoMember cannot be reused.
            if (r > 0 && codes[size_t(r - 1)] != kNoMember && source.sameValue(r, r - 1, column)) {
                codes[size_t(r)] = codes[size_t(r - 1)];
                continue;
            }
            QByteArrayView bytes;
            if (source.utf8At(r, column, bytes)) {
                // The lookup key wraps the source's bytes without copying them. The stored key
                // below is a deep copy, since the view is only read here.
                const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
                auto known = byBytes.constFind(key);
                if (known == byBytes.constEnd()) {
                    const QString text = QString::fromUtf8(bytes);
                    auto it = map.constFind(text);
                    // Different byte sequences that decode to the same text share one member
                    // through map.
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
            // Date-times are keyed by milliseconds and doubles by 17 significant digits, so
            // doubles that differ only far after the point stay apart.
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
        // Values of numeric kinds are distinct, so a plain sort is enough.
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return numberKeys[a] < numberKeys[b]; });
    } else {
        QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        collator.setNumericMode(false);
        // The comparison is chosen by the first value's type. Texts and other values compare as
        // strings under pt-BR collation. The sort is stable, so ties keep first-seen order.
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
    // rank maps a first-seen code to its sorted place. Example: "b" seen before "a" gives codes
    // b=0 and a=1; order is [1,0], so rank[1]=0 and rank[0]=1, and rows holding "b" end up with
    // code 1.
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
                // Money comes in ten-thousandths: 12500 is 1.25, shown with four decimals.
                m.value = double(n) / 10000.0;
                m.caption = Vb::formatFixedPoint(n, 4, QString());
                break;
            case SourceKind::Date:
                // Dates come as Julian day numbers.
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
    // NULL rows take the code just past the last member. The empty member is added only when some
    // row is NULL.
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
    // The codes are stored together with the member count.
    dim.codes.assign(codes, dim.members.size());
}

// Builds a year, quarter, month or weekday dimension from a date dimension's members. Each source
// member is mapped once, and the source's row codes are translated through that map. It needs the
// source dimension to be encoded first.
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
        // The source's NULL member has a null variant, which gives an invalid date; it and any
        // non-date member fall into this dimension's NULL member.
        if (!date.isValid()) {
            anyNull = true;
            continue;
        }
        int p = 0;
        switch (dim.part) {
        case DatePart::Year: p = date.year(); break;
        // Example: May is month 5, so (5 - 1) / 3 + 1 = 2.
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
    // Members are the distinct part numbers in ascending order, such as months 1 to 12, or only
    // the years present.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    dim.members.clear();
    for (int p : distinct) {
        Member m;
        m.value = p;
        switch (dim.part) {
        // Month and weekday captions are names; a name missing from the list gives an empty
        // caption.
        case DatePart::Month: m.caption = months.value(p - 1); break;
        case DatePart::Weekday: m.caption = days.value(p - 1); break;
        default: m.caption = QString::number(p); break;
        }
        dim.members.push_back(std::move(m));
    }
    const quint32 nullCode = quint32(distinct.size());
    if (anyNull)
        dim.members.push_back(Member{});
    // Every source member starts mapped to NULL. A member with a part is then mapped to its
    // number's index in distinct.
    std::vector<quint32> map(source.members.size(), nullCode);
    for (size_t m = 0; m < partOf.size(); ++m)
        if (partOf[m] != 0)
            map[m] = quint32(std::lower_bound(distinct.begin(), distinct.end(), partOf[m]) - distinct.begin());
    std::vector<quint32> codes(source.codes.size());
    for (size_t r = 0; r < codes.size(); ++r)
        codes[r] = map[source.codes.at(r)];
    dim.codes.assign(codes, dim.members.size());
}

// Copies a fact column. Integer, Money and Boolean values are kept exactly as ten-thousandths,
// Double values as doubles, and NULLs as one bit per row. For other kinds, only the NULL bits are
// filled.
void Cube::loadField(SourceField &field, const CubeSource &source, int column)
{
    const size_t rows = size_t(source.rowCount());
    const SourceKind kind = source.columnKind(column);
    std::vector<quint64> nulls((rows + 63) / 64, 0);
    field.anyNull = false;
    field.exact = kind == SourceKind::Money || kind == SourceKind::Integer || kind == SourceKind::Boolean;
    const bool numeric = field.exact || kind == SourceKind::Double;
    std::vector<qint64> units(field.exact ? rows : 0, 0);
    std::vector<double> reals(!field.exact && numeric ? rows : 0, 0);
    for (size_t r = 0; r < rows; ++r) {
        if (source.isNull(int(r), column)) {
            // Example: row 70 sets bit 6 of word 1.
            nulls[r >> 6] |= quint64(1) << (r & 63);
            field.anyNull = true;
            continue;
        }
        if (field.exact) {
            qint64 n = 0;
            // A value the source cannot give as a number is read as a double and rounded to
            // ten-thousandths.
            if (!source.numberAt(int(r), column, n))
                n = qint64(std::llround(source.valueAt(int(r), column).toDouble() * 10000.0));
            else if (kind != SourceKind::Money)
                n *= 10000;
            units[r] = n;
        } else if (numeric) {
            reals[r] = source.valueAt(int(r), column).toDouble();
        }
    }
    field.units = SharedColumn<qint64>(std::move(units));
    field.reals = SharedColumn<double>(std::move(reals));
    field.nulls = SharedColumn<quint64>(std::move(nulls));
}

void Cube::open(const CubeSource &source)
{
    // The cube counts as closed while it loads. If a missing column throws, it stays closed, and
    // the setters that check mOpen skip their recompute.
    mOpen = false;
    mRowCount = source.rowCount();
    for (Dimension &d : mDimensions)
        if (d.sourceDimension < 0)
            encodeDimension(d, source, sourceColumn(source, d.sourceColumn));
    // Date parts come after all source dimensions, since each reads its source's members and
    // codes.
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
        bytes += f.units.storageBytes() + f.reals.storageBytes() + f.nulls.storageBytes();
    return bytes;
}

} // namespace Pivot
