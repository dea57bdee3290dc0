// A stored layout keeps the date-time members of its filters as the wall-clock values the
// database holds: written without a zone and read back as the same member, under a zone whose
// daylight saving skipped the hour as under UTC.
#include "pivot_fixture.h"
#include "platform/pivot/pivot_layout_json.h"
#include "platform/text/wall_clock.h"
#include "time_zone.h"

namespace {

class WallClockLayout : public PivotTest, public ::testing::WithParamInterface<const char *> {
protected:
    static void declareMoments(Pivot::Cube &cube)
    {
        cube.addDimension("Momento", "MOMENTO", 0);
        cube.addSourceField("VL", "");
        cube.addFact("Valor", "VL");
    }

    // Moments as the readers give them: one inside the hour that Brazil skipped on 04/11/2018.
    const QDateTime insideTheGap = wallClock(QDate(2018, 11, 4), QTime(0, 30));
    const QDateTime ordinary = wallClock(QDate(2023, 12, 25), QTime(14, 30));
    const Pivot::TableSource source{{{"MOMENTO", Pivot::SourceKind::DateTime}, {"VL", Pivot::SourceKind::Money}},
                                    {{insideTheGap, 10.0}, {ordinary, 20.0}, {insideTheGap, 5.0}}};
};

TEST_P(WallClockLayout, FilteredDateTimeMembersSurviveTheStoredLayout)
{
    const ScopedTimeZone zone(GetParam());
    Pivot::Cube cube;
    declareMoments(cube);
    cube.open(source);
    const int moment = cube.dimensionIndex("Momento");
    cube.setFilterMode(moment, Pivot::MemberFilterKeep);
    cube.addFilterValue(moment, QVariant(insideTheGap));
    cube.applyFilters();
    const QStringList shown = rowCaptions(cube, 0);
    ASSERT_TRUE(shown.contains(QStringLiteral("04/11/2018 00:30:00"))) << shown.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(shown.contains(QStringLiteral("25/12/2023 14:30:00")));

    const QByteArray bytes = Pivot::writeLayout(cube);
    EXPECT_TRUE(bytes.contains("\"2018-11-04T00:30:00.000\"")) << bytes.toStdString();

    Pivot::Cube data;
    declareMoments(data);
    data.open(source);
    const Pivot::Cube reopened = Pivot::cubeWithLayout(Pivot::readLayout(bytes), data);
    EXPECT_EQ(rowCaptions(reopened, 0), shown);
    EXPECT_EQ(Pivot::writeLayout(reopened), bytes);
}

INSTANTIATE_TEST_SUITE_P(Zones, WallClockLayout, ::testing::Values(kZoneWithSkippedMidnight, kZoneUtc),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param == kZoneUtc ? "Utc" : "SaoPaulo");
                         });

} // namespace
