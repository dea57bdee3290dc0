/*
 * Formats numbers and dates in the pattern language of the Vb functions and provides the
 * platform's conversions between text and numbers. Numbers travel as decimal digit strings
 * (Decimal), so percent scaling and rounding to a pattern's places work on exact digits; a double
 * enters through fromDouble with fifteen significant digits, a fixed-point integer through
 * formatFixedPoint. Each pattern text is parsed once per thread into a NumberPattern: the general
 * form, a date pattern, or sections for positive, negative and zero values, which formatNumber
 * chooses between before scaleForSection and renderNumberSection write the text. Date patterns are
 * tokenized and written with the current RegionalSettings; a number shown through one counts days
 * from 30/12/1899.
 */
#include "platform/text/vb_format.h"

#include "platform/core/integer_types.h"
#include "platform/core/run_time_error.h"
#include "platform/text/regional.h"
#include "platform/text/wall_clock.h"

#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

constexpr qint32 kOverflow = 6;
// Numbers read as dates count from this day, time-only values are placed on it, and generalDate
// shows only the time for it.
const QDate kZeroDate(1899, 12, 30);

[[noreturn]] void raiseTypeMismatch()
{
    throw RunTimeError(RunTimeErrorNumber::TypeMismatch, programErrorSource(), QStringLiteral("Type mismatch"));
}

[[noreturn]] void raiseOverflow()
{
    throw RunTimeError(kOverflow, programErrorSource(), QStringLiteral("Overflow"));
}

// ---- exact decimal numbers --------------------------------------------------------------------

struct Decimal {
    bool negative = false;
    QString whole;     // digits before the point, without leading zeros ("" for zero)
    QString fraction;  // digits after the point

    // Every digit is checked, so "-0.000" counts as zero; callers use this to leave off the minus
    // of a value that is, or rounds to, zero.
    bool isZero() const
    {
        for (const QString *digits : {&whole, &fraction})
            for (QChar c : *digits)
                if (c != QLatin1Char('0'))
                    return false;
        return true;
    }
};

// Removes every leading zero, leaving "" for zero as Decimal::whole expects.
void dropLeadingZeros(QString &digits)
{
    qsizetype n = 0;
    while (n < digits.size() && digits[n] == QLatin1Char('0'))
        ++n;
    digits.remove(0, n);
}

// Fifteen significant digits, as the platform keeps of a double when it shows one.
struct Significant {
    QString digits;  // no trailing zeros; "0" for zero
    int exponent = 0;  // value = d.ddd * 10^exponent
};

// Qt's 'e' notation with fourteen decimals gives fifteen significant digits already rounded; the
// digits are joined around the point and trailing zeros trimmed, so 0.1 gives digits "1", exponent
// -1. The sign is dropped; zero, infinity and NaN give "0".
Significant significantOf(double value)
{
    Significant s;
    if (value == 0 || !std::isfinite(value)) {
        s.digits = QStringLiteral("0");
        return s;
    }
    const QString e = QString::number(std::fabs(value), 'e', 14);  // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    s.digits = e.left(1) + e.mid(2, ePos - 2);
    s.exponent = e.mid(ePos + 1).toInt();
    while (s.digits.size() > 1 && s.digits.back() == QLatin1Char('0'))
        s.digits.chop(1);
    return s;
}

Decimal fromDouble(double value)
{
    Decimal d;
    d.negative = value < 0;
    const Significant s = significantOf(value);
    if (s.digits == QLatin1String("0"))
        return d;
    const int pointAt = s.exponent + 1;  // digits before the point
    if (pointAt <= 0) {
        d.fraction = QString(-pointAt, QLatin1Char('0')) + s.digits;
    } else if (pointAt >= s.digits.size()) {
        d.whole = s.digits + QString(pointAt - s.digits.size(), QLatin1Char('0'));
    } else {
        d.whole = s.digits.left(pointAt);
        d.fraction = s.digits.mid(pointAt);
    }
    return d;
}

// "-1234.5600", "0.5", "12" (the invariant form); false for anything else.
bool fromInvariant(const QString &text, Decimal *out)
{
    // An optional sign, ASCII digits and one point; a second point ends in the fraction and fails
    // the digit check, and "-" or "." fail for want of digits. Trailing fraction zeros stay.
    Decimal d;
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        d.negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    d.whole = point < 0 ? t : t.left(point);
    d.fraction = point < 0 ? QString() : t.mid(point + 1);
    if (d.whole.isEmpty() && d.fraction.isEmpty())
        return false;
    for (QChar c : d.whole + d.fraction)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    dropLeadingZeros(d.whole);
    *out = d;
    return true;
}

