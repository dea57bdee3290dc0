// The connection on the PostgreSQL server through ODBC: exact money, types, mapped errors,
// a statement that fails inside a transaction, the command time-out and a lost connection.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"

#include <gtest/gtest.h>

namespace {
// Gives each test an open connection in a schema of its own, with table T holding two rows. Row 1
// has a 14-digit money value and a DATETIME given only a date; row 2 has a NULL name and a NULL
// date.
class PostgresDbConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When the test is skipped here the connection never opens, so TearDown's isOpen check
        // keeps it from dropping a schema that was never entered.
        if (!PostgresTestServer::available())
            GTEST_SKIP() << "no PostgreSQL server in the environment";
        connection.open(dbtest::postgresTarget());
        dbtest::enterOwnSchema(connection);
        connection.execute(QStringLiteral("CREATE TABLE T (CD INT PRIMARY KEY, NM VARCHAR(20), VLR MONEY, DT DATETIME, D DATE)"));
        connection.execute(QStringLiteral("INSERT INTO T VALUES (1, 'um', 12345678901234.5678, '2023-12-25', '2023-12-25')"));
        connection.execute(QStringLiteral("INSERT INTO T VALUES (2, NULL, 0.1, '2023-12-25 14:30:00', NULL)"));
    }
    void TearDown() override
    {
        if (connection.isOpen())
            dbtest::dropOwnSchema(connection);
    }
    // Returns the mapped error number of running sql, or 0 when the statement succeeds, as the
    // last test relies on.
    qint32 errorOf(const QString &sql) { return dbtest::executeError(connection, sql); }
    DbConnection connection;
};

TEST_F(PostgresDbConnection, FieldsKeepTheirTypeNullAndExactMoney)
{
    // The windowed SUM adds 12345678901234.5678 and 0.1 to give 12345678901234.6678, exact to four
    // places, and the values are compared as text so no rounding can hide.
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT CD, NM, VLR, DT, D, SUM(VLR) OVER () AS TOTAL FROM T ORDER BY CD"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.columns().at(0).type, DbType::Integer);
    EXPECT_EQ(rs.columns().at(2).type, DbType::Decimal);
    // The column name matches regardless of case: 'vlr' finds VLR.
    EXPECT_EQ(rs.value(QStringLiteral("vlr")).toString(), QStringLiteral("12345678901234.5678"));
    EXPECT_EQ(rs.value(QStringLiteral("TOTAL")).toString(), QStringLiteral("12345678901234.6678"));
    // '2023-12-25' stored in a DATETIME column reads back as midnight of that day.
    EXPECT_EQ(rs.value(3).toDateTime(), QDateTime(QDate(2023, 12, 25), QTime(0, 0)));
    EXPECT_EQ(rs.value(4).toDate(), QDate(2023, 12, 25));
    rs.moveNext();
    EXPECT_TRUE(rs.isNull(1));
    EXPECT_TRUE(rs.isNull(4));
    // execute returns the number of rows affected, here both rows.
    EXPECT_EQ(connection.execute(QStringLiteral("UPDATE T SET NM = 'x'")), 2);
}

TEST_F(PostgresDbConnection, ProviderErrorsAreMapped)
{
    EXPECT_EQ(errorOf(QStringLiteral("SELEC nada")), DbErrorNumber::ErrorsInCommand);
    // A failed statement leaves exactly one entry in errors().
    ASSERT_EQ(connection.errors().size(), 1);
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T (CD) VALUES (1)")), DbErrorNumber::IntegrityViolation);
    // NM is VARCHAR(20), so the longer text maps to DataOverflow instead of being cut short.
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T (CD, NM) VALUES (5, 'longer than twenty characters')")),
              DbErrorNumber::DataOverflow);
}

