#include "platform/core/window_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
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
