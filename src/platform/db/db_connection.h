#pragma once
// The program's database connection with the semantics its callers rely on: open state, a command
// time-out in seconds (0 = none), the cursor location, statements that report the rows they
// changed, fully fetched recordsets, the error list of the last operation, one level of
// transaction, and provider errors raised with the program's error numbers.
//
// Statements are written in the SQL Server dialect; on SQLite and PostgreSQL they are rewritten
// just before execution (sql_dialect.h). Callers keep and show the text they gave.
#include "platform/db/connection_target.h"
#include "platform/db/database_file_identity.h"
#include "platform/db/database_file_mark.h"
#include "platform/db/db_types.h"
#include "platform/db/pg_copy_read.h"
#include "platform/db/recordset.h"
#include "platform/db/second_session.h"
#include "platform/db/sql_dialect.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

class QSqlDriver;
class QSqlQuery;
class QThread;
struct sqlite3_stmt;

// Whether a driver's diagnostic says that the link to the server is gone: SQLSTATE class 08, the
// server's own shutdown states (57P01 to 57P03), or a driver's text for a lost link (psqlodbc,
// libpq through Qt's PostgreSQL driver, FreeTDS).
bool isLostLinkDiagnostic(const QString &sqlState, const QString &text);

class DbConnection {
public:
    enum class CursorLocation { Server = 2, Client = 3 };

    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Opens through the target's provider; throws RunTimeError when it cannot, and the connection
    // is then closed by a failure (see setLinkReopener).
    void open(const ConnectionTarget &target);
    // The program's own close: nothing reopens the connection until it is opened again.
    void close();
    // Closes the connection after a failure that may have left it unusable: as after a lost link,
    // the next statement opens the connection again.
    void closeAfterFailure();
    // SQLite: whether the file at the target's path is missing or is another file (another device
    // or inode) than the one this connection opened. False for other back ends and when closed.
    bool fileSwapped() const;
    // SQLite: the number of the database file this connection works on, counted from 0, after a
    // look at the path: it grows once a look finds another file (or none) at the path than the one
    // opened, and when the connection is opened on another file than before. Work begun on one
    // file keeps its number (DatabaseFileMark). The first statement outside a transaction after
    // such a find fails, naming the file (unless the find was told already, see
    // noteFileSwapTold, or the file is gone, which the reopen tells); the next one opens the
    // connection on the file now at the path. Always 0 for other back ends.
    quint64 fileEpoch();
    // The clerk was told of the file found replaced: no statement tells it again.
    void noteFileSwapTold();
    // Open, and its link to the server not known to be lost. A statement that fails with E_FAIL
    // (the server ended the session, the network dropped, the SQLite file went away) marks the
    // link lost: from then on the connection no longer counts as open, so the connection routine
    // opens it again. A transaction that was open then stays open for its owner, who ends it
    // with rollbackTrans (nothing left to undo) or commitTrans (which fails: the server undid it).
    bool isOpen() const;

    // What reopens, before its next statement runs (whatever road the statement takes), a
    // connection whose link was lost or that a failure closed: an open that failed (the server
    // was down when the link was reopened, say) or closeAfterFailure. The program's connection
    // routine installs it. It is not called while a transaction of the lost link is still open:
    // its owner must learn of the loss first; nor for a connection the program closed itself.
    static void setLinkReopener(std::function<void(DbConnection &)> reopener);

    // Inside a ReopenOnce scope, whether an attempt to reopen this connection failed already in
    // it: then neither the reopen before a statement nor the connection routine tries again (nor
    // asks the user again) until the scope ends, and the statement fails as on a closed
    // connection.
    bool reopenSpent() const;
    // An attempt to reopen this connection has ended: inside a ReopenOnce scope, one that left it
    // closed spends the scope's attempt (see reopenSpent). Outside any scope it does nothing.
    void noteReopenAttempt();
    // Inside a ReopenOnce scope, whether the user was told already in it why this connection
    // could not be opened (the connection routine's error dialog or message): the action's
    // further failures for want of the connection are that same fault and are not told again.
    bool faultTold() const;
    // The connection routine told the user why this connection could not be opened.
    void noteFaultTold();