// Rounds to `places` decimals, halves away from zero.
void roundTo(Decimal &d, int places)
{
    // Only the first dropped digit decides, which is exact because the digits are: "0.449" to one
    // place is "0.4". Whole "9", fraction "996" to two places carries through "999" to "000",
    // gains a leading "1" and ends as whole "10", fraction "00". A shorter fraction is left
    // unpadded.
    if (d.fraction.size() <= places)
        return;
    const bool up = d.fraction[places] >= QLatin1Char('5');
    d.fraction.truncate(places);
    if (!up)
        return;
    QString all = d.whole + d.fraction;
    qsizetype i = all.size() - 1;
    for (; i >= 0; --i) {
        if (all[i] == QLatin1Char('9')) {
            all[i] = QLatin1Char('0');
        } else {
            all[i] = QChar(all[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        all.prepend(QLatin1Char('1'));
    d.whole = all.left(all.size() - places);
    d.fraction = all.right(places);
    dropLeadingZeros(d.whole);
}

// The invariant text of units × 10^-scale ("1234.5" for 12345000 at scale 4), without trailing
// zeros after the point.
QString fixedPointText(qint64 units, int scale)
{
    const bool negative = units < 0;
    // Unsigned negation gives the most negative qint64 a magnitude too. Units -5 at scale 4 become
    // "0.0005", then "-0.0005"; units 0 become "0.0000" and trim to "0".
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString text = QString::number(magnitude);
    if (scale > 0) {
        if (text.size() <= scale)
            text.prepend(QString(scale + 1 - text.size(), QLatin1Char('0')));
        text.insert(text.size() - scale, QLatin1Char('.'));
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return negative ? QLatin1Char('-') + text : text;
}

// Whole "" and fraction "125" become whole "12", fraction "5"; missing digits are zeros.
void timesHundred(Decimal &d)
{
    QString f = d.fraction + QStringLiteral("00");
    d.whole += f.left(2);
    d.fraction = f.mid(2);
    dropLeadingZeros(d.whole);
}

// ---- patterns ---------------------------------------------------------------------------------

QStringList splitSections(const QString &pattern)
{
    // Quotes and backslash escapes stay in the section text for the section parser, and an escaped
    // ";" does not split. At least one section results; "0;;" gives three, the last two empty.
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char('\\') && !quoted && i + 1 < pattern.size()) {
            current += c;
            current += pattern[++i];
            continue;
        } else if (c == QLatin1Char(';') && !quoted) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// Matches ignore case and surrounding blanks; other text comes back unchanged, which isDatePattern
// compares against.
QString namedNumberPattern(const QString &pattern)
{
    const QString p = pattern.trimmed().toLower();
    if (p == QLatin1String("fixed"))
        return QStringLiteral("0.00");
    if (p == QLatin1String("standard"))
        return QStringLiteral("#,##0.00");
    if (p == QLatin1String("percent"))
        return QStringLiteral("0.00%");
    if (p == QLatin1String("currency"))
        return QStringLiteral("\"R$ \"#,##0.00;\"-R$ \"#,##0.00");
    return pattern;
}

bool isGeneralNumber(const QString &pattern)
{
    const QString p = pattern.trimmed().toLower();
    return p.isEmpty() || p == QLatin1String("general number");
}

QString namedDatePattern(const QString &pattern)
{
    const RegionalSettings &rs = Regional::current();
    const QString p = pattern.trimmed().toLower();
    if (p == QLatin1String("long date"))
        return rs.longDatePattern;
    if (p == QLatin1String("medium date"))
        return QStringLiteral("dd-mmm-yy");
    if (p == QLatin1String("short date"))
        return rs.shortDatePattern;
    if (p == QLatin1String("long time"))
        return rs.longTimePattern;
    if (p == QLatin1String("medium time"))
        return QStringLiteral("hh:mm AMPM");
    if (p == QLatin1String("short time"))
        return rs.shortTimePattern;
    return pattern;
}

bool isGeneralDate(const QString &pattern)
{
    const QString p = pattern.trimmed().toLower();
    return p.isEmpty() || p == QLatin1String("general date") || p == QLatin1String("c");
}

// Whether a pattern speaks of dates and times rather than numbers.
bool isDatePattern(const QString &pattern)
{
    // A number name is never a date; a date name or a nonempty general date name always is, while
    // an empty pattern stays on the number side.
    if (namedNumberPattern(pattern) != pattern)
        return false;
    const QString named = namedDatePattern(pattern);
    if (named != pattern || (isGeneralDate(pattern) && !pattern.trimmed().isEmpty()))
        return true;
    bool quoted = false;
    bool dateLetter = false;
    // Outside quotes and escapes any "0" or "#" makes the pattern numeric even beside date
    // letters, as in "#,##0 dias"; otherwise one of d m y h n s w q t makes it a date, as in
    // "yyyy".
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            return false;
        } else if (QStringLiteral("dmyhnswqt").contains(c.toLower())) {
            dateLetter = true;
        }
    }
    return dateLetter;
}

// ---- numbers ----------------------------------------------------------------------------------

struct NumberToken {
    enum Kind { Zero, Hash, Point, Group, Literal } kind;
    QString text;
};

// A section of a number pattern as read once: its placeholders and literals before and after the
// point, and what the formatting needs of them.
struct NumberSection {
    // Point and Group tokens are not kept; they are reduced to afterPoint and grouping.
    QVector<NumberToken> wholeTokens, fractionTokens;
    // True whenever the section has a point, even with no placeholders after it, so the separator
    // is still written.
    bool afterPoint = false;
    bool grouping = false;
    int percent = 0;
    // Counts the 0 and # placeholders after the point; lastZeroPlace is the index among them of
    // the last "0", -1 if none.
    int fractionPlaces = 0;
    int lastZeroPlace = -1;
    // Whole-part 0 and # placeholders, and the index among them of the first "0" (-1 if none):
    // "#,##0" gives 4 and 3.
    int placeholders = 0;
    int firstZero = -1;
};

// A quoted run is one literal (an unclosed quote runs to the end), only the first "." is the
// point, a "," after it is dropped, and each "%" is counted and kept as a literal.
NumberSection parseNumberSection(const QString &section)
{
    NumberSection parsed;
    QVector<NumberToken> tokens;
    bool pointSeen = false;
    int &percent = parsed.percent;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = section.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            tokens.append({NumberToken::Literal, section.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < section.size())
                tokens.append({NumberToken::Literal, QString(section[++i])});
        } else if (c == QLatin1Char('0')) {
            tokens.append({NumberToken::Zero, QString()});
        } else if (c == QLatin1Char('#')) {
            tokens.append({NumberToken::Hash, QString()});
        } else if (c == QLatin1Char('.') && !pointSeen) {
            pointSeen = true;
            tokens.append({NumberToken::Point, QString()});
        } else if (c == QLatin1Char(',')) {
            if (!pointSeen)
                tokens.append({NumberToken::Group, QString()});
        } else if (c == QLatin1Char('%')) {
            ++percent;
            tokens.append({NumberToken::Literal, QStringLiteral("%")});
        } else {
            tokens.append({NumberToken::Literal, QString(c)});
        }
    }

    // Split at the point; grouping is on when a "," stands between digit placeholders of the
    // whole part.
    QVector<NumberToken> &wholeTokens = parsed.wholeTokens, &fractionTokens = parsed.fractionTokens;
    bool &afterPoint = parsed.afterPoint;
    bool &grouping = parsed.grouping;
    // A "," is pending only when a placeholder came before it and turns grouping on when one
    // follows: "#,##0" groups, ",0" and "0," do not.
    bool placeholderBefore = false;
    bool pendingGroup = false;
    for (const NumberToken &t : tokens) {
        if (t.kind == NumberToken::Point) {
            afterPoint = true;
            continue;
        }
        if (afterPoint) {
            fractionTokens.append(t);
            continue;
        }
        if (t.kind == NumberToken::Group) {
            pendingGroup = placeholderBefore;
            continue;
        }
        if (t.kind == NumberToken::Zero || t.kind == NumberToken::Hash) {
            grouping = grouping || pendingGroup;
            placeholderBefore = true;
        }
        wholeTokens.append(t);
    }

    int &fractionPlaces = parsed.fractionPlaces;
    int &lastZeroPlace = parsed.lastZeroPlace;
    // "0.0#" gives fractionPlaces 2 and lastZeroPlace 0.
    for (const NumberToken &t : fractionTokens) {
        if (t.kind == NumberToken::Zero)
            lastZeroPlace = fractionPlaces;
        if (t.kind == NumberToken::Zero || t.kind == NumberToken::Hash)
            ++fractionPlaces;
    }

    int &placeholders = parsed.placeholders;
    int &firstZero = parsed.firstZero;
    for (const NumberToken &t : wholeTokens) {
        if (t.kind == NumberToken::Zero && firstZero < 0)
            firstZero = placeholders;
        if (t.kind == NumberToken::Zero || t.kind == NumberToken::Hash)
            ++placeholders;
    }
    return parsed;
}

// The number as the section shows it: times 100 for each "%", rounded to the section's places.
void scaleForSection(Decimal &d, const NumberSection &section)
{
    // Scaling precedes rounding: "0.0%" on 0.12345 gives 12.345, then 12.3.
    for (int i = 0; i < section.percent; ++i)
        timesHundred(d);
    roundTo(d, section.fractionPlaces);
}

// The text of a number already scaled and rounded for its section.
QString renderNumberSection(const Decimal &d, const NumberSection &section, bool autoSign)
{
    const RegionalSettings &rs = Regional::current();
    const QVector<NumberToken> &wholeTokens = section.wholeTokens, &fractionTokens = section.fractionTokens;
    const int fractionPlaces = section.fractionPlaces, lastZeroPlace = section.lastZeroPlace;
    const int placeholders = section.placeholders, firstZero = section.firstZero;
    const bool grouping = section.grouping, afterPoint = section.afterPoint;
    // Only the first section writes a minus, and only for a value nonzero after rounding, so
    // -0.004 under "0.00" shows "0,00" with Brazilian settings; the negative section's literals
    // carry its sign.
    const bool showMinus = autoSign && d.negative && !d.isZero();

    // Whole part: at least as many digits as the placeholders from the first "0" on.
    const QString &digits = d.whole;
    // Digits from the first "0" on are mandatory: "#,##0" pads an empty whole part to "0", while
    // "#.##" on 0.5 writes no whole digit.
    const int minimum = firstZero < 0 ? 0 : placeholders - firstZero;
    const qsizetype padding = std::max<qsizetype>(0, minimum - digits.size());
    const qsizetype digitCount = padding + digits.size();
    auto digitAt = [&](qsizetype k) { return k < padding ? QLatin1Char('0') : digits[k - padding]; };

    QString out;
    out.reserve(1 + digitCount + digitCount / 3 + 1 + fractionPlaces + 8);
    if (showMinus)
        out += QLatin1Char('-');
    // A separator follows a digit with a positive multiple of three digits to its right: 1234567
    // gives "1.234.567" with Brazilian settings.
    auto emitDigit = [&](qsizetype k) {
        out += digitAt(k);
        const qsizetype fromRight = digitCount - 1 - k;
        if (grouping && fromRight > 0 && fromRight % 3 == 0)
            out += rs.groupSeparator;
    };
    // Surplus digits all go at the first placeholder, and placeholders without a digit (k < 0)
    // write nothing: "#,##0" on 12345 has extra 1, so the first placeholder writes "12" and the
    // result is "12.345"; "###" on 5 has extra -2, so only the last writes.
    const qsizetype extra = digitCount - placeholders;
    int place = 0;
    for (const NumberToken &t : wholeTokens) {
        if (t.kind == NumberToken::Literal) {
            out += t.text;
            continue;
        }
        if (place == 0)
            for (qsizetype k = 0; k < extra; ++k)
                emitDigit(k);
        const qsizetype k = extra + place;
        if (k >= 0)
            emitDigit(k);
        ++place;
    }
    // With no whole placeholders, as in ".00", the whole digits follow the whole-part literals.
    if (placeholders == 0)
        for (qsizetype k = 0; k < digitCount; ++k)
            emitDigit(k);

    // Fraction part: its digits padded with zeros to the places, shown up to the last "0"
    // placeholder or the last digit that is not zero, whichever comes later.
    if (afterPoint) {
        out += rs.decimalSeparator;
        const QString &fraction = d.fraction;
        auto fractionAt = [&](int j) { return j < fraction.size() ? fraction[j] : QChar(QLatin1Char('0')); };
        // Places show up to the last "0" placeholder or last nonzero digit, whichever is later:
        // "0.0#" shows 1.5 as "1,5" and 1.25 as "1,25"; "#.##" on 2 writes the separator with
        // nothing after. Missing places read as zeros.
        int keep = lastZeroPlace;
        for (int j = 0; j < fractionPlaces; ++j)
            if (fractionAt(j) != QLatin1Char('0'))
                keep = qMax(keep, j);
        int j = 0;
        for (const NumberToken &t : fractionTokens) {
            if (t.kind == NumberToken::Literal) {
                out += t.text;
            } else if (t.kind == NumberToken::Zero || t.kind == NumberToken::Hash) {
                if (j <= keep)
                    out += fractionAt(j);
                ++j;
            }
        }
    }
    return out;
}

QString formatNumberSection(Decimal d, const NumberSection &section, bool autoSign)
{
    scaleForSection(d, section);
    return renderNumberSection(d, section, autoSign);
}

// Plain representation of a double with fifteen significant digits; exponent form beyond.
QString plainNumber(double value, QChar point, bool zeroBeforePoint)
{
    // The caller adds the sign. From 10^15 up and below 10^-4 the exponent form is used: 1e15
    // gives "1E+15", 0.00001 gives "1E-05", 0.0001 gives "0.0001" (".0001" without
    // zeroBeforePoint), 1e14 gives 1 and fourteen zeros.
    const Significant s = significantOf(value);
    if (s.digits == QLatin1String("0"))
        return QStringLiteral("0");
    if (s.exponent >= 15 || s.exponent < -4) {
        QString out = s.digits.left(1);
        if (s.digits.size() > 1)
            out += point + s.digits.mid(1);
        out += QString(QLatin1Char('E')) + QLatin1Char(s.exponent < 0 ? '-' : '+')
               + QString::number(std::abs(s.exponent)).rightJustified(2, QLatin1Char('0'));
        return out;
    }
    if (s.exponent < 0)
        return (zeroBeforePoint ? QStringLiteral("0") : QString()) + point
               + QString(-s.exponent - 1, QLatin1Char('0')) + s.digits;
    const int wholeDigits = s.exponent + 1;
    if (s.digits.size() <= wholeDigits)
        return s.digits + QString(wholeDigits - s.digits.size(), QLatin1Char('0'));
    return s.digits.left(wholeDigits) + point + s.digits.mid(wholeDigits);
}

// A number pattern as read once: whether it is the general form or a date pattern, else its
// sections (named patterns expanded), each parsed; an empty section is absent.
struct NumberPattern {
    bool general = false;
    bool date = false;
    std::vector<std::optional<NumberSection>> sections;
};

// The first section is parsed even if empty, so formatNumber can always fall back to it; a later
// empty one becomes nullopt, so "0.00;;\"zero\"" gives a section, nullopt, a section.
NumberPattern parseNumberPattern(const QString &pattern)
{
    NumberPattern parsed;
    parsed.general = isGeneralNumber(pattern);
    parsed.date = !parsed.general && isDatePattern(pattern);
    if (parsed.general || parsed.date)
        return parsed;
    const QStringList sections = splitSections(namedNumberPattern(pattern));
    for (qsizetype i = 0; i < sections.size(); ++i)
        parsed.sections.push_back(i > 0 && sections[i].isEmpty() ? std::nullopt
                                                                  : std::optional(parseNumberSection(sections[i])));
    return parsed;
}

// The parsed form of a pattern, read once per thread: a report or a grid formats every value of
// a column with the same pattern. The reference holds until the next pattern not yet read.
const NumberPattern &numberPattern(const QString &pattern)
{
    // Keyed by the exact text, so " fixed" and "fixed" are separate entries.
    thread_local std::unordered_map<QString, NumberPattern> cache;
    if (const auto it = cache.find(pattern); it != cache.end())
        return it->second;
    if (cache.size() >= 256) // patterns come from layouts and code: a bound, not an expected case
        cache.clear();
    return cache.emplace(pattern, parseNumberPattern(pattern)).first->second;
}

QString formatNumber(const Decimal &d, double approx, const NumberPattern &pattern)
{
    // Up to fifteen digits show exactly with trailing fraction zeros trimmed; only beyond that is
    // approx read, through cStr.
    if (pattern.general) {
        Decimal t = d;
        QString whole = t.whole.isEmpty() ? QStringLiteral("0") : t.whole;
        QString fraction = t.fraction;
        while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
            fraction.chop(1);
        // Beyond fifteen digits the platform shows what a double keeps.
        if (whole.size() + fraction.size() > 15)
            return Vb::cStr(approx);
        QString out = (t.negative && !t.isZero()) ? QStringLiteral("-") : QString();
        out += whole;
        if (!fraction.isEmpty())
            out += Regional::current().decimalSeparator + fraction;
        return out;
    }
    const auto &sections = pattern.sections;
    // A negative value with a second section is formatted as its magnitude without autoSign:
    // "0;(0)" shows -5 as "(5)".
    if (d.negative && !d.isZero() && sections.size() >= 2 && sections[1]) {
        Decimal positive = d;
        positive.negative = false;
        return formatNumberSection(positive, *sections[1], false);
    }
    // Zero is tested before rounding, so 0.001 under "0;-0;\"zero\"" takes the first section and
    // shows "0".
    if (d.isZero() && sections.size() >= 3 && sections[2])
        return formatNumberSection(d, *sections[2], false);
    return formatNumberSection(d, *sections[0], true);
}

// ---- dates ------------------------------------------------------------------------------------

struct DateToken {
    enum Kind { Letter, AmPm, DateSep, TimeSep, Literal } kind;
    QChar letter;  // lower case: d m y h n s w q t c
    int count = 0;
    QString text;  // literal text or the AM/PM style
};

// Letter runs are counted without regard to case, so "dD" is dd. "AMPM" becomes the style "AM/PM",
// while "AM/PM" and "A/P" keep the pattern's case; "/" and ":" become the regional separators.
QVector<DateToken> tokenizeDate(const QString &pattern)
{
    QVector<DateToken> tokens;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        const QString rest = pattern.mid(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            tokens.append({DateToken::Literal, QChar(), 0, pattern.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < pattern.size())
                tokens.append({DateToken::Literal, QChar(), 0, QString(pattern[++i])});
        } else if (rest.startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive)) {
            tokens.append({DateToken::AmPm, QChar(), 0, rest.left(5)});
            i += 4;
        } else if (rest.startsWith(QLatin1String("AMPM"), Qt::CaseInsensitive)) {
            tokens.append({DateToken::AmPm, QChar(), 0, QStringLiteral("AM/PM")});
            i += 3;
        } else if (rest.startsWith(QLatin1String("A/P"), Qt::CaseInsensitive)) {
            tokens.append({DateToken::AmPm, QChar(), 0, rest.left(3)});
            i += 2;
        } else if (QStringLiteral("dmyhnswqtc").contains(c.toLower())) {
            const QChar lower = c.toLower();
            int n = 1;
            while (i + n < pattern.size() && pattern[i + n].toLower() == lower)
                ++n;
            tokens.append({DateToken::Letter, lower, n, QString()});
            i += n - 1;
        } else if (c == QLatin1Char('/')) {
            tokens.append({DateToken::DateSep, QChar(), 0, QString()});
        } else if (c == QLatin1Char(':')) {
            tokens.append({DateToken::TimeSep, QChar(), 0, QString()});
        } else {
            tokens.append({DateToken::Literal, QChar(), 0, QString(c)});
        }
    }
    return tokens;
}

QString two(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString formatDateTime(const QDateTime &value, const QString &pattern);

// Day zero shows only the long time, midnight only the short date, else both: with Brazilian
// settings 30/12/1899 08:05 gives "08:05:00" and 15/03/2024 00:00 gives "15/03/2024".
QString generalDate(const QDateTime &value)
{
    const RegionalSettings &rs = Regional::current();
    if (value.date() == kZeroDate)
        return formatDateTime(value, rs.longTimePattern);
    if (value.time() == QTime(0, 0))
        return formatDateTime(value, rs.shortDatePattern);
    return formatDateTime(value, rs.shortDatePattern) + QLatin1Char(' ') + formatDateTime(value, rs.longTimePattern);
}

QString formatDateTime(const QDateTime &value, const QString &pattern)
{
    if (isGeneralDate(pattern))
        return generalDate(value);
    const QString named = namedDatePattern(pattern);
    if (named != pattern)
        return formatDateTime(value, named);

    const RegionalSettings &rs = Regional::current();
    const QDate date = value.date();
    const QTime time = value.time();
    const QVector<DateToken> tokens = tokenizeDate(pattern);
    // One AM/PM token anywhere makes every h twelve-hour.
    bool twelveHour = false;
    for (const DateToken &t : tokens)
        twelveHour = twelveHour || t.kind == DateToken::AmPm;
    // Qt numbers Monday 1 to Sunday 7; modulo 7 makes Sunday 0 for the Sunday-first name lists.
    const int sundayFirst = date.dayOfWeek() % 7;  // 0 = Sunday

    // Nearest letter in the given direction, passing literals and separators but stopping at
    // AM/PM.
    auto neighbourLetter = [&](qsizetype from, int step) -> QChar {
        for (qsizetype k = from + step; k >= 0 && k < tokens.size(); k += step) {
            if (tokens[k].kind == DateToken::Letter)
                return tokens[k].letter;
            if (tokens[k].kind == DateToken::AmPm)
                return QChar();
        }
        return QChar();
    };

    QString out;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const DateToken &t = tokens[i];
        switch (t.kind) {
        case DateToken::Literal:
            out += t.text;
            break;
        case DateToken::DateSep:
            out += rs.dateSeparator;
            break;
        case DateToken::TimeSep:
            out += rs.timeSeparator;
            break;
        case DateToken::AmPm: {
            const bool pm = time.hour() >= 12;
            // "a/p" writes "a" or "p"; AM/PM takes its case from the style's first letter.
            if (t.text.size() == 3) {  // A/P or a/p
                out += pm ? t.text[2] : t.text[0];
            } else {
                const QString word = pm ? QStringLiteral("PM") : QStringLiteral("AM");
                out += t.text[0].isLower() ? word.toLower() : word;
            }
            break;
        }
        case DateToken::Letter: {
            const int n = t.count;
            switch (t.letter.unicode()) {
            case 'd':
                // d and dd give the day, ddd and dddd the day names, ddddd the short date, six or
                // more the long date; a missing name is empty text.
                if (n == 1)
                    out += QString::number(date.day());
                else if (n == 2)
                    out += two(date.day());
                else if (n == 3)
                    out += rs.dayShortNames.value(sundayFirst);
                else if (n == 4)
                    out += rs.dayNames.value(sundayFirst);
                else if (n == 5)
                    out += formatDateTime(value, rs.shortDatePattern);
                else
                    out += formatDateTime(value, rs.longDatePattern);
                break;
            case 'm': {
                // One or two m's are minutes after an h or before an s: "hh:mm" and "mm:ss" show
                // minutes, "dd/mm" the month; three or more give a month name.
                const bool minute = n <= 2 && (neighbourLetter(i, -1) == QLatin1Char('h')
                                               || neighbourLetter(i, 1) == QLatin1Char('s'));
                if (minute)
                    out += n == 1 ? QString::number(time.minute()) : two(time.minute());
                else if (n == 1)
                    out += QString::number(date.month());
                else if (n == 2)
                    out += two(date.month());
                else if (n == 3)
                    out += rs.monthShortNames.value(date.month() - 1);
                else
                    out += rs.monthNames.value(date.month() - 1);
                break;
            }
            case 'y':
                // y is the day of the year, yy and yyy the last two year digits, four or more the
                // year padded to four.
                if (n == 1)
                    out += QString::number(date.dayOfYear());
                else if (n < 4)
                    out += two(date.year() % 100);
                else
                    out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
                break;
            case 'h': {
                int hour = time.hour();
                // Hour 0 shows as 12 and 13 as 1.
                if (twelveHour) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                out += n == 1 ? QString::number(hour) : two(hour);
                break;
            }
            case 'n':
                out += n == 1 ? QString::number(time.minute()) : two(time.minute());
                break;
            case 's':
                out += n == 1 ? QString::number(time.second()) : two(time.second());
                break;
            case 'w':
                // w is the weekday, Sunday 1. ww counts Sunday-started weeks from the one holding
                // 1 January: with 1 January a Wednesday (jan1 3), 5 January gives (4 + 3) / 7 + 1
                // = 2.
                if (n == 1) {
                    out += QString::number(sundayFirst + 1);
                } else {
                    const int jan1 = QDate(date.year(), 1, 1).dayOfWeek() % 7;
                    out += QString::number((date.dayOfYear() - 1 + jan1) / 7 + 1);
                }
                break;
            case 'q':
                out += QString::number((date.month() - 1) / 3 + 1);
                break;
            case 't':
                // ttttt is the long time; shorter runs are literal t's.
                if (n == 5)
                    out += formatDateTime(value, rs.longTimePattern);
                else
                    out += QString(n, QLatin1Char('t'));
                break;
            case 'c':
                out += generalDate(value);
                break;
            }
            break;
        }
        }
    }
    return out;
}

// A number read as a date: whole days from 30/12/1899 and the fraction of a day.
QDateTime dateOfNumber(double value)
{
    // Days truncate toward zero and the fraction is taken as a size: -1.5 is 29/12/1899 12:00,
    // 2.25 is 01/01/1900 06:00. Rounded seconds can roll a near-whole day to the next midnight.
    const double days = std::trunc(value);
    const double part = std::fabs(value - days);
    const qint64 seconds = qint64(std::llround(part * 86400.0));
    return wallClock(kZeroDate.addDays(qint64(days))).addSecs(seconds);
}

} // namespace

