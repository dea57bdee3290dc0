// A link to the database that went away: which driver diagnostics mean it, the connection that
// stops counting as open once a statement met it, the transaction its owner still ends, and the
// reopener that runs before the next statement.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/provider.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct DiagnosticCase {
    const char *name;
    const char *sqlState;
    const char *text;
    bool lost;
};

class LostLinkDiagnostic : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(LostLinkDiagnostic, IsRecognised)
{
    const DiagnosticCase &c = GetParam();
    EXPECT_EQ(isLostLinkDiagnostic(QString::fromUtf8(c.sqlState), QString::fromUtf8(c.text)), c.lost);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, LostLinkDiagnostic,
    ::testing::Values(
        DiagnosticCase{"CommunicationLinkFailure", "08S01", "Communication link failure", true},
        DiagnosticCase{"ConnectionNotOpen", "08003", "", true},
        DiagnosticCase{"AdministratorEndedTheSession", "57P01",
                       "FATAL: terminating connection due to administrator command", true},
        DiagnosticCase{"PsqlodbcGeneralErrorOnADeadSocket", "HY000",
                       "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally",
                       true},
        DiagnosticCase{"PsqlodbcConnectionDead", "08S01", "Could not send Query(connection dead);", true},
        DiagnosticCase{"QtPostgresDriverNoState", "", "no connection to the server\n", true},
        DiagnosticCase{"QtPostgresDriverLostDuringResult", "", "connection to server was lost", true},
        DiagnosticCase{"FreeTdsReadFailed", "HY000", "Read from the server failed", true},
        DiagnosticCase{"FreeTdsWriteFailed", "", "Write to the server failed", true},
        DiagnosticCase{"DuplicateKeyIsNoLoss", "23505", "duplicate key value violates unique constraint", false},
        DiagnosticCase{"MissingTableIsNoLoss", "42P01", "relation \"t\" does not exist", false},
        DiagnosticCase{"TimeoutIsNoLoss", "57014", "canceling statement due to statement timeout", false},
        DiagnosticCase{"LockTimeoutIsNoLoss", "55P03", "canceling statement due to lock timeout", false}),
    [](const ::testing::TestParamInfo<DiagnosticCase> &info) { return std::string(info.param.name); });

class SqliteLostLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.path() + QStringLiteral("/c.db");
        connection.open(dbtest::sqliteTarget(file));
        connection.execute(QStringLiteral("CREATE TABLE T (CD INT PRIMARY KEY)"));
        connection.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    void TearDown() override { DbConnection::setLinkReopener({}); }

    // The database file is replaced under the open connection (moved away and put back as a
    // copy): SQLite then refuses to write through the old handle.
    void replaceFile()
    {
        const QString moved = file + QStringLiteral(".moved");
        ASSERT_TRUE(QFile::rename(file, moved));
        ASSERT_TRUE(QFile::copy(moved, file));
    }
    // The driver's session ends under the open connection, the file staying as it is (as a
    // server's session would end).
    void endSession()
    {
        QSqlDatabase db = connection.database();
        db.close();
    }
    qint32 errorOf(const QString &sql) { return dbtest::executeError(connection, sql); }
    int rows()
    {
        return connection.openRecordset(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toInt();
    }

    QTemporaryDir dir;
    QString file;
    DbConnection connection;
};

TEST_F(SqliteLostLink, AFileThatWentAwayEndsTheLinkAndTheReopenerRunsBeforeTheNextStatement)
{
    replaceFile();
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (2)")), DbErrorNumber::Fail);
    EXPECT_FALSE(connection.isOpen());

    int reopened = 0;
    const ConnectionTarget target = connection.target();
    DbConnection::setLinkReopener([&](DbConnection &lost) {
        ++reopened;
        lost.open(target);
    });
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (2)")), 0);
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(reopened, 1);
}

TEST_F(SqliteLostLink, WithoutAReopenerEveryStatementReportsTheLoss)
{
    replaceFile();
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (2)")), DbErrorNumber::Fail);
    EXPECT_EQ(errorOf(QStringLiteral("SELECT CD FROM T")), DbErrorNumber::Fail);
    ASSERT_FALSE(connection.errors().isEmpty());
    EXPECT_EQ(connection.errors().first().sqlState, QStringLiteral("08003"));
    connection.open(connection.target());
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(rows(), 1);
}

