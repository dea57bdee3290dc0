/*
 * Decides whether a user may perform an action by reading group, privilege and window rows through
 * the SQL routines, and writes an audit row for each check that reaches the audit step.
 * VerificaPermissaoUsuario runs its steps in a fixed order: the early exit for user 1, the mode
 * that checks only total privilege, the discount limit with its authorisation dialogs, the
 * registration of a custom procedure, the audit row, and then the group grants. The dialogs report
 * through gAutorizacaoDesconto and gAutorizacaoProcedimento, which are read right after each
 * dialog returns. Numbers read back from the database pass through numberOf, so empty values count
 * as 0.
 */
#include "common/permissions.h"

#include "common/authorisation_dialogs.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_literal.h"
#include "platform/system/paths.h"
#include "platform/text/regional.h"
#include "platform/text/vb_format.h"

#include <QCoreApplication>

namespace {
// Written into the SISTEMA column of each audit row.
const QString kProgramTitle = QStringLiteral("Quendral");
const QString kNaoAutorizado = QStringLiteral("Usuário não autorizado.");

// The hourglass from the check's entry to its end, also when a database error leaves early.
class CheckPointer {
public:
    // Shows the hourglass and lets pending events run so it appears before the database work. The
    // destructor removes it on every way out, including an exception.
    CheckPointer()
    {
        MostraAmpulheta();
        QCoreApplication::processEvents();
    }
    ~CheckPointer() { RetiraAmpulheta(); }
};

// AbreRecordset's result tells whether a row matched. The recordset is closed whether or not a row
// was found.
bool hasRow(const QString &tabelas, const QString &campos, const QString &criterio)
{
    Recordset rs;
    const bool found = AbreRecordset(rs, tabelas, campos, criterio, QString(), false, false, QString(), false);
    rs.close();
    return found;
}

// A user has total privilege when any of their groups has TD_PRIV = 1. The join ties the group
// rows to the user's membership rows.
bool hasTotalPrivilege(qint32 cdUsuario)
{
    return hasRow(QStringLiteral("GLB_GRP_USU,GLB_USU_GRP"), QStringLiteral("GLB_GRP_USU.TD_PRIV"),
                  QStringLiteral("GLB_GRP_USU.CD_GRP = GLB_USU_GRP.CD_GRP AND ")
                      + QStringLiteral("GLB_GRP_USU.TD_PRIV = 1 AND ") + QStringLiteral("GLB_USU_GRP.CD_USU =")
                      + QString::number(cdUsuario));
}

// The audit row of a check; the total-privilege mode also writes the working-context branch.
void gravaAuditoria(const QString &nomeForm, const QString &textoAcao, bool comFilial)
{
    // Field names and value literals are kept in parallel lists, so the optional branch column
    // must be added to both. The action column joins the trimmed form name, "=> " and the action
    // text. The computer name is cut to 255 characters.
    QStringList campos{QStringLiteral("CD_USU"), QStringLiteral("ACAO_FRM"), QStringLiteral("MAQUINA"),
                       QStringLiteral("SISTEMA"), QStringLiteral("VERSAO")};
    QStringList valores{QString::number(gCdUsuario),
                        sqlTextLiteral(nomeForm.trimmed() + QStringLiteral("=> ") + textoAcao.trimmed()),
                        sqlTextLiteral(Paths::computerName().left(255)), sqlTextLiteral(kProgramTitle),
                        sqlTextLiteral(VersaoPrograma())};
    if (comFilial) {
        campos << QStringLiteral("CD_FILIAL");
        valores << QString::number(gCdFilial);
    }
    IncluiRegistro(QStringLiteral("GLB_USU_AUDITORIA"), campos, valores, false, false, QString());
}

// A number read from the database text (exact numerics arrive as invariant decimal text).
double numberOf(const QVariant &value)
{
    // Tries the invariant form ("12.5") first, then the regional parser for text such as a comma
    // decimal. An empty or blank value is 0.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    return Regional::parseNumber(text, &ok);
}

// Registers the custom procedure and its link to the window when they are missing. False (after
// the message) when the procedure cannot be registered.
bool registraProcedimento(qint32 cdProcOutro, const QString &dsProcedimento, const QString &nomeForm)
{
    // The procedure row is inserted only when it is absent, and only a failed insert ends the
    // routine with the message. The window link is made only when the window is found, and a
    // missing window still returns true.
    const QString codigo = QString::number(cdProcOutro);
    if (!hasRow(QStringLiteral("GLB_PROCD_OUTR"), QStringLiteral("CD_OUTR_PROCD"),
                QStringLiteral("CD_OUTR_PROCD = ") + codigo)) {
        try {
            IncluiRegistro(QStringLiteral("GLB_PROCD_OUTR"),
                           QStringList{QStringLiteral("CD_OUTR_PROCD"), QStringLiteral("DS_OUTR_PROCD")},
                           QStringList{codigo, sqlTextLiteral(dsProcedimento)}, false, false, QString());
        } catch (const RunTimeError &) {
            MsgInformacao(QStringLiteral("Não foi possível cadastrar o procedimento ") + dsProcedimento);
            return false;
        }
    }
    const QVariant frm = BuscaValorCampo(QStringLiteral("GLB_FRMS"), QStringLiteral("CD_FRM"),
                                         QStringLiteral(" NM_FRM=") + sqlTextLiteral(nomeForm.toUpper()), false, false);
    // A window missing from GLB_FRMS reads as 0, which skips the link.
    const qint64 cdFrm = qint64(numberOf(frm));
    if (cdFrm != 0) {
        const QVariant ligado = BuscaValorCampo(QStringLiteral("GLB_PROCD_OUTR_GLB_FRMS"), QStringLiteral("CD_FRM"),
                                                QStringLiteral("CD_FRM = ") + QString::number(cdFrm)
                                                    + QStringLiteral(" AND CD_OUTR_PROCD = ") + codigo,
                                                false, false);
        // An empty link look-up reads as 0, so the link is inserted once and then found on later
        // checks.
        if (qint64(numberOf(ligado)) == 0)
            IncluiRegistro(QStringLiteral("GLB_PROCD_OUTR_GLB_FRMS"),
                           QStringList{QStringLiteral("CD_FRM"), QStringLiteral("CD_OUTR_PROCD")},
                           QStringList{QString::number(cdFrm), codigo}, false, false, QString());
    }
    return true;
}
} // namespace