    // Statements on a thread of their own. While on, each statement and the fetch of its rows run
    // on one thread started at the first of them and ended when the switch goes off, so that a
    // save of many statements starts one thread. The connection's driver is handed to that thread
    // at its first statement and stays there between statements; it comes back when the switch
    // goes off, or before, when the calling thread asks for the driver itself (database(): the
    // transaction's begin and end, the open and close, a prepared SQLite read, a caller's own
    // query), to be handed over again by the next statement. Meanwhile the calling thread (the
    // program's main thread) sleeps, running its pending events except user input, paints and
    // timers, every few tens of milliseconds, so a window stays painted through a long statement
    // or a run of short ones. What may
    // open the connection (the reopen of a lost link) stays on the calling thread; errors come back
    // to the caller as before. The connection is used by one thread at a time: a statement asked
    // for while one runs aside is refused, for nothing the waiting thread runs may reach it; so are
    // open, close, closeAfterFailure, commitTrans and rollbackTrans, which would take the database
    // connection (or its transaction) from under the running statement.
    void setStatementsAside(bool aside);
    bool statementsAside() const { return mAside; }
    // Whether a statement runs on its own thread now.
    bool runningAside() const { return mRunningAside; }
    // Threads started for statements aside since the connection was made (for tests and
    // benchmarks).
    quint64 asideThreadsStarted() const { return mAsideThreadsStarted; }
    // Jobs handed to the statements' thread since the connection was made: a statement run aside
    // is one, a runJob is one whatever it runs (for tests and benchmarks).
    quint64 asideJobs() const { return mAsideJobs; }

    // Runs `job` as one hand-over on the statements' thread, the statements aside while it runs:
    // every statement, transaction's begin or end it makes runs there at once, with no hand-over
    // of its own, while the calling thread sleeps and paints as for a statement aside. What only
    // the window's thread may do (a message box, a widget) the job hands back through
    // onWindowThread (window_thread.h). A lost link is reopened (or its failure raised) on the
    // calling thread before the job is handed over; none is reopened inside it. Raises what the
    // job raised. Off the program's main thread, or inside a job, the job runs where it is called.
    void runJob(const std::function<void()> &job);

    // Bulk reads: while on, on PostgreSQL a plain read (a SELECT without "?" markers, row limit,
    // locking clause or temporary table, outside a transaction) fetches its rows as one COPY
    // stream on a second session of the same login, with this connection's settings copied to it
    // (pg_copy_read.h); whatever that road cannot read as the driver would goes through the
    // driver as before. For the large reads of a window (the review grid's search, the dynamic
    // report's rows), never for statements whose session matters (locks, session functions).
    // Within one stretch of bulk reads, openPreparedRecordset's statements with whole numbers read
    // on the second session too, from their second run on, with this connection's settings as they
    // were at the stretch's first such read.
    // Once this session holds something of its own that the settings copy cannot carry (a
    // temporary table or other temporary object not named "#...", a custom setting made with SET
    // or set_config), every read stays on this session until the connection is opened again.
    // The second session and its reads are SecondSession's (second_session.h).
    void setBulkReads(bool bulk) { mSecond.setBulkReads(bulk); }
    bool bulkReads() const { return mSecond.bulkReads(); }
    // Whether this session made something of its own that a second session lacks (see above).
    bool sessionBound() const { return mSecond.sessionBound(); }
    // Rows read through the COPY road since the connection was made (for tests and benchmarks).
    qint64 rowsReadByCopy() const { return mSecond.rowsRead(); }

    int commandTimeout() const { return mCommandTimeout; }
    void setCommandTimeout(int seconds) { mCommandTimeout = seconds; }
    CursorLocation cursorLocation() const { return mCursorLocation; }
    void setCursorLocation(CursorLocation location) { mCursorLocation = location; }

    const ConnectionTarget &target() const { return mTarget; }
    QSqlDatabase database() const;
    QString connectionName() const { return mName; }
    SqlDialect dialect() const { return mDialect; }

    // Runs a statement (or several separated by ";"); returns the rows it changed as the driver
    // reports them (-1 when unknown). Rows it returns are dropped. `parameters` fill the
    // positional "?" markers in order. A failure is recorded in errors() and raised as
    // RunTimeError with the program's number (E_FAIL when the connection is lost).
    qint64 execute(const QString &sql, const QVariantList &parameters = {});

    // Runs a statement and fetches every row it returns (at most `maxRows` when above 0).
    // A statement that returns no columns gives an open recordset without fields or rows.
    Recordset openRecordset(const QString &sql, const QVariantList &parameters = {}, int maxRows = 0);

    // openRecordset of a statement that runs many times with other whole numbers (or NULL) in its
    // "?" markers. On PostgreSQL the server prepares it once for the connection (whatever the
    // data source's fetch settings) and each call runs it with its values, so it is planned once
    // rather than every time (values of other kinds take openRecordset's road); on SQLite the
    // statement is parsed once for the connection and each call binds its values to it; on SQL
    // Server it is openRecordset.
    Recordset openPreparedRecordset(const QString &sql, const QVariantList &parameters);

    // Errors of the last operation; each operation clears the list first.
    // While a statement runs aside, another thread reads the errors of the operation before it.
    const QList<DbError> &errors() const;
    void clearErrors() { mErrors.clear(); }

