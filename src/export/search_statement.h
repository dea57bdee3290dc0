#pragma once
// The statement of the review-grid search: the forty fields of the work table's rows for the
// ticked branches and kinds and the period, with the value, title and document filter, ordered
// by kind and entry number, an entry's rows by branch and side. Written in the SQL Server dialect,
// as the program's statements are.
#include "export/value_filter.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The codes of the ticked items in list order joined by commas: "1,2,3", or "(1,2,3)" with
// parentheses; empty when none is ticked.
QString joinCodes(const QList<qint32> &codes, bool parentheses);

struct SearchSelection {
    QList<qint32> filiais;      // CD_FILIAL of the ticked branches, in list order
    QList<qint32> movimentos;   // CD_MOVIMENTO of the ticked kinds (linked kinds already ticked)
    QString dataInicialLiteral; // the start date as a date literal of the connection's dialect
    QString dataFinalLiteral;   // the end date, the same way (no time, not moved to day's end)
    qint32 cdGrpEcon = 0;       // the chosen economic group; above 0 restricts the group join
};

// The messages of the search's checks.
inline QString msgInformeFilial() { return QStringLiteral("Informe no minimo uma filial."); }
inline QString msgEscolhaMovimentacao() { return QStringLiteral("Escolha uma movimentacao para iniciar a pesquisa"); }
// A search whose read failed: the period's rows are not known, which is no empty period.
inline QString msgLeituraLancamentosFalhou()
{
    return QStringLiteral("Não foi possível ler os lançamentos no banco de dados. A pesquisa não foi concluída.");
}
// The check before a search: the message to show as a warning, or empty when it may run.
QString searchSelectionMessage(const SearchSelection &selection);

// The select list: the forty fields in order, each an expression of its own.
const QStringList &searchSelectExpressions();

// The work table joined to its branches and, for a group above 0, to that group's branches only
// (a branch in two groups is read once).
QString workTableFromClause(qint32 cdGrpEcon);

// FROM with the joins and the two OUTER APPLY counts behind TIT_PARCELADO. With a group above 0
// the branch-to-group join keeps that group's link only, so a branch in two groups is read once.
QString searchFromClause(qint32 cdGrpEcon);

struct SearchStatement {
    QString text;
    FilterProblem problem = FilterProblem::None;
    bool ok() const { return problem == FilterProblem::None; }
};

// The whole statement; refused (empty text) when a filter box cannot be written.
SearchStatement buildSearchStatement(const SearchSelection &selection, const FilterBoxes &boxes,
                                     const RegionalSettings &rs = Regional::current());
