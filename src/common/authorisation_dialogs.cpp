#include "common/authorisation_dialogs.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "platform/text/vb_format.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
DiscountAuthorisationHandler &discountHandler()
{
    static DiscountAuthorisationHandler handler;
    return handler;
}

ProcedureAuthorisationHandler &procedureHandler()
{
    static ProcedureAuthorisationHandler handler;
    return handler;
}
} // namespace

DiscountAuthorisationHandler setDiscountAuthorisationHandler(DiscountAuthorisationHandler handler)
{
    DiscountAuthorisationHandler previous = std::move(discountHandler());
    discountHandler() = std::move(handler);
    return previous;
}

ProcedureAuthorisationHandler setProcedureAuthorisationHandler(ProcedureAuthorisationHandler handler)
{
    ProcedureAuthorisationHandler previous = std::move(procedureHandler());
    procedureHandler() = std::move(handler);
    return previous;
}

QString textoPedidoDesconto(const DiscountAuthorisationRequest &)
{
    return QStringLiteral("Autorização de desconto acima do percentual permitido.");
}

QString textoPedidoProcedimento(const ProcedureAuthorisationRequest &pedido)
{
    QString texto = QStringLiteral("Procedimento: ") + QString::number(pedido.cdProcOutro);
    if (!pedido.dsProcedimento.trimmed().isEmpty())
        texto += QStringLiteral(" - ") + pedido.dsProcedimento.trimmed();
    if (!pedido.nomeForm.trimmed().isEmpty())
        texto += QStringLiteral("\nTela: ") + pedido.nomeForm.trimmed();
    if (pedido.comDesconto)
        texto += QStringLiteral("\nVendedor: ") + QString::number(pedido.cdVendedor)
                 + QStringLiteral("\nDesconto: ") + Vb::format(pedido.percDesconto, QStringLiteral("Standard"));
    return texto;
}

bool usuarioPodeAutorizar(qint32 cdUsuario, qint32 cdProcedimento)
{
    if (cdUsuario <= 0)
        return false;
    const QString usuario = QString::number(cdUsuario);
    Recordset rs;
    bool found = AbreRecordset(rs, QStringLiteral("GLB_GRP_USU,GLB_USU_GRP"), QStringLiteral("GLB_GRP_USU.TD_PRIV"),
                               QStringLiteral("GLB_GRP_USU.CD_GRP = GLB_USU_GRP.CD_GRP AND GLB_GRP_USU.TD_PRIV = 1 AND "
                                              "GLB_USU_GRP.CD_USU =")
                                   + usuario,
                               QString(), false, false, QString(), false);
    if (!found && !lastRecordsetOpenFailed())
        found = AbreRecordset(rs, QStringLiteral("GLB_USU_GRP,GLB_GRP_USU_AUTR"), QStringLiteral("GLB_USU_GRP.CD_GRP"),
                              QStringLiteral("GLB_USU_GRP.CD_GRP = GLB_GRP_USU_AUTR.CD_GRP AND GLB_USU_GRP.CD_USU = ")
                                  + usuario + QStringLiteral(" AND GLB_GRP_USU_AUTR.CD_PROCD = ")
                                  + QString::number(cdProcedimento)
                                  + QStringLiteral(" AND GLB_GRP_USU_AUTR.TP_PROCD = 1"),
                              QString(), false, false, QString(), false);
    rs.close();
    return found && !lastRecordsetOpenFailed();
}

AuthorisationDialog::AuthorisationDialog(const QString &titulo, const QString &pedido, qint32 cdProcedimento,
                                         QWidget *parent)
    : QDialog(parent), mCdProcedimento(cdProcedimento)
{
    setWindowTitle(titulo);
    setModal(true);
    LBL_PEDIDO = new QLabel(pedido, this);
    LBL_PEDIDO->setObjectName(QStringLiteral("LBL_PEDIDO"));
    LBL_PEDIDO->setWordWrap(true);
    TXT_USUARIO = new QLineEdit(this);
    TXT_USUARIO->setObjectName(QStringLiteral("TXT_USUARIO"));
    TXT_USUARIO->setValidator(new QIntValidator(1, 2147483647, TXT_USUARIO));
    CMD_AUTORIZAR = new QPushButton(QStringLiteral("&Autorizar"), this);
    CMD_AUTORIZAR->setObjectName(QStringLiteral("CMD_AUTORIZAR"));
    CMD_CANCELAR = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMD_CANCELAR->setObjectName(QStringLiteral("CMD_CANCELAR"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Usuário autorizador:"), TXT_USUARIO);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CMD_AUTORIZAR);
    buttons->addWidget(CMD_CANCELAR);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LBL_PEDIDO);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(CMD_AUTORIZAR, &QPushButton::clicked, this, &AuthorisationDialog::CMD_AUTORIZAR_Click);
    connect(CMD_CANCELAR, &QPushButton::clicked, this, &QDialog::reject);
}

void AuthorisationDialog::CMD_AUTORIZAR_Click()
{
    if (!usuarioPodeAutorizar(TXT_USUARIO->text().trimmed().toInt(), mCdProcedimento)) {
        MsgAdvertencia(QStringLiteral("Usuário não autorizado."));
        return;
    }
    mAutorizado = true;
    accept();
}

void MostraAutorizacaoDesconto(const DiscountAuthorisationRequest &pedido)
{
    gAutorizacaoDesconto = false;
    if (discountHandler()) {
        gAutorizacaoDesconto = discountHandler()(pedido);
        return;
    }
    AuthorisationDialog dialog(QStringLiteral("Autorização de desconto"), textoPedidoDesconto(pedido),
                               kProcedimentoDesconto);
    dialog.exec();
    gAutorizacaoDesconto = dialog.autorizado();
}

void MostraAutorizacaoProcedimento(const ProcedureAuthorisationRequest &pedido)
{
    gAutorizacaoProcedimento = false;
    if (procedureHandler()) {
        gAutorizacaoProcedimento = procedureHandler()(pedido);
        return;
    }
    AuthorisationDialog dialog(QStringLiteral("Autorização de procedimento"), textoPedidoProcedimento(pedido),
                               pedido.cdProcOutro);
    dialog.exec();
    gAutorizacaoProcedimento = dialog.autorizado();
}
