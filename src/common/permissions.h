#pragma once
// The suite's user rights: whether a user may perform an action on a window or a custom
// procedure (with an audit row of the attempt and the discount limit of a seller or a product),
// and whether a user may work in a branch.
//
// The working-context user 1 passes every check at once: the program has no login and always
// works as user 1, so checking that user against a suite whose user 1 has no group would lock
// everyone out.
#include <QString>

// The action asked for (AcaoPermissao).
namespace AcaoPermissao {
constexpr qint32 Abrir = 1;
constexpr qint32 Inclusao = 2;
constexpr qint32 Alteracao = 3;
constexpr qint32 Pesquisa = 4;
constexpr qint32 Exclusao = 5;
constexpr qint32 ProcedimentoOutro = 7;
} // namespace AcaoPermissao

// The text an action writes into the audit row ("" for an unknown action; the trimmed
// description for a custom procedure).
QString textoAcaoPermissao(qint32 acao, const QString &dsProcedimento);

// True when the user may go on. `resultado` is set to 0. The other arguments are described with
// the check's steps in permissions.cpp.
bool VerificaPermissaoUsuario(qint32 cdUsuario, qint32 acao, const QString &nomeForm, qint32 cdProcOutro,
                              const QString &dsProcedimento, qint16 pedeAutorizacao, qint16 tipoAutorizacao,
                              qint16 cdVendedor, double percDesconto, bool silencioso, qint32 cdProduto,
                              qint16 &resultado, bool descontoBloqueado, qint16 modoVerificacao,
                              bool ignoraPrivilegioTotal);
// The same with zero, empty or false for everything after the window's name.
bool VerificaPermissaoUsuario(qint32 cdUsuario, qint32 acao, const QString &nomeForm);

// True when the user may work in the branch (0: the working-context branch); otherwise shows
// why in the inconsistency box.
bool VerificaAcessoFilial(qint32 cdUsuario, qint32 cdFilial);

// The seller's maximum discount (FP_FUNC.PERC_DESC), 0 when empty.
double BuscaPercDescFuncionario(qint16 cdVendedor);
// How the company limits discounts (PRC_EMP.TP_CTR_PERC_DESC): 0 by seller, 1 by product.
qint16 BuscaTipoControleDesconto();
// The product's default discount in the branch (0: the working-context branch, written back
// into `cdFilial`); `valor` and `quantidade` go to the database function unchanged.
double BuscaPercDescPadraoProduto(qint32 cdProduto, qint32 &cdFilial, double valor, qint32 quantidade);

// The table expression of the product's default discount, as the look-up writes it.
QString expressaoDescPadraoProduto(qint32 cdProduto, qint32 cdFilial, double valor, qint32 quantidade);
