// A write committed while the SQLite database file was moved away, replaced or deleted: SQLite
// writes through the handle it holds, into a file the path no longer names. The commit is not
// taken as done: it fails naming the file, once, and the next statement works on the file at the
// path. A file overwritten in place that SQLite reads as damaged is named with its cause.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/db/database_file_identity.h"
#include "platform/db/db_connection.h"
#include "platform/db/provider.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

enum class Move { Nothing, RenamedAway, ReplacedByACopy, Deleted };

struct MoveCase {
    const char *name;
    Move move;
    bool transaction; // the write is a transaction's, else a statement's own
};

// The rows of T with CD = `cd` in the file at `path`; -1 when no file is there.
int rowsWith(const QString &path, int cd)
{
    if (!QFile::exists(path))
        return -1;
    int n = -1;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look-at-file"));
        other.setDatabaseName(path);
        if (other.open()) {
            QSqlQuery q(other);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM T WHERE CD = %1").arg(cd)) && q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look-at-file"));
    return n;
}

class MovedFile : public ::testing::Test {
protected:
    void SetUp() override { openOn(QStringLiteral("c.db")); }
    void openOn(const QString &name)
    {
        file = dir.path() + QLatin1Char('/') + name;
        aside = file + QStringLiteral(".aside");
        connection.open(dbtest::sqliteTarget(file));
        connection.execute(QStringLiteral("CREATE TABLE T (CD INT PRIMARY KEY)"));
        connection.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        const ConnectionTarget target = connection.target();
        DbConnection::setLinkReopener([this, target](DbConnection &lost) {
            ++reopens;
            lost.open(target);
        });
    }
    void TearDown() override
    {
        setBeforeMainFileCommit({});
        DbConnection::setLinkReopener({});
    }

    bool moveFile(Move move)
    {
        switch (move) {
        case Move::Nothing:
            return true;
        case Move::RenamedAway:
            return QFile::rename(file, aside);
        case Move::ReplacedByACopy:
            return QFile::rename(file, aside) && QFile::copy(aside, file);
        case Move::Deleted:
            return QFile::remove(file);
        }
        return false;
    }

    QTemporaryDir dir;
    QString file;
    QString aside;
    DbConnection connection;
    int reopens = 0;
};

class MovedFileWrite : public MovedFile, public ::testing::WithParamInterface<MoveCase> {};

