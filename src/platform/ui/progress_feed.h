#pragma once
// A long loop's progress on a progress bar, shown rather than paid for at every step. A loop may
// report every row (value of maximum); the bar takes a new maximum at once, and a new value at
// most once an interval: Qt repaints a progress bar on the spot whenever its percent changes, so a
// loop of 300,000 rows, or of many short recordsets, would paint it hundreds of times a second.
// A value left unshown is shown when the application's events next run (the loop's paint pump, or
// the event loop once the loop has ended), so the bar never stays behind the loop. A maximum of 0
// or less is the loop's "the bar goes to 0": the value goes to 0 at once and the bar keeps a range,
// never the busy animation Qt gives a bar whose maximum equals its minimum.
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
    struct Pending;
    qint64 now() const;
    void show(int value);

    QProgressBar *mBar;
    int mIntervalMs;
    std::function<qint64()> mClock;
    qint64 mShownAt = 0;
    std::shared_ptr<Pending> mPending;
};

// The progress callback of a window's long loop: each report goes to `bar` through a ProgressFeed
// and is one step of `pump`, which keeps the window painted. Of the reports that only move the
// value forward within one tick of the clock (a few milliseconds) the first goes through; so a
// loop that stops the bar may leave it at most a tick's rows behind until the loop's next report.
std::function<void(int value, int maximum)> progressBarCallback(QProgressBar *bar, std::shared_ptr<PaintPump> pump);