TEST_F(PostgresDbConnection, FailedStatementInsideATransactionLeavesTheRestUsable)
{
    connection.beginTrans();
    connection.execute(QStringLiteral("INSERT INTO T (CD) VALUES (10)"));
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T (CD) VALUES (10)")), DbErrorNumber::IntegrityViolation);
    EXPECT_EQ(errorOf(QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE")), DbErrorNumber::ErrorsInCommand);
    // Neither the duplicate key nor the unknown table ended the transaction: this insert still
    // succeeds, and the commit keeps 10 and 11.
    connection.execute(QStringLiteral("INSERT INTO T (CD) VALUES (11)"));
    connection.commitTrans();
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT CD FROM T WHERE CD >= 10")).recordCount(), 2);

    connection.beginTrans();
    connection.execute(QStringLiteral("DELETE FROM T"));
    connection.rollbackTrans();
    // The rolled-back DELETE leaves rows 1, 2, 10 and 11.
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT CD FROM T")).recordCount(), 4);
}

TEST_F(PostgresDbConnection, CommandTimeoutAppliesAndZeroMeansNoLimit)
{
    // The time-out is in seconds, so 1 s against a 3 s sleep gives Timeout; setting 0 then leaves
    // the server's statement_timeout at 0.
    connection.setCommandTimeout(1);
    EXPECT_EQ(errorOf(QStringLiteral("SELECT pg_sleep(3)")), DbErrorNumber::Timeout);
    connection.setCommandTimeout(0);
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT current_setting('statement_timeout')"));
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("0"));
}

// A transaction that is undone, or whose commit the server refuses, takes with it the time-out
// set inside it: the next statement that wants that time-out sets it again. After the refused
// commit the connection writes at once again, as outside any transaction.
TEST_F(PostgresDbConnection, ATransactionUndoneTakesItsTimeoutAndTheNextWriteStands)
{
    // The key is checked only at commit, so a duplicate insert succeeds inside the transaction and
    // the server refuses the commit itself.
    connection.execute(QStringLiteral("CREATE TABLE DEFERRED_KEY (CD INT, CONSTRAINT DEFERRED_KEY_PK PRIMARY KEY (CD)"
                                      " DEFERRABLE INITIALLY DEFERRED)"));
    const auto timeoutNow = [&] {
        return connection.openRecordset(QStringLiteral("SELECT current_setting('statement_timeout')")).value(0).toString();
    };
    DbConnection other;
    other.open(dbtest::postgresTarget());
    dbtest::useOwnSchema(other);
    int written = 10;
    // One pass ends with a rollback and one with a refused commit; written goes to 11 and then 12,
    // so each pass writes a new key.
    for (const bool commitRefused : {false, true}) {
        SCOPED_TRACE(commitRefused ? "commit refused" : "rolled back");
        connection.setCommandTimeout(0);
        EXPECT_EQ(timeoutNow(), QStringLiteral("0"));
        connection.beginTrans();
        connection.setCommandTimeout(7);
        connection.execute(QStringLiteral("INSERT INTO DEFERRED_KEY (CD) VALUES (1)"));
        if (commitRefused) {
            connection.execute(QStringLiteral("INSERT INTO DEFERRED_KEY (CD) VALUES (1)"));
            EXPECT_THROW(connection.commitTrans(), RunTimeError);
        } else {
            connection.rollbackTrans();
        }
        EXPECT_FALSE(connection.inTransaction());
        // Reading the setting is itself a statement that wants the 7 s time-out, so it is set
        // again and reads 7s.
        EXPECT_EQ(timeoutNow(), QStringLiteral("7s"));
        ++written;
        connection.execute(QStringLiteral("INSERT INTO DEFERRED_KEY (CD) VALUES (%1)").arg(written));
        // other is a separate session, so seeing the row at once shows the write was committed
        // outside any transaction.
        EXPECT_EQ(other.openRecordset(QStringLiteral("SELECT CD FROM DEFERRED_KEY WHERE CD = %1").arg(written)).recordCount(), 1);
    }
    // Neither pass left key 1 behind: the rolled-back inserts and the ones in the refused commit
    // are all gone.
    EXPECT_EQ(other.openRecordset(QStringLiteral("SELECT CD FROM DEFERRED_KEY WHERE CD = 1")).recordCount(), 0);
}

TEST_F(PostgresDbConnection, ServerEndingTheSessionRaisesEFail)
{
    // This session's own backend process id, which a second connection ends so that this one loses
    // its server.
    const QString pid = connection.openRecordset(QStringLiteral("SELECT pg_backend_pid()")).value(0).toString();
    {
        DbConnection other;
        other.open(dbtest::postgresTarget());
        other.execute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    }
    // The loss goes unnoticed until the next statement, which then fails with Fail.
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(errorOf(QStringLiteral("SELECT 1")), DbErrorNumber::Fail) << connection.errors().value(0).description.toStdString();
    connection.close();
    connection.open(dbtest::postgresTarget());
    // useOwnSchema rather than enterOwnSchema, because the schema and table T outlive the lost
    // session and are used again.
    dbtest::useOwnSchema(connection);
    EXPECT_EQ(errorOf(QStringLiteral("SELECT CD FROM T")), 0);
}
} // namespace
