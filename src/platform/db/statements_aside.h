#pragma once
// The statements' thread of a connection (DbConnection::setStatementsAside): the one thread on
// which its statements run while they are aside. Private to the connection's own sources.
#include "platform/db/db_connection.h"

#include <QElapsedTimer>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

// The one thread on which a connection's statements run while they are aside, with the hand-over
// of each job to it and of its end back to the caller. The caller sleeps until the job ends, the
// job asks it for work of the window's thread (onWindowThread), or a paint interval has passed;
// neither side spins.
class DbConnection::AsideWorker {
public:
    AsideWorker();
    ~AsideWorker();
    AsideWorker(const AsideWorker &) = delete;
    AsideWorker &operator=(const AsideWorker &) = delete;

    QThread *thread() const { return mThread; }

    // Runs `work` on the thread and raises what it raised. With `runEvents`, the calling thread runs
    // its pending events except user input meanwhile: at once when they last ran a paint interval
    // ago or more (or never), then every paint interval until the work has ended. The work's own
    // calls of onWindowThread run on the calling thread as they come, in either case.
    void run(const std::function<void()> &work, bool runEvents);

private:
    enum State { Idle, Posted, Asking, Done, Ending };
    static constexpr int kPaintIntervalMs = 40;

    void runPendingEvents();
    void serve();
    // On the thread, inside a job: `work` run by the job's caller, which waits for the job.
    void askCaller(const std::function<void()> &work);

    QThread *mThread;
    std::mutex mMutex;
    std::condition_variable mWake; // the thread: work posted, the caller's answer, or the end
    std::condition_variable mDone; // the caller: the work ended, or asks for the caller's work
    State mState = Idle;
    const std::function<void()> *mJob = nullptr;
    const std::function<void()> *mAsked = nullptr; // the caller's work the job asks for
    std::exception_ptr mFailure;
    std::exception_ptr mAskedFailure;
    QElapsedTimer mEventsRan; // the caller's
};
