/*
 * Turns amounts held in ten-thousandths (Money units) and code texts into the text of fixed-column
 * export fields. Each format comes in two forms: one builds a QString, and the other writes the
 * same bytes straight into ExportBytes, with a width function so callers can check the size before
 * writing. partsOf rounds half away from zero to a given number of decimals. neededDecimalsOf
 * drops trailing zeros, roundCentsHalfEven rounds half to even, and the number texts build on
 * these. The width-checked appends return false before writing anything, so a caller never gets a
 * partly written field.
 */
#include "layouts/field_formats.h"

#include <algorithm>
#include <cstdlib>

namespace FieldFormat {

namespace {

QStringView trimmedView(QStringView text)
{
    return text.trimmed();
}

// Digits and decimals of an amount in ten-thousandths cut to `decimals` (rounded half away from
// zero), without sign: whole part and fraction.
struct Parts {
    quint64 whole;
    quint64 fraction;
};

Parts partsOf(qint64 units, int decimals)
{
    // Negating in unsigned arithmetic gives the magnitude even for the most negative qint64.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    quint64 scale = 1;
    for (int i = decimals; i < 4; ++i)
        scale *= 10;
    // Adding half the scale rounds half away from zero: 1.2345 (12345 units) to 2 decimals gives
    // scale 100, (12345+50)/100 = 123, so whole 1 and fraction 23.
    const quint64 scaled = (magnitude + scale / 2) / scale;
    quint64 perWhole = 1;
    for (int i = 0; i < decimals; ++i)
        perWhole *= 10;
    return {scaled / perWhole, scaled % perWhole};
}

// The value with only the decimals it needs: whole part, the decimals as digits (maybe none).
QString neededDecimals(qint64 units, QString &fractionDigits)
{
    const NeededDecimals n = neededDecimalsOf(Money::fromUnits(units));
    fractionDigits = n.digits > 0 ? QString::number(n.fraction).rightJustified(n.digits, QLatin1Char('0')) : QString();
    return QString::number(n.whole);
}

} // namespace

bool isDigitsOnly(QStringView text)
{
    const QStringView t = trimmedView(text);
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString zeroPattern(QStringView text, int digits)
{
    if (!isDigitsOnly(text))
        return text.toString();
    QStringView t = trimmedView(text);
    // Stops at one character, so "000" keeps a single "0".
    while (t.size() > 1 && t.front() == QLatin1Char('0'))
        t = t.mid(1);
    return t.toString().rightJustified(digits, QLatin1Char('0'));
}

Money roundCentsHalfEven(Money value)
{
    const qint64 units = value.units();
    const qint64 magnitude = std::llabs(units);
    qint64 cents = magnitude / 100;
    const qint64 rest = magnitude % 100;
    // The remainder counts hundredths of a cent: 0.015 (150 units) gives cents 1 and rest 50, and
    // the odd cent goes up to 2; 0.005 gives 0 and stays 0.
    if (rest > 50 || (rest == 50 && (cents % 2) == 1))
        ++cents;
    return Money::fromCents(units < 0 ? -cents : cents);
}

QString twoDecimalsUngrouped(Money value, QChar decimalSeparator)
{
    const Parts p = partsOf(value.units(), 2);
    QString out;
    // The sign goes by the rounded parts, so -0.00004 gives "0,00" rather than "-0,00".
    if (value.units() < 0 && (p.whole != 0 || p.fraction != 0))
        out += QLatin1Char('-');
    out += QString::number(p.whole);
    out += decimalSeparator;
    out += QString::number(p.fraction).rightJustified(2, QLatin1Char('0'));
    return out;
}

QString plainNumber(Money value, QChar decimalSeparator)
{
    QString fraction;
    QString out = neededDecimals(value.units(), fraction);
    if (!fraction.isEmpty())
        out += decimalSeparator + fraction;
    // No rounding happens here, so a negative value never prints as "-0".
    if (value.units() < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString pointNumber(Money value)
{
    return plainNumber(value, QLatin1Char('.'));
}

QString blankSignNumber(Money value)
{
    QString fraction;
    QString whole = neededDecimals(value.units(), fraction);
    // Drops the whole part only when a fraction follows: 0.25 gives " .25", while 0 stays " 0".
    if (!fraction.isEmpty() && whole == QLatin1String("0"))
        whole.clear();
    QString out = value.units() < 0 ? QStringLiteral("-") : QStringLiteral(" ");
    out += whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out;
}

QString hundredthsDigits(Money value, int digits)
{
    const Parts p = partsOf(value.units(), 2);
    // 1234.5 gives whole 1234 and fraction 50, which is 123450 before padding.
    const QString text = QString::number(p.whole * 100 + p.fraction);
    if (text.size() > digits)
        return QString();
    return text.rightJustified(digits, QLatin1Char('0'));
}

bool appendLeft(ExportBytes &out, QStringView text, int width)
{
    // The width is checked before anything is written, so a false return leaves `out` untouched.
    if (byteWidth(text) > width)
        return false;
    out.append(text);
    appendBlanks(out, width - int(byteWidth(text)));
    return true;
}

bool appendRight(ExportBytes &out, QStringView text, int width)
{
    if (byteWidth(text) > width)
        return false;
    appendBlanks(out, width - int(byteWidth(text)));
    out.append(text);
    return true;
}

void appendBlanks(ExportBytes &out, int count)
{
    static const char kBlanks[] = "                                                                                                    ";
    while (count > 0) {
        // Writes in pieces of at most 100 blanks; a count of zero or less writes nothing.
        const int n = std::min(count, int(sizeof kBlanks - 1));
        out.appendLatin1(kBlanks, n);
        count -= n;
    }
}

namespace {

// The digits zeroPattern keeps of a text of digits: surrounding blanks and leading zeros (all but
// the last) taken off.
QStringView significantDigits(QStringView text)
{
    QStringView t = trimmedView(text);
    while (t.size() > 1 && t.front() == QLatin1Char('0'))
        t = t.mid(1);
    return t;
}

int decimalDigits(quint64 value)
{
    int n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

} // namespace

qsizetype zeroPatternWidth(QStringView text, int digits)
{
    if (!isDigitsOnly(text))
        return byteWidth(text);
    // rightJustified never cuts, so a longer number keeps its own length, just as zeroPattern
    // does.
    return std::max<qsizetype>(significantDigits(text).size(), digits);
}

void appendZeroPattern(ExportBytes &out, QStringView text, int digits)
{
    if (!isDigitsOnly(text)) {
        out.append(text);
        return;
    }
    const QStringView t = significantDigits(text);
    for (qsizetype i = t.size(); i < digits; ++i)
        out.append('0');
    out.append(t);
}

bool appendHundredthsDigits(ExportBytes &out, Money value, int digits)
{
    const Parts p = partsOf(value.units(), 2);
    const quint64 hundredths = p.whole * 100 + p.fraction;
    // The width is checked before the digits are written, so a false return adds nothing to `out`.
    if (decimalDigits(hundredths) > digits)
        return false;
    out.appendInteger(qint64(hundredths), digits);
    return true;
}

NeededDecimals neededDecimalsOf(Money value)
{
    const qint64 units = value.units();
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    // The search starts at four decimals and drops trailing zeros: 1234.5 is 12345000 units, so
    // the fraction goes 5000/4, then 500/3, then 50/2, then 5/1. A whole number ends with 0
    // digits.
    NeededDecimals n{magnitude / quint64(Money::UnitsPerWhole), magnitude % quint64(Money::UnitsPerWhole), 4};
    while (n.digits > 0 && n.fraction % 10 == 0) {
        n.fraction /= 10;
        --n.digits;
    }
    return n;
}

int blankSignNumberWidth(Money value)
{
    const NeededDecimals n = neededDecimalsOf(value);
    // The sign or its blank; the whole part, left out before a fraction when it is 0; the point
    // and the decimals it needs.
    const int wholeDigits = n.digits > 0 && n.whole == 0 ? 0 : decimalDigits(n.whole);
    // -0.25 gives 1 for the sign, 0 for the whole part, 1 for the point and 2 decimals, so 4 for
    // "-.25".
    return 1 + wholeDigits + (n.digits > 0 ? 1 + n.digits : 0);
}

void appendBlankSignNumber(ExportBytes &out, Money value)
{
    const NeededDecimals n = neededDecimalsOf(value);
    out.append(value.units() < 0 ? '-' : ' ');
    // Keeps the whole part for a whole number, so zero still writes "0".
    if (!(n.digits > 0 && n.whole == 0))
        out.appendInteger(qint64(n.whole));
    if (n.digits > 0) {
        out.append('.');
        out.appendInteger(qint64(n.fraction), n.digits);
    }
}

} // namespace FieldFormat
