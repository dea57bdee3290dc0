/*
 * Checks the FieldFormat helpers that turn texts and Money amounts into the fixed forms the layout
 * files hold. Most cases are checked in two or three forms: a function returning a QString, its
 * append counterpart writing bytes into an ExportBytes, and, where there is one, a width function.
 * All of these forms must agree byte for byte. Each parameterised suite names its cases after
 * their name field.
 */
#include "layouts/field_formats.h"

#include <gtest/gtest.h>

namespace {

using namespace FieldFormat;

// Builds Money from its smallest units; by the cases below, 10005000 units read as 1000.5, so ten
// thousand units make one whole and 50 units make 0.005.
Money units(qint64 u)
{
    return Money::fromUnits(u);
}

// One padding case: the text, the width in digits to pad it to, and the one result all three forms
// must give.
struct PatternCase {
    const char *name;
    const char *text;
    int digits;
    const char *expected;
};

class ZeroPatterns : public ::testing::TestWithParam<PatternCase> {};

// The text, and the same bytes written straight into a file with their width known beforehand.
TEST_P(ZeroPatterns, DigitsOnlyArePadded)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const QString expected = QString::fromUtf8(GetParam().expected);
    EXPECT_EQ(zeroPattern(text, GetParam().digits), expected);
    ExportBytes out;
    appendZeroPattern(out, text, GetParam().digits);
    // Comparing with toLatin1 works because every expected text here is plain ASCII.
    EXPECT_EQ(out.bytes().toByteArray(), expected.toLatin1());
    EXPECT_EQ(zeroPatternWidth(text, GetParam().digits), expected.size());
}

// Only texts of digits alone get zero-padded, after their blanks are dropped (" 12 " becomes
// "0012"). Texts already wider, dotted, signed, lettered, with a comma, or empty come back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, ZeroPatterns,
    ::testing::Values(PatternCase{"ShortNumber", "1234", 7, "0001234"}, PatternCase{"CostCentre", "12", 3, "012"},
                      PatternCase{"LeadingZeros", "0101", 6, "000101"}, PatternCase{"Zero", "0", 7, "0000000"},
                      PatternCase{"Blanks", " 12 ", 4, "0012"}, PatternCase{"Wider", "9876543", 6, "9876543"},
                      PatternCase{"AnalyticCode", "3.1.1.01", 7, "3.1.1.01"},
                      PatternCase{"AnalyticWithZeros", "1.1.2.01.0003", 6, "1.1.2.01.0003"},
                      PatternCase{"Letters", "ABC", 4, "ABC"}, PatternCase{"Empty", "", 3, ""},
                      PatternCase{"Negative", "-5", 3, "-5"}, PatternCase{"Decimal", "1,5", 3, "1,5"},
                      PatternCase{"VeryLong", "123456789012345678901234", 4, "123456789012345678901234"}),
    [](const ::testing::TestParamInfo<PatternCase> &info) { return std::string(info.param.name); });

// Units are in the same ten-thousandths scale as units() above; each text field is one layout's
// expected form of that value.
struct NumberCase {
    const char *name;
    qint64 units;
    const char *halfEven;     // rounded to cents half to even, as pointNumber
    const char *dominio;      // twoDecimalsUngrouped of the rounded value, comma
    const char *point;        // pointNumber of the value
    const char *plain;        // plainNumber with a comma
    const char *blankSign;    // blankSignNumber
};

class NumberTexts : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTexts, EachLayoutsForm)
{
    const NumberCase &c = GetParam();
    // Only pointNumber and twoDecimalsUngrouped get the value rounded to cents; the other three
    // forms get the raw units.
    const Money rounded = roundCentsHalfEven(units(c.units));
    EXPECT_EQ(pointNumber(rounded), QString::fromLatin1(c.halfEven));
    EXPECT_EQ(twoDecimalsUngrouped(rounded, QLatin1Char(',')), QString::fromLatin1(c.dominio));
    EXPECT_EQ(pointNumber(units(c.units)), QString::fromLatin1(c.point));
    EXPECT_EQ(plainNumber(units(c.units), QLatin1Char(',')), QString::fromLatin1(c.plain));
    EXPECT_EQ(blankSignNumber(units(c.units)), QString::fromLatin1(c.blankSign));
    ExportBytes out;
    appendBlankSignNumber(out, units(c.units));
    EXPECT_EQ(out.bytes().toByteArray(), QByteArray(c.blankSign));
    EXPECT_EQ(blankSignNumberWidth(units(c.units)), int(qstrlen(c.blankSign)));
}

