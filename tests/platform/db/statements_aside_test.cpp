// Statements aside: a long statement runs on a thread of its own while the calling thread goes on
// running its timers; the connection is refused to that thread meanwhile, the statement's rows and
// errors come back to the caller, and the connection is the calling thread's again afterwards. A
// run of many statements runs on one thread, the window painting and its input held meanwhile.
#include "db_test_support.h"
#include "paint_watch.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "window_system_input.h"

#include <QPushButton>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// About half a second of work for SQLite, without a table.
const QString kLongCount = QStringLiteral(
    "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3000000) SELECT COUNT(*) FROM N");

class StatementsAsideOnSqlite : public ::testing::Test {
protected:
    void SetUp() override { connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/a.db"))); }

    // Runs the long count aside while a timer of the calling thread calls `tick` every 10 ms.
    void countAside(const std::function<void()> &tick)
    {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, tick);
        timer.start(10);
        {
            const StatementsAside aside(&connection);
            Recordset rs = connection.openRecordset(kLongCount);
            EXPECT_EQ(rs.value(0).toLongLong(), 3000000);
        }
        timer.stop();
    }

    QTemporaryDir dir;
    DbConnection connection;
};

TEST_F(StatementsAsideOnSqlite, TheCallerRunsItsTimersAndIsRefusedTheConnectionMeanwhile)
{
    int ticks = 0;
    bool sawRunning = false;
    QString refusal;
    countAside([&] {
        ++ticks;
        if (!connection.runningAside() || !refusal.isEmpty())
            return;
        sawRunning = true;
        try {
            connection.execute(QStringLiteral("SELECT 1"));
        } catch (const RunTimeError &error) {
            refusal = error.description();
        }
    });
    EXPECT_TRUE(sawRunning);
    EXPECT_GT(ticks, 2);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("O banco de dados está ocupado"))) << qPrintable(refusal);
    EXPECT_FALSE(connection.statementsAside());
    // The connection is this thread's again.
    ASSERT_TRUE(connection.database().isValid());
    EXPECT_EQ(connection.database().driver()->thread(), QThread::currentThread());
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT 2")).value(0).toLongLong(), 2);
}

TEST_F(StatementsAsideOnSqlite, ErrorsAndTransactionsComeBackAsOnTheCallersThread)
{
    const StatementsAside aside(&connection);
    connection.execute(QStringLiteral("CREATE TABLE T (CD INT PRIMARY KEY)"));
    connection.beginTrans();
    connection.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    try {
        connection.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        ADD_FAILURE() << "a repeated key was written";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::IntegrityViolation);
        ASSERT_FALSE(connection.errors().isEmpty());
        EXPECT_EQ(connection.errors().first().number, DbErrorNumber::IntegrityViolation);
    }
    try {
        connection.execute(QStringLiteral("SELECT * FROM NO_TABLE"));
        ADD_FAILURE() << "a missing table was read";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::ErrorsInCommand);
    }
    connection.rollbackTrans();
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toLongLong(), 0);
    EXPECT_TRUE(connection.isOpen());
}

