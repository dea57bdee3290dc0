#include "platform/ui/progress_feed.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct FeedCase {
    const char *name;
    int rows;
    int msPerRow; // the clock's advance between two reports
    int maxSets;  // at most this many values taken by the bar
};

class ProgressFeedRows : public ::testing::TestWithParam<FeedCase> {};

// A loop that reports every row sets the bar once a percent (or once an interval), and the bar
// ends on the loop's last value.
TEST_P(ProgressFeedRows, SetsTheBarOnlyWhenWhatItShowsChanges)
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
        feed.report(r, c.rows);
        clock += c.msPerRow;
    }
    EXPECT_EQ(bar.value(), c.rows);
    EXPECT_LE(values.count(), c.maxSets);
    EXPECT_GE(values.count(), std::min(c.rows, 100));
}

INSTANTIATE_TEST_SUITE_P(
    Loops, ProgressFeedRows,
    ::testing::Values(FeedCase{"ManyRowsAtOnce", 300000, 0, 101},
                      // 3,000 ms of rows: a percent every 30 ms, the interval adds none.
                      FeedCase{"ManyRowsOverThreeSeconds", 3000, 1, 101},
                      // 50 rows over 5 s: every row is two percent.
                      FeedCase{"FewSlowRows", 50, 100, 50},
                      // 1,000 rows, 1 s a row: each row shown by the interval.
                      FeedCase{"SlowRowsWithinAPercent", 1000, 1000, 1000}),
    [](const ::testing::TestParamInfo<FeedCase> &info) { return std::string(info.param.name); });

// Within one percent the bar takes the latest value once the interval has passed.
TEST(ProgressFeed, TakesTheLatestValueEveryInterval)
{
    QProgressBar bar;
    qint64 clock = 0;
    ProgressFeed feed(&bar, 40, [&] { return clock; });
    feed.report(0, 100000);
    feed.report(10, 100000);
    EXPECT_EQ(bar.value(), 0) << "same percent, within the interval";
    clock += 40;
    feed.report(20, 100000);
    EXPECT_EQ(bar.value(), 20);
    feed.report(1000, 100000);
    EXPECT_EQ(bar.value(), 1000) << "a new percent is shown at once";
}

// "The bar goes to 0" (a maximum of 0) keeps the bar's range: no busy animation after a run,
// and a new maximum is taken at once, with its value.
TEST(ProgressFeed, GoingToZeroKeepsARange)
{
    QProgressBar bar;
    ProgressFeed feed(&bar, 40, [] { return qint64(0); });
    feed.report(0, 0);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_LT(bar.minimum(), bar.maximum());
    feed.report(0, 11);
    feed.report(7, 11);
    EXPECT_EQ(bar.maximum(), 11);
    EXPECT_EQ(bar.value(), 7);
    feed.report(0, 0);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.maximum(), 11);
    feed.report(3, 5);
    EXPECT_EQ(bar.maximum(), 5);
    EXPECT_EQ(bar.value(), 3);
    feed.report(9, 5);
    EXPECT_EQ(bar.value(), 5) << "a value past the maximum shows the bar full";
}

} // namespace
