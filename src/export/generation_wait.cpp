#include "export/generation_wait.h"

#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"

qint64 postgresBackend(DbConnection *connection)
{
    if (!connection || !connection->isOpen() || connection->dialect() != SqlDialect::PostgreSql)
        return 0;
    try {
        Recordset rs = connection->openRecordset(QStringLiteral("SELECT pg_backend_pid()"));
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
        mThread = std::thread([this, target, backend, delayMs, intervalMs] { watch(target, backend, delayMs, intervalMs); });
}

GenerationWaitWatch::~GenerationWaitWatch()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

bool GenerationWaitWatch::pause(int ms)
{
    std::unique_lock lock(mMutex);
    return !mWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return mStop; });
}

void GenerationWaitWatch::watch(ConnectionTarget target, qint64 backend, int delayMs, int intervalMs)
{
    if (!pause(delayMs))
        return;
    // The session is the thread's own: opened, used and closed here.
    DbConnection session;
    try {
        session.open(target);
        session.setCommandTimeout(5);
        const QString query = advisoryWaitQuery(backend);
        do {
            Recordset rs = session.openRecordset(query);
            mWaiting = !rs.eof() && rs.value(0).toLongLong() > 0;
        } while (pause(intervalMs));
    } catch (const RunTimeError &) {
        // Nothing seen: the generation goes on whatever this session could not tell.
    }
    mWaiting = false;
    session.close();
}
