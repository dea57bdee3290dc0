/*
 * Lists the company's suppliers of the chosen types, with their accounting account, either into
 * the window's grid or into a workbook; it also looks up and saves one supplier's account and
 * saves the accounts of the whole grid. When the list fills the grid and the caller asks,
 * ListaFornecedores records the listed account rows as LoadedRows, so a later grid save can lock
 * them and compare them with this load. GravaContasFornecedores rewrites one account row per
 * supplier handed to it by forEachSavedRow. It reads the stored flags once, beforehand, so each
 * rewritten row keeps its supplier's flag. The individual look-up and the individual save read the
 * same account fields (accountFields).
 */
#include "parameters/supplier_accounts.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_log.h"
#include "common/sql_routines.h"
#include "platform/ui/array_grid.h"
#include "components/database_export.h"
#include "platform/db/db_connection.h"
#include "platform/system/paths.h"
#include "platform/text/vb_format.h"

#include <QDir>
#include <QHash>
#include <optional>
#include <QProgressBar>

namespace {

// The account table and its flag column, shared by the look-up, the individual save, the grid save
// and the listed rows.
const QString kAccountTable = QStringLiteral("PG_FORN_CNT_CTB");
const QString kFlagColumn = QStringLiteral("FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT");

// What the look-up reads of the account row and the individual save compares.
QString accountFields()
{
    // ISNULL turns a null flag into 0. The alias keeps the column's own name, so the flag is read
    // under one name wherever these fields are used.
    return QStringLiteral("CD_CTB_CNT, CD_CTB_CNT_RED, ISNULL(%1,0) AS %1").arg(kFlagColumn);
}

// The stored flags of the company's suppliers whose kind-0 row holds one other than 0, by
// supplier, read in one statement for the whole grid save (inside its transaction, after its
// locks): a supplier not among them keeps 0. A failed read raises: taking it for "no flag" would
// clear the flags suppliers have.
QHash<qint64, QString> storedFlags()
{
    // Only kind-0 rows of the current company (gCdEmp) with a non-zero flag are read. Every other
    // supplier falls back to the "0" default in GravaContasFornecedores.
    gSQL = QStringLiteral("SELECT CD_FORN, %1 FROM %2 WHERE CD_EMP = %3 AND TP_CNT_CTB = 0 AND ISNULL(%1,0) <> 0")
               .arg(kFlagColumn, kAccountTable)
               .arg(gCdEmp);
    GravaLog(gSQL);
    const Recordset rs = gConexao->openRecordset(gSQL);
    QHash<qint64, QString> flags;
    for (int row = 0; row < rs.recordCount(); ++row) {
        // The stored value goes through Vb::val, so a value that parses to 0 is skipped. Any other
        // value is stored as the decimal text of the parsed number.
        const qint64 flag = qint64(Vb::val(rs.valueAt(row, 1).toString()));
        if (flag != 0)
            flags.insert(rs.valueAt(row, 0).toLongLong(), QString::number(flag));
    }
    return flags;
}

// Writes the list to the workbook; the path when it was written whole, else empty text after the
// export's own error text was shown.
QString writeSupplierWorkbook(Recordset &rs, QProgressBar *bar, const QTime &now)
{
    const QString path = supplierWorkbookPath(now);
    // The export writes into this folder, so it is created first.
    QDir().mkpath(Paths::localPath(QStringLiteral("C:\\Fornecedores")));
    DatabaseExport exportacao;
    exportacao.setADORecordset(&rs);
    exportacao.setProgressBar(bar);
    exportacao.setFilePath(path);
    std::optional<ExportErrorRecord> failure;
    // Only the first error the export reports is kept; later ones leave it as it was.
    QObject::connect(&exportacao, &DatabaseExport::ExportError, [&failure](qint32, ExportErrorRecord &error) {
        if (!failure)
            failure = error;
    });
    ExcelExportOptions options;
    options.SaveFile = true;
    options.VisibleInstance = false;
    const bool written = exportacao.ExportToExcel(options);
    // The bar is reset whether or not the export succeeded.
    if (bar)
        bar->setValue(0);
    if (!written) {
        // An error that carries its own message gets the full failure box. Otherwise the
        // inconsistency box shows the error's description, or empty text when no error was
        // reported.
        if (failure && !failure->Message.isEmpty())
            MsgFalha(QStringLiteral("A planilha de fornecedores não foi gerada."),
                     RunTimeError(failure->Number, failure->Source, failure->Description, failure->Message));
        else
            MsgInconsistencia(failure ? failure->Description : QString());
        return QString();
    }
    MsgInformacao(QStringLiteral("Arquivo gerado com sucesso. ") + path);
    return path;
}

} // namespace

