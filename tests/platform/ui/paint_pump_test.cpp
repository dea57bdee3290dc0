#include "platform/ui/paint_pump.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct PumpCase {
    const char *name;
    int steps;
    int msPerStep;   // the clock's advance between two steps
    int expectedRuns;
};

class PaintPumpRuns : public ::testing::TestWithParam<PumpCase> {};

// However many steps the loop takes, the events run at its first step and then once per interval.
TEST_P(PaintPumpRuns, OncePerIntervalWhateverTheSteps)
{
    qint64 clock = 1000;
    int runs = 0;
    PaintPump pump(40, [&] { return clock; }, [&] { ++runs; });
    for (int i = 0; i < GetParam().steps; ++i) {
        pump.step();
        clock += GetParam().msPerStep;
    }
    EXPECT_EQ(runs, GetParam().expectedRuns);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, PaintPumpRuns,
    ::testing::Values(PumpCase{"ManyFastStepsInOneInterval", 100000, 0, 1},
                      PumpCase{"FastStepsOverOneSecond", 1000, 1, 25},
                      PumpCase{"StepsSlowerThanTheInterval", 10, 100, 10},
                      PumpCase{"StepsAtTheInterval", 5, 40, 5},
                      PumpCase{"NoStep", 0, 1, 0}),
    [](const ::testing::TestParamInfo<PumpCase> &info) { return std::string(info.param.name); });

// The real pump runs pending timers but leaves user input for later.
TEST(PaintPumpEvents, RunsPendingTimersAtItsFirstStep)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    PaintPump pump;
    EXPECT_TRUE(pump.step());
    EXPECT_TRUE(fired);
    EXPECT_FALSE(pump.step()) << "a second step right after the first runs nothing";
}

} // namespace
