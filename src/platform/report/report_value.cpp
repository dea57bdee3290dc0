/*
 * Formats report values for printing and reads them as fixed-point numbers in ten-thousandths for
 * summing. Strings that are plain decimals in invariant notation are formatted as decimals and
 * summed exactly; other strings are tried again through the regional notation. unitsToText writes
 * units back as an invariant decimal with four places, so a sum goes through format like any other
 * decimal text.
 */
#include "platform/report/report_value.h"

#include "platform/core/integer_types.h"
#include "platform/text/regional.h"
#include "platform/text/vb_format.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace {

// An optional sign, digits, and an optional point with digits, with at least one digit in all:
// "-1.5", "+.5" and "7." pass; "", "." and "1e5" do not.
bool isInvariantDecimal(const QString &text)
{
    int i = 0;
    const int n = text.size();
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    int digits = 0;
    while (i < n && text.at(i).isDigit()) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit()) {
            ++i;
            ++digits;
        }
    }
    return digits > 0 && i == n;
}

QString patternOf(const QString &format)
{
    // Only "standard", in any case, is rewritten to the spelling Standard; other formats pass
    // unchanged.
    if (format.compare(QLatin1String("standard"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Standard");
    return format;
}

bool parseUnits(const QString &invariant, qint64 *units)
{
    if (!isInvariantDecimal(invariant))
        return false;
    QString t = invariant;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    const int dot = t.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // Round the fifth decimal and beyond half up.
    bool roundUp = frac.size() > 4 && frac.at(4) >= QLatin1Char('5');
    frac = frac.left(4).leftJustified(4, QLatin1Char('0'));
    qint64 v = (whole.isEmpty() ? 0 : whole.toLongLong()) * 10000 + frac.toLongLong() + (roundUp ? 1 : 0);
    *units = negative ? -v : v;
    return true;
}

} // namespace

namespace ReportValue {

QString format(const QVariant &value, const QString &format)
{
    // Null or invalid values print as nothing.
    if (value.isNull() || !value.isValid())
        return QString();
    const QString pattern = patternOf(format);
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        if (pattern.isEmpty())
            return text;
        if (isInvariantDecimal(text))
            return Vb::formatDecimal(text, pattern);
        return Vb::format(text, pattern);
    }
    case QMetaType::Bool:
        // Booleans ignore the format and print one of these two fixed words.
        return value.toBool() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    default:
        break;
    }
    // Without a format, integers print as they are and floating values through Vb::cStr; other
    // types, and any value with a format, go to Vb::formatValue.
    if (pattern.isEmpty()) {
        if (isIntegerType(value.typeId()))
            return value.toString();
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return Vb::cStr(value.toDouble());
        default:
            break;
        }
    }
    return Vb::formatValue(value, pattern);
}

bool isNumber(const QVariant &value)
{
    if (isIntegerType(value.typeId()))
        return true;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    case QMetaType::QString:
        return isInvariantDecimal(value.toString());
    default:
        return false;
    }
}

bool toUnits(const QVariant &value, qint64 *units)
{
    if (value.isNull() || !value.isValid())
        return false;
    if (isIntegerType(value.typeId())) {
        *units = value.toLongLong() * 10000;
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        *units = std::llround(value.toDouble() * 10000.0);
        return true;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Invariant text is read first; otherwise the text is converted from the regional notation
        // and read again.
        if (parseUnits(text, units))
            return true;
        bool ok = false;
        const QString invariant = Regional::toInvariantNumber(text, &ok);
        return ok && parseUnits(invariant, units);
    }
    default:
        return false;
    }
}

QString unitsToText(qint64 units)
{
    const bool negative = units < 0;
    // Sign and magnitude are split so quotient and remainder are unsigned: -12345 gives "-1.2345",
    // 5 gives "0.0005".
    const quint64 a = negative ? quint64(-units) : quint64(units);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / 10000)
        .arg(a % 10000, 4, 10, QLatin1Char('0'));
}

} // namespace ReportValue