// HalfCentDown's 50 units (0.005) round half to even down to "0", while HalfCentUp's 150 (0.015)
// rounds up to "0.02". blankSignNumber writes a blank for a non-negative sign and drops a lone
// zero before the point, giving " .005".
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTexts,
    ::testing::Values(NumberCase{"Thousand", 10005000, "1000.5", "1000,50", "1000.5", "1000,5", " 1000.5"},
                      NumberCase{"Whole", 1000000, "100", "100,00", "100", "100", " 100"},
                      NumberCase{"Negative", -202500, "-20.25", "-20,25", "-20.25", "-20,25", "-20.25"},
                      NumberCase{"MinusSeven", -70000, "-7", "-7,00", "-7", "-7", "-7"},
                      NumberCase{"HalfCentDown", 50, "0", "0,00", "0.005", "0,005", " .005"},
                      NumberCase{"HalfCentUp", 150, "0.02", "0,02", "0.015", "0,015", " .015"},
                      NumberCase{"NegativeHalfCent", -250, "-0.02", "-0,02", "-0.025", "-0,025", "-.025"},
                      NumberCase{"AboveHalf", 51, "0.01", "0,01", "0.0051", "0,0051", " .0051"},
                      NumberCase{"Quarter", 2500, "0.25", "0,25", "0.25", "0,25", " .25"},
                      NumberCase{"Zero", 0, "0", "0,00", "0", "0", " 0"},
                      NumberCase{"Cents", 200, "0.02", "0,02", "0.02", "0,02", " .02"}),
    [](const ::testing::TestParamInfo<NumberCase> &info) { return std::string(info.param.name); });

TEST(HundredthsDigits, FifteenDigitsHalfAwayFromZero)
{
    // Straight into a file: the same digits, nothing where they need more than fifteen.
    for (const Money value : {units(12345000), units(-12345000), units(50), units(0),
                              Money::fromCents(qint64(999999999999999)), Money::fromCents(qint64(1000000000000000))}) {
        ExportBytes out;
        // The returned flag says whether anything was written; it must be false exactly when the
        // text form is empty.
        const bool written = appendHundredthsDigits(out, value, 15);
        EXPECT_EQ(written, !hundredthsDigits(value, 15).isEmpty());
        EXPECT_EQ(out.bytes().toByteArray(), hundredthsDigits(value, 15).toLatin1());
    }
    EXPECT_EQ(hundredthsDigits(units(12345000), 15), QStringLiteral("000000000123450"));
    // The sign is dropped: a negative amount gives the same digits as a positive one.
    EXPECT_EQ(hundredthsDigits(units(-12345000), 15), QStringLiteral("000000000123450"));
    // Two rows of 0.004 add up to 0.008, rounded once.
    EXPECT_EQ(hundredthsDigits(units(40) + units(40), 15), QStringLiteral("000000000000001"));
    // 0.005 becomes one hundredth here (half away from zero), where roundCentsHalfEven gives 0.
    EXPECT_EQ(hundredthsDigits(units(50), 15), QStringLiteral("000000000000001"));
    EXPECT_EQ(hundredthsDigits(units(0), 15), QStringLiteral("000000000000000"));
    // 10^13 needs sixteen digits.
    EXPECT_EQ(hundredthsDigits(Money::fromCents(qint64(1000000000000000)), 15), QString());
    // 999999999999999 cents still fits the fifteen digits exactly.
    EXPECT_EQ(hundredthsDigits(Money::fromCents(qint64(999999999999999)), 15), QStringLiteral("999999999999999"));
}

// Fixed columns count the file's bytes: one Windows-1252 byte per character, "?" for a character
// it lacks; a text wider than its columns writes nothing.
TEST(FixedColumns, CountTheFilesBytes)
{
    ExportBytes out;
    EXPECT_TRUE(appendLeft(out, QStringLiteral("Descrição "), 10));
    // The character has no Windows-1252 byte, so it is written as one "?" followed by two blanks.
    EXPECT_TRUE(appendLeft(out, QStringLiteral("漢"), 3));
    EXPECT_TRUE(appendRight(out, QStringLiteral("1234,50"), 10));
    // A refused text writes nothing: the expected bytes hold no "1234567".
    EXPECT_FALSE(appendLeft(out, QStringLiteral("1234567"), 6));
    EXPECT_FALSE(appendRight(out, QStringLiteral("1234567"), 6));
    appendBlanks(out, 150);
    // "Descrição " is ten characters and so ten bytes, with ç and ã as single bytes.
    EXPECT_EQ(out.bytes().toByteArray(), QByteArray("Descri\xE7\xE3o ?     1234,50") + QByteArray(150, ' '));
}

} // namespace
