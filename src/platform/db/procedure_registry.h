#pragma once
// Stand-ins for stored procedures on back ends without them (SQLite). When an EXEC names a
// procedure registered here, the provider runs the stand-in with the call's argument values
// instead of sending the statement to the database.
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <functional>

struct ProcedureResult {
    QStringList columns;          // empty when the procedure returns no rows
    QList<QVariantList> rows;
    qint64 rowsAffected = -1;
};

using ProcedureStandIn = std::function<ProcedureResult(QSqlDatabase &db, const QVariantList &arguments)>;

// Names are compared without regard to case and without a leading "dbo.".
void registerProcedureStandIn(const QString &name, ProcedureStandIn standIn);
const ProcedureStandIn *findProcedureStandIn(const QString &name);
