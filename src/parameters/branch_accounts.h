#pragma once
// The saves of the branch-account table PRC_FILIAL_CNT_CTB: the delete and the inserts of the
// page save (inside the save road's transaction) and the copy of one branch's rows to others
// (a transaction of its own). No widget: the window hands over its selections and grid rows.
#include "parameters/loaded_rows.h"
#include "parameters/parameter_statements.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class GridArray;

// The grid's rows as the save reads them: columns 1 (kind), 2 (reduced), 3 (analytic),
// 4 (cost centre's code) and 7 (its internal code), rows 1 to the last.
QList<BranchAccountCells> branchAccountRows(const GridArray &grid);

// The kinds listed in the grid (column 1 not blank), as a save limited to them names them.
QStringList branchAccountKinds(const GridArray &grid);

// Deletes the working company's rows of `branches` through the shared delete routine; with
// `kinds`, only those kinds (a grid loaded by the "without account" filter). -1 when the delete
// ran (or had no kind to name), 0 with no branch, before any statement. Errors are raised.
qint16 ExcluiContasFiliais(const QStringList &branches, const std::optional<QStringList> &kinds = std::nullopt);

// Inserts the written rows (reduced account above 0) for every branch, through the shared insert
// routine. -1 when every insert ran. Errors, a number cell that is not a whole number included,
// are raised.
qint16 GravaContasFiliais(const QStringList &branches, const QList<BranchAccountCells> &rows);

// Replaces every row of the destinations by the origin's rows of the working company, each with
// `costCentre`, in one transaction on gConexao: the delete through the shared routine, one insert
// by selection per destination sent to the connection directly, on the window's write road
// (runParameterWrite): the destinations' own rows and their accounts are locked first, waiting for
// another session's as a page save does (showLockWait, when given, shows the notice while a
// statement waits and an empty text after); a wait that runs out or a key another clerk holds
// undoes the copy and ends with that clerk's message (otherClerksWriteFailure). True when
// committed; on another error the transaction is undone, the error dialog shown (cancel only) and
// the result is false.
bool ReplicaContasFiliais(int origin, const QStringList &destinations, qint32 costCentre,
                          const std::function<void(const QString &)> &showLockWait = {});

// ---- the page's grid -------------------------------------------------------------------------

// The 62 branch account kinds: kind k's text is branchAccountKindTexts()[k].
const QStringList &branchAccountKindTexts();
constexpr int kHighestBranchAccountKind = 61;

// Loads the working company's rows of `branch` into `array` (100 rows by 7, emptied first): with
// `withoutAccount` false row k+1 holds kind k with its accounts and cost centre; with it true only
// the kinds the branch has no row of, packed from row 1, column 1 alone. Rows of a kind outside 0
// to 61, and a second row of one kind, are passed over. Errors of the read are handled by
// AbreRecordset; false when the read failed (the array then stays empty: it shows nothing stored).
// `loaded`, when given, receives the stored rows of the branches a save of the grid replaces
// (`replaced`, the branches selected, none at all included; not given: `branch` alone), read in
// the grid's own statement (branchAccountsRows' fields first), for the save to compare; it stays
// empty when the read failed.
bool CarregaContasFilial(GridArray &array, int branch, bool withoutAccount, LoadedRows *loaded = nullptr,
                         const std::optional<QStringList> &replaced = std::nullopt);

// Every stored row of `branches`: the rows a page save of those branches replaces, which it locks
// (branchAccountsLockCondition) and compares with their read at the load. No fingerprint.
LoadedRows branchAccountsRows(const QStringList &branches);

// The rows a page save of `branches` replaces, every kind: those it locks before it compares (none
// without a branch).
QString branchAccountsLockCondition(const QStringList &branches);
// The branches' own rows (PRC_FILIAL), which every write of their accounts locks first.
QString branchRowsCondition(const QStringList &branches);
// Those rows as a write locks them before its own: every write of a branch's rows (its accounts,
// cash account, cash closing's cost centres, the copy between branches, the export-date locks)
// takes them first, in the branches' order.
LoadedRows::Also branchRowsLockedFirst(const QStringList &branches);

// A cost centre that receives entries, found by its reduced code.
struct CostCentre {
    bool found = false;
    bool readFailed = false;   // the read failed: whether there is one is not known
    qint32 internalCode = 0;   // CD_CENTRO_CTB
    QString description;       // DS_CENTRO_CTB
    QString reducedCode;       // CD_CENTRO_CTB_REDU as stored
};
CostCentre findCostCentre(qint64 reducedCode);
// What a cost-centre code box says when its read failed.
inline QString msgLeituraCentroCustoFalhou()
{
    return QStringLiteral("Não foi possível ler o centro de custo no banco de dados.");
}

// The reduced code of the working company's cost centre with internal code `internalCode` (any
// cost centre), empty when there is none.
QString costCentreReducedCode(const QString &internalCode);

// A cost-centre code as the grid and the boxes show it: six digits with leading zeros.
QString sixDigitCode(qint64 code);
