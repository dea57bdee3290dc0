// What a PostgreSQL statement does to its session, read from its text: only what the guard can
// tell harmless lets the later reads go to a second session; a statement it cannot read whole, of
// a kind it does not know or calling a function it does not know keeps them on this session.
#include "platform/db/second_session.h"
#include "platform/db/sql_dialect.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the parameterized table: a statement text, the SessionUse that sessionUseOf must give
// for it, and a name that the lambda closing the instantiation turns into the test's suffix, so
// each name must be unique and made only of letters, digits or underscores.
struct UseCase {
    const char *name;
    // The text may hold several statements joined by semicolons and is judged as a whole: in
    // OneBindingStatementAmongFreeOnes, a single binding SET among free SELECTs makes the whole
    // text Binds.
    QString text;
    SessionUse use;
};

// gtest finds this overload by argument-dependent lookup in the same unnamed namespace as UseCase,
// so a failing case is printed by its name and not as the raw bytes of the struct.
void PrintTo(const UseCase &c, std::ostream *os)
{
    *os << c.name;
}

// Empty fixture whose only role is to hand each test one UseCase through GetParam().
class StatementSessionUse : public ::testing::TestWithParam<UseCase> {};

TEST_P(StatementSessionUse, IsReadFromTheText)
{
    // Only the text is set; every other field keeps what a default-built SqlStatement holds, so
    // each case reaches sessionUseOf as plain text and not as a procedure call.
    SqlStatement statement;
    statement.text = GetParam().text;
    // Both enums are cast to int so EXPECT_EQ can print the two values, and the streamed statement
    // text shows which row failed.
    EXPECT_EQ(int(sessionUseOf(statement)), int(GetParam().use)) << GetParam().text.toStdString();
}

// Short aliases for the three verdicts, keeping each table row narrow: Free lets later reads use
// the second session, ThisSession keeps them here, and Binds marks a statement the guard cannot
// tell harmless.
const SessionUse kFree = SessionUse::Free;
const SessionUse kThisSession = SessionUse::ThisSession;
const SessionUse kBinds = SessionUse::Binds;

