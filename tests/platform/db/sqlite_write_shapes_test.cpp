// The writes of SQLite run through one prepared statement a shape, their text literals and whole
// numbers bound: each leaves the rows, kinds and counts its text leaves when SQLite reads it as
// written, and a run of writes of one shape keeps one statement prepared.
#include "db_test_support.h"
#include "sqlite_prepared_count.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"

#include <QSqlDriver>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const char *const kSchema = "CREATE TABLE W (K INT, U, T TEXT, N NUMERIC, I INT, R REAL)";
const char *const kRows = "SELECT K, typeof(U), quote(U), typeof(T), quote(T), typeof(N), quote(N), typeof(I), quote(I),"
                          " typeof(R), quote(R) FROM W ORDER BY rowid";

class SqliteWriteShapes : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/shapes.db")));
        connection.execute(QString::fromLatin1(kSchema));
        ASSERT_EQ(sqlite3_open(QString(dir.path() + QStringLiteral("/as_written.db")).toUtf8().constData(), &written),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(written, kSchema, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(written); }

    // The rows as SQLite reads the text as written, on a connection of its own.
    QString rowsAsWritten(const QStringList &writes, QList<int> &changes)
    {
        for (const QString &sql : writes) {
            char *error = nullptr;
            EXPECT_EQ(sqlite3_exec(written, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
                << (error ? error : "") << " in " << sql.toStdString();
            sqlite3_free(error);
            changes << sqlite3_changes(written);
        }
        QString out;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(written, kRows, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))) + QLatin1Char('|');
            out += QLatin1Char(';');
        }
        sqlite3_finalize(stmt);
        return out;
    }

    QString rowsOfConnection()
    {
        Recordset rs = connection.openRecordset(QString::fromLatin1(kRows));
        QString out;
        for (int row = 0; row < rs.recordCount(); ++row) {
            for (int i = 0; i < rs.fieldCount(); ++i)
                out += rs.valueAt(row, i).toString() + QLatin1Char('|');
            out += QLatin1Char(';');
        }
        return out;
    }

    int preparedOnConnection() { return dbtest::sqlitePreparedCount(connection); }

    QTemporaryDir dir;
    DbConnection connection;
    sqlite3 *written = nullptr;
};

TEST_F(SqliteWriteShapes, EachWriteLeavesWhatItsTextLeaves)
{
    const QStringList writes{
        // texts: empty (never NULL), doubled apostrophes, digits, a number's look
        QStringLiteral("INSERT INTO W (K, U, T, N, I, R) VALUES (1, '', '', '', '', '')"),
        QStringLiteral("INSERT INTO W (K, U, T, N, I, R) VALUES (2, 'it''s', 'O''Neil', '12.50', '0042', '7')"),
        // whole numbers, signed, with leading zeros, at and past the 64-bit edge
        QStringLiteral("INSERT INTO W (K, U, T, N, I, R) VALUES (3, -5, 007, 9223372036854775807, -9223372036854775807, 0)"),
        QStringLiteral("INSERT INTO W (K, U, T, N, I, R) VALUES (4, 9223372036854775808, 18446744073709551616, 1, 2, 3)"),
        // numbers with a point or an exponent, as SQLite reads them
        QStringLiteral("INSERT INTO W (K, U, T, N, I, R) VALUES (5, 12.50, 12.50, 1234.5678, 1e3, .5)"),
        // a blob and a hexadecimal number go as written
        QStringLiteral("INSERT INTO W (K, U, T, N, I, R) VALUES (6, X'41', x'4243', 0x10, 0X1f, NULL)"),
        // an INSERT from a SELECT goes as written (its columns and order are its own: ORDER BY 1
        // names a column, a bound 1 would not)
        QStringLiteral("INSERT INTO W (K, U, T, N, I, R) SELECT K + 100, U, T, N, I, R FROM W WHERE K IN (1, 2)"
                       " ORDER BY 1 DESC"),
        // a whole number stays a number where no affinity makes it one
        QStringLiteral("INSERT INTO W (K, U, T, N, I, R) VALUES (10, 42, 42, 42, 42, 42)"),
        // affinities meet the values as they meet the literals
        QStringLiteral("UPDATE W SET U = 'x' WHERE T = 7"),
        QStringLiteral("UPDATE W SET U = 'y', R = R + 1 WHERE I = '42' AND K IN (2, 3)"),
        QStringLiteral("UPDATE W SET N = N * 2 WHERE N = 12.50 OR N = '1'"),
        QStringLiteral("DELETE FROM W WHERE 0 = 1"),
        QStringLiteral("DELETE FROM W WHERE K = 6 AND T <> 'B''C'"),
        QStringLiteral("INSERT INTO W (K, U, T, N, I, R) VALUES (8, \"K\", 'a\"b', 1, 2, 3)"),
    };
    QList<int> changesAsWritten;
    const QString expected = rowsAsWritten(writes, changesAsWritten);
    QList<int> changes;
    for (const QString &sql : writes)
        changes << int(connection.execute(sql));
    EXPECT_EQ(rowsOfConnection(), expected);
    EXPECT_EQ(changes, changesAsWritten);
}

