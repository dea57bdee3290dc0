/*
 * Connects the suite database the way the program does: writeSuiteIni fills the "Banco de Dados"
 * section for the back end, and connectSuite opens a fresh gConexao through ConectaBanco. SetUp
 * installs an error-dialog recorder that answers "cancel", and TearDown puts the previous runner
 * back. TearDown then rolls back, drops the process's own schema when the test entered it, and
 * closes and releases gConexao. On PostgreSQL, connectEmptySuite connects through a data source
 * whose sessions start in the process schema, then creates that schema afresh and builds the suite
 * tables in it.
 */
#include "database_fixture.h"

#include "common/connection.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/ini/private_profile.h"
#include "suite/suite_schema.h"

#include <QFile>
#include <QSqlDatabase>

std::string testBackendName(const ::testing::TestParamInfo<TestBackend> &info)
{
    // Any parameter other than Sqlite is named "Postgres".
    return info.param == TestBackend::Sqlite ? "Sqlite" : "Postgres";
}

void writeSuiteIni(const QString &iniPath, TestBackend backend, const QString &sqliteFile, const QString &dataSource)
{
    auto put = [&](const char *key, const QString &value) {
        PrivateProfile::writeString(QStringLiteral("Banco de Dados"), QString::fromUtf8(key), value, iniPath);
    };
    if (backend == TestBackend::Sqlite) {
        put("Nome", QStringLiteral("SQLITE"));
        put("Servidor", QStringLiteral("local"));
        put("Arquivo Dados", sqliteFile);
    } else {
        put("Nome", QStringLiteral("POSTGRESQL"));
        put("Servidor", QStringLiteral("127.0.0.1"));
        // An empty dataSource falls back to the test server's own data source, registered for this
        // process.
        put("Arquivo Dados", dataSource.isEmpty() ? PostgresTestServer::registerDataSource() : dataSource);
        put("User Name", PostgresTestServer::user());
    }
    put("Ambiente", QStringLiteral("TESTE"));
    put("Conexao", QStringLiteral("0"));
    put("Security", QStringLiteral("0"));
}

void SuiteDatabaseFixture::SetUp()
{
    if (postgres() && !PostgresTestServer::available())
        GTEST_SKIP() << "no PostgreSQL server in the environment";
    // The recorder keeps each dialog's content and sets gAcaoErro to cancel, so a failing
    // statement is answered at once. The old runner is kept for TearDown.
    mPreviousRunner = setErrorDialogRunner([this](const ErrorDialogContent &content) {
        errorDialogs << content;
        gAcaoErro = AcaoErro::cancelar();
    });
    // A skipped SetUp returns before this point, so TearDown restores a runner only when one was
    // installed here.
    mRunnerInstalled = true;
    gSQL.clear();
}

void SuiteDatabaseFixture::TearDown()
{
    if (mRunnerInstalled)
        setErrorDialogRunner(mPreviousRunner);
    RetiraAmpulheta();
    // Rolling back and dropping are tried only on an open connection. A RunTimeError from a broken
    // link is swallowed so that close and reset still run.
    if (gConexao && gConexao->isOpen()) {
        try {
            if (gConexao->inTransaction())
                gConexao->rollbackTrans();
            if (mOwnSchema)
                dbtest::dropOwnSchema(*gConexao);
        } catch (const RunTimeError &) {
            // A test that broke the link leaves nothing to roll back or drop on this connection.
        }
    }
    if (gConexao)
        gConexao->close();
    // Releasing the shared connection means the next test's connectSuite starts from a new one.
    gConexao.reset();
}

QString SuiteDatabaseFixture::emptySqliteFile(const QString &name)
{
    const QString file = env.dataDir() + QLatin1Char('/') + name;
    QFile::remove(file);
    // sqliteTarget creates the file when it is missing; the target it returns is not used.
    dbtest::sqliteTarget(file);  // creates the empty file
    return file;
}

