#pragma once
// Statement pieces of the parameters window's saves, built from what the user typed. Values that
// a statement writes as numbers pass checkedWholeNumber; texts pass sqlTextLiteral. Nothing else
// typed reaches a statement.
#include <QString>
#include <QStringList>
#include <optional>

// `text` without its surrounding blanks when it holds digits only (at most nine, so the value fits
// the integer columns); anything else, an empty text included, raises error 13 (type mismatch).
QString checkedWholeNumber(const QString &text);

// A reduced account as typed: blank, or digits only, at most nine of them (surrounding blanks
// aside).
bool isReducedAccountText(const QString &text);
// The refusal of a typed reduced account that is not one; `where` names the cell or the box.
QString msgContaReduzidaInvalida(const QString &where, const QString &typed);

// The delete condition of the branch-account rows of `company` for `branches` (branch codes as
// the list gives them). With `kinds` the delete names only those kinds, so that rows of kinds the
// grid did not show survive; an empty set of kinds deletes nothing and gives an empty text. Raises
// error 13 for a code or kind that is not a whole number. `branches` must not be empty.
QString branchAccountsDeleteCondition(int company, const QStringList &branches,
                                      const std::optional<QStringList> &kinds = std::nullopt);

// One row of the branch-accounts grid as the save reads it.
struct BranchAccountCells {
    QString kind;            // "Tipo"
    QString reduced;         // "Reduzida"
    QString analytic;        // "Conta Analitica"
    QString centreCode;      // "Código": the cost centre's reduced code
    QString centreInternal;  // "CdCentroCusto"
};

// Whether the row is written: its reduced account holds a whole number above 0. Blanks or 0 skip
// the row; any other text raises error 13.
bool branchAccountRowWritten(const BranchAccountCells &row);

// Columns and values of the insert of `row` for `branch`; the cost centre is left out when the
// row has none (code 0 or empty, or no internal code). Raises error 13 for a number cell that is
// not a whole number.
struct InsertParts {
    QStringList columns;
    QStringList values;
};
InsertParts branchAccountInsert(int company, const QString &branch, const BranchAccountCells &row);

// The copy of the origin branch's rows of `company` to `destination`, by column position, every
// row with `costCentre` as its cost centre.
QString branchAccountsCopyStatement(int company, int origin, int destination, qint32 costCentre);
