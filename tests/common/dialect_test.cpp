// The rewrite table on SQLite, and the constructs that need a database object of their own
// (procedures, functions) or must fail clearly.
#include "db_test_support.h"
#include "dialect_cases.h"
#include "platform/core/run_time_error.h"
#include "platform/db/procedure_registry.h"
#include "platform/db/sql_dialect.h"
#include "platform/db/sqlite_functions.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Each case gets its own database file in a fresh temporary directory, with the base setup already
// run, so no case sees another's tables.
class SqliteDialect : public ::testing::TestWithParam<DialectCase> {
protected:
    void SetUp() override
    {
        connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/dialect.db")));
        for (const QString &statement : dialectBaseSetup())
            connection.execute(statement);
    }
    // Members are destroyed in reverse order, so the connection closes before the directory and
    // its file are removed.
    QTemporaryDir dir;
    DbConnection connection;
};

TEST_P(SqliteDialect, ReturnsTheRowsOfSqlServer)
{
    const DialectCase &c = GetParam();
    // The case's own setup runs first, then its query. On a mismatch, the SQLite text of the query
    // is printed next to the rows for diagnosis.
    try {
        for (const QString &statement : c.setup)
            connection.execute(statement);
        Recordset rs = connection.openRecordset(c.query);
        EXPECT_EQ(dbtest::rows(rs), c.expected) << rewrittenText(c.query, SqlDialect::Sqlite).toStdString();
    } catch (const RunTimeError &error) {
        FAIL() << error.what() << "\n" << rewrittenText(c.query, SqlDialect::Sqlite).toStdString();
    }
}

// Test names come from each case's name, so those names must be unique and valid as gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Rewrites, SqliteDialect, ::testing::ValuesIn(dialectCases()),
                         [](const ::testing::TestParamInfo<DialectCase> &info) { return std::string(info.param.name); });

TEST(SqliteDialectObjects, DboFunctionRunsTheRegisteredFunction)
{
    // The function is registered with one argument. The dbo. prefix in the query still reaches it,
    // so 21 comes back as 42.
    registerSqliteFunction(QStringLiteral("F_DL_DOBRO"), 1,
                           [](const QVariantList &args) { return QVariant(args.at(0).toLongLong() * 2); });
    QTemporaryDir dir;
    DbConnection connection;
    connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/f.db")));
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT dbo.F_DL_DOBRO(21) AS V"));
    EXPECT_EQ(dbtest::rows(rs), QStringLiteral("42"));
}

TEST(SqliteDialectObjects, ExecRunsTheStandInWithLiteralAndBoundArguments)
{
    QVariantList received;
    registerProcedureStandIn(QStringLiteral("P_DL_ECO"), [&received](QSqlDatabase &, const QVariantList &args) {
        received = args;
        ProcedureResult result;
        result.columns = {QStringLiteral("CHAVE2")};
        result.rows = {{QVariant(qlonglong(args.size()))}};
        return result;
    });
    QTemporaryDir dir;
    DbConnection connection;
    connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/p.db")));
    Recordset rs = connection.openRecordset(QStringLiteral("EXEC dbo.P_DL_ECO 'it''s', 12, ?, '12/25/2023', NULL, ?"),
                                            {QVariant(QStringLiteral("bound")), QVariant(7)});
    EXPECT_EQ(dbtest::rows(rs), QStringLiteral("6"));
    ASSERT_EQ(received.size(), 6);
    EXPECT_EQ(received.at(0).toString(), QStringLiteral("it's"));
    EXPECT_EQ(received.at(1).toLongLong(), 12);
    EXPECT_EQ(received.at(2).toString(), QStringLiteral("bound"));
    EXPECT_EQ(received.at(3).toString(), QStringLiteral("2023-12-25"));
    EXPECT_TRUE(received.at(4).isNull());
    EXPECT_EQ(received.at(5).toInt(), 7);

    connection.execute(QStringLiteral("EXECUTE P_DL_ECO 1"));
    EXPECT_EQ(received.size(), 1);
}