QString SuiteDatabaseFixture::sqliteFileWithSchema(const QString &name)
{
    const QString file = env.dataDir() + QLatin1Char('/') + name;
    QFile::remove(file);
    // A named connection keeps this work off the default one. The inner block ends db before
    // removeDatabase, so no handle is still in use when the connection is removed.
    const QString connection = QStringLiteral("suite-fixture-schema");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open()) {
            ADD_FAILURE() << "cannot create " << qPrintable(file);
        } else {
            QString error;
            EXPECT_TRUE(createSuiteSchema(db, SuiteDialect::Sqlite, &error)) << error.toStdString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return file;
}

QString SuiteDatabaseFixture::sqliteCopy(const QString &templateFile, const QString &name)
{
    const QString file = env.dataDir() + QLatin1Char('/') + name;
    QFile::remove(file);
    EXPECT_TRUE(QFile::copy(templateFile, file)) << qPrintable(templateFile);
    // The copy can keep the template's permissions; owner read and write lets the test change the
    // file.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

void SuiteDatabaseFixture::connectSuite(const QString &sqliteFile, const QString &dataSource)
{
    writeSuiteIni(env.iniPath(), GetParam(), sqliteFile, dataSource);
    gConexao = std::make_shared<DbConnection>();
    ConectaBanco(*gConexao);
    // A failed ASSERT_TRUE returns only from this method, so callers check HasFatalFailure, as
    // connectEmptySuite does.
    ASSERT_TRUE(gConexao->isOpen());
    // The connection routine reads settings; on a database still without its tables those reads
    // fail (answered "cancel"). They belong to the set-up, not to the test.
    errorDialogs.clear();
}

void SuiteDatabaseFixture::connectEmptySuite()
{
    if (!postgres()) {
        connectSuite(sqliteFileWithSchema());
        return;
    }
    // A session that the program opens again after a lost link starts in the same schema.
    connectSuite(QString(), dbtest::postgresSchemaDataSource());
    if (HasFatalFailure())
        return;
    enterOwnSchema();
    createSuiteSchemaHere();
}

void SuiteDatabaseFixture::enterSchema(const QString &schema)
{
    // The schema name goes into the statement unquoted, so it must be a plain identifier.
    gConexao->execute(QStringLiteral("SET search_path TO %1, public").arg(schema));
}

void SuiteDatabaseFixture::enterOwnSchema()
{
    dbtest::enterOwnSchema(*gConexao);
    mOwnSchema = true;
}

void SuiteDatabaseFixture::createSuiteSchemaHere()
{
    // createSuiteSchema runs on the QSqlDatabase under gConexao, so the tables land in whatever
    // schema comes first on its search path.
    QSqlDatabase db = gConexao->database();
    QString error;
    ASSERT_TRUE(createSuiteSchema(db, postgres() ? SuiteDialect::Postgres : SuiteDialect::Sqlite, &error))
        << error.toStdString();
}

void SuiteDatabaseFixture::exec(const QString &sql)
{
    gConexao->execute(sql);
}

void SuiteDatabaseFixture::execAll(const QStringList &statements)
{
    for (const QString &sql : statements)
        gConexao->execute(sql);
}

QString SuiteDatabaseFixture::rowsOf(const QString &sql)
{
    Recordset rs = gConexao->openRecordset(sql);
    return dbtest::rows(rs);
}

void SuiteDatabaseFixture::dropLink()
{
    if (!postgres()) {
        // On SQLite, only the QSqlDatabase handle is closed; gConexao is not told and still counts
        // as open.
        QSqlDatabase db = gConexao->database();
        db.close();
        return;
    }
    // The backend pid of gConexao's session is read so that a second connection can terminate it.
    // The server then ends the session while gConexao still counts as open.
    const QString pid = gConexao->openRecordset(QStringLiteral("SELECT pg_backend_pid()")).value(0).toString();
    DbConnection other;
    other.open(dbtest::postgresTarget());
    other.execute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
}
