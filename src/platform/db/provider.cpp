#include "platform/db/provider.h"

#include "platform/core/run_time_error.h"

#include <QSqlError>

QSqlDatabase openProviderConnection(const ConnectionTarget &target, const QString &connectionName)
{
    if (target.provider != DbProvider::Sqlite)
        throw RunTimeError(RunTimeErrorNumber::Fail, QStringLiteral("Provider"),
                           QStringLiteral("Provedor de banco de dados não disponível nesta plataforma."));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(target.database);
    if (!db.open())
        throw RunTimeError(RunTimeErrorNumber::Fail, QStringLiteral("Provider"), db.lastError().text());
    return db;
}
