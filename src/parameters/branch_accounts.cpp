/*
 * Reads and writes the accounting accounts kept per branch and kind in PRC_FILIAL_CNT_CTB.
 * CarregaContasFilial fills a 1-based grid array from one read that also fingerprints the rows a
 * save will replace, and branchAccountsRows describes those rows with the PRC_FILIAL rows locked
 * first. branchAccountRows and branchAccountKinds read the grid back; ExcluiContasFiliais and
 * GravaContasFiliais delete and insert the rows, and ReplicaContasFiliais copies one branch's rows
 * to others inside one locked write. Grid columns are 1 kind, 2 reduced, 3 analytic, 4 and 5 cost
 * centre reduced code and description, 6 branch, 7 cost centre internal code.
 */
#include "parameters/branch_accounts.h"

#include "common/error_road.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "platform/db/db_connection.h"
#include "platform/ui/array_grid.h"
#include "parameters/party_lists.h"
#include "parameters/save_dispatcher.h"
#include "common/message_boxes.h"

#include <QSet>

namespace {

const QString kTable = QStringLiteral("PRC_FILIAL_CNT_CTB");

QString cell(const GridArray &grid, int row, int col)
{
    return grid.value(row, col).toString();
}

} // namespace

// A grid with fewer than 7 columns gives no rows. Each row gives kind, reduced, analytic, cost
// centre reduced code and internal code (columns 1 to 4 and 7); columns 5 and 6 are not read.
QList<BranchAccountCells> branchAccountRows(const GridArray &grid)
{
    QList<BranchAccountCells> rows;
    if (grid.columnCount() < 7)
        return rows;
    for (int r = 1; r <= grid.rowCount(); ++r)
        rows << BranchAccountCells{cell(grid, r, 1), cell(grid, r, 2), cell(grid, r, 3), cell(grid, r, 4), cell(grid, r, 7)};
    return rows;
}

// Only rows whose trimmed kind text is not empty count: kind cells "0", "", "3" give {"0", "3"}.
QStringList branchAccountKinds(const GridArray &grid)
{
    QStringList kinds;
    for (int r = 1; r <= grid.rowCount(); ++r)
        if (const QString kind = cell(grid, r, 1).trimmed(); !kind.isEmpty())
            kinds << kind;
    return kinds;
}

// No branch returns 0 without touching the table; an empty condition returns -1. Otherwise the
// result is -1 when ExcluiRegistro returns true and 0 when it returns false.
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

