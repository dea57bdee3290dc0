// PostgreSQL results read in blocks through bound, typed buffers give the very recordset that
// reading every value through Qt's driver gives: every type, NULL, empty and long texts, exact
// and inexact numbers, results larger than one block (fetched a block ahead on a second thread),
// a row limit, texts read as UTF-16 and as the connection's UTF-8, and a failure or a lost link
// in mid-read.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/db/odbc_fetch.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <gtest/gtest.h>
#include <langinfo.h>

namespace {

class OdbcBlockFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PostgresTestServer::available())
            GTEST_SKIP() << "no PostgreSQL server in the environment";
        connection.open(dbtest::postgresTarget());
        dbtest::enterOwnSchema(connection);
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec(QStringLiteral(
            "CREATE TABLE t (cd INT PRIMARY KEY, big BIGINT, small SMALLINT, flag BOOLEAN, vlr NUMERIC(18,4), "
            "wide NUMERIC, dbl DOUBLE PRECISION, rl REAL, nm VARCHAR(12), fixed CHAR(5), txt TEXT, d DATE, "
            "ts TIMESTAMP, tm TIME)")));
        // Runs of equal values (as a month's rows come), NULLs, empty texts, accents and a
        // character beyond 16 bits, numbers past four decimals and past the units' range, and
        // texts far longer than a bound slot (characters of two and three bytes across the
        // slot's end and across the chunks they are read whole in).
        ASSERT_TRUE(query.exec(QStringLiteral(
            "INSERT INTO t SELECT g, g * 10000000000, (g % 300)::smallint, g % 3 = 0, "
            "CASE WHEN g % 7 = 0 THEN NULL ELSE (g / 10) * 1.25 - 40.0001 END, "
            "CASE g % 5 WHEN 0 THEN 123456789012345678901234.5 WHEN 1 THEN 0.00001 WHEN 2 THEN -0 ELSE g END, "
            "g / 3.0, (g % 11) / 4.0, "
            "CASE g % 4 WHEN 0 THEN '' WHEN 1 THEN NULL WHEN 2 THEN 'ação ' || (g / 50) ELSE 'x😀y' END, "
            "CASE WHEN g % 2 = 0 THEN 'ab' END, "
            "CASE WHEN g % 997 = 0 THEN repeat('é', 6000) || g WHEN g % 1499 = 0 THEN 'a' || repeat('€', 30000) "
            "ELSE 'linha ' || (g / 20) END, "
            "DATE '2026-03-01' + (g / 200), TIMESTAMP '2026-03-01 08:00:00.250' + (g / 100) * INTERVAL '1 minute', "
            "TIME '10:00:00' + (g % 60) * INTERVAL '1 second' "
            "FROM generate_series(1, 5000) g")));
    }
    void TearDown() override
    {
        setOdbcBlockFetchEnabled(true);
        if (connection.isOpen())
            dbtest::dropOwnSchema(connection);
    }

    Recordset open(const QString &sql, bool blocks, int maxRows = 0)
    {
        setOdbcBlockFetchEnabled(blocks);
        Recordset rs = connection.openRecordset(sql, {}, maxRows);
        setOdbcBlockFetchEnabled(true);
        return rs;
    }

    // The error that opening `sql` raises on the road `blocks` chooses (number 0 when none).
    RunTimeError errorOpening(const QString &sql, bool blocks)
    {
        setOdbcBlockFetchEnabled(blocks);
        RunTimeError raised(0, QString(), QString());
        try {
            connection.openRecordset(sql);
            ADD_FAILURE() << "no error";
        } catch (const RunTimeError &error) {
            raised = error;
        }
        setOdbcBlockFetchEnabled(true);
        return raised;
    }

    static void expectSame(const Recordset &blocks, const Recordset &values)
    {
        ASSERT_EQ(blocks.recordCount(), values.recordCount());
        ASSERT_EQ(blocks.fieldCount(), values.fieldCount());
        for (int c = 0; c < values.fieldCount(); ++c) {
            EXPECT_EQ(blocks.columns().at(c).name, values.columns().at(c).name);
            EXPECT_EQ(blocks.columns().at(c).type, values.columns().at(c).type) << c;
        }
        int mismatches = 0;
        for (int r = 0; r < values.recordCount() && mismatches < 10; ++r)
            for (int c = 0; c < values.fieldCount(); ++c) {
                const QVariant a = blocks.valueAt(r, c), b = values.valueAt(r, c);
                if (a.metaType() != b.metaType() || a.isNull() != b.isNull() || !sameDbValue(a, b)) {
                    ADD_FAILURE() << "row " << r << " column " << c << ": " << qPrintable(dbtest::show(a)) << " ("
                                  << a.typeName() << ") against " << qPrintable(dbtest::show(b)) << " (" << b.typeName()
                                  << ")";
                    ++mismatches;
                }
            }
    }

    DbConnection connection;
};

