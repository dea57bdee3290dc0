#include "platform/ui/progress_feed.h"

#include "platform/ui/paint_pump.h"

#include <QProgressBar>
#include <algorithm>
#include <chrono>

namespace {

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ProgressFeed::ProgressFeed(QProgressBar *bar, int intervalMs, std::function<qint64()> clock)
    : mBar(bar), mIntervalMs(intervalMs), mClock(std::move(clock))
{
    mShownAt = now();
}

qint64 ProgressFeed::now() const
{
    return mClock ? mClock() : monotonicMs();
}

void ProgressFeed::report(int value, int maximum)
{
    if (maximum <= 0) {
        // The bar goes to 0 and keeps its range; one without a range gets Qt's default one.
        if (mBar->maximum() <= mBar->minimum())
            mBar->setRange(0, 100);
        mBar->setValue(0);
        mPercent = 0;
        mShownAt = now();
        return;
    }
    const int shown = std::clamp(value, 0, maximum);
    const int percent = int(qint64(shown) * 100 / maximum);
    if (mBar->maximum() != maximum || mBar->minimum() != 0) {
        mBar->setRange(0, maximum);
    } else if (percent == mPercent) {
        const qint64 t = now();
        if (t - mShownAt < mIntervalMs || mBar->value() == shown)
            return;
    }
    mBar->setValue(shown);
    mPercent = percent;
    mShownAt = now();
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
