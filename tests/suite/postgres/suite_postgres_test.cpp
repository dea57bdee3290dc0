// The suite stand-in on PostgreSQL: each test builds the suite in a schema of its own, so tests
// may run side by side and next to the suite that scripts/test builds in the public schema.
#include "suite/demo_generator.h"
#include "suite/suite_generation.h"
#include "suite/suite_schema.h"
#include "suite_test_helpers.h"
#include "db_test_support.h"
#include "test_support.h"

#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

using namespace suitetest;

namespace {

// Each test gets a fresh PostgreSQL schema: SetUp creates it, points search_path at it and builds
// the suite there with createSuiteDatabase, and TearDown drops it with CASCADE. The tests then run
// generation, views, functions and text comparisons through mDb, the named connection mName. One
// test builds a SQLite copy alongside and compares the dumps row for row. The last test goes
// through DbConnection over ODBC, which is a second connection, so it must set search_path itself.
// kStart and kEnd frame the month that most tests generate.
const QDate kStart(2026, 3, 1);
const QDate kEnd(2026, 3, 31);

// Both builds in the comparison test receive these same options, which the row-for-row comparison
// relies on.
DemoOptions testOptions()
{
    DemoOptions options = DemoOptions::forTests();
    options.workRows = 1200;
    return options;
}

class SuitePostgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip still runs TearDown, which checks isOpen before touching the schema.
        if (!PostgresTestServer::available())
            GTEST_SKIP() << "no PostgreSQL server in the environment";
        // serial is static across the whole process, and the process id tells parallel processes
        // apart. For example, the second test in process 4100 uses quendral_suite_t4100_2.
        static int serial = 0;
        mSchema = QStringLiteral("quendral_suite_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        // The connection name is fixed, so only one fixture connection exists at a time; TearDown
        // removes it so the next SetUp can add it again.
        mDb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), mName);
        mDb.setHostName(PostgresTestServer::host());
        mDb.setPort(PostgresTestServer::port());
        mDb.setUserName(PostgresTestServer::user());
        mDb.setPassword(PostgresTestServer::password());
        mDb.setDatabaseName(PostgresTestServer::database());
        ASSERT_TRUE(mDb.open()) << qPrintable(mDb.lastError().text());
        QSqlQuery query(mDb);
        // Keeps NOTICE messages from the DDL below from being sent to the client.
        ASSERT_TRUE(query.exec(QStringLiteral("SET client_min_messages TO warning")));
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE SCHEMA %1").arg(mSchema))) << qPrintable(query.lastError().text());
        // The schema must exist and be on search_path before createSuiteDatabase. Only then do the
        // unqualified tables, views and functions land in this test's schema and not in public.
        ASSERT_TRUE(query.exec(QStringLiteral("SET search_path TO %1").arg(mSchema)));
        QString error;
        ASSERT_TRUE(createSuiteDatabase(mDb, testOptions(), &error)) << qPrintable(error);
    }
    void TearDown() override
    {
        if (mDb.isOpen()) {
            // CASCADE removes everything the suite created in the schema. The result is not
            // checked, so a failed drop does not fail the test.
            QSqlQuery(mDb).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(mSchema));
            mDb.close();
        }
        // The handle is released first because Qt's removeDatabase warns about a connection that
        // is still referenced.
        mDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(mName);
    }
    qint64 count(const QString &sql) { return suitetest::count(mDb, sql); }
    // Returns the first column of the first row, or an invalid QVariant when the statement fails
    // or returns no row. A failure therefore shows up as a mismatched expectation rather than a
    // crash.
    QVariant value(const QString &sql)
    {
        QSqlQuery query(mDb);
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    QString mName = QStringLiteral("suite-postgres-test");
    QString mSchema;
    QSqlDatabase mDb;
};

TEST_F(SuitePostgres, ShareViewsHoldTheRowsOfTheirJoins)
{
    expectShareViewsHoldTheirJoins(mDb);
}

// The keys the program's statements assume: one lock row per company, branch and day, and one
// work-table row per entry and side.
TEST_F(SuitePostgres, KeysRefuseASecondLockRowAndASecondSide)
{
    expectKeysRefuseASecondLockRowAndASecondSide(mDb);
}

