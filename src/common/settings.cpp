/*
 * Reads company and branch settings, records which window reads which key, and stores or reads
 * per-user values of window controls, all through the SQL routines and their shared statement
 * globals. LeParametro does the work behind BuscaParametro: it reads the value first, then
 * registers the window and key pair in GLB_CHAVE_FRM. The per-user pair writes and reads rows of
 * GLB_QUIVRA_SETTING matched by one shared user, window and control criterion.
 */
#include "common/settings.h"

#include "common/error_road.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/db/sql_literal.h"

namespace {
// The criterion is shared by the write and the read of a user's control value, so both match the
// same row. The user code goes in as a number, and the window and control names go in as quoted
// text literals.
QString userCriterion(qint32 cdUsuario, const QString &nomeForm, const QString &nomeControle)
{
    return QStringLiteral("CD_USU = ") + QString::number(cdUsuario) + QStringLiteral(" AND NM_FRM = ")
           + sqlTextLiteral(nomeForm) + QStringLiteral(" AND NM_CTRL = ") + sqlTextLiteral(nomeControle);
}
} // namespace

// Drops the read flag, so a failed read and a key holding nothing both give empty text here;
// callers that must tell them apart use LeParametro.
QString BuscaParametro(const QString &nomeForm, const QString &chave, qint32 tipo, qint32 &cdFilial)
{
    return LeParametro(nomeForm, chave, tipo, cdFilial).value;
}

SettingRead LeParametro(const QString &nomeForm, const QString &chave, qint32 tipo, qint32 &cdFilial)
{
    SettingRead result;
    try {
        // The branch is written back through the reference, so the caller sees which branch was
        // used.
        if (cdFilial == 0)
            cdFilial = gCdFilial;
        // Any level but NivelEmpresa reads the branch table; only NivelFilial adds the branch to
        // the criterion.
        const QString tabela = tipo == NivelEmpresa ? QStringLiteral("PRC_EMP_CONFIG") : QStringLiteral("PRC_FILIAL_CONFIG");
        QString criterio = QStringLiteral("CD_EMP = ") + QString::number(gCdEmp);
        if (tipo == NivelFilial)
            criterio += QStringLiteral(" AND CD_FILIAL=") + QString::number(cdFilial);
        criterio += QStringLiteral(" AND CD_CHAVE = ") + sqlTextLiteral(chave.trimmed());
        Recordset rs;
        if (AbreRecordset(rs, tabela, QStringLiteral("VALOR"), criterio, QString(), false, false, QString(), false))
            result.value = rs.field(0).text();
        // Taken from the open's failure flag, so a key with no row still counts as read; an error
        // raised before this line leaves read false and the value empty.
        result.read = !lastRecordsetOpenFailed();
        rs.close();

        // Record that this window reads the key.
        const QVariant codigo = BuscaValorCampo(QStringLiteral("GLB_FRMS"), QStringLiteral("GLB_FRMS.CD_FRM"),
                                                QStringLiteral(" NM_FRM=") + sqlTextLiteral(nomeForm.toUpper()), false,
                                                false);
        // No form row, or a code that is not numeric, gives 0 and skips the registration.
        const qlonglong cdFrm = codigo.toString().trimmed().toDouble();
        if (cdFrm != 0) {
            const QVariant registrada = BuscaValorCampo(
                QStringLiteral("GLB_CHAVE_FRM"), QStringLiteral("CD_FRM"),
                QStringLiteral("CD_FRM = ") + QString::number(cdFrm) + QStringLiteral(" AND CD_CHAVE = ")
                    + sqlTextLiteral(chave.toUpper()),
                false, false);
            // A look-up that failed is no answer: the key may be registered already.
            if (registrada.toString().trimmed().toDouble() == 0 && !lastBuscaValorCampoFailed()) {
                // IncluiRegistro runs without keeping case, so the whole statement is upper-cased
                // and the key is stored in capitals, as the check above compares it: "prazo" is
                // checked and stored as PRAZO. This overwrites the shared gArr* globals.
                gArrCampos = QStringList{QStringLiteral("CD_FRM"), QStringLiteral("CD_CHAVE"), QStringLiteral("TIPO_PARAMETRO")};
                gArrValores = QStringList{QString::number(cdFrm), sqlTextLiteral(chave.trimmed()), QString::number(tipo)};
                IncluiRegistro(QStringLiteral("GLB_CHAVE_FRM"), gArrCampos, gArrValores, false, false, QString());
            }
        }
    } catch (const RunTimeError &error) {
        bool escolheuConexao = false;
        // Errors of the read or of the registration end here once TrataErro has shown them; the
        // result keeps what was set before the error, so a failed registration still returns the
        // value read.
        TrataErro(error, true, false, false, escolheuConexao, false, QString());
    }
    return result;
}

bool GravaConfiguracaoUsuario(qint32 cdUsuario, const QString &nomeForm, const QString &nomeControle,
                              const QString &valor)
{
    // Overwrites the shared gStr* and gArr* globals. Errors raised by the update or the insert are
    // not caught here and reach the caller.
    gStrCampos = QStringLiteral("CD_USU");
    gStrTabelas = QStringLiteral("GLB_QUIVRA_SETTING");
    gStrCriterio = userCriterion(cdUsuario, nomeForm, nomeControle);
    Recordset rs;
    const bool found = AbreRecordset(rs, gStrTabelas, gStrCampos, gStrCriterio, QString(), false, false, QString(), false);
    rs.close();
    // A look-up that failed is no answer: an insert could write a second row for the control.
    if (!found && lastRecordsetOpenFailed())
        return false;
    // Only VALOR changes on an existing row, selected by the same criterion as the look-up.
    if (found) {
        gArrCampos = QStringList{QStringLiteral("VALOR")};
        gArrValores = QStringList{sqlTextLiteral(valor.trimmed())};
        qint32 afetados = 0;
        return AlteraRegistro(QStringLiteral("GLB_QUIVRA_SETTING"), gArrCampos, gArrValores, gStrCriterio, afetados,
                              false, false);
    }
    // The insert is reached only when the look-up succeeded and found no row.
    gArrCampos = QStringList{QStringLiteral("CD_USU"), QStringLiteral("NM_FRM"), QStringLiteral("NM_CTRL"), QStringLiteral("VALOR")};
    gArrValores = QStringList{QString::number(cdUsuario), sqlTextLiteral(nomeForm.trimmed()),
                              sqlTextLiteral(nomeControle.trimmed()), sqlTextLiteral(valor.trimmed())};
    return IncluiRegistro(QStringLiteral("GLB_QUIVRA_SETTING"), gArrCampos, gArrValores, false, false, QString());
}

QString BuscaConfiguracaoUsuario(qint32 cdUsuario, const QString &nomeForm, const QString &nomeControle)
{
    QString result;
    try {
        gStrCampos = QStringLiteral("VALOR");
        gStrTabelas = QStringLiteral("GLB_QUIVRA_SETTING");
        gStrCriterio = userCriterion(cdUsuario, nomeForm, nomeControle);
        Recordset rs;
        if (AbreRecordset(rs, gStrTabelas, gStrCampos, gStrCriterio, QString(), false, false, QString(), false))
            result = rs.field(QStringLiteral("Valor")).textOrEmpty();
        rs.close();
    } catch (const RunTimeError &) {
        // Passed over: the value read so far is the result.
    }
    return result;
}
