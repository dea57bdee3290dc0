#pragma once
// Keeps the screen alive during a long loop on the user-interface thread: called from every step
// of the loop, it lets the pending paint and timer events run at most once every few tens of
// milliseconds (and at its first step, which repaints what a just-closed message box covered),
// never per step. User input waits until the loop has ended, so nothing the user does can reach
// the data the loop is working on; under a gate that names the control that stops the loop, the
// input runs at these turns and the gate lets that control alone act (see InputGate).
#include <QElapsedTimer>

#include <functional>

class PaintPump {
public:
    static constexpr int DefaultIntervalMs = 40;

    // `clock` gives milliseconds and `runEvents` runs the pending events; tests script both. Left
    // empty, a monotonic clock and the application's event queue without user input.
    explicit PaintPump(int intervalMs = DefaultIntervalMs, std::function<qint64()> clock = {},
                       std::function<void()> runEvents = {});

    // One step of the loop: runs the pending events when the interval has passed since they last
    // ran. True when it ran them.
    bool step();

    // One pass of the pending paint and timer events, without user input (but under a gate that
    // names a stop control): an action's single pass that shows what it has just changed before
    // its long step.
    static void runOnce();

private:
    qint64 now() const;

    int mIntervalMs;
    std::function<qint64()> mClock;
    std::function<void()> mRunEvents;
    QElapsedTimer mTimer;
    qint64 mLastRun = 0;
    bool mStarted = false;
};
