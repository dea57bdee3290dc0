#pragma once
// What the Prosoft export reads of the demo month. The movement's sides say where their accounts
// come from (ORIG_CONTA): the bank and the supplier of a payment, the stock and the recoverable
// taxes of a stock movement, the bank of a client receipt; a few payments carry the histories
// that steer the Prosoft lines (interest, bank charges, discounts, and one in lower case);
// client receipts get the entry types 'X' and 'T'. Beside the movement: a counterparty flag per
// movement nature (nature 12 writes no counterparty code), one per-branch link of expense and
// revenue items (branch 1), the supplier of every incoming invoice, the client and nature of every
// outgoing one, and discounts, interest and other expenses on some payable titles. The rows
// beside the movement are drawn from a random stream of their own; the movement's changes follow
// from its entry numbers, so the demo month stays the same for a seed.
#include <QSqlDatabase>
#include <QString>

namespace DemoProsoft {
constexpr int kNatureWithoutCode = 12;
constexpr int kLinkBranch = 1;
constexpr int kLinkedDebitItem = 1;   // ALUGUEL DE LOJAS -> ENERGIA ELETRICA
constexpr int kLinkedDebitTarget = 2;
constexpr int kLinkedCreditItem = 11; // RECEITA DE ALUGUEL -> JUROS RECEBIDOS
constexpr int kLinkedCreditTarget = 12;
} // namespace DemoProsoft

// Writes the rows; the text of the failure, or empty text.
QString writeDemoProsoftRows(QSqlDatabase &db, quint64 seed);