    // One level of transaction on this connection. Commit or roll back with none active raises
    // -2147168242 (no transaction); a second begin raises -2147168237. On PostgreSQL a failed
    // statement inside the transaction is undone alone, so the rest of the transaction goes on.
    // Every transaction of the program writes: on SQLite it begins as a writer (BEGIN IMMEDIATE),
    // taking the database's write lock at once and waiting for another writer as the connection's
    // busy handling allows; a transaction that had read first could not wait for that lock later
    // (SQLite refuses the upgrade without calling the busy handler when it would deadlock).
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return mInTransaction; }

    // How long the statement running now (or the transaction's begin or commit) has run, in
    // milliseconds; 0 while none runs. Any thread may ask it, the window's thread of a statement
    // that runs aside among them: a writer's short statement that lasts waits for a lock another
    // session holds (LockWaitNotice).
    qint64 runningStatementMs() const;

private:
    friend class DatabaseFileMark;
    struct Outcome;
    Outcome run(const QString &sql, const QVariantList &parameters, bool fetch, int maxRows);
    QList<SqlStatement> rewritten(const QString &sql);
    Recordset openSqlitePrepared(const SqlStatement &statement, const QVariantList &parameters);
    // SQLite: a write run through the prepared statement of its shape, its literals bound; false
    // when it is no such write (it runs as its text).
    bool runAsShape(const SqlStatement &statement, Outcome &outcome);
    Outcome runStatements(const QList<SqlStatement> &statements, const QVariantList &parameters, bool fetch, int maxRows);
    Outcome runStatementsHere(const QList<SqlStatement> &statements, const QVariantList &parameters, bool fetch,
                              int maxRows);
    // Runs `work` on the statements' thread with the driver handed to it (see setStatementsAside).
    void runAside(const std::function<void()> &work);
    class AsideWorker;
    // The driver back on the thread it was handed from, when it is aside and no statement runs.
    void takeDriverBack() const;
    // The driver back and the statements' thread ended.
    void endAside();
    void refuseWhileRunningAside();
    // Whether the calling thread is the statements' thread.
    bool onStatementsThread() const;
    // close without that refusal: for the destructor and for open, which refused already.
    void closeSession();
    // `prepared`: the query holds the statement prepared already; only its values are bound.
    void runOne(QSqlQuery &query, const SqlStatement &statement, const QVariantList &parameters, bool fetch,
                int maxRows, Outcome &outcome, bool prepared = false);
    void runProcedure(const SqlStatement &statement, const QVariantList &parameters, bool fetch, Outcome &outcome);
    // A bulk read through the COPY road (see setBulkReads); false when it is left to the driver.
    bool readByCopy(const SqlStatement &statement, int maxRows, Outcome &outcome);
    // The outcome of a read on the second session (of `text`): its rows into `outcome` when it
    // read them all; a time-out raised as the driver raises it; else false, the statement left to
    // the driver.
    bool tookCopyRead(SecondSession::Read &&read, const QString &text, Outcome &outcome);
    void applyTimeout();
    void execRaw(const QString &sql);
    // The error the query (or, without one, the connection) reports, in the program's terms.
    DbError failureOf(const QSqlQuery *query, const QString &fallbackText);
    [[noreturn]] void fail(const QSqlQuery *query, const QString &fallbackText);
    [[noreturn]] void failWith(const DbError &error);
    // A driver's failure of number E_FAIL marks the link lost.
    void noteLinkLost(const DbError &error);
    // A step of a SQLite statement that the fetch reads itself failed with `code`.
    [[noreturn]] void failSqlite(sqlite3_stmt *stmt, int code, const QString &fallbackText);
    // The block fetch of an ODBC statement failed with this diagnostic.
    [[noreturn]] void failOdbcFetch(const QString &sqlState, const QString &message, const QString &fallbackText);
    void requireOpen();
    // Before a statement outside a transaction: an SQLite file swapped under the connection
    // (fileSwapped) counts as a lost link, so the next statement reopens the connection on the
    // file now at the path, or fails naming the missing file, rather than writing to the old one;
    // another file found there fails this statement, naming it, unless that was told already.
    void noteFileSwap();
    // Whether this look is the first to find the file swapped (see fileEpoch).
    bool lookForFileSwap();
    // After a commit (a transaction's, or a statement's own outside one): when it wrote the SQLite
    // database file and the path no longer names that file (moved away, replaced, deleted), the
    // write is not where the clerk looks for it: fails naming the file, the swap found and told,
    // the link lost (database_file_identity.h).
    void requireWrittenFileAtPath();
    void reopenLostLink();
    QString postgresCallForm(const QString &procedure);
    void installSqliteHooks();
    static int sqliteProgress(void *connection);

    QString mName;
    ConnectionTarget mTarget;
    SqlDialect mDialect = SqlDialect::SqlServer;
    // Read by the window's thread while a statement runs aside (isOpen, inTransaction).
    std::atomic<bool> mOpen = false;
    std::atomic<bool> mLinkLost = false;
    bool mClosedByFailure = false; // closed, and to be opened again by the next statement
    bool mReopening = false;
    int mCommandTimeout = 30;
    int mAppliedTimeout = -1;
    CursorLocation mCursorLocation = CursorLocation::Server;
    QList<DbError> mErrors;
    QList<DbError> mErrorsBeforeAside; // errors() to other threads while a statement runs aside
    std::atomic<bool> mInTransaction = false;
    bool mUtf8Texts = false; // PostgreSQL through ODBC: texts read in the connection's UTF-8
    bool mDriverUndoesStatements = false; // PostgreSQL: the driver undoes a failed statement alone
    // SQLite: the device and inode of the file opened (0 and 0 when unknown).
    quint64 mFileDevice = 0;
    quint64 mFileInode = 0;
    quint64 mFileEpoch = 0;  // see fileEpoch
    bool mSwapFound = false; // a look found the file opened no longer at the path
    bool mSwapTold = false;  // and the clerk was told
    MainFileCommits mMainFileCommits;   // SQLite: the commits that wrote the database file
    quint64 mMainFileCommitsChecked = 0; // those whose file was looked at
    QHash<QString, QString> mPostgresCallForms;
    QHash<QString, QString> mPreparedNames; // PostgreSQL: prepared statement by its text
    // SQLite: prepared query by its text, and a write's by its shape (runAsShape)
    mutable QHash<QString, std::shared_ptr<QSqlQuery>> mSqlitePrepared;
    QHash<QString, QList<SqlStatement>> mRewritten; // the statements of a text already rewritten
    QElapsedTimer mStatementClock;  // SQLite: time of the running statement
    // The steady clock's time (ms) at which the running statement began; 0 while none runs.
    std::atomic<qint64> mRunningSinceMs = 0;
    qint64 mStatementLimitMs = 0;   // SQLite: 0 = no limit
    bool mAside = false;
    bool mRunningAside = false;
    std::unique_ptr<AsideWorker> mWorker;  // the statements' thread while they are aside
    mutable QSqlDriver *mDriverAside = nullptr; // the driver while it is on that thread
    mutable QThread *mDriverHome = nullptr;     // the thread it was handed from
    quint64 mAsideThreadsStarted = 0;
    quint64 mAsideJobs = 0;
    SecondSession mSecond{*this}; // the second session of bulk reads
    quint64 mReopenSpentIn = 0; // the ReopenOnce scope whose reopen of this connection failed
    quint64 mFaultToldIn = 0;   // the ReopenOnce scope in which that failure was told
};