// The session ends, and the reopen itself fails (the file is out of reach, as a server that does
// not answer yet): each
// next statement tries again until it opens, whatever road it takes. A failure that closed the
// connection is reopened the same way; a connection the program closed itself is not.
TEST_F(SqliteLostLink, AReopenThatFailedIsTriedAgainByTheNextStatement)
{
    const ConnectionTarget target = connection.target();
    ConnectionTarget outOfReach = target;
    outOfReach.database = dir.path() + QStringLiteral("/missing/c.db");
    bool reachable = false;
    int tries = 0;
    DbConnection::setLinkReopener([&](DbConnection &lost) {
        ++tries;
        lost.open(reachable ? target : outOfReach);
    });
    endSession();
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (2)")), DbErrorNumber::Fail);
    EXPECT_EQ(tries, 0);
    EXPECT_NE(errorOf(QStringLiteral("INSERT INTO T VALUES (2)")), 0);
    EXPECT_NE(errorOf(QStringLiteral("SELECT CD FROM T")), 0);
    EXPECT_EQ(tries, 2);
    EXPECT_FALSE(connection.isOpen());
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_THROW(connection.beginTrans(), RunTimeError);
    EXPECT_EQ(tries, 3);

    reachable = true;
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (2)")), 0);
    EXPECT_EQ(tries, 4);
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(rows(), 2);

    connection.closeAfterFailure();
    EXPECT_FALSE(connection.isOpen());
    EXPECT_NO_THROW(connection.beginTrans());
    EXPECT_EQ(tries, 5);
    connection.rollbackTrans();

    connection.close();
    EXPECT_EQ(errorOf(QStringLiteral("SELECT CD FROM T")), DbErrorNumber::Fail);
    EXPECT_EQ(tries, 5);
}

// One user action (a ReopenOnce scope) tries a failing reopen once: its further statements, on
// any road and in scopes nested in it, fail at once as on a closed connection. The next action
// tries again and, once the file is back in reach, works.
TEST_F(SqliteLostLink, OneActionTriesAFailingReopenOnce)
{
    const ConnectionTarget target = connection.target();
    ConnectionTarget outOfReach = target;
    outOfReach.database = dir.path() + QStringLiteral("/missing/c.db");
    bool reachable = false;
    int tries = 0;
    DbConnection::setLinkReopener([&](DbConnection &lost) {
        ++tries;
        lost.open(reachable ? target : outOfReach);
    });
    endSession();
    {
        const ReopenOnce action;
        EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (2)")), DbErrorNumber::Fail);
        EXPECT_FALSE(connection.reopenSpent());
        EXPECT_NE(errorOf(QStringLiteral("INSERT INTO T VALUES (2)")), 0);
        EXPECT_EQ(tries, 1);
        EXPECT_TRUE(connection.reopenSpent());
        {
            const ReopenOnce nested;
            EXPECT_EQ(errorOf(QStringLiteral("SELECT CD FROM T")), DbErrorNumber::Fail);
            EXPECT_THROW(connection.openRecordset(QStringLiteral("SELECT CD FROM T")), RunTimeError);
        }
        EXPECT_THROW(connection.beginTrans(), RunTimeError);
        EXPECT_EQ(tries, 1);
        EXPECT_FALSE(connection.isOpen());
    }
    EXPECT_FALSE(connection.reopenSpent());
    {
        const ReopenOnce next;
        EXPECT_NE(errorOf(QStringLiteral("SELECT CD FROM T")), 0);
        EXPECT_EQ(tries, 2);
    }
    {
        const ReopenOnce back;
        reachable = true;
        EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (2)")), 0);
        EXPECT_EQ(tries, 3);
        EXPECT_TRUE(connection.isOpen());
        EXPECT_FALSE(connection.reopenSpent());
        EXPECT_EQ(rows(), 2);
    }
}