// Numbers outside the listed actions, such as 6, fall to the default and give an empty audit text.
QString textoAcaoPermissao(qint32 acao, const QString &dsProcedimento)
{
    switch (acao) {
    case AcaoPermissao::Abrir:
        return QStringLiteral("Abrir");
    case AcaoPermissao::Inclusao:
        return QStringLiteral("Inclusão");
    case AcaoPermissao::Alteracao:
        return QStringLiteral("Alteração");
    case AcaoPermissao::Pesquisa:
        return QStringLiteral("Pesquisa");
    case AcaoPermissao::Exclusao:
        return QStringLiteral("Exclui");
    case AcaoPermissao::ProcedimentoOutro:
        return dsProcedimento.trimmed();
    default:
        return QString();
    }
}

// Steps of the check:
//  - working-context user 1: true at once;
//  - modoVerificacao 1: only the total privilege of `cdUsuario` (audit row with the branch);
//  - cdProcOutro 9: the discount check against the seller's or the product's limit
//    (descontoBloqueado refuses outright), with the discount- (tipoAutorizacao <= 0) or the
//    procedure-authorisation dialog (> 0) when pedeAutorizacao is non-zero;
//  - acao 7 registers the custom procedure and its window link;
//  - audit row; total privilege (unless ignoraPrivilegioTotal) keeps the result so far;
//  - acao 7: the group's grant of the procedure (else the procedure dialog when asked);
//  - other actions: the window right of a group with STS_GRP 0 and STS_PROCD 1 ("Usuário não
//    autorizado." unless silencioso).
bool VerificaPermissaoUsuario(qint32 cdUsuario, qint32 acao, const QString &nomeForm, qint32 cdProcOutro,
                              const QString &dsProcedimento, qint16 pedeAutorizacao, qint16 tipoAutorizacao,
                              qint16 cdVendedor, double percDesconto, bool silencioso, qint32 cdProduto,
                              qint16 &resultado, bool descontoBloqueado, qint16 modoVerificacao,
                              bool ignoraPrivilegioTotal)
{
    // permitido starts true and is lowered only by the discount step or a missing procedure grant.
    // Later steps that pass return it as it stands, so a refused discount stays refused even for a
    // user with total privilege.
    bool permitido = true;
    resultado = 0;

    // The test is on the working-context user, not on cdUsuario, so a check of any other user also
    // passes while user 1 is working.
    if (gCdUsuario == 1)
        return true;

    // Placed after the early return, so user 1 never sees the hourglass.
    CheckPointer pointer;

    // Mode 1 checks nothing but total privilege, and the audit row is written only when it passes.
    // With ignoraPrivilegioTotal set, this mode always answers false.
    if (modoVerificacao == 1) {
        if (hasTotalPrivilege(cdUsuario) && !ignoraPrivilegioTotal) {
            gravaAuditoria(nomeForm, textoAcaoPermissao(acao, dsProcedimento), true);
            return true;
        }
        return false;
    }

    // The discount step runs for the discount procedure code whatever acao is.
    if (cdProcOutro == kProcedimentoDesconto) {
        if (descontoBloqueado)
            return false;
        if (cdVendedor == 0) {
            MsgInformacao(QStringLiteral("Deve ser passado como parametro o código do vendedor."));
            return false;
        }
        double limite = 0.0;
        // Type 0 limits by seller and type 1 by product. Any other type, including -1 for an
        // unreadable setting, leaves the limit at 0, so any positive discount is refused.
        const qint16 tipo = BuscaTipoControleDesconto();
        if (tipo == 0) {
            limite = BuscaPercDescFuncionario(cdVendedor);
        } else if (tipo == 1) {
            qint32 filial = 0;
            // filial is 0, so the look-up uses the working-context branch.
            limite = BuscaPercDescPadraoProduto(cdProduto, filial, 0.0, 0);
        }
        // A discount equal to the limit passes. With a limit of 10, a discount of 10 returns true
        // at once with no audit row, while 10.5 goes on to the warning.
        if (!(percDesconto > limite))
            return true;
        MsgAdvertencia(QStringLiteral("Percentual de desconto não permitido.") + QStringLiteral("\r\n")
                       + QStringLiteral("Percentual máximo permitido : ") + Vb::format(limite, QStringLiteral("Standard")));
        permitido = false;
        // Without pedeAutorizacao neither dialog opens. The check then continues with permitido
        // false, so the audit row is still written.
        if (tipoAutorizacao <= 0) {
            if (pedeAutorizacao != 0) {
                RetiraAmpulheta();
                // The discount dialog's answer ends the check here, before the procedure
                // registration and the audit row. After the procedure dialog below, the check goes
                // on.
                MostraAutorizacaoDesconto(DiscountAuthorisationRequest{7, 15});
                if (gAutorizacaoDesconto)
                    permitido = true;
                return permitido;
            }
        } else if (pedeAutorizacao != 0) {
            RetiraAmpulheta();
            ProcedureAuthorisationRequest pedido;
            pedido.cdProcOutro = cdProcOutro;
            pedido.dsProcedimento = dsProcedimento;
            pedido.tipoAutorizacao = tipoAutorizacao;
            pedido.nomeForm = nomeForm;
            pedido.comDesconto = true;
            pedido.cdVendedor = cdVendedor;
            pedido.percDesconto = percDesconto;
            MostraAutorizacaoProcedimento(pedido);
            permitido = gAutorizacaoProcedimento;
        }
    }

    // Only a failed registration stops here. An action 7 with an empty description still registers
    // its procedure before the empty-description warning below.
    if (acao == AcaoPermissao::ProcedimentoOutro && !registraProcedimento(cdProcOutro, dsProcedimento, nomeForm))
        return false;

    gravaAuditoria(nomeForm, textoAcaoPermissao(acao, dsProcedimento), false);

    // A user with total privilege skips the group grants but keeps any refusal from the discount
    // step.
    if (hasTotalPrivilege(cdUsuario) && !ignoraPrivilegioTotal)
        return permitido;

    if (acao == AcaoPermissao::ProcedimentoOutro) {
        if (dsProcedimento.isEmpty()) {
            MsgAdvertencia(QStringLiteral("Informe a descrição do procedimento."));
            return false;
        }
        // Granted when any of the user's groups has an authorisation row with TP_PROCD 1 for this
        // procedure code.
        if (hasRow(QStringLiteral("GLB_USU_GRP,GLB_GRP_USU_AUTR"), QStringLiteral("GLB_USU_GRP.CD_GRP"),
                   QStringLiteral("GLB_USU_GRP.CD_GRP = GLB_GRP_USU_AUTR.CD_GRP ") + QStringLiteral(" AND GLB_USU_GRP.CD_USU = ")
                       + QString::number(cdUsuario) + QStringLiteral(" AND GLB_GRP_USU_AUTR.CD_PROCD = ")
                       + QString::number(cdProcOutro) + QStringLiteral(" AND GLB_GRP_USU_AUTR.TP_PROCD = 1 ")))
            return permitido;
        // Without the grant, the answer is false unless the procedure dialog is asked for and
        // authorises.
        permitido = false;
        if (pedeAutorizacao != 0) {
            RetiraAmpulheta();
            ProcedureAuthorisationRequest pedido;
            pedido.cdProcOutro = cdProcOutro;
            pedido.dsProcedimento = dsProcedimento;
            pedido.tipoAutorizacao = tipoAutorizacao;
            pedido.nomeForm = nomeForm;
            MostraAutorizacaoProcedimento(pedido);
            permitido = gAutorizacaoProcedimento;
        }
        return permitido;
    }

    // A window action is allowed only when the user belongs to a group with STS_GRP 0 that has a
    // procedure row with STS_PROCD 1 and PROCD equal to acao on the window named by the trimmed
    // nomeForm.
    if (hasRow(QStringLiteral("GLB_GRP_USU, GLB_USU_GRP, GLB_PROCD, GLB_FRMS"), QStringLiteral("GLB_PROCD.STS_PROCD"),
               QStringLiteral("GLB_GRP_USU.CD_GRP = GLB_USU_GRP.CD_GRP AND")
                   + QStringLiteral(" GLB_GRP_USU.CD_GRP = GLB_PROCD.CD_GRP AND")
                   + QStringLiteral(" GLB_PROCD.CD_FRM = GLB_FRMS.CD_FRM AND") + QStringLiteral(" GLB_USU_GRP.CD_USU =")
                   + QString::number(cdUsuario) + QStringLiteral(" AND GLB_GRP_USU.STS_GRP = 0")
                   + QStringLiteral(" AND GLB_PROCD.STS_PROCD= 1") + QStringLiteral(" AND GLB_PROCD.PROCD = ")
                   + QString::number(acao) + QStringLiteral(" AND GLB_FRMS.NM_FRM =")
                   + sqlTextLiteral(nomeForm.trimmed())))
        return permitido;
    // silencioso hides only this message; the earlier messages in the check still show.
    if (!silencioso)
        MsgAdvertencia(kNaoAutorizado);
    return false;
}

