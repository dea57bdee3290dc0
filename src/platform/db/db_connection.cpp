#include "platform/db/db_connection.h"

#include "platform/db/provider.h"

#include <QAtomicInt>

namespace {
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("quendral-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}
} // namespace

DbConnection::DbConnection() : mName(nextConnectionName()) {}

DbConnection::~DbConnection()
{
    close();
}

void DbConnection::open(const ConnectionTarget &target)
{
    close();
    mTarget = target;
    openProviderConnection(target, mName);
}

void DbConnection::close()
{
    if (QSqlDatabase::contains(mName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(mName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(mName);
    }
}

bool DbConnection::isOpen() const
{
    return QSqlDatabase::contains(mName) && QSqlDatabase::database(mName, false).isOpen();
}

QSqlDatabase DbConnection::database() const
{
    return QSqlDatabase::database(mName, false);
}
