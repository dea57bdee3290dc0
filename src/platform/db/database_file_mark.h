#pragma once
#include <QString>

class DbConnection;

// The database file a piece of work began on. Work that reads the file and goes on later from
// what it read (a search and the export of its rows, a generation and the list of what it
// generated) keeps one and requires it before it goes on: once the connection works on another
// file (DbConnection::fileEpoch), the work is not carried into it.
class DatabaseFileMark {
public:
    // No work begun: holds for any connection.
    DatabaseFileMark() = default;
    // The file `connection` works on as far as it knows, without a look at the path: a swap
    // that no look has found yet counts as one after the mark, so work begun at a press that
    // follows a swap stops before it writes.
    explicit DatabaseFileMark(const DbConnection &connection);
    // Whether `connection` still works on that file (it looks at the path first).
    bool holds(DbConnection &connection) const;
    // When it does not: raises E_FAIL whose message names the file, that it was moved or
    // replaced, then `remedy` (what the clerk does again); the connection's statements then say
    // no more of it.
    void require(DbConnection &connection, const QString &remedy) const;

private:
    QString mConnection; // DbConnection::connectionName; empty for no work
    quint64 mEpoch = 0;
};