// The table runs from the program's own free forms to harmless statements tied to this session,
// and then to statements that bind. Among the binding ones are texts that reach the same setting
// by another spelling, such as quoting, capitals, Unicode escapes or a catalog prefix. The rest
// are texts the guard does not read whole, such as blocks, built strings, unknown functions and
// quotes or comments left open.
INSTANTIATE_TEST_SUITE_P(
    Statements, StatementSessionUse,
    ::testing::Values(
        // The program's own forms: reads, writes, the connection's "#" tables, its settings.
        UseCase{"ReadWithFunctionsCastsAndAWindow",
                QStringLiteral("SELECT coalesce(NM, '-'), to_char(DT, 'DD/MM/YYYY'), CAST(VLR AS NUMERIC(19,4)), "
                               "CD::varchar(20), count(*) OVER (PARTITION BY CD ORDER BY DT), "
                               "string_agg(NM, ',' ORDER BY NM) FROM T_DL LEFT JOIN (SELECT CD FROM T_DL_ITEM) I "
                               "USING (CD) WHERE CD IN (1, 2) AND EXISTS (SELECT 1) GROUP BY CD, NM, DT, VLR"),
                kFree},
        UseCase{"RecursiveCommonTableExpression",
                QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3) "
                               "SELECT COUNT(*) FROM N"),
                kFree},
        UseCase{"TheSuitesFunctions",
                QStringLiteral("SELECT dbo.F_PAD_STRING(CAST(CD AS VARCHAR(10)), '0', 5, 0), isnull(NM, '') FROM T; "
                               "SELECT * FROM P_GET_NEXT_KEY_TABLE('T', 1)"),
                kFree},
        UseCase{"AWaitInAJoinedSubquery",
                QStringLiteral("SELECT cd FROM t, LATERAL (SELECT pg_sleep(20)) s WHERE cd = 1"), kFree},
        UseCase{"WordsOnlyInTextsAndComments",
                QStringLiteral("UPDATE t SET txt = 'SET quendral.filial = 1; SELECT set_config(''a.b'', ''1'', false)' "
                               "/* CREATE TEMP TABLE t (cd INT) */ WHERE cd = 1 -- DO $$ $$\n"),
                kFree},
        UseCase{"UpdateOfAColumnList", QStringLiteral("UPDATE t SET (a, b) = (1, 2) WHERE cd = 3"), kFree},
        UseCase{"ATableNamedTemp", QStringLiteral("CREATE TABLE temp (cd INT); INSERT INTO temp (cd) VALUES (1)"),
                kFree},
        UseCase{"TheConnectionsOwnTemporaryTables",
                QStringLiteral("CREATE TEMP TABLE \"#MOV\" (CD INT, VLR NUMERIC(19,4), NM VARCHAR(20)); "
                               "INSERT INTO \"#MOV\" (CD, VLR) SELECT CD, VLR FROM T; SELECT CD INTO TEMP \"#KEPT\" "
                               "FROM \"#MOV\"; DROP TABLE IF EXISTS \"#MOV\""),
                kFree},
        UseCase{"SettingsTheCopyCarries",
                QStringLiteral("SET search_path TO x; SET lock_timeout = 1000; SET LOCAL lock_timeout = 100; "
                               "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED; SET LOCAL quendral.filial = '1'; "
                               "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED"),
                kFree},
        UseCase{"ATransactionsEnds",
                QStringLiteral("BEGIN; SAVEPOINT s; ROLLBACK TO SAVEPOINT s; RELEASE SAVEPOINT s; COMMIT"), kFree},
        // Harmless, but answering for this session.
        UseCase{"ThisSessionsProcess", QStringLiteral("SELECT pg_backend_pid()"), kThisSession},
        UseCase{"ASequencesLastValue", QStringLiteral("SELECT currval('s') AS c, CD FROM T"), kThisSession},
        // What a second session lacks, however it is written.
        UseCase{"TemporaryTable", QStringLiteral("CREATE TEMPORARY TABLE t (cd INT)"), kBinds},
        UseCase{"TemporaryTableAfterComments",
                QStringLiteral("/* a copy */ CREATE /* short */ TEMP TABLE t AS SELECT cd FROM t"), kBinds},
        UseCase{"SelectIntoTemp",
                QStringLiteral("WITH s AS (SELECT cd FROM t) SELECT cd INTO LOCAL TEMPORARY TABLE t FROM s"), kBinds},
        UseCase{"TableInTheTemporarySchema", QStringLiteral("CREATE TABLE pg_temp.t (cd INT)"), kBinds},
        UseCase{"CustomSetting", QStringLiteral("-- filial\nSET SESSION quendral.filial TO '5'"), kBinds},
        UseCase{"CustomSettingOfQuotedParts", QStringLiteral("SET \"quendral\".\"filial\" = '2'"), kBinds},
        UseCase{"RoleQuotedInCapitals", QStringLiteral("set \"ROLE\" to pg_database_owner"), kBinds},
        UseCase{"RoleInUnicodeEscapes",
                QStringLiteral("SET U&\"!+000072OLE\" /* o escape */ UESCAPE '!' TO pg_database_owner"), kBinds},
        UseCase{"SessionAuthorization", QStringLiteral("SET SESSION AUTHORIZATION pg_database_owner"), kBinds},
        UseCase{"TheWayTextsAreRead", QStringLiteral("SET standard_conforming_strings = off"), kBinds},
        UseCase{"SetConfig", QStringLiteral("SELECT \"set_config\"('quendral.filial', '11', false)"), kBinds},
        UseCase{"SetConfigOfTheCatalog", QStringLiteral("SELECT pg_catalog.set_config('a.b', '1', false)"), kBinds},
        // Texts the guard does not read as statements: a block, a text executed, a function.
        UseCase{"BlockWithEscapesInItsText",
                QStringLiteral("DO E'BEGIN PERFORM \\163et_config(\\'quendral.filial\\', \\'1\\', false); END'"),
                kBinds},
        UseCase{"BlockExecutingABuiltText",
                QStringLiteral("DO $$ BEGIN EXECUTE 'SET ' || 'ROLE pg_database_owner'; END $$"), kBinds},
        UseCase{"BlockExecutingAFormattedText",
                QStringLiteral("DO $b$ BEGIN EXECUTE format('SET %s = %L', 'quendral.filial', '1'); END $b$"), kBinds},
        UseCase{"FunctionThatWrapsSetConfig",
                QStringLiteral("CREATE FUNCTION marca() RETURNS text LANGUAGE sql AS "
                               "$$ SELECT set_config('quendral.filial', '1', false) $$"),
                kBinds},
        UseCase{"FunctionItDoesNotKnow", QStringLiteral("SELECT marca_filial() AS v"), kBinds},
        UseCase{"FunctionItDoesNotKnowNamedAsAClause", QStringLiteral("SELECT cd FROM t WHERE NOT set(1)"), kBinds},
        UseCase{"FunctionOfAnotherSchema", QStringLiteral("SELECT outro.f_pad_string(nm, '0', 5, 0) FROM t"),
                kBinds},
        UseCase{"PreparedAndExecuted", QStringLiteral("PREPARE p AS SELECT 1; EXECUTE p"), kBinds},
        UseCase{"ProcedureCalledByItsText", QStringLiteral("CALL marca()"), kBinds},
        UseCase{"Explained", QStringLiteral("EXPLAIN ANALYZE SELECT 1"), kBinds},
        UseCase{"Listening", QStringLiteral("LISTEN canal"), kBinds},
        UseCase{"AQuoteLeftOpen", QStringLiteral("SELECT 'aberto; SET ROLE x"), kBinds},
        UseCase{"ACommentLeftOpen", QStringLiteral("SELECT 1 /* aberto"), kBinds},
        UseCase{"OneBindingStatementAmongFreeOnes",
                QStringLiteral("SELECT 1; SET quendral.filial = '7'; SELECT 2"), kBinds}),
    [](const ::testing::TestParamInfo<UseCase> &info) { return std::string(info.param.name); });