TEST_F(SuitePostgres, GenerationGivesTheSameRowsAsSqlite)
{
    // dir owns the SQLite file and outlives the inner block, so the database is closed before the
    // directory goes away.
    QTemporaryDir dir;
    const QString liteName = QStringLiteral("suite-postgres-sqlite");
    {
        QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), liteName);
        lite.setDatabaseName(dir.filePath(QStringLiteral("suite.sqlite")));
        ASSERT_TRUE(lite.open());
        QString error;
        ASSERT_TRUE(createSuiteDatabase(lite, testOptions(), &error)) << qPrintable(error);
        // Both databases run the same two generations. The first covers branches 1,2,3 for the
        // whole month; the second uses the spaced list "5, 9" for 3 to 17 March.
        for (const auto &[branches, start, end] :
             {std::tuple{QStringLiteral("1,2,3"), kStart, kEnd}, std::tuple{QStringLiteral("5, 9"), QDate(2026, 3, 3), QDate(2026, 3, 17)}}) {
            ASSERT_TRUE(generate(lite, 1, branches, start, end, &error)) << qPrintable(error);
            ASSERT_TRUE(generate(mDb, 1, branches, start, end, &error)) << qPrintable(error);
        }
        const QString order = QStringLiteral("CD_LANC, TP_TRANSA");
        // DT_GERACAO is dropped from the compared columns through neutralSelect. Ordering by entry
        // and side makes both dumps line up.
        const QStringList skip{QStringLiteral("DT_GERACAO")};
        const QStringList expected = dump(lite, neutralSelect(QStringLiteral("CTB_EXP_MOV"), skip), order);
        // The floor makes sure the equality below compares real rows and not two empty dumps.
        ASSERT_GT(expected.size(), 200);
        // The dumps are joined into single strings so a mismatch prints as one readable text
        // difference.
        EXPECT_EQ(dump(mDb, neutralSelect(QStringLiteral("CTB_EXP_MOV"), skip), order).join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(dump(mDb, QStringLiteral("SELECT CD_LANC, CD_CENTRO_CTB FROM CTB_EXP_MOV_CENTRO_CUSTO"), QStringLiteral("1, 2")),
                  dump(lite, QStringLiteral("SELECT CD_LANC, CD_CENTRO_CTB FROM CTB_EXP_MOV_CENTRO_CUSTO"), QStringLiteral("1, 2")));
        // The simplified layout's procedure too.
        const QString neutral = QStringLiteral(
            "SELECT CAST(Dt_Mov AS VARCHAR(10)), COD_CONTA_DEBITO, COD_CONTA_CREDITO, CAST(ROUND(Valor * 100) AS BIGINT),"
            " COD_HISTORICO, COMPLEMENTO_HISTORICO, INICIA_LOTE, CODIGO_FILIAL, CENTRO_DE_CUSTO_DEBITO,"
            " CENTRO_DE_CUSTO_CREDITO FROM %1");
        // On SQLite the procedure is the text from dominioStatement used as a subquery aliased X.
        // On PostgreSQL the same arguments call P_GERA_MOV_VENDAS_DOMINIO as a function in FROM.
        const QStringList fromSqlite =
            dump(lite, neutral.arg(QStringLiteral("(") + dominioStatement(2, kStart, kEnd, 2) + QStringLiteral(") X")));
        ASSERT_GT(fromSqlite.size(), 3);
        EXPECT_EQ(dump(mDb, neutral.arg(QStringLiteral("P_GERA_MOV_VENDAS_DOMINIO(2, '2026-03-01', '2026-03-31', 2)")))
                      .join(QLatin1Char('\n'))
                      .toStdString(),
                  fromSqlite.join(QLatin1Char('\n')).toStdString());
    }
    // Called after the block has released lite, so no handle for liteName remains.
    QSqlDatabase::removeDatabase(liteName);
}