bool VerificaPermissaoUsuario(qint32 cdUsuario, qint32 acao, const QString &nomeForm)
{
    // resultado is a local the caller never sees.
    qint16 resultado = 0;
    return VerificaPermissaoUsuario(cdUsuario, acao, nomeForm, 0, QString(), 0, 0, 0, 0.0, false, 0, resultado, false,
                                    0, false);
}

bool VerificaAcessoFilial(qint32 cdUsuario, qint32 cdFilial)
{
    // A zero branch means the working-context branch. The message then speaks of entering the
    // branch rather than posting in a requested one.
    const qint32 filial = cdFilial != 0 ? cdFilial : gCdFilial;
    if (hasRow(QStringLiteral("GLB_USU_FILIAL"), QStringLiteral("CD_FILIAL"),
               QStringLiteral(" CD_EMP =") + QString::number(gCdEmp) + QStringLiteral(" AND CD_FILIAL =")
                   + QString::number(filial) + QStringLiteral(" AND CD_USU =") + QString::number(cdUsuario)))
        return true;
    MsgInconsistencia(cdFilial != 0 ? QStringLiteral("Usuário não autorizado a efetuar lançamentos na filial solicitada!")
                                    : QStringLiteral("Usuário não autorizado a entrar na filial solicitada!"));
    return false;
}

