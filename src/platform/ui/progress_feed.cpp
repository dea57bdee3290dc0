#include "platform/ui/progress_feed.h"

#include "platform/ui/paint_pump.h"

#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <chrono>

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
    mBar->setValue(value);
    mShownAt = now();
    mPending->due = false;
}

void ProgressFeed::report(int value, int maximum)
{
    if (maximum <= 0) {
        // The bar goes to 0 and keeps its range; one without a range gets Qt's default one.
        if (mBar->maximum() <= mBar->minimum())
            mBar->setRange(0, 100);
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

std::function<void(int, int)> progressBarCallback(QProgressBar *bar, std::shared_ptr<PaintPump> pump)
{
    auto feed = std::make_shared<ProgressFeed>(bar);
    return [feed = std::move(feed), pump = std::move(pump)](int value, int maximum) {
        feed->report(value, maximum);
        if (pump)
            pump->step();
    };
}
