#pragma once
// Lets pending window events (paints above all) run from a long loop every few tens of
// milliseconds, never on every turn of the loop, so the windows repaint while the loop works.
// The caller disables the windows whose input must wait: a disabled window drops the user's
// clicks and keys instead of acting on them later.
#include <QCoreApplication>
#include <QElapsedTimer>

class EventPump {
public:
    explicit EventPump(int intervalMs = 50) : mInterval(intervalMs) { mClock.start(); }
    void operator()()
    {
        if (mClock.elapsed() < mInterval)
            return;
        QCoreApplication::processEvents();
        mClock.restart();
    }

private:
    QElapsedTimer mClock;
    int mInterval;
};
