#pragma once
// A bounded wait for another session's locks. By default a statement that meets a row or a file
// another session holds waits as long as the back end lets it (PostgreSQL and SQL Server: until
// the command time-out; SQLite: its busy time-out); a writer that must not keep its user waiting
// bounds that wait, and then fails with a lock-wait error (isLockWaitFailure) that it can put in
// the user's words.
#include <QtGlobal>

class DbConnection;

// Bounds each following statement's wait for another session's lock to `ms` milliseconds.
// PostgreSQL: for the open transaction only (call it inside one). SQLite and SQL Server: for the
// connection, until a LockWaitKept scope puts the earlier wait back.
void boundLockWait(DbConnection &connection, int ms);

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

// Undoes the transaction a failed writer began: rolled back when the connection still holds it.
// A commit that met another SQLite writer ends the connection's transaction but leaves the file's
// open; it is rolled back on the file. A lost link took the transaction with it already.
void undoFailedTransaction(DbConnection &connection);
