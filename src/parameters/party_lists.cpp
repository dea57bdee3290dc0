/*
 * Builds the SQL parts of the financial-party lists, reads the stored account rows a later save
 * compares against, and fills the grid arrays. Each list function first reads its LoadedRows when
 * `listed` is given. It then opens its list query under BulkReads, sizes or empties the array, and
 * writes code, name, reduced and analytic account into columns 1 to 4 from row 1. `listed` is
 * assigned only after the list's own read. Two edit helpers act on a filled array.
 */
#include "parameters/party_lists.h"

#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/sql_routines.h"
#include "parameters/parameter_statements.h"
#include "parameters/party_account_rows.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/text/vb_format.h"
#include "platform/ui/array_grid.h"

#include <QSet>

namespace {

QString emp(int company)
{
    return QString::number(company);
}

QString padded(const QVariant &value, int digits)
{
    // Zero-padded to at least `digits` places: 12 with 3 becomes "012", while a wider number such
    // as 1234 keeps all its digits.
    return QStringLiteral("%1").arg(value.toLongLong(), digits, 10, QLatin1Char('0'));
}

// The reduced account as a cell shows it: empty when 0 or none.
QString reducedCell(const QVariant &value)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    // Any text whose leading number is 0 shows blank: "0", "00" and "abc" all give "", while "15"
    // stays "15".
    return leadingNumber(text) == 0 ? QString() : text;
}

// Opens the query; false when no row came back (a failed read included: AbreRecordset has shown it).
bool openList(Recordset &rs, const ListQuery &q)
{
    // A page's whole list of clients or suppliers: read as the month's other large reads.
    BulkReads bulk(gConexao.get());
    // BulkReads lives only for this call, so it covers the list's open but not the LoadedRows read
    // before it.
    return AbreRecordset(rs, q.tabelas, q.campos, q.criterio, q.ordem, false, false, QString(), false);
}

// The rows a list's save writes back, read into `rows` before the list when asked for (`listed`).
// False when that read failed (and was told as a list's read is): the list is not made then.
bool readBeforeList(const LoadedRows *listed, LoadedRows &rows, Recordset *kept = nullptr)
{
    // Without `listed` nothing is read, and true lets the list go on.
    return !listed || readLoadedRows(rows, kept);
}

// Groups of bank accounts: the ticked codes, each checked (empty: every group).
QString groupList(const QString &groupCodes)
{
    // Every code is passed through checkedWholeNumber before it enters an IN list. Callers only
    // pass non-blank text, because splitting an empty string still yields one empty part.
    QStringList codes;
    for (const QString &code : groupCodes.split(QLatin1Char(',')))
        codes << checkedWholeNumber(code);
    return codes.join(QLatin1Char(','));
}

// Sizes `array` anew to `rows` rows, empty and bound to the grid.
void sizeArray(ArrayGridModel &grid, GridArray &array, int rows)
{
    qint16 columns = 0;
    InicializaArrayGrid(grid, array, rows, columns, -1);
}

// Empties `array`, growing it (never shrinking it) to hold `rows` rows.
void emptyToHold(ArrayGridModel &grid, GridArray &array, int rows)
{
    // Growing goes through sizeArray, which binds the array to the grid anew. Otherwise the size
    // stays: an array of 50 rows listing 12 keeps 50 rows, and the last 38 are empty.
    if (rows > array.rowCount())
        sizeArray(grid, array, rows);
    else
        array.clear();
}

