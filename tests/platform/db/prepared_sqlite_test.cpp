// A statement run many times with other values on SQLite: parsed once for the connection, each
// run gives the rows its text with the values written in gives, a failed run raises and the next
// one runs, and the prepared statement survives a change of the table and goes with the connection.
#include "db_test_support.h"
#include "sqlite_prepared_count.h"
#include "platform/core/run_time_error.h"
#include "platform/db/bound_statement.h"
#include "platform/db/db_connection.h"

#include <QSqlDriver>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class SqlitePrepared : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/p.db")));
        connection.execute(QStringLiteral("CREATE TABLE T (CD INT PRIMARY KEY, GRP BIGINT, VLR MONEY, NM VARCHAR(20))"));
        for (int i = 1; i <= 60; ++i)
            connection.execute(QStringLiteral("INSERT INTO T VALUES (%1, %2, %3.5, %4)")
                                   .arg(i)
                                   .arg(i % 7)
                                   .arg(i)
                                   .arg(i % 5 ? QStringLiteral("'n%1'").arg(i) : QStringLiteral("NULL")));
    }

    // The statement of one key: rows of a group, or one row by its key; NULL matches nothing.
    static BoundStatement statement(std::optional<qint64> group, std::optional<qint64> key)
    {
        BoundStatement s;
        s << QStringLiteral("SELECT CD, VLR, ISNULL(NM, '') AS NM FROM T WHERE GRP = ");
        s.wholeNumber(group) << QStringLiteral(" OR CD = ");
        s.wholeNumber(key) << QStringLiteral(" ORDER BY CD");
        return s;
    }

    int preparedOnConnection() { return dbtest::sqlitePreparedCount(connection); }

    QTemporaryDir dir;
    DbConnection connection;
};

TEST_F(SqlitePrepared, GivesTheRowsOfTheTextAndIsParsedOnce)
{
    const std::optional<qint64> none;
    const QList<std::pair<std::optional<qint64>, std::optional<qint64>>> keys{
        {3, none}, {none, 50}, {none, none}, {5, 2}, {qint64(1) << 40, 4}, {-1, 0}, {3, none}};
    int prepared = -1;
    for (const auto &[group, key] : keys) {
        const BoundStatement s = statement(group, key);
        SCOPED_TRACE(s.text().toStdString());
        Recordset bound = connection.openPreparedRecordset(s.marked(), s.values());
        Recordset literal = connection.openRecordset(s.text());
        EXPECT_EQ(dbtest::rows(bound), dbtest::rows(literal));
        ASSERT_EQ(bound.fieldCount(), 3);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(bound.columns().at(c).type, literal.columns().at(c).type) << c;
        if (prepared < 0)
            prepared = preparedOnConnection();
        EXPECT_EQ(preparedOnConnection(), prepared) << "a run prepared the statement again";
    }
    EXPECT_GE(prepared, 1);
}

// A run that fails raises the statement's error; the next run of the same statement runs. The
// table changed under the statement gives the new rows; the statement goes with the connection.
TEST_F(SqlitePrepared, FailureChangeAndReopen)
{
    BoundStatement s;
    s << QStringLiteral("SELECT CD, ABS(");
    s.wholeNumber(1) << QStringLiteral(" * CD) AS Q FROM T WHERE CD <= ");
    s.wholeNumber(3);
    EXPECT_EQ(connection.openPreparedRecordset(s.marked(), s.values()).recordCount(), 3);

    // ABS of the smallest 64-bit integer overflows.
    const QVariantList overflow{QVariant(std::numeric_limits<qint64>::min()), QVariant(qint64(1))};
    EXPECT_THROW(connection.openPreparedRecordset(s.marked(), overflow), RunTimeError);
    EXPECT_FALSE(connection.errors().isEmpty());
    EXPECT_EQ(connection.openPreparedRecordset(s.marked(), s.values()).recordCount(), 3);

    connection.execute(QStringLiteral("DELETE FROM T WHERE CD = 2"));
    connection.execute(QStringLiteral("ALTER TABLE T ADD COLUMN EXTRA INT"));
    EXPECT_EQ(connection.openPreparedRecordset(s.marked(), s.values()).recordCount(), 2);

    connection.close();
    connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/p.db")));
    EXPECT_EQ(connection.openPreparedRecordset(s.marked(), s.values()).recordCount(), 2);
}

// A text the rewriting refuses raises every time it is run, not only the first.
TEST_F(SqlitePrepared, RefusedTextRaisesEveryTime)
{
    const QString refused = QStringLiteral("SELECT SUBSTRING(NM, 1) FROM T");
    for (int run = 0; run < 2; ++run) {
        EXPECT_THROW(connection.openRecordset(refused), RunTimeError) << run;
        EXPECT_FALSE(connection.errors().isEmpty()) << run;
    }
}

} // namespace
