/*
 * Holds the database work behind two parameter pages, with no widgets. The first page pairs each
 * branch with the plan item that stands for its cash account in kCashTable. The second stores one
 * cost centre per branch for each cash-closing item in kCentreTable. The box look-ups tidy what
 * was typed and fetch the label to show beside it. Saves and deletes first turn every box into a
 * checked code, so a bad box throws before any statement runs; they then delete the stored rows
 * and insert the new ones. The LoadedRows builders name the rows a save will touch and put the
 * branch's own row first.
 */
#include "parameters/cash_accounts.h"

#include "common/error_road.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "common/message_boxes.h"
#include "common/permissions.h"
#include "common/sql_routines.h"
#include "parameters/branch_accounts.h"
#include "parameters/parameter_statements.h"
#include "parameters/party_account_rows.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/text/vb_format.h"
#include "platform/ui/array_grid.h"
#include "platform/ui/flex_grid.h"

namespace {

// Both tables are named once, so the save, the delete, the list and the lock builders all address
// the same table.
const QString kCashTable = QStringLiteral("PRC_FILIAL_GLB_DESP_REC_PARAM");
const QString kCentreTable = QStringLiteral("PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO");

// The leading whole number of a box (digits before anything else, blanks around ignored); 0 for
// none. Nothing is read beyond nine digits.
std::optional<qint64> leadingNumber(const QString &text)
{
    // Example: " 012abc " is trimmed, three digits are counted, and 12 comes back; "abc" gives 0.
    const QString t = text.trimmed();
    qsizetype digits = 0;
    // Only ASCII digits are counted, because QChar::isDigit also accepts decimal digits of other
    // scripts.
    while (digits < t.size() && t.at(digits).isDigit() && t.at(digits).unicode() < 128)
        ++digits;
    // Ten digits or more give nullopt, which the callers treat like 0. At most nine digits means a
    // code stays below 1,000,000,000, so the qint32 casts in consultaFilialCaixa cannot overflow.
    if (digits > 9)
        return std::nullopt;
    return digits == 0 ? 0 : t.left(digits).toLongLong();
}

// "account - description", empty when either is missing.
QString accountText(const Recordset &rs)
{
    // Either field being null leaves the label blank, rather than showing something like " -
    // description".
    if (rs.isNull(QStringLiteral("NR_CNT")) || rs.isNull(QStringLiteral("DS_DESP_REC")))
        return QString();
    return rs.field(QStringLiteral("NR_CNT")).text() + QStringLiteral(" - ") + rs.field(QStringLiteral("DS_DESP_REC")).text();
}

// A box of the page as its statements write it: a code above 0. An empty box, 0 or a text that
// is no whole number stops the save or delete before any statement, with the message that says
// which box to fill.
QString filledCode(const QString &box, const QString &missing)
{
    // "000" parses to 0 and is refused like an empty box. The first failing box decides which
    // message is thrown.
    if (box.trimmed().isEmpty() || !isReducedAccountText(box) || box.trimmed().toLongLong() == 0)
        throw RunTimeError(ERRO_DADOS_USUARIO, individualSaveSource(), missing);
    // The statements use checkedWholeNumber's text, not the box as typed.
    return checkedWholeNumber(box);
}

// The branch and item codes, already checked, ready to be placed in a statement.
struct CashPair {
    QString branch;
    QString item;
};

// The branch is checked first, because braced initialisers are evaluated left to right. With both
// boxes empty, the branch message is the one shown.
CashPair filledCashPair(const QString &branchBox, const QString &itemBox)
{
    return {filledCode(branchBox, QStringLiteral("Informe o código da filial.")),
            filledCode(itemBox, QStringLiteral("Informe o código da conta."))};
}

// The save and the delete both use this key, with TP_LANC fixed at 0 as the insert writes it. The
// delete therefore matches exactly the row the insert creates.
QString cashPairCondition(const CashPair &pair)
{
    return QStringLiteral("CD_EMP = %1 AND CD_FILIAL = %2 AND CD_DESP_REC = %3 AND TP_LANC = 0")
        .arg(gCdEmp)
        .arg(pair.branch, pair.item);
}

QString cell(const GridArray &items, int row, int col)
{
    return items.value(row, col).toString();
}

} // namespace

