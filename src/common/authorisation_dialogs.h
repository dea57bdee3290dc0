#pragma once
// The two authorisation dialogs that the permission check offers when it refuses something: the
// discount authorisation and the procedure authorisation. Each is shown modally and leaves its
// answer in gAutorizacaoDesconto or gAutorizacaoProcedimento. They are reached through a seam so
// that tests (and a deployment with the suite's own dialogs) can answer instead.
//
// Our own dialogs give an authorisation only for an authorising user whose groups hold the total
// privilege or the custom procedure's grant; the user asking cannot authorise himself by a click.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// What InicializaVariaveis hands the discount dialog.
struct DiscountAuthorisationRequest {
    qint32 valor1 = 0;
    qint32 valor2 = 0;
};

// What IniciaVariaveis hands the procedure dialog; the seller and the percentage come only from
// the discount check (comDesconto).
struct ProcedureAuthorisationRequest {
    qint32 modo = 7;
    qint32 cdProcOutro = 0;
    QString dsProcedimento;
    qint16 tipoAutorizacao = 0;
    QString nomeForm;
    bool comDesconto = false;
    qint16 cdVendedor = 0;
    double percDesconto = 0.0;
};

// The custom procedure whose grant authorises a discount.
constexpr qint32 kProcedimentoDesconto = 9;

// Show the dialog modally and set gAutorizacaoDesconto / gAutorizacaoProcedimento.
void MostraAutorizacaoDesconto(const DiscountAuthorisationRequest &pedido);
void MostraAutorizacaoProcedimento(const ProcedureAuthorisationRequest &pedido);

// Handlers answer for the user (true: authorised). An empty handler restores our dialogs.
using DiscountAuthorisationHandler = std::function<bool(const DiscountAuthorisationRequest &)>;
using ProcedureAuthorisationHandler = std::function<bool(const ProcedureAuthorisationRequest &)>;
DiscountAuthorisationHandler setDiscountAuthorisationHandler(DiscountAuthorisationHandler handler);
ProcedureAuthorisationHandler setProcedureAuthorisationHandler(ProcedureAuthorisationHandler handler);

// Whether `cdUsuario` may authorise the custom procedure `cdProcedimento`: one of its groups has
// the total privilege, or the procedure's grant (TP_PROCD 1). False when the query fails.
bool usuarioPodeAutorizar(qint32 cdUsuario, qint32 cdProcedimento);

// Text that the dialog shows for each request.
QString textoPedidoDesconto(const DiscountAuthorisationRequest &pedido);
QString textoPedidoProcedimento(const ProcedureAuthorisationRequest &pedido);

// The dialog of both kinds: the request, the authorising user's code, Autorizar and Cancelar.
class AuthorisationDialog : public QDialog {
    Q_OBJECT
public:
    AuthorisationDialog(const QString &titulo, const QString &pedido, qint32 cdProcedimento,
                        QWidget *parent = nullptr);
    bool autorizado() const { return mAutorizado; }

    QLabel *LBL_PEDIDO = nullptr;
    QLineEdit *TXT_USUARIO = nullptr;
    QPushButton *CMD_AUTORIZAR = nullptr;
    QPushButton *CMD_CANCELAR = nullptr;

private:
    void CMD_AUTORIZAR_Click();
    qint32 mCdProcedimento = 0;
    bool mAutorizado = false;
};
