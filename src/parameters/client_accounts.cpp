/*
 * Builds the statements and runs the reads and writes behind the "Clientes" page: the list of a
 * client type's clients with their kind-0 account row (TP_CNT_CTB = 0), the look-up of one client
 * and the two saves. clientTypeCondition is the single place where a type index becomes a WHERE
 * clause. Both the list statement and the condition that picks the stored rows for the grid save's
 * comparison use it. The shared party helpers (listedAccountRows, lookupParty,
 * individualAccountRows, saveIndividualAccount, forEachSavedRow) do the work, given this table and
 * the CD_CLI key.
 */
#include "parameters/client_accounts.h"

#include "common/globals.h"
#include "common/sql_routines.h"
#include "platform/ui/array_grid.h"

namespace {

const QString kAccountTable = QStringLiteral("RC_CLI_CNT_CTB");
// What the look-up reads of the account row and the individual save compares.
const QString kAccountFields = QStringLiteral("CD_CTB_CNT, CD_CTB_CNT_RED");

// The condition each client type adds to the list.
QString clientTypeCondition(int clientType)
{
    switch (clientType) {
    case 1:
        return QStringLiteral(" AND RC_CLI.ESP_CLI IN (1, 6)");
    case 6:
        return QStringLiteral(" AND ISNULL(RC_CLI_CREDIARIO.CD_MDL_VD,0) <> 0");
    case ClientType::Todos:
        return QString();
    default:
        return QStringLiteral(" AND RC_CLI.ESP_CLI = %1").arg(clientType);
    }
}

} // namespace

const QStringList &clientTypeTexts()
{
    // The page passes the combo's current index straight in as the client type, so each text's
    // position must equal the number it starts with.
    static const QStringList texts{QStringLiteral("0 - NORMAL"),
                                   QStringLiteral("1 - CONVÊNIO"),
                                   QStringLiteral("2 - CONVENIADO"),
                                   QStringLiteral("3 - CONVÊNIO EXTERNO"),
                                   QStringLiteral("4 - VENDA COM RECBTO EM DUPLICATA LIBERADA"),
                                   QStringLiteral("5 - ADMINISTRADORA DE CARTÕES"),
                                   QStringLiteral("6 - CREDIÁRIO"),
                                   QStringLiteral("7 - TODOS")};
    return texts;
}

QString clientListStatement(int company, int clientType, bool withoutAccountOnly)
{
    // The outer join keeps clients with no kind-0 row; their account reads as '' and their reduced
    // account as 0. The RC_CLI_CREDIARIO join is what lets the type 6 condition name its columns.
    QString sql = QStringLiteral(
                      "SELECT DISTINCT RC_CLI.CD_EMP, RC_CLI.CD_CLI, RC_CLI.RZ_CLI,"
                      " ISNULL(RC_CLI_CNT_CTB.CD_CTB_CNT,'') AS CD_CTB_CNT,"
                      " ISNULL(RC_CLI_CNT_CTB.CD_CTB_CNT_RED,0) AS CD_CTB_CNT_RED"
                      " FROM RC_CLI"
                      " LEFT JOIN RC_CLI_CREDIARIO ON RC_CLI_CREDIARIO.CD_EMP = RC_CLI.CD_EMP"
                      " AND RC_CLI_CREDIARIO.CD_CLI = RC_CLI.CD_CLI"
                      " LEFT OUTER JOIN RC_CLI_CNT_CTB ON RC_CLI_CNT_CTB.CD_EMP = RC_CLI.CD_EMP"
                      " AND RC_CLI_CNT_CTB.CD_CLI = RC_CLI.CD_CLI AND RC_CLI_CNT_CTB.TP_CNT_CTB = 0"
                      " WHERE RC_CLI.CD_EMP = %1")
                      .arg(company);
    // Keeps only the clients for whom the outer join found no kind-0 row.
    if (withoutAccountOnly)
        sql += QStringLiteral(" AND RC_CLI_CNT_CTB.CD_CTB_CNT IS NULL");
    sql += clientTypeCondition(clientType);
    sql += QStringLiteral(" ORDER BY RC_CLI.RZ_CLI");
    return sql;
}

