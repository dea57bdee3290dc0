// The connection and its recordsets on SQLite: row counts, cursor, fields in their own types,
// NULL, exact money, the error list, mapped provider errors, time-out and transactions.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/sql_literal.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Each test gets a new fixture object, so a new temporary directory and a fresh file c.db holding
// table T with three rows; row 2 has NULL NM and D, and row 3 has NULL VLR and DT.
class SqliteConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/c.db")));
        connection.execute(QStringLiteral("CREATE TABLE T (CD INT PRIMARY KEY, NM VARCHAR(20), VLR MONEY, DT DATETIME, D DATE)"));
        connection.execute(QStringLiteral("INSERT INTO T VALUES (1, 'um', 1234567890123.45, '2023-12-25', '2023-12-25')"));
        connection.execute(QStringLiteral("INSERT INTO T VALUES (2, NULL, 0.1, '2023-12-25 14:30:00', NULL)"));
        connection.execute(QStringLiteral("INSERT INTO T VALUES (3, 'tres', NULL, NULL, '2024-01-02')"));
    }
    qint32 errorOf(const QString &sql) { return dbtest::executeError(connection, sql); }
    QTemporaryDir dir;
    DbConnection connection;
};

TEST_F(SqliteConnection, RecordsetWalksFullyFetchedRows)
{
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT CD, NM FROM T ORDER BY CD"));
    // The count is already 3 before any move, so the rows are fetched fully when the recordset
    // opens; the cursor then starts on row 1, with absolutePosition counting from 1.
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_FALSE(rs.eof());
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs.absolutePosition(), 1);
    QStringList seen;
    while (!rs.eof()) {
        seen << rs.field(QStringLiteral("cd")).textOrEmpty();
        rs.moveNext();
    }
    EXPECT_EQ(seen, (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(rs.eof());
    // Moving past EOF throws NoCurrentRecord instead of leaving the cursor where it is.
    try {
        rs.moveNext();
        ADD_FAILURE() << "moved past EOF";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::NoCurrentRecord);
    }
    rs.moveFirst();
    EXPECT_EQ(rs.value(0).toLongLong(), 1);
    rs.moveLast();
    EXPECT_EQ(rs.value(QStringLiteral("Nm")).toString(), QStringLiteral("tres"));

    // An empty result is still open, with both eof and bof true, and it still reports its one
    // column.
    Recordset empty = connection.openRecordset(QStringLiteral("SELECT CD FROM T WHERE CD = 99"));
    EXPECT_TRUE(empty.isOpen());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_EQ(empty.fieldCount(), 1);
}

TEST_F(SqliteConnection, FieldsKeepTheirTypeNullAndExactMoney)
{
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT CD, NM, VLR, DT, D FROM T ORDER BY CD"));
    // Column types follow the declared SQL types, so MONEY reads as Decimal and DATE stays
    // separate from DATETIME.
    EXPECT_EQ(rs.columns().at(0).type, DbType::Integer);
    EXPECT_EQ(rs.columns().at(1).type, DbType::Text);
    EXPECT_EQ(rs.columns().at(2).type, DbType::Decimal);
    EXPECT_EQ(rs.columns().at(3).type, DbType::DateTime);
    EXPECT_EQ(rs.columns().at(4).type, DbType::Date);
    EXPECT_EQ(rs.value(2).toString(), QStringLiteral("1234567890123.45"));
    // The date-only string stored in the DATETIME column reads back as midnight of that day.
    EXPECT_EQ(rs.value(3).toDateTime(), QDateTime(QDate(2023, 12, 25), QTime(0, 0)));
    EXPECT_EQ(rs.value(4).toDate(), QDate(2023, 12, 25));
    rs.moveNext();
    EXPECT_TRUE(rs.isNull(QStringLiteral("NM")));
    EXPECT_TRUE(rs.field(1).value().isValid());  // a NULL is a value, not a missing one
    EXPECT_EQ(rs.value(2).toString(), QStringLiteral("0.1"));
    EXPECT_EQ(rs.value(3).toDateTime(), QDateTime(QDate(2023, 12, 25), QTime(14, 30)));
    // textOrEmpty turns NULL into an empty string, while text() on the same NULL throws
    // InvalidUseOfNull.
    EXPECT_EQ(rs.field(1).textOrEmpty(), QString());
    try {
        rs.field(1).text();
        ADD_FAILURE() << "NULL read as text";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::InvalidUseOfNull);
    }
    try {
        rs.value(QStringLiteral("NAO_EXISTE"));
        ADD_FAILURE() << "unknown field read";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::ItemNotFound);
    }
}

TEST_F(SqliteConnection, ExecuteReportsRowsAffectedAndBoundParameters)
{
    // Parameters bind by position, so the apostrophe in x'y is stored as it stands; CD >= 2
    // matches rows 2 and 3, which gives 2 affected rows.
    EXPECT_EQ(connection.execute(QStringLiteral("UPDATE T SET NM = ? WHERE CD >= ?"), {QVariant(QStringLiteral("x'y")), QVariant(2)}), 2);
    // A statement that matches nothing returns 0 and raises no error.
    EXPECT_EQ(connection.execute(QStringLiteral("DELETE FROM T WHERE CD = 99")), 0);
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT NM FROM T WHERE CD = 3"));
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("x'y"));
}

