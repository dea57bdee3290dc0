// Date and time literals of every database kind (the server's date and time on real back ends
// are tested with the SQL routines).
#include "common/date_literals.h"
#include "common/globals.h"
#include "test_support.h"
#include "time_zone.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ctime>
#include <tuple>

namespace {
// The dialect values the connection routine sets for each kind.
void useKind(const QString &kind)
{
    // Sets the globals that FormataDataSQL and FormataHoraSQL read, so each call must follow a
    // useKind for the kind it tests. Kinds are matched on upper case, which is why "sql server"
    // gets the same pattern as "SQL SERVER".
    gTipoBanco = kind;
    const QString upper = kind.toUpper();
    // Every kind whose name starts with ACCESS, such as ACCESS97 and ACCESS2000, delimits with
    // '#'; all other kinds use a single quote.
    gDelimitadorData = upper.startsWith(QLatin1String("ACCESS")) ? QStringLiteral("#") : QStringLiteral("'");
    // The time delimiter always matches the date delimiter.
    gDelimitadorHora = gDelimitadorData;
    // These patterns use mm for the month; yyyy-mm-dd is the fallback for DB2, POSTGRESQL, SQLITE
    // and any other kind.
    if (upper == QLatin1String("SQL SERVER") || upper.startsWith(QLatin1String("ACCESS")))
        gFormatoData = QStringLiteral("mm/dd/yyyy");
    else if (upper == QLatin1String("MSDE") || upper == QLatin1String("ORACLE"))
        gFormatoData = QStringLiteral("dd/mm/yyyy");
    else
        gFormatoData = QStringLiteral("yyyy-mm-dd");
}

// One FormataDataSQL call per row: soValor, comHora and fimDia go in that order as its three
// flags, and expected is the whole text it must return.
struct DateCase {
    const char *kind;
    QVariant date;
    // In the rows a set flag is -1 and an unset one is 0.
    qint16 soValor, comHora, fimDia;
    const char *expected;
};

TEST(FormataDataSQL, WritesTheLiteralOfEachKind)
{
    TestEnvironment env;
    const QDate christmas(2023, 12, 25);
    // ORACLE wraps the day in TO_DATE with its pattern, but with soValor -1 it writes the bare
    // 25/12/2023. On SQL SERVER, fimDia -1 appends 23:59:59. On SQLITE, a QDateTime keeps only the
    // day. A null QVariant of either type gives an empty string whatever the flags.
    const DateCase cases[] = {
        {"SQL SERVER", christmas, 0, 0, 0, "'12/25/2023'"},
        {"sql server", QStringLiteral("25/12/2023"), 0, 0, 0, "'12/25/2023'"},
        {"SQL SERVER", christmas, 0, 0, -1, "'12/25/2023 23:59:59'"},
        {"SQL SERVER", christmas, -1, 0, 0, "'12/25/2023'"},
        {"ORACLE", christmas, 0, 0, 0, "TO_DATE('25/12/2023','dd/mm/yyyy')"},
        {"ORACLE", QStringLiteral("25/12/2023"), -1, 0, 0, "25/12/2023"},
        {"ACCESS2000", christmas, 0, 0, 0, "#12/25/2023#"},
        {"ACCESS97", QStringLiteral("25/12/2023"), 0, 0, 0, "#12/25/2023#"},
        {"MSDE", christmas, 0, 0, 0, "'25/12/2023'"},
        {"MSDE", christmas, -1, 0, 0, "25/12/2023"},
        {"DB2", christmas, 0, 0, 0, "'2023-12-25'"},
        {"POSTGRESQL", christmas, 0, -1, -1, "'2023-12-25'"},
        {"SQLITE", QDateTime(christmas, QTime(10, 0)), 0, 0, 0, "'2023-12-25'"},
        {"MSDE", QVariant(QMetaType::fromType<QDate>()), 0, 0, 0, ""},
        {"DB2", QVariant(QMetaType::fromType<QString>()), -1, -1, -1, ""},
        {"ACCESS2000", QVariant(QMetaType::fromType<QDate>()), 0, 0, -1, ""},
    };
    for (const DateCase &c : cases) {
        useKind(QString::fromUtf8(c.kind));
        // The snapshot lets the check after the call prove that the routine leaves gFormatoData as
        // useKind set it, even when it writes another layout.
        const QString before = gFormatoData;
        // The kind and the input are streamed so that a failing row can be told apart from the
        // others.
        EXPECT_EQ(FormataDataSQL(c.date, c.soValor, c.comHora, c.fimDia).toStdString(), std::string(c.expected))
            << c.kind << " " << c.date.toString().toStdString();
        EXPECT_EQ(gFormatoData, before);
    }
}

TEST(FormataDataSQL, PostgresUsesTheLocalPatternWhenSet)
{
    TestEnvironment env;
    useKind(QStringLiteral("POSTGRESQL"));
    // A non-empty local pattern overrides the yyyy-mm-dd layout for POSTGRESQL, so the day comes
    // first.
    gFormatoDataBaseLocal = QStringLiteral("dd/mm/yyyy");
    EXPECT_EQ(FormataDataSQL(QDate(2023, 12, 25)), QStringLiteral("'25/12/2023'"));
}

TEST(FormataDataSQL, WorkstationKindsUseTodayWhenLeftOutOrEmpty)
{
    TestEnvironment env;
    useKind(QStringLiteral("MSDE"));
    // Here MM is Qt's month letter, unlike the mm of gFormatoData.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // With no argument, and below with a null QString, the MSDE literal is the current day in
    // quotes.
    EXPECT_EQ(FormataDataSQL(), QStringLiteral("'") + today + QStringLiteral("'"));
    EXPECT_EQ(FormataDataSQL(QString()), QStringLiteral("'") + today + QStringLiteral("'"));
}

// A date is a wall-clock day: on a day whose local time starts at 01:00 (Brazil's summer time
// began at midnight until 2018) it still reads and writes as the day alone.
TEST(FormataDataSQL, DayWhoseLocalTimeSkipsMidnight)
{
    TestEnvironment env;
    const ScopedTimeZone zone(kZoneWithSkippedMidnight);
    useKind(QStringLiteral("MSDE"));
    // soValor 1 also drops the delimiters, as -1 does in the first table.
    EXPECT_EQ(FormataDataSQL(QDate(2018, 11, 4), 1), QStringLiteral("04/11/2018"));
    EXPECT_EQ(FormataDataSQL(QStringLiteral("04/11/2018"), 1), QStringLiteral("04/11/2018"));
    // A one-digit day in the text is padded to two digits.
    EXPECT_EQ(FormataDataSQL(QStringLiteral("4/11/2018")), QStringLiteral("'04/11/2018'"));
    useKind(QStringLiteral("SQLITE"));
    // Day-first text is reordered to year-month-day for SQLITE.
    EXPECT_EQ(FormataDataSQL(QStringLiteral("04/11/2018")), QStringLiteral("'2018-11-04'"));
}

// A date-time is a wall-clock value too: an hour that the local zone skipped (00:00 to 00:59 of
// 04/11/2018 in Brazil) is written as given, as under UTC, whether it comes as text or as a field.
struct WallClockLiteralCase {
    const char *name;
    const char *kind;
    bool hora;  // FormataHoraSQL, else FormataDataSQL
    QVariant value;
    // FormataHoraSQL receives only first and second, so third is unused in the time rows.
    qint16 first, second, third;  // the routine's flags in their order
    const char *expected;
};

// Because it is built in UTC, the value exists even though 00:30 of that day does not exist in the
// zone with a skipped midnight; the routines must still write 00:30.
const QDateTime kInsideTheGap(QDate(2018, 11, 4), QTime(0, 30), Qt::UTC);

// Date rows drop the hour from text with or without seconds, from ISO text with a space or a T,
// and from QDateTime fields. Time rows keep the date and the hour. On SQL SERVER, a second flag of
// -1 writes them in ISO order, and a first flag of -1 writes the hour alone, unquoted.
const WallClockLiteralCase kWallClockLiterals[] = {
    {"PostgresDateOfGapText", "POSTGRESQL", false, QStringLiteral("04/11/2018 00:30:00"), 0, 0, 0, "'2018-11-04'"},
    {"PostgresDateOfGapTextWithoutSeconds", "POSTGRESQL", false, QStringLiteral("04/11/2018 00:30"), 0, 0, 0, "'2018-11-04'"},
    {"PostgresDateOfIsoGapText", "POSTGRESQL", false, QStringLiteral("2018-11-04 00:30:00"), 0, 0, 0, "'2018-11-04'"},
    {"PostgresDateOfIsoGapTextWithT", "POSTGRESQL", false, QStringLiteral("2018-11-04T00:00:00"), 0, 0, 0, "'2018-11-04'"},
    {"PostgresDateOfGapField", "POSTGRESQL", false, kInsideTheGap, 0, 0, 0, "'2018-11-04'"},
    {"SqlServerDateOfGapText", "SQL SERVER", false, QStringLiteral("04/11/2018 00:30:00"), 0, 0, 0, "'11/04/2018'"},
    {"SqlServerEndOfGapDay", "SQL SERVER", false, QStringLiteral("4/11/2018 0:30:00"), 0, 0, -1, "'11/04/2018 23:59:59'"},
    {"OracleDateOfGapText", "ORACLE", false, QStringLiteral("04/11/2018 00:30:00"), 0, 0, 0,
     "TO_DATE('04/11/2018','dd/mm/yyyy')"},
    {"MsdeDateOfGapText", "MSDE", false, QStringLiteral("04/11/2018 00:30:00"), 0, 0, 0, "'04/11/2018'"},
    {"PostgresTimeOfGapText", "POSTGRESQL", true, QStringLiteral("04/11/2018 00:30:00"), 0, 0, 0,
     "'2018-11-04 00:30:00'"},
    {"PostgresTimeOfGapField", "POSTGRESQL", true, kInsideTheGap, 0, 0, 0, "'2018-11-04 00:30:00'"},
    {"SqlServerDateTimeOfGapText", "SQL SERVER", true, QStringLiteral("04/11/2018 00:30:00"), 0, -1, 0,
     "'2018-11-04 00:30:00'"},
    {"SqlServerTimeAloneOfGapText", "SQL SERVER", true, QStringLiteral("04/11/2018 00:30:00"), -1, 0, 0, "00:30:00"},
    {"OrdinaryDateTime", "POSTGRESQL", true, QStringLiteral("25/12/2023 14:30:00"), 0, 0, 0, "'2023-12-25 14:30:00'"},
    {"OrdinaryDay", "SQL SERVER", false, QStringLiteral("25/12/2023"), 0, 0, 0, "'12/25/2023'"},
};

using ZoneAndLiteral = std::tuple<const char *, WallClockLiteralCase>;

// Each parameter pairs a zone with a case, so every case runs under both zones; a result that
// leaned on the process zone would differ between them.
class WallClockLiteral : public ::testing::TestWithParam<ZoneAndLiteral> {};

TEST_P(WallClockLiteral, WritesTheDayAndHourGiven)
{
    TestEnvironment env;
    const ScopedTimeZone zone(std::get<0>(GetParam()));
    const WallClockLiteralCase &c = std::get<1>(GetParam());
    useKind(QString::fromLatin1(c.kind));
    QString written;
    // errorNumberOf runs the call and yields a number that the test needs to be 0, so writing the
    // gap hour must raise no error.
    const qint32 error = errorNumberOf([&] {
        written = c.hora ? FormataHoraSQL(c.value, c.first, c.second) : FormataDataSQL(c.value, c.first, c.second, c.third);
    });
    EXPECT_EQ(error, 0);
    EXPECT_EQ(written.toStdString(), std::string(c.expected));
}

// Combine makes 2 zones times 15 cases, which is 30 tests.
INSTANTIATE_TEST_SUITE_P(Zones, WallClockLiteral,
                         ::testing::Combine(::testing::Values(kZoneWithSkippedMidnight, kZoneUtc),
                                            ::testing::ValuesIn(kWallClockLiterals)),
                         [](const ::testing::TestParamInfo<ZoneAndLiteral> &info) {
                             // Names join the zone prefix with the case name, for example
                             // Utc_OrdinaryDay; since the case names are unique, each generated
                             // name is too.
                             return std::string(std::get<0>(info.param) == kZoneUtc ? "Utc_" : "SaoPaulo_")
                                    + std::get<1>(info.param).name;
                         });

TEST(FormataHoraSQL, WritesTheTimeOfEachKind)
{
    TestEnvironment env;
    const QDateTime moment(QDate(2023, 12, 25), QTime(14, 30, 5));
    useKind(QStringLiteral("SQL SERVER"));
    EXPECT_EQ(FormataHoraSQL(moment), QStringLiteral("'14:30:05'"));
    // A second flag of -1 writes the date and time in ISO order on SQL SERVER, even though its
    // date pattern puts the month first.
    EXPECT_EQ(FormataHoraSQL(moment, 0, -1), QStringLiteral("'2023-12-25 14:30:05'"));
    EXPECT_EQ(FormataHoraSQL(moment, -1, -1), QStringLiteral("14:30:05"));
    // A null value with the first flag -1 gives the current hour, unquoted; a pattern is checked
    // because the clock moves.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$")).match(FormataHoraSQL(QVariant(), -1)).hasMatch());
    useKind(QStringLiteral("DB2"));
    // DB2 separates the parts with dots and keeps its quotes even with both flags set.
    EXPECT_EQ(FormataHoraSQL(moment, -1, -1), QStringLiteral("'14.30.05'"));
    useKind(QStringLiteral("ACCESS97"));
    // Only the shape is checked: a dotted hour inside '#'.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#\\d{2}\\.\\d{2}\\.\\d{2}#$")).match(FormataHoraSQL(moment)).hasMatch());
    // Only inequality is asserted: a bare QTime is not written as that literal.
    EXPECT_NE(FormataHoraSQL(QTime(3, 3, 3)), QStringLiteral("#03.03.03#"));
    useKind(QStringLiteral("POSTGRESQL"));
    // With the first flag -1, POSTGRESQL still keeps the quotes and the date.
    EXPECT_EQ(FormataHoraSQL(moment, -1, 0), QStringLiteral("'2023-12-25 14:30:05'"));
    useKind(QStringLiteral("ORACLE"));
    // For ORACLE, a bare QTime gets today's date and a TO_DATE pattern with a 24-hour hour.
    EXPECT_EQ(FormataHoraSQL(QTime(14, 30, 5)),
              QStringLiteral("TO_DATE('") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                  + QStringLiteral(" 14:30:05','dd/mm/yyyy hh24:mI:ss')"));
    useKind(QStringLiteral("MSDE"));
    // MSDE writes no time literal, with or without an argument.
    EXPECT_EQ(FormataHoraSQL(moment, -1, -1), QString());
    EXPECT_EQ(FormataHoraSQL(), QString());
}
} // namespace