// ---- page "Contas contábeis" ---------------------------------------------------------------------

BranchBox consultaFilialCaixa(const BranchBox &box)
{
    // Example: "7" becomes "007" with that branch's name. If the user may not enter branch 7, the
    // working branch, say 12, is tried as "012". If that is refused too, the box ends as "12".
    BranchBox result = box;
    // An empty box becomes "0", and the first pass of the loop then returns it untouched.
    if (result.text.trimmed().isEmpty())
        result.text = QStringLiteral("0");
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<qint64> code = leadingNumber(result.text);
        // A code of 0, or one too long to read, stops the look-up and leaves the label as it came
        // in.
        if (!code || *code == 0)
            return result;
        // rightJustified does not truncate, so 1234 stays "1234".
        result.text = QString::number(*code).rightJustified(3, QLatin1Char('0'));
        // The label is set before the access check, so a refused branch's name is replaced on the
        // second pass.
        result.label = BuscaDadosFilial(1, qint32(*code));
        if (VerificaAcessoFilial(gCdUsuario, qint32(*code)))
            return result;
        result.text = QString::number(gCdFilial);
    }
    return result;
}

bool consultaItemCaixa(ItemBox &box)
{
    // A text Vb::isNumeric rejects becomes "0". That "0" then returns true below, so an unreadable
    // box is accepted as empty.
    if (!Vb::isNumeric(box.text))
        box.text = QStringLiteral("0");
    const std::optional<qint64> code = leadingNumber(box.text);
    // A code of 0 leaves the label unchanged and counts as success.
    if (!code || *code == 0)
        return true;
    Recordset rs;
    const QString condition = QStringLiteral("CD_EMP = %1 AND CD_DESP_REC = %2").arg(gCdEmp).arg(*code);
    if (!AbreRecordset(rs, QStringLiteral("GLB_DESP_REC"), QStringLiteral("CD_DESP_REC, NR_CNT, DS_DESP_REC"), condition,
                       QString(), false, false, QString(), false)) {
        // A failed open is told apart from an empty result. Only the empty result gets the
        // not-found message; both return false.
        if (!lastRecordsetOpenFailed())
            MsgRegistroNaoLocalizado();
        return false;
    }
    // Example: item 42 is shown as "000042".
    box.text = QString::number(rs.value(QStringLiteral("CD_DESP_REC")).toLongLong()).rightJustified(6, QLatin1Char('0'));
    box.label = accountText(rs);
    return true;
}

qint16 GravaContaCaixaFilial(const QString &branchBox, const QString &itemBox)
{
    // A bad box throws here, before the delete.
    const CashPair pair = filledCashPair(branchBox, itemBox);
    qint16 removed = 0;
    // Deleting before inserting means that saving a pair already stored leaves one row, not a
    // duplicate. The count of removed rows is not used. A failed delete returns 0 without
    // inserting.
    if (!ExcluiRegistro(kCashTable, cashPairCondition(pair), removed, false))
        return 0;
    // These globals are what IncluiRegistro receives, and the values must follow the same order as
    // the fields.
    gArrCampos = QStringList{QStringLiteral("CD_EMP"), QStringLiteral("CD_FILIAL"), QStringLiteral("CD_DESP_REC"),
                             QStringLiteral("TP_LANC")};
    gArrValores = QStringList{QString::number(gCdEmp), pair.branch, pair.item, QStringLiteral("0")};
    // -1 means success and 0 means failure; callers only compare the result with 0.
    return IncluiRegistro(kCashTable, gArrCampos, gArrValores, false, false, QString()) ? -1 : 0;
}

LoadedRows cashPairRow(const QString &branchBox, const QString &itemBox)
{
    // This uses leadingNumber with a fallback to 0, so it never throws. "12x" reads as 12, and an
    // unreadable box gives 0, which matches no row.
    const QString branch = QString::number(leadingNumber(branchBox).value_or(0));
    LoadedRows rows = rowsToLock(kCashTable, QStringLiteral("CD_EMP = %1 AND CD_FILIAL = %2 AND CD_DESP_REC = %3 AND TP_LANC = 0")
                                                 .arg(gCdEmp)
                                                 .arg(branch)
                                                 .arg(leadingNumber(itemBox).value_or(0)));
    // The pair's branch first: two saves of a pair not stored yet take turns.
    rows.alsoLocked << branchRowsLockedFirst({branch});
    return rows;
}

