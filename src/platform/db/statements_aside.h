#pragma once
// The statements' thread of a connection (DbConnection::setStatementsAside): the one thread on
// which its statements run while they are aside. Private to the connection's own sources.
#include "platform/db/db_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// The one thread on which a connection's statements run while they are aside, with the hand-over
// of each piece of work to it and of its end back to the caller. Both sides first look for the
// other's step for a short while before they sleep: in a run of short statements the next step
// mostly comes within that look, and neither side then waits for a sleeping thread to wake.
class DbConnection::AsideWorker {
public:
    AsideWorker() : mThread(QThread::create([this] { serve(); })) { mThread->start(); }
    ~AsideWorker()
    {
        {
            const std::lock_guard lock(mMutex);
            mState = Ending;
        }
        mWake.notify_one();
        mThread->wait();
        delete mThread;
    }
    AsideWorker(const AsideWorker &) = delete;
    AsideWorker &operator=(const AsideWorker &) = delete;

    QThread *thread() const { return mThread; }

    // Runs `work` on the thread and raises what it raised. With `runEvents`, the calling thread runs
    // its pending events except user input meanwhile: at once when they last ran a paint interval
    // ago or more (or never), then every few milliseconds until the work has ended.
    void run(const std::function<void()> &work, bool runEvents)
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
        if (!lookedFor(Done)) {
            std::unique_lock lock(mMutex);
            while (mState != Done) {
                if (!runEvents) {
                    mDone.wait(lock);
                    continue;
                }
                if (mDone.wait_for(lock, std::chrono::milliseconds(kEventsWhileWaitingMs)) == std::cv_status::timeout
                    && mState != Done) {
                    lock.unlock();
                    runPendingEvents();
                    lock.lock();
                }
            }
        }
        const std::lock_guard lock(mMutex);
        mState = Idle;
        mJob = nullptr;
        if (mFailure)
            std::rethrow_exception(std::exchange(mFailure, nullptr));
    }

private:
    enum State { Idle, Posted, Done, Ending };
    static constexpr int kPaintIntervalMs = 40;      // a run of short statements: paints this often
    static constexpr int kEventsWhileWaitingMs = 10; // a long statement: events this often
    static constexpr auto kLookFor = std::chrono::microseconds(200);

    void runPendingEvents()
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        mEventsRan.start();
    }

    // Whether the state became `wanted` (or the end) within the short look. Past its first glances
    // it lets another thread run between its glances, so that it never holds a processor the other
    // side needs (on a busy machine the two may share one).
    bool lookedFor(State wanted) const
    {
        const auto until = std::chrono::steady_clock::now() + kLookFor;
        for (int glance = 1;; ++glance) {
            const State state = mState.load();
            if (state == wanted || state == Ending)
                return true;
            if (glance % 16 == 0 && std::chrono::steady_clock::now() >= until)
                return false;
            if (glance > 32)
                std::this_thread::yield();
        }
    }

    void serve()
    {
        for (;;) {
            if (!lookedFor(Posted)) {
                std::unique_lock lock(mMutex);
                mWake.wait(lock, [this] { return mState == Posted || mState == Ending; });
            }
            const std::function<void()> *job = nullptr;
            {
                const std::lock_guard lock(mMutex);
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

    QThread *mThread;
    std::mutex mMutex;
    std::condition_variable mWake; // the thread: work posted, or the end
    std::condition_variable mDone; // the caller: the work ended
    std::atomic<State> mState{Idle};
    const std::function<void()> *mJob = nullptr;
    std::exception_ptr mFailure;
    QElapsedTimer mEventsRan; // the caller's
};
