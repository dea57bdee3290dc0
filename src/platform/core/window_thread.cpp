#include "platform/core/window_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <mutex>
#include <utility>

namespace {

thread_local std::function<void(const std::function<void()> &)> tHandOver;

} // namespace

bool onWindowThreadNow()
{
    const QCoreApplication *application = QCoreApplication::instance();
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
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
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
            const std::lock_guard lock(mWaiting->mutex);
            mWaiting->work = nullptr;
        }
        work();
        return;
    }
    {
        const std::lock_guard lock(mWaiting->mutex);
        mWaiting->work = std::move(work);
        if (mWaiting->queued)
            return;
        mWaiting->queued = true;
    }
    postToWindowThread([waiting = mWaiting] {
        std::function<void()> latest;
        {
            const std::lock_guard lock(waiting->mutex);
            latest = std::exchange(waiting->work, nullptr);
            waiting->queued = false;
        }
        if (latest)
            latest();
    });
}
