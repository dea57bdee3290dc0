#pragma once
// The program's database connection with the semantics its callers rely on: open state, a command
// time-out in seconds (0 = none), the cursor location, statements that report the rows they
// changed, fully fetched recordsets, the error list of the last operation, one level of
// transaction, and provider errors raised with the program's error numbers.
//
// Statements are written in the SQL Server dialect; on SQLite and PostgreSQL they are rewritten
// just before execution (sql_dialect.h). Callers keep and show the text they gave.
#include "platform/db/connection_target.h"
#include "platform/db/db_types.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_dialect.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlQuery;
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

    // Opens through the target's provider; throws RunTimeError when it cannot.
    void open(const ConnectionTarget &target);
    void close();
    // Open, and its link to the server not known to be lost. A statement that fails with E_FAIL
    // (the server ended the session, the network dropped, the SQLite file went away) marks the
    // link lost: from then on the connection no longer counts as open, so the connection routine
    // opens it again. A transaction that was open then stays open for its owner, who ends it
    // with rollbackTrans (nothing left to undo) or commitTrans (which fails: the server undid it).
    bool isOpen() const;

    // What reopens a connection whose link was lost before its next statement runs (the program's
    // connection routine installs it). It is not called while a transaction of the lost link is
    // still open: its owner must learn of the loss first.
    static void setLinkReopener(std::function<void(DbConnection &)> reopener);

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
    const QList<DbError> &errors() const { return mErrors; }
    void clearErrors() { mErrors.clear(); }

    // One level of transaction on this connection. Commit or roll back with none active raises
    // -2147168242 (no transaction); a second begin raises -2147168237. On PostgreSQL a failed
    // statement inside the transaction is undone alone, so the rest of the transaction goes on.
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return mInTransaction; }

private:
    struct Outcome;
    Outcome run(const QString &sql, const QVariantList &parameters, bool fetch, int maxRows);
    QList<SqlStatement> rewritten(const QString &sql);
    Recordset openSqlitePrepared(const SqlStatement &statement, const QVariantList &parameters);
    Outcome runStatements(const QList<SqlStatement> &statements, const QVariantList &parameters, bool fetch, int maxRows);
    // `prepared`: the query holds the statement prepared already; only its values are bound.
    void runOne(QSqlQuery &query, const SqlStatement &statement, const QVariantList &parameters, bool fetch,
                int maxRows, Outcome &outcome, bool prepared = false);
    void runProcedure(const SqlStatement &statement, const QVariantList &parameters, bool fetch, Outcome &outcome);
    void applyTimeout();
    void execRaw(const QString &sql);
    [[noreturn]] void fail(const QSqlQuery *query, const QString &fallbackText);
    [[noreturn]] void failWith(const DbError &error);
    // A driver's failure of number E_FAIL marks the link lost.
    void noteLinkLost(const DbError &error);
    // A step of a SQLite statement that the fetch reads itself failed with `code`.
    [[noreturn]] void failSqlite(sqlite3_stmt *stmt, int code, const QString &fallbackText);
    // The block fetch of an ODBC statement failed with this diagnostic.
    [[noreturn]] void failOdbcFetch(const QString &sqlState, const QString &message, const QString &fallbackText);
    void requireOpen();
    void reopenLostLink();
    QString postgresCallForm(const QString &procedure);
    void installSqliteHooks();
    static int sqliteProgress(void *connection);

    QString mName;
    ConnectionTarget mTarget;
    SqlDialect mDialect = SqlDialect::SqlServer;
    bool mOpen = false;
    bool mLinkLost = false;
    bool mReopening = false;
    int mCommandTimeout = 30;
    int mAppliedTimeout = -1;
    CursorLocation mCursorLocation = CursorLocation::Server;
    QList<DbError> mErrors;
    bool mInTransaction = false;
    bool mUtf8Texts = false; // PostgreSQL through ODBC: texts read in the connection's UTF-8
    QHash<QString, QString> mPostgresCallForms;
    QHash<QString, QString> mPreparedNames; // PostgreSQL: prepared statement by its text
    QHash<QString, std::shared_ptr<QSqlQuery>> mSqlitePrepared; // SQLite: prepared query by its text
    QHash<QString, QList<SqlStatement>> mRewritten; // the statements of a text already rewritten
    QElapsedTimer mStatementClock;  // SQLite: time of the running statement
    qint64 mStatementLimitMs = 0;   // SQLite: 0 = no limit
};
