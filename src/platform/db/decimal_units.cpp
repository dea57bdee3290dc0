/*
 * Converts between a signed count of ten-thousandths and decimal text, and reads units from
 * canonical text, from server text and from doubles. text writes the canonical form, and
 * fromCanonicalText reads back exactly that form for magnitudes below Limit. fromDecimalText also
 * accepts trailing zeros and "-0", which the canonical reader rejects. normalText only trims text
 * and never reads it as a number.
 */
#include "platform/db/decimal_units.h"

#include <cmath>

namespace DecimalUnits {

QString text(qint64 units)
{
    const bool negative = units < 0;
    // Negates in unsigned arithmetic, so the most negative qint64 does not overflow.
    quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    // The longest text is 20 whole digits, a point, four decimals and a sign, which is 26 chars.
    char buffer[32];
    char *end = buffer + sizeof buffer;
    char *p = end;
    int fractionDigits = 4;
    quint64 fraction = magnitude % PerWhole;
    // Drops the fraction's trailing zeros: 12345000 has fraction 5000, which becomes 5 with one
    // digit, so the text is "1234.5". A zero fraction is left alone and then skipped below.
    while (fractionDigits > 0 && fraction % 10 == 0 && fraction != 0) {
        fraction /= 10;
        --fractionDigits;
    }
    if (fraction != 0) {
        // Writes exactly fractionDigits digits so inner zeros stay: 100 becomes fraction 1 with
        // two digits, giving "0.01".
        for (int i = 0; i < fractionDigits; ++i) {
            *--p = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    quint64 whole = magnitude / PerWhole;
    // The do-while writes "0" when the whole part is zero.
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative && magnitude != 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

bool fromCanonicalText(QStringView t, qint64 &units)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    const bool negative = n > 0 && t[0] == QLatin1Char('-');
    if (negative)
        ++i;
    const qsizetype wholeFrom = i;
    qint64 whole = 0;
    for (; i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        // Rejects a 15th whole digit, which keeps the whole part below 10^14.
        if (i - wholeFrom >= 14)
            return false;
        whole = whole * 10 + (t[i].unicode() - '0');
    }
    const qsizetype wholeDigits = i - wholeFrom;
    // Rejects an empty whole part ("-", ".5") and a leading zero ("01"); a lone "0" passes.
    if (wholeDigits == 0 || (wholeDigits > 1 && t[wholeFrom] == QLatin1Char('0')))
        return false;
    qint64 fraction = 0;
    int fractionDigits = 0;
    if (i < n) {
        if (t[i] != QLatin1Char('.'))
            return false;
        ++i;
        for (; i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
            if (++fractionDigits > 4)
                return false;
            fraction = fraction * 10 + (t[i].unicode() - '0');
        }
        // Rejects "1.", "1.50" and trailing characters, none of which text writes.
        if (i != n || fractionDigits == 0 || t[n - 1] == QLatin1Char('0'))
            return false;
    }
    // Scales to four places: "1.5" reads 5 and becomes 5000.
    for (int k = fractionDigits; k < 4; ++k)
        fraction *= 10;
    const qint64 magnitude = whole * PerWhole + fraction;
    // "-0" is rejected because text never writes a sign on zero.
    if (negative && magnitude == 0)
        return false;
    units = negative ? -magnitude : magnitude;
    return true;
}

QString normalText(QString text)
{
    text = text.trimmed();
    // "100" keeps its zeros since it has no point, and "1.0e5" is left as it is.
    if (text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('E'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        // "-0.0" trims to "-0", which becomes "0".
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
    }
    return text;
}

bool fromDouble(double value, qint64 &units)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e14)
        return false;
    const double scaled = value * double(PerWhole);
    const qint64 rounded = qint64(std::llround(scaled));
    // Rejects doubles with a fifth decimal: 0.00005 scales to 0.5 and rounds to 1, which is off by
    // 0.5.
    if (std::fabs(double(rounded) - scaled) >= 1e-6)
        return false;
    units = rounded;
    return true;
}

bool fromDecimalText(const char *text, size_t size, qint64 &units)
{
    size_t i = 0;
    bool negative = false;
    if (i < size && text[i] == '-') {
        negative = true;
        ++i;
    }
    const size_t wholeStart = i;
    qint64 whole = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (i - wholeStart >= 14)
            return false;
        whole = whole * 10 + (text[i] - '0');
    }
    const size_t wholeDigits = i - wholeStart;
    if (wholeDigits == 0 || (wholeDigits > 1 && text[wholeStart] == '0'))
        return false;
    qint64 fraction = 0;
    if (i < size && text[i] == '.') {
        ++i;
        size_t end = size;
        // Trailing zeros are dropped before the four-place check, so "-1234.5000" keeps only "5"
        // and "1." is accepted.
        while (end > i && text[end - 1] == '0')
            --end;
        if (end - i > 4)
            return false;
        // Place values step 1000, 100, 10, 1: "1234.5" adds 5*1000, giving 12345000.
        qint64 scale = PerWhole;
        for (size_t k = i; k < end; ++k) {
            if (text[k] < '0' || text[k] > '9')
                return false;
            scale /= 10;
            fraction += (text[k] - '0') * scale;
        }
        for (size_t k = end; k < size; ++k)
            if (text[k] != '0')
                return false;
        i = size;
    }
    // Any other character, such as "12a", rejects the text.
    if (i != size)
        return false;
    units = whole * PerWhole + fraction;
    // "-0.00" yields 0, matching what normalText then the canonical reader give.
    if (negative)
        units = -units;
    return units < Limit && units > -Limit;
}

} // namespace DecimalUnits
