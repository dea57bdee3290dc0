#pragma once
// A suite database on SQLite or PostgreSQL, opened the way the program opens it: VELMO2.INI
// written for the back end and gConexao connected through ConectaBanco. The same test bodies run
// on both back ends: each test program instantiates them for its back end(s) with
// ::testing::Values(TestBackend::...) and testBackendName.
//
// The fixture records the error dialogs (answered "cancel"), scripts the message boxes and
// catches the program's end. What the database holds is the deriving fixture's choice: an empty
// file or schema, the suite schema, or a copy of a demo suite (tests/support/demo_suites.h).
#include "common/error_road.h"
#include "test_support.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

enum class TestBackend { Sqlite, Postgres };

std::string testBackendName(const ::testing::TestParamInfo<TestBackend> &info);

// Writes the "Banco de Dados" section of `iniPath` for one back end, environment "TESTE", one
// entry, nothing scrambled. SQLite: the database file `sqliteFile`. PostgreSQL: the data source
// `dataSource` (empty: the test server's own, registered for this process) and the test user.
void writeSuiteIni(const QString &iniPath, TestBackend backend, const QString &sqliteFile,
                   const QString &dataSource = QString());

class SuiteDatabaseFixture : public ::testing::TestWithParam<TestBackend> {
protected:
    // Skips on PostgreSQL when the environment names no server; installs the error-dialog
    // recorder. A deriving SetUp returns at once when IsSkipped() or HasFatalFailure().
    void SetUp() override;
    // Restores the error dialog, takes the hourglass away, rolls back an open transaction, drops
    // this process's own schema when the test entered it, and closes and releases gConexao.
    void TearDown() override;

    bool postgres() const { return GetParam() == TestBackend::Postgres; }

    // An SQLite file in the test's data folder: empty, holding the suite schema, or a copy of
    // `templateFile` writable by its owner. Any earlier file of that name goes first.
    QString emptySqliteFile(const QString &name = QStringLiteral("suite.db"));
    QString sqliteFileWithSchema(const QString &name = QStringLiteral("suite.db"));
    QString sqliteCopy(const QString &templateFile, const QString &name = QStringLiteral("suite.sqlite"));

    // Writes VELMO2.INI (writeSuiteIni) and connects a fresh gConexao through ConectaBanco; a
    // connection that does not open fails the test. Error dialogs up to here are forgotten.
    void connectSuite(const QString &sqliteFile, const QString &dataSource = QString());

    // connectSuite on the suite schema without rows: an SQLite file holding it, or this
    // process's own schema of the PostgreSQL test database.
    void connectEmptySuite();

    // PostgreSQL: the session of gConexao works in `schema` (then public).
    void enterSchema(const QString &schema);
    // PostgreSQL: this process's own schema, created afresh and entered; dropped at the end.
    void enterOwnSchema();
    // PostgreSQL: the suite schema in the schema gConexao works in.
    void createSuiteSchemaHere();

    void exec(const QString &sql);
    void execAll(const QStringList &statements);
    // Rows of a statement joined with ";" and fields with "|" (NULL as "NULL", dates ISO).
    QString rowsOf(const QString &sql);
    // Breaks the link to the server under the connection, which still counts as open: the next
    // statement fails as a lost connection does.
    void dropLink();

    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    ProgramEndCatcher programEnd;
    QList<ErrorDialogContent> errorDialogs;

private:
    ErrorDialogRunner mPreviousRunner;
    bool mRunnerInstalled = false;
    bool mOwnSchema = false;
};
