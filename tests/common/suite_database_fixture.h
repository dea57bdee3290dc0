#pragma once
// A suite database opened the way the program opens it (VELMO2.INI and ConectaBanco), with the
// whole suite schema, for the tests of the form registry, the permission check and the date
// rules. The same test bodies run on SQLite and on PostgreSQL: each test program instantiates
// them for its back end.
#include "common/connection.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/ini/private_profile.h"
#include "suite/suite_schema.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

enum class SuiteBackend { Sqlite, Postgres };

inline std::string suiteBackendName(const ::testing::TestParamInfo<SuiteBackend> &info)
{
    return info.param == SuiteBackend::Sqlite ? "Sqlite" : "Postgres";
}

class SuiteDatabaseTest : public ::testing::TestWithParam<SuiteBackend> {
protected:
    void SetUp() override
    {
        if (postgres() && !PostgresTestServer::available())
            GTEST_SKIP() << "no PostgreSQL server in the environment";
        const QString ini = env.iniPath();
        auto put = [&](const char *key, const QString &value) {
            PrivateProfile::writeString(QStringLiteral("Banco de Dados"), QString::fromUtf8(key), value, ini);
        };
        if (!postgres()) {
            const QString file = env.dataDir() + QStringLiteral("/suite.db");
            const QString name = QStringLiteral("suite-fixture-schema");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                ASSERT_TRUE(db.open());
                QString error;
                ASSERT_TRUE(createSuiteSchema(db, SuiteDialect::Sqlite, &error)) << error.toStdString();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            put("Nome", QStringLiteral("SQLITE"));
            put("Servidor", QStringLiteral("local"));
            put("Arquivo Dados", file);
        } else {
            put("Nome", QStringLiteral("POSTGRESQL"));
            put("Servidor", QStringLiteral("127.0.0.1"));
            put("Arquivo Dados", PostgresTestServer::registerDataSource());
            put("User Name", PostgresTestServer::user());
        }
        put("Ambiente", QStringLiteral("TESTE"));
        put("Conexao", QStringLiteral("0"));
        put("Security", QStringLiteral("0"));
        gConexao = std::make_shared<DbConnection>();
        ConectaBanco(*gConexao);
        ASSERT_TRUE(gConexao->isOpen());
        if (postgres()) {
            dbtest::enterOwnSchema(*gConexao);
            QSqlDatabase db = gConexao->database();
            QString error;
            ASSERT_TRUE(createSuiteSchema(db, SuiteDialect::Postgres, &error)) << error.toStdString();
        }
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 7;
        mPreviousRunner = setErrorDialogRunner([this](const ErrorDialogContent &content) {
            errorDialogs << content;
            gAcaoErro = AcaoErro::cancelar();
        });
        gSQL.clear();
    }

    void TearDown() override
    {
        setErrorDialogRunner(mPreviousRunner);
        if (postgres() && gConexao && gConexao->isOpen()) {
            try {
                dbtest::dropOwnSchema(*gConexao);
            } catch (const RunTimeError &) {
            }
        }
    }

    bool postgres() const { return GetParam() == SuiteBackend::Postgres; }

    void exec(const QString &sql) { gConexao->execute(sql); }
    void execAll(const QStringList &statements)
    {
        for (const QString &sql : statements)
            gConexao->execute(sql);
    }

    // Rows of a statement joined with ";" and fields with "|" (NULL as "NULL", dates ISO).
    QString rowsOf(const QString &sql)
    {
        Recordset rs = gConexao->openRecordset(sql);
        return dbtest::rows(rs);
    }

    // Breaks the link to the server under the connection, which still counts as open: the next
    // statement fails as a lost connection does.
    void dropLink()
    {
        if (!postgres()) {
            QSqlDatabase db = gConexao->database();
            db.close();
            return;
        }
        const QString pid = gConexao->openRecordset(QStringLiteral("SELECT pg_backend_pid()")).value(0).toString();
        DbConnection other;
        other.open(dbtest::postgresTarget());
        other.execute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    }

    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    ProgramEndCatcher programEnd;
    QList<ErrorDialogContent> errorDialogs;
    ErrorDialogRunner mPreviousRunner;
};
