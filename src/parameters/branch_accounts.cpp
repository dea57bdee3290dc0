#include "parameters/branch_accounts.h"

#include "common/error_road.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "platform/db/db_connection.h"
#include "platform/ui/array_grid.h"

namespace {

const QString kTable = QStringLiteral("PRC_FILIAL_CNT_CTB");

QString cell(const GridArray &grid, int row, int col)
{
    return grid.value(row, col).toString();
}

} // namespace

QList<BranchAccountCells> branchAccountRows(const GridArray &grid)
{
    QList<BranchAccountCells> rows;
    if (grid.columnCount() < 7)
        return rows;
    for (int r = 1; r <= grid.rowCount(); ++r)
        rows << BranchAccountCells{cell(grid, r, 1), cell(grid, r, 2), cell(grid, r, 3), cell(grid, r, 4), cell(grid, r, 7)};
    return rows;
}

QStringList branchAccountKinds(const GridArray &grid)
{
    QStringList kinds;
    for (int r = 1; r <= grid.rowCount(); ++r)
        if (const QString kind = cell(grid, r, 1).trimmed(); !kind.isEmpty())
            kinds << kind;
    return kinds;
}

qint16 ExcluiContasFiliais(const QStringList &branches, const std::optional<QStringList> &kinds)
{
    if (branches.isEmpty())
        return 0;
    const QString condition = branchAccountsDeleteCondition(gCdEmp, branches, kinds);
    if (condition.isEmpty())
        return -1;
    qint16 retorno = 0;
    return ExcluiRegistro(kTable, condition, retorno, false) ? -1 : 0;
}

qint16 GravaContasFiliais(const QStringList &branches, const QList<BranchAccountCells> &rows)
{
    qint16 result = -1;
    for (const QString &branch : branches) {
        for (const BranchAccountCells &row : rows) {
            if (!branchAccountRowWritten(row))
                continue;
            const InsertParts parts = branchAccountInsert(gCdEmp, branch, row);
            if (!IncluiRegistro(kTable, parts.columns, parts.values, false, false, QString())) {
                result = 0;
                break;
            }
        }
    }
    return result;
}

bool ReplicaContasFiliais(int origin, const QStringList &destinations, qint32 costCentre)
{
    if (destinations.isEmpty())
        return false;
    try {
        // The codes are checked before the transaction opens: a bad code writes nothing.
        QList<int> codes;
        for (const QString &d : destinations)
            codes << checkedWholeNumber(d).toInt();
        gConexao->beginTrans();
        if (ExcluiContasFiliais(destinations) == 0) {
            gConexao->rollbackTrans();
            return false;
        }
        for (int destination : codes) {
            gSQL = branchAccountsCopyStatement(gCdEmp, origin, destination, costCentre);
            gConexao->execute(gSQL);
        }
        gConexao->commitTrans();
        return true;
    } catch (const RunTimeError &error) {
        bool connection = false;
        TrataErro(error, true, false, true, connection, false, QString());
        return false;
    }
}
