// A bulk read whose COPY stream stops part-way: a value the second session's reader refuses (at
// the first row, past the first batch of rows, in a later batch, at the head of a stream still
// being sent), the statement cancelled by another session, the second session ended by another
// session while it sends or while it is idle. The read either fails as the driver's read would or
// gives every row; it never hands out the rows read before the stop as a whole result. The next
// bulk read comes whole through the second session again.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/db/odbc_fetch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

constexpr int kRows = 6000;

// What a session of its own does to the second session's backend once the COPY it runs (marked
// by `marker` in its text) is seen sleeping in the middle of its rows, or at once when the
// second session is idle. It strikes only the sessions that carry this run's application name
// (ownSessions), never those of a test run beside it on the same database.
enum class Stop { None, Cancel, Terminate, TerminateIdle };

// The application name of this process's sessions, which the second session takes from the first
// with its other settings.
QString ownSessions()
{
    return QStringLiteral("quendral_copy_stop_%1").arg(QCoreApplication::applicationPid());
}

class ThirdSession {
public:
    ThirdSession(Stop stop, QString marker) : mStop(stop), mMarker(std::move(marker))
    {
        if (mStop == Stop::None)
            return;
        mThread = std::thread([this] { run(); });
    }
    ~ThirdSession() { finish(); }
    void finish()
    {
        if (mThread.joinable())
            mThread.join();
    }
    // For TerminateIdle: ends the second session that is idle now, and returns once it did.
    bool struck() const { return mStruck; }

private:
    void run()
    {
        DbConnection connection;
        connection.open(dbtest::postgresTarget());
        const QString action = mStop == Stop::Cancel ? QStringLiteral("pg_cancel_backend")
                                                     : QStringLiteral("pg_terminate_backend");
        const QString which = mStop == Stop::TerminateIdle
                                  ? QStringLiteral("state = 'idle' AND query LIKE 'COPY (%'")
                                  : QStringLiteral("state = 'active' AND wait_event = 'PgSleep' AND query LIKE "
                                                   "'COPY (%%1%'")
                                        .arg(mMarker);
        const QString sql = QStringLiteral("SELECT %1(pid) FROM pg_stat_activity WHERE datname = current_database() "
                                           "AND pid <> pg_backend_pid() AND application_name = '%2' AND %3")
                                .arg(action, ownSessions(), which);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            QSqlQuery query(connection.database());
            if (query.exec(sql) && query.next() && query.value(0).toBool()) {
                mStruck = true;
                break;
            }
            QThread::msleep(5);
        }
        connection.close();
    }

    Stop mStop;
    QString mMarker;
    std::atomic<bool> mStruck{false};
    std::thread mThread;
};

class CopyStreamStop : public dbtest::PostgresSchemaTest {
protected:
    void SetUp() override
    {
        dbtest::PostgresSchemaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec(QStringLiteral("SET application_name = '%1'").arg(ownSessions())));
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE s (cd INT PRIMARY KEY, d DATE, tm TIME, txt TEXT)")));
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO s SELECT g, DATE '2026-03-01' + (g / 300), "
                                              "TIME '08:00:00' + (g % 500) * INTERVAL '1 second', "
                                              "CASE WHEN g % 9 = 0 THEN NULL ELSE 'linha ' || g END "
                                              "FROM generate_series(1, %1) g")
                                   .arg(kRows)));
    }

    Recordset bulk(const QString &sql)
    {
        BulkReads scope(&connection);
        return connection.openRecordset(sql);
    }
    Recordset byDriver(const QString &sql)
    {
        setPgCopyReadsEnabled(false);
        Recordset rs = connection.openRecordset(sql);
        setPgCopyReadsEnabled(true);
        return rs;
    }

    // Every row, its fields as the tests compare them.
    static QString rowsOf(const Recordset &rs)
    {
        QStringList rows;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < rs.fieldCount(); ++c)
                fields << dbtest::show(rs.valueAt(r, c));
            rows << fields.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char(';'));
    }

    // The whole table, read in bulk afterwards: every row, through the second session.
    void expectNextReadWholeByCopy()
    {
        const QString sql = QStringLiteral("SELECT cd, d, tm, txt FROM s ORDER BY cd");
        const qint64 before = connection.rowsReadByCopy();
        const Recordset next = bulk(sql);
        EXPECT_EQ(next.recordCount(), kRows);
        EXPECT_EQ(connection.rowsReadByCopy() - before, kRows) << "the next bulk read did not come by the stream";
        EXPECT_EQ(rowsOf(next), rowsOf(byDriver(sql)));
    }
};

// A value the reader does not read as the driver would, at a row that falls at the head of the
// first batch, past it, in the third, or at the head of a stream far longer than the batches
// the reader lets wait (the server is still sending when the reader gives up).
struct RefusedCase {
    const char *name;
    QString sql;
    int rows;
};