TEST_F(SqliteConnection, ProviderErrorsAreMappedAndListed)
{
    EXPECT_EQ(errorOf(QStringLiteral("SELEC nada")), DbErrorNumber::ErrorsInCommand);
    ASSERT_EQ(connection.errors().size(), 1);
    EXPECT_FALSE(connection.errors().first().description.isEmpty());
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T (CD) VALUES (1)")), DbErrorNumber::IntegrityViolation);
    EXPECT_EQ(errorOf(QStringLiteral("SELECT 1 FROM T")), 0);
    EXPECT_TRUE(connection.errors().isEmpty());  // every operation starts with an empty list
}

TEST_F(SqliteConnection, LostLinkRaisesEFailWhileTheConnectionStillCountsAsOpen)
{
    // Closing the driver handle ends the link underneath, but the connection's own isOpen stays
    // true; the statement still fails with Fail, both here and after an explicit close.
    QSqlDatabase db = connection.database();
    db.close();  // the link goes away under the connection
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(errorOf(QStringLiteral("SELECT 1")), DbErrorNumber::Fail);
    connection.close();
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(errorOf(QStringLiteral("SELECT 1")), DbErrorNumber::Fail);
}

TEST_F(SqliteConnection, CommandTimeoutStopsALongStatement)
{
    // The recursive count to 100000000 runs long enough to outlast a command timeout of 1; after
    // the timeout is reset to 0, a short statement succeeds again.
    const QString slow = QStringLiteral(
        "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 100000000) SELECT COUNT(*) FROM N");
    connection.setCommandTimeout(1);
    EXPECT_EQ(errorOf(slow), DbErrorNumber::Timeout);
    connection.setCommandTimeout(0);
    EXPECT_EQ(errorOf(QStringLiteral("SELECT 1")), 0);
}

TEST_F(SqliteConnection, TransactionsCommitRollBackAndReportMisuse)
{
    connection.beginTrans();
    connection.execute(QStringLiteral("INSERT INTO T (CD) VALUES (10)"));
    // The duplicate key fails only that statement, and the transaction goes on: key 11 is still
    // committed with 10, so the count is 2.
    EXPECT_NE(errorOf(QStringLiteral("INSERT INTO T (CD) VALUES (10)")), 0);  // fails alone
    connection.execute(QStringLiteral("INSERT INTO T (CD) VALUES (11)"));
    connection.commitTrans();
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT CD FROM T WHERE CD >= 10")).recordCount(), 2);

    connection.beginTrans();
    connection.execute(QStringLiteral("DELETE FROM T"));
    connection.rollbackTrans();
    // The rollback undoes the DELETE: the 3 setup rows plus 10 and 11 make 5.
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT CD FROM T")).recordCount(), 5);

    // A second rollback with no transaction open throws NoTransaction.
    try {
        connection.rollbackTrans();
        ADD_FAILURE() << "rolled back with no transaction";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::NoTransaction);
    }
}

// SQLite keeps a transaction open when its commit is refused (here by a deferred foreign key):
// the refused commit undoes it, so that neither its rows nor the next statement's stay in a
// transaction nobody commits.
TEST_F(SqliteConnection, ARefusedCommitLeavesNoTransactionOpen)
{
    // Foreign keys are switched on so that the deferred reference is checked at commit, where 99,
    // absent from P, makes the commit fail.
    connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    connection.execute(QStringLiteral("CREATE TABLE P (CD INT PRIMARY KEY)"));
    connection.execute(QStringLiteral("CREATE TABLE F (CD INT REFERENCES P (CD) DEFERRABLE INITIALLY DEFERRED)"));
    connection.beginTrans();
    connection.execute(QStringLiteral("INSERT INTO F (CD) VALUES (99)"));
    EXPECT_THROW(connection.commitTrans(), RunTimeError);
    EXPECT_FALSE(connection.inTransaction());
    connection.execute(QStringLiteral("INSERT INTO T (CD) VALUES (20)"));

    // A separate connection on the same file sees row 20 committed and nothing in F, so the
    // refused transaction was undone and the later insert did not stay in it.
    DbConnection other;
    other.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/c.db")));
    EXPECT_EQ(other.openRecordset(QStringLiteral("SELECT CD FROM T WHERE CD = 20")).recordCount(), 1);
    EXPECT_EQ(other.openRecordset(QStringLiteral("SELECT CD FROM F")).recordCount(), 0);
    // A new transaction can still begin and commit after the refused one.
    connection.beginTrans();
    connection.commitTrans();
}

TEST(SqlLiteral, DoublesApostrophesAndChecksNumbers)
{
    // Each apostrophe is doubled and the whole text is wrapped in quotes, so '' becomes ''''; a
    // null string gives the empty literal.
    EXPECT_EQ(sqlTextLiteral(QStringLiteral("D'Ávila '' x")), QStringLiteral("'D''Ávila '''' x'"));
    EXPECT_EQ(sqlTextLiteral(QString()), QStringLiteral("''"));
    // Surrounding spaces, a sign, and a leading or trailing dot are accepted; commas, exponents,
    // hex, a detached sign and trailing text are not.
    for (const char *good : {"1", " -12.50 ", "+3", ".5", "7."})
        EXPECT_TRUE(isSqlNumber(QString::fromUtf8(good))) << good;
    for (const char *bad : {"", "1,5", "1e3", "1; DROP TABLE T", "0x10", "- 1", "1 2"})
        EXPECT_FALSE(isSqlNumber(QString::fromUtf8(bad))) << bad;
    // sqlNumber returns the trimmed number and throws when isSqlNumber would reject the text.
    EXPECT_EQ(sqlNumber(QStringLiteral(" 42 ")), QStringLiteral("42"));
    EXPECT_THROW(sqlNumber(QStringLiteral("1 OR 1=1")), RunTimeError);
}
} // namespace
