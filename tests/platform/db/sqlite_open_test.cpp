// Opening an SQLite database never creates its file: a missing file is named in the failure and
// stays missing; an existing one opens whatever characters its path holds.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/provider.h"

#include <QDir>
#include <QFile>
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

} // namespace
