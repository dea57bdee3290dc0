#pragma once
// Stand-ins for stored procedures on back ends without them (SQLite). When an EXEC names a
// procedure registered here, the provider runs the stand-in with the call's argument values
// instead of sending the statement to the database.
#include "platform/core/run_time_error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariantList>
#include <functional>

struct ProcedureResult {
    QStringList columns;          // empty when the procedure returns no rows
    QList<QVariantList> rows;
    qint64 rowsAffected = -1;
};

using ProcedureStandIn = std::function<ProcedureResult(QSqlDatabase &db, const QVariantList &arguments)>;

// What a stand-in throws when one of its statements failed: the statement's error text as the
// description, with the database's own result code kept, so that the provider tells a fault of
// the database file itself (damaged, moved, read-only) as its own statements tell it.
class ProcedureStatementFailure : public RunTimeError {
public:
    ProcedureStatementFailure(const QString &procedure, const QSqlError &error);
    // The database's result code of the statement (SQLite's extended code); 0 when it gave none.
    int nativeCode() const { return mNativeCode; }

private:
    int mNativeCode = 0;
};

// Names are compared without regard to case and without a leading "dbo.".
void registerProcedureStandIn(const QString &name, ProcedureStandIn standIn);
const ProcedureStandIn *findProcedureStandIn(const QString &name);
