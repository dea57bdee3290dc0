#pragma once
// A long loop's progress on a progress bar, shown rather than paid for at every step. A loop may
// report every row (value of maximum); the bar takes a new maximum at once, and a new value only
// when what it shows changes (its percent) or when the interval has passed since it last took one,
// so a loop of 300,000 rows sets the bar a few hundred times instead of 300,000. A maximum of 0
// or less is the loop's "the bar goes to 0": the value goes to 0 and the bar keeps a range, never
// the busy animation Qt gives a bar whose maximum equals its minimum.
#include <QtGlobal>

#include <functional>
#include <memory>

class PaintPump;
class QProgressBar;

class ProgressFeed {
public:
    static constexpr int DefaultIntervalMs = 40;

    // `clock` gives milliseconds (tests script it); left empty, a monotonic clock.
    explicit ProgressFeed(QProgressBar *bar, int intervalMs = DefaultIntervalMs, std::function<qint64()> clock = {});

    void report(int value, int maximum);

private:
    qint64 now() const;

    QProgressBar *mBar;
    int mIntervalMs;
    std::function<qint64()> mClock;
    qint64 mShownAt = 0;
    int mPercent = -1; // the percent the bar shows, -1 before the first value
};

// The progress callback of a window's long loop: each report goes to `bar` through a ProgressFeed
// and is one step of `pump`, which keeps the window painted.
std::function<void(int value, int maximum)> progressBarCallback(QProgressBar *bar, std::shared_ptr<PaintPump> pump);
