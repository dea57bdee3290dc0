/*
 * A modal dialog asks for the code of an authorising user and grants the request only when
 * usuarioPodeAutorizar accepts that user for the dialog's procedure code.
 * installAuthorisationDialogs plugs it into the discount and procedure authorisation hooks. Each
 * hook builds a dialog on the stack, runs it and returns autorizado(). Cancel rejects the dialog
 * and leaves autorizado() false.
 */
#include "common/widgets/authorisation_dialogs.h"

#include "common/message_boxes.h"
#include "platform/ui/window_keys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AuthorisationDialog::AuthorisationDialog(const QString &titulo, const QString &pedido, qint32 cdProcedimento,
                                         QWidget *parent)
    : QDialog(parent), mCdProcedimento(cdProcedimento)
{
    setWindowTitle(titulo);
    setModal(true);
    keepEscapeFromClosing(this);
    LBL_PEDIDO = new QLabel(pedido, this);
    LBL_PEDIDO->setObjectName(QStringLiteral("LBL_PEDIDO"));
    LBL_PEDIDO->setWordWrap(true);
    TXT_USUARIO = new QLineEdit(this);
    TXT_USUARIO->setObjectName(QStringLiteral("TXT_USUARIO"));
    // The validator admits only codes from 1 to the largest qint32.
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
    // Empty text converts to 0; on refusal the warning shows and the dialog stays open so another
    // code can be typed.
    if (!usuarioPodeAutorizar(TXT_USUARIO->text().trimmed().toInt(), mCdProcedimento)) {
        MsgAdvertencia(QStringLiteral("Usuário não autorizado."));
        return;
    }
    // Set before accept, so a caller reading autorizado() after exec() sees true.
    mAutorizado = true;
    accept();
}

void installAuthorisationDialogs()
{
    setDiscountAuthorisationDialog([](const DiscountAuthorisationRequest &pedido) {
        AuthorisationDialog dialog(QStringLiteral("Autorização de desconto"), textoPedidoDesconto(pedido),
                                   kProcedimentoDesconto);
        dialog.exec();
        return dialog.autorizado();
    });
    setProcedureAuthorisationDialog([](const ProcedureAuthorisationRequest &pedido) {
        AuthorisationDialog dialog(QStringLiteral("Autorização de procedimento"), textoPedidoProcedimento(pedido),
                                   pedido.cdProcOutro);
        dialog.exec();
        return dialog.autorizado();
    });
}
