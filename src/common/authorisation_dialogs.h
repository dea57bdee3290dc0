#pragma once
// The two authorisation dialogs that the permission check offers when it refuses something: the
// discount authorisation and the procedure authorisation. Each is shown modally and leaves its
// answer in gAutorizacaoDesconto or gAutorizacaoProcedimento. They are reached through a seam so
// that tests (and a deployment with the suite's own dialogs) can answer instead; the widget layer
// installs our own dialogs (common/widgets/authorisation_dialogs.h). With no dialog installed,
// nothing is authorised.
//
// Our own dialogs give an authorisation only for an authorising user whose groups hold the total
// privilege or the custom procedure's grant; the user asking cannot authorise himself by a click.
#include <QString>
#include <functional>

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
// Install the dialogs themselves (the widget layer does, at start). Return the previous ones.
DiscountAuthorisationHandler setDiscountAuthorisationDialog(DiscountAuthorisationHandler dialog);
ProcedureAuthorisationHandler setProcedureAuthorisationDialog(ProcedureAuthorisationHandler dialog);

// Whether `cdUsuario` may authorise the custom procedure `cdProcedimento`: one of its groups has
// the total privilege, or the procedure's grant (TP_PROCD 1). False when the query fails.
bool usuarioPodeAutorizar(qint32 cdUsuario, qint32 cdProcedimento);

// Text that the dialog shows for each request.
QString textoPedidoDesconto(const DiscountAuthorisationRequest &pedido);
QString textoPedidoProcedimento(const ProcedureAuthorisationRequest &pedido);