// The file is swapped under the open connection between two statements. Another file at the
// path: the next statement fails, naming the file as replaced, and writes nowhere; the one after
// opens the connection on the file at the path and runs on it (never on the file the connection
// held). No file at the path fails the statement naming the file, after the reopen was tried; the
// file put back is opened without another word. Each swap found moves the file's number on.
TEST_F(SqliteLostLink, AFileSwappedUnderTheConnectionIsToldOnceThenOpenedByTheNextStatement)
{
    struct Swap {
        const char *name;
        std::function<bool(const QString &file)> swap;
        bool told;     // the first statement after it fails, naming the file as replaced
        int rowsAfter; // -1: the statement fails for want of the file
        int moves;     // how far the file's number moves on (a reopen is tried when it does)
    };
    const QString aside = file + QStringLiteral(".aside");
    const QList<Swap> swaps{
        {"AnotherFileInItsPlace",
         [&](const QString &f) { return QFile::rename(f, aside) && QFile::copy(aside, f); }, true, 2, 1},
        {"TheFirstPutBack", [&](const QString &f) { return QFile::remove(f) && QFile::rename(aside, f); }, true, 2, 1},
        {"NoFileThere", [&](const QString &f) { return QFile::rename(f, aside); }, false, -1, 1},
        // The file the connection held, back where it was: nothing begun on it stops again.
        {"BackAgain", [&](const QString &f) { return QFile::rename(aside, f); }, false, 2, 0},
        {"NothingChanged", [](const QString &) { return true; }, false, 2, 0},
    };
    int tries = 0;
    const ConnectionTarget target = connection.target();
    DbConnection::setLinkReopener([&](DbConnection &lost) {
        ++tries;
        lost.open(target);
    });
    const auto rowTwoAt = [](const QString &path) {
        int n = -1;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("at-the-path"));
            other.setDatabaseName(path);
            if (QFile::exists(path) && other.open()) {
                QSqlQuery q(other);
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM T WHERE CD = 2")) && q.next())
                    n = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("at-the-path"));
        return n;
    };
    for (const Swap &swap : swaps) {
        SCOPED_TRACE(swap.name);
        const quint64 epoch = connection.fileEpoch();
        ASSERT_TRUE(swap.swap(file));
        // Row 2 is written into the file at the path, each time anew.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("at-the-path"));
            other.setDatabaseName(file);
            if (QFile::exists(file)) {
                ASSERT_TRUE(other.open());
                QSqlQuery(other).exec(QStringLiteral("DELETE FROM T WHERE CD = 2"));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("at-the-path"));
        const int before = tries;
        if (swap.told) {
            EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (2)")), DbErrorNumber::Fail);
            ASSERT_FALSE(connection.errors().isEmpty());
            EXPECT_EQ(connection.errors().last().message, msgArquivoDadosSubstituido(file));
            EXPECT_EQ(tries, before) << "the statement that found the other file opened it";
            EXPECT_EQ(rowTwoAt(file), 0);
            EXPECT_EQ(rowTwoAt(aside), QFile::exists(aside) ? 0 : -1);
        }
        const qint32 error = errorOf(QStringLiteral("INSERT INTO T VALUES (2)"));
        EXPECT_EQ(tries, before + (swap.name == std::string("NothingChanged") ? 0 : 1));
        EXPECT_EQ(connection.fileEpoch(), epoch + quint64(swap.moves));
        if (swap.rowsAfter < 0) {
            EXPECT_EQ(error, DbErrorNumber::Fail);
            ASSERT_FALSE(connection.errors().isEmpty());
            EXPECT_TRUE(connection.errors().last().description.contains(file))
                << qPrintable(connection.errors().last().description);
            EXPECT_FALSE(connection.isOpen());
            continue;
        }
        EXPECT_EQ(error, 0);
        EXPECT_EQ(rows(), swap.rowsAfter);
        EXPECT_EQ(rowTwoAt(file), 1);
        EXPECT_FALSE(connection.fileSwapped());
    }
}

TEST_F(SqliteLostLink, ALossInsideATransactionWaitsForItsOwnerToEndIt)
{
    int reopened = 0;
    const ConnectionTarget target = connection.target();
    DbConnection::setLinkReopener([&](DbConnection &lost) {
        ++reopened;
        lost.open(target);
    });
    connection.beginTrans();
    replaceFile();
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (3)")), DbErrorNumber::Fail);
    EXPECT_FALSE(connection.isOpen());
    // Still the owner's transaction: no reopen, so nothing of it is written outside it.
    EXPECT_TRUE(connection.inTransaction());
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (4)")), DbErrorNumber::Fail);
    EXPECT_EQ(reopened, 0);
    // The rollback has nothing left to undo and reports nothing; the next statement reopens.
    EXPECT_NO_THROW(connection.rollbackTrans());
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (5)")), 0);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT CD FROM T ORDER BY CD")).recordCount(), 2);
}

TEST_F(SqliteLostLink, ACommitAfterTheLossFailsAndEndsTheTransaction)
{
    connection.beginTrans();
    replaceFile();
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (3)")), DbErrorNumber::Fail);
    try {
        connection.commitTrans();
        ADD_FAILURE() << "the commit of a lost transaction succeeded";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::Fail);
    }
    EXPECT_FALSE(connection.inTransaction());
    try {
        connection.rollbackTrans();
        ADD_FAILURE() << "a second end of the transaction was accepted";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::NoTransaction);
    }
}

} // namespace