TEST_F(SuitePostgres, GenerationReplacesAndTouchesOnlyTheGivenBranchesAndDates)
{
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1,2,3,4"), kStart, kEnd));
    const qint64 all = count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV"));
    // A second generation over the same range leaves the count unchanged, so generation replaces
    // rows instead of appending them.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1,2,3,4"), kStart, kEnd));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")), all);
    // The planner knows the size of what was just written (the first search after a generation
    // depends on it).
    EXPECT_EQ(count(QStringLiteral("SELECT CAST(reltuples AS BIGINT) FROM pg_class WHERE oid = 'ctb_exp_mov'::regclass")), all);
    // Every existing row is marked here. Rows that the next generation rewrites come back with
    // NM_PROJETO NULL, which separates rewritten rows from untouched ones.
    QSqlQuery(mDb).exec(QStringLiteral("UPDATE CTB_EXP_MOV SET NM_PROJETO = 'ANTES'"));
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("2,3"), QDate(2026, 3, 10), QDate(2026, 3, 20)));
    const QString inside = QStringLiteral("CD_FILIAL IN (2,3) AND DT_MOV BETWEEN '2026-03-10' AND '2026-03-20'");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NOT (%1) AND NM_PROJETO IS NULL").arg(inside)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE (%1) AND NM_PROJETO IS NOT NULL").arg(inside)), 0);
    // Guards against the range being emptied rather than rewritten.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE %1").arg(inside)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")), all);
}

TEST_F(SuitePostgres, HostileBranchListIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1"), kStart, kEnd));
    // X is a marker table that the first hostile list below tries to drop.
    ASSERT_TRUE(QSqlQuery(mDb).exec(QStringLiteral("CREATE TABLE X (A INTEGER)")));
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV"));
    // Three lists are tried: one carrying a second statement, one with a non-digit and one in
    // parentheses. Each must fail with an error that mentions "filiais".
    for (const QString &list : {QStringLiteral("1);DROP TABLE X;--"), QStringLiteral("1,2a"), QStringLiteral("(1,2)")}) {
        QString error;
        EXPECT_FALSE(generate(mDb, 1, list, kStart, kEnd, &error)) << qPrintable(list);
        EXPECT_TRUE(error.contains(QStringLiteral("filiais"))) << qPrintable(error);
    }
    // X still holds zero rows and the movement count is unchanged, so each refused list ran
    // nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM X")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")), before);
    // Spaces around the numbers are accepted. The table afterwards holds exactly branches 1 and 2.
    EXPECT_TRUE(generate(mDb, 1, QStringLiteral(" 1 , 2 "), kStart, kEnd));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT CD_FILIAL) FROM CTB_EXP_MOV")), 2);
}