// When the open gives no row and did not fail, this returns true and leaves the array untouched;
// the caller has emptied it already. Each listed code goes into `listedCodes`, so one set gathers
// the clients of both kinds. Columns 3 and 4 take the text as read, so a missing account shows the
// ISNULL defaults "0".
bool fillAdministrators(ArrayGridModel &grid, GridArray &array, int kind, bool withoutAccount,
                        QSet<qint64> *listedCodes = nullptr)
{
    Recordset rs;
    if (!openList(rs, cardAdministratorsQuery(gCdEmp, kind, withoutAccount)))
        return !lastRecordsetOpenFailed();
    if (listedCodes)
        for (int r = 0; r < rs.recordCount(); ++r)
            listedCodes->insert(rs.valueAt(r, 0).toLongLong());
    emptyToHold(grid, array, rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r) {
        array.setValue(r + 1, 1, padded(rs.valueAt(r, 0), 3));
        array.setValue(r + 1, 2, rs.valueAt(r, 1).toString());
        array.setValue(r + 1, 3, rs.valueAt(r, 2).toString().trimmed());
        array.setValue(r + 1, 4, rs.valueAt(r, 3).toString().trimmed());
    }
    return true;
}

} // namespace

qint64 leadingNumber(const QString &text)
{
    return qint64(Vb::val(text));
}

// The columns come back as code, name, analytic, reduced, so ListaEntidadesDoacao reads index 3
// into grid column 3 and index 2 into column 4.
ListQuery donationEntitiesQuery(int company)
{
    // The missing analytic account reads as the text "0": a text column takes no number default.
    return {QStringLiteral("EST_ENTID_DOACAO"),
            QStringLiteral("CD_ENTID, NM_ENTID, ISNULL(CD_CTB_CNT,'0') AS CD_CTB_CNT,"
                           " ISNULL(CD_CTB_CNT_RED,0) AS CD_CTB_CNT_RED"),
            QStringLiteral("CD_EMP =") + emp(company), QStringLiteral("NM_ENTID")};
}

ListQuery bankAccountsQuery(int company, const QString &groupCodes, bool withoutAccount, bool inactiveToo)
{
    // The join with the group links gives one line per group an account belongs to, so an account
    // in two groups is listed twice. Without inactiveToo, only STS_CNT = 0 accounts are listed.
    ListQuery q{QStringLiteral("BC_CONTAS B INNER JOIN BC_CONTAS_PRC_GRP_ECON G ON B.CD_EMP = G.CD_EMP AND B.CD_CNT = G.CD_CNT"),
                QStringLiteral("B.CD_CNT, B.DS_CNT, B.NR_CNT, B.CD_CTB_CNT, B.CD_CTB_CNT_RED"),
                QStringLiteral("B.CD_EMP = ") + emp(company), QStringLiteral("B.CD_CTB_CNT")};
    if (!groupCodes.trimmed().isEmpty())
        q.criterio += QStringLiteral("  AND G.CD_GRP_ECON IN  (") + groupList(groupCodes) + QLatin1Char(')');
    if (withoutAccount)
        q.criterio += QStringLiteral("  AND ISNULL(B.CD_CTB_CNT,'') = ''");
    if (!inactiveToo)
        q.criterio += QStringLiteral("  AND B.STS_CNT = 0");
    return q;
}

ListQuery cardAdministratorsQuery(int company, int kind, bool withoutAccount)
{
    // The LEFT JOIN on kind keeps administrators with no account row of that kind, and their
    // accounts read as 0 and "0". DISTINCT folds a client linked more than once into one line.
    ListQuery q{QStringLiteral("RC_CLI INNER JOIN RC_ADM_CARTAO_RC_CLI ON RC_CLI.CD_EMP = RC_ADM_CARTAO_RC_CLI.CD_EMP"
                               " AND RC_CLI.CD_CLI = RC_ADM_CARTAO_RC_CLI.CD_CLI"
                               " LEFT JOIN RC_CLI_CNT_CTB ON RC_CLI.CD_EMP = RC_CLI_CNT_CTB.CD_EMP"
                               " AND RC_CLI.CD_CLI = RC_CLI_CNT_CTB.CD_CLI AND RC_CLI_CNT_CTB.TP_CNT_CTB = ")
                    + QString::number(kind),
                QStringLiteral("DISTINCT RC_CLI.CD_CLI, RC_CLI.RZ_CLI,"
                               " ISNULL(RC_CLI_CNT_CTB.CD_CTB_CNT_RED,0) AS CD_CTB_CNT_RED,"
                               " ISNULL(RC_CLI_CNT_CTB.CD_CTB_CNT,'0') AS CD_CTB_CNT"),
                QStringLiteral("RC_CLI.CD_EMP = ") + emp(company), QStringLiteral("RC_CLI.RZ_CLI")};
    // Null, empty and "0" all mean no account: a save stores "0" for an administrator without one.
    if (withoutAccount)
        q.criterio += QStringLiteral(" AND LTRIM(RTRIM(ISNULL(RC_CLI_CNT_CTB.CD_CTB_CNT, ''))) IN ('', '0')");
    return q;
}

