// The suite stand-in on SQLite: schema, generation procedure, views, functions and the demo chain.
#include "suite/demo_generator.h"
#include "suite/demo_setup.h"
#include "suite/suite_generation.h"
#include "suite/suite_procedures.h"
#include "suite/suite_schema.h"
#include "suite_test_helpers.h"
#include "test_support.h"

#include "platform/core/run_time_error.h"
#include "platform/db/procedure_registry.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

using namespace suitetest;

namespace {

const QDate kStart(2026, 3, 1);
// The SQL filters below spell these same bounds as ISO texts, so a change to either constant needs
// the matching literals changed too.
const QDate kEnd(2026, 3, 31);

// Fixture that gives each test a fresh database, so no test sees another's generated rows; a fatal
// failure in SetUp makes gtest skip the test body.
class SuiteSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        // A named connection leaves Qt's default connection alone, and TearDown removes it by the
        // same name so the next test can add it again.
        mDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mName);
        mDb.setDatabaseName(mDir.filePath(QStringLiteral("suite.sqlite")));
        // The file is created on open inside the temporary directory.
        ASSERT_TRUE(mDb.open());
        QString error;
        // Builds the schema, views, functions and demo rows; if the build fails, the error text is
        // printed with the assertion.
        ASSERT_TRUE(createSuiteDatabase(mDb, DemoOptions::forTests(), &error)) << qPrintable(error);
    }
    void TearDown() override
    {
        mDb.close();
        // The member handle is dropped before removeDatabase, because Qt keeps a connection while
        // any QSqlDatabase copy still refers to it and warns that it is in use.
        mDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(mName);
    }
    // Besides counts, some tests use it to read a MAX value as a number.
    qint64 count(const QString &sql) { return suitetest::count(mDb, sql); }
    // Returns the first column of the first row, or an invalid QVariant when the statement fails
    // or yields no row, so a broken statement shows up as a mismatch in the test that compares.
    QVariant value(const QString &sql)
    {
        QSqlQuery query(mDb);
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    // Members are destroyed in reverse order, so the temporary directory and its file outlive the
    // connection handle.
    QTemporaryDir mDir;
    QString mName = QStringLiteral("suite-sqlite-test");
    QSqlDatabase mDb;
};

TEST_F(SuiteSqlite, ShareViewsHoldTheRowsOfTheirJoins)
{
    expectShareViewsHoldTheirJoins(mDb);
    // SQLite keeps the payables' shares as a table: it follows every change of the rows it joins.
    QSqlQuery query(mDb);
    // Each statement changes one side of the joins: a cost-centre name, an item's account, a
    // share, a title field, a deleted title, a new share and title, and a deleted cost centre. The
    // views are checked after every change, so a stale row is reported at the change that caused
    // it.
    for (const char *change :
         {"UPDATE CTB_CENTRO_CUSTO SET DS_CENTRO_CTB = 'OUTRO NOME' WHERE CD_EMP = 1 AND CD_CENTRO_CTB = 2",
          "UPDATE GLB_DESP_REC SET CD_CNT_CTB_RED = 4999 WHERE CD_EMP = 1 AND CD_DESP_REC = 1",
          "DELETE FROM PG_DESP_RAT_CENTRO_CUSTO WHERE CD_PG_CRED = 1 AND CD_CENTRO_CTB = (SELECT MIN(CD_CENTRO_CTB)"
          " FROM PG_DESP_RAT_CENTRO_CUSTO WHERE CD_PG_CRED = 1)",
          "UPDATE PG_CRED SET NR_NF = 4242 WHERE CD_PG_CRED = 2",
          "DELETE FROM PG_CRED WHERE CD_PG_CRED = 3",
          "INSERT INTO PG_DESP_RAT_CENTRO_CUSTO VALUES (3, 1, 1, 10)",
          "INSERT INTO PG_CRED (CD_PG_CRED, CD_EMP, CD_FILIAL, NR_DP, ANO, PARC) VALUES (3, 1, 1, 999, 2026, 1)",
          "DELETE FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CD_CENTRO_CTB = 3"}) {
        // ASSERT stops at the first statement SQLite refuses, because later changes count on
        // earlier ones, such as re-inserting title 3 after its deletion.
        ASSERT_TRUE(query.exec(QString::fromLatin1(change))) << change << ": " << qPrintable(query.lastError().text());
        expectShareViewsHoldTheirJoins(mDb, false);
    }
    // The instalment-title share statement reads the title's shares by index, not the whole view.
    QSqlQuery plan(mDb);
    // Only the plan is asked for; SQLite reads the literal 0000001 as the integer 1.
    ASSERT_TRUE(plan.exec(QStringLiteral(
        "EXPLAIN QUERY PLAN SELECT DISTINCT V.VLR_RAT_DESP AS VLR_RAT, IFNULL(V2.CD_CENTRO_CTB_REDU, 0), 0, V.CD_CNT_CTB_RED"
        " FROM V_PG_DESP_RAT_CONTAS_PAGAR_CONTABIL V LEFT JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL V2 ON"
        " V2.CD_EMP = V.CD_EMP AND V2.CD_FILIAL = V.CD_FILIAL AND V2.DT_CAD = V.DT_CAD AND V2.CD_DESP_REC = V.CD_DESP_REC"
        " AND V2.NR_NF = V.NR_NF AND V2.CD_FORN = V.CD_FORN AND V2.NR_DP = V.NR_DP"
        " WHERE V.CD_FILIAL = 1 AND V.NR_DP = 0000001 AND V.ANO = 2026")))
        << qPrintable(plan.lastError().text());
    // Column 3 of an EXPLAIN QUERY PLAN row is SQLite's detail text, such as a SCAN or a SEARCH
    // with the index it uses.
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    // A step starting with SCAN reads a table whole, and MATERIALIZE builds a view's rows in full;
    // either one fails, and the whole plan is printed to show which step did.
    for (const QString &step : steps)
        EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN")) || step.startsWith(QStringLiteral("MATERIALIZE")))
            << qPrintable(steps.join(QLatin1Char('\n')));
}

// The keys the program's statements assume: one lock row per company, branch and day, and one
// work-table row per entry and side.
TEST_F(SuiteSqlite, KeysRefuseASecondLockRowAndASecondSide)
{
    expectKeysRefuseASecondLockRowAndASecondSide(mDb);
}