namespace Vb {

QString format(double value, const QString &pattern)
{
    // Date patterns count days from day zero; the general form uses cStr's fifteen digits;
    // anything else formats fromDouble's digits.
    const NumberPattern &parsed = numberPattern(pattern);
    if (parsed.date)
        return formatDateTime(dateOfNumber(value), pattern);
    if (parsed.general)
        return cStr(value);
    return formatNumber(fromDouble(value), value, parsed);
}

QString format(qint64 value, const QString &pattern)
{
    const NumberPattern &parsed = numberPattern(pattern);
    if (parsed.date)
        return formatDateTime(dateOfNumber(double(value)), pattern);
    // Digits come straight from the integer, so fifteen-digit rounding applies only through the
    // general form; removing "-" from the text also works for the most negative value.
    Decimal d;
    d.negative = value < 0;
    d.whole = QString::number(value).remove(QLatin1Char('-'));
    dropLeadingZeros(d.whole);
    return formatNumber(d, double(value), parsed);
}

QString format(int value, const QString &pattern)
{
    return format(qint64(value), pattern);
}

QString format(const QDateTime &value, const QString &pattern)
{
    // Empty only when neither the value nor its date is valid.
    if (!value.isValid() && !value.date().isValid())
        return QString();
    return formatDateTime(value, pattern);
}

QString format(const QDate &value, const QString &pattern)
{
    if (!value.isValid())
        return QString();
    // A date alone is shown at midnight; a time alone sits on day zero, so the general form shows
    // only the time.
    return formatDateTime(wallClock(value), pattern);
}

QString format(const QTime &value, const QString &pattern)
{
    if (!value.isValid())
        return QString();
    return formatDateTime(wallClock(kZeroDate, value), pattern);
}

QString format(const QString &text, const QString &pattern)
{
    bool ok = false;
    // Numbers are tried first, so "2024" formats as a number; "15/03/2024" stops at "/" and reads
    // as a date. Neither gives the text back unchanged.
    const QString invariant = Regional::toInvariantNumber(text, &ok);
    if (ok)
        return formatDecimal(invariant, pattern);
    const QDateTime date = Regional::parseDateTime(text, &ok);
    if (ok)
        return formatDateTime(date, pattern);
    return text;
}

QString formatDecimal(const QString &invariantDecimal, const QString &pattern)
{
    Decimal d;
    if (!fromInvariant(invariantDecimal, &d))
        return format(invariantDecimal.toDouble(), pattern);
    const NumberPattern &parsed = numberPattern(pattern);
    if (parsed.date)
        return formatDateTime(dateOfNumber(invariantDecimal.toDouble()), pattern);
    // Only the general form reads the number as a double (beyond fifteen digits).
    return formatNumber(d, parsed.general ? invariantDecimal.toDouble() : 0.0, parsed);
}

bool widestAtExtremes(const QString &pattern)
{
    const NumberPattern &parsed = numberPattern(pattern);
    // True only when each present section's last fraction placeholder is "0", so every place is
    // always written: "#,##0.00" and "0" qualify, "0.0#" does not.
    if (parsed.general || parsed.date || parsed.sections.empty())
        return false;
    // Every decimal place up to the last "0" shows, so the places never depend on the digits.
    for (const std::optional<NumberSection> &section : parsed.sections)
        if (section && section->lastZeroPlace != section->fractionPlaces - 1)
            return false;
    return true;
}

QString formatFixedPoint(qint64 units, int scale, const QString &pattern)
{
    const NumberPattern &parsed = numberPattern(pattern);
    const auto &sections = parsed.sections;
    // The general and date forms, a missing first section and a scale outside 0 to 18 take the
    // exact text path.
    if (parsed.general || parsed.date || sections.empty() || !sections[0] || scale < 0 || scale > 18)
        return formatDecimal(fixedPointText(units, scale), pattern);
    // The section formatNumber takes for the value as it stands.
    const bool negative = units < 0;
    const NumberSection *section = &*sections[0];
    bool autoSign = true;
    // Section choice follows formatNumber: negative takes the second, an exact zero the third.
    if (negative && sections.size() >= 2 && sections[1]) {
        section = &*sections[1];
        autoSign = false;
    } else if (units == 0 && sections.size() >= 3 && sections[2]) {
        section = &*sections[2];
        autoSign = false;
    }
    // With at most eight "%" the magnitude stays below 2^128: 2^64 × 10^16 is about 1.8 × 10^35.
    if (section->percent > 8)
        return formatDecimal(fixedPointText(units, scale), pattern);

    // Scaled and rounded in integers as scaleForSection does it on the digits: times 100 for
    // each "%", halves away from zero.
    using Wide = unsigned __int128;
    Wide magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    for (int i = 0; i < section->percent; ++i)
        magnitude *= 100;
    int places = scale;
    // Extra decimals are dropped, rounding the magnitude half away from zero: units 12345 at scale
    // 4 under "0.00" divide by 100 with rest 45 to give 123, while 12350 gives 124. When the
    // section wants at least the scale's places, nothing is dropped and rendering pads.
    if (section->fractionPlaces < scale) {
        Wide divisor = 1;
        for (int i = section->fractionPlaces; i < scale; ++i)
            divisor *= 10;
        const Wide rest = magnitude % divisor;
        magnitude = magnitude / divisor + (rest >= divisor / 2 ? 1 : 0);
        places = section->fractionPlaces;
    }
    char digits[48];
    char *end = digits + sizeof digits;
    char *first = end;
    do {
        *--first = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    // One whole digit is guaranteed: 123 with 4 places becomes "00123".
    while (end - first < places + 1)
        *--first = '0';
    Decimal d;
    d.negative = negative;
    const qsizetype wholeDigits = (end - first) - places;
    // A lone "0" whole part is left empty, as Decimal expects; a "0" placeholder pads it back.
    if (wholeDigits > 1 || *first != '0')
        d.whole = QString::fromLatin1(first, wholeDigits);
    d.fraction = QString::fromLatin1(first + wholeDigits, places);
    return renderNumberSection(d, *section, autoSign);
}

QString formatValue(const QVariant &value, const QString &pattern)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isIntegerType(value.metaType().id()))
        return format(value.toLongLong(), pattern);
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return format(value.toDouble(), pattern);
    case QMetaType::Bool:
        // True formats as -1, false as 0.
        return format(qint64(value.toBool() ? -1 : 0), pattern);
    case QMetaType::QDate:
        return format(value.toDate(), pattern);
    case QMetaType::QDateTime:
        return format(value.toDateTime(), pattern);
    case QMetaType::QTime:
        return format(value.toTime(), pattern);
    default:
        return format(value.toString(), pattern);
    }
}