ListQuery agreementsQuery(int company, bool pbm, bool withoutAccount)
{
    // TP_CONV 2 picks the PBM programmes and any other value picks the agreements, so the two
    // lists split the table between them.
    ListQuery q{QStringLiteral("RC_CLI_CONV"), QStringLiteral("CD_CONV, DS_CONV, CD_CTB_CNT_RED, CD_CTB_CNT"),
                QStringLiteral("RC_CLI_CONV.CD_EMP = ") + emp(company)
                    + (pbm ? QStringLiteral(" AND RC_CLI_CONV.TP_CONV = 2") : QStringLiteral(" AND RC_CLI_CONV.TP_CONV <> 2")),
                QStringLiteral("DS_CONV")};
    // The account is a text column: it is tested as text (null, blank or "0"), never against a number.
    if (withoutAccount)
        q.criterio += QStringLiteral(" AND LTRIM(RTRIM(ISNULL(RC_CLI_CONV.CD_CTB_CNT, ''))) IN ('', '0')");
    return q;
}

LoadedRows donationEntitiesRows(int company)
{
    return tableRows(QStringLiteral("EST_ENTID_DOACAO"), QStringLiteral("CD_ENTID, CD_CTB_CNT, CD_CTB_CNT_RED"),
                     QStringLiteral("CD_EMP = ") + emp(company), QStringLiteral("CD_ENTID"));
}

LoadedRows bankAccountsRows(int company, const QString &groupCodes, bool inactiveToo)
{
    // Accounts are chosen by a subquery on the group links rather than a join, so each appears
    // once here even when the list shows it on several lines. The group and activity filters match
    // bankAccountsQuery, but withoutAccount is not applied.
    QString groups = QStringLiteral("SELECT G.CD_CNT FROM BC_CONTAS_PRC_GRP_ECON G WHERE G.CD_EMP = ") + emp(company);
    if (!groupCodes.trimmed().isEmpty())
        groups += QStringLiteral(" AND G.CD_GRP_ECON IN (") + groupList(groupCodes) + QLatin1Char(')');
    QString condition = QStringLiteral("CD_EMP = %1 AND CD_CNT IN (%2)").arg(emp(company), groups);
    if (!inactiveToo)
        condition += QStringLiteral(" AND STS_CNT = 0");
    return tableRows(QStringLiteral("BC_CONTAS"), QStringLiteral("CD_CNT, CD_CTB_CNT, CD_CTB_CNT_RED"), condition,
                     QStringLiteral("CD_CNT"));
}

LoadedRows cardAdministratorsRows(int company)
{
    const QString administrators =
        QStringLiteral("CD_CLI IN (SELECT A.CD_CLI FROM RC_ADM_CARTAO_RC_CLI A WHERE A.CD_EMP = %1)").arg(emp(company));
    LoadedRows rows = tableRows(QStringLiteral("RC_CLI_CNT_CTB"),
                                QStringLiteral("CD_CLI, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED"),
                                QStringLiteral("CD_EMP = %1 AND TP_CNT_CTB IN (0, 1) AND ").arg(emp(company)) + administrators,
                                QStringLiteral("CD_CLI, TP_CNT_CTB"));
    // The administrators' client rows first, as every write of clients' accounts locks them: the
    // save inserts the accounts an administrator lacks.
    rows.alsoLocked << partyRowsLockedFirst(QStringLiteral("RC_CLI"), QStringLiteral("CD_CLI"),
                                            QStringLiteral("CD_EMP = %1 AND ").arg(emp(company)) + administrators);
    return rows;
}

