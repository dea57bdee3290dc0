/*
 * Turns exact money amounts, dates, times and database values into the regional texts of the grid
 * and date boxes. Each text is built character by character from the separators in
 * RegionalSettings. Money is worked in integer units, so rounding is exact. Database values are
 * sorted by variant type, and texts are tried as ISO dates before the regional day/month/year
 * form. dateCell and plainText rest on dateOfValue, shortDate and plainNumber.
 */
#include "export/regional_format.h"

#include <QDateTime>

namespace RegionalFormat {

QString groupedTwoDecimals(Money value, const RegionalSettings &rs)
{
    const qint64 units = value.units();
    const qint64 a = units < 0 ? -units : units;
    // Rounds half away from zero on the magnitude, in units of a ten-thousandth: 1234.5 is
    // 12345000 units, and (12345000 + 50) / 100 = 123450 cents; -0.005 is -50 units, a = 50, and
    // (50 + 50) / 100 = 1 cent.
    const qint64 cents = (a + 50) / 100;
    const QString whole = QString::number(cents / 100);
    QString text;
    text.reserve(whole.size() + whole.size() / 3 + 4);
    // lead is the digit count of the first group; a separator goes before each index i where (i -
    // lead) is a multiple of 3, so "1234" (lead 1) gives "1.234" and "123456" (lead 0) gives
    // "123.456".
    const int lead = whole.size() % 3;
    for (int i = 0; i < whole.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0)
            text += rs.groupSeparator;
        text += whole[i];
    }
    text += rs.decimalSeparator;
    const qint64 c = cents % 100;
    text += QLatin1Char(char('0' + c / 10));
    text += QLatin1Char(char('0' + c % 10));
    // The minus is added only when a non-zero amount is printed, so a small negative that rounds
    // to 0 cents prints "0,00", never "-0,00".
    if (units < 0 && cents != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString plainNumber(Money value, const RegionalSettings &rs)
{
    QString text = value.toInvariantText();
    // Only the point is swapped for the regional decimal separator; no grouping is added.
    text.replace(QLatin1Char('.'), rs.decimalSeparator);
    return text;
}

static QString twoDigits(int n)
{
    return QString(QLatin1Char(char('0' + n / 10))) + QLatin1Char(char('0' + n % 10));
}

QString shortDate(const QDate &date, const RegionalSettings &rs)
{
    if (!date.isValid())
        return QString();
    // QString::arg pads the year with zeros to four digits, so year 987 prints "0987".
    return twoDigits(date.day()) + rs.dateSeparator + twoDigits(date.month()) + rs.dateSeparator
           + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString time(const QTime &t, const RegionalSettings &rs)
{
    if (!t.isValid())
        return QString();
    return twoDigits(t.hour()) + rs.timeSeparator + twoDigits(t.minute()) + rs.timeSeparator
           + twoDigits(t.second());
}

static bool allDigits(QStringView s)
{
    // An empty part counts as not digits, so a text like "2026--05" fails the ISO check.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QDate parseShortDate(const QString &text, const RegionalSettings &)
{
    // Blank or whitespace-only text gives an invalid date without calling the parser; the settings
    // argument is unused, because recognition is left to Regional::parseDateTime.
    if (text.trimmed().isEmpty())
        return QDate();
    bool ok = false;
    const QDateTime value = Regional::parseDateTime(text, &ok);
    return ok ? value.date() : QDate();
}

static QDate isoDate(const QString &text)
{
    // "yyyy-mm-dd" possibly followed by a time part.
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return QDate();
    const QStringView v(text);
    // Year, month and day must each be all digits; QDate's constructor then gives an invalid date
    // for out-of-range parts such as month 13.
    if (!allDigits(v.mid(0, 4)) || !allDigits(v.mid(5, 2)) || !allDigits(v.mid(8, 2)))
        return QDate();
    // Anything after the tenth character must begin with a space or 'T', so "2026-03-05 00:00:00"
    // passes and "2026-03-05x" does not.
    if (text.size() > 10 && text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T'))
        return QDate();
    return QDate(v.mid(0, 4).toInt(), v.mid(5, 2).toInt(), v.mid(8, 2).toInt());
}

QDate dateOfValue(const QVariant &value, const RegionalSettings &rs)
{
    if (value.isNull() || !value.isValid())
        return QDate();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    const QDate iso = isoDate(text);
    if (iso.isValid())
        return iso;
    // A regional date ("dd/mm/yyyy"), possibly followed by a time.
    const QStringList parts = text.section(QLatin1Char(' '), 0, 0).split(rs.dateSeparator);
    // The first space-separated word must split into three all-digit parts: a day and month of at
    // most two digits and a four-digit year. "5/3/2026" gives QDate(2026, 3, 5); "05/03/26" is
    // rejected.
    if (parts.size() != 3 || !allDigits(parts[0]) || !allDigits(parts[1]) || !allDigits(parts[2])
        || parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() != 4)
        return QDate();
    return QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
}

QString dateCell(const QVariant &value, const RegionalSettings &rs)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const QDate d = dateOfValue(value, rs);
    return d.isValid() ? shortDate(d, rs) : value.toString();
}

QString plainText(const QVariant &value, const RegionalSettings &rs)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fractional numbers go through Money so that plainNumber prints only the decimals needed;
        // when the conversion yields nothing, the variant's own text is used.
        const auto m = Money::fromVariant(value);
        return m ? plainNumber(*m, rs) : value.toString();
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return shortDate(dateOfValue(value, rs), rs);
    default:
        return value.toString();
    }
}

} // namespace RegionalFormat