double val(const QString &text)
{
    // Blanks and line breaks go everywhere, not only at the ends, so "1 2 3" reads as 123.
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s += c;
    if (s.size() > 2 && s[0] == QLatin1Char('&')) {
        const QChar kind = s[1].toUpper();
        const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base == 0)
            return 0;
        // Only leading digits valid in the base are read; "&HFFFF" gives -1, "&H8000" -32768,
        // "&H10000" stays 65536, and no valid digit or a qint64 overflow gives 0.
        qsizetype n = 2;
        while (n < s.size() && QStringLiteral("0123456789abcdef").left(base).contains(s[n].toLower()))
            ++n;
        bool ok = false;
        qint64 v = s.mid(2, n - 2).toLongLong(&ok, base);
        if (!ok)
            return 0;
        // Hexadecimal and octal constants are 16- or 32-bit two's complement numbers.
        if (v > 0x7FFF && v <= 0xFFFF)
            v -= 0x10000;
        else if (v > 0x7FFFFFFF && v <= 0xFFFFFFFFLL)
            v -= 0x100000000LL;
        return double(v);
    }
    // "." is always the point, whatever the regional settings, and reading stops at the first
    // unfit character: "12abc" gives 12, "abc" gives 0.
    QString number;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        number += s[i++];
    bool digits = false;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        number += s[i++];
        digits = true;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        number += s[i++];
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
            number += s[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // "1D3" gives 1000; an E without digits is ignored, so "1E" gives 1.
    if (i < s.size() && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        QString exponent = QStringLiteral("e");
        qsizetype k = i + 1;
        if (k < s.size() && (s[k] == QLatin1Char('-') || s[k] == QLatin1Char('+')))
            exponent += s[k++];
        const qsizetype start = k;
        while (k < s.size() && s[k].isDigit() && s[k].unicode() < 128)
            exponent += s[k++];
        if (k > start)
            number += exponent;
    }
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    return number.toDouble();
}

