/*
 * Checks that typed text is read as numbers and dates under the Brazilian settings the fixture
 * installs. Table-driven cases pass through Regional::toInvariantNumber, which turns regional
 * number text into text with a point decimal and no grouping, and through Regional::parseDateTime,
 * which gives a QDateTime and an ok flag. Two further tests check what
 * RegionalSettings::fromLocale takes from a QLocale, and that replacing the current settings
 * during a test changes what both readers accept. The fixture's TearDown puts the earlier settings
 * back, so a change made in one test does not leak into the next.
 */
#include "regional_fixture.h"

#include "platform/text/regional.h"

namespace {

struct NumberCase {
    const char *name;
    QString text;
    bool ok;
    // Expected text uses a point as the decimal separator and has no grouping; it is empty
    // whenever ok is false.
    QString invariant;
};

using RegionalNumber = BrazilianSettingsP<NumberCase>;

TEST_P(RegionalNumber, ReadsTypedNumber)
{
    const NumberCase &c = GetParam();
    // ok starts as the opposite of the expected flag, so the second check can only pass if
    // toInvariantNumber actually writes the flag.
    bool ok = !c.ok;
    EXPECT_EQ(Regional::toInvariantNumber(c.text, &ok), c.invariant);
    EXPECT_EQ(ok, c.ok);
}

// Under Brazilian settings the point groups and the comma is the decimal separator. So "1.234,56"
// becomes "1234.56", and "1234.56" becomes "123456" because its point is read as grouping. A
// trailing minus or enclosing parentheses make the number negative, and "-0" comes out as "0". The
// refused inputs are a leading group separator (".5"), a group separator after the decimal one
// ("1,5.3"), a second decimal separator, two signs, a blank inside the digits and a bare sign.
INSTANTIATE_TEST_SUITE_P(
    Table, RegionalNumber,
    ::testing::Values(
        NumberCase{"GroupedWithComma", QStringLiteral("1.234,56"), true, QStringLiteral("1234.56")},
        NumberCase{"BlanksAround", QStringLiteral("  12 "), true, QStringLiteral("12")},
        NumberCase{"LeadingMinus", QStringLiteral("-1,5"), true, QStringLiteral("-1.5")},
        NumberCase{"TrailingMinus", QStringLiteral("1,5-"), true, QStringLiteral("-1.5")},
        NumberCase{"Parentheses", QStringLiteral("(2,00)"), true, QStringLiteral("-2")},
        NumberCase{"GroupingAnywhereInWholePart", QStringLiteral("1.2.3"), true, QStringLiteral("123")},
        NumberCase{"PointIsGroupingNotDecimal", QStringLiteral("1234.56"), true, QStringLiteral("123456")},
        NumberCase{"OnlyFraction", QStringLiteral(",5"), true, QStringLiteral("0.5")},
        NumberCase{"Exponent", QStringLiteral("1,5E3"), true, QStringLiteral("1500")},
        NumberCase{"NegativeExponent", QStringLiteral("12E-3"), true, QStringLiteral("0.012")},
        NumberCase{"Hexadecimal", QStringLiteral("&H1F"), true, QStringLiteral("31")},
        NumberCase{"ZeroWithDecimals", QStringLiteral("0,00"), true, QStringLiteral("0")},
        NumberCase{"NegativeZero", QStringLiteral("-0"), true, QStringLiteral("0")},
        NumberCase{"Empty", QString(), false, QString()},
        NumberCase{"Blank", QStringLiteral("   "), false, QString()},
        NumberCase{"Letters", QStringLiteral("12a"), false, QString()},
        NumberCase{"TwoDecimalSeparators", QStringLiteral("1,2,3"), false, QString()},
        NumberCase{"LeadingGroupSeparator", QStringLiteral(".5"), false, QString()},
        NumberCase{"GroupAfterDecimal", QStringLiteral("1,5.3"), false, QString()},
        NumberCase{"TwoSigns", QStringLiteral("--1"), false, QString()},
        NumberCase{"InnerBlank", QStringLiteral("1 2"), false, QString()},
        NumberCase{"SignAlone", QStringLiteral("+"), false, QString()},
        NumberCase{"EmptyMask", QStringLiteral("__/__/____"), false, QString()}),
    [](const auto &info) { return caseName(info.param.name); });

struct DateCase {
    const char *name;
    QString text;
    // An invalid QDateTime here also means parseDateTime must report ok as false.
    QDateTime expected;  // invalid when the text is no date
};

using RegionalDate = BrazilianSettingsP<DateCase>;

TEST_P(RegionalDate, ReadsTypedDate)
{
    const DateCase &c = GetParam();
    // ok starts false, so each valid case shows that parseDateTime sets the flag.
    bool ok = false;
    const QDateTime value = Regional::parseDateTime(c.text, &ok);
    EXPECT_EQ(ok, c.expected.isValid());
    // A refused text has no value the table pins down, so only the flag is compared for those
    // cases.
    if (c.expected.isValid()) {
        EXPECT_EQ(value, c.expected);
    }
}

// Hour, minute and second default to zero, so at(y, m, d) is midnight of that day in local time.
QDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}