class RefusedValue : public CopyStreamStop, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedValue, GoesWholeToTheDriverAndTheNextReadStreamsWhole)
{
    const RefusedCase &c = GetParam();
    const qint64 before = connection.rowsReadByCopy();
    const Recordset read = bulk(c.sql);
    EXPECT_EQ(connection.rowsReadByCopy(), before) << "part of the stream was counted as read";
    EXPECT_EQ(read.recordCount(), c.rows);
    const Recordset driver = byDriver(c.sql);
    ASSERT_EQ(read.fieldCount(), driver.fieldCount());
    for (int col = 0; col < driver.fieldCount(); ++col)
        EXPECT_EQ(read.columns().at(col).type, driver.columns().at(col).type) << col;
    EXPECT_EQ(rowsOf(read), rowsOf(driver));
    expectNextReadWholeByCopy();
}

QString refusedDateAt(int row)
{
    return QStringLiteral("SELECT cd, CASE WHEN cd = %1 THEN DATE 'infinity' ELSE d END AS d, txt FROM s ORDER BY cd")
        .arg(row);
}

INSTANTIATE_TEST_SUITE_P(
    CopyStreamStop, RefusedValue,
    ::testing::Values(
        RefusedCase{"DateAtFirstRow", refusedDateAt(1), kRows},
        RefusedCase{"DateAtRow2100", refusedDateAt(2100), kRows},
        RefusedCase{"DateAtRow4500", refusedDateAt(4500), kRows},
        RefusedCase{"TimeAtRow4500",
                    QStringLiteral("SELECT cd, CASE WHEN cd = 4500 THEN TIME '24:00:00' ELSE tm END AS tm FROM s "
                                   "ORDER BY cd"),
                    kRows},
        RefusedCase{"DateAtFirstRowOfALongStream",
                    QStringLiteral("SELECT g AS cd, CASE WHEN g = 1 THEN DATE 'infinity' ELSE DATE '2026-03-01' END "
                                   "AS d, 'linha ' || g AS txt FROM generate_series(1, 200000) g ORDER BY g"),
                    200000}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// Another session stops the stream while the server sends it (the statement sleeps at a row
// past the first batches, so that rows have come before the stop), or ends the idle second
// session before the read. A cancelled statement fails as the driver's cancelled statement
// does; the second session ended, the driver reads the statement whole.
struct StoppedCase {
    const char *name;
    Stop stop;
    bool fails;
};

class StoppedStream : public CopyStreamStop, public ::testing::WithParamInterface<StoppedCase> {};

TEST_P(StoppedStream, FailsOrComesWholeAndTheNextReadStreamsWhole)
{
    const StoppedCase &c = GetParam();
    // A first read opens the second session.
    expectNextReadWholeByCopy();
    const QString marker = QStringLiteral("stop_%1").arg(QString::fromLatin1(c.name).toLower());
    // No sort: the rows before the sleep are sent before it (the table is read in the order of
    // its rows, as inserted).
    const QString sql = QStringLiteral("SELECT cd AS %1, d, txt FROM s, LATERAL (SELECT pg_sleep(CASE WHEN cd = 4500 "
                                       "THEN 1.5 ELSE 0 END)) p")
                            .arg(marker);
    const qint64 before = connection.rowsReadByCopy();
    ThirdSession third(c.stop, marker);
    if (c.stop == Stop::TerminateIdle) {
        third.finish();
        ASSERT_TRUE(third.struck()) << "the idle second session was not found";
    }
    std::optional<Recordset> read;
    std::optional<RunTimeError> raised;
    try {
        read = bulk(sql);
    } catch (const RunTimeError &error) {
        raised = error;
    }
    third.finish();
    ASSERT_TRUE(third.struck()) << "the stream was not stopped";
    EXPECT_EQ(connection.rowsReadByCopy(), before) << "part of the stream was counted as read";
    if (c.fails) {
        ASSERT_TRUE(raised.has_value()) << "a stopped stream was handed out with " << read->recordCount() << " rows";
        EXPECT_EQ(raised->number(), connection.errors().value(0).number);
        EXPECT_TRUE(connection.isOpen());
    } else {
        ASSERT_FALSE(raised.has_value()) << qPrintable(raised->description());
        EXPECT_EQ(read->recordCount(), kRows);
        EXPECT_EQ(rowsOf(*read), rowsOf(byDriver(sql)));
    }
    expectNextReadWholeByCopy();
}

INSTANTIATE_TEST_SUITE_P(CopyStreamStop, StoppedStream,
                         ::testing::Values(StoppedCase{"CancelledWhileSending", Stop::Cancel, true},
                                           StoppedCase{"SessionEndedWhileSending", Stop::Terminate, false},
                                           StoppedCase{"SessionEndedWhileIdle", Stop::TerminateIdle, false}),
                         [](const ::testing::TestParamInfo<StoppedCase> &info) { return std::string(info.param.name); });

} // namespace
