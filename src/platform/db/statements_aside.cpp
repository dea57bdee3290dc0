#include "platform/db/statements_aside.h"

#include "platform/core/program_end.h"
#include "platform/core/run_time_error.h"
#include "platform/core/window_thread.h"
#include "platform/db/provider.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

#include <chrono>
#include <utility>

void DbConnection::refuseWhileRunningAside()
{
    // mErrors belongs to the running statement's thread until it has ended: the refusal is only
    // raised. The running job's own statements are that thread's.
    if (mRunningAside && !onStatementsThread())
        throw RunTimeError(DbErrorNumber::ErrorsInCommand, dbProviderSource(),
                           QStringLiteral("O banco de dados está ocupado com outra operação. Aguarde o seu término."));
}

bool DbConnection::onStatementsThread() const
{
    return mWorker && QThread::currentThread() == mWorker->thread();
}

const QList<DbError> &DbConnection::errors() const
{
    // While a statement runs aside its list is that thread's: another thread reads the errors of
    // the operation before it.
    return mRunningAside && !onStatementsThread() ? mErrorsBeforeAside : mErrors;
}

DbConnection::AsideWorker::AsideWorker() : mThread(QThread::create([this] { serve(); }))
{
    mThread->start();
}

DbConnection::AsideWorker::~AsideWorker()
{
    {
        const std::lock_guard lock(mMutex);
        mState = Ending;
    }
    mWake.notify_one();
    mThread->wait();
    delete mThread;
}

void DbConnection::AsideWorker::run(const std::function<void()> &work, bool runEvents)
{
    {
        const std::lock_guard lock(mMutex);
        mJob = &work;
        mFailure = nullptr;
        mState = Posted;
    }
    mWake.notify_one();
    if (runEvents && (!mEventsRan.isValid() || mEventsRan.elapsed() >= kPaintIntervalMs))
        runPendingEvents();
    std::unique_lock lock(mMutex);
    while (mState != Done) {
        if (mState == Asking) {
            const std::function<void()> *asked = mAsked;
            lock.unlock();
            std::exception_ptr failure;
            try {
                const ServingWaitingWork serving;
                (*asked)();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            mAskedFailure = failure;
            mAsked = nullptr;
            mState = Posted;
            mWake.notify_one();
            continue;
        }
        if (!runEvents) {
            mDone.wait(lock);
            continue;
        }
        const qint64 left = kPaintIntervalMs - mEventsRan.elapsed();
        if (left > 0) {
            mDone.wait_for(lock, std::chrono::milliseconds(left));
            continue;
        }
        lock.unlock();
        runPendingEvents();
        lock.lock();
    }
    mState = Idle;
    mJob = nullptr;
    if (mFailure)
        std::rethrow_exception(std::exchange(mFailure, nullptr));
}

void DbConnection::AsideWorker::runPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    mEventsRan.start();
}

void DbConnection::AsideWorker::askCaller(const std::function<void()> &work)
{
    std::unique_lock lock(mMutex);
    mAsked = &work;
    mAskedFailure = nullptr;
    mState = Asking;
    mDone.notify_one();
    mWake.wait(lock, [this] { return mState != Asking; });
    if (mAskedFailure)
        std::rethrow_exception(std::exchange(mAskedFailure, nullptr));
}

void DbConnection::AsideWorker::serve()
{
    const WindowThreadHandOver handOver([this](const std::function<void()> &work) { askCaller(work); });
    for (;;) {
        const std::function<void()> *job = nullptr;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mState == Posted || mState == Ending; });
            if (mState == Ending)
                return;
            job = mJob;
        }
        std::exception_ptr failure;
        try {
            (*job)();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mMutex);
            mFailure = failure;
            mState = Done;
        }
        mDone.notify_one();
    }
}

void DbConnection::setStatementsAside(bool aside)
{
    mAside = aside;
    if (!aside && !mRunningAside)
        endAside();
}

void DbConnection::runJob(const std::function<void()> &job)
{
    if (onStatementsThread()) {
        job();
        return;
    }
    refuseWhileRunningAside();
    const StatementsAside aside(this);
    // What may open the connection again stays on this thread: a lost link is reopened (or told)
    // before the job is handed over, as a statement's would be.
    mErrors.clear();
    noteFileSwap();
    if (mDriverAside)
        reopenLostLink();
    else
        requireOpen();
    // What the job queued for the window's thread (a progress bar's steps) is shown before what
    // this thread does after it.
    try {
        runAside(job);
    } catch (...) {
        runPostedToWindowThread();
        throw;
    }
    runPostedToWindowThread();
}

void DbConnection::runAside(const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    QThread *here = QThread::currentThread();
    QSqlDriver *driver = mDriverAside ? mDriverAside : database().driver();
    // Qt binds a connection to the thread its driver lives in: the driver goes to the statements'
    // thread and comes back before that thread ends. Without an application, off its main thread,
    // or with a driver that cannot move, the statement runs here.
    if (!application || here != application->thread() || !driver || driver->parent()
        || (!mDriverAside && driver->thread() != here)) {
        work();
        return;
    }
    if (!mWorker) {
        mWorker = std::make_unique<AsideWorker>();
        ++mAsideThreadsStarted;
    }
    if (!mDriverAside) {
        // A kept SQLite query stays bound to the thread that prepared it: none crosses over.
        mSqlitePrepared.clear();
        driver->moveToThread(mWorker->thread());
        mDriverAside = driver;
        mDriverHome = here;
    }
    mErrorsBeforeAside = mErrors;
    mRunningAside = true;
    ++mAsideJobs;
    try {
        mWorker->run(work, true);
    } catch (...) {
        mRunningAside = false;
        mErrorsBeforeAside.clear();
        if (!mAside)
            endAside();
        // An end of the program asked for inside the work (the error dialog's abort) is carried
        // out here, on the window's thread, now that the work has unwound.
        endRequestedProgram();
        throw;
    }
    mRunningAside = false;
    mErrorsBeforeAside.clear();
    if (!mAside)
        endAside();
    endRequestedProgram();
}

void DbConnection::takeDriverBack() const
{
    if (!mDriverAside || mRunningAside || QThread::currentThread() != mDriverHome)
        return;
    QSqlDriver *driver = mDriverAside;
    QThread *home = mDriverHome;
    auto *kept = &mSqlitePrepared;
    // The queries the thread kept go on that thread, before the driver leaves it.
    mWorker->run(
        [driver, home, kept] {
            kept->clear();
            driver->moveToThread(home);
        },
        false);
    mDriverAside = nullptr;
}

void DbConnection::endAside()
{
    takeDriverBack();
    if (!mDriverAside)
        mWorker.reset();
}