TEST_F(SuiteSqlite, GenerationWritesACreditAndADebitRowPerSourceEntry)
{
    // Company 1, branches 1 to 3 as a comma list, and the whole period; generate returns false
    // when the run fails.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1,2,3"), kStart, kEnd));
    // Sources of the same company, branches and period, with DT_MOV compared as ISO text.
    const qint64 sources = count(QStringLiteral("SELECT COUNT(*) FROM CTB_MOV_ORIGEM WHERE CD_EMP = 1 AND CD_FILIAL IN (1,2,3)"
                                                " AND DT_MOV BETWEEN '2026-03-01' AND '2026-03-31'"));
    // Keeps the ratio check from passing on an almost empty period.
    ASSERT_GT(sources, 100);
    // Two work rows per source: with 150 sources the whole table must hold exactly 300. In the
    // grouped check that follows, MIN 'C' and MAX 'D' over two rows mean one row of each side, and
    // any difference in value, date or either account between the two rows flags the entry.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")), 2 * sources);
    // Each entry is a credit and a debit row under one entry number, the source's, with the same
    // value, date and accounts.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT CD_LANC FROM CTB_EXP_MOV GROUP BY CD_LANC"
                                   " HAVING COUNT(*) <> 2 OR MIN(TP_TRANSA) <> 'C' OR MAX(TP_TRANSA) <> 'D'"
                                   " OR MIN(VLR_LANC) <> MAX(VLR_LANC) OR MIN(DT_MOV) <> MAX(DT_MOV)"
                                   " OR MIN(CD_CNT) <> MAX(CD_CNT) OR MIN(CD_CNT_DEBITO) <> MAX(CD_CNT_DEBITO)) X")),
              0);
    // CD_LANC is the source's CD_MOV_ORIGEM, so every work row must find its source with the same
    // value.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV M WHERE NOT EXISTS (SELECT 1 FROM CTB_MOV_ORIGEM O"
                                   " WHERE O.CD_MOV_ORIGEM = M.CD_LANC AND O.VLR_LANC = M.VLR_LANC)")),
              0);
    // Both account pairs on both rows, and the columns the search and the writers read.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE CD_CNT IS NULL OR CD_CNT_DEBITO IS NULL"
                                   " OR OPERACAO IS NULL OR OPERACAO_DEBITO IS NULL OR MOVIMENTO IS NULL"
                                   " OR CD_FILIAL_EXPORT IS NULL OR NM_PROCEDURE IS NULL OR DT_GERACAO IS NULL"
                                   " OR CD_GRP_ECON IS NULL OR FILIAL_MTZ_GRP_ECON IS NULL OR VLR_LANC <= 0")),
              0);
    // A fresh run leaves NM_PROJETO unset; later tests stamp it to tell old rows from rewritten
    // ones.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NM_PROJETO IS NOT NULL")), 0);
    // CD_FILIAL_EXPORT stays within the requested branches.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE CD_FILIAL_EXPORT NOT IN (1,2,3)")), 0);
    // The generation day reads as a date in the regional form.
    EXPECT_TRUE(QDate::fromString(value(QStringLiteral("SELECT DT_GERACAO FROM CTB_EXP_MOV LIMIT 1")).toString(),
                                  QStringLiteral("dd/MM/yyyy"))
                    .isValid());
}

TEST_F(SuiteSqlite, GenerationCoversTheAwkwardCases)
{
    // All nine branches, so every movement kind and every awkward case of the demo falls inside
    // the run.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1,2,3,4,5,6,7,8,9"), kStart, kEnd));
    // 28 movement kinds, the same count the demo's sources hold and the procedure loop below
    // walks.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT CD_MOVIMENTO) FROM CTB_EXP_MOV")), 28);
    // Apportioned entries have their cost centres; credit-first and debit-first ones exist.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV M WHERE RATEIO_CENTRO_CUSTO = 1 AND EXISTS"
                                   " (SELECT 1 FROM CTB_EXP_MOV_CENTRO_CUSTO C WHERE C.CD_LANC = M.CD_LANC)")),
              0);
    // Together with the EXISTS count above: flagged rows exist, and each one is backed by
    // cost-centre rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV M WHERE RATEIO_CENTRO_CUSTO = 1 AND NOT EXISTS"
                                   " (SELECT 1 FROM CTB_EXP_MOV_CENTRO_CUSTO C WHERE C.CD_LANC = M.CD_LANC)")),
              0);
    // Both booking orders occur among apportioned sources. In the check that follows, (flag = 1)
    // <> (side = first side) catches a flag on the wrong side as well as a missing flag on the
    // first side.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CTB_MOV_ORIGEM WHERE RATEIO = 1 AND PRIMEIRO_LADO = 'C'")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CTB_MOV_ORIGEM WHERE RATEIO = 1 AND PRIMEIRO_LADO = 'D'")), 0);
    // An apportioned entry carries its apportionment on the side the source books first: that side
    // alone is marked and holds the year, bank entry and internal code the share statements select
    // on; the other side keeps the title number, so the title filter finds both.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV M JOIN CTB_MOV_ORIGEM O ON O.CD_MOV_ORIGEM = M.CD_LANC"
                                   " WHERE O.RATEIO = 1 AND ((M.RATEIO_CENTRO_CUSTO = 1) <> (M.TP_TRANSA = O.PRIMEIRO_LADO)"
                                   " OR (M.TP_TRANSA <> O.PRIMEIRO_LADO AND (M.ANO IS NOT NULL OR M.CD_BC_LANC IS NOT NULL"
                                   " OR M.COD_INTERNO IS NOT NULL))"
                                   " OR (M.TP_TRANSA = O.PRIMEIRO_LADO AND (M.ANO IS NOT O.ANO OR M.CD_BC_LANC IS NOT O.CD_BC_LANC"
                                   " OR M.COD_INTERNO IS NOT O.COD_INTERNO)) OR M.NR_DP IS NOT O.NR_DP)")),
              0);
    // Unapportioned sources: neither side is flagged and both copy year, bank entry and internal
    // code. As in the check above, IS NOT treats two NULLs as equal, so a NULL copied from a NULL
    // is no mismatch, where <> would yield NULL and silently drop the row from the count.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV M JOIN CTB_MOV_ORIGEM O ON O.CD_MOV_ORIGEM = M.CD_LANC"
                                   " WHERE O.RATEIO = 0 AND (M.RATEIO_CENTRO_CUSTO <> 0 OR M.ANO IS NOT O.ANO"
                                   " OR M.CD_BC_LANC IS NOT O.CD_BC_LANC OR M.COD_INTERNO IS NOT O.COD_INTERNO)")),
              0);
    // A title whose shares span several expense items is one entry per item, each with the
    // item's part of the value and the title's document.
    const QString titleItems = QStringLiteral(
        "SELECT O.NR_DP, COUNT(*) AS N, SUM(O.VLR_LANC) AS V, MIN(COALESCE(O.NR_DOC, '')) AS DOC,"
        " COUNT(DISTINCT O.COD_CONTA) AS ITENS FROM CTB_MOV_ORIGEM O WHERE O.NR_DP IS NOT NULL"
        " GROUP BY O.CD_EMP, O.CD_FILIAL, O.NR_DP, O.CD_MOVIMENTO HAVING COUNT(*) > 1");
    // Keeps titles booked as more than one source of the same kind; at least one must exist for
    // the next check to mean anything.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM (%1) X").arg(titleItems)), 0);
    // MIN(COALESCE(NR_DOC, '')) is '' as soon as any entry of the title lacks a document, whether
    // NULL or empty. ITENS <> N flags two entries of one title on the same item, for example three
    // entries over two items.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (%1) X WHERE DOC = '' OR ITENS <> N").arg(titleItems)), 0);
    // The supplier payments ("V" entries of kind 16) come from both of the suite's procedures: the
    // title's further items from the title's own, whose credit rows open no batch of their own in
    // the layouts that batch them; every other row names its kind's procedure.
    const QString kind16 = QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE CD_MOVIMENTO = 16 AND TIPO_LANCTO = 'V'"
                                          " AND TP_TRANSA = 'C' AND NM_PROCEDURE %1");
    // %1 takes the rest of the NM_PROCEDURE condition; each procedure must have written credit
    // rows of this kind.
    EXPECT_GT(count(kind16.arg(QStringLiteral("= 'P_EXP_CTB_MOV_PG_CRED'"))), 0);
    EXPECT_GT(count(kind16.arg(QStringLiteral("= 'P_EXP_CTB_EXP_MOV_PAGAR'"))), 0);
    // Each row names its kind's procedure from CTB_MOVIMENTO, the only exception being kind 16
    // rows that name the title's procedure.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV E JOIN CTB_MOVIMENTO M ON M.CD_MOVIMENTO = E.CD_MOVIMENTO"
                                   " WHERE E.NM_PROCEDURE <> M.NM_PROCEDURE AND (E.CD_MOVIMENTO <> 16"
                                   " OR E.NM_PROCEDURE <> 'P_EXP_CTB_MOV_PG_CRED')")),
              0);
    // Entries without a document (NULL and empty), accounts without a reduced number, bank entries.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DOC IS NULL AND CD_BC_LANC IS NULL")), 0);
    // The demo holds both an empty document and a NULL one, so each form reaches the writers.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DOC = ''")), 0);
    // At least one side of some entry books an account without a reduced number.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE CD_CNT_RED IS NULL OR CD_CNT_RED_DEBITO IS NULL")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DOC IS NULL AND CD_BC_LANC IS NOT NULL")), 0);
    // Histories the writers must clean: accents, "/", commas, apostrophes, quotes, tab, line feed, > 120.
    for (const QString &condition :
         {QStringLiteral("HIST LIKE '%Ã%'"), QStringLiteral("HIST LIKE '%/%'"), QStringLiteral("HIST LIKE '%,%'"),
          QStringLiteral("HIST LIKE '%''%'"), QStringLiteral("HIST LIKE '%\"%'"), QStringLiteral("INSTR(HIST, char(9)) > 0"),
          QStringLiteral("INSTR(HIST, char(10)) > 0"), QStringLiteral("LENGTH(HIST) > 120")})
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE ") + condition), 0) << qPrintable(condition);
}

