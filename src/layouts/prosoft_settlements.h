#pragma once
// The "LC1" lines of the Prosoft file's last two passes: supplier payments and client receipts.
#include "layouts/prosoft_record.h"

class Recordset;

namespace Prosoft {

// The history prefixes that steer the payment lines, compared letter for letter with the
// beginning of the cleaned history.
inline QString prefixoPagamento() { return QStringLiteral("PAGTO FORNECEDOR"); }
inline QString prefixoDesconto() { return QStringLiteral("DESCONTOS OBTIDOS"); }
inline QString prefixoDespesaBancaria() { return QStringLiteral("DESPESAS BANCARIAS"); }
inline QString prefixoJuros() { return QStringLiteral("JUROS S/ DUPL."); }

// GravarPagamentosProsoft: pass 2 (kind 16, by date, duplicate and order class). One line per
// debit row and per discount credit row, its accounts taken from the registers of bank, supplier,
// discount, bank charges and debit rows; the supplier's line grossed up by the title's other
// expenses and interest less its discount, the supplier's code as counterparty.
void GravarPagamentosProsoft(const Recordset &rs, PassOutput &out);

// GravarRecebimentosProsoft: pass 3 (kind 18, by document, debits first). One line per credit
// row, debiting the accounts of the latest debit row; no counterparty code.
void GravarRecebimentosProsoft(const Recordset &rs, PassOutput &out);

} // namespace Prosoft
