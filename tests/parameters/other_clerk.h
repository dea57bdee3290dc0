#pragma once
// Another clerk on the same database as gConexao: a connection of its own (on PostgreSQL in the
// schemas of `searchPath`) whose writes the test commits at once, or keeps in an open transaction
// that holds their rows and commits later, from a handler that runs while this clerk's save waits
// (the save's statements run aside, the test's thread running its timers and the window's
// notices meanwhile).
#include "platform/db/db_connection.h"

#include <QStringList>

namespace paramtest {

class OtherClerk {
public:
    OtherClerk(const ConnectionTarget &target, const QString &searchPath)
    {
        mConnection.open(target);
        if (!searchPath.isEmpty())
            mConnection.execute(QStringLiteral("SET search_path TO %1, public").arg(searchPath));
    }
    ~OtherClerk()
    {
        if (mConnection.inTransaction())
            mConnection.rollbackTrans();
        mConnection.close();
    }
    OtherClerk(const OtherClerk &) = delete;
    OtherClerk &operator=(const OtherClerk &) = delete;

    // The statements in a transaction committed at once: the other clerk's save done.
    void save(const QStringList &statements)
    {
        hold(statements);
        commit();
    }
    // The statements in a transaction left open: their rows (SQLite: the database's write lock)
    // held until commit().
    void hold(const QStringList &statements)
    {
        mConnection.beginTrans();
        for (const QString &statement : statements)
            mConnection.execute(statement);
    }
    void commit()
    {
        if (mConnection.inTransaction())
            mConnection.commitTrans();
    }
    bool holding() const { return mConnection.inTransaction(); }

private:
    DbConnection mConnection;
};

} // namespace paramtest