// A run of short statements as a save sends them (a transaction, many statements, its commit, a
// few more): one thread for all of them, whatever the transaction's ends ask of the driver; the
// window paints meanwhile, and a click the window system holds for it does not reach it while the
// run lasts.
TEST_F(StatementsAsideOnSqlite, ARunOfManyStatementsStartsOneThreadPaintsTheWindowAndHoldsItsInput)
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Salvar"), &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.resize(240, 120);
    window.show();
    QCoreApplication::processEvents();
    connection.execute(QStringLiteral("CREATE TABLE T (CD INT PRIMARY KEY, N INT)"));
    connection.execute(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
    const quint64 threadsBefore = connection.asideThreadsStarted();
    const QString update = QStringLiteral("UPDATE T SET N = ? WHERE CD = 1");
    int statements = 0;
    int paintsDuring = 0;
    qint64 longestGap = 0;
    int clicksDuring = 0;
    {
        const PaintWatch watch(&window);
        const StatementsAside aside(&connection);
        const qint64 start = watch.now();
        connection.beginTrans();
        // Each statement takes far less than the paints' interval (40 ms); the run lasts a good many
        // intervals, however fast the machine.
        while (statements < 2000 || watch.now() - start < 2000) {
            connection.execute(update, {++statements});
            if (statements == 1000)
                queueWindowClick(button);
        }
        connection.commitTrans();
        for (int i = 0; i < 100; ++i)
            connection.execute(update, {++statements});
        paintsDuring = watch.paintsBetween(start, watch.now());
        longestGap = watch.longestGap(start, watch.now());
        clicksDuring = clicks;
    }
    EXPECT_EQ(connection.asideThreadsStarted() - threadsBefore, 1u);
    EXPECT_GE(paintsDuring, 3);
    // The bound leaves room for a loaded machine: a window left unpainted through the run of short
    // statements goes seconds without a paint.
    EXPECT_LE(longestGap, 1000) << paintsDuring << " paints";
    EXPECT_EQ(clicksDuring, 0) << "the window took a click while the statements ran";
    ASSERT_TRUE(connection.database().isValid());
    EXPECT_EQ(connection.database().driver()->thread(), QThread::currentThread());
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT N FROM T")).value(0).toLongLong(), statements);
}

// What ends the session or its transaction is refused while a statement runs aside, as a
// statement is: the running statement keeps its session and transaction, and the refused call
// may be made again once it has ended.
struct AsideRefusal {
    const char *name;
    bool inTransaction;                       // a transaction is open around the long statement
    std::function<void(DbConnection &, const ConnectionTarget &)> call;
};

class StatementsAsideRefuse : public StatementsAsideOnSqlite, public ::testing::WithParamInterface<AsideRefusal> {};

TEST_P(StatementsAsideRefuse, WhileTheStatementRunsAndNotAfter)
{
    const AsideRefusal &c = GetParam();
    const ConnectionTarget target = connection.target();
    connection.execute(QStringLiteral("CREATE TABLE T (CD INT PRIMARY KEY)"));
    if (c.inTransaction) {
        connection.beginTrans();
        connection.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    QString refusal;
    bool tried = false;
    countAside([&] {
        if (!connection.runningAside() || tried)
            return;
        tried = true;
        try {
            c.call(connection, target);
        } catch (const RunTimeError &error) {
            refusal = error.description();
        }
    });
    ASSERT_TRUE(tried);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("O banco de dados está ocupado"))) << qPrintable(refusal);
    // The session and its transaction are as the statement left them.
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(connection.inTransaction(), c.inTransaction);
    EXPECT_EQ(connection.database().driver()->thread(), QThread::currentThread());
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toLongLong(),
              c.inTransaction ? 1 : 0);
    // Now it goes through.
    EXPECT_NO_THROW(c.call(connection, target));
}

INSTANTIATE_TEST_SUITE_P(
    EndsOfTheSession, StatementsAsideRefuse,
    ::testing::Values(
        AsideRefusal{"Commit", true, [](DbConnection &c, const ConnectionTarget &) { c.commitTrans(); }},
        AsideRefusal{"Rollback", true, [](DbConnection &c, const ConnectionTarget &) { c.rollbackTrans(); }},
        AsideRefusal{"Close", false, [](DbConnection &c, const ConnectionTarget &) { c.close(); }},
        AsideRefusal{"CloseAfterFailure", false, [](DbConnection &c, const ConnectionTarget &) { c.closeAfterFailure(); }},
        AsideRefusal{"Open", false, [](DbConnection &c, const ConnectionTarget &t) { c.open(t); }}),
    [](const ::testing::TestParamInfo<AsideRefusal> &info) { return std::string(info.param.name); });

} // namespace
