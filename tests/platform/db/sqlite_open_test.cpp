// Opening an SQLite database never creates its file: a missing file is named in the failure and
// stays missing; an existing one opens whatever characters its path holds. A statement that meets
// a fault of the file itself (read-only, held by another program, moved or gone) says in
// Portuguese which file and what is wrong, the driver's text kept as the description.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/provider.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

ConnectionTarget sqliteFile(const QString &path)
{
    ConnectionTarget target;
    target.provider = DbProvider::Sqlite;
    target.kind = QStringLiteral("SQLITE");
    target.database = path;
    return target;
}

TEST(SqliteOpen, MissingFileIsNamedAndNotCreated)
{
    QTemporaryDir dir;
    for (const QString &path : {dir.path() + QStringLiteral("/suite.db"), dir.path() + QStringLiteral("/dados/suite.db"),
                                dir.path() + QStringLiteral("/com espaço#1?.db")}) {
        DbConnection connection;
        try {
            connection.open(sqliteFile(path));
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const RunTimeError &error) {
            EXPECT_EQ(error.number(), RunTimeErrorNumber::Fail);
            EXPECT_EQ(error.description(), msgArquivoDadosNaoEncontrado(path));
            EXPECT_EQ(error.message(), msgArquivoDadosNaoEncontrado(path));
        }
        EXPECT_FALSE(connection.isOpen());
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    }
    EXPECT_EQ(msgArquivoDadosNaoEncontrado(QStringLiteral("C:\\Dados\\suite.db")),
              QStringLiteral("Arquivo de dados não encontrado: \"C:\\Dados\\suite.db\"."));
}

TEST(SqliteOpen, ExistingFileOpensWhateverItsPathHolds)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/com espaço#1%20?ação.db");
    DbConnection connection;
    connection.open(dbtest::sqliteTarget(path));
    connection.execute(QStringLiteral("CREATE TABLE T (CD INT)"));
    connection.execute(QStringLiteral("INSERT INTO T VALUES (7)"));
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT CD FROM T")).value(0).toInt(), 7);
    connection.close();
    // The data went into that file, not into another one the path's characters would name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("com espaço#1%20?ação.db")});
}

class SqliteFileFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.path() + QStringLiteral("/dados.db");
        connection.open(dbtest::sqliteTarget(file));
        connection.execute(QStringLiteral("CREATE TABLE T (CD INT)"));
        connection.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    // The error of a statement (number 0 and no text when it ran).
    RunTimeError errorOf(const QString &sql)
    {
        try {
            connection.execute(sql);
        } catch (const RunTimeError &error) {
            return error;
        }
        return RunTimeError(0, QString(), QString());
    }

    QTemporaryDir dir;
    QString file;
    DbConnection connection;
};

TEST_F(SqliteFileFaults, EachFaultOfTheFileIsNamedInPortuguese)
{
    // Read-only: the file refuses writes.
    connection.execute(QStringLiteral("PRAGMA query_only = 1"));
    RunTimeError error = errorOf(QStringLiteral("INSERT INTO T VALUES (2)"));
    EXPECT_EQ(error.number(), DbErrorNumber::ErrorsInCommand);
    EXPECT_EQ(error.message(), msgArquivoDadosSomenteLeitura(file));
    EXPECT_TRUE(error.description().contains(QStringLiteral("readonly"))) << error.description().toStdString();
    EXPECT_TRUE(connection.isOpen()) << "a refused write is no lost link";
    connection.execute(QStringLiteral("PRAGMA query_only = 0"));

    // Held by another program: its write transaction outlasts the wait for the file.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        connection.execute(QStringLiteral("PRAGMA busy_timeout = 50"));
        for (const QString &sql : {QStringLiteral("INSERT INTO T VALUES (3)"), QStringLiteral("SELECT CD FROM T")}) {
            error = errorOf(sql);
            EXPECT_EQ(error.number(), DbErrorNumber::Timeout) << sql.toStdString();
            EXPECT_EQ(error.message(), msgArquivoDadosEmUso(file)) << sql.toStdString();
            EXPECT_TRUE(error.description().contains(QStringLiteral("locked"))) << error.description().toStdString();
        }
        EXPECT_TRUE(connection.isOpen());
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        hold.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T VALUES (4)")).number(), 0) << "free again: the write goes through";

    // Moved away and put back as a copy, then gone.
    const QString moved = file + QStringLiteral(".moved");
    ASSERT_TRUE(QFile::rename(file, moved));
    ASSERT_TRUE(QFile::copy(moved, file));
    error = errorOf(QStringLiteral("INSERT INTO T VALUES (5)"));
    EXPECT_EQ(error.number(), DbErrorNumber::Fail);
    EXPECT_EQ(error.message(), msgArquivoDadosSubstituido(file));
    connection.open(connection.target());
    ASSERT_TRUE(QFile::remove(file));
    error = errorOf(QStringLiteral("INSERT INTO T VALUES (6)"));
    EXPECT_EQ(error.number(), DbErrorNumber::Fail);
    EXPECT_EQ(error.message(), msgArquivoDadosNaoEncontrado(file));
    EXPECT_FALSE(QFile::exists(file)) << "nothing created in its place";

    // Any other failure has no message of its own.
    connection.open(dbtest::sqliteTarget(moved));
    error = errorOf(QStringLiteral("INSERT INTO NENHUMA VALUES (1)"));
    EXPECT_EQ(error.number(), DbErrorNumber::ErrorsInCommand);
    EXPECT_TRUE(error.message().isEmpty()) << error.message().toStdString();
}

TEST(SqliteFileMessages, NameTheFileAndWhatIsWrong)
{
    const QString file = QStringLiteral("C:\\Dados\\suite.db");
    EXPECT_EQ(msgArquivoDadosSomenteLeitura(file),
              QStringLiteral("O arquivo de dados \"C:\\Dados\\suite.db\" está somente para leitura: não é possível gravar nele."));
    EXPECT_EQ(msgArquivoDadosEmUso(file),
              QStringLiteral("O arquivo de dados \"C:\\Dados\\suite.db\" está em uso por outro programa. Tente novamente."));
    EXPECT_EQ(msgArquivoDadosSubstituido(file),
              QStringLiteral("O arquivo de dados \"C:\\Dados\\suite.db\" foi movido ou substituído enquanto estava aberto."));
}

} // namespace
