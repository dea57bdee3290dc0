#include "export/export_lock.h"

#include "common/date_literals.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "platform/core/run_time_error.h"

#include <QRegularExpression>

QString exportLockCondition(qint64 cdEmp, qint64 cdFilial, const QString &dateLiteral)
{
    return QStringLiteral("CD_EMP = ") + QString::number(cdEmp) + QStringLiteral(" AND CD_FILIAL = ")
           + QString::number(cdFilial) + QStringLiteral(" AND DT_EXPORT = ") + dateLiteral + QLatin1Char(' ');
}

namespace {

const QString kTable = QStringLiteral("CTB_CONTROLE_EXPORTACAO");

// A branch of the collection as a checked number: the collections hold decimal digits only, and
// nothing else may reach the statement.
qint64 branchCode(const QString &item)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString trimmed = item.trimmed();
    if (!digits.match(trimmed).hasMatch())
        throw RunTimeError(ERRO_DADOS_USUARIO, QString(), msgProblemasBloqueio());
    return trimmed.toLongLong();
}

} // namespace

void GravarBloqueioMovimento(const QStringList &filiais, const QString &dataFinal)
{
    const qsizetype count = filiais.size();
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 filial = branchCode(filiais.at(i));
        const QString dataExport = FormataDataSQL(dataFinal);
        const QString criterio = exportLockCondition(gCdEmp, filial, dataExport);

        Recordset rs;
        const bool existe = AbreRecordset(rs, kTable, QStringLiteral("LIBERADO"), criterio, QString(), false, true,
                                          QString(), false);
        const QString hoje = FormataDataSQL();
        bool gravou = false;
        if (existe) {
            gArrCampos = QStringList{QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"),
                                     QStringLiteral("DT_FECHAMENTO")};
            gArrValores = QStringList{QStringLiteral("'N'"), QString::number(gCdUsuario), hoje};
            qint32 afetados = 0;
            gravou = AlteraRegistro(kTable, gArrCampos, gArrValores, criterio, afetados, false, false);
        } else {
            gArrCampos = QStringList{QStringLiteral("CD_EMP"), QStringLiteral("CD_FILIAL"), QStringLiteral("DT_EXPORT"),
                                     QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"),
                                     QStringLiteral("DT_FECHAMENTO")};
            gArrValores = QStringList{QString::number(gCdEmp), QString::number(filial), dataExport,
                                      QStringLiteral("'N'"), QString::number(gCdUsuario), hoje};
            gravou = IncluiRegistro(kTable, gArrCampos, gArrValores, false, false, QString());
        }
        if (!gravou)
            throw RunTimeError(ERRO_DADOS_USUARIO, QString(), msgProblemasBloqueio());
    }
}