QString supplierListStatement(int company, const QList<qint32> &types, bool withoutAccountOnly)
{
    QStringList codes;
    for (qint32 type : types)
        codes << QString::number(type);
    // The names are quoted so that every back end hands them back in capitals: the workbook's
    // header row shows them.
    QString sql = QStringLiteral("SELECT DISTINCT PG_FORN.CD_EMP AS \"CD_EMP\", PG_FORN.CD_FORN AS \"CD_FORN\","
                                 " PG_FORN.RZ_FORN AS \"RZ_FORN\","
                                 " ISNULL(PG_FORN_CNT_CTB.CD_CTB_CNT,'') AS \"CD_CTB_CNT\","
                                 " ISNULL(PG_FORN_CNT_CTB.CD_CTB_CNT_RED,0) AS \"CD_CTB_CNT_RED\""
                                 " FROM PG_FORN LEFT OUTER JOIN PG_FORN_CNT_CTB"
                                 " ON PG_FORN_CNT_CTB.CD_EMP = PG_FORN.CD_EMP AND PG_FORN_CNT_CTB.CD_FORN = PG_FORN.CD_FORN"
                                 " WHERE PG_FORN.CD_EMP = %1")
                      .arg(company);
    // With the left join, a null account code keeps only suppliers that have no account row at
    // all.
    if (withoutAccountOnly)
        sql += QStringLiteral(" AND PG_FORN_CNT_CTB.CD_CTB_CNT IS NULL");
    // The types become an IN list, for example {1, 3} gives "IN (1,3)". ListaFornecedores refuses
    // an empty list before this is built.
    sql += QStringLiteral(" AND PG_FORN.CD_TP_FORN IN (%1) ORDER BY PG_FORN.RZ_FORN").arg(codes.join(QLatin1Char(',')));
    return sql;
}

QString supplierWorkbookPath(const QTime &time)
{
    // A time of 14:05:09 gives C:\Fornecedores\Cad_Forn_Conta_contabil140509.xlsx. Two exports
    // made within the same second share one name.
    return QStringLiteral("C:\\Fornecedores\\Cad_Forn_Conta_contabil") + time.toString(QStringLiteral("HHmmss"))
           + QStringLiteral(".xlsx");
}

SupplierListResult ListaFornecedores(const QList<qint32> &types, bool withoutAccountOnly, bool toWorkbook,
                                     const QTime &now, ArrayGridModel &model, GridArray &array, QProgressBar *bar,
                                     LoadedRows *listed)
{
    SupplierListResult result;
    // Cleared first, so every early return leaves the caller with no load rather than an earlier
    // one.
    if (listed)
        *listed = LoadedRows();
    // No type chosen: the user is told, and the result is returned as it was built, before any
    // query runs.
    if (types.isEmpty()) {
        MsgInformacao(QStringLiteral("Selecione pelo menos um tipo de fornecedor."));
        return result;
    }
    model.refresh();
    QStringList codes;
    for (qint32 type : types)
        codes << QString::number(type);
    LoadedRows rows;
    Recordset before;
    // The account rows are recorded only for a grid list the caller keeps. They cover every
    // supplier of the chosen types, with the suppliers' own rows locked first, and `before` is
    // filled for standForListed.
    if (listed && !toWorkbook)
        rows = listedAccountRows(kAccountTable,
                                 QStringLiteral("CD_FORN, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED, %1").arg(kFlagColumn),
                                 QStringLiteral("CD_EMP = %1 AND CD_FORN IN (SELECT PG_FORN.CD_FORN FROM PG_FORN"
                                                " WHERE PG_FORN.CD_EMP = %1 AND PG_FORN.CD_TP_FORN IN (%2))")
                                     .arg(gCdEmp)
                                     .arg(codes.join(QLatin1Char(','))),
                                 QStringLiteral("CD_FORN, TP_CNT_CTB"),
                                 partyRowsLockedFirst(QStringLiteral("PG_FORN"), QStringLiteral("CD_FORN"),
                                                      QStringLiteral("CD_EMP = %1 AND CD_TP_FORN IN (%2)")
                                                          .arg(gCdEmp)
                                                          .arg(codes.join(QLatin1Char(',')))),
                                 &before);
    Recordset rs;
    // When the list cannot be opened, the result keeps found unset and the grid and workbook are
    // left untouched.
    if (AbreRecordset(rs, QString(), QString(), QString(), QString(), false, false,
                      supplierListStatement(gCdEmp, types, withoutAccountOnly), false)) {
        result.found = true;
        result.count = rs.recordCount();
        if (toWorkbook) {
            result.workbook = writeSupplierWorkbook(rs, bar, now);
        } else {
            fillPartyGrid(rs, model, array, bar);
            // Those without an account listed: the save stands for those (CD_FORN, the list's
            // second field).
            if (listed && withoutAccountOnly)
                standForListed(rows, before, rs, 1);
            // `listed` is handed back only once the grid was actually filled from this list.
            if (listed)
                *listed = rows;
        }
    }
    if (bar)
        bar->setValue(0);
    return result;
}