int ListaClientes(int clientType, bool withoutAccountOnly, ArrayGridModel &model, GridArray &array, QProgressBar *bar,
                  LoadedRows *listed)
{
    // Emptied first, so every early return leaves `listed` empty, as the header promises.
    if (listed)
        *listed = LoadedRows();
    model.refresh();
    LoadedRows rows;
    Recordset before;
    // The stored rows are read before the list statement runs, so the save compares against what
    // existed when the grid was filled.
    if (listed) {
        // The clients of the type, whether they have an account row or not.
        const QString clients = QStringLiteral("CD_CLI IN (SELECT RC_CLI.CD_CLI FROM RC_CLI LEFT JOIN RC_CLI_CREDIARIO"
                                               " ON RC_CLI_CREDIARIO.CD_EMP = RC_CLI.CD_EMP AND RC_CLI_CREDIARIO.CD_CLI ="
                                               " RC_CLI.CD_CLI WHERE RC_CLI.CD_EMP = %1%2)")
                                    .arg(gCdEmp)
                                    .arg(clientTypeCondition(clientType));
        const QString company = QStringLiteral("CD_EMP = %1 AND ").arg(gCdEmp);
        rows = listedAccountRows(kAccountTable, QStringLiteral("CD_CLI, CD_CTB_CNT, CD_CTB_CNT_RED"),
                                 company + QStringLiteral("TP_CNT_CTB = 0 AND ") + clients, QStringLiteral("CD_CLI"),
                                 partyRowsLockedFirst(QStringLiteral("RC_CLI"), QStringLiteral("CD_CLI"), company + clients),
                                 &before);
    }
    Recordset rs;
    // A failed open returns 0 and leaves `listed` empty, because rows is copied into it only
    // further down.
    if (!AbreRecordset(rs, QString(), QString(), QString(), QString(), false, false,
                       clientListStatement(gCdEmp, clientType, withoutAccountOnly), false))
        return 0;
    // Those without an account listed: the save stands for those (CD_CLI, the list's second field).
    if (listed && withoutAccountOnly)
        standForListed(rows, before, rs, 1);
    if (listed)
        *listed = rows;
    fillPartyGrid(rs, model, array, bar);
    return rs.recordCount();
}

// Because of the INNER JOIN, a client whose CD_CID has no GLB_CID row is not read by this look-up.
PartyLookup lookupClient(const QString &boxText)
{
    PartyLookupQuery query;
    query.tables = QStringLiteral("RC_CLI INNER JOIN GLB_CID ON GLB_CID.CD_CID = RC_CLI.CD_CID");
    query.fields = QStringLiteral("RC_CLI.RZ_CLI, RC_CLI.NM_FANT, RC_CLI.CGC_CPF, RC_CLI.INSC_EST,"
                                  " RTRIM(RC_CLI.END_CLI) + ' - ' + RC_CLI.BAIRRO AS END_CLI,"
                                  " GLB_CID.DS_CID + ' - ' + GLB_CID.UF AS DS_CID");
    query.keyColumn = QStringLiteral("CD_CLI");
    query.partyTable = QStringLiteral("RC_CLI");
    query.accountTable = kAccountTable;
    query.accountFields = kAccountFields;
    query.failedRead = QStringLiteral("Não foi possível ler o cliente no banco de dados.");
    return lookupParty(boxText, query);
}

LoadedRows clientAccountRow(const QString &boxText)
{
    return individualAccountRows(kAccountTable, QStringLiteral("RC_CLI"), QStringLiteral("CD_CLI"), kAccountFields, boxText);
}

// The three messages follow the entry's fields in order: client code, analytic account, reduced
// account.
bool GravaContaClienteIndividual(const IndividualAccount &entry)
{
    return saveIndividualAccount(entry,
                                 {QStringLiteral("Informe o código do cliente."),
                                  QStringLiteral("Informe a conta contabil do cliente."),
                                  QStringLiteral("Informe a conta reduzida do cliente.")},
                                 kAccountTable, QStringLiteral("CD_CLI"), {}, {});
}

// For each saved row, the client's kind-0 row is deleted and then inserted again. A client without
// a row therefore gets one, and one with a row has it replaced. The delete names TP_CNT_CTB = 0,
// so the client's other kinds stay.
qint16 GravaContasClientes(const GridArray &array)
{
    forEachSavedRow(array, nullptr, [](const QString &code, const QString &reduced, const QString &analytic) {
        qint16 changed = 0;
        ExcluiRegistro(kAccountTable,
                       QStringLiteral("CD_EMP = %1 AND CD_CLI = %2 AND TP_CNT_CTB = 0").arg(gCdEmp).arg(code), changed,
                       false);
        IncluiRegistro(kAccountTable,
                       {QStringLiteral("CD_EMP"), QStringLiteral("CD_CLI"), QStringLiteral("TP_CNT_CTB"),
                        QStringLiteral("CD_CTB_CNT"), QStringLiteral("CD_CTB_CNT_RED")},
                       {QString::number(gCdEmp), code, QStringLiteral("0"), analytic, reduced}, false, false,
                       QString());
    });
    // The return does not depend on the rows. The page's runSaveRoutine tests it against 0, so -1
    // reads as success; failures reach the caller as raised errors.
    return -1;
}