// The file is moved at the commit itself, after the statements wrote (SQLite looks at the file
// when a transaction's first write opens its journal, not at the commit).
TEST_P(MovedFileWrite, AtTheCommitIsToldNamingTheFileAndTheNextStatementWorksOnTheFileAtThePath)
{
    const MoveCase &c = GetParam();
    int commits = 0;
    bool moved = false;
    setBeforeMainFileCommit([&] {
        ++commits;
        if (commits == 1)
            moved = moveFile(c.move);
    });
    const quint64 epoch = connection.fileEpoch();
    std::optional<RunTimeError> failure;
    try {
        if (c.transaction) {
            connection.beginTrans();
            connection.execute(QStringLiteral("INSERT INTO T VALUES (2)"));
            connection.commitTrans();
        } else {
            connection.execute(QStringLiteral("INSERT INTO T VALUES (2)"));
        }
    } catch (const RunTimeError &error) {
        failure = error;
    }
    setBeforeMainFileCommit({});
    ASSERT_EQ(commits, 1);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(connection.inTransaction());
    if (c.move == Move::Nothing) {
        EXPECT_FALSE(failure) << qPrintable(failure->description());
        EXPECT_EQ(connection.fileEpoch(), epoch);
        EXPECT_EQ(rowsWith(file, 2), 1);
        return;
    }
    ASSERT_TRUE(failure) << "the write into the file moved away was taken as done";
    EXPECT_EQ(failure->number(), DbErrorNumber::Fail);
    EXPECT_EQ(failure->message(), msgGravacaoForaDoArquivoDados(file));
    EXPECT_TRUE(isDatabaseFileFault(*failure, file));
    EXPECT_EQ(connection.fileEpoch(), epoch + 1) << "work begun on the file held goes no further";
    // The write is in the file the connection held, not in the one at the path.
    EXPECT_EQ(rowsWith(aside, 2), c.move == Move::Deleted ? -1 : 1);
    EXPECT_EQ(rowsWith(file, 2), c.move == Move::ReplacedByACopy ? 0 : -1);

    // The next statement opens the connection on the file at the path, without a second word of
    // the swap; with none there, it fails naming the file.
    if (c.move == Move::ReplacedByACopy) {
        EXPECT_EQ(dbtest::executeError(connection, QStringLiteral("INSERT INTO T VALUES (3)")), 0);
        EXPECT_EQ(reopens, 1);
        EXPECT_EQ(rowsWith(file, 3), 1);
        EXPECT_EQ(rowsWith(aside, 3), 0);
    } else {
        try {
            connection.execute(QStringLiteral("INSERT INTO T VALUES (3)"));
            ADD_FAILURE() << "a statement ran with no file at the path";
        } catch (const RunTimeError &error) {
            EXPECT_EQ(error.number(), DbErrorNumber::Fail);
            EXPECT_TRUE(error.description().contains(file) || error.message().contains(file))
                << qPrintable(error.description());
        }
        EXPECT_EQ(reopens, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovedFileWrite,
    ::testing::Values(MoveCase{"NothingMovedInATransaction", Move::Nothing, true},
                      MoveCase{"NothingMovedByAStatement", Move::Nothing, false},
                      MoveCase{"RenamedAwayInATransaction", Move::RenamedAway, true},
                      MoveCase{"RenamedAwayByAStatement", Move::RenamedAway, false},
                      MoveCase{"ReplacedByACopyInATransaction", Move::ReplacedByACopy, true},
                      MoveCase{"ReplacedByACopyByAStatement", Move::ReplacedByACopy, false},
                      MoveCase{"DeletedInATransaction", Move::Deleted, true},
                      MoveCase{"DeletedByAStatement", Move::Deleted, false}),
    [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

// A write to a temporary table commits nothing into the database file: a move of the file is
// left to the next statement that reaches it, as before.
TEST_F(MovedFile, AWriteToATemporaryTableAloneIsNoWriteIntoTheFile)
{
    connection.execute(QStringLiteral("CREATE TEMP TABLE W (CD INT)"));
    int commits = 0;
    setBeforeMainFileCommit([&] { ++commits; });
    connection.execute(QStringLiteral("INSERT INTO W VALUES (1)"));
    connection.execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    EXPECT_EQ(commits, 1);
}

// Another file's bytes written over the open file, in place (its inode kept, as `cp` does): SQLite
// finds the file changed, reads it again and meets pages that are not its own. The failure names
// the file and says, in Portuguese, that it is damaged; SQLite's English stays the description.
TEST_F(MovedFile, AFileOverwrittenInPlaceIsToldDamagedNamingTheFile)
{
    for (const QString &sql : {QStringLiteral("SELECT CD FROM T"), QStringLiteral("INSERT INTO T VALUES (2)")}) {
        SCOPED_TRACE(qPrintable(sql));
        connection.close();
        openOn(sql.left(6) + QStringLiteral(".db"));
        // Page 1 (the schema) kept with its change counter moved on; T's page overwritten.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
        ASSERT_GT(pageSize, 0);
        ASSERT_GE(bytes.size(), 2 * pageSize);
        bytes[27] = char(quint8(bytes[27]) + 1);
        for (qsizetype i = pageSize; i < bytes.size(); ++i)
            bytes[i] = char(0xA5);
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        try {
            connection.openRecordset(sql);
            ADD_FAILURE() << "the damaged file was read";
        } catch (const RunTimeError &error) {
            EXPECT_EQ(error.message(), msgArquivoDadosDanificado(file));
            EXPECT_TRUE(isDatabaseFileFault(error, file));
            EXPECT_TRUE(error.description().contains(QStringLiteral("malformed"))) << qPrintable(error.description());
        }
    }
}

} // namespace