TEST(SqliteDialectObjects, UnknownProcedureAndUntranslatableConstructsFailClearly)
{
    QTemporaryDir dir;
    DbConnection connection;
    connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/u.db")));
    connection.execute(QStringLiteral("CREATE TABLE T (CD INT)"));
    // mentions is a fragment that the error description must contain for that statement.
    const struct {
        const char *sql;
        const char *mentions;
    } cases[] = {
        {"EXEC P_NAO_EXISTE 1", "P_NAO_EXISTE"},
        {"SELECT TOP 10 PERCENT CD FROM T", "TOP PERCENT"},
        {"SELECT TOP 1 CD FROM T UNION SELECT CD FROM T", "UNION"},
        {"SELECT CONVERT(VARCHAR(10), CD, 999) FROM T", "estilo 999"},
        {"EXEC P_X @A = 1", "argumento"},
        {"SELECT A.X FROM T OUTER APPLY (SELECT CD AS X FROM T) A", "agregado"},
    };
    // ADD_FAILURE is non-fatal, so one statement that runs does not stop the remaining cases. The
    // ASSERT on errors() shows that each failed command leaves exactly one entry in the list, not
    // a growing list.
    for (const auto &c : cases) {
        try {
            connection.execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql << " ran";
        } catch (const RunTimeError &error) {
            EXPECT_EQ(error.number(), DbErrorNumber::ErrorsInCommand) << c.sql;
            EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.mentions))) << error.what();
            ASSERT_EQ(connection.errors().size(), 1);
            EXPECT_EQ(connection.errors().first().description, error.description());
        }
    }
}

TEST(SqlDialectText, SqlServerTextIsSentUnchanged)
{
    // The text holds TOP, ISNULL, a # table, NOLOCK and a slashed date, and the SQL Server road
    // still leaves all of them as written.
    const QString sql = QStringLiteral("Select top 1 ISNULL(A,'x') From #MOV WITH (NOLOCK) Where D = '12/25/2023'");
    const QList<SqlStatement> statements = rewriteSql(sql, SqlDialect::SqlServer);
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements.first().text, sql);
}

TEST(SqlDialectText, LiteralsAndCommentsAreNeverRewritten)
{
    const QString sql = QStringLiteral("SELECT 'TOP 1 ISNULL( #MOV + GETDATE()' AS T -- TOP 2\nFROM X");
    // The cues inside the string literal and after "--" are untouched. The second check shows the
    // same cues outside a literal do change: TOP 1 moves to LIMIT 1 at the end, and #MOV is
    // quoted.
    EXPECT_EQ(rewrittenText(sql, SqlDialect::PostgreSql), sql);
    EXPECT_EQ(rewrittenText(QStringLiteral("SELECT TOP 1 A FROM #MOV"), SqlDialect::PostgreSql),
              QStringLiteral("SELECT A FROM \"#MOV\" LIMIT 1"));
}

// The statements of a text are cut at its ";" outside dollar-quoted bodies ($$...$$,
// $tag$...$tag$), which go whole and unchanged, whatever they hold.
struct SplitCase {
    const char *name;
    const char *sql;
    QStringList statements;
};

class SqlDialectSplit : public ::testing::TestWithParam<SplitCase> {};

// Only the statement texts are compared, in order. The blanks around each cut do not appear in the
// expected texts.
TEST_P(SqlDialectSplit, CutsOnlyOutsideDollarQuotes)
{
    QStringList texts;
    for (const SqlStatement &statement : rewriteSql(QString::fromUtf8(GetParam().sql), SqlDialect::PostgreSql))
        texts << statement.text;
    EXPECT_EQ(texts, GetParam().statements);
}