TEST_F(OdbcBlockFetch, GivesTheRecordsetOfTheValueByValueRead)
{
    const QString sql = QStringLiteral("SELECT * FROM t ORDER BY cd");
    expectSame(open(sql, true), open(sql, false));
    // Expressions, whose types the driver reports without a size.
    const QString expressions = QStringLiteral(
        "SELECT cd, nm || '-' || fixed AS joined, vlr * 2 AS doubled, SUM(vlr) OVER (PARTITION BY d) AS day_total, "
        "COUNT(*) OVER () AS n, CAST(ts AS DATE) AS day FROM t ORDER BY cd");
    expectSame(open(expressions, true), open(expressions, false));
}

TEST_F(OdbcBlockFetch, KeepsTheRowLimit)
{
    const QString sql = QStringLiteral("SELECT * FROM t ORDER BY cd");
    for (int limit : {1, 1023, 1024, 1025, 4999, 5000, 6000}) {
        SCOPED_TRACE(limit);
        Recordset blocks = open(sql, true, limit);
        EXPECT_EQ(blocks.recordCount(), qMin(limit, 5000));
        expectSame(blocks, open(sql, false, limit));
    }
}

void *handleOf(const QVariant &handle)
{
    return handle.isValid() ? *static_cast<void *const *>(handle.constData()) : nullptr;
}

// Where the process's locale is UTF-8, as the connection's client encoding is, psqlodbc hands
// texts over as they came: the fetch reads them so, without the step through UTF-16.
TEST_F(OdbcBlockFetch, TextsComeAsUtf8WhereTheLocaleIsUtf8)
{
    const bool utf8Locale = qstrcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    EXPECT_EQ(postgresTextsComeAsUtf8(handleOf(connection.database().driver()->handle())), utf8Locale)
        << nl_langinfo(CODESET);
    EXPECT_FALSE(postgresTextsComeAsUtf8(nullptr));
}

// The typed columns of the table are all bound: the block road reads them itself, texts in
// either form, into the recordset of the value-by-value road.
class OdbcBlockTexts : public OdbcBlockFetch, public ::testing::WithParamInterface<bool> {};

TEST_P(OdbcBlockTexts, BindsEveryColumnOfTheTable)
{
    const bool utf8 = GetParam();
    if (utf8 && !postgresTextsComeAsUtf8(handleOf(connection.database().driver()->handle()))) {
        reportMissingService(QStringLiteral("a UTF-8 locale (LANG) for the driver's texts"));
        GTEST_SKIP() << "texts do not come as UTF-8 in this locale";
    }
    const QString sql = QStringLiteral("SELECT * FROM t ORDER BY cd");
    const Recordset values = open(sql, false);
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    ASSERT_TRUE(query.exec(sql));
    std::vector<RecordsetColumn> data;
    for (const DbColumn &column : values.columns())
        data.emplace_back(column.type);
    const OdbcFetchResult result = fetchOdbcRows(handleOf(query.result()->handle()), values.columns(), data, 0, utf8);
    EXPECT_EQ(result.status, OdbcFetchResult::Done) << qPrintable(result.message);
    EXPECT_EQ(result.rows, 5000);
    query.finish();
    expectSame(Recordset(values.columns(), std::move(data)), values);
}

INSTANTIATE_TEST_SUITE_P(TextForms, OdbcBlockTexts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("Utf8") : std::string("Utf16");
                         });

