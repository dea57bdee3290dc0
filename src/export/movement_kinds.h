#pragma once
// The movement kinds (TipoMovimento, CD_MOVIMENTO 1 to 28) that the generation writes into the
// work table, the lists the export window offers, and the rules bound to particular kinds.
#include <QList>
#include <QString>
#include <QtGlobal>

struct MovementKind {
    qint32 code;
    QString text;
};

namespace MovementKinds {

constexpr qint32 Vendas = 2;        // "MOVIMENTO DE VENDAS"
constexpr qint32 CartaoDiversos = 4; // "RECBTO DIVERSOS - CARTAO", searched with kind 2
constexpr qint32 PagamentoFornecedor = 16;
constexpr qint32 RecebimentoDuplicata = 18;

// The 28 kinds in list order; the list the window offers before any generation.
const QList<MovementKind> &fixedTable();
// The seven kinds offered by "Somente Fechamento de Caixa".
const QList<MovementKind> &cashClosingList();
// The sixteen kinds offered by "Somente Movimentação Financeira" (each text but the last ends
// with a blank, as the window has them).
const QList<MovementKind> &financialList();

// Codes kept in the list of generated kinds when a mode box is ticked.
const QList<qint32> &cashClosingGroup();
const QList<qint32> &financialGroup();

// The linked kinds ticked at the start of a search: for every ticked kind 2 the first item of
// kind 4 is ticked too, unless every kind is ticked by "Marcar todos os movimentos para
// pesquisa". Nothing is unticked. `codes` and `ticked` are parallel, in list order; gives the
// new ticks.
QList<bool> withLinkedKinds(const QList<qint32> &codes, const QList<bool> &ticked, bool todosMovimentos);

} // namespace MovementKinds