// Four columns, matching the four values CarregaContasCaixaFiliais adds to each row. The last
// column has no title; reset gives it width 0.
QString cashListLayout()
{
    return QStringLiteral(">Código  |<Filial                        |<Conta Contabil                                |<");
}

void CarregaContasCaixaFiliais(FlexGridModel &list)
{
    // The list is cleared first, so a failed open leaves it empty rather than stale.
    LimpaGrid(list, 0);
    Recordset rs;
    // The inner joins leave out any stored pair whose branch or item no longer exists.
    const QString tables = QStringLiteral(
        "PRC_FILIAL_GLB_DESP_REC_PARAM INNER JOIN PRC_FILIAL ON PRC_FILIAL.CD_EMP = PRC_FILIAL_GLB_DESP_REC_PARAM.CD_EMP"
        " AND PRC_FILIAL.CD_FILIAL = PRC_FILIAL_GLB_DESP_REC_PARAM.CD_FILIAL INNER JOIN GLB_DESP_REC ON"
        " GLB_DESP_REC.CD_EMP = PRC_FILIAL_GLB_DESP_REC_PARAM.CD_EMP AND GLB_DESP_REC.CD_DESP_REC ="
        " PRC_FILIAL_GLB_DESP_REC_PARAM.CD_DESP_REC");
    const QString fields = QStringLiteral("PRC_FILIAL_GLB_DESP_REC_PARAM.CD_FILIAL, PRC_FILIAL.NM_FANT, GLB_DESP_REC.NR_CNT,"
                                          " GLB_DESP_REC.DS_DESP_REC, GLB_DESP_REC.CD_DESP_REC");
    if (!AbreRecordset(rs, tables, fields, QStringLiteral("PRC_FILIAL_GLB_DESP_REC_PARAM.CD_EMP = %1").arg(gCdEmp),
                       QString(), false, false, QString(), false))
        return;
    // Each row holds the branch as three digits, the trade name, "account - description" and the
    // item code that a double click reads back.
    for (; !rs.eof(); rs.moveNext())
        list.addRow({QString::number(rs.value(QStringLiteral("CD_FILIAL")).toLongLong()).rightJustified(3, QLatin1Char('0')),
                     rs.field(QStringLiteral("NM_FANT")).textOrEmpty(), accountText(rs),
                     rs.field(QStringLiteral("CD_DESP_REC")).textOrEmpty()});
    list.removeItem(1);
}

std::optional<std::pair<QString, QString>> linhaContaCaixa(const FlexGridModel &list, int row)
{
    // Row 0 is refused, and fewer than four columns means there is no item code to read.
    if (row < 1 || row >= list.rows() || list.cols() < 4)
        return std::nullopt;
    const QString item = list.textMatrix(row, 3);
    // A blank or non-numeric item cell fills no box.
    if (!Vb::isNumeric(item))
        return std::nullopt;
    return std::make_pair(list.textMatrix(row, 0), item);
}

bool ExcluiContaCaixaFilial(const QString &branchBox, const QString &itemBox)
{
    const CashPair pair = filledCashPair(branchBox, itemBox);
    qint16 removed = 0;
    // This returns whether the statement ran; a pair with no stored row still gives true.
    return ExcluiRegistro(kCashTable, cashPairCondition(pair), removed, false);
}

// ---- page "Fechamento de caixa\Centro de custo" ---------------------------------------------------

CentreListQuery centreListQuery()
{
    // The condition is the same one accountComboQueries gives CBO_CENTRO_CUSTO, so the grid column
    // and the combo offer the same centres.
    return {QStringLiteral("CTB_CENTRO_CUSTO"), QStringLiteral("CD_EMP = %1 AND CNT_LANCTO = 1").arg(gCdEmp),
            QStringLiteral("CD_CENTRO_CTB"), QStringLiteral("DS_CENTRO_CTB")};
}