QString str(double value)
{
    // A leading blank for non-negative values and no zero before "." : 0.5 gives " .5", -0.5 gives
    // "-.5".
    const QString plain = plainNumber(value, QLatin1Char('.'), false);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + plain;
}

QString strDecimal(const QString &invariantDecimal)
{
    // "0.50" gives " .5", "-12.00" gives "-12" and any zero " 0".
    Decimal d;
    if (!fromInvariant(invariantDecimal, &d))
        return str(invariantDecimal.toDouble());
    QString fraction = d.fraction;
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    const bool zero = d.isZero();
    QString out = (d.negative && !zero) ? QStringLiteral("-") : QStringLiteral(" ");
    if (zero)
        return out + QLatin1Char('0');
    out += d.whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out;
}

QString cStr(double value)
{
    // Regional separator with a zero before it: 0.5 gives "0,5" with Brazilian settings.
    const QString plain = plainNumber(value, Regional::current().decimalSeparator, true);
    return value < 0 ? QStringLiteral("-") + plain : plain;
}

QString cStr(const QDateTime &value)
{
    return format(value, QString());
}

bool isNumeric(const QString &text)
{
    bool ok = false;
    // Accepts exactly what toInvariantNumber accepts; isDate and cDate follow parseDateTime the
    // same way.
    Regional::toInvariantNumber(text, &ok);
    return ok;
}