LoadedRows agreementsRows(int company, bool pbm)
{
    return tableRows(QStringLiteral("RC_CLI_CONV"), QStringLiteral("CD_CONV, CD_CTB_CNT, CD_CTB_CNT_RED"),
                     QStringLiteral("CD_EMP = ") + emp(company)
                         + (pbm ? QStringLiteral(" AND TP_CONV = 2") : QStringLiteral(" AND TP_CONV <> 2")),
                     QStringLiteral("CD_CONV"));
}

bool ListaEntidadesDoacao(ArrayGridModel &grid, GridArray &array, LoadedRows *listed)
{
    LoadedRows rows = donationEntitiesRows(gCdEmp);
    if (!readBeforeList(listed, rows))
        return false;
    Recordset rs;
    // No row: the grid keeps what it showed, and so does what it stands for.
    if (!openList(rs, donationEntitiesQuery(gCdEmp)))
        return false;
    if (listed)
        *listed = rows;
    // Ten empty rows follow the listed ones: 25 entities give an array of 35 rows.
    sizeArray(grid, array, rs.recordCount() + 10);
    for (int r = 0; r < rs.recordCount(); ++r) {
        array.setValue(r + 1, 1, padded(rs.valueAt(r, 0), 3));
        array.setValue(r + 1, 2, rs.valueAt(r, 1).toString());
        // The query's index 3 is the reduced account and index 2 the analytic one, the reverse of
        // the grid's order.
        array.setValue(r + 1, 3, reducedCell(rs.valueAt(r, 3)));
        array.setValue(r + 1, 4, rs.valueAt(r, 2).toString().trimmed());
    }
    grid.refresh();
    return true;
}

bool ListaContasBancarias(ArrayGridModel &grid, GridArray &array, const QString &groupCodes, bool withoutAccount,
                          bool inactiveToo, LoadedRows *listed)
{
    LoadedRows rows = bankAccountsRows(gCdEmp, groupCodes, inactiveToo);
    Recordset before;
    if (!readBeforeList(listed, rows, &before))
        return false;
    Recordset rs;
    if (!openList(rs, bankAccountsQuery(gCdEmp, groupCodes, withoutAccount, inactiveToo)))
        return false;
    // Those without an account listed: the save stands for those.
    if (listed && withoutAccount)
        standForListed(rows, before, rs, 0);
    if (listed)
        *listed = rows;
    sizeArray(grid, array, rs.recordCount() + 10);
    for (int r = 0; r < rs.recordCount(); ++r) {
        array.setValue(r + 1, 1, padded(rs.valueAt(r, 0), 3));
        array.setValue(r + 1, 2, rs.valueAt(r, 1).toString() + QStringLiteral(" - ") + rs.valueAt(r, 2).toString());
        array.setValue(r + 1, 3, reducedCell(rs.valueAt(r, 4)));
        array.setValue(r + 1, 4, rs.valueAt(r, 3).toString().trimmed());
    }
    grid.refresh();
    return true;
}

