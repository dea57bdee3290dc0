/*
 * Tests the formatting and conversion functions in Vb while the fixture's Brazilian settings are
 * active. Doubles, exact decimal text, fixed-point integers with a scale, dates, integers, texts
 * and QVariants are formatted against patterns. Several tests check that these paths agree with
 * one another: formatFixedPoint must match formatDecimal on the same value's text, and
 * formatDecimal must match format. Other tests check that a pattern reused after settings change
 * follows the new separators. The conversions val, str, cStr, cInt, cLng, cDbl and cDate are
 * covered, along with the run-time error numbers they raise, plus isNumeric, isDate and the trim
 * family.
 */
#include "regional_fixture.h"

#include "platform/core/run_time_error.h"
#include "platform/text/vb_format.h"
#include "test_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// ---- numbers ----------------------------------------------------------------------------------

struct NumberFormatCase {
    const char *name;
    double value;
    // Kept as UTF-8 bytes and converted per run, because some patterns hold non-ASCII literals
    // such as "º".
    const char *pattern;
    // Expected text uses the regional separators: a comma for decimals and a point for groups.
    QString expected;
};

using VbFormatNumber = BrazilianSettingsP<NumberFormatCase>;

TEST_P(VbFormatNumber, FormatsWithRegionalSeparators)
{
    const NumberFormatCase &c = GetParam();
    EXPECT_EQ(Vb::format(c.value, QString::fromUtf8(c.pattern)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VbFormatNumber,
    ::testing::Values(
        NumberFormatCase{"GroupedTwoDecimals", 1234.56, "#,##0.00", QStringLiteral("1.234,56")},
        NumberFormatCase{"GroupedPadsDecimals", 1234.5, "#,##0.00", QStringLiteral("1.234,50")},
        NumberFormatCase{"GroupedMillions", 1234567.891, "#,##0.00", QStringLiteral("1.234.567,89")},
        NumberFormatCase{"GroupedBelowOne", 0.5, "#,##0.00", QStringLiteral("0,50")},
        NumberFormatCase{"GroupedNegative", -1234.5, "#,##0.00", QStringLiteral("-1.234,50")},
        NumberFormatCase{"Standard", 1234.5, "Standard", QStringLiteral("1.234,50")},
        NumberFormatCase{"Fixed", 1234.5, "Fixed", QStringLiteral("1234,50")},
        NumberFormatCase{"Percent", 0.1234, "Percent", QStringLiteral("12,34%")},
        NumberFormatCase{"OneDecimal", 3.25, "#,##0.0", QStringLiteral("3,3")},
        NumberFormatCase{"SameSectionForNegative", -7, "#,####0.00;#,####0.00", QStringLiteral("7,00")},
        NumberFormatCase{"SameSectionForPositive", 1234.5, "#,####0.00;#,####0.00", QStringLiteral("1.234,50")},
        NumberFormatCase{"NegativeSection", -1.5, "0.00;(0.00);\"zero\"", QStringLiteral("(1,50)")},
        NumberFormatCase{"ZeroSection", 0, "0.00;(0.00);\"zero\"", QStringLiteral("zero")},
        NumberFormatCase{"ThreeDigits", 5, "000", QStringLiteral("005")},
        NumberFormatCase{"MoreDigitsThanPlaces", 1234, "000", QStringLiteral("1234")},
        NumberFormatCase{"TwoDigits", 7, "00", QStringLiteral("07")},
        NumberFormatCase{"FourDigits", 12, "0000", QStringLiteral("0012")},
        NumberFormatCase{"SixDigits", 42, "000000", QStringLiteral("000042")},
        NumberFormatCase{"FifteenDigits", 123450, "000000000000000", QStringLiteral("000000000123450")},
        NumberFormatCase{"WholeRoundsHalfAway", 2.5, "0", QStringLiteral("3")},
        NumberFormatCase{"NegativeRoundsHalfAway", -2.5, "0", QStringLiteral("-3")},
        NumberFormatCase{"FifteenDigitsBeforeRounding", 1.005, "0.00", QStringLiteral("1,01")},
        NumberFormatCase{"ExactHalf", 0.125, "0.00", QStringLiteral("0,13")},
        NumberFormatCase{"NegativeRoundingToZeroHasNoSign", -0.001, "0.00", QStringLiteral("0,00")},
        NumberFormatCase{"HashGrouping", 1234567, "###,###,##0", QStringLiteral("1.234.567")},
        NumberFormatCase{"HashGroupingZero", 0, "###,###,##0", QStringLiteral("0")},
        NumberFormatCase{"HashAloneZero", 0, "#", QString()},
        NumberFormatCase{"OptionalDecimalsKeepSeparator", 5, "#.##", QStringLiteral("5,")},
        NumberFormatCase{"OptionalDecimalsShown", 5.5, "#.##", QStringLiteral("5,5")},
        NumberFormatCase{"QuotedLiteral", 10, "\"R$ \"#,##0.00", QStringLiteral("R$ 10,00")},
        NumberFormatCase{"EscapedLiteral", 3, "\\N\\º 0", QStringLiteral("Nº 3")},
        NumberFormatCase{"GeneralNumber", 1234.5, "", QStringLiteral("1234,5")},
        NumberFormatCase{"NumberAsDate", 45285.75, "dd/mm/yyyy hh:mm", QStringLiteral("25/12/2023 18:00")}),
    [](const auto &info) { return caseName(info.param.name); });

struct DecimalFormatCase {
    const char *name;
    // Decimal text with a point, as a database would return it; it is never read through a double.
    const char *invariant;
    const char *pattern;
    QString expected;
};

using VbFormatDecimal = BrazilianSettingsP<DecimalFormatCase>;

TEST_P(VbFormatDecimal, FormatsExactDecimalText)
{
    const DecimalFormatCase &c = GetParam();
    EXPECT_EQ(Vb::formatDecimal(QString::fromLatin1(c.invariant), QString::fromUtf8(c.pattern)), c.expected);
}

// Halves round away from zero on the exact decimal digits, so "1234.565" gives "1.234,57" and
// "-0.005" keeps its sign as "-0,01". "99999999999999.995" carries into a new leading digit, which
// a double could not hold precisely. An empty pattern drops the trailing zeros of "1234.5000".
INSTANTIATE_TEST_SUITE_P(
    Table, VbFormatDecimal,
    ::testing::Values(
        DecimalFormatCase{"HalfUp", "1234.565", "#,##0.00", QStringLiteral("1.234,57")},
        DecimalFormatCase{"NegativeHalf", "-0.005", "0.00", QStringLiteral("-0,01")},
        DecimalFormatCase{"BeyondDoublePrecision", "99999999999999.995", "#,##0.00",
                          QStringLiteral("100.000.000.000.000,00")},
        DecimalFormatCase{"CarryIntoNewDigit", "9.999", "0.00", QStringLiteral("10,00")},
        DecimalFormatCase{"TrailingZerosOfDatabase", "1234.5000", "", QStringLiteral("1234,5")},
        DecimalFormatCase{"Integer", "42", "000", QStringLiteral("042")}),
    [](const auto &info) { return caseName(info.param.name); });

// A fixed-point number formats as the text of the same decimal does: every pattern of the table
// against values around the places' halves, signs, zero, percentages and the ends of the range.
TEST_F(BrazilianSettings, FixedPointFormatsAsItsDecimalText)
{
    // Covers grouping, optional and fixed digits, percent, named formats, sections with a literal
    // zero text, quoted literals, the general format and a date pattern.
    const char *patterns[] = {"#,##0.00", "##0.00", "#,##0.", "#,##0", "0", "000", "0.000000", "#.##", "#",
                              "0.00%", "Percent", "Standard", "Currency", "0.00;(0.00);\"zero\"",
                              "#,####0.00;#,####0.00", "\"R$ \"#,##0.00", "0.0\" kg\"", "", "dd/mm/yyyy"};
    // At scale 4, 49 and 50 sit on either side of half a cent (0.0049 and 0.0050), and 4999 and
    // 5000 sit on either side of half a unit at two places. The list also reaches both ends of
    // qint64, including its minimum, which has no positive counterpart.
    const qint64 units[] = {0,       1,          -1,         49,         -49,       50,        -50,
                            4999,    5000,       -5000,      12345000,   -12345000, 99995000,  -99995000,
                            1234567, 9999999999, 1000000000, 4503599627370497, 123456789012345678,
                            std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min() + 1,
                            std::numeric_limits<qint64>::min()};
    // The invariant text of units × 10^-scale, written digit by digit.
    auto text = [](qint64 u, int scale) {
        // The magnitude is taken in unsigned arithmetic, so qint64 minimum gives
        // 9223372036854775808 without overflowing a negation.
        QString digits = QString::number(u < 0 ? quint64(0) - quint64(u) : quint64(u));
        // Padding until there are more digits than the scale leaves at least one digit before the
        // point. For example, u = -49 at scale 4 gives "49", then "00049", then "0.0049" and
        // finally "-0.0049".
        while (digits.size() <= scale)
            digits.prepend(QLatin1Char('0'));
        // At scale 0 the text stays a whole number with no point.
        if (scale > 0)
            digits.insert(digits.size() - scale, QLatin1Char('.'));
        return (u < 0 ? QStringLiteral("-") : QString()) + digits;
    };
    // Every pattern, unit and scale combination is compared, and the streamed values name the
    // combination that failed.
    for (const char *pattern : patterns)
        for (qint64 u : units)
            for (int scale : {0, 2, 4, 18})
                EXPECT_EQ(Vb::formatFixedPoint(u, scale, QString::fromUtf8(pattern)),
                          Vb::formatDecimal(text(u, scale), QString::fromUtf8(pattern)))
                    << pattern << " " << u << " scale " << scale;
    // Fixed checks of the shared result: 12345000 at scale 4 is 1234.5, -49 is -0.0049 and rounds
    // to "0,00" with no sign, while -50 is -0.005 and rounds away from zero to "-0,01".
    EXPECT_EQ(Vb::formatFixedPoint(12345000, 4, QStringLiteral("#,##0.00")), QStringLiteral("1.234,50"));
    EXPECT_EQ(Vb::formatFixedPoint(-49, 4, QStringLiteral("0.00")), QStringLiteral("0,00"));
    EXPECT_EQ(Vb::formatFixedPoint(-50, 4, QStringLiteral("0.00")), QStringLiteral("-0,01"));
    EXPECT_EQ(Vb::formatFixedPoint(1234, 4, QStringLiteral("0.00%")), QStringLiteral("12,34%"));
    EXPECT_EQ(Vb::formatFixedPoint(0, 4, QStringLiteral("0.00;(0.00);\"zero\"")), QStringLiteral("zero"));
    EXPECT_EQ(Vb::formatFixedPoint(12345000, 4, QString()), QStringLiteral("1234,5"));
}

// Whether a pattern's longest text over a set of numbers is that of the largest, the most
// negative or zero: said of the patterns whose decimals always show, and true of them over
// numbers of every size and sign (checked against every number's own text).
TEST_F(BrazilianSettings, PatternsWidestAtTheirExtremes)
{
    // widest is true when the pattern's longest text over a set of numbers is claimed to come from
    // the largest, the most negative or zero.
    struct Case {
        const char *pattern;
        bool widest;
    };
    // The true cases are patterns whose decimal digits always show. The false ones have optional
    // decimals, fall back to the general number, or are date formats.
    const Case cases[] = {{"#,##0.00", true},         {"##0.00", true},   {"#,##0.", true},
                          {"0", true},                {"#", true},        {"000", true},
                          {"0.00%", true},            {"Percent", true},  {"Standard", true},
                          {"Currency", true},         {"#0.0#0", true},   {"0.00;(0.00);\"nothing at all\"", true},
                          {"\"R$ \"#,##0.00", true}, {"#.##", false},    {"0.0#", false},
                          {"0.00;0.##", false},       {"", false},        {"General Number", false},
                          {"dd/mm/yyyy", false},      {"Short Date", false}};
    std::vector<double> numbers;
    // Magnitudes step by a factor of 7.3 from 0.0001 up to below 1e13. Each is paired with its
    // negative and with a slightly smaller value, and the fixed values 0.004999 and -0.005 sit on
    // either side of a rounding half at two places.
    for (double magnitude = 0.0001; magnitude < 1e13; magnitude *= 7.3)
        for (double v : {magnitude, -magnitude, magnitude * 0.999, 0.004999, -0.005})
            numbers.push_back(v);
    numbers.push_back(0);
    for (const Case &c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        EXPECT_EQ(Vb::widestAtExtremes(pattern), c.widest) << c.pattern;
        if (!c.widest)
            continue;
        // high and low start at zero and the set holds both signs, so they end as the largest and
        // the most negative number.
        double high = 0, low = 0;
        qsizetype longest = 0;
        for (double v : numbers) {
            high = std::max(high, v);
            low = std::min(low, v);
            longest = std::max(longest, Vb::format(v, pattern).size());
        }
        // The width at the three extremes must equal the widest text actually produced over all
        // the numbers.
        const qsizetype atExtremes = std::max({Vb::format(high, pattern).size(), Vb::format(low, pattern).size(),
                                               Vb::format(0.0, pattern).size()});
        EXPECT_EQ(atExtremes, longest) << c.pattern;
    }
}

TEST_F(BrazilianSettings, FormatOfIntegersAndTexts)
{
    EXPECT_EQ(Vb::format(5, QStringLiteral("000")), QStringLiteral("005"));
    // A qint64 goes through format just as a double does and is grouped the same way.
    EXPECT_EQ(Vb::format(qint64(-1234567), QStringLiteral("#,##0")), QStringLiteral("-1.234.567"));
    // A text is formatted as the number or date it holds in the regional form, else unchanged.
    EXPECT_EQ(Vb::format(QStringLiteral("1.234,5"), QStringLiteral("#,##0.00")), QStringLiteral("1.234,50"));
    EXPECT_EQ(Vb::format(QStringLiteral("25/12/2023"), QStringLiteral("yyyy-mm-dd")), QStringLiteral("2023-12-25"));
    EXPECT_EQ(Vb::format(QStringLiteral("abc"), QStringLiteral("00")), QStringLiteral("abc"));
    // A null QVariant formats as empty text whatever the pattern.
    EXPECT_EQ(Vb::formatValue(QVariant(), QStringLiteral("00")), QString());
    EXPECT_EQ(Vb::formatValue(QVariant(3), QStringLiteral("000")), QStringLiteral("003"));
    EXPECT_EQ(Vb::formatValue(QVariant(2.5), QStringLiteral("0.00")), QStringLiteral("2,50"));
    EXPECT_EQ(Vb::formatValue(QVariant(QDate(2023, 1, 5)), QStringLiteral("dd/mm/yyyy")), QStringLiteral("05/01/2023"));
}

// Changing all four separators shows which characters a pattern takes from the settings.
TEST_F(BrazilianSettings, OtherSeparatorsFollowTheSettings)
{
    RegionalSettings s = RegionalSettings::brazilian();
    s.decimalSeparator = QLatin1Char('.');
    s.groupSeparator = QLatin1Char(',');
    s.dateSeparator = QLatin1Char('-');
    s.timeSeparator = QLatin1Char('.');
    Regional::setCurrent(s);
    EXPECT_EQ(Vb::format(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1,234.50"));
    const QDateTime t(QDate(2023, 12, 25), QTime(9, 41, 7));
    // In a date pattern "/" and ":" stand for the date and time separators of the settings, so
    // they print as "-" and "."; the letters in the pattern still pick the parts.
    EXPECT_EQ(Vb::format(t, QStringLiteral("dd/mm/yyyy hh:mm:ss")), QStringLiteral("25-12-2023 09.41.07"));
}

// A pattern is read once and kept: the same patterns used in turn, again after many others have
// pushed them out, and after the separators changed, still give their own texts in the settings
// of the moment.
TEST_F(BrazilianSettings, PatternsReadOnceGiveTheSameTextsInTurn)
{
    struct Use {
        double value;
        const char *pattern;
        QString expected;
    };
    const Use uses[] = {{1234.5, "#,##0.00", QStringLiteral("1.234,50")},
                        {-1.5, "0.00;(0.00);\"zero\"", QStringLiteral("(1,50)")},
                        {0, "0.00;(0.00);\"zero\"", QStringLiteral("zero")},
                        {0.1234, "Percent", QStringLiteral("12,34%")},
                        {45285.75, "dd/mm/yyyy hh:mm", QStringLiteral("25/12/2023 18:00")},
                        {-7, "#,####0.00;#,####0.00", QStringLiteral("7,00")},
                        {1234.5, "", QStringLiteral("1234,5")}};
    auto check = [&](const char *when) {
        for (const Use &u : uses) {
            EXPECT_EQ(Vb::format(u.value, QString::fromUtf8(u.pattern)), u.expected) << when << ": " << u.pattern;
            // The same value as decimal text with four places must give the same text, so format
            // and formatDecimal share a pattern's reading.
            EXPECT_EQ(Vb::formatDecimal(QString::number(u.value, 'f', 4), QString::fromUtf8(u.pattern)), u.expected)
                << when << ": " << u.pattern;
        }
    };
    check("first");
    check("again");
    // The results are discarded. Appending i to a run of 1 to 7 zeros gives hundreds of different
    // patterns between the first checks and the last.
    for (int i = 0; i < 600; ++i)
        Vb::format(double(i), QStringLiteral("0.") + QString(i % 7 + 1, QLatin1Char('0')) + QString::number(i));
    check("after many other patterns");

    // After the separators change, the same pattern must print with the new ones. Whatever is kept
    // for a pattern therefore cannot carry the separators that were in effect when it was first
    // read.
    RegionalSettings s = RegionalSettings::brazilian();
    s.decimalSeparator = QLatin1Char('.');
    s.groupSeparator = QLatin1Char(',');
    Regional::setCurrent(s);
    EXPECT_EQ(Vb::format(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1,234.50"));
    EXPECT_EQ(Vb::formatDecimal(QStringLiteral("-1234567.5"), QStringLiteral("#,##0.00")), QStringLiteral("-1,234,567.50"));
}

// ---- dates ------------------------------------------------------------------------------------

struct DateFormatCase {
    const char *name;
    QDateTime value;
    const char *pattern;
    QString expected;
};

using VbFormatDate = BrazilianSettingsP<DateFormatCase>;

TEST_P(VbFormatDate, FormatsDateAndTime)
{
    const DateFormatCase &c = GetParam();
    EXPECT_EQ(Vb::format(c.value, QString::fromUtf8(c.pattern)), c.expected);
}

// 25/12/2023 is a Monday, which the "segunda-feira" and "w" cases rely on.
const QDateTime kChristmas(QDate(2023, 12, 25), QTime(9, 41, 7));
// A time of midnight marks a date with no time part, so the general format prints only the date.
const QDateTime kMidnight(QDate(2023, 1, 5), QTime(0, 0));
const QDateTime kAfternoon(QDate(2023, 1, 5), QTime(15, 4, 9));

// "mm" is minutes next to hours or before seconds and is the month elsewhere, so "mm:ss" gives
// "41:07". Digits such as 23:59:59 stay literal. Upper-case letters act like lower-case. "nn" is
// also minutes, and "w" counts from Sunday as 1, so Monday gives 2. A time on 30/12/1899 prints
// only the time under the general format.
INSTANTIATE_TEST_SUITE_P(
    Table, VbFormatDate,
    ::testing::Values(
        DateFormatCase{"ShortRegional", kChristmas, "dd/mm/yyyy", QStringLiteral("25/12/2023")},
        DateFormatCase{"Iso", kChristmas, "yyyy-mm-dd", QStringLiteral("2023-12-25")},
        DateFormatCase{"Time", kChristmas, "hh:mm:ss", QStringLiteral("09:41:07")},
        DateFormatCase{"MonthFirstWithTime", kChristmas, "mm/dd/yyyy hh:mm:ss", QStringLiteral("12/25/2023 09:41:07")},
        DateFormatCase{"EndOfDayLiteral", kChristmas, "mm/dd/yyyy 23:59:59", QStringLiteral("12/25/2023 23:59:59")},
        DateFormatCase{"IsoWithTime", kChristmas, "yyyy-mm-dd hh:mm:ss", QStringLiteral("2023-12-25 09:41:07")},
        DateFormatCase{"Compact", kChristmas, "ddmmyyyy", QStringLiteral("25122023")},
        DateFormatCase{"CompactShortYear", kChristmas, "ddmmyy", QStringLiteral("251223")},
        DateFormatCase{"YearFirstCompact", kChristmas, "yyyymmdd", QStringLiteral("20231225")},
        DateFormatCase{"ShortYear", kChristmas, "dd/mm/yy", QStringLiteral("25/12/23")},
        DateFormatCase{"DateAndMinutes", kChristmas, "dd/mm/yyyy hh:mm", QStringLiteral("25/12/2023 09:41")},
        DateFormatCase{"MinutesBeforeSeconds", kChristmas, "mm:ss", QStringLiteral("41:07")},
        DateFormatCase{"DottedTime", kChristmas, "hh.mm.ss", QStringLiteral("09.41.07")},
        DateFormatCase{"UnpaddedParts", kMidnight, "d/m/yyyy", QStringLiteral("5/1/2023")},
        DateFormatCase{"UpperCaseLetters", kChristmas, "DD/MM/YYYY", QStringLiteral("25/12/2023")},
        DateFormatCase{"MonthName", kChristmas, "mmmm", QStringLiteral("dezembro")},
        DateFormatCase{"MonthShortName", kChristmas, "mmm", QStringLiteral("dez")},
        DateFormatCase{"DayName", kChristmas, "dddd", QStringLiteral("segunda-feira")},
        DateFormatCase{"LongTimeToken", kChristmas, "ttttt", QStringLiteral("09:41:07")},
        DateFormatCase{"TwelveHour", kAfternoon, "h:nn AM/PM", QStringLiteral("3:04 PM")},
        DateFormatCase{"ShortDateName", kChristmas, "Short Date", QStringLiteral("25/12/2023")},
        DateFormatCase{"LongTimeName", kChristmas, "Long Time", QStringLiteral("09:41:07")},
        DateFormatCase{"GeneralWithTime", kChristmas, "General Date", QStringLiteral("25/12/2023 09:41:07")},
        DateFormatCase{"GeneralAtMidnight", kMidnight, "", QStringLiteral("05/01/2023")},
        DateFormatCase{"GeneralOfTimeAlone", QDateTime(QDate(1899, 12, 30), QTime(0, 3, 25)), "",
                       QStringLiteral("00:03:25")},
        DateFormatCase{"Quarter", kChristmas, "q", QStringLiteral("4")},
        DateFormatCase{"Weekday", kChristmas, "w", QStringLiteral("2")}),
    [](const auto &info) { return caseName(info.param.name); });

TEST_F(BrazilianSettings, InvalidDatesFormatEmpty)
{
    // An invalid date formats as empty text, while a QTime on its own still formats.
    EXPECT_EQ(Vb::format(QDate(), QStringLiteral("dd/mm/yyyy")), QString());
    EXPECT_EQ(Vb::format(QTime(0, 3, 25), QStringLiteral("hh:mm:ss")), QStringLiteral("00:03:25"));
}

// ---- conversions ------------------------------------------------------------------------------

struct ValCase {
    const char *name;
    QString text;
    double expected;
};

using VbVal = BrazilianSettingsP<ValCase>;

// val reads the longest invariant number at the start of the text and ignores the regional
// settings.
TEST_P(VbVal, ReadsLeadingInvariantNumber)
{
    EXPECT_DOUBLE_EQ(Vb::val(GetParam().text), GetParam().expected);
}

// "1.234,56" stops at the comma and gives 1.234. Blanks inside the number are skipped, and text
// without leading digits gives 0. Hexadecimal "&HFFFF" is read as a 16-bit signed value, so it
// gives -1.
INSTANTIATE_TEST_SUITE_P(
    Table, VbVal,
    ::testing::Values(
        ValCase{"RegionalTextStopsAtComma", QStringLiteral("1.234,56"), 1.234},
        ValCase{"BlanksInsideSkipped", QStringLiteral(" 1 2 3"), 123},
        ValCase{"StopsAtLetter", QStringLiteral("-12.5abc"), -12.5},
        ValCase{"Empty", QString(), 0},
        ValCase{"NoDigits", QStringLiteral("abc"), 0},
        ValCase{"Exponent", QStringLiteral("1e3"), 1000},
        ValCase{"FractionOnly", QStringLiteral(".5"), 0.5},
        ValCase{"SignThenBlanks", QStringLiteral("  -  3"), -3},
        ValCase{"Hexadecimal", QStringLiteral("&HFF"), 255},
        ValCase{"HexadecimalIsSixteenBit", QStringLiteral("&HFFFF"), -1},
        ValCase{"LeadingZeros", QStringLiteral("007"), 7}),
    [](const auto &info) { return caseName(info.param.name); });

TEST_F(BrazilianSettings, StrAndCStr)
{
    // str puts a blank where a non-negative number's sign would go, drops the zero before the
    // point, and switches to E notation at 1e15.
    EXPECT_EQ(Vb::str(0.5), QStringLiteral(" .5"));
    EXPECT_EQ(Vb::str(-1234.5), QStringLiteral("-1234.5"));
    EXPECT_EQ(Vb::str(0), QStringLiteral(" 0"));
    EXPECT_EQ(Vb::str(100), QStringLiteral(" 100"));
    EXPECT_EQ(Vb::str(-0.25), QStringLiteral("-.25"));
    EXPECT_EQ(Vb::str(1e15), QStringLiteral(" 1E+15"));
    EXPECT_EQ(Vb::strDecimal(QStringLiteral("-0.50")), QStringLiteral("-.5"));
    EXPECT_EQ(Vb::strDecimal(QStringLiteral("12.30")), QStringLiteral(" 12.3"));
    // Negative zero in decimal text loses its sign and prints as " 0".
    EXPECT_EQ(Vb::strDecimal(QStringLiteral("-0.00")), QStringLiteral(" 0"));
    // cStr uses the regional decimal comma and no grouping. 0.1 + 0.2 must print as "0,3", not as
    // the double's full binary expansion.
    EXPECT_EQ(Vb::cStr(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(Vb::cStr(100), QStringLiteral("100"));
    EXPECT_EQ(Vb::cStr(0.5), QStringLiteral("0,5"));
    EXPECT_EQ(Vb::cStr(-0.25), QStringLiteral("-0,25"));
    EXPECT_EQ(Vb::cStr(0.1 + 0.2), QStringLiteral("0,3"));
}

struct RoundCase {
    const char *name;
    double value;
    qint32 expected;
};

using VbRound = BrazilianSettingsP<RoundCase>;

// cInt and cLng share the table, so the extremes stay inside the 16-bit range of cInt.
TEST_P(VbRound, CIntAndCLngRoundHalvesToEven)
{
    EXPECT_EQ(Vb::cInt(GetParam().value), GetParam().expected);
    EXPECT_EQ(Vb::cLng(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VbRound,
    ::testing::Values(RoundCase{"HalfDown", 2.5, 2}, RoundCase{"HalfUp", 3.5, 4}, RoundCase{"NegativeHalf", -2.5, -2},
                      RoundCase{"BelowHalf", 1.4999, 1}, RoundCase{"AboveHalf", -1.5001, -2},
                      RoundCase{"Top", 32767.4, 32767}, RoundCase{"Bottom", -32768.4, -32768}),
    [](const auto &info) { return caseName(info.param.name); });

// Each lambda must end in the run-time error number that errorNumberOf reports: 6 for an
// out-of-range or NaN number, 13 for text that is no number or date.
TEST_F(BrazilianSettings, ConversionErrorsAreRunTimeErrors)
{
    EXPECT_EQ(errorNumberOf([] { Vb::cInt(32767.5); }), 6);  // rounds to 32768
    EXPECT_EQ(errorNumberOf([] { Vb::cInt(-32768.6); }), 6);
    EXPECT_EQ(errorNumberOf([] { Vb::cInt(std::nan("")); }), 6);
    // 2147483647.5 rounds to the even 2147483648, one past the 32-bit top.
    EXPECT_EQ(errorNumberOf([] { Vb::cLng(2147483647.5); }), 6);
    EXPECT_EQ(errorNumberOf([] { Vb::cInt(QStringLiteral("abc")); }), 13);
    EXPECT_EQ(errorNumberOf([] { Vb::cLng(QString()); }), 13);
    EXPECT_EQ(errorNumberOf([] { Vb::cDbl(QStringLiteral("1,2,3")); }), 13);
    EXPECT_EQ(errorNumberOf([] { Vb::cDate(QStringLiteral("31/02/2023")); }), 13);
    // -2147483648.4 rounds to the 32-bit minimum. It is written as -2147483647 - 1 because the
    // literal 2147483648 does not fit in an int.
    EXPECT_EQ(Vb::cLng(-2147483648.4), -2147483647 - 1);
    // Text is read with regional settings first: "2,5" is 2.5, which rounds to even 2, and
    // "1.234,5" is 1234.5, which gives 1234.
    EXPECT_EQ(Vb::cInt(QStringLiteral("2,5")), 2);
    EXPECT_EQ(Vb::cLng(QStringLiteral("1.234,5")), 1234);
    EXPECT_DOUBLE_EQ(Vb::cDbl(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_EQ(Vb::cDate(QStringLiteral("25/12/2023")), QDateTime(QDate(2023, 12, 25), QTime(0, 0)));
}

TEST_F(BrazilianSettings, IsNumericAndIsDate)
{
    EXPECT_TRUE(Vb::isNumeric(QStringLiteral("1.234,56")));
    EXPECT_FALSE(Vb::isNumeric(QString()));
    // "12/10" is not numeric even though it is made of digits and a separator.
    EXPECT_FALSE(Vb::isNumeric(QStringLiteral("12/10")));
    EXPECT_TRUE(Vb::isDate(QStringLiteral("01/02/2024")));
    // An empty date mask and a bare number are not dates.
    EXPECT_FALSE(Vb::isDate(QStringLiteral("  /  /    ")));
    EXPECT_FALSE(Vb::isDate(QStringLiteral("123")));
}

TEST(VbTrim, BlanksOnly)
{
    EXPECT_EQ(Vb::trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // Only spaces are trimmed; tabs stay in place.
    EXPECT_EQ(Vb::trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
    EXPECT_EQ(Vb::lTrim(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(Vb::rTrim(QStringLiteral("  a ")), QStringLiteral("  a"));
}

} // namespace
