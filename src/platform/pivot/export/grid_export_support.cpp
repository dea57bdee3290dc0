#include "platform/pivot/export/grid_export_support.h"

#include "platform/files/write_failure.h"

#include "platform/text/win1252.h"

#include <QDir>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Pivot {

NumberPicture numberPicture(const QString &format)
{
    NumberPicture picture;
    picture.percent = format.contains(QLatin1Char('%'));
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    picture.decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')); ++i)
            ++picture.decimals;
    return picture;
}

std::vector<NumberPicture> factPictures(const Cube &cube)
{
    std::vector<NumberPicture> out;
    out.reserve(size_t(cube.factCount()));
    for (int f = 0; f < cube.factCount(); ++f)
        out.push_back(numberPicture(cube.effectiveFormat(f)));
    return out;
}

namespace {

// Whether the exact value of a finite double lies halfway between two neighbours of `decimals`
// decimals: value × 2 × 10^decimals is an odd integer. With value = m × 2^e (m an odd integer)
// that is m × 5^decimals × 2^(e + 1 + decimals), odd exactly when e + 1 + decimals is 0.
bool isHalfway(double value, int decimals)
{
    if (value == 0)
        return false;
    int exponent = 0;
    const double fraction = std::frexp(std::abs(value), &exponent); // value = fraction × 2^exponent
    auto mantissa = quint64(std::ldexp(fraction, 53));             // exact: 53 bits
    exponent -= 53;
    const int zeros = std::countr_zero(mantissa);
    exponent += zeros;
    return exponent + 1 + decimals == 0;
}

// Adds one unit of the last digit to the digits of a number written in [begin, end) (a "-" and a
// decimal point may stand among them); returns the new end, a digit longer when every digit was 9.
char *incrementLastDigit(char *begin, char *end)
{
    for (char *p = end - 1; p >= begin; --p) {
        if (*p == '.' || *p == '-')
            continue;
        if (*p != '9') {
            ++*p;
            return end;
        }
        *p = '0';
    }
    // All nines: a 1 goes before the first digit.
    char *first = begin + (*begin == '-' ? 1 : 0);
    std::memmove(first + 1, first, size_t(end - first));
    *first = '1';
    return end + 1;
}

// |value| × 10^decimals rounded to a whole number, halves away from zero, for most values: those
// whose product lies below 2^52 (decimals 0 to 15). The product's rounding error comes exactly
// from a fused multiply-add, so with y the rounded product and f its part above floor(y), the
// exact product lies above the half exactly when f > 1/2, or f = 1/2 and the error is not
// negative (f is a multiple of y's last place, which outweighs the error). False for the rest.
bool roundedMagnitude(double value, int decimals, quint64 *units)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals < 0 || decimals > 15 || !std::isfinite(value))
        return false;
    const double magnitude = std::abs(value);
    const double scaled = magnitude * kPowers[decimals];
    if (!(scaled < 4503599627370496.0))
        return false;
    const double error = std::fma(magnitude, kPowers[decimals], -scaled);
    const double whole = std::floor(scaled);
    const double above = scaled - whole;
    *units = quint64(whole) + ((above > 0.5 || (above == 0.5 && error >= 0)) ? 1 : 0);
    return true;
}

// The value in fixed notation with `decimals` decimals, halves rounded away from zero (as
// QString::number(value, 'f', decimals) writes it), into [buffer, returned end); nullptr when the
// value is out of the range written here (not finite or too large for exact digits this way).
char *fixedDigits(double value, int decimals, char *buffer, char *bufferEnd)
{
    if (!std::isfinite(value) || std::abs(value) >= 9007199254740992.0 || decimals > 15)
        return nullptr;
    quint64 units = 0;
    if (bufferEnd - buffer >= 24 && roundedMagnitude(value, decimals, &units)) {
        // The digits of a whole number, the point set in.
        char digits[24];
        char *p = digits + sizeof digits;
        quint64 rest = units;
        for (int i = 0; i < decimals; ++i) {
            *--p = char('0' + rest % 10);
            rest /= 10;
        }
        if (decimals > 0)
            *--p = '.';
        do {
            *--p = char('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (std::signbit(value))
            *--p = '-';
        const size_t length = size_t(digits + sizeof digits - p);
        std::memcpy(buffer, p, length);
        return buffer + length;
    }
    // to_chars rounds an exact halfway case to even; such a value has exactly decimals + 1
    // decimals, so writing it with one more digit is exact and the 5 it ends with is dropped,
    // then the rest rounded up.
    if (isHalfway(value, decimals)) {
        const auto r = std::to_chars(buffer, bufferEnd, value, std::chars_format::fixed, decimals + 1);
        if (r.ec != std::errc())
            return nullptr;
        char *end = r.ptr - 1; // the final 5
        if (decimals == 0)
            --end; // and the point before it
        return incrementLastDigit(buffer, end);
    }
    const auto r = std::to_chars(buffer, bufferEnd, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? r.ptr : nullptr;
}

} // namespace

void appendPlainNumber(ExportBytes &out, const CellValue &value, const NumberPicture &picture, QChar decimal)
{
    if (!value.present)
        return;
    if (value.exact && picture.decimals <= 4 && (!picture.percent || std::abs(value.units) < (qint64(1) << 55))) {
        out.appendUnits(picture.percent ? value.units * 100 : value.units, picture.decimals, decimal);
    } else {
        const double number = picture.percent ? value.toDouble() * 100.0 : value.toDouble();
        // Up to four decimals: the rounded value in ten-thousandths, written as the exact values
        // are (no sign on a value that rounds to zero).
        static constexpr qint64 kToTenThousandths[] = {10000, 1000, 100, 10, 1};
        quint64 units = 0;
        if (picture.decimals >= 0 && picture.decimals <= 4 && roundedMagnitude(number, picture.decimals, &units)
            && units <= quint64(std::numeric_limits<qint64>::max() / 10000)) {
            const qint64 tenThousandths = qint64(units) * kToTenThousandths[picture.decimals];
            out.appendUnits(number < 0 ? -tenThousandths : tenThousandths, picture.decimals, decimal);
            if (picture.percent)
                out.append('%');
            return;
        }
        char digits[64];
        if (char *end = fixedDigits(number, picture.decimals, digits, digits + sizeof digits)) {
            // A negative value that rounds to zero is written without its sign.
            char *begin = digits;
            if (*begin == '-' && std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; }))
                ++begin;
            // The regional separator in the point's place, as its Windows-1252 byte.
            if (char *point = static_cast<char *>(std::memchr(begin, '.', size_t(end - begin)))) {
                const char16_t u = decimal.unicode();
                *point = (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) ? char(u) : char(Win1252::codeOf(decimal));
            }
            out.appendLatin1(begin, end - begin);
        } else {
            QString text = QString::number(number, 'f', picture.decimals);
            if (text.startsWith(QLatin1Char('-')) && text.mid(1).count(QLatin1Char('0')) + (picture.decimals > 0 ? 1 : 0) == text.size() - 1)
                text.remove(0, 1); // a negative value that rounds to zero
            text.replace(QLatin1Char('.'), decimal);
            out.append(QStringView(text));
        }
    }
    if (picture.percent)
        out.append('%');
}

QRgb factTextColour(const Fact &fact)
{
    return fact.hasColour ? QRgb(0xff000000u | rgbFromWindowsColour(fact.colour)) : QRgb(0);
}

RunTimeError exportFileError(const QString &fileName, const QString &reason, int errorNumber)
{
    return WriteFailure::error(75, reason.isEmpty() ? QStringLiteral("Path/File access error") : reason, fileName,
                               errorNumber);
}

} // namespace Pivot
