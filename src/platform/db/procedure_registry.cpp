#include "platform/db/procedure_registry.h"

#include <QHash>

namespace {
QHash<QString, ProcedureStandIn> &registry()
{
    static QHash<QString, ProcedureStandIn> procedures;
    return procedures;
}

QString normalName(QString name)
{
    // Trimmed, upper-cased and without a leading DBO., so dbo.Foo and FOO name one entry.
    name = name.trimmed().toUpper();
    if (name.startsWith(QStringLiteral("DBO.")))
        name = name.mid(4);
    return name;
}
} // namespace

ProcedureStatementFailure::ProcedureStatementFailure(const QString &procedure, const QSqlError &error)
    : RunTimeError(RunTimeErrorNumber::Fail, procedure, error.text()), mNativeCode(error.nativeErrorCode().toInt())
{
}

void registerProcedureStandIn(const QString &name, ProcedureStandIn standIn)
{
    registry().insert(normalName(name), std::move(standIn));
}

const ProcedureStandIn *findProcedureStandIn(const QString &name)
{
    auto it = registry().constFind(normalName(name));
    return it == registry().constEnd() ? nullptr : &it.value();
}