// Generating the same branches twice must give identical rows, and a later run with the branches
// in the other order must still replace rather than add.
TEST_F(SuiteSqlite, GenerationReplacesAndNeverDoubles)
{
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1,2"), kStart, kEnd));
    // Snapshots of both tables after the first run, listed in a fixed column order so that two
    // runs compare row by row.
    const QStringList first = dump(mDb, neutralSelect(QStringLiteral("CTB_EXP_MOV")), QStringLiteral("CD_LANC, TP_TRANSA"));
    const QStringList centres = dump(mDb, QStringLiteral("SELECT * FROM CTB_EXP_MOV_CENTRO_CUSTO"), QStringLiteral("1, 2"));
    // The second run covers the same period, so any row it failed to remove first would show up
    // twice in the dump.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1,2"), kStart, kEnd));
    EXPECT_EQ(dump(mDb, neutralSelect(QStringLiteral("CTB_EXP_MOV")), QStringLiteral("CD_LANC, TP_TRANSA")), first);
    EXPECT_EQ(dump(mDb, QStringLiteral("SELECT * FROM CTB_EXP_MOV_CENTRO_CUSTO"), QStringLiteral("1, 2")), centres);
    // A stamped row of the period is replaced, and loses the stamp.
    QSqlQuery(mDb).exec(QStringLiteral("UPDATE CTB_EXP_MOV SET NM_PROJETO = 'QUENDRAL'"));
    // Listing the branches as 2,1 must select the same period as 1,2.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("2,1"), kStart, kEnd));
    // Every row was stamped, so no stamped row left means each one was rewritten.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NM_PROJETO IS NOT NULL")), 0);
    // The same row count as the first snapshot: nothing doubled and nothing lost.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")), first.size());
}

TEST_F(SuiteSqlite, GenerationTouchesOnlyTheGivenBranchesAndDates)
{
    // A wider first run, then every row stamped, so the narrower run below shows exactly which
    // rows it rewrote.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1,2,3,4"), kStart, kEnd));
    QSqlQuery(mDb).exec(QStringLiteral("UPDATE CTB_EXP_MOV SET NM_PROJETO = 'ANTES'"));
    // Branches 2 and 3, days 10 to 20 only.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("2,3"), QDate(2026, 3, 10), QDate(2026, 3, 20)));
    // The narrower run's condition, reused for the rows inside it and outside it.
    const QString inside = QStringLiteral("CD_FILIAL IN (2,3) AND DT_MOV BETWEEN '2026-03-10' AND '2026-03-20'");
    // Outside the run, every row still carries the stamp.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NOT (%1) AND NM_PROJETO IS NULL").arg(inside)), 0);
    // Inside the run, no row does.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE (%1) AND NM_PROJETO IS NOT NULL").arg(inside)), 0);
    // The source rows of the narrower run; only the branch column gets the alias O, and DT_MOV
    // needs none with one table.
    const qint64 sources = count(QStringLiteral("SELECT COUNT(*) FROM CTB_MOV_ORIGEM O WHERE O.CD_EMP = 1 AND ") +
                                 QString(inside).replace(QStringLiteral("CD_FILIAL"), QStringLiteral("O.CD_FILIAL")));
    EXPECT_GT(sources, 0);
    // Inside the run, exactly two work rows per source entry.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE ") + inside), 2 * sources);
    // The other company's rows of the same branches and days are not touched either.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE CD_EMP <> 1")), 0);
}

// One parseBranchList case: its gtest name, the input text, whether the text must be accepted, and
// the list expected when it is.
struct BranchListCase {
    const char *name;
    const char *text;
    bool accepted;
    QList<int> branches;
};

class BranchList : public ::testing::TestWithParam<BranchListCase> {};

TEST_P(BranchList, IsParsedAsWholeNumbersOrRefused)
{
    QList<int> branches;
    QString error;
    const BranchListCase &c = GetParam();
    // On a mismatch the error text is printed; a refused text must also fill it.
    EXPECT_EQ(parseBranchList(QString::fromUtf8(c.text), &branches, &error), c.accepted) << qPrintable(error);
    // The expected list is compared only for accepted texts; for refused ones only the error text
    // matters.
    if (c.accepted)
        EXPECT_EQ(branches, c.branches);
    else
        EXPECT_FALSE(error.isEmpty());
}

// Accepted texts are digits separated by commas, with blanks allowed around items, and an empty
// text gives an empty list. Parentheses, quotes, signs, empty items, decimals, semicolons and SQL
// text are refused. The lambda turns each case's name into the test name, so the names must stay
// valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Suite, BranchList,
    ::testing::Values(BranchListCase{"ThreeBranches", "1,2,3", true, {1, 2, 3}},
                      BranchListCase{"BlanksAroundItems", " 1 , 12,3 ", true, {1, 12, 3}},
                      BranchListCase{"Empty", "", true, {}},
                      BranchListCase{"Hostile", "1);DROP TABLE X;--", false, {}},
                      BranchListCase{"Parenthesised", "(1,2)", false, {}},
                      BranchListCase{"Quoted", "1,'2'", false, {}},
                      BranchListCase{"Negative", "-1", false, {}},
                      BranchListCase{"EmptyItem", "1,,2", false, {}},
                      BranchListCase{"Decimal", "1.5", false, {}},
                      BranchListCase{"Semicolon", "1;2", false, {}}),
    [](const ::testing::TestParamInfo<BranchListCase> &info) { return std::string(info.param.name); });