// A "$" followed by digits, as in $1, and a "$" inside a name, as in a$b, do not open a
// dollar-quoted body, so the ";" after them still cuts.
INSTANTIATE_TEST_SUITE_P(
    Statements, SqlDialectSplit,
    ::testing::Values(
        SplitCase{"TwoPlainStatements", "SELECT 1; SELECT 2", {"SELECT 1", "SELECT 2"}},
        SplitCase{"DoBlock", "DO $$ BEGIN PERFORM 1; PERFORM 2; END $$", {"DO $$ BEGIN PERFORM 1; PERFORM 2; END $$"}},
        SplitCase{"DoBlockThenAStatement", "DO $$BEGIN PERFORM 1; END$$; SELECT 3",
                  {"DO $$BEGIN PERFORM 1; END$$", "SELECT 3"}},
        SplitCase{"TaggedBodyHoldingDollars", "DO $f$ BEGIN RAISE NOTICE $$a;b$$; END $f$; SELECT 4",
                  {"DO $f$ BEGIN RAISE NOTICE $$a;b$$; END $f$", "SELECT 4"}},
        SplitCase{"BodyWithAnApostropheAndRewriteCues",
                  "DO $corpo_1$ BEGIN x := 'it''s'; y := ISNULL(a, b) + TOP; z := 'a ? b'; END $corpo_1$",
                  {"DO $corpo_1$ BEGIN x := 'it''s'; y := ISNULL(a, b) + TOP; z := 'a ? b'; END $corpo_1$"}},
        SplitCase{"LoneApostropheInABody", "DO $$ BEGIN RAISE NOTICE 'x'; END; -- it's $$",
                  {"DO $$ BEGIN RAISE NOTICE 'x'; END; -- it's $$"}},
        SplitCase{"ParameterMarkerIsNoTag", "SELECT $1; SELECT $2", {"SELECT $1", "SELECT $2"}},
        SplitCase{"DollarInsideAName", "SELECT a$b; SELECT 5", {"SELECT a$b", "SELECT 5"}}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

// A "?" inside a dollar-quoted body is text, not a parameter.
TEST(SqlDialectText, MarkersInDollarQuotesAreNoParameters)
{
    const QList<SqlStatement> statements =
        rewriteSql(QStringLiteral("SELECT $$a ? b$$ AS T, ? AS P"), SqlDialect::PostgreSql);
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements.first().parameterCount, 1);
    // Only the marker outside the body is counted, and only that one becomes $1.
    EXPECT_EQ(numberedParameters(statements.first().text), QStringLiteral("SELECT $$a ? b$$ AS T, $1 AS P"));
}

TEST(SqlDialectText, OrderKeysTakeSqlServersPlaceForNull)
{
    // Keys with no direction count as ascending and gain NULLS FIRST, DESC keys gain NULLS LAST,
    // and an expression key in parentheses is handled the same way.
    EXPECT_EQ(rewrittenText(QStringLiteral("SELECT A FROM T ORDER BY A, B DESC, (C + 1) ASC"), SqlDialect::PostgreSql),
              QStringLiteral("SELECT A FROM T ORDER BY A NULLS FIRST, B DESC NULLS LAST, (C + 1) ASC NULLS FIRST"));
    // LIMIT from TOP goes after the rewritten ORDER BY. In a subquery, both rewrites stay inside
    // its own parentheses.
    EXPECT_EQ(rewrittenText(QStringLiteral("SELECT TOP 2 A FROM T ORDER BY A DESC"), SqlDialect::PostgreSql),
              QStringLiteral("SELECT A FROM T ORDER BY A DESC NULLS LAST LIMIT 2"));
    EXPECT_EQ(rewrittenText(QStringLiteral("SELECT A FROM (SELECT TOP 1 A FROM T ORDER BY A) X ORDER BY A"),
                            SqlDialect::PostgreSql),
              QStringLiteral("SELECT A FROM (SELECT A FROM T ORDER BY A NULLS FIRST LIMIT 1) X ORDER BY A NULLS FIRST"));
    // SQLite already puts NULL where SQL Server does.
    EXPECT_EQ(rewrittenText(QStringLiteral("SELECT A FROM T ORDER BY A DESC"), SqlDialect::Sqlite),
              QStringLiteral("SELECT A FROM T ORDER BY A DESC"));
}
} // namespace
