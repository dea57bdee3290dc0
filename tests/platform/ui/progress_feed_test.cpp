#include "platform/ui/progress_feed.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct FeedCase {
    const char *name;
    int rows;
    int msPerRow; // the clock's advance between two reports
    int maxSets;  // at most this many values taken by the bar during the loop
};

class ProgressFeedRows : public ::testing::TestWithParam<FeedCase> {};

// A loop that reports every row sets the bar at most once an interval; the last value, left
// unshown by the loop, is shown once the events run.
TEST_P(ProgressFeedRows, SetsTheBarAtMostOnceAnInterval)
{
    const FeedCase c = GetParam();
    QProgressBar bar;
    bar.setValue(0); // as the window's bar starts
    qint64 clock = 5000;
    ProgressFeed feed(&bar, 40, [&] { return clock; });
    QSignalSpy values(&bar, &QProgressBar::valueChanged);
    feed.report(0, c.rows);
    EXPECT_EQ(bar.maximum(), c.rows);
    for (int r = 1; r <= c.rows; ++r) {
        clock += c.msPerRow;
        feed.report(r, c.rows);
    }
    EXPECT_LE(values.count(), c.maxSets);
    // The last value shows a moment later, however late the machine runs the timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.value() == c.rows; }, 10000)) << bar.value();
}

INSTANTIATE_TEST_SUITE_P(
    Loops, ProgressFeedRows,
    ::testing::Values(FeedCase{"ManyRowsAtOnce", 300000, 0, 1},
                      // 3,000 ms of rows: one value an interval.
                      FeedCase{"RowsOverThreeSeconds", 3000, 1, 76},
                      // A row every 100 ms: every row shown.
                      FeedCase{"SlowRows", 50, 100, 50}),
    [](const ::testing::TestParamInfo<FeedCase> &info) { return std::string(info.param.name); });

// "The bar goes to 0" (a maximum of 0) keeps the bar's range: no busy animation after a run; a
// new maximum is taken at once, with its value.
TEST(ProgressFeed, GoingToZeroKeepsARangeAndANewMaximumShowsAtOnce)
{
    QProgressBar bar;
    qint64 clock = 0;
    ProgressFeed feed(&bar, 40, [&] { return clock; });
    feed.report(0, 0);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_LT(bar.minimum(), bar.maximum());
    feed.report(7, 11);
    EXPECT_EQ(bar.maximum(), 11);
    EXPECT_EQ(bar.value(), 7);
    feed.report(9, 11);
    EXPECT_EQ(bar.value(), 7) << "within the interval";
    feed.report(0, 0);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.maximum(), 11);
    QTest::qWait(80);
    EXPECT_EQ(bar.value(), 0) << "a value the loop moved past is not shown afterwards";
    clock += 40;
    feed.report(9, 5);
    EXPECT_EQ(bar.maximum(), 5);
    EXPECT_EQ(bar.value(), 5) << "a value past the maximum shows the bar full";
}

} // namespace