TEST_F(SuiteSqlite, HostileBranchListIsRefusedAndChangesNothing)
{
    // A first run over branch 1 gives the work table rows that the refused call must leave alone.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1"), kStart, kEnd));
    // X exists only so that the DROP in the refused text has a target; X still being readable
    // afterwards shows that no part of the text ran.
    QSqlQuery(mDb).exec(QStringLiteral("CREATE TABLE X (A INTEGER)"));
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV"));
    // Through the registered stand-in, as the provider runs it for EXEC.
    const ProcedureStandIn *standIn = findProcedureStandIn(QStringLiteral("dbo.p_exp_ctb_exp_mov_proc_all"));
    ASSERT_NE(standIn, nullptr);
    try {
        (*standIn)(mDb, {1, QStringLiteral("1);DROP TABLE X;--"), kStart, kEnd});
        // Reached only if no RunTimeError was thrown.
        FAIL() << "a hostile branch list was accepted";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.source(), QStringLiteral("P_EXP_CTB_EXP_MOV_PROC_ALL"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM X")), 0);   // the table is still there
    // The refused call changed no row of the work table.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")), before);
    // The same stand-in with the dates as texts, as a text EXEC passes them.
    const ProcedureResult result = (*standIn)(mDb, {QStringLiteral("1"), QStringLiteral("1,2,3"),
                                                    QStringLiteral("01/03/2026"), QStringLiteral("2026-03-31")});
    // A company and branches as texts, and dates in two text forms (day first with slashes, and
    // ISO), are accepted; three branches write more rows than branch 1 alone held before.
    EXPECT_GT(result.rowsAffected, before);
    // A day that does not exist in its month throws.
    EXPECT_THROW((*standIn)(mDb, {1, QStringLiteral("1"), QStringLiteral("31/02/2026"), kEnd}), RunTimeError);
    // So does a call with too few arguments.
    EXPECT_THROW((*standIn)(mDb, {1, QStringLiteral("1")}), RunTimeError);
}

// A run that fails half way leaves the work table as it was, its indexes included: a whole month
// replaces nearly the whole table, so the stand-in drops the table's secondary indexes and builds
// them again after writing; a few days of one branch keep them up to date row by row.
struct FailedRunCase {
    const char *name;
    const char *branches;
    QDate start;
    QDate end;
    // Whether a successful run over this period should change SQLite's schema version, which
    // dropping and creating indexes does.
    bool rebuildsIndexes;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const FailedRunCase &c, std::ostream *os)
{
    *os << c.name;
}

// Reuses the SuiteSqlite fixture, so each case starts from a fresh database.
class GenerationFailure : public SuiteSqlite, public ::testing::WithParamInterface<FailedRunCase> {};

TEST_P(GenerationFailure, LeavesRowsAndIndexesAsTheyWere)
{
    const FailedRunCase &c = GetParam();
    // Everything is generated first, so the failing run has rows and cost-centre rows to keep.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1,2,3,4,5,6,7,8,9"), kStart, kEnd));
    // The case's run condition; %2 and %3 become ISO dates to compare with DT_MOV.
    const QString period = QStringLiteral("CD_EMP = 1 AND CD_FILIAL IN (%1) AND DT_MOV BETWEEN '%2' AND '%3'")
                               .arg(QString::fromLatin1(c.branches), c.start.toString(Qt::ISODate), c.end.toString(Qt::ISODate));
    // An entry of the period moved to the other company keeps its CD_LANC: the run deletes the
    // period, then fails on that key when it writes the period again.
    const qint64 blocker = count(QStringLiteral("SELECT MAX(CD_LANC) FROM CTB_EXP_MOV WHERE ") + period);
    ASSERT_GT(blocker, 0);
    // The UPDATE moves both the credit and the debit row, since they share the CD_LANC.
    ASSERT_TRUE(QSqlQuery(mDb).exec(QStringLiteral("UPDATE CTB_EXP_MOV SET CD_EMP = 2 WHERE CD_LANC = %1").arg(blocker)));
    // Index names with their CREATE text, so an index rebuilt on other columns would also show up.
    const QString indexes = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index'");
    const QStringList indexesBefore = dump(mDb, indexes, QStringLiteral("1"));
    const QStringList rowsBefore = dump(mDb, neutralSelect(QStringLiteral("CTB_EXP_MOV")), QStringLiteral("CD_LANC, TP_TRANSA"));
    const QStringList centresBefore = dump(mDb, QStringLiteral("SELECT * FROM CTB_EXP_MOV_CENTRO_CUSTO"), QStringLiteral("1, 2"));
    // The cost-centre table must hold rows, or its unchanged dump would prove nothing.
    ASSERT_GT(centresBefore.size(), 0);

    QString error;
    // The run must fail and report the failure through error.
    EXPECT_FALSE(generate(mDb, 1, QString::fromLatin1(c.branches), c.start, c.end, &error));
    // The error carries SQLite's constraint message.
    EXPECT_TRUE(error.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive)) << qPrintable(error);
    // No index was lost or left changed by the failed run.
    EXPECT_EQ(dump(mDb, indexes, QStringLiteral("1")), indexesBefore);
    EXPECT_EQ(dump(mDb, neutralSelect(QStringLiteral("CTB_EXP_MOV")), QStringLiteral("CD_LANC, TP_TRANSA")), rowsBefore);
    EXPECT_EQ(dump(mDb, QStringLiteral("SELECT * FROM CTB_EXP_MOV_CENTRO_CUSTO"), QStringLiteral("1, 2")), centresBefore);
    // integrity_check answers a single row 'ok' when the file, indexes included, is consistent.
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    // Without the blocker the same run succeeds, with the same indexes (built again or kept).
    ASSERT_TRUE(QSqlQuery(mDb).exec(QStringLiteral("DELETE FROM CTB_EXP_MOV WHERE CD_LANC = %1").arg(blocker)));
    // SQLite increments schema_version on each schema change, so comparing it before and after
    // shows whether indexes were dropped and created again.
    const qint64 schemaVersion = value(QStringLiteral("PRAGMA schema_version")).toLongLong();
    ASSERT_TRUE(generate(mDb, 1, QString::fromLatin1(c.branches), c.start, c.end, &error)) << qPrintable(error);
    // Changed in the whole-month case, unchanged in the few-days case.
    EXPECT_EQ(value(QStringLiteral("PRAGMA schema_version")).toLongLong() != schemaVersion, c.rebuildsIndexes);
    EXPECT_EQ(dump(mDb, indexes, QStringLiteral("1")), indexesBefore);
    // The former blocker is written again as its two sides.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE CD_LANC = %1").arg(blocker)), 2);
    // Deleting the blocker and writing it again leaves the total where it was before the failure.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")), rowsBefore.size());
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The work table's index still answers the search's condition.
    QSqlQuery plan(mDb);
    ASSERT_TRUE(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM CTB_EXP_MOV WHERE ") + period));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    // The search's period condition must be served by IX_CTB_EXP_MOV_FILIAL, whether the index was
    // kept or built again.
    EXPECT_TRUE(steps.join(QLatin1Char(' ')).contains(QStringLiteral("IX_CTB_EXP_MOV_FILIAL"))) << qPrintable(steps.join(QLatin1Char(' ')));
}

// Both paths: a whole month over all branches, and a few days of branch 2.
INSTANTIATE_TEST_SUITE_P(
    Suite, GenerationFailure,
    ::testing::Values(FailedRunCase{"WholeMonth", "1,2,3,4,5,6,7,8,9", kStart, kEnd, true},
                      FailedRunCase{"FewDaysOfOneBranch", "2", QDate(2026, 3, 10), QDate(2026, 3, 20), false}),
    [](const ::testing::TestParamInfo<FailedRunCase> &info) { return std::string(info.param.name); });

// Columns the program's statements read from each view.
struct ViewColumns {
    const char *view;
    const char *columns;
};

// Every view the suite creates must appear here, because the test below compares this array's size
// with suiteViewNames().
const ViewColumns kViewColumns[] = {
    {"V_PG_CRED_NR_PARC", "CD_EMP, CD_FILIAL, NR_DP, ANO, QT_PARC"},
    {"V_PG_DESP_RAT_CONTAS_PAGAR_CONTABIL",
     "CD_EMP, CD_FILIAL, DT_CAD, CD_DESP_REC, NR_NF, CD_FORN, NR_DP, ANO, VLR_RAT_DESP, CD_CNT_CTB_RED"},
    {"V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL",
     "CD_EMP, CD_FILIAL, DT_CAD, CD_DESP_REC, NR_NF, CD_FORN, NR_DP, ANO, CD_PG_CRED, PARC, CD_CENTRO_CTB,"
     " CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_CENTRO_CTB, VLR_RAT_CENTRO_CUSTO, CD_CNT_CTB_RED"},
    {"V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_BANCARIO_CONTABIL",
     "CD_BC_LANC, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, CD_DESP_REC, DS_CENTRO_CTB, CNT_CENTRO_CTB, VLR_DESP, CD_CNT_CTB_RED"},
    {"V_EST_NF_ENT_EXPORT_CONTABIL", "CD_EMP, CD_FILIAL, NR_NF, DT_ENT, DT_CONTABILIZAR, DT_DEVO, VLR_NF, VLR_LIQ_VD"},
    {"V_PRC_FILIAL_DEPOSITO", "CD_EMP, CD_FILIAL, CD_FILIAL_DEPO, CD_CTR_DEPO"},
    {"V_RC_CLI_FIDELI_CARTAO", "CD_EMP, CD_CLI, NR_CARTAO"},
    {"V_EST_NF_ENT", "CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_ENT, CD_MOV_OP, CGC_CPF"},
    {"V_EST_NF_SAI", "CD_NF, CD_EMP, CD_FILIAL, NF_NF, DT_EMI_NF, CD_MOV_OP, CGC_CPF"},
    {"V_PG_CRED", "CD_PG_CRED, CD_EMP, CD_FILIAL, CD_FORN, NR_TIT, VLR_DESP_OUTR, VLR_DESC, VLR_JUROS"},
};

TEST_F(SuiteSqlite, EveryViewAnswersTheColumnsItsCallersRead)
{
    // Selecting the listed columns fails if a view lacks one of them; the view's name and SQLite's
    // message are printed.
    for (const ViewColumns &view : kViewColumns) {
        QSqlQuery query(mDb);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT %1 FROM %2").arg(QString::fromLatin1(view.columns),
                                                                        QString::fromLatin1(view.view))))
            << view.view << ": " << qPrintable(query.lastError().text());
        // An empty view would pass the column check while callers find nothing.
        EXPECT_TRUE(query.next()) << view.view << " holds no row";
    }
    EXPECT_EQ(suiteViewNames().size(), int(std::size(kViewColumns)));
}