bool isDate(const QString &text)
{
    bool ok = false;
    Regional::parseDateTime(text, &ok);
    return ok;
}

QDateTime cDate(const QString &text)
{
    bool ok = false;
    const QDateTime value = Regional::parseDateTime(text, &ok);
    if (!ok)
        raiseTypeMismatch();
    return value;
}

double cDbl(const QString &text)
{
    bool ok = false;
    const double value = Regional::parseNumber(text, &ok);
    if (!ok)
        raiseTypeMismatch();
    return value;
}

qint16 cInt(double value)
{
    // The range is checked after rounding: 32767.4 passes, 32767.5 becomes 32768 and overflows;
    // 2.5 gives 2, 3.5 gives 4; NaN overflows.
    const double r = std::nearbyint(value);  // halves to even in the default rounding mode
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        raiseOverflow();
    return qint16(r);
}

qint16 cInt(const QString &text)
{
    return cInt(cDbl(text));
}

qint32 cLng(double value)
{
    const double r = std::nearbyint(value);
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0)
        raiseOverflow();
    return qint32(r);
}

qint32 cLng(const QString &text)
{
    return cLng(cDbl(text));
}

QString trim(const QString &text)
{
    // Only spaces go; tabs and line breaks stay.
    return lTrim(rTrim(text));
}

QString lTrim(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == QLatin1Char(' '))
        ++n;
    return text.mid(n);
}

QString rTrim(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

} // namespace Vb