// A procedure call is told by its procedure: the suite's own are known, any other binds.
TEST(ProcedureSessionUse, TheSuitesProceduresAreKnownAndNoOther)
{
    // Three of the suite's own procedures, one written with a dbo. prefix, are expected Free;
    // P_MARCA_FILIAL, which is not among them, is expected Binds.
    for (const auto &[procedure, use] : {std::pair{QStringLiteral("P_EXP_CTB_EXP_MOV_PROC_ALL"), kFree},
                                         std::pair{QStringLiteral("dbo.P_GERA_MOV_VENDAS_DOMINIO"), kFree},
                                         std::pair{QStringLiteral("P_GET_NEXT_KEY_TABLE"), kFree},
                                         std::pair{QStringLiteral("P_MARCA_FILIAL"), kBinds}}) {
        // Adds the procedure's name to any failure raised in this pass of the loop, since the loop
        // runs as a single test.
        SCOPED_TRACE(procedure.toStdString());
        SqlStatement call;
        // The statement has no text, only the procedure flag and name, so the differing expected
        // results show that the verdict for a call must come from its procedure name.
        call.isProcedureCall = true;
        call.procedure = procedure;
        EXPECT_EQ(int(sessionUseOf(call)), int(use));
    }
}

// The program's statements as the provider layer rewrites them for PostgreSQL stay free: the
// review grid's search and the reports keep their road through the second session.
TEST(RewrittenSessionUse, TheProgramsRewrittenFormsStayFree)
{
    // Inputs are written in the program's source dialect, with TOP, ISNULL, GETDATE, CONVERT, "+"
    // joining strings, NOLOCK hints and "#" temporary tables. A directly written CREATE TEMP TABLE
    // t binds, while the table case expects "#"-named temporary tables to stay Free. So the
    // rewritten forms of #TMP and #TMP2 must land in that "#"-named shape to pass.
    const QStringList sqlServer{
        QStringLiteral("SELECT TOP 2 CD, ISNULL(NM, '-') AS NM, GETDATE() AS AGORA FROM T_DL ORDER BY CD"),
        QStringLiteral("SELECT CONVERT(VARCHAR(10), DT, 103) AS D, LEN(NM) AS L, NM + '-' + NM AS X FROM T_DL"),
        QStringLiteral("SELECT CD, VLR INTO #TMP FROM T_DL WHERE CD > 1"),
        QStringLiteral("CREATE TABLE #TMP2 (CD INT, VLR MONEY, DT DATETIME)"),
        QStringLiteral("INSERT INTO #TMP2 SELECT CD, VLR, DT FROM T_DL"),
        QStringLiteral("SELECT COUNT(*) FROM T_DL WITH (NOLOCK) WHERE DT < GETDATE()"),
        QStringLiteral("DROP TABLE #TMP"),
    };
    // The two nested traces make a failure show both the source text and the rewritten statement
    // it produced.
    for (const QString &sql : sqlServer) {
        SCOPED_TRACE(sql.toStdString());
        // rewriteSql may split one input into several PostgreSQL statements, and each one is
        // judged on its own. If it yields none, this input checks nothing.
        for (const SqlStatement &statement : rewriteSql(sql, SqlDialect::PostgreSql)) {
            SCOPED_TRACE(statement.text.toStdString());
            // Every rewritten statement must come out Free, or the grid search and the reports
            // would lose their use of the second session.
            EXPECT_EQ(int(sessionUseOf(statement)), int(kFree));
        }
    }
}

} // namespace