// A statement that fails while its rows are read raises the statement's error, as before.
TEST_F(OdbcBlockFetch, FailureWhileReadingIsRaised)
{
    const QString sql = QStringLiteral("SELECT cd, 10 / (cd - 4500) AS q FROM t ORDER BY cd");
    for (bool blocks : {true, false}) {
        SCOPED_TRACE(blocks);
        const RunTimeError error = errorOpening(sql, blocks);
        EXPECT_EQ(error.number(), DbErrorNumber::ErrorsInCommand);
        EXPECT_TRUE(error.description().contains(QStringLiteral("division"), Qt::CaseInsensitive)
                    || error.description().contains(QStringLiteral("divisão"), Qt::CaseInsensitive))
            << qPrintable(error.description());
        // The connection goes on.
        EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT COUNT(*) FROM t")).value(0).toInt(), 5000);
    }
}

// The server's end of the link goes while the rows are read (the statement ends its own session
// at a row of the second block the driver fetches, which the fetch reads on its second thread):
// both roads raise the lost link, and the connection knows it.
TEST_F(OdbcBlockFetch, LinkLostWhileReadingIsRaised)
{
    const QString sql = QStringLiteral(
        "SELECT cd, nm, CASE WHEN cd = 4500 THEN pg_terminate_backend(pg_backend_pid()) END AS gone FROM t");
    for (bool blocks : {true, false}) {
        SCOPED_TRACE(blocks);
        const RunTimeError error = errorOpening(sql, blocks);
        EXPECT_EQ(error.number(), DbErrorNumber::Fail) << qPrintable(error.description());
        EXPECT_FALSE(connection.isOpen());
        connection.close();
        connection.open(dbtest::postgresTarget());
        dbtest::useOwnSchema(connection);
        EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT COUNT(*) FROM t")).value(0).toInt(), 5000);
    }
}

// Inside a transaction a statement that fails, at its execution or while its rows are read
// beyond the first block, is undone alone and the transaction goes on: whether the data source's
// driver undoes it (its level of rollback on errors) or the connection's own savepoints do.
class FailedStatementInTransaction : public OdbcBlockFetch, public ::testing::WithParamInterface<const char *> {};

TEST_P(FailedStatementInTransaction, IsUndoneAlone)
{
    const QString protocol = QString::fromLatin1(GetParam());
    ConnectionTarget target = dbtest::postgresTarget();
    target.database = PostgresTestServer::registerDataSource(
        QStringLiteral("QuendralTestRollback") + QString(protocol).remove(QLatin1Char('.')), 0, protocol);
    connection.open(target);
    dbtest::useOwnSchema(connection);
    connection.beginTrans();
    connection.execute(QStringLiteral("INSERT INTO t (cd) VALUES (9001)"));
    for (bool blocks : {true, false}) {
        SCOPED_TRACE(blocks);
        EXPECT_EQ(errorOpening(QStringLiteral("SELECT cd, 10 / (cd - 4500) AS q FROM t ORDER BY cd"), blocks).number(),
                  DbErrorNumber::ErrorsInCommand);
    }
    EXPECT_THROW(connection.execute(QStringLiteral("INSERT INTO t (cd) VALUES (9001)")), RunTimeError);
    connection.execute(QStringLiteral("INSERT INTO t (cd) VALUES (9002)"));
    connection.commitTrans();
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT COUNT(*) FROM t WHERE cd > 9000")).value(0).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(RollbackLevels, FailedStatementInTransaction, ::testing::Values("7.4-2", "7.4", "7.4-0"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param) == "7.4-0" ? std::string("OwnSavepoints")
                                    : std::string(info.param) == "7.4" ? std::string("DriversDefault")
                                                                        : std::string("Driver");
                         });

// Bulk reads: a plain read comes through one COPY stream of a second session, into the very
// recordset the driver's value-by-value road gives.
class BulkRead : public OdbcBlockFetch {
protected:
    Recordset bulk(const QString &sql, const QVariantList &parameters = {}, int maxRows = 0)
    {
        BulkReads scope(&connection);
        return connection.openRecordset(sql, parameters, maxRows);
    }
    Recordset byDriver(const QString &sql, const QVariantList &parameters = {}, int maxRows = 0)
    {
        setOdbcBlockFetchEnabled(false);
        Recordset rs = connection.openRecordset(sql, parameters, maxRows);
        setOdbcBlockFetchEnabled(true);
        return rs;
    }
    // Every column of the table but the boolean, which the data source may read as a number or
    // as a text.
    static QString allButFlag()
    {
        return QStringLiteral("SELECT cd, big, small, vlr, wide, dbl, rl, nm, fixed, txt, d, ts, tm FROM t");
    }
};

