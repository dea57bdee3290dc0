// Dates and times read and written by the VB-style routines are wall-clock values: a day whose
// local midnight the zone skipped, and an hour inside that gap, read and format as written, under
// a zone with daylight saving as under UTC.
#include "regional_fixture.h"

#include "platform/text/vb_format.h"
#include "platform/text/wall_clock.h"
#include "test_support.h"
#include "time_zone.h"

#include <tuple>

namespace {

struct WallClockCase {
    const char *name;
    const char *text;       // typed in the regional form
    QDate date;
    QTime time;
    const char *general;    // Format with no pattern
};

const WallClockCase kWallClockCases[] = {
    {"SkippedMidnight", "04/11/2018", QDate(2018, 11, 4), QTime(0, 0), "04/11/2018"},
    {"HalfPastSkippedMidnight", "04/11/2018 00:30:00", QDate(2018, 11, 4), QTime(0, 30), "04/11/2018 00:30:00"},
    {"LastSecondBeforeTheGap", "03/11/2018 23:59:59", QDate(2018, 11, 3), QTime(23, 59, 59), "03/11/2018 23:59:59"},
    {"FirstHourAfterTheGap", "04/11/2018 01:00:00", QDate(2018, 11, 4), QTime(1, 0), "04/11/2018 01:00:00"},
    {"OrdinaryDay", "25/12/2023 14:30:00", QDate(2023, 12, 25), QTime(14, 30), "25/12/2023 14:30:00"},
};

using ZoneAndCase = std::tuple<const char *, WallClockCase>;

class WallClockText : public BrazilianSettingsP<ZoneAndCase> {
protected:
    const char *zone() const { return std::get<0>(GetParam()); }
    const WallClockCase &wallCase() const { return std::get<1>(GetParam()); }
};

TEST_P(WallClockText, IsDateCDateAndFormatKeepTheDayAndHour)
{
    const ScopedTimeZone scope(zone());
    const WallClockCase &c = wallCase();
    const QString text = QString::fromLatin1(c.text);

    EXPECT_TRUE(Vb::isDate(text));
    const QDateTime value = Vb::cDate(text);
    EXPECT_TRUE(value.isValid());
    EXPECT_EQ(value.date(), c.date);
    EXPECT_EQ(value.time(), c.time);
    EXPECT_EQ(value, wallClock(c.date, c.time));

    EXPECT_EQ(Vb::format(value, QString()), QLatin1String(c.general));
    EXPECT_EQ(Vb::format(text, QStringLiteral("yyyy-mm-dd hh:nn:ss")),
              c.date.toString(QStringLiteral("yyyy-MM-dd ")) + c.time.toString(QStringLiteral("HH:mm:ss")));
    EXPECT_EQ(Vb::cStr(value), QLatin1String(c.general));
}

// A date as a number (days since 30/12/1899 and the fraction of a day) and a date alone.
TEST_P(WallClockText, NumbersAndDatesFormatAsTheirDayAndHour)
{
    const ScopedTimeZone scope(zone());
    const WallClockCase &c = wallCase();
    const double serial = double(QDate(1899, 12, 30).daysTo(c.date)) + c.time.msecsSinceStartOfDay() / 86400000.0;
    EXPECT_EQ(Vb::format(serial, QStringLiteral("dd/mm/yyyy hh:nn:ss")),
              c.date.toString(QStringLiteral("dd/MM/yyyy ")) + c.time.toString(QStringLiteral("HH:mm:ss")));
    EXPECT_EQ(Vb::format(c.date, QStringLiteral("dd/mm/yyyy hh:nn")),
              c.date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00"));
}

INSTANTIATE_TEST_SUITE_P(Zones, WallClockText,
                         ::testing::Combine(::testing::Values(kZoneWithSkippedMidnight, kZoneUtc),
                                            ::testing::ValuesIn(kWallClockCases)),
                         [](const ::testing::TestParamInfo<ZoneAndCase> &info) {
                             const std::string zone = std::get<0>(info.param) == kZoneUtc ? "Utc" : "SaoPaulo";
                             return zone + "_" + std::get<1>(info.param).name;
                         });

} // namespace