TEST_F(SuitePostgres, ViewsAndFunctionsAnswerTheColumnsTheirCallersRead)
{
    // Each statement is written as callers send it, with dbo. prefixes, mixed case and spaces
    // before the argument list. Each one must run and return at least one row.
    const QStringList statements = {
        QStringLiteral("SELECT CD_EMP, CD_FILIAL, NR_DP, ANO, QT_PARC FROM V_PG_CRED_NR_PARC"),
        QStringLiteral("SELECT CD_EMP, CD_FILIAL, DT_CAD, CD_DESP_REC, NR_NF, CD_FORN, NR_DP, ANO, VLR_RAT_DESP, CD_CNT_CTB_RED"
                       " FROM V_PG_DESP_RAT_CONTAS_PAGAR_CONTABIL"),
        QStringLiteral("SELECT CD_EMP, CD_FILIAL, DT_CAD, CD_DESP_REC, NR_NF, CD_FORN, NR_DP, ANO, CD_PG_CRED, PARC, CD_CENTRO_CTB,"
                       " CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_CENTRO_CTB, VLR_RAT_CENTRO_CUSTO, CD_CNT_CTB_RED"
                       " FROM V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL"),
        QStringLiteral("SELECT CD_BC_LANC, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, CD_DESP_REC, DS_CENTRO_CTB, CNT_CENTRO_CTB, VLR_DESP,"
                       " CD_CNT_CTB_RED FROM V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_BANCARIO_CONTABIL"),
        QStringLiteral("SELECT CD_EMP, CD_FILIAL, NR_NF, DT_ENT, DT_CONTABILIZAR, DT_DEVO, VLR_NF, VLR_LIQ_VD FROM V_EST_NF_ENT_EXPORT_CONTABIL"),
        QStringLiteral("SELECT CD_EMP, CD_FILIAL, CD_FILIAL_DEPO, CD_CTR_DEPO FROM V_PRC_FILIAL_DEPOSITO"),
        QStringLiteral("SELECT Dt_Mov, COD_CONTA_DEBITO, COD_CONTA_CREDITO, Valor, COD_HISTORICO, COMPLEMENTO_HISTORICO, INICIA_LOTE,"
                       " CODIGO_FILIAL, CENTRO_DE_CUSTO_DEBITO, CENTRO_DE_CUSTO_CREDITO"
                       " FROM P_GERA_MOV_VENDAS_DOMINIO(2, '2026-03-01', '2026-03-31', 2)"),
        QStringLiteral("Select PERC_DESC From dbo.UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,1,1, 0,0)"),
        QStringLiteral("Select PERC_DESC From UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,2,1, 12.5,3)"),
        QStringLiteral("SELECT DBO.F_PAD_STRING(CAST(PRC_FILIAL.CD_FILIAL AS VARCHAR),'0',4,0) FROM PRC_FILIAL"),
        QStringLiteral("SELECT F_PAD_STRING(CAST(PRC_FILIAL.CD_FILIAL AS VARCHAR),'0',4,0) FROM PRC_FILIAL"),
        QStringLiteral("SELECT * FROM P_GET_NEXT_KEY_TABLE('GLB_TESTE', 1)"),
    };
    for (const QString &statement : statements) {
        QSqlQuery query(mDb);
        EXPECT_TRUE(query.exec(statement)) << qPrintable(statement) << "\n" << qPrintable(query.lastError().text());
        EXPECT_TRUE(query.next()) << qPrintable(statement) << " answered no row";
    }
    // Pads on the left with '0' to four characters, so '7' becomes '0007'.
    EXPECT_EQ(value(QStringLiteral("SELECT DBO.F_PAD_STRING('7','0',4,0)")).toString(), QStringLiteral("0007"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("Select PERC_DESC From dbo.UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,1,1, 0,0)")).toDouble(), 7.5);
    // With 4 as the third argument the function returns no rows.
    EXPECT_EQ(count(QStringLiteral("Select COUNT(*) From dbo.UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,1,4, 0,0)")), 0);
    // The next key counts per table (any case) and values; text values go to their own overload.
    EXPECT_EQ(value(QStringLiteral("SELECT CHAVE2 FROM P_GET_NEXT_KEY_TABLE('glb_teste', 1)")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT CHAVE2 FROM P_GET_NEXT_KEY_TABLE('GLB_TESTE', 'A', 'B')")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT CHAVE2 FROM P_GET_NEXT_KEY_TABLE('GLB_TESTE')")).toInt(), 1);
}

TEST_F(SuitePostgres, TextsCompareAsTheProgramExpects)
{
    // Settings, window names and per-user settings ignore case.
    EXPECT_EQ(value(QStringLiteral("Select VALOR From PRC_EMP_CONFIG Where CD_EMP = 1 AND CD_CHAVE = 'ignorar_centro_custo_exp_contabil'"))
                  .toString(),
              QStringLiteral("0"));
    // The lower-case form name still finds form 2.
    EXPECT_EQ(value(QStringLiteral("SELECT GLB_FRMS.CD_FRM FROM GLB_FRMS WHERE NM_FRM='ctb_exp_lancto_cont'")).toInt(), 2);
    QSqlQuery query(mDb);
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO GLB_QUIVRA_SETTING (CD_USU,NM_FRM,NM_CTRL,VALOR) VALUES (1,'CTB_CONF','CHKTESTE','1')")));
    // A row inserted in upper case is found by a mixed-case filter.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GLB_QUIVRA_SETTING WHERE CD_USU = 1 AND NM_FRM = 'Ctb_Conf' AND NM_CTRL = 'ChkTeste'")), 1);
    EXPECT_FALSE(query.exec(QStringLiteral("INSERT INTO GLB_FRMS (CD_FRM, NM_FRM) VALUES (99, 'ctb_conf')")));
    // Control numbers compare with bare numbers, as SQL Server converts the text.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1"), kStart, kEnd));
    const QString nrDp = value(QStringLiteral("SELECT NR_DP FROM CTB_EXP_MOV WHERE NR_DP IS NOT NULL ORDER BY CD_LANC LIMIT 1")).toString();
    // The control number checked below starts with "00".
    ASSERT_TRUE(nrDp.startsWith(QStringLiteral("00")));
    // Both sides of each of the title's entries (one per expense item) carry its number.
    const qint64 sides = count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DP = '%1'").arg(nrDp));
    EXPECT_GE(sides, 2);
    // A bare number matches the same rows as the quoted text. For example, '0012' compared with 12
    // is equal.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DP = %1").arg(nrDp.toLongLong())), sides);
    // Every other non-null NR_DP must convert to a number above zero.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DP > 0 AND NR_DP <> %1").arg(nrDp.toLongLong())),
              count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DP IS NOT NULL")) - sides);
    // SUBSTRING from position 3 drops the two leading characters, so '0012' becomes '12', which
    // must match a title number in PG_DESP_RAT_PG_CRED.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV M JOIN PG_DESP_RAT_PG_CRED R"
                                   " ON R.NR_DP = SUBSTRING(CAST(M.NR_DP AS VARCHAR(30)), 3, LENGTH(M.NR_DP))"
                                   " AND R.CD_FILIAL = M.CD_FILIAL AND R.CD_EMP = M.CD_EMP")),
              0);
    // A text that is not a number compares as unknown instead of failing the statement.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE HIST = 5")), 0);
}