TEST_F(SqliteWriteShapes, WritesOfOneShapeKeepOneStatementPrepared)
{
    connection.beginTrans();
    connection.execute(QStringLiteral("INSERT INTO W (K, T) VALUES (0, 'zero')"));
    const int prepared = preparedOnConnection();
    for (int k = 1; k <= 200; ++k) {
        connection.execute(QStringLiteral("DELETE FROM W WHERE K = %1").arg(k));
        connection.execute(QStringLiteral("INSERT INTO W (K, T) VALUES (%1, 'row %1')").arg(k));
    }
    EXPECT_EQ(preparedOnConnection(), prepared + 1) << "the insert's shape and the delete's";
    connection.commitTrans();
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT COUNT(*), MAX(T) FROM W"));
    EXPECT_EQ(rs.valueAt(0, 0).toInt(), 201);
    EXPECT_EQ(rs.valueAt(0, 1).toString(), QStringLiteral("zero"));
}

// A write of many rows leaves what its text leaves, run as its text: no statement is kept for it.
TEST_F(SqliteWriteShapes, AWriteOfManyRowsRunsAsItsText)
{
    QString sql = QStringLiteral("INSERT INTO W (K, U, T, N, I, R) VALUES ");
    for (int k = 1; k <= 100; ++k)
        sql += QStringLiteral("%1(%2, 'u%2', '0%2', %2.50, '%2', -%2)").arg(k > 1 ? QStringLiteral(",") : QString()).arg(k);
    QList<int> changesAsWritten;
    const QString expected = rowsAsWritten({sql}, changesAsWritten);
    const int prepared = preparedOnConnection();
    EXPECT_EQ(int(connection.execute(sql)), changesAsWritten.value(0));
    EXPECT_EQ(rowsOfConnection(), expected);
    EXPECT_EQ(preparedOnConnection(), prepared);
}

// A write that fails through its shape fails as its text does, and the next write of the shape runs.
TEST_F(SqliteWriteShapes, AFailedWriteRaisesAndTheShapeGoesOn)
{
    connection.execute(QStringLiteral("CREATE UNIQUE INDEX WK ON W (K)"));
    connection.execute(QStringLiteral("INSERT INTO W (K, T) VALUES (1, 'one')"));
    EXPECT_THROW(connection.execute(QStringLiteral("INSERT INTO W (K, T) VALUES (1, 'again')")), RunTimeError);
    ASSERT_FALSE(connection.errors().isEmpty());
    EXPECT_TRUE(connection.errors().first().description.contains(QStringLiteral("UNIQUE"))) << qPrintable(
        connection.errors().first().description);
    connection.execute(QStringLiteral("INSERT INTO W (K, T) VALUES (2, 'two')"));
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT K, T FROM W ORDER BY K"));
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.valueAt(1, 1).toString(), QStringLiteral("two"));
}

} // namespace