TEST_F(BulkRead, GivesTheRecordsetOfTheValueByValueRead)
{
    const QStringList statements{
        allButFlag() + QStringLiteral(" ORDER BY cd"),
        QStringLiteral("SELECT cd, nm || '-' || fixed AS joined, vlr * 2 AS doubled, SUM(vlr) OVER (PARTITION BY d) "
                       "AS day_total, COUNT(*) OVER () AS n, CAST(ts AS DATE) AS day FROM t ORDER BY cd"),
        // Texts with the characters COPY writes escaped, and an empty result.
        QStringLiteral("SELECT cd, E'a\\tb\\nc\\\\d\\re' || nm AS escaped, E'\\x01\\x7f' AS control FROM t WHERE cd < 50"),
        QStringLiteral("SELECT cd, nm FROM t WHERE cd < 0"),
        // A date literal read month first, as the connection's date style reads it.
        QStringLiteral("  (SELECT cd, d FROM t WHERE d = '03/05/2026')"),
    };
    for (const QString &sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        const qint64 before = connection.rowsReadByCopy();
        const Recordset copied = bulk(sql);
        EXPECT_EQ(connection.rowsReadByCopy() - before, copied.recordCount());
        expectSame(copied, byDriver(sql));
    }
    EXPECT_GT(connection.rowsReadByCopy(), 5000);
}

// What the second session could not read as this one would goes through the driver.
TEST_F(BulkRead, LeavesToTheDriverWhatTheSecondSessionCannotRead)
{
    struct Case {
        const char *name;
        QString sql;
        QVariantList parameters;
        int maxRows = 0;
        bool inTransaction = false;
    };
    const QList<Case> cases{
        {"boolean column", QStringLiteral("SELECT cd, flag FROM t ORDER BY cd"), {}},
        {"parameters", allButFlag() + QStringLiteral(" WHERE cd > ? ORDER BY cd"), {4000}},
        {"row limit", allButFlag() + QStringLiteral(" ORDER BY cd"), {}, 1500},
        {"inside a transaction", allButFlag() + QStringLiteral(" ORDER BY cd"), {}, 0, true},
        {"locking clause", QStringLiteral("SELECT cd FROM t WHERE cd < 10 ORDER BY cd FOR UPDATE"), {}},
        {"temporary table", QStringLiteral("SELECT cd FROM #KEPT ORDER BY cd"), {}},
    };
    connection.execute(QStringLiteral("SELECT cd INTO #KEPT FROM t WHERE cd < 20"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inTransaction)
            connection.beginTrans();
        const qint64 before = connection.rowsReadByCopy();
        const Recordset read = bulk(c.sql, c.parameters, c.maxRows);
        EXPECT_EQ(connection.rowsReadByCopy(), before);
        const Recordset driver = byDriver(c.sql, c.parameters, c.maxRows);
        if (c.inTransaction)
            connection.rollbackTrans();
        expectSame(read, driver);
        EXPECT_GT(read.recordCount(), 0);
    }
    // The connection's "#" tables keep only the reads that name them.
    const qint64 before = connection.rowsReadByCopy();
    bulk(QStringLiteral("SELECT cd FROM t WHERE cd <= 3"));
    EXPECT_EQ(connection.rowsReadByCopy() - before, 3);
}

// The session's own settings reach the second session before each read, changed ones too.
TEST_F(BulkRead, FollowsTheSessionsSettings)
{
    const QString sql = QStringLiteral("SELECT cd, dbl, rl FROM t ORDER BY cd");
    for (const char *digits : {"0", "3", "1"}) {
        SCOPED_TRACE(digits);
        connection.execute(QStringLiteral("SET extra_float_digits = %1").arg(QLatin1String(digits)));
        const qint64 before = connection.rowsReadByCopy();
        const Recordset copied = bulk(sql);
        EXPECT_EQ(connection.rowsReadByCopy() - before, 5000);
        expectSame(copied, byDriver(sql));
    }
}