LoadedRows closingCentresRows(const QString &branch)
{
    // A branch that is no whole number throws here. Ordering by item and then centre makes two
    // reads of unchanged rows come back in the same order.
    LoadedRows rows = tableRows(kCentreTable, QStringLiteral("CD_DESP_REC, CD_CENTRO_CTB, CD_FILIAL"),
                                QStringLiteral("CD_EMP = %1 AND CD_FILIAL = %2").arg(gCdEmp).arg(checkedWholeNumber(branch)),
                                QStringLiteral("CD_DESP_REC, CD_CENTRO_CTB"));
    // The branch's own row first: a branch without a cost centre yet has no row of the page to
    // lock, and two saves of it would each replace the other's.
    rows.alsoLocked << branchRowsLockedFirst({branch});
    return rows;
}

void CarregaDespesasCaixa(GridArray &items, const QString &branch, LoadedRows *loaded)
{
    // Cleared first, so an early return or an exception leaves no rows from an earlier branch for
    // the save to compare.
    if (loaded)
        *loaded = LoadedRows();
    // The branch is checked before any query, so a bad branch throws before anything is read.
    const QString branchCode = checkedWholeNumber(branch);
    // Only items that also have a PDV_VD_GLB_DESP_REC row are listed, ordered by description.
    gSQL = QStringLiteral("SELECT GLB_DESP_REC.CD_DESP_REC, GLB_DESP_REC.DS_DESP_REC, GLB_DESP_REC.NR_CNT,"
                          " GLB_DESP_REC.CD_CNT_CTB_RED FROM GLB_DESP_REC INNER JOIN PDV_VD_GLB_DESP_REC ON"
                          " PDV_VD_GLB_DESP_REC.CD_EMP = GLB_DESP_REC.CD_EMP AND PDV_VD_GLB_DESP_REC.CD_DESP_REC ="
                          " GLB_DESP_REC.CD_DESP_REC WHERE GLB_DESP_REC.CD_EMP = %1 ORDER BY GLB_DESP_REC.DS_DESP_REC")
               .arg(gCdEmp);
    Recordset rs = gConexao->openRecordset(gSQL);
    // With no items, the array is not resized and keeps what the caller left in it.
    if (rs.recordCount() == 0)
        return;
    // Rows and columns count from 1. Column 1 holds the item, 3 the reduced account, 4 the account
    // and 5 the cost centre.
    items.redim(rs.recordCount(), 6);
    int row = 1;
    for (; !rs.eof(); rs.moveNext(), ++row) {
        items.setValue(row, 1, rs.field(QStringLiteral("CD_DESP_REC")).textOrEmpty());
        items.setValue(row, 2, rs.field(QStringLiteral("DS_DESP_REC")).textOrEmpty());
        items.setValue(row, 3, rs.field(QStringLiteral("CD_CNT_CTB_RED")).textOrEmpty());
        items.setValue(row, 4, rs.field(QStringLiteral("NR_CNT")).textOrEmpty());
        // The centre starts empty and is filled below only for items that have a stored row.
        items.setValue(row, 5, QString());
        items.setValue(row, 6, 0);
    }
    LoadedRows rows = closingCentresRows(branchCode);
    gSQL = loadedRowsStatement(rows);
    Recordset centres = gConexao->openRecordset(gSQL);
    if (loaded) {
        // The fingerprint covers the rows exactly as read; the save compares it later.
        rows.fingerprint = loadedRowsFingerprint(centres, loadedRowsFieldCount(rows));
        *loaded = rows;
    }
    for (; !centres.eof(); centres.moveNext()) {
        // Each stored centre goes to the row of the item it names. A stored item missing from the
        // list is ignored. If an item has several stored rows, the last one read wins.
        const int found = items.find(1, 1, centres.value(QStringLiteral("CD_DESP_REC")).toInt());
        if (found > 0)
            items.setValue(found, 5, centres.field(QStringLiteral("CD_CENTRO_CTB")).textOrEmpty());
    }
}