// The cost-centre panel's statement and the Zembravel writer's share statements, run on the fixed
// apportioned entries as the program runs them from each side of the entry. From the apportioned
// side the panel lists each share of the entry's item once, summing to the entry's value, and the
// writer's statement lists each share of the title (every item: the title's other entries are left
// out by their document) or of the bank movement once; from the other side both find nothing.
TEST_F(SuiteSqlite, ApportionmentStatementsFindTheSharesOfAnEntryOnce)
{
    // Branches 1 and 2 hold the fixed apportioned entries.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1,2"), kStart, kEnd));
    QSqlQuery entries(mDb);
    // Kinds 16 and 20 on the fixed day. Column 8 sums the flagged rows of the same branch, kind
    // and internal code; COALESCE with the negated CD_LANC means a row with no internal code is
    // summed on its own.
    ASSERT_TRUE(entries.exec(QStringLiteral(
        "SELECT M.CD_LANC, M.NR_DP, M.ANO, M.CD_BC_LANC, M.COD_CONTA, M.COD_INTERNO, M.VLR_LANC, M.RATEIO_CENTRO_CUSTO,"
        " (SELECT SUM(T.VLR_LANC) FROM CTB_EXP_MOV T WHERE T.RATEIO_CENTRO_CUSTO = 1 AND T.CD_FILIAL = M.CD_FILIAL"
        " AND T.CD_MOVIMENTO = M.CD_MOVIMENTO AND COALESCE(T.COD_INTERNO, -T.CD_LANC) = COALESCE(M.COD_INTERNO, -M.CD_LANC))"
        " FROM CTB_EXP_MOV M JOIN CTB_MOV_ORIGEM O ON O.CD_MOV_ORIGEM = M.CD_LANC"
        " WHERE O.RATEIO = 1 AND M.CD_MOVIMENTO IN (16, 20) AND M.DT_MOV = '2026-03-05'")));
    // checked counts flagged sides, and otherSides counts the sides left unflagged.
    int checked = 0;
    int otherSides = 0;
    while (entries.next()) {
        const QString cdLanc = entries.value(0).toString();
        // Cells of the grid as the panel and the writer read them: an empty cell as 0.
        const QString nrDp = QString::number(entries.value(1).toString().toLongLong());
        const QString ano = QString::number(entries.value(2).toInt());
        const QString bank = QString::number(entries.value(3).toInt());
        const QString item = QString::number(entries.value(4).toInt());
        const QString internal = QString::number(entries.value(5).toInt());
        const double value = entries.value(6).toDouble();
        const bool apportionedSide = entries.value(7).toInt() == 1;
        // The total over all of the title's flagged entries, which the writer's statement must
        // reach.
        const double documentTotal = entries.value(8).toDouble();
        // The panel's statement as the program sends it, double blanks included; the values are
        // spliced into the text, as in the program.
        const QString panel =
            " SELECT CD_DESP_REC, V.CD_CENTRO_CTB, DS_CENTRO_CTB, CNT_CENTRO_CTB, VLR_RAT_CENTRO_CUSTO VLR_RAT"
            " FROM  CTB_EXP_MOV INNER JOIN CTB_EXP_MOV_CENTRO_CUSTO ON CTB_EXP_MOV.CD_LANC = CTB_EXP_MOV_CENTRO_CUSTO.CD_LANC"
            " INNER JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL V ON V.CD_CENTRO_CTB = CTB_EXP_MOV_CENTRO_CUSTO.CD_CENTRO_CTB"
            " AND V.NR_DP = CTB_EXP_MOV.NR_DP AND V.ANO = CTB_EXP_MOV.ANO AND V.CD_FILIAL = CTB_EXP_MOV.CD_FILIAL"
            " WHERE  CTB_EXP_MOV.NR_DP =" + nrDp + " AND CTB_EXP_MOV.ANO = " + ano + " AND CTB_EXP_MOV.CD_LANC = " + cdLanc +
            " AND V.CD_DESP_REC = " + item +
            " UNION ALL  SELECT CD_DESP_REC,   CTB_EXP_MOV_CENTRO_CUSTO.CD_CENTRO_CTB,   DS_CENTRO_CTB,   CNT_CENTRO_CTB,"
            "   VLR_DESP VLR_RAT FROM CTB_EXP_MOV INNER JOIN CTB_EXP_MOV_CENTRO_CUSTO ON"
            " CTB_EXP_MOV.CD_LANC = CTB_EXP_MOV_CENTRO_CUSTO.CD_LANC"
            " INNER JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_BANCARIO_CONTABIL V ON"
            " V.CD_CENTRO_CTB = CTB_EXP_MOV_CENTRO_CUSTO.CD_CENTRO_CTB AND V.CD_BC_LANC = CTB_EXP_MOV.CD_BC_LANC"
            " WHERE  CTB_EXP_MOV.CD_LANC = " + cdLanc + " AND CTB_EXP_MOV.CD_BC_LANC = " + bank;
        // Title shares of the first parcel, found by internal code, plus bank shares found by bank
        // entry; its money column is the first one.
        const QString writer =
            "SELECT VLR_RAT_CENTRO_CUSTO AS VLR_RAT, V.CD_CENTRO_CTB_REDU, 0 AS BANCARIO, V.CD_CNT_CTB_RED FROM CTB_EXP_MOV"
            " INNER JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL V ON V.CD_EMP = CTB_EXP_MOV.CD_EMP"
            " AND V.CD_FILIAL = CTB_EXP_MOV.CD_FILIAL AND V.CD_PG_CRED = CTB_EXP_MOV.COD_INTERNO"
            " WHERE CTB_EXP_MOV.COD_INTERNO = " + internal + " AND CTB_EXP_MOV.CD_LANC = " + cdLanc + " AND V.PARC = 1"
            " UNION ALL SELECT VLR_DESP AS VLR_RAT, V.CD_CENTRO_CTB_REDU, 1 AS BANCARIO, V.CD_CNT_CTB_RED FROM CTB_EXP_MOV"
            " INNER JOIN CTB_EXP_MOV_CENTRO_CUSTO ON CTB_EXP_MOV_CENTRO_CUSTO.CD_LANC = CTB_EXP_MOV.CD_LANC"
            " INNER JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_BANCARIO_CONTABIL V ON"
            " V.CD_CENTRO_CTB = CTB_EXP_MOV_CENTRO_CUSTO.CD_CENTRO_CTB AND V.CD_BC_LANC = CTB_EXP_MOV.CD_BC_LANC"
            " WHERE CTB_EXP_MOV.CD_LANC = " + cdLanc + " AND CTB_EXP_MOV.CD_BC_LANC = " + bank;
        // Rows, distinct rows and sum of the first money column.
        const auto read = [&](const QString &sql, int valueColumn) {
            QSqlQuery q(mDb);
            EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text());
            QSet<QString> distinct;
            int rows = 0;
            double sum = 0;
            while (q.next()) {
                ++rows;
                sum += q.value(valueColumn).toDouble();
                // Either statement's columns 0, 1 and 3 make the key, so a share listed twice adds
                // a row but no new distinct key.
                distinct << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(3).toString());
            }
            // Rows, distinct keys and the sum, unpacked by structured bindings below.
            return std::tuple(rows, int(distinct.size()), sum);
        };
        const auto [panelRows, panelDistinct, panelSum] = read(panel, 4);
        const auto [writerRows, writerDistinct, writerSum] = read(writer, 0);
        // The unflagged side: both statements must come back empty.
        if (!apportionedSide) {
            EXPECT_EQ(panelRows, 0) << "entry " << qPrintable(cdLanc);
            EXPECT_EQ(writerRows, 0) << "entry " << qPrintable(cdLanc);
            ++otherSides;
            continue;
        }
        EXPECT_GE(panelRows, 1) << "entry " << qPrintable(cdLanc);
        EXPECT_EQ(panelDistinct, panelRows) << "entry " << qPrintable(cdLanc);
        // The panel's shares add up to this entry's own value, within 0.005.
        EXPECT_NEAR(panelSum, value, 0.005) << "entry " << qPrintable(cdLanc);
        // The title spans at least two items, so the writer lists at least two shares.
        EXPECT_GE(writerRows, 2) << "entry " << qPrintable(cdLanc);
        EXPECT_EQ(writerDistinct, writerRows) << "entry " << qPrintable(cdLanc);
        // The writer's shares add up to the total of all the title's flagged entries, not just
        // this one.
        EXPECT_NEAR(writerSum, documentTotal, 0.005) << "entry " << qPrintable(cdLanc);
        ++checked;
    }
    // A payment of two items (two entries) and a bank movement, credit-first on branch 1 and
    // debit-first on branch 2.
    EXPECT_EQ(checked, 6);
    // Each checked entry has exactly one unflagged side, hence the equal counts.
    EXPECT_EQ(otherSides, 6);
}

