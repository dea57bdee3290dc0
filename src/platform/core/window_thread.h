#pragma once
// The window's thread (the application's main thread) and the work a job of another thread asks
// of it. A job that runs on the statements' thread (DbConnection::runJob) while the window's
// thread waits for it hands what only the window's thread may do (a message box, a widget's
// change, a grid's pending edit) back to it through onWindowThread; the waiting thread runs it at
// once and the job goes on when it has ended.
#include <QString>

#include <functional>
#include <memory>

// Whether the calling thread is the window's thread (true without an application).
bool onWindowThreadNow();

// Runs `work` on the window's thread and returns when it has ended, raising what it raised: at
// once on that thread; from a job's thread, through the job's caller, which waits for the job.
// From any other thread, it is queued to the window's thread and waited for.
void onWindowThread(const std::function<void()> &work);

// Runs `work` on the window's thread: at once on that thread; from another, queued to it without
// waiting (a progress bar's step, a caption), in the order given. A job's caller runs what its job
// queued at its next paint and before it returns from the job.
void postToWindowThread(std::function<void()> work);
// Runs now what was queued to the window's thread (call it there).
void runPostedToWindowThread();

// Work for the window's thread of which only the latest counts (a progress bar's value), posted
// as often as a job likes: a post replaces the work still waiting, so at most one call is queued
// at a time, in the place of the first post since the last call ran. On the window's thread the
// work runs at once and drops the one waiting. Copies share the one waiting.
class LatestOnWindowThread {
public:
    LatestOnWindowThread();
    void post(std::function<void()> work);

private:
    struct Waiting;
    std::shared_ptr<Waiting> mWaiting;
};

// What hands work back to the window's thread from the calling thread while the scope lives: the
// statements' thread installs its caller's for each job it runs.
class WindowThreadHandOver {
public:
    explicit WindowThreadHandOver(std::function<void(const std::function<void()> &)> handOver);
    ~WindowThreadHandOver();
    WindowThreadHandOver(const WindowThreadHandOver &) = delete;
    WindowThreadHandOver &operator=(const WindowThreadHandOver &) = delete;

private:
    std::function<void(const std::function<void()> &)> mPrevious;
};

// Whether the window's thread is running work that another thread handed to it and waits for (a
// job's message box, say): the waiting job's frames are still on its own thread.
bool windowThreadServesWaitingWork();

// While alive on the window's thread: the work it runs is another thread's, which waits for it
// (the job's caller and onWindowThread's queued road set it around that work).
class ServingWaitingWork {
public:
    ServingWaitingWork();
    ~ServingWaitingWork();
    ServingWaitingWork(const ServingWaitingWork &) = delete;
    ServingWaitingWork &operator=(const ServingWaitingWork &) = delete;
};

// The check of the seams that open a window (a message box, the error dialog, the connection's
// and the authorisations' windows): called where the window is about to open, after the seam
// brought the request to the window's thread. On another thread the window is refused: the
// refusal is reported (`what` names the window) and raised as an E_FAIL RunTimeError, so that no
// widget is ever made off the window's thread.
void requireWindowThread(const QString &what);

// Where a refusal of requireWindowThread is reported: the program's log by default (qCritical);
// the test programs make it a failure of the running test. Returns the previous report.
using OffWindowThreadReport = std::function<void(const QString &what)>;
OffWindowThreadReport setOffWindowThreadReport(OffWindowThreadReport report);
