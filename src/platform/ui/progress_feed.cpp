#include "platform/ui/progress_feed.h"

#include "platform/ui/busy_bar.h"
#include "platform/ui/paint_pump.h"

#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The value the bar has yet to show, shared with the timer that shows it.
struct ProgressFeed::Pending {
    QPointer<QProgressBar> bar;
    int value = 0;
    int maximum = 0;
    bool due = false;   // a value waits
    bool armed = false; // the timer that shows it is running
};

ProgressFeed::ProgressFeed(QProgressBar *bar, int intervalMs, std::function<qint64()> clock)
    : mBar(bar), mIntervalMs(intervalMs), mClock(std::move(clock)), mPending(std::make_shared<Pending>())
{
    mPending->bar = bar;
    mShownAt = now() - intervalMs;
}

qint64 ProgressFeed::now() const
{
    return mClock ? mClock() : monotonicMs();
}

void ProgressFeed::show(int value)
{
    // QProgressBar paints itself on the spot when its percent changes, which takes the loop's
    // thread to the screen and back; the new value is painted with the window's next paint
    // instead (the loop's paint pump runs right after a report).
    mBar->setUpdatesEnabled(false);
    mBar->setValue(value);
    mBar->setUpdatesEnabled(true);
    mShownAt = now();
    mPending->due = false;
}

void ProgressFeed::report(int value, int maximum)
{
    if (maximum <= 0) {
        // The bar goes to 0 and keeps its range; one without a range gets Qt's default one.
        if (mBar->maximum() <= mBar->minimum()) {
            mBar->setRange(0, 100);
            endBusyAnimation(mBar);
        }
        show(0);
        return;
    }
    const int shown = std::clamp(value, 0, maximum);
    if (mBar->maximum() != maximum || mBar->minimum() != 0) {
        mBar->setRange(0, maximum);
        show(shown);
        return;
    }
    if (mBar->value() == shown) {
        mPending->due = false;
        return;
    }
    if (now() - mShownAt >= mIntervalMs) {
        show(shown);
        return;
    }
    // Too soon: kept, and shown when the events next run (at most an interval from now).
    mPending->value = shown;
    mPending->maximum = maximum;
    mPending->due = true;
    if (!mPending->armed) {
        mPending->armed = true;
        QTimer::singleShot(mIntervalMs, mBar, [pending = mPending] {
            pending->armed = false;
            if (pending->due && pending->bar && pending->bar->maximum() == pending->maximum)
                pending->bar->setValue(pending->value);
            pending->due = false;
        });
    }
}

namespace {

// The clock's last tick (a few milliseconds apart), read without asking the kernel: cheap enough
// for a loop to look at it on every row.
qint64 coarseTick()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

std::function<void(int, int)> progressBarCallback(QProgressBar *bar, std::shared_ptr<PaintPump> pump)
{
    struct Last {
        int value = 0;
        int maximum = 0;
        qint64 tick = -1;
        unsigned steps = 0;
    };
    auto feed = std::make_shared<ProgressFeed>(bar);
    auto last = std::make_shared<Last>();
    return [feed = std::move(feed), pump = std::move(pump), last = std::move(last)](int value, int maximum) {
        // A loop reports every row, thousands between two ticks of the clock: a step forward
        // within the tick of the report before changes nothing the feed or the pump would do
        // sooner than a tick later. A new maximum, a step back and the last value go through.
        // The clock itself is looked at once every 64 such steps: a few rows more between two
        // looks are far less than a tick.
        const bool forward = maximum == last->maximum && value > last->value && value < maximum;
        if (forward && (++last->steps & 63u) != 0) {
            last->value = value;
            return;
        }
        const qint64 tick = coarseTick();
        if (forward && tick == last->tick) {
            last->value = value;
            return;
        }
        last->tick = tick;
        last->value = value;
        last->maximum = maximum;
        feed->report(value, maximum);
        if (pump)
            pump->step();
    };
}