double BuscaPercDescFuncionario(qint16 cdVendedor)
{
    // A seller with no row or an empty PERC_DESC gives 0.
    return numberOf(BuscaValorCampo(QStringLiteral("FP_FUNC"), QStringLiteral("PERC_DESC"),
                                    QStringLiteral("FP_FUNC.CD_FUN=") + QString::number(cdVendedor), false, false));
}

qint16 BuscaTipoControleDesconto()
{
    const QVariant tipo = BuscaValorCampo(QStringLiteral("PRC_EMP"), QStringLiteral("TP_CTR_PERC_DESC"),
                                          QStringLiteral("PRC_EMP.CD_EMP=") + QString::number(gCdEmp), false, false);
    // An empty or unreadable type gives no known control, so the discount limit is 0.
    bool ok = false;
    // Values outside the qint16 range are treated as unreadable and give -1, which matches neither
    // control type.
    const qint64 valor = tipo.toString().trimmed().toLongLong(&ok);
    if (!ok || valor < -32768 || valor > 32767)
        return -1;
    return qint16(valor);
}

QString expressaoDescPadraoProduto(qint32 cdProduto, qint32 cdFilial, double valor, qint32 quantidade)
{
    // The look-up uses this function call as its table expression with no criterion. valor is
    // written through Vb::str, and the whole numbers through QString::number.
    return QStringLiteral(" dbo.UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO ") + QStringLiteral("(") + QString::number(gCdEmp)
           + QStringLiteral(",") + QString::number(cdFilial) + QStringLiteral(",") + QString::number(cdProduto)
           + QStringLiteral(",") + Vb::str(valor) + QStringLiteral(",") + QString::number(quantidade)
           + QStringLiteral(")");
}

double BuscaPercDescPadraoProduto(qint32 cdProduto, qint32 &cdFilial, double valor, qint32 quantidade)
{
    // The branch is written back so the caller learns which branch the look-up used.
    if (cdFilial == 0)
        cdFilial = gCdFilial;
    return numberOf(BuscaValorCampo(expressaoDescPadraoProduto(cdProduto, cdFilial, valor, quantidade),
                                    QStringLiteral("PERC_DESC"), QString(), false, false));
}
