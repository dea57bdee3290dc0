#pragma once
// A bounded wait for another session's locks. By default a statement that meets a row or a file
// another session holds waits as long as the back end lets it (PostgreSQL and SQL Server: until
// the command time-out; SQLite: its busy time-out); a writer that must not keep its user waiting
// bounds that wait, and then fails with a lock-wait error (isLockWaitFailure) that it can put in
// the user's words.
#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class DbConnection;

// Bounds each following statement's wait for another session's lock to `ms` milliseconds.
// PostgreSQL: for the open transaction only (call it inside one). SQLite and SQL Server: for the
// connection, until a LockWaitKept scope puts the earlier wait back.
void boundLockWait(DbConnection &connection, int ms);

// Bounds the wait of a writer's whole work by `deadline`, for the statements from this call on.
// SQLite: one wait for the whole work: every statement, the commit included, gives up once the
// deadline has passed (a busy handler of the connection's, until a LockWaitKept scope puts the
// earlier wait back). PostgreSQL and SQL Server count their bound per statement: each following
// statement waits at most what is left of the deadline at this call (inside a transaction on
// PostgreSQL). A writer that takes every lock it needs in one statement first (lockRowsForWrite)
// and calls this again after it thus waits at most the bound for that statement and, in the rare
// case that a later statement still meets another session's lock, what was left of it.
void boundLockWaitUntil(DbConnection &connection, const QDeadlineTimer &deadline);

// Inside the open transaction, takes the write locks of the rows of `table` that `condition`
// selects (in the order of `order`, so that two writers take them alike), waiting for another
// session's as the bounded wait allows: PostgreSQL SELECT ... FOR UPDATE, SQL Server UPDLOCK and
// HOLDLOCK; SQLite takes the database's write lock (which a writer's transaction holds from its
// begin), which no other session then gets until this transaction ends. Raises the statement's
// error (isLockWaitFailure when the wait ran out).
void lockRowsForWrite(DbConnection &connection, const QString &table, const QString &condition,
                      const QString &order = QString());

// Says whether a writer waits for another session: `show(true)` once a statement of `connection`
// (its transaction's begin and commit included) has run `afterMs`, and `show(false)` once that
// statement has ended, for every such statement while the scope lives (a writer's statements
// are short: one that lasts waits for a lock another session holds, a row lock, an uncommitted
// row of the same key, or the SQLite database's write lock). The calling thread's timers run
// while a statement runs aside, so that a writer's window says that it waits while it does, not
// only at the end; `show(false)` is told at the end of the scope when it is shown then.
class LockWaitNotice {
public:
    static constexpr int kAfterMs = 1500;
    LockWaitNotice(const DbConnection &connection, std::function<void(bool)> show, int afterMs = kAfterMs);
    ~LockWaitNotice();
    LockWaitNotice(const LockWaitNotice &) = delete;
    LockWaitNotice &operator=(const LockWaitNotice &) = delete;
    bool shown() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The connection's own wait when the scope began (SQLite: its busy time-out; SQL Server: none),
// put back when the scope ends. Begin it outside the transaction whose wait is bounded.
class LockWaitKept {
public:
    explicit LockWaitKept(DbConnection &connection);
    ~LockWaitKept();
    LockWaitKept(const LockWaitKept &) = delete;
    LockWaitKept &operator=(const LockWaitKept &) = delete;

private:
    DbConnection &mConnection;
    int mSqliteBusyMs = -1;
};

// A writer's transaction, run as ONE job on the statements' thread (DbConnection::runJob), whose
// waits for other sessions' locks all end at one deadline, `boundMs` from the object's start.
// run() hands over, in one job: the connection's own wait kept (LockWaitKept), the transaction's
// begin (on SQLite a writer's, which takes the database's write lock, waiting within the bound),
// `takeLocks` as its first work (the statement(s) that take every lock the writer needs,
// lockRowsForWrite, and the reads the writer does under them), every later statement waiting at
// most what is left of the deadline (boundLockWaitUntil), then `work`: the writer's statements
// and the end of its transaction (commit or rollback); the connection's own wait is put back
// before the job ends. Meanwhile the calling thread sleeps and paints, and `showWaiting` tells it
// of every wait of the job (LockWaitNotice): the locks', a later statement's, the commit's. What
// only the window's thread may do, `work` hands back through onWindowThread (window_thread.h).
// Errors are raised (isLockWaitFailure when the wait ran out); a transaction a failure left open
// is the caller's to end (undoFailedTransaction). The writers that wait for other clerks' rows
// take this road: the parameters window's writes (its pages' saves, the copy and lock panels),
// the export lock, the registration window's saves and deletes and the message viewer's mark.
class BoundedWrite {
public:
    BoundedWrite(DbConnection &connection, int boundMs);
    BoundedWrite(const BoundedWrite &) = delete;
    BoundedWrite &operator=(const BoundedWrite &) = delete;

    void run(const std::function<void()> &takeLocks, const std::function<void(bool)> &showWaiting,
             const std::function<void()> &work);
    int boundMs() const { return mBoundMs; }

private:
    DbConnection &mConnection;
    int mBoundMs;
    QDeadlineTimer mDeadline;
};

// How long a writer that names no bound of its own (the registration window's saves and deletes,
// the message viewer's mark) waits for another session's locks, in milliseconds: 15 s unless set.
// Sets the bound of the following writes and returns the one before.
int setWriterLockWait(int ms);
int writerLockWait();

// Undoes the transaction a failed writer began: rolled back when the connection still holds it.
// A commit that met another SQLite writer ends the connection's transaction but leaves the file's
// open; it is rolled back on the file. A lost link took the transaction with it already.
void undoFailedTransaction(DbConnection &connection);
