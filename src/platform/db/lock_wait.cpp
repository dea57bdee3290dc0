#include "platform/db/lock_wait.h"

#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"

#include <QSqlQuery>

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
        if (mConnection.dialect() == SqlDialect::Sqlite && mSqliteBusyMs >= 0)
            mConnection.execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(mSqliteBusyMs));
        else if (mConnection.dialect() == SqlDialect::SqlServer)
            mConnection.execute(QStringLiteral("SET LOCK_TIMEOUT -1"));
    } catch (const RunTimeError &) {
        // A link lost meanwhile takes the setting with it.
    }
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