void aplicaCentroCustoDespesas(GridArray &items, const QString &centre)
{
    // An array narrower than five columns is left alone.
    for (int row = 1; row <= items.rowCount() && items.columnCount() >= 5; ++row) {
        bool ok = false;
        // Rows with no readable code, or with code 0 (empty rows), keep their centre.
        const double code = cell(items, row, 1).trimmed().toDouble(&ok);
        if (ok && code != 0)
            items.setValue(row, 5, centre);
    }
}

QString msgContasSemReduzida()
{
    return QStringLiteral("Existem contas sem conta reduzida, ou reduzida = 0.");
}

bool ValidaContasFechamentoCaixa(const GridArray &items)
{
    bool any = false;
    for (int row = 1; row <= items.rowCount() && items.columnCount() >= 3; ++row) {
        // Empty rows are skipped and do not count as items.
        if (cell(items, row, 1).trimmed().isEmpty())
            continue;
        any = true;
        // An empty or "0" reduced account gives 0. The check stops at the first such row and shows
        // the message.
        if (Vb::val(cell(items, row, 3)) == 0) {
            MsgInconsistencia(msgContasSemReduzida());
            return false;
        }
    }
    return any;
}

qint16 GravaCentroCustoDespesas(const GridArray &items, const QString &branch)
{
    // The check runs before the branch is read, so an invalid list never reaches a statement.
    if (!ValidaContasFechamentoCaixa(items))
        return 0;
    // No branch selected gives no code: refused before any statement.
    const QString branchCode = checkedWholeNumber(branch);
    qint16 removed = 0;
    // All of the branch's rows are deleted, so an item whose centre was cleared in the grid loses
    // its stored centre.
    if (!ExcluiRegistro(kCentreTable, QStringLiteral("CD_EMP = %1 AND CD_FILIAL = %2").arg(gCdEmp).arg(branchCode),
                        removed, false))
        return 0;
    for (int row = 1; row <= items.rowCount(); ++row) {
        const QString item = cell(items, row, 1).trimmed();
        const QString centre = cell(items, row, 5).trimmed();
        // Rows with no item, no centre or an item of 0 or less are not written.
        if (item.isEmpty() || centre.isEmpty() || Vb::val(item) <= 0)
            continue;
        gArrCampos = QStringList{QStringLiteral("CD_EMP"), QStringLiteral("CD_DESP_REC"), QStringLiteral("CD_CENTRO_CTB"),
                                 QStringLiteral("CD_FILIAL"), QStringLiteral("CD_USU")};
        gArrValores = QStringList{QString::number(gCdEmp), checkedWholeNumber(item), checkedWholeNumber(centre), branchCode,
                                  QString::number(gCdUsuario)};
        // The first failed insert returns 0 and no further rows are written.
        if (!IncluiRegistro(kCentreTable, gArrCampos, gArrValores, false, false, QString()))
            return 0;
    }
    return -1;
}

QList<AccountComboQuery> accountComboQueries()
{
    const QString company = QString::number(gCdEmp);
    const QString items = QStringLiteral("GLB_DESP_REC");
    const QString itemFields = QStringLiteral("CD_DESP_REC, DS_DESP_REC");
    // The two Deb combos list items with TP_DESP_REC 0, and the two Cred combos list items with
    // TP_DESP_REC 1.
    const QString expenses = QStringLiteral("CD_EMP = %1 AND TP_DESP_REC = 0").arg(company);
    const QString revenues = QStringLiteral("CD_EMP = %1 AND TP_DESP_REC = 1").arg(company);
    const QString byDescription = QStringLiteral("DS_DESP_REC");
    // Cost centres are ordered by code and items by description.
    return {{"CBO_CENTRO_CUSTO", QStringLiteral("CTB_CENTRO_CUSTO"), QStringLiteral("CD_CENTRO_CTB, DS_CENTRO_CTB"),
             QStringLiteral("CD_EMP = %1 AND CNT_LANCTO = 1").arg(company), QStringLiteral("CD_CENTRO_CTB")},
            {"CboPlanoContasDeb", items, itemFields, expenses, byDescription},
            {"CboContasDebDePara", items, itemFields, expenses, byDescription},
            {"CboPlanoContasCred", items, itemFields, revenues, byDescription},
            {"CboContasCredDePara", items, itemFields, revenues, byDescription}};
}
