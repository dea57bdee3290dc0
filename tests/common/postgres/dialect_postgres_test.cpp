// The rewrite table on the PostgreSQL server through ODBC, and the constructs that need database
// objects of their own (procedures, functions) there.
#include "db_test_support.h"
#include "../dialect_cases.h"
#include "platform/core/run_time_error.h"
#include "platform/db/sql_dialect.h"

#include <gtest/gtest.h>

namespace {
// Opens a connection in a schema of its own and creates the shared base objects of the dialect
// cases; both the rewrite cases and the object tests run on it.
class PostgresDialect : public ::testing::TestWithParam<DialectCase> {
protected:
    void SetUp() override
    {
        if (!PostgresTestServer::available())
            GTEST_SKIP() << "no PostgreSQL server in the environment";
        connection.open(dbtest::postgresTarget());
        dbtest::enterOwnSchema(connection);
        // Each base statement runs before any case, so the cases' own setup and queries can rely
        // on these objects.
        for (const QString &statement : dialectBaseSetup())
            connection.execute(statement);
    }
    void TearDown() override { dbtest::dropOwnSchema(connection); }
    DbConnection connection;
};

TEST_P(PostgresDialect, ReturnsTheRowsOfSqlServer)
{
    const DialectCase &c = GetParam();
    // A statement that throws becomes a test failure that quotes the PostgreSQL rewrite of the
    // query, so a broken rewrite is shown next to its error.
    try {
        for (const QString &statement : c.setup)
            connection.execute(statement);
        Recordset rs = connection.openRecordset(c.query);
        // rows joins fields with '|' and rows with ';', as the expected strings below show; the
        // rewrite is printed to help compare when the rows differ.
        EXPECT_EQ(dbtest::rows(rs).toStdString(), c.expected.toStdString())
            << rewrittenText(c.query, SqlDialect::PostgreSql).toStdString();
    } catch (const RunTimeError &error) {
        FAIL() << error.what() << "\n" << rewrittenText(c.query, SqlDialect::PostgreSql).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Rewrites, PostgresDialect, ::testing::ValuesIn(dialectCases()),
                         [](const ::testing::TestParamInfo<DialectCase> &info) { return std::string(info.param.name); });

// Reuses the dialect fixture's setup and teardown for tests that take no parameter.
class PostgresDialectObjects : public PostgresDialect {};

TEST_F(PostgresDialectObjects, DboFunctionAndExecOfProceduresAndRowFunctions)
{
    connection.execute(QStringLiteral("CREATE FUNCTION F_DL_DOBRO(x integer) RETURNS integer AS 'SELECT x * 2' LANGUAGE SQL"));
    connection.execute(QStringLiteral("CREATE TABLE T_DL_LOG (TXT VARCHAR(40), N INT, D DATE)"));
    connection.execute(QStringLiteral(
        "CREATE PROCEDURE P_DL_GRAVA(t varchar, n integer, d date) LANGUAGE SQL AS "
        "'INSERT INTO T_DL_LOG VALUES (t, n, d)'"));
    connection.execute(QStringLiteral(
        "CREATE FUNCTION P_DL_CHAVE(tabela varchar, a integer) RETURNS TABLE (CHAVE2 integer) LANGUAGE SQL AS "
        "'SELECT a + 1'"));

    // The dbo. prefix is accepted before a function name.
    Recordset f = connection.openRecordset(QStringLiteral("SELECT dbo.F_DL_DOBRO(21) AS V"));
    EXPECT_EQ(dbtest::rows(f), QStringLiteral("42"));

    // EXEC and EXECUTE call the procedure with positional arguments that mix literals and ?
    // parameters. A doubled apostrophe in a literal and an apostrophe in a bound string both
    // arrive intact, and '12/25/2023' is stored as 2023-12-25.
    connection.execute(QStringLiteral("EXEC dbo.P_DL_GRAVA 'it''s', ?, '12/25/2023'"), {QVariant(7)});
    connection.execute(QStringLiteral("EXECUTE P_DL_GRAVA ?, 8, ?"),
                       {QVariant(QStringLiteral("b'x")), QVariant(QDate(2024, 1, 2))});
    Recordset log = connection.openRecordset(QStringLiteral("SELECT TXT, N, D FROM T_DL_LOG ORDER BY N"));
    EXPECT_EQ(dbtest::rows(log), QStringLiteral("it's|7|2023-12-25;b'x|8|2024-01-02"));

    // EXECUTE on a function that returns a table yields its rows as a recordset: 41 + 1 gives 42,
    // and the two blanks before 41 are accepted.
    Recordset key = connection.openRecordset(QStringLiteral("EXECUTE P_DL_CHAVE 'GLB_FRMS',  41"));
    EXPECT_EQ(dbtest::rows(key), QStringLiteral("42"));
}

// A DO block and a function whose dollar-quoted bodies hold ";" and apostrophes run whole, with a
// statement after them in the same text.
TEST_F(PostgresDialectObjects, DollarQuotedBodiesRunWhole)
{
    connection.execute(QStringLiteral("CREATE TABLE T_DL_DO (N INT, TXT VARCHAR(20))"));
    // The ';' and the doubled apostrophe inside the $$ body must not split the text, while the
    // INSERT after '$$;' runs as a statement of its own.
    connection.execute(QStringLiteral("DO $$ BEGIN INSERT INTO T_DL_DO VALUES (1, 'um; dois'); "
                                      "INSERT INTO T_DL_DO VALUES (2, 'it''s'); END $$; "
                                      "INSERT INTO T_DL_DO VALUES (3, 'depois')"));
    connection.execute(QStringLiteral("CREATE FUNCTION F_DL_QUATRO() RETURNS integer LANGUAGE plpgsql AS $corpo$ "
                                      "DECLARE q integer := 4; BEGIN RETURN q; END $corpo$"));
    // A $x$ body that holds a $$ string with a ';' inside runs whole, calling the $corpo$ function
    // to insert 4.
    connection.execute(QStringLiteral("DO $x$ BEGIN INSERT INTO T_DL_DO VALUES (F_DL_QUATRO(), $$a;b$$); END $x$"));
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT N, TXT FROM T_DL_DO ORDER BY N"));
    EXPECT_EQ(dbtest::rows(rs), QStringLiteral("1|um; dois;2|it's;3|depois;4|a;b"));
}

TEST_F(PostgresDialectObjects, UntranslatableConstructFailsClearly)
{
    try {
        // TOP with PERCENT raises ErrorsInCommand, and the description names the construct, so the
        // failure says what could not be rewritten.
        connection.execute(QStringLiteral("SELECT TOP 10 PERCENT CD FROM T_DL"));
        FAIL() << "ran";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::ErrorsInCommand);
        EXPECT_TRUE(error.description().contains(QStringLiteral("TOP PERCENT")));
    }
}
} // namespace
