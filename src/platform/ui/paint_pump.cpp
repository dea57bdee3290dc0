#include "platform/ui/paint_pump.h"

#include "platform/core/window_thread.h"
#include "platform/ui/input_gate.h"

#include <QCoreApplication>
#include <QEventLoop>

PaintPump::PaintPump(int intervalMs, std::function<qint64()> clock, std::function<void()> runEvents)
    : mIntervalMs(intervalMs), mClock(std::move(clock)), mRunEvents(std::move(runEvents))
{
    if (!mClock)
        mTimer.start();
}

qint64 PaintPump::now() const
{
    return mClock ? mClock() : mTimer.elapsed();
}

bool PaintPump::step()
{
    const qint64 t = now();
    if (mStarted && t - mLastRun < mIntervalMs)
        return false;
    mStarted = true;
    mLastRun = t;
    if (mRunEvents)
        mRunEvents();
    else
        runOnce();
    return true;
}

void PaintPump::runOnce()
{
    // A job of the statements' thread: the window's thread, which waits for it, paints.
    if (!onWindowThreadNow())
        return;
    // Under a gate that names its stop control the input runs too: the gate lets the stop
    // through and drops the rest.
    QCoreApplication::processEvents(InputGate::stopLetThrough() ? QEventLoop::AllEvents
                                                                : QEventLoop::ExcludeUserInputEvents);
}
