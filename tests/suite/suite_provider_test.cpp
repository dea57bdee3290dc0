// The program's own statements against the SQLite stand-in, through the data layer: EXEC of the
// suite's procedures runs the stand-ins, and the dbo functions answer as the calling code needs.
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "suite/demo_generator.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a SQLite suite file in a temporary directory with createSuiteDatabase on a short-lived Qt
// connection, then removes that connection. The same file is then opened through DbConnection as a
// SQLite target, which every test uses. Tests send statements in the program's own forms, such as
// EXEC with placeholders, TOP and dbo functions, and read the results through Recordset. scalar
// returns the first column of the first row, or -1 when there is none. mDir is declared before
// mConnection, so the connection is destroyed before the directory and its file.
class SuiteThroughProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mPath = mDir.filePath(QStringLiteral("suite.sqlite"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("suite-provider-build"));
            db.setDatabaseName(mPath);
            ASSERT_TRUE(db.open());
            QString error;
            ASSERT_TRUE(createSuiteDatabase(db, DemoOptions::forTests(), &error)) << qPrintable(error);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("suite-provider-build"));
        ConnectionTarget target;
        target.provider = DbProvider::Sqlite;
        target.kind = QStringLiteral("SQLITE");
        target.database = mPath;
        mConnection.open(target);
    }

    int scalar(const QString &sql)
    {
        Recordset rs = mConnection.openRecordset(sql);
        return rs.eof() ? -1 : rs.field(0).value().toInt();
    }

    QTemporaryDir mDir;
    QString mPath;
    DbConnection mConnection;
};

TEST_F(SuiteThroughProvider, GenerationCallAsTheExportWindowSendsIt)
{
    mConnection.execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                        {1, QStringLiteral("1,2,3"), QDate(2026, 3, 1), QDate(2026, 3, 31)});
    const int rows = scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV"));
    EXPECT_GT(rows, 100);
    // Repeating the same call keeps the count, so generation replaces its rows.
    mConnection.execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                        {1, QStringLiteral("1,2,3"), QDate(2026, 3, 1), QDate(2026, 3, 31)});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")), rows);
    // A list carrying a second statement must throw and leave the table untouched.
    EXPECT_ANY_THROW(mConnection.execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                                         {1, QStringLiteral("1);DROP TABLE CTB_EXP_MOV;--"), QDate(2026, 3, 1),
                                          QDate(2026, 3, 31)}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")), rows);
    // The title-number filter of the search compares the control number with a bare number.
    const QString nrDp = mConnection.openRecordset(QStringLiteral("SELECT TOP 1 NR_DP FROM CTB_EXP_MOV WHERE NR_DP IS NOT NULL ORDER BY CD_LANC"))
                             .field(0)
                             .value()
                             .toString();
    const auto sides = scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DP = '%1'").arg(nrDp));
    EXPECT_GE(sides, 2);
    // The bare number matches the same rows as the quoted control number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DP = %1").arg(nrDp.toLongLong())), sides);
}

// The generation works with a page cache and temporary storage of its own, but the connection
// gets its own settings back when the procedure ends, whether it succeeds or fails.
TEST_F(SuiteThroughProvider, GenerationPutsTheConnectionsCacheBack)
{
    auto pragma = [this](const QString &name) {
        QSqlQuery query(mConnection.database());
        return query.exec(QStringLiteral("PRAGMA ") + name) && query.next() ? query.value(0).toString() : QString();
    };
    // Known values are set first and must read back unchanged after the procedure; temp_store
    // reports MEMORY as 2.
    QSqlQuery(mConnection.database()).exec(QStringLiteral("PRAGMA cache_size = -3000"));
    QSqlQuery(mConnection.database()).exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    mConnection.execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                        {1, QStringLiteral("1,2,3"), QDate(2026, 3, 1), QDate(2026, 3, 31)});
    EXPECT_EQ(pragma(QStringLiteral("cache_size")), QStringLiteral("-3000"));
    EXPECT_EQ(pragma(QStringLiteral("temp_store")), QStringLiteral("2"));

    // Without this table the next generation fails, which checks that the settings are also
    // restored when the procedure errors.
    mConnection.execute(QStringLiteral("DROP TABLE CTB_EXP_MOV_CENTRO_CUSTO"));
    EXPECT_ANY_THROW(mConnection.execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                                         {1, QStringLiteral("1,2,3"), QDate(2026, 3, 1), QDate(2026, 3, 31)}));
    EXPECT_EQ(pragma(QStringLiteral("cache_size")), QStringLiteral("-3000"));
    EXPECT_EQ(pragma(QStringLiteral("temp_store")), QStringLiteral("2"));
}

TEST_F(SuiteThroughProvider, ProceduresAndFunctionsAnswerTheCallersColumns)
{
    Recordset dominio = mConnection.openRecordset(
        QStringLiteral("EXEC P_GERA_MOV_VENDAS_DOMINIO 2,'2026-03-01','2026-03-31',2"));
    ASSERT_FALSE(dominio.eof());
    // Every column that the program's caller reads from this procedure must be present.
    for (const char *name : {"Dt_Mov", "COD_CONTA_DEBITO", "COD_CONTA_CREDITO", "Valor", "COD_HISTORICO",
                             "COMPLEMENTO_HISTORICO", "INICIA_LOTE", "CODIGO_FILIAL", "CENTRO_DE_CUSTO_DEBITO",
                             "CENTRO_DE_CUSTO_CREDITO"})
        EXPECT_TRUE(dominio.hasField(QString::fromLatin1(name))) << name;

    Recordset key = mConnection.openRecordset(QStringLiteral("EXECUTE P_GET_NEXT_KEY_TABLE 'GLB_TESTE',  1,2"));
    ASSERT_FALSE(key.eof());
    EXPECT_EQ(key.field(QStringLiteral("CHAVE2")).value().toInt(), 1);

    Recordset branches = mConnection.openRecordset(QStringLiteral(
        "Select DISTINCT top 32767 ISNULL((DBO.F_PAD_STRING(convert(varchar,PRC_FILIAL.CD_FILIAL,10),'0',4,0)+ ' / ' +"
        " PRC_FILIAL.CGC),NM_FANT) NM_FANT,PRC_FILIAL.CD_FILIAL  From PRC_FILIAL Where PRC_FILIAL.CD_FILIAL IN (7, 8)"));
    QStringList texts;
    for (; !branches.eof(); branches.moveNext())
        texts << branches.field(0).value().toString();
    texts.sort();
    // Branch 7 gives its padded code with its CGC, and branch 8 gives its NM_FANT.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("0007 / 12345678000765"), QStringLiteral("QUENDRAL PELOTAS")}));

    Recordset discount = mConnection.openRecordset(
        QStringLiteral("Select PERC_DESC From  dbo.UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,1,1, 0,0)"));
    ASSERT_FALSE(discount.eof());
    EXPECT_DOUBLE_EQ(discount.field(QStringLiteral("PERC_DESC")).value().toDouble(), 7.5);
}

} // namespace
