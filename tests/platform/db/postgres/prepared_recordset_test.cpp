// A statement run many times with other whole numbers: the server prepares it once for the
// connection, each run gives the rows its text with the numbers written in gives, and the
// connection's own behaviour (errors, transactions, reopening) stays as for any statement.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/db/bound_statement.h"
#include "platform/db/db_connection.h"
#include "platform/db/sql_dialect.h"

#include <gtest/gtest.h>

namespace {

class PreparedRecordset : public dbtest::PostgresSchemaTest {
protected:
    void SetUp() override
    {
        PostgresSchemaTest::SetUp();
        if (IsSkipped())
            return;
        connection.execute(QStringLiteral("CREATE TABLE t (cd INT PRIMARY KEY, grp BIGINT, vlr NUMERIC(18,4), nm VARCHAR(20))"));
        connection.execute(QStringLiteral("INSERT INTO t SELECT g, g % 7, g * 1.5, 'n' || g FROM generate_series(1, 200) g"));
    }

    // The statement of one key: rows of a group, or one row by its key; NULL matches nothing.
    static BoundStatement statement(std::optional<qint64> group, std::optional<qint64> key)
    {
        BoundStatement s;
        s << QStringLiteral("SELECT cd, vlr, ISNULL(nm, '') AS nm FROM t WHERE grp = ");
        s.wholeNumber(group) << QStringLiteral(" OR cd = ");
        s.wholeNumber(key) << QStringLiteral(" ORDER BY cd");
        return s;
    }
    int preparedOnServer()
    {
        return connection.openRecordset(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).value(0).toInt();
    }
};

// Within bulk reads the runs after the first come from the second session, with the same rows
// and columns as from the driver; a session setting made before the stretch reaches them.
TEST_F(PreparedRecordset, BulkReadsGiveTheDriversRows)
{
    const std::optional<qint64> none;
    const QList<std::pair<std::optional<qint64>, std::optional<qint64>>> keys{
        {3, none}, {none, 150}, {none, none}, {5, 2}, {qint64(1) << 40, 4}, {-1, 0}, {3, none}};
    connection.execute(QStringLiteral("SET extra_float_digits = 0"));
    BulkReads bulk(&connection);
    for (const auto &[group, key] : keys) {
        const BoundStatement s = statement(group, key);
        SCOPED_TRACE(s.text().toStdString());
        const qint64 before = connection.rowsReadByCopy();
        Recordset prepared = connection.openPreparedRecordset(s.marked(), s.values());
        const bool first = group == 3 && key == none && before == 0;
        EXPECT_EQ(connection.rowsReadByCopy() - before, first ? 0 : prepared.recordCount());
        connection.setBulkReads(false);
        Recordset literal = connection.openRecordset(s.text());
        connection.setBulkReads(true);
        EXPECT_EQ(dbtest::rows(prepared), dbtest::rows(literal));
        ASSERT_EQ(prepared.fieldCount(), 3);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(prepared.columns().at(c).type, literal.columns().at(c).type) << c;
            EXPECT_EQ(prepared.columns().at(c).name, literal.columns().at(c).name) << c;
        }
    }
    EXPECT_GT(connection.rowsReadByCopy(), 0);
}

TEST_F(PreparedRecordset, GivesTheRowsOfTheTextAndIsPreparedOnce)
{
    const std::optional<qint64> none;
    const QList<std::pair<std::optional<qint64>, std::optional<qint64>>> keys{
        {3, none}, {none, 150}, {none, none}, {5, 2}, {qint64(1) << 40, 4}, {-1, 0}, {3, none}};
    const int before = preparedOnServer();
    for (const auto &[group, key] : keys) {
        const BoundStatement s = statement(group, key);
        SCOPED_TRACE(s.text().toStdString());
        ASSERT_TRUE(s.isBound());
        Recordset prepared = connection.openPreparedRecordset(s.marked(), s.values());
        Recordset literal = connection.openRecordset(s.text());
        EXPECT_EQ(dbtest::rows(prepared), dbtest::rows(literal));
        ASSERT_EQ(prepared.fieldCount(), 3);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(prepared.columns().at(c).type, literal.columns().at(c).type) << c;
    }
    EXPECT_EQ(preparedOnServer(), before + 1);

    // A new session prepares it again.
    connection.open(dbtest::postgresTarget());
    dbtest::useOwnSchema(connection);
    const BoundStatement s = statement(3, none);
    Recordset again = connection.openPreparedRecordset(s.marked(), s.values());
    EXPECT_EQ(again.recordCount(), 29);
    EXPECT_EQ(preparedOnServer(), 1);
}

// A run that fails raises the statement's error; inside a transaction only that run is undone.
TEST_F(PreparedRecordset, FailureRaisesAndTheTransactionGoesOn)
{
    BoundStatement s;
    s << QStringLiteral("SELECT cd, 100 / (cd - ");
    s.wholeNumber(10) << QStringLiteral(") AS q FROM t WHERE cd <= ");
    s.wholeNumber(20);
    connection.beginTrans();
    connection.execute(QStringLiteral("UPDATE t SET nm = 'mudado' WHERE cd = 1"));
    try {
        connection.openPreparedRecordset(s.marked(), s.values());
        ADD_FAILURE() << "no error";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::ErrorsInCommand);
        EXPECT_FALSE(connection.errors().isEmpty());
    }
    BoundStatement fine;
    fine << QStringLiteral("SELECT cd, 100 / (cd - ");
    fine.wholeNumber(500) << QStringLiteral(") AS q FROM t WHERE cd <= ");
    fine.wholeNumber(20);
    EXPECT_EQ(connection.openPreparedRecordset(fine.marked(), fine.values()).recordCount(), 20);
    connection.commitTrans();
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT nm FROM t WHERE cd = 1")).value(0).toString(),
              QStringLiteral("mudado"));
}

TEST(NumberedParameters, NumbersOnlyTheMarkers)
{
    EXPECT_EQ(numberedParameters(QStringLiteral("SELECT '?', \"a?\" FROM t -- ?\nWHERE a = ? AND b IN (?, ?) /* ? */")),
              QStringLiteral("SELECT '?', \"a?\" FROM t -- ?\nWHERE a = $1 AND b IN ($2, $3) /* ? */"));
}

} // namespace