// The program's own statements through the data layer and the ODBC data source, as the export
// window and the branch list send them.
TEST_F(SuitePostgres, ProgramStatementsThroughOdbc)
{
    DbConnection connection;
    ASSERT_NO_THROW(connection.open(dbtest::postgresTarget()));
    // This is a separate connection from mDb, so without its own search_path its statements would
    // not resolve to this test's schema.
    connection.execute(QStringLiteral("SET search_path TO %1").arg(mSchema));
    ASSERT_NO_THROW(connection.execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                                       {1, QStringLiteral("1,2,3"), QDate(2026, 3, 1), QDate(2026, 3, 31)}));
    // Counted through mDb, which reads the same schema.
    const qint64 rows = count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV"));
    EXPECT_GT(rows, 100);
    // A rejected list must throw through the data layer and leave the row count as it was.
    EXPECT_ANY_THROW(connection.execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                                        {1, QStringLiteral("1);DROP TABLE CTB_EXP_MOV;--"), QDate(2026, 3, 1),
                                         QDate(2026, 3, 31)}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")), rows);

    Recordset dominio = connection.openRecordset(QStringLiteral("EXEC P_GERA_MOV_VENDAS_DOMINIO 2,'2026-03-01','2026-03-31',2"));
    ASSERT_FALSE(dominio.eof());
    EXPECT_TRUE(dominio.hasField(QStringLiteral("Dt_Mov")));
    EXPECT_TRUE(dominio.hasField(QStringLiteral("CENTRO_DE_CUSTO_CREDITO")));
    // The EXECUTE form with extra spaces and two values returns key 1, the first key for this name
    // and these values.
    Recordset key = connection.openRecordset(QStringLiteral("EXECUTE P_GET_NEXT_KEY_TABLE 'GLB_TESTE',  1,2"));
    ASSERT_FALSE(key.eof());
    EXPECT_EQ(key.field(QStringLiteral("CHAVE2")).value().toInt(), 1);
    // Branch 7 yields its padded code joined with its CGC. Branch 8 yields NM_FANT, which ISNULL
    // picks when the joined text is NULL.
    Recordset branches = connection.openRecordset(QStringLiteral(
        "Select DISTINCT top 32767 ISNULL((DBO.F_PAD_STRING(convert(varchar,PRC_FILIAL.CD_FILIAL,10),'0',4,0)+ ' / ' +"
        " PRC_FILIAL.CGC),NM_FANT) NM_FANT,PRC_FILIAL.CD_FILIAL  From PRC_FILIAL Where PRC_FILIAL.CD_FILIAL IN (7, 8)"));
    QStringList texts;
    for (; !branches.eof(); branches.moveNext())
        texts << branches.field(0).value().toString();
    // Sorting removes any dependence on the row order of DISTINCT.
    texts.sort();
    EXPECT_EQ(texts.join(QLatin1Char(',')).toStdString(), "0007 / 12345678000765,QUENDRAL PELOTAS");
    Recordset discount = connection.openRecordset(QStringLiteral("Select PERC_DESC From  dbo.UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,1,1, 0,0)"));
    ASSERT_FALSE(discount.eof());
    EXPECT_DOUBLE_EQ(discount.field(QStringLiteral("PERC_DESC")).value().toDouble(), 7.5);
}

} // namespace