TEST_F(SuiteSqlite, InstalmentTitleCountsAsApportionedAndInstalled)
{
    // Branch 1 holds the booked instalment title.
    ASSERT_TRUE(generate(mDb, 1, QStringLiteral("1"), kStart, kEnd));
    // The search's two counts, as correlated subqueries, for the booked instalment title.
    const QString counts = QStringLiteral(
        "SELECT M.CD_LANC, (SELECT COUNT(1) FROM PG_DESP_RAT_PG_CRED R WHERE R.NR_DP = SUBSTR(M.NR_DP, 3, LENGTH(M.NR_DP))"
        " AND R.CD_FILIAL = M.CD_FILIAL AND R.CD_EMP = M.CD_EMP) AS QTRATEIO,"
        " (SELECT MAX(QT_PARC) FROM V_PG_CRED_NR_PARC P WHERE P.CD_EMP = M.CD_EMP AND P.CD_FILIAL = M.CD_FILIAL"
        " AND SUBSTR(M.NR_DP, 3, LENGTH(M.NR_DP)) = P.NR_DP AND M.ANO = P.ANO) AS QT_PARC"
        " FROM CTB_EXP_MOV M WHERE M.CD_MOVIMENTO = 15 AND M.DT_MOV = '2026-03-07' AND M.RATEIO_CENTRO_CUSTO = 1");
    // Both subqueries drop the first two characters of NR_DP with SUBSTR from position 3, for
    // example '00123' to '123', before matching the share and parcel tables.
    QSqlQuery query(mDb);
    ASSERT_TRUE(query.exec(counts)) << qPrintable(query.lastError().text());
    bool found = false;
    while (query.next())
        found = found || (query.value(1).toInt() > 1 && query.value(2).toInt() == 3);
    EXPECT_TRUE(found);
    // The title number filter compares the control number with a bare number.
    const QString nrDp = value(QStringLiteral("SELECT NR_DP FROM CTB_EXP_MOV WHERE NR_DP IS NOT NULL ORDER BY CD_LANC LIMIT 1")).toString();
    // The leading zeros that the SUBSTR above skips.
    ASSERT_TRUE(nrDp.startsWith(QStringLiteral("00")));
    const qint64 sides = count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DP = '%1'").arg(nrDp));
    // At least the title's credit and debit rows.
    EXPECT_GE(sides, 2);
    // A bare number must find the same rows as the quoted text, for example NR_DP = 123 against
    // NR_DP = '00123'.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NR_DP = %1").arg(nrDp.toLongLong())), sides);
}

// The parcel-count view holds one row per title with its parcel count (the grouping of PG_CRED by
// title), and the search's correlated lookup on it reads PG_CRED through an index, not whole.
TEST_F(SuiteSqlite, ParcelCountViewMatchesTheGroupingAndIsLookedUpByIndex)
{
    // The view must equal this grouping, row for row.
    const QString grouped = QStringLiteral(
        "SELECT CD_EMP, CD_FILIAL, NR_DP, ANO, COUNT(*) FROM PG_CRED GROUP BY CD_EMP, CD_FILIAL, NR_DP, ANO");
    const QString view = QStringLiteral("SELECT CD_EMP, CD_FILIAL, NR_DP, ANO, QT_PARC FROM V_PG_CRED_NR_PARC");
    // At least one title has several parcels, so not every count is 1.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM V_PG_CRED_NR_PARC WHERE QT_PARC > 1")), 0);
    // EXCEPT removes duplicates, so the counts are compared first; with both differences below
    // empty, the view and the grouping hold the same rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM V_PG_CRED_NR_PARC")), count(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(grouped)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2)").arg(grouped, view)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2)").arg(view, grouped)), 0);

    QSqlQuery plan(mDb);
    // The plan of the search's two correlated lookups over the work table.
    ASSERT_TRUE(plan.exec(QStringLiteral(
        "EXPLAIN QUERY PLAN SELECT (SELECT MAX(P.QT_PARC) FROM V_PG_CRED_NR_PARC P WHERE P.CD_EMP = M.CD_EMP"
        " AND P.CD_FILIAL = M.CD_FILIAL AND SUBSTR(M.NR_DP, 3, LENGTH(M.NR_DP)) = P.NR_DP AND M.ANO = P.ANO),"
        " (SELECT COUNT(1) FROM PG_DESP_RAT_PG_CRED R WHERE R.NR_DP = SUBSTR(M.NR_DP, 3, LENGTH(M.NR_DP))"
        " AND R.CD_FILIAL = M.CD_FILIAL AND R.CD_EMP = M.CD_EMP) FROM CTB_EXP_MOV M")))
        << qPrintable(plan.lastError().text());
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    for (const QString &step : steps) {
        // 'SCAN P' matches only on its own or followed by a blank, so the alias P is flagged
        // without catching other names that start with P; any full read of PG_CRED, the share
        // table or their aliases fails.
        EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN PG_CRED")) || step.startsWith(QStringLiteral("SCAN P "))
                     || step == QStringLiteral("SCAN P") || step.startsWith(QStringLiteral("SCAN R"))
                     || step.startsWith(QStringLiteral("SCAN PG_DESP_RAT_PG_CRED")))
            << qPrintable(steps.join(QLatin1Char('\n')));
    }
}

