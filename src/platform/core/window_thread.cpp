/*
 * Runs work on the application's main thread in one of three ways: at once when already on it,
 * through the hand-over a job's thread has installed, or by a blocking queued call that carries
 * the work's exception back to the caller. Posted work goes through Qt's queued meta-calls without
 * waiting, and LatestOnWindowThread folds many posts into one queued call. gServing counts how
 * deeply the window's thread is nested in served work. requireWindowThread reports and raises when
 * a window would open on another thread.
 */
#include "platform/core/window_thread.h"

#include "platform/core/run_time_error.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace {

// Per thread, so only the thread that installed a hand-over through WindowThreadHandOver sends
// work through it; it is empty on every other thread.
thread_local std::function<void(const std::function<void()> &)> tHandOver;

// How deep the window's thread is in work that other threads wait for.
std::atomic<int> gServing{0};

// Guards the installed report, since setOffWindowThreadReport and requireWindowThread may run on
// different threads.
std::mutex gReportMutex;
OffWindowThreadReport &installedReport()
{
    static OffWindowThreadReport report;
    return report;
}

} // namespace

bool onWindowThreadNow()
{
    const QCoreApplication *application = QCoreApplication::instance();
    // Without an application, every thread counts as the window's thread, so work runs inline.
    return !application || QThread::currentThread() == application->thread();
}

void onWindowThread(const std::function<void()> &work)
{
    if (onWindowThreadNow()) {
        work();
        return;
    }
    if (tHandOver) {
        tHandOver(work);
        return;
    }
    // The blocking call returns only after the lambda has run, so the references that [&] captures
    // stay valid. An exception cannot cross the queued call, so it is caught there and rethrown
    // here.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            // Marks the window's thread as serving a waiting thread for as long as the work runs.
            const ServingWaitingWork serving;
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

// Keeps the previous hand-over so that nested scopes restore it in reverse order when they end.
WindowThreadHandOver::WindowThreadHandOver(std::function<void(const std::function<void()> &)> handOver)
    : mPrevious(std::exchange(tHandOver, std::move(handOver)))
{
}

WindowThreadHandOver::~WindowThreadHandOver()
{
    tHandOver = std::move(mPrevious);
}

void postToWindowThread(std::function<void()> work)
{
    if (onWindowThreadNow()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void runPostedToWindowThread()
{
    if (QCoreApplication *application = QCoreApplication::instance(); application && onWindowThreadNow())
        QCoreApplication::sendPostedEvents(application, QEvent::MetaCall);
}

struct LatestOnWindowThread::Waiting {
    std::mutex mutex;
    std::function<void()> work;
    bool queued = false;
};

LatestOnWindowThread::LatestOnWindowThread() : mWaiting(std::make_shared<Waiting>()) {}

void LatestOnWindowThread::post(std::function<void()> work)
{
    if (onWindowThreadNow()) {
        {
            // The older waiting work is dropped, so the call already queued finds nothing and does
            // not overwrite what runs now.
            const std::lock_guard lock(mWaiting->mutex);
            mWaiting->work = nullptr;
        }
        work();
        return;
    }
    {
        const std::lock_guard lock(mWaiting->mutex);
        mWaiting->work = std::move(work);
        // A call is already queued and will take the work just stored, so no second post is made.
        if (mWaiting->queued)
            return;
        mWaiting->queued = true;
    }
    postToWindowThread([waiting = mWaiting] {
        std::function<void()> latest;
        {
            const std::lock_guard lock(waiting->mutex);
            // Taking the work and clearing queued under the same lock means a post that comes
            // after this point queues a new call.
            latest = std::exchange(waiting->work, nullptr);
            waiting->queued = false;
        }
        if (latest)
            latest();
    });
}

bool windowThreadServesWaitingWork()
{
    return gServing.load() > 0;
}

ServingWaitingWork::ServingWaitingWork()
{
    ++gServing;
}

ServingWaitingWork::~ServingWaitingWork()
{
    --gServing;
}

void requireWindowThread(const QString &what)
{
    if (onWindowThreadNow())
        return;
    OffWindowThreadReport report;
    {
        // The report is copied under the lock and called outside it, so a report that installs
        // another report does not deadlock.
        const std::lock_guard lock(gReportMutex);
        report = installedReport();
    }
    if (report)
        report(what);
    else
        qCritical("Window refused off the window's thread: %s", qUtf8Printable(what));
    throw RunTimeError(RunTimeErrorNumber::Fail, programErrorSource(),
                       QStringLiteral("A janela \"%1\" foi pedida fora da linha de execução das janelas e não foi "
                                      "aberta.")
                           .arg(what));
}

OffWindowThreadReport setOffWindowThreadReport(OffWindowThreadReport report)
{
    const std::lock_guard lock(gReportMutex);
    return std::exchange(installedReport(), std::move(report));
}