// Returns -1 unless an insert fails, which sets 0. The break ends only the current branch's rows,
// so later branches are still written.
qint16 GravaContasFiliais(const QStringList &branches, const QList<BranchAccountCells> &rows)
{
    qint16 result = -1;
    for (const QString &branch : branches) {
        for (const BranchAccountCells &row : rows) {
            // Rows that branchAccountRowWritten rejects get no insert.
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

bool ReplicaContasFiliais(int origin, const QStringList &destinations, qint32 costCentre,
                          const std::function<void(const QString &)> &showLockWait)
{
    if (destinations.isEmpty())
        return false;
    bool begun = false;
    try {
        // The codes are checked before the transaction opens: a bad code writes nothing.
        QList<int> codes;
        for (const QString &d : destinations)
            codes << checkedWholeNumber(d).toInt();
        // As a page save of those branches locks them: their own rows first, then their accounts.
        LoadedRows rows = rowsToLock(kTable, branchAccountsLockCondition(destinations), QStringLiteral("CD_FILIAL, TP_CNT_CTB"));
        // The destinations' PRC_FILIAL rows join the lock list, the same set a page save of those
        // branches takes.
        rows.alsoLocked << branchRowsLockedFirst(destinations);
        bool unchanged = true;
        bool copied = false;
        // From here a wait that runs out is the copy's.
        begun = true;
        runParameterWrite(rows, unchanged, showLockWait, [&] {
            // Every row of the destinations is deleted before the copy, so the copy replaces them;
            // a 0 from the delete undoes the transaction and leaves copied false.
            if (ExcluiContasFiliais(destinations) == 0) {
                gConexao->rollbackTrans();
                return;
            }
            for (int destination : codes) {
                // One statement per destination copies the origin's rows with the given cost
                // centre, using the codes checked before the transaction opened.
                gSQL = branchAccountsCopyStatement(gCdEmp, origin, destination, costCentre);
                gConexao->execute(gSQL);
            }
            // Commit comes only after every destination is copied, so either all destinations
            // change or none.
            gConexao->commitTrans();
            copied = true;
        });
        return copied;
    } catch (const RunTimeError &error) {
        // Another clerk's rows: undone, and said in the clerk's words.
        if (const QString told = begun ? otherClerksWriteFailure(error) : QString(); !told.isEmpty()) {
            MsgAdvertencia(told);
            return false;
        }
        // Errors that are not another clerk's rows, or that are thrown before the write began, go
        // to TrataErro; the copy then reports false.
        bool connection = false;
        TrataErro(error, true, false, true, connection, false, QString());
        return false;
    }
}

// Built once; the position equals the kind, from "00 - CONTA CAIXA" at index 0 to "61 -
// RECEBIMENTOS DE TERCEIROS" at index 61.
const QStringList &branchAccountKindTexts()
{
    static const QStringList texts{
        QStringLiteral("00 - CONTA CAIXA"),
        QStringLiteral("01 - CONTA TRANSITORIA DE NUMERARIOS"),
        QStringLiteral("02 - CHEQUES A PRAZO"),
        QStringLiteral("03 - CHEQUES A VISTA"),
        QStringLiteral("04 - DUPLICATAS A RECEBER"),
        QStringLiteral("05 - DIF.MOV.SISTEMA A MENOR"),
        QStringLiteral("06 - ENVIO DE NUMER. A MENOR"),
        QStringLiteral("07 - ENVIO DE NUMER. A MAIOR"),
        QStringLiteral("08 - FUNDO FIXO DE CAIXA"),
        QStringLiteral("09 - COMISSÃO DE OPERADORA DE CARTÃO"),
        QStringLiteral("10 - DIF.MOV.SISTEMA A MAIOR"),
        QStringLiteral("11 - DEVOLUÇÃO DE VENDAS"),
        QStringLiteral("12 - VALORES DE CONVÊNIO SEM CADASTRO"),
        QStringLiteral("13 - MOVIMENTO DE VENDAS"),
        QStringLiteral("14 - TRANSF. DINH.P/MATRIZ"),
        QStringLiteral("15 - TRANSF. CHEQUES A VISTA.P/MATRIZ"),
        QStringLiteral("16 - JUROS DUPLICATA PAGA EM ATRASO"),
        QStringLiteral("17 - DESCONTOS OBTIDOS PAG.DUPLICATA"),
        QStringLiteral("18 - CHEQUES DEVOLVIDOS"),
        QStringLiteral("19 - CHEQUES DEVOLVIDOS - EMPRESA COBRANÇA"),
        QStringLiteral("20 - CHEQUES DEVOLVIDOS - TESOURARIA"),
        QStringLiteral("21 - DESCONTOS CONCEDIDOS"),
        QStringLiteral("22 - GLOSAS"),
        QStringLiteral("23 - GLOSA DE CONVÊNIOS A TRATAR"),
        QStringLiteral("24 - JUROS DUPLICATA RECEBIDA EM ATRASO"),
        QStringLiteral("25 - AJUSTE DE CAIXA"),
        QStringLiteral("26 - AJUSTE DE CHEQUE EFETUADO TESOURARIA"),
        QStringLiteral("27 - TAXAS BANCARIAS DE PAGAMENTO DUPLICATA"),
        QStringLiteral("28 - DEVOLUÇÃO DE COMPRAS DE MERCADORIAS"),
        QStringLiteral("29 - CHEQUES DEVOLVIDOS - JUROS"),
        QStringLiteral("30 - CHEQUES RECEBIDOS TESOURARIA"),
        QStringLiteral("31 - MOVIMENTO DE ESTOQUE PARA REVENDA CUSTO"),
        QStringLiteral("32 - MOVIMENTO DE ESTOQUE PARA REVENDA"),
        QStringLiteral("33 - ICMS S/COMPRAS (RECUPERAR)"),
        QStringLiteral("34 - ICMS SUBST. TRIBUTARIA A RECOLHER"),
        QStringLiteral("35 - COFINS S/COMPRAS (RECUPERAR)"),
        QStringLiteral("36 - PIS S/COMPRAS (RECUPERAR)"),
        QStringLiteral("37 - ICMS S/FRETES DE COMPRAS"),
        QStringLiteral("38 - DEVOLUÇÃO DE COMPRAS"),
        QStringLiteral("39 - ICMS A RECOLHER"),
        QStringLiteral("40 - COFINS A RECOLHER"),
        QStringLiteral("41 - PIS A RECOLHER"),
        QStringLiteral("42 - TRANSFERENCIA ENTRE FILIAIS"),
        QStringLiteral("43 - BONIFICAÇÕES RECEBIDAS"),
        QStringLiteral("44 - RECBTO CREDIARIO CHEQUE A VISTA"),
        QStringLiteral("45 - RECBTO CREDIARIO CHEQUE A PRAZO"),
        QStringLiteral("46 - MOVIMENTO ESTOQUE CONSUMO"),
        QStringLiteral("47 - PIS S/VENDAS"),
        QStringLiteral("48 - COFINS S/VENDAS"),
        QStringLiteral("49 - ICMS S/VENDAS"),
        QStringLiteral("50 - MATERIAL PARA USO E CONSUMO"),
        QStringLiteral("51 - VALE COMPRA"),
        QStringLiteral("52 - RECARGA N FISCAL"),
        QStringLiteral("53 - MOVIMENTO DE VENDAS - SERVIÇO"),
        QStringLiteral("54 - TROCO FACIL"),
        QStringLiteral("55 - RECBTO CREDIARIO CARTAO"),
        QStringLiteral("56 - ADIANTAMENTOS"),
        QStringLiteral("57 - DEPÓSITO BANCÁRIO"),
        QStringLiteral("58 - PIX"),
        QStringLiteral("59 - TRANSF. BANCÁRIA/CARTEIRA DIGITAL"),
        QStringLiteral("60 - CASHBACK, CRED. VIRTUAL"),
        QStringLiteral("61 - RECEBIMENTOS DE TERCEIROS"),
    };
    return texts;
}

// Pads with zeros to six digits: 42 gives "000042"; longer codes are not cut.
QString sixDigitCode(qint64 code)
{
    return QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0'));
}

// Reads the five compared fields of the branches' rows, ordered by branch, kind and account, and
// locks them in branch and kind order.
LoadedRows branchAccountsRows(const QStringList &branches)
{
    LoadedRows rows = tableRows(kTable, QStringLiteral("CD_FILIAL, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED, CD_CENTRO_CTB"),
                                branchAccountsLockCondition(branches), QStringLiteral("CD_FILIAL, TP_CNT_CTB, CD_CTB_CNT"));
    rows.lockOrder = QStringLiteral("CD_FILIAL, TP_CNT_CTB");
    // The branches' own rows, locked first: two saves of one branch take turns even when the
    // branch has no account row yet to lock (or gets one meanwhile), so that neither reads the
    // other's uncommitted kinds as its own, nor keeps rows inserted beside its save as loaded.
    rows.alsoLocked << branchRowsLockedFirst(branches);
    return rows;
}

bool CarregaContasFilial(GridArray &array, int branch, bool withoutAccount, LoadedRows *loaded,
                         const std::optional<QStringList> &replaced)
{
    // The array and the loaded rows are reset first, so a failed read leaves neither holding
    // earlier contents.
    array.clear();
    if (loaded)
        *loaded = LoadedRows();
    // The grid's rows and the rows its save replaces (every branch selected) come from one read,
    // so one snapshot: the grid never shows rows newer or older than what the save compares with.
    // (Two reads would let another clerk's two saves between and around them pass unseen: the
    // rows compared back as they were, the grid showing the save in between.)
    const QStringList replacedBranches = replaced.value_or(QStringList{QString::number(branch)});
    LoadedRows rows = branchAccountsRows(replacedBranches);
    QStringList readBranches;
    for (const QString &code : replacedBranches)
        readBranches << checkedWholeNumber(code);
    // The read covers the replaced branches plus the shown branch: branch 3 with replaced {"3",
    // "5"} reads IN (3,5,3).
    readBranches << QString::number(branch);
    Recordset rs;
    const bool found = AbreRecordset(rs,
                       QStringLiteral("PRC_FILIAL_CNT_CTB P LEFT JOIN CTB_CENTRO_CUSTO C ON C.CD_EMP = P.CD_EMP"
                                      " AND C.CD_CENTRO_CTB = P.CD_CENTRO_CTB"),
                       // The fields the save compares first, as branchAccountsRows reads them again.
                       QStringLiteral("P.CD_FILIAL, P.TP_CNT_CTB, P.CD_CTB_CNT, P.CD_CTB_CNT_RED, P.CD_CENTRO_CTB,"
                                      " C.CD_CENTRO_CTB_REDU, C.DS_CENTRO_CTB"),
                       QStringLiteral("P.CD_EMP = %1 AND P.CD_FILIAL IN (%2)").arg(gCdEmp).arg(readBranches.join(QLatin1Char(','))),
                       QStringLiteral("P.CD_FILIAL, P.TP_CNT_CTB, P.CD_CTB_CNT"), false, false, QString(), false);
    // A read that found nothing without failing goes on and shows every kind as unmapped.
    if (!found && lastRecordsetOpenFailed())
        return false;
    if (loaded) {
        QSet<qint64> replacedCodes;
        for (const QString &code : replacedBranches)
            replacedCodes.insert(code.toLongLong());
        // Only rows of the replaced branches enter the fingerprint, so the shown branch's rows
        // count only when it is one of them.
        rows.fingerprint = loadedRowsFingerprint(rs, loadedRowsFieldCount(rows), [&](int row) {
            return replacedCodes.contains(rs.valueAt(row, 0).toLongLong());
        });
        *loaded = rows;
    }
    // The shown branch's rows, walking up by kind.
    QList<int> shown;
    // Indices of the shown branch's rows, already ascending by kind because of the ORDER BY.
    for (int r = 0; found && r < rs.recordCount(); ++r)
        if (rs.valueAt(r, 0).toLongLong() == branch)
            shown << r;
    // An array too small for every kind is left empty, and the result is still true; the loaded
    // rows are still set.
    if (array.rowCount() < kHighestBranchAccountKind + 1 || array.columnCount() < 7)
        return true;
    const int count = int(shown.size());
    int next = 0;  // the next of the branch's rows, both walking up by kind
    int packed = 0;
    // Merge walk: for each kind, next skips rows of lower kinds; the kind is mapped when the row
    // there has that kind. Shown kinds 2 and 5 make kinds 2 and 5 mapped and the rest unmapped.
    for (int kind = 0; kind <= kHighestBranchAccountKind; ++kind) {
        while (next < count && rs.valueAt(shown[next], 1).toInt() < kind)
            ++next;
        const bool mapped = next < count && rs.valueAt(shown[next], 1).toInt() == kind;
        // Unmapped kinds are packed from row 1 with only the kind written: with kinds 0 to 3 and
        // only 1 mapped, rows 1, 2, 3 get 0, 2, 3.
        if (withoutAccount) {
            if (!mapped)
                array.setValue(++packed, 1, QString::number(kind));
            continue;
        }
        // Every kind has its own row, kind + 1: kind 0 sits in row 1.
        const int row = kind + 1;
        array.setValue(row, 1, QString::number(kind));
        if (!mapped)
            continue;
        const int at = shown[next];
        const QString reduced = rs.valueAt(at, 3).toString();
        // A reduced code whose leading number is 0 shows as empty; a NULL analytic account shows
        // as "0".
        array.setValue(row, 2, leadingNumber(reduced) == 0 ? QString() : reduced);
        const QVariant analytic = rs.valueAt(at, 2);
        array.setValue(row, 3, analytic.isNull() ? QStringLiteral("0") : analytic.toString());
        array.setValue(row, 6, rs.valueAt(at, 0).toString());
        // Cost centre cells are filled only when the row names a nonzero centre; column 4 gets the
        // joined reduced code padded to six digits.
        if (rs.valueAt(at, 4).toLongLong() != 0) {
            array.setValue(row, 4, sixDigitCode(rs.valueAt(at, 5).toLongLong()));
            array.setValue(row, 5, rs.valueAt(at, 6).toString());
            array.setValue(row, 7, rs.valueAt(at, 4).toString());
        }
    }
    return true;
}

// Only centres with CNT_LANCTO = 1 match. When none is found, found stays false, and readFailed
// tells a failed read apart from no match; otherwise the first row fills the result.
CostCentre findCostCentre(qint64 reducedCode)
{
    CostCentre centre;
    Recordset rs;
    if (!AbreRecordset(rs, QStringLiteral("CTB_CENTRO_CUSTO"),
                       QStringLiteral("CD_CENTRO_CTB, DS_CENTRO_CTB, CD_CENTRO_CTB_REDU"),
                       QStringLiteral("CD_EMP = %1 AND CNT_LANCTO = 1 AND CD_CENTRO_CTB_REDU = %2").arg(gCdEmp).arg(reducedCode),
                       QString(), false, false, QString(), false)) {
        centre.readFailed = lastRecordsetOpenFailed();
        return centre;
    }
    centre.found = true;
    centre.internalCode = rs.value(0).toInt();
    centre.description = rs.value(1).toString();
    centre.reducedCode = rs.value(2).toString();
    return centre;
}

// The internal code is checked as a whole number before it goes into the condition text.
QString costCentreReducedCode(const QString &internalCode)
{
    return BuscaValorCampo(QStringLiteral("CTB_CENTRO_CUSTO"), QStringLiteral("CD_CENTRO_CTB_REDU"),
                           QStringLiteral("CD_EMP = %1 AND CD_CENTRO_CTB = %2").arg(gCdEmp).arg(checkedWholeNumber(internalCode)),
                           false, false)
        .toString();
}

// No branch gives "1 = 0", which matches no row; otherwise each code is checked as a whole number.
QString branchRowsCondition(const QStringList &branches)
{
    if (branches.isEmpty())
        return QStringLiteral("1 = 0");
    QStringList codes;
    for (const QString &code : branches)
        codes << checkedWholeNumber(code);
    return QStringLiteral("CD_EMP = %1 AND CD_FILIAL IN (%2)").arg(gCdEmp).arg(codes.join(QLatin1Char(',')));
}

// The PRC_FILIAL rows of the branches, locked in branch order.
LoadedRows::Also branchRowsLockedFirst(const QStringList &branches)
{
    return {QStringLiteral("PRC_FILIAL"), branchRowsCondition(branches), QStringLiteral("CD_FILIAL")};
}

QString branchAccountsLockCondition(const QStringList &branches)
{
    // No branch: the save deletes nothing, and no back end takes an empty list.
    if (branches.isEmpty())
        return QStringLiteral("1 = 0");
    // Without kinds the delete condition covers every kind of the branches, so the lock takes
    // every row a save deletes.
    return branchAccountsDeleteCondition(gCdEmp, branches, std::nullopt);
}