// One user action (an event handler of a window) as far as reopening a connection that failed is
// concerned: while the outermost scope lives, each connection is reopened at most until one
// attempt failed (its error dialog answered), so the action's further statements fail at once
// without asking again; the next action tries again. Scopes nest: an inner one (a handler that
// the action's own code sets off) belongs to the outer one's action. Main thread only.
class ReopenOnce {
public:
    ReopenOnce();
    ~ReopenOnce();
    // The user action living now, counted from 1; 0 outside any scope. Callers that say a fault
    // once per action keep the action in which they said it.
    static quint64 currentAction();
    ReopenOnce(const ReopenOnce &) = delete;
    ReopenOnce &operator=(const ReopenOnce &) = delete;
};

// A switch of `connection` turned to `On` while the scope lives; the connection's earlier choice
// comes back at its end. A null connection is left alone.
template <bool (DbConnection::*Get)() const, void (DbConnection::*Set)(bool), bool On = true>
class ConnectionSwitch {
public:
    explicit ConnectionSwitch(DbConnection *connection)
        : mConnection(connection), mWas(connection && (connection->*Get)())
    {
        if (mConnection)
            (mConnection->*Set)(On);
    }
    ~ConnectionSwitch()
    {
        if (mConnection)
            (mConnection->*Set)(mWas);
    }
    ConnectionSwitch(const ConnectionSwitch &) = delete;
    ConnectionSwitch &operator=(const ConnectionSwitch &) = delete;

private:
    DbConnection *mConnection;
    bool mWas;
};

// Bulk reads of the connection (DbConnection::setBulkReads) while the scope lives.
using BulkReads = ConnectionSwitch<&DbConnection::bulkReads, &DbConnection::setBulkReads>;
// No bulk reads while the scope lives: reads that must see this session itself (the connection
// routine's, which opens or reopens it), whatever scope of bulk reads is around them.
using NoBulkReads = ConnectionSwitch<&DbConnection::bulkReads, &DbConnection::setBulkReads, false>;
// Statements of the connection aside (DbConnection::setStatementsAside) while the scope lives.
using StatementsAside = ConnectionSwitch<&DbConnection::statementsAside, &DbConnection::setStatementsAside>;
