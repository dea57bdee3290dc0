/*
 * Watches, on a thread and database session of its own, whether the generation's PostgreSQL server
 * process waits on an advisory lock. The constructor starts the thread only for a backend above 0.
 * The thread pauses `delayMs`, opens its session, and then counts the process's ungranted advisory
 * locks every `intervalMs`, publishing the result in the shared State. The destructor raises
 * `stop` and waits up to two seconds for `done`. A thread not done by then is parked for
 * joinGenerationWaitWatches.
 */
#include "export/generation_wait.h"

#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"

#include <vector>

namespace {

// The looking threads whose watches ended before them.
std::mutex gLeftMutex;
// Filled only by the destructor and emptied only by joinGenerationWaitWatches, both under
// gLeftMutex.
std::vector<std::thread> gLeftThreads;

} // namespace

qint64 postgresBackend(DbConnection *connection)
{
    if (!connection || !connection->isOpen() || connection->dialect() != SqlDialect::PostgreSql)
        return 0;
    try {
        Recordset rs = connection->openRecordset(QStringLiteral("SELECT pg_backend_pid()"));
        // A query with no row gives 0, as does a RunTimeError from it; the constructor starts no
        // watch for 0.
        return rs.eof() ? 0 : rs.value(0).toLongLong();
    } catch (const RunTimeError &) {
        return 0;
    }
}

QString advisoryWaitQuery(qint64 backend)
{
    return QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = %1 AND NOT granted AND locktype = 'advisory'")
        .arg(backend);
}

GenerationWaitWatch::GenerationWaitWatch(const ConnectionTarget &target, qint64 backend, int delayMs, int intervalMs)
{
    if (backend > 0)
        mThread = std::thread(&GenerationWaitWatch::watch, mState, target, backend, delayMs, intervalMs);
}

GenerationWaitWatch::~GenerationWaitWatch()
{
    if (!mThread.joinable())
        return;
    std::unique_lock lock(mState->mutex);
    mState->stop = true;
    mState->wake.notify_all();
    // Watch sets `done` only after closing its session, so when this is true the join below does
    // not wait on the server.
    const bool done = mState->wake.wait_for(lock, std::chrono::seconds(2), [this] { return mState->done; });
    lock.unlock();
    if (done) {
        mThread.join();
        return;
    }
    std::lock_guard left(gLeftMutex);
    gLeftThreads.push_back(std::move(mThread));
}

void joinGenerationWaitWatches()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard left(gLeftMutex);
        // Swapping under the lock lets the joins run without holding it, so a destructor parking a
        // thread meanwhile is not blocked.
        threads.swap(gLeftThreads);
    }
    for (std::thread &thread : threads)
        thread.join();
}

bool GenerationWaitWatch::State::pause(int ms)
{
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop; });
}

void GenerationWaitWatch::watch(const std::shared_ptr<State> &state, const ConnectionTarget &target, qint64 backend,
                                int delayMs, int intervalMs)
{
    // A stop during the first delay skips the session entirely; `done` is still set below.
    if (state->pause(delayMs)) {
        // The connection is the thread's own: opened, used and closed here.
        DbConnection session;
        ConnectionTarget own = target;
        own.loginTimeout = SessionTimeoutSeconds;
        try {
            session.open(own);
            session.setCommandTimeout(SessionTimeoutSeconds);
            const QString query = advisoryWaitQuery(backend);
            do {
                Recordset rs = session.openRecordset(query);
                state->waiting = !rs.eof() && rs.value(0).toLongLong() > 0;
            } while (state->pause(intervalMs));
        } catch (const RunTimeError &) {
            // Nothing seen: the generation goes on whatever this connection could not tell.
        }
        session.close();
    }
    // Cleared on every exit path, including a failed open or look, so waiting() reads false once
    // the thread ends.
    state->waiting = false;
    std::lock_guard lock(state->mutex);
    state->done = true;
    state->wake.notify_all();
}
