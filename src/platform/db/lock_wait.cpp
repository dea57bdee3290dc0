#include "platform/db/lock_wait.h"

#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The deadline of a connection's busy handler. One per SQLite handle, kept for the program's
// life: the handler may be called on the thread a statement runs aside on.
struct SqliteDeadline {
    std::atomic<qint64> deadlineMs{0}; // the steady clock's time, in milliseconds
};

qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SqliteDeadline &sqliteDeadlineOf(sqlite3 *handle)
{
    static std::mutex mutex;
    static std::map<sqlite3 *, std::unique_ptr<SqliteDeadline>> deadlines;
    const std::lock_guard lock(mutex);
    std::unique_ptr<SqliteDeadline> &entry = deadlines[handle];
    if (!entry)
        entry = std::make_unique<SqliteDeadline>();
    return *entry;
}

int waitUntilDeadline(void *context, int)
{
    const auto *deadline = static_cast<const SqliteDeadline *>(context);
    const qint64 left = deadline->deadlineMs.load() - steadyNowMs();
    if (left <= 0)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(qMin<qint64>(left, 10)));
    return 1;
}

sqlite3 *sqliteHandle(DbConnection &connection)
{
    QSqlDatabase db = connection.database();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

void boundLockWait(DbConnection &connection, int ms)
{
    switch (connection.dialect()) {
    case SqlDialect::PostgreSql:
        connection.execute(QStringLiteral("SET LOCAL lock_timeout = %1").arg(ms));
        break;
    case SqlDialect::Sqlite:
        connection.execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
        break;
    case SqlDialect::SqlServer:
        connection.execute(QStringLiteral("SET LOCK_TIMEOUT %1").arg(ms));
        break;
    }
}

void boundLockWaitUntil(DbConnection &connection, const QDeadlineTimer &deadline)
{
    if (connection.dialect() == SqlDialect::Sqlite) {
        if (sqlite3 *handle = sqliteHandle(connection)) {
            SqliteDeadline &kept = sqliteDeadlineOf(handle);
            const qint64 left = deadline.isForever() ? qint64(24) * 3600 * 1000 : deadline.remainingTime();
            kept.deadlineMs = steadyNowMs() + qMax(qint64(0), left);
            sqlite3_busy_handler(handle, &waitUntilDeadline, &kept);
            return;
        }
    }
    const qint64 left = deadline.isForever() ? qint64(24) * 3600 * 1000 : deadline.remainingTime();
    boundLockWait(connection, int(qBound(qint64(1), left, qint64(24) * 3600 * 1000)));
}

void lockRowsForWrite(DbConnection &connection, const QString &table, const QString &condition, const QString &order)
{
    const QString ordered = order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order;
    switch (connection.dialect()) {
    case SqlDialect::PostgreSql:
        connection.execute(QStringLiteral("SELECT 1 FROM %1 WHERE %2%3 FOR UPDATE").arg(table, condition, ordered));
        break;
    case SqlDialect::Sqlite:
        // A write that changes nothing takes the write lock all the same.
        connection.execute(QStringLiteral("DELETE FROM %1 WHERE 0 = 1").arg(table));
        break;
    case SqlDialect::SqlServer:
        connection.execute(
            QStringLiteral("SELECT 1 FROM %1 WITH (UPDLOCK, HOLDLOCK) WHERE %2%3").arg(table, condition, ordered));
        break;
    }
}

struct LockWaitNotice::Private {
    QTimer timer;
    bool shown = false;
    std::function<void(bool)> show;
};

LockWaitNotice::LockWaitNotice(const DbConnection &connection, std::function<void(bool)> show, int afterMs)
    : d(std::make_unique<Private>())
{
    d->show = std::move(show);
    // A look every tenth of a second: the notice comes at most that late, and a wait that ends is
    // no longer said at the next look.
    d->timer.setInterval(qBound(10, afterMs / 15, 100));
    QObject::connect(&d->timer, &QTimer::timeout, [p = d.get(), &connection, afterMs] {
        const bool waiting = connection.runningStatementMs() >= afterMs;
        if (waiting == p->shown)
            return;
        p->shown = waiting;
        if (p->show)
            p->show(waiting);
    });
    d->timer.start();
}

LockWaitNotice::~LockWaitNotice()
{
    d->timer.stop();
    if (d->shown && d->show)
        d->show(false);
}

bool LockWaitNotice::shown() const
{
    return d->shown;
}

LockWaitKept::LockWaitKept(DbConnection &connection) : mConnection(connection)
{
    if (connection.dialect() != SqlDialect::Sqlite)
        return;
    Recordset rs = connection.openRecordset(QStringLiteral("PRAGMA busy_timeout"));
    if (!rs.eof())
        mSqliteBusyMs = rs.value(0).toInt();
}

LockWaitKept::~LockWaitKept()
{
    try {
        if (!mConnection.isOpen())
            return;
        // The busy time-out replaces a busy handler set meanwhile.
        if (mConnection.dialect() == SqlDialect::Sqlite && mSqliteBusyMs >= 0)
            mConnection.execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(mSqliteBusyMs));
        else if (mConnection.dialect() == SqlDialect::SqlServer)
            mConnection.execute(QStringLiteral("SET LOCK_TIMEOUT -1"));
    } catch (const RunTimeError &) {
        // A link lost meanwhile takes the setting with it.
    }
}

BoundedWrite::BoundedWrite(DbConnection &connection, int boundMs)
    : mConnection(connection), mBoundMs(boundMs), mDeadline(boundMs)
{
}

void BoundedWrite::run(const std::function<void()> &takeLocks, const std::function<void(bool)> &showWaiting,
                       const std::function<void()> &work)
{
    // Told on the calling thread, which looks at the job's running statement while it paints.
    const LockWaitNotice notice(mConnection, showWaiting);
    mConnection.runJob([&] {
        const LockWaitKept kept(mConnection);
        // SQLite: the begin takes the database's write lock, so the bound holds from it on.
        if (mConnection.dialect() == SqlDialect::Sqlite)
            boundLockWaitUntil(mConnection, mDeadline);
        mConnection.beginTrans();
        boundLockWaitUntil(mConnection, mDeadline);
        if (takeLocks)
            takeLocks();
        boundLockWaitUntil(mConnection, mDeadline);
        if (work)
            work();
    });
}

namespace {

int &writerLockWaitMs()
{
    static int ms = 15000;
    return ms;
}

} // namespace

int setWriterLockWait(int ms)
{
    return std::exchange(writerLockWaitMs(), ms);
}

int writerLockWait()
{
    return qMax(1, writerLockWaitMs());
}

void undoFailedTransaction(DbConnection &connection)
{
    if (connection.inTransaction()) {
        try {
            connection.rollbackTrans();
        } catch (const RunTimeError &) {
            // A lost link ended the transaction on the server already.
        }
    } else if (connection.dialect() == SqlDialect::Sqlite && connection.isOpen()) {
        QSqlQuery(connection.database()).exec(QStringLiteral("ROLLBACK"));
    }
}