// The stand-in answers, for every movement kind of a branch, the rows of the procedure's own
// statement (its batch starts told by a window over the rows), value for value and type for type.
TEST_F(SuiteSqlite, DominioStandInAnswersTheRowsOfTheProcedureStatement)
{
    // Batch starts over all kinds; at least two are required, so batches must start on more than
    // one day.
    int days = 0;
    for (int kind = 1; kind <= 28; ++kind) {
        SCOPED_TRACE(kind);
        QSqlQuery query(mDb);
        // dominioStatement's rows for branch 2 are the expected answer for this kind.
        ASSERT_TRUE(query.exec(dominioStatement(2, kStart, kEnd, kind))) << qPrintable(query.lastError().text());
        QList<QVariantList> expected;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < 10; ++i) {
                const QVariant value = query.value(i);
                row << (i == 0 ? QVariant(QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd")))
                        : i == 3 || i == 5 ? value
                                           : QVariant(value.toInt()));
            }
            // Column 6 is 1 on a batch's first row, so summing it counts batch starts.
            days += row.at(6).toInt();
            expected << row;
        }
        const ProcedureResult answered = runGeraMovVendasDominio(mDb, 2, kStart, kEnd, kind);
        // The row counts must match before the rows are compared one by one.
        ASSERT_EQ(answered.rows.size(), expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r)
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(answered.rows.at(r).at(i), expected.at(r).at(i)) << "row " << r << ", column " << i;
                // The type must match as well, so an int answered as text or as a double fails.
                EXPECT_EQ(answered.rows.at(r).at(i).typeId(), expected.at(r).at(i).typeId()) << "row " << r << ", column " << i;
            }
    }
    EXPECT_GT(days, 1) << "batches start on more than one day";
}

TEST_F(SuiteSqlite, DominioProcedureAnswersTenColumnsWithoutNulls)
{
    // Kind 2 on branch 2.
    const ProcedureResult rows = runGeraMovVendasDominio(mDb, 2, kStart, kEnd, 2);
    EXPECT_EQ(rows.columns, dominioColumns());
    ASSERT_FALSE(rows.rows.isEmpty());
    for (const QVariantList &row : rows.rows) {
        ASSERT_EQ(row.size(), 10);
        for (const QVariant &v : row)
            EXPECT_FALSE(v.isNull());
        EXPECT_TRUE(row.at(0).toDate().isValid());
    }
    EXPECT_EQ(rows.rows.first().at(6).toInt(), 1);   // the first row of a day starts a batch
    // Stock kinds have no simplified layout: no rows.
    EXPECT_TRUE(runGeraMovVendasDominio(mDb, 2, kStart, kEnd, 13).rows.isEmpty());
    // A period after the demo's data gives no rows.
    EXPECT_TRUE(runGeraMovVendasDominio(mDb, 2, QDate(2026, 4, 1), QDate(2026, 4, 30), 2).rows.isEmpty());
    // Through the stand-in, with the arguments of a text EXEC.
    const ProcedureStandIn *standIn = findProcedureStandIn(QStringLiteral("P_GERA_MOV_VENDAS_DOMINIO"));
    ASSERT_NE(standIn, nullptr);
    // The branch, ISO text dates and the kind, passed as a text EXEC passes them, give as many
    // rows as the direct call.
    EXPECT_EQ((*standIn)(mDb, {2, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"), 2}).rows.size(),
              rows.rows.size());
}

TEST_F(SuiteSqlite, NextKeyCountsPerTableAndValues)
{
    const ProcedureStandIn *standIn = findProcedureStandIn(QStringLiteral("P_GET_NEXT_KEY_TABLE"));
    ASSERT_NE(standIn, nullptr);
    // Returns the first cell of the answer; with no row or no cell, QList::value gives a default
    // and this yields 0.
    auto next = [&](const QVariantList &args) { return (*standIn)(mDb, args).rows.value(0).value(0).toInt(); };
    // This call draws key 1 for GLB_TESTE with value 1; the answer's single column is CHAVE2.
    EXPECT_EQ((*standIn)(mDb, {QStringLiteral("GLB_TESTE"), 1}).columns, QStringList{QStringLiteral("CHAVE2")});
    // The counter of the call above is found despite the lower case and the blank, so it answers
    // 2.
    EXPECT_EQ(next({QStringLiteral("glb_teste"), QStringLiteral(" 1")}), 2);   // case and blanks do not count
    // Another value starts its own counter at 1.
    EXPECT_EQ(next({QStringLiteral("GLB_TESTE"), 2}), 1);
    // So does another table, even with the value left out.
    EXPECT_EQ(next({QStringLiteral("OUTRA")}), 1);
}

struct PadCase {
    const char *name;
    const char *call;
    const char *expected;   // nullptr: NULL
};

class PadString : public SuiteSqlite, public ::testing::WithParamInterface<PadCase> {};

TEST_P(PadString, PadsAsTheBranchListNeeds)
{
    // Each case's call follows SELECT, so a case may carry its own FROM and WHERE, as the
    // branch-code case does.
    const QVariant result = value(QStringLiteral("SELECT ") + QString::fromLatin1(GetParam().call));
    if (GetParam().expected)
        EXPECT_EQ(result.toString(), QString::fromLatin1(GetParam().expected));
    else
        EXPECT_TRUE(result.isNull());
}

// The arguments are the text, the pad character, the size, and the side (0 pads on the left, 1 on
// the right). A longer text is kept whole, and a NULL text gives NULL.
INSTANTIATE_TEST_SUITE_P(Suite, PadString,
                         ::testing::Values(PadCase{"LeftWithZeros", "F_PAD_STRING('7','0',4,0)", "0007"},
                                           PadCase{"ExactSize", "F_PAD_STRING('1234','0',4,0)", "1234"},
                                           PadCase{"LongerStaysWhole", "F_PAD_STRING('12345','0',4,0)", "12345"},
                                           PadCase{"RightPadding", "F_PAD_STRING('7','*',3,1)", "7**"},
                                           PadCase{"NullText", "F_PAD_STRING(NULL,'0',4,0)", nullptr},
                                           PadCase{"OnBranchCode",
                                                   "F_PAD_STRING(CAST(CD_FILIAL AS VARCHAR(10)),'0',4,0) || ' / ' || CGC"
                                                   " FROM PRC_FILIAL WHERE CD_FILIAL = 7",
                                                   "0007 / 12345678000765"}),
                         [](const ::testing::TestParamInfo<PadCase> &info) { return std::string(info.param.name); });

TEST_F(SuiteSqlite, DefaultDiscountFunctionAnswersPercDesc)
{
    // Called in FROM like a table: two argument sets give their configured percentages, and a set
    // with no rule gives no row.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("Select PERC_DESC From UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,1,1, 0,0)")).toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("Select PERC_DESC From UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,2,1, 12.5,3)")).toDouble(), 5.0);
    EXPECT_EQ(count(QStringLiteral("Select COUNT(*) From UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,1,4, 0,0)")), 0);
}

TEST_F(SuiteSqlite, SettingsAndFormRegistryIgnoreCase)
{
    // The key is written in lower case and the setting is still found.
    EXPECT_EQ(value(QStringLiteral("Select VALOR From PRC_EMP_CONFIG Where CD_EMP = 1 AND CD_CHAVE = 'ignorar_centro_custo_exp_contabil'"))
                  .toString(),
              QStringLiteral("0"));
    // A lower-case form name still finds its row.
    EXPECT_EQ(value(QStringLiteral("SELECT GLB_FRMS.CD_FRM FROM GLB_FRMS WHERE NM_FRM='ctb_exp_lancto_cont'")).toInt(), 2);
    QSqlQuery query(mDb);
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO GLB_QUIVRA_SETTING (CD_USU,NM_FRM,NM_CTRL,VALOR) VALUES (1,'CTB_CONF','CHKTESTE','1')")));
    // Inserted as CTB_CONF and CHKTESTE, found as Ctb_Conf and ChkTeste.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GLB_QUIVRA_SETTING WHERE CD_USU = 1 AND NM_FRM = 'Ctb_Conf' AND NM_CTRL = 'ChkTeste'")), 1);
    // A window registered twice under names that differ in case is refused.
    EXPECT_FALSE(query.exec(QStringLiteral("INSERT INTO GLB_FRMS (CD_FRM, NM_FRM) VALUES (99, 'ctb_conf')")));
}

// The demo agrees with itself: one table of expense items, which the share views read; every
// item a title or a bank movement is apportioned to has its accounts there; every payable names
// a supplier of its company; one entry of the month only books an account without a reduced
// number (the warning a first export shows).
TEST_F(SuiteSqlite, DemoAgreesWithItself)
{
    // No table of any case is named FN_DESP_REC; the demo keeps its items in GLB_DESP_REC alone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE UPPER(name) = 'FN_DESP_REC'")), 0);
    // %1 is the share's company column and %2 its alias; an item has accounts when its account
    // number is not empty and its reduced number is positive.
    const QString itemWithAccounts = QStringLiteral(
        "EXISTS (SELECT 1 FROM GLB_DESP_REC D WHERE D.CD_EMP = %1 AND D.CD_DESP_REC = %2.CD_DESP_REC"
        " AND D.NR_CNT <> '' AND D.CD_CNT_CTB_RED > 0)");
    struct Shares {
        const char *name;
        QString from;
        QString company;
        QString alias;
    };
    // Each share table, joined where needed to the table that gives its company.
    const Shares shares[] = {
        {"title shares by cost centre", QStringLiteral("PG_DESP_RAT_CENTRO_CUSTO R INNER JOIN PG_CRED T ON T.CD_PG_CRED = R.CD_PG_CRED"),
         QStringLiteral("T.CD_EMP"), QStringLiteral("R")},
        {"title shares by item", QStringLiteral("PG_DESP_RAT_PG_CRED R"), QStringLiteral("R.CD_EMP"), QStringLiteral("R")},
        {"bank shares", QStringLiteral("BC_LANC_RAT_CENTRO_CUSTO B INNER JOIN BC_LANC L ON L.CD_BC_LANC = B.CD_BC_LANC"),
         QStringLiteral("L.CD_EMP"), QStringLiteral("B")},
    };
    for (const Shares &share : shares) {
        SCOPED_TRACE(share.name);
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM ") + share.from), 0);
        // No share of this kind points at an item without accounts.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOT %2")
                            .arg(share.from, itemWithAccounts.arg(share.company, share.alias))),
                  0);
    }
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM PG_CRED WHERE CD_EMP = 2")), 0);
    // Every payable's supplier exists in the payable's own company.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PG_CRED T WHERE NOT EXISTS"
                                   " (SELECT 1 FROM PG_FORN F WHERE F.CD_EMP = T.CD_EMP AND F.CD_FORN = T.CD_FORN)")),
              0);
    // COALESCE counts a missing reduced number as 0; exactly one source entry has such an account
    // on either side.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM CTB_MOV_ORIGEM O WHERE"
                  " COALESCE((SELECT P.CD_CNT_RED FROM CTB_PLANO_CONTAS P WHERE P.CD_EMP = O.CD_EMP AND P.CD_CNT = O.CD_CNT_DEB), 0) = 0"
                  " OR COALESCE((SELECT P.CD_CNT_RED FROM CTB_PLANO_CONTAS P WHERE P.CD_EMP = O.CD_EMP AND P.CD_CNT = O.CD_CNT_CRED), 0) = 0")),
              1);
}