// A two-digit year below 30 lands in the 2000s ("29" gives 2029), and one of 30 or more lands in
// the 1900s. A time with no date falls on 30/12/1899, and AM/PM marks are honoured, so "12:00 AM"
// is midnight. The current year used by the no-year case is read once, when this table is built.
// Month-first text is refused under the day-month-year order, as are separators mixed within one
// date and a three-digit year such as "099".
INSTANTIATE_TEST_SUITE_P(
    Table, RegionalDate,
    ::testing::Values(
        DateCase{"DayMonthYear", QStringLiteral("25/12/2023"), at(2023, 12, 25)},
        DateCase{"ShortParts", QStringLiteral("5/1/23"), at(2023, 1, 5)},
        DateCase{"TwoDigitYearBefore30", QStringLiteral("01/01/29"), at(2029, 1, 1)},
        DateCase{"TwoDigitYearFrom30", QStringLiteral("01/01/30"), at(1930, 1, 1)},
        DateCase{"LeapDay", QStringLiteral("29/02/2024"), at(2024, 2, 29)},
        DateCase{"Dashes", QStringLiteral("25-12-2023"), at(2023, 12, 25)},
        DateCase{"Points", QStringLiteral("25.12.2023"), at(2023, 12, 25)},
        DateCase{"IsoOrder", QStringLiteral("2023-12-25"), at(2023, 12, 25)},
        DateCase{"WithTime", QStringLiteral(" 25/12/2023 09:41:07 "), at(2023, 12, 25, 9, 41, 7)},
        DateCase{"WithShortTime", QStringLiteral("25/12/2023 9:41"), at(2023, 12, 25, 9, 41)},
        DateCase{"TimeAloneOnZeroDate", QStringLiteral("10:30"), at(1899, 12, 30, 10, 30)},
        DateCase{"AfternoonMark", QStringLiteral("1:05 PM"), at(1899, 12, 30, 13, 5)},
        DateCase{"MidnightMark", QStringLiteral("12:00 AM"), at(1899, 12, 30, 0, 0)},
        DateCase{"NoYearIsThisYear", QStringLiteral("25/12"), at(QDate::currentDate().year(), 12, 25)},
        DateCase{"ImpossibleDay", QStringLiteral("31/02/2023"), QDateTime()},
        DateCase{"NotLeapYear", QStringLiteral("29/02/2023"), QDateTime()},
        DateCase{"MonthFirstIsRefused", QStringLiteral("12/31/2023"), QDateTime()},
        DateCase{"MonthThirteen", QStringLiteral("13/13/2023"), QDateTime()},
        DateCase{"MixedSeparators", QStringLiteral("25/12-2023"), QDateTime()},
        DateCase{"HourOutOfRange", QStringLiteral("25/12/2023 25:00"), QDateTime()},
        DateCase{"EmptyMask", QStringLiteral("__/__/____"), QDateTime()},
        DateCase{"Empty", QString(), QDateTime()},
        DateCase{"Word", QStringLiteral("hoje"), QDateTime()},
        DateCase{"YearTooSmall", QStringLiteral("01/01/099"), QDateTime()}),
    [](const auto &info) { return caseName(info.param.name); });

// A plain TEST, not the fixture, because fromLocale only builds a value from the given QLocale and
// never touches the current settings.
TEST(RegionalSettingsTest, FromLocaleTakesSeparatorsAndOrder)
{
    const RegionalSettings us = RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(us.groupSeparator, QLatin1Char(','));
    EXPECT_EQ(us.dateOrder, QStringLiteral("mdy"));
    const RegionalSettings br = RegionalSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(br.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(br.groupSeparator, QLatin1Char('.'));
    EXPECT_EQ(br.dateOrder, QStringLiteral("dmy"));
    EXPECT_EQ(br.dateSeparator, QLatin1Char('/'));
}

// The fixture restores the saved settings after this test, so replacing them here is limited to
// this test. With a point decimal and month-first order, "1,234.56" reads as 1234.56 and
// "12/25/2023" reads as 25 December.
TEST_F(BrazilianSettings, OtherSettingsChangeWhatIsRead)
{
    RegionalSettings us = RegionalSettings::brazilian();
    us.decimalSeparator = QLatin1Char('.');
    us.groupSeparator = QLatin1Char(',');
    us.dateOrder = QStringLiteral("mdy");
    Regional::setCurrent(us);
    EXPECT_EQ(Regional::toInvariantNumber(QStringLiteral("1,234.56")), QStringLiteral("1234.56"));
    EXPECT_EQ(Regional::parseDateTime(QStringLiteral("12/25/2023")), at(2023, 12, 25));
}

} // namespace