LoadedRows supplierAccountRow(const QString &boxText)
{
    // The row is found by the supplier code typed in the box and read with the same fields the
    // look-up shows.
    return individualAccountRows(kAccountTable, QStringLiteral("PG_FORN"), QStringLiteral("CD_FORN"), accountFields(),
                                 boxText);
}

PartyLookup lookupSupplier(const QString &boxText)
{
    PartyLookupQuery query;
    query.tables = QStringLiteral("PG_FORN INNER JOIN GLB_CID ON GLB_CID.CD_CID = PG_FORN.CD_CID");
    query.fields = QStringLiteral("PG_FORN.RZ_FORN, PG_FORN.NM_FANT, PG_FORN.CGC_CPF, PG_FORN.INSC_EST,"
                                  " RTRIM(PG_FORN.END_FORN) AS END_FORN, PG_FORN.BAIRRO_FORN,"
                                  " GLB_CID.DS_CID + ' - ' + GLB_CID.UF AS DS_CID");
    query.keyColumn = QStringLiteral("CD_FORN");
    query.partyTable = QStringLiteral("PG_FORN");
    // Only suppliers whose STS_FORN is 0 are found.
    query.extraCondition = QStringLiteral(" AND PG_FORN.STS_FORN = 0");
    query.districtApart = true;
    query.accountTable = kAccountTable;
    query.accountFields = accountFields();
    query.failedRead = QStringLiteral("Não foi possível ler o fornecedor no banco de dados.");
    return lookupParty(boxText, query);
}

bool GravaContaFornecedorIndividual(const IndividualAccount &entry)
{
    // The three texts are the refusals for a missing code, analytic account and reduced account,
    // in that order. The flag column is written as "1" when noPartnerCode is set, else "0".
    return saveIndividualAccount(entry,
                                 {QStringLiteral("Informe o código do fornecedor."),
                                  QStringLiteral("Informe a conta contabil do fornecedor."),
                                  QStringLiteral("Informe a conta reduzida do fornecedor.")},
                                 kAccountTable, QStringLiteral("CD_FORN"), {kFlagColumn},
                                 {entry.noPartnerCode ? QStringLiteral("1") : QStringLiteral("0")});
}

qint16 GravaContasFornecedores(const GridArray &array, QProgressBar *bar)
{
    const QStringList columns{QStringLiteral("CD_EMP"), QStringLiteral("CD_FORN"), QStringLiteral("TP_CNT_CTB"),
                              QStringLiteral("CD_CTB_CNT"), QStringLiteral("CD_CTB_CNT_RED"), kFlagColumn};
    const QString company = QString::number(gCdEmp);
    // The flags are read before any row is deleted, because the delete below removes the rows that
    // hold them.
    const QHash<qint64, QString> flags = storedFlags();
    const QString noFlag = QStringLiteral("0");
    forEachSavedRow(array, bar, [&](const QString &code, const QString &reduced, const QString &analytic) {
        // A supplier with no stored non-zero flag is written with "0".
        const QString flag = flags.value(code.toLongLong(), noFlag);
        qint16 changed = 0;
        // The delete's condition names no account kind, so it removes every account row of this
        // supplier and company. The insert then leaves exactly one, of kind 0.
        ExcluiRegistro(kAccountTable, QStringLiteral("CD_EMP = ") + company + QStringLiteral(" AND CD_FORN = ") + code,
                       changed, false);
        IncluiRegistro(kAccountTable, columns, {company, code, QStringLiteral("0"), analytic, reduced, flag}, false,
                       false, QString());
    });
    // Every path that reaches the end returns -1, whatever rows were written.
    return -1;
}