// Two fresh databases built with the same options must match, table by table.
TEST(SuiteDemo, SameSeedGivesTheSameChain)
{
    QTemporaryDir dir;
    QStringList dumps[2];
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("suite-demo-%1").arg(i);
        {
            // Scoped to a block so that db is destroyed before removeDatabase, which otherwise
            // warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dir.filePath(name));
            ASSERT_TRUE(db.open());
            QString error;
            ASSERT_TRUE(createSuiteDatabase(db, DemoOptions::forTests(), &error)) << qPrintable(error);
            for (const QString &table : {QStringLiteral("CTB_MOV_ORIGEM"), QStringLiteral("PG_CRED"), QStringLiteral("EST_NF_ENT")})
                dumps[i] << dump(db, neutralSelect(table), QStringLiteral("1"));
            // The demo's fixed shape: 28 kinds, branch 5 in two PRC_GRP_ECON_PRC_FILIAL rows, and
            // two PRC_EMP rows with a blank in NM_FANT.
            EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(DISTINCT CD_MOVIMENTO) FROM CTB_MOV_ORIGEM")), 28);
            EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM PRC_GRP_ECON_PRC_FILIAL WHERE CD_FILIAL = 5")), 2);
            EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM PRC_EMP WHERE NM_FANT LIKE '% %'")), 2);
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The dumps must be large enough for their equality to mean something.
    EXPECT_GT(dumps[0].size(), 1000);
    EXPECT_EQ(dumps[0], dumps[1]);
}

TEST(SuiteDemo, DemoDatabaseIsCreatedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.sqlite"));
    QString error;
    // createDemoDatabase writes the file at path and reports failure through error.
    ASSERT_TRUE(createDemoDatabase(path, &error)) << qPrintable(error);
    EXPECT_TRUE(QFileInfo::exists(path));
    // After success, no file with the '.building' suffix is left next to the database.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".building")));
    {
        // Opened inside a block, so the handle is gone before the connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("suite-demo-file"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM CTB_MOV_ORIGEM")), 2000);
        // User 1 has ten branch rows for company 1.
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM GLB_USU_FILIAL WHERE CD_USU = 1 AND CD_EMP = 1")), 10);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("suite-demo-file"));
}

TEST(SuiteDemo, PrepareDemoWritesTheConfigurationAndTheDatabaseOnce)
{
    TestEnvironment environment;
    QString error;
    ASSERT_TRUE(prepareDemo(&error)) << qPrintable(error);
    const QString database = demoDatabasePath();
    ASSERT_TRUE(QFileInfo::exists(database));
    ASSERT_TRUE(QFileInfo::exists(environment.iniPath()));
    const QDateTime built = QFileInfo(database).lastModified();
    // A second call finds the database and leaves it alone, so its modification time stays the
    // same.
    ASSERT_TRUE(prepareDemo(&error)) << qPrintable(error);
    EXPECT_EQ(QFileInfo(database).lastModified(), built);
}

} // namespace