void ListaAdministradorasCartao(ArrayGridModel &ownGrid, GridArray &own, ArrayGridModel &commissionGrid,
                                GridArray &commission, bool withoutAccount, LoadedRows *listed)
{
    own.clear();
    commission.clear();
    LoadedRows rows = cardAdministratorsRows(gCdEmp);
    Recordset before;
    // readBeforeList fails only when `listed` was given, so it exists here. Both arrays were
    // emptied above, so the grids redraw blank.
    if (!readBeforeList(listed, rows, &before)) {
        *listed = LoadedRows();
        ownGrid.refresh();
        commissionGrid.refresh();
        return;
    }
    QSet<qint64> codes;
    const bool ownRead = fillAdministrators(ownGrid, own, 0, withoutAccount, &codes);
    // Both reads run even when the first fails, so each grid is filled on its own. `read` is true
    // only when neither open failed.
    const bool read = fillAdministrators(commissionGrid, commission, 1, withoutAccount, &codes) && ownRead;
    // Those without an account listed (on either grid): the save stands for those.
    if (listed && read && withoutAccount)
        standForCodes(rows, before, codes);
    // When either read failed, the page keeps empty rows rather than rows only one grid stands
    // for.
    if (listed)
        *listed = read ? rows : LoadedRows();
    ownGrid.refresh();
    commissionGrid.refresh();
}

void ListaConvenios(ArrayGridModel &grid, GridArray &array, bool pbm, bool withoutAccount, LoadedRows *listed)
{
    array.clear();
    LoadedRows rows = agreementsRows(gCdEmp, pbm);
    Recordset before;
    if (!readBeforeList(listed, rows, &before)) {
        *listed = LoadedRows();
        grid.refresh();
        return;
    }
    Recordset rs;
    // `found` is false both when no agreement matches and when the read failed.
    const bool found = openList(rs, agreementsQuery(gCdEmp, pbm, withoutAccount));
    // Those without an account listed: the save stands for those.
    if (listed && withoutAccount)
        standForListed(rows, before, rs, 0);
    // A list that matched nothing still keeps the rows read before it; only a failed read drops
    // them.
    if (listed)
        *listed = found || !lastRecordsetOpenFailed() ? rows : LoadedRows();
    if (found) {
        emptyToHold(grid, array, rs.recordCount());
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QString analytic = rs.valueAt(r, 3).toString().trimmed();
            // Agreement codes are padded to 8 digits; the other lists pad to 3.
            array.setValue(r + 1, 1, padded(rs.valueAt(r, 0), 8));
            array.setValue(r + 1, 2, rs.valueAt(r, 1).toString().toUpper());
            array.setValue(r + 1, 3, reducedCell(rs.valueAt(r, 2)));
            // An analytic account stored as "0" shows blank, as the reduced one does.
            array.setValue(r + 1, 4, analytic == QLatin1String("0") ? QString() : analytic);
        }
    }
    grid.refresh();
}

void copyToSameAccountLines(GridArray &array, int row, int column)
{
    // Codes are compared as text, so "012" and "12" count as different accounts. Example: typing
    // 15 into column 3 of a row coded "012" writes 15 into column 3 of every other "012" row. A
    // row with a blank code links no lines.
    if ((column != 3 && column != 4) || row < 1 || row > array.rowCount() || array.columnCount() < 4)
        return;
    const QString code = array.value(row, 1).toString();
    if (code.trimmed().isEmpty())
        return;
    const QVariant value = array.value(row, column);
    for (int r = 1; r <= array.rowCount(); ++r)
        if (r != row && array.value(r, 1).toString() == code)
            array.setValue(r, column, value);
}

void applyAccountToListedRows(GridArray &array, const QString &reduced, const QString &analytic,
                              const std::function<void()> &letEventsRun)
{
    if (array.columnCount() < 4)
        return;
    for (int r = 1; r <= array.rowCount(); ++r) {
        // Rows whose code has leading number 0, blank ones included, keep their values, but
        // letEventsRun is still called once for each array row.
        if (leadingNumber(array.value(r, 1).toString()) != 0) {
            array.setValue(r, 3, reduced);
            array.setValue(r, 4, analytic);
        }
        if (letEventsRun)
            letEventsRun();
    }
}