// What this session made for itself and a second session of the same login lacks: a temporary
// table not named "#..." (here one that hides the permanent table of its name) or a custom
// setting. From then on a read sees this session's data, not the second session's.
struct SessionState {
    const char *name;
    QString make;   // run on the connection
    QString read;   // a plain read that sees what `make` left
    QString expect; // its one value on this session
    QString before = {}; // run first on the session through the driver, out of the connection's sight
};

class SessionBoundRead : public BulkRead, public ::testing::WithParamInterface<SessionState> {};

TEST_P(SessionBoundRead, StaysOnThisSession)
{
    const SessionState &state = GetParam();
    if (!state.before.isEmpty()) {
        QSqlQuery before(connection.database());
        ASSERT_TRUE(before.exec(state.before)) << qPrintable(before.lastError().text());
    }
    // Until then the read goes through the second session.
    const qint64 first = connection.rowsReadByCopy();
    bulk(state.read);
    EXPECT_GT(connection.rowsReadByCopy(), first);

    connection.execute(state.make);
    const qint64 before = connection.rowsReadByCopy();
    const Recordset read = bulk(state.read);
    EXPECT_EQ(connection.rowsReadByCopy(), before);
    ASSERT_EQ(read.recordCount(), 1);
    EXPECT_EQ(read.value(0).toString(), state.expect);

    // A session opened again holds none of it: its reads go through a second session again.
    connection.open(connection.target());
    dbtest::useOwnSchema(connection);
    const qint64 reopened = connection.rowsReadByCopy();
    bulk(QStringLiteral("SELECT cd FROM t WHERE cd <= 3"));
    EXPECT_EQ(connection.rowsReadByCopy() - reopened, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Made, SessionBoundRead,
    ::testing::Values(
        SessionState{"TempTableOfAQuery", QStringLiteral("CREATE TEMP TABLE t AS SELECT cd FROM t WHERE cd <= 3"),
                     QStringLiteral("SELECT COUNT(*) AS n FROM t"), QStringLiteral("3")},
        SessionState{"TemporaryTable", QStringLiteral("CREATE TEMPORARY TABLE t (cd INT); INSERT INTO t VALUES (1), (2)"),
                     QStringLiteral("SELECT COUNT(*) AS n FROM t"), QStringLiteral("2")},
        SessionState{"TableInTheTemporarySchema",
                     QStringLiteral("CREATE TABLE pg_temp.t (cd INT); INSERT INTO pg_temp.t VALUES (5)"),
                     QStringLiteral("SELECT COUNT(*) AS n FROM t"), QStringLiteral("1")},
        SessionState{"SetCustom", QStringLiteral("SET quendral.filial = '7'"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("7")},
        SessionState{"SetConfigCustom", QStringLiteral("SELECT set_config('quendral.filial', '9', false)"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("9")},
        // The same, written as the server also reads it: after comments, with quoted names and in
        // another case.
        SessionState{"SetAfterAComment", QStringLiteral("/* filial */ SET quendral.filial = '6'"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("6")},
        SessionState{"SetAfterALineComment", QStringLiteral("-- filial\nSET SESSION quendral.filial TO '5'"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("5")},
        SessionState{"SetAfterNestedComments",
                     QStringLiteral("/* fora /* dentro */ ainda fora: SELECT 1 */ SET quendral.filial = '4'"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("4")},
        SessionState{"SetOfAQuotedName", QStringLiteral("set \"quendral.filial\" to '3'"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("3")},
        SessionState{"SetOfQuotedParts", QStringLiteral("SET \"quendral\".\"filial\" = '2'"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("2")},
        SessionState{"SetConfigQuoted", QStringLiteral("SELECT \"set_config\"('quendral.filial', '11', false)"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("11")},
        SessionState{"SetConfigInABlock",
                     QStringLiteral("DO 'BEGIN PERFORM set_config(''quendral.filial'', ''12'', false); END'"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("12")},
        // Another role (one the database's owner has), which the list of settings does not show.
        SessionState{"SetRole", QStringLiteral("/* dono */ SET ROLE pg_database_owner"),
                     QStringLiteral("SELECT CAST(current_user AS VARCHAR(60)) AS v"), QStringLiteral("pg_database_owner")},
        SessionState{"SetOfTheQuotedRole", QStringLiteral("SET \"role\" TO pg_database_owner"),
                     QStringLiteral("SELECT CAST(current_user AS VARCHAR(60)) AS v"), QStringLiteral("pg_database_owner")},
        SessionState{"SetSessionOfTheQuotedRole", QStringLiteral("SET SESSION \"role\" = 'pg_database_owner'"),
                     QStringLiteral("SELECT CAST(current_user AS VARCHAR(60)) AS v"), QStringLiteral("pg_database_owner")},
        SessionState{"SetOfTheQuotedRoleInCapitals", QStringLiteral("set \"ROLE\" to pg_database_owner"),
                     QStringLiteral("SELECT CAST(current_user AS VARCHAR(60)) AS v"), QStringLiteral("pg_database_owner")},
        // Names written with Unicode escapes, as the server decodes them.
        SessionState{"SetOfAUnicodeEscapedRole", QStringLiteral("SET U&\"\\0072ole\" TO pg_database_owner"),
                     QStringLiteral("SELECT CAST(current_user AS VARCHAR(60)) AS v"), QStringLiteral("pg_database_owner")},
        SessionState{"SetOfARoleEscapedInSixDigitsAndAnEscapeOfItsOwn",
                     QStringLiteral("SET U&\"!+000072OLE\" /* o escape */ UESCAPE '!' TO pg_database_owner"),
                     QStringLiteral("SELECT CAST(current_user AS VARCHAR(60)) AS v"), QStringLiteral("pg_database_owner")},
        SessionState{"SetOfAUnicodeEscapedCustomName", QStringLiteral("SET U&\"quendral\\002Efilial\" = '14'"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("14")},
        // Blocks whose dollar-quoted bodies hold ";".
        SessionState{"SetConfigInADollarQuotedBlock",
                     QStringLiteral("DO $$ BEGIN PERFORM 1; PERFORM set_config('quendral.filial', '13', false); END $$"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("13")},
        SessionState{"SetRoleInATaggedBlock",
                     QStringLiteral("DO $bloco$ BEGIN PERFORM 1; SET ROLE pg_database_owner; END $bloco$"),
                     QStringLiteral("SELECT CAST(current_user AS VARCHAR(60)) AS v"), QStringLiteral("pg_database_owner")},
        SessionState{"SelectIntoTempOfAWithAfterAComment",
                     QStringLiteral("/* x */ WITH s AS (SELECT cd FROM t WHERE cd <= 4) SELECT cd INTO TEMP t FROM s"),
                     QStringLiteral("SELECT COUNT(*) AS n FROM t"), QStringLiteral("4")},
        SessionState{"SelectIntoTemporaryOfAWithExplained",
                     QStringLiteral("EXPLAIN ANALYZE with s as (select cd from t where cd <= 6) select cd into local temporary table t from s"),
                     QStringLiteral("SELECT COUNT(*) AS n FROM t"), QStringLiteral("6")},
        // Texts the guard cannot read as statements: a block whose text holds escapes, a block that
        // executes a text it builds or formats, a function it does not know.
        SessionState{"SetConfigInABlockOfEscapedText",
                     QStringLiteral("DO E'BEGIN PERFORM \\163et_config(\\'quendral.filial\\', \\'15\\', false); END'"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("15")},
        SessionState{"RoleOfABuiltTextInABlock",
                     QStringLiteral("DO $$ BEGIN EXECUTE 'SET ' || 'ROLE pg_database_owner'; END $$"),
                     QStringLiteral("SELECT CAST(current_user AS VARCHAR(60)) AS v"), QStringLiteral("pg_database_owner")},
        SessionState{"SettingOfAFormattedTextInABlock",
                     QStringLiteral("DO $$ BEGIN EXECUTE format('SET %s = %L', 'quendral.filial', '17'); END $$"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("17")},
        SessionState{"SetConfigOfAFunctionMadeElsewhere", QStringLiteral("SELECT marca_filial() AS m"),
                     QStringLiteral("SELECT current_setting('quendral.filial', true) AS v"), QStringLiteral("16"),
                     QStringLiteral("CREATE FUNCTION marca_filial() RETURNS text LANGUAGE sql AS "
                                    "$$ SELECT set_config('quendral.filial', '16', false) $$")},
        SessionState{"TempTableAfterAComment",
                     QStringLiteral("/* a copy */ CREATE /* short */ TEMP TABLE t AS SELECT cd FROM t WHERE cd <= 7"),
                     QStringLiteral("SELECT COUNT(*) AS n FROM t"), QStringLiteral("7")}),
    [](const ::testing::TestParamInfo<SessionState> &info) { return std::string(info.param.name); });

// Statements whose words of a temporary object or a custom setting are only in comments, texts or
// quoted names leave nothing in the session: the reads after them still go through the second
// session.
struct SessionFree {
    const char *name;
    QString run;
};

class SessionFreeRead : public BulkRead, public ::testing::WithParamInterface<SessionFree> {};

TEST_P(SessionFreeRead, GoesOnThroughTheSecondSession)
{
    connection.execute(GetParam().run);
    EXPECT_FALSE(connection.sessionBound());
    const qint64 before = connection.rowsReadByCopy();
    bulk(QStringLiteral("SELECT cd FROM t WHERE cd <= 3"));
    EXPECT_EQ(connection.rowsReadByCopy() - before, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Written, SessionFreeRead,
    ::testing::Values(
        SessionFree{"SetInAText", QStringLiteral("UPDATE t SET txt = 'SET quendral.filial = 1' WHERE cd = 1")},
        SessionFree{"SetConfigInAText", QStringLiteral("UPDATE t SET txt = 'set_config(''quendral.filial'', ''1'')' WHERE cd = 2")},
        SessionFree{"TempTableInAComment",
                    QStringLiteral("UPDATE t SET nm = 'x' /* CREATE TEMP TABLE t (cd INT) */ WHERE cd = 3")},
        SessionFree{"SelectIntoTempInALineComment",
                    QStringLiteral("UPDATE t SET nm = 'y' -- SELECT cd INTO TEMP t FROM t\nWHERE cd = 4")},
        SessionFree{"TemporarySchemaInAQuotedName",
                    QStringLiteral("UPDATE t SET nm = (SELECT 'z' AS \"pg_temp.t\") WHERE cd = 5")},
        SessionFree{"SetOfALocalSetting", QStringLiteral("SET LOCAL quendral.filial = '1'")},
        SessionFree{"InsertIntoATableNamedTemp",
                    QStringLiteral("CREATE TABLE temp (cd INT); INSERT INTO temp (cd) VALUES (1)")}),
    [](const ::testing::TestParamInfo<SessionFree> &info) { return std::string(info.param.name); });

// A statement that outlasts the command time-out fails as it does through the driver, once.
TEST_F(BulkRead, TimeOutIsTheDriversTimeOut)
{
    connection.setCommandTimeout(1);
    // The statement would last far beyond the time-out, so that a busy machine's slower cancel is
    // still told apart from a statement run to its end.
    const QString sql = QStringLiteral("SELECT cd FROM t, LATERAL (SELECT pg_sleep(20)) s WHERE cd = 1");
    RunTimeError copied(0, QString(), QString()), driver(0, QString(), QString());
    QElapsedTimer clock;
    clock.start();
    try {
        bulk(sql);
        ADD_FAILURE() << "no error";
    } catch (const RunTimeError &error) {
        copied = error;
    }
    EXPECT_LT(clock.elapsed(), 10000);
    try {
        byDriver(sql);
        ADD_FAILURE() << "no error";
    } catch (const RunTimeError &error) {
        driver = error;
    }
    EXPECT_EQ(copied.number(), driver.number());
    EXPECT_EQ(copied.number(), connection.errors().value(0).number);
    connection.setCommandTimeout(30);
    EXPECT_EQ(bulk(QStringLiteral("SELECT COUNT(*) AS n FROM t")).value(0).toInt(), 5000);
}

} // namespace
