#include "platform/ui/busy_bar.h"
#include "paint_watch.h"

#include <QEvent>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

int paintsOver(QProgressBar &bar, int ms)
{
    const WidgetPaints count(&bar);
    QTest::qWait(ms);
    return count.paints;
}

// Whether the bar paints `times` times on its own (an animation does, however slowly the machine
// runs; a still bar does not within the generous deadline).
bool paintsRepeatedly(QProgressBar &bar, int times)
{
    const WidgetPaints count(&bar);
    return QTest::qWaitFor([&count, times] { return count.paints >= times; }, 20000);
}

struct RangeCase {
    const char *name;
    int minimum;
    int maximum;
    int value;
};

class BusyBarRanges : public ::testing::TestWithParam<RangeCase> {};

// While the scope lives the bar animates; afterwards it has its range and value back and is not
// painted again while nothing changes, and a later busy stretch animates once more.
TEST_P(BusyBarRanges, TheAnimationEndsWithTheBusyLook)
{
    const RangeCase c = GetParam();
    QProgressBar bar;
    bar.setRange(c.minimum, c.maximum);
    bar.setValue(c.value);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    for (int stretch = 0; stretch < 2; ++stretch) {
        std::optional<BusyBar> busy(std::in_place, &bar);
        EXPECT_EQ(bar.maximum(), 0);
        EXPECT_TRUE(paintsRepeatedly(bar, 3)) << "stretch " << stretch;
        busy.reset();
        EXPECT_EQ(bar.minimum(), c.minimum);
        EXPECT_EQ(bar.maximum(), c.maximum);
        EXPECT_EQ(bar.value(), c.value);
        QTest::qWait(50);
        EXPECT_EQ(paintsOver(bar, 300), 0) << "stretch " << stretch;
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, BusyBarRanges,
                         ::testing::Values(RangeCase{"AtItsMinimum", 0, 100, 0}, RangeCase{"Midway", 0, 100, 40},
                                           RangeCase{"NeverSet", 0, 100, -1}),
                         [](const ::testing::TestParamInfo<RangeCase> &info) { return std::string(info.param.name); });

} // namespace
