/*
 * Runs the discount and procedure authorisation dialogs through two seams. Each seam is a
 * function-local static built on first use and shared by the setters and the show calls. The
 * setters swap a seam's handler or dialog and return the previous one. The show calls store the
 * answer in a global, reading no answer as refused. usuarioPodeAutorizar checks a user's groups in
 * the database, and the text builders give each dialog its message.
 */
#include "common/authorisation_dialogs.h"

#include "common/globals.h"
#include "common/sql_routines.h"
#include "platform/core/dialog_seam.h"
#include "platform/text/vb_format.h"

namespace {
DialogSeam<bool(const DiscountAuthorisationRequest &)> &discountSeam()
{
    static DialogSeam<bool(const DiscountAuthorisationRequest &)> seam(QStringLiteral("autorização de desconto"));
    return seam;
}

DialogSeam<bool(const ProcedureAuthorisationRequest &)> &procedureSeam()
{
    static DialogSeam<bool(const ProcedureAuthorisationRequest &)> seam(
        QStringLiteral("autorização de procedimento"));
    return seam;
}
} // namespace

DiscountAuthorisationHandler setDiscountAuthorisationHandler(DiscountAuthorisationHandler handler)
{
    // Returning the handler it replaces lets a caller restore it afterwards.
    return discountSeam().setHandler(std::move(handler));
}

ProcedureAuthorisationHandler setProcedureAuthorisationHandler(ProcedureAuthorisationHandler handler)
{
    return procedureSeam().setHandler(std::move(handler));
}

DiscountAuthorisationHandler setDiscountAuthorisationDialog(DiscountAuthorisationHandler dialog)
{
    return discountSeam().setDialog(std::move(dialog));
}

ProcedureAuthorisationHandler setProcedureAuthorisationDialog(ProcedureAuthorisationHandler dialog)
{
    return procedureSeam().setDialog(std::move(dialog));
}

QString textoPedidoDesconto(const DiscountAuthorisationRequest &)
{
    // The same sentence for every discount request.
    return QStringLiteral("Autorização de desconto acima do percentual permitido.");
}

QString textoPedidoProcedimento(const ProcedureAuthorisationRequest &pedido)
{
    // For example, cdProcOutro 12, dsProcedimento " Estorno ", an empty nomeForm and comDesconto
    // false give "Procedimento: 12 - Estorno".
    QString texto = QStringLiteral("Procedimento: ") + QString::number(pedido.cdProcOutro);
    if (!pedido.dsProcedimento.trimmed().isEmpty())
        texto += QStringLiteral(" - ") + pedido.dsProcedimento.trimmed();
    if (!pedido.nomeForm.trimmed().isEmpty())
        texto += QStringLiteral("\nTela: ") + pedido.nomeForm.trimmed();
    // The seller and percentage lines appear only when comDesconto is set. The percentage uses the
    // Vb "Standard" format.
    if (pedido.comDesconto)
        texto += QStringLiteral("\nVendedor: ") + QString::number(pedido.cdVendedor)
                 + QStringLiteral("\nDesconto: ") + Vb::format(pedido.percDesconto, QStringLiteral("Standard"));
    return texto;
}

bool usuarioPodeAutorizar(qint32 cdUsuario, qint32 cdProcedimento)
{
    // A zero or negative user code is refused without any query.
    if (cdUsuario <= 0)
        return false;
    const QString usuario = QString::number(cdUsuario);
    Recordset rs;
    // The first query looks for any group of the user with TD_PRIV = 1, the total privilege,
    // whatever the procedure.
    bool found = AbreRecordset(rs, QStringLiteral("GLB_GRP_USU,GLB_USU_GRP"), QStringLiteral("GLB_GRP_USU.TD_PRIV"),
                               QStringLiteral("GLB_GRP_USU.CD_GRP = GLB_USU_GRP.CD_GRP AND GLB_GRP_USU.TD_PRIV = 1 AND "
                                              "GLB_USU_GRP.CD_USU =")
                                   + usuario,
                               QString(), false, false, QString(), false);
    // The per-procedure grant (TP_PROCD = 1) is checked only when the first query found nothing
    // and did not fail.
    if (!found && !lastRecordsetOpenFailed())
        found = AbreRecordset(rs, QStringLiteral("GLB_USU_GRP,GLB_GRP_USU_AUTR"), QStringLiteral("GLB_USU_GRP.CD_GRP"),
                              QStringLiteral("GLB_USU_GRP.CD_GRP = GLB_GRP_USU_AUTR.CD_GRP AND GLB_USU_GRP.CD_USU = ")
                                  + usuario + QStringLiteral(" AND GLB_GRP_USU_AUTR.CD_PROCD = ")
                                  + QString::number(cdProcedimento)
                                  + QStringLiteral(" AND GLB_GRP_USU_AUTR.TP_PROCD = 1"),
                              QString(), false, false, QString(), false);
    rs.close();
    // A failed last open counts as refusal even when found was set.
    return found && !lastRecordsetOpenFailed();
}

void MostraAutorizacaoDesconto(const DiscountAuthorisationRequest &pedido)
{
    // A missing answer counts as false, so every call overwrites gAutorizacaoDesconto and never
    // leaves a previous answer in place.
    gAutorizacaoDesconto = discountSeam().open(pedido).value_or(false);
}

void MostraAutorizacaoProcedimento(const ProcedureAuthorisationRequest &pedido)
{
    // Same rule for gAutorizacaoProcedimento: no answer means not authorised.
    gAutorizacaoProcedimento = procedureSeam().open(pedido).value_or(false);
}
