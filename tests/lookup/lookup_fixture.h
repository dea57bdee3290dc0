#pragma once
// The search dialog on a demo suite database, opened the way the program opens it (VELMO2.INI,
// ConectaBanco). On SQLite the searches take the main connection; on PostgreSQL (kind
// "POSTGRESQL") they take the point-of-sale road through the data source "PDV_LJ01", registered
// to the test database. The dialog is modal: tests drive it from a timer inside its exec.
#include "../common/odbc_test_files.h"
#include "common/connection.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "lookup/glb_consulta.h"
#include "lookup/lookup_setups.h"
#include "platform/db/db_connection.h"
#include "platform/ini/private_profile.h"
#include "platform/text/regional.h"
#include "platform/ui/flex_grid.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Texts shown as text in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

enum class LookupBackend { Sqlite, Postgres };

inline std::string lookupBackendName(const ::testing::TestParamInfo<LookupBackend> &info)
{
    return info.param == LookupBackend::Sqlite ? "Sqlite" : "Postgres";
}

namespace lookuptest {

// More clients than one search returns, so the row limit shows.
inline DemoOptions demoOptions()
{
    DemoOptions options = DemoOptions::forTests();
    options.workRows = 200;
    options.clients = 1200;
    return options;
}

inline QString sqliteTemplate()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        registerSuiteProcedures();
        const QString file = dir.path() + QStringLiteral("/lookup.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lookup-template"));
            db.setDatabaseName(file);
            if (db.open()) {
                QString error;
                if (createSuiteDatabase(db, demoOptions(), &error))
                    path = file;
                else
                    ADD_FAILURE() << qPrintable(error);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lookup-template"));
    }
    return path;
}

inline QString postgresSchema()
{
    return QStringLiteral("quendral_lookup_%1").arg(QCoreApplication::applicationPid());
}

// Runs statements on the test database outside the program's connections.
inline bool onPostgres(const std::function<bool(QSqlQuery &, QString *)> &work, QString *error)
{
    const QString name = QStringLiteral("lookup-pg-admin");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(PostgresTestServer::host());
        db.setPort(PostgresTestServer::port());
        db.setUserName(PostgresTestServer::user());
        db.setPassword(PostgresTestServer::password());
        db.setDatabaseName(PostgresTestServer::database());
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SET client_min_messages TO warning"));
            ok = work(query, error);
            if (!ok && error->isEmpty())
                *error = query.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The schema of this process with the demo suite in it, built once.
inline bool preparePostgresSchema(QString *error)
{
    static bool done = false;
    if (done)
        return true;
    done = onPostgres(
        [](QSqlQuery &query, QString *err) {
            query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(postgresSchema()));
            if (!query.exec(QStringLiteral("CREATE SCHEMA %1").arg(postgresSchema()))
                || !query.exec(QStringLiteral("SET search_path TO %1").arg(postgresSchema())))
                return false;
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("lookup-pg-admin"));
            return createSuiteDatabase(db, demoOptions(), err);
        },
        error);
    return done;
}

inline void dropPostgresSchema()
{
    QString error;
    onPostgres(
        [](QSqlQuery &query, QString *) {
            return query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(postgresSchema()));
        },
        &error);
}

} // namespace lookuptest

class LookupOnSuite : public ::testing::TestWithParam<LookupBackend> {
protected:
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        registerSuiteProcedures();
        GLB_CONSULTA::discardInstance();
        if (postgres()) {
            if (!PostgresTestServer::available())
                GTEST_SKIP() << "no PostgreSQL server in the environment";
            QString error;
            ASSERT_TRUE(lookuptest::preparePostgresSchema(&error)) << qPrintable(error);
            registerSource(QStringLiteral("QuendralLookup"));
            registerSource(QStringLiteral("PDV_LJ01"));
        }
        writeIni();
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
        gConexao = std::make_shared<DbConnection>();
        ConectaBanco(*gConexao);
        ASSERT_TRUE(gConexao->isOpen());
        mPreviousRunner = setErrorDialogRunner([this](const ErrorDialogContent &content) {
            errors << content;
            gAcaoErro = AcaoErro::cancelar();
        });
    }

    void TearDown() override
    {
        setErrorDialogRunner(mPreviousRunner);
        RetiraAmpulheta();
        GLB_CONSULTA::discardInstance();
        if (gConexaoPDV)
            gConexaoPDV->close();
        if (gConexao)
            gConexao->close();
        gConexao.reset();
    }

    bool postgres() const { return GetParam() == LookupBackend::Postgres; }

    // A data source on the test database whose sessions see this process's schema.
    void registerSource(const QString &name)
    {
        QFile file(odbc.userFile());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\nUsername=%5\n"
                                  "Password=%6\nProtocol=7.4-2\nUseServerSidePrepare=1\nBoolsAsChar=0\n"
                                  "TextAsLongVarchar=1\nUnknownsAsLongVarchar=0\nConnSettings=SET search_path TO %7, public\n\n")
                       .arg(name, PostgresTestServer::host())
                       .arg(PostgresTestServer::port())
                       .arg(PostgresTestServer::database(), PostgresTestServer::user(), PostgresTestServer::password(),
                            lookuptest::postgresSchema())
                       .toUtf8());
    }

    void writeIni()
    {
        const QString ini = env.iniPath();
        auto put = [&](const char *key, const QString &value) {
            PrivateProfile::writeString(QStringLiteral("Banco de Dados"), QString::fromUtf8(key), value, ini);
        };
        if (!postgres()) {
            const QString file = env.dataDir() + QStringLiteral("/suite.sqlite");
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(lookuptest::sqliteTemplate(), file));
            QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            put("Nome", QStringLiteral("SQLITE"));
            put("Servidor", QStringLiteral("local"));
            put("Arquivo Dados", file);
        } else {
            put("Nome", QStringLiteral("POSTGRESQL"));
            put("Servidor", QStringLiteral("127.0.0.1"));
            put("Arquivo Dados", QStringLiteral("QuendralLookup"));
            put("User Name", PostgresTestServer::user());
            PrivateProfile::writeString(QStringLiteral("PDV"), QStringLiteral("Usuario"), PostgresTestServer::user(), ini);
        }
        put("Ambiente", QStringLiteral("TESTE"));
        put("Conexao", QStringLiteral("0"));
        put("Security", QStringLiteral("0"));
    }

    // Opens the dialog through `open` and runs `steps` on it once it is shown; a dialog still
    // open after the steps is closed with its close box.
    static void drive(const std::function<void()> &open, const std::function<void(GLB_CONSULTA &)> &steps)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<GLB_CONSULTA *>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "the search dialog is not shown";
                return;
            }
            ran = true;
            steps(*dialog);
            if (dialog->isVisible())
                dialog->close();
        });
        open();
        EXPECT_TRUE(ran);
    }

    static void search(GLB_CONSULTA &d, int field, const QString &text)
    {
        d.CBO_CAMPOS->setCurrentIndex(field);
        d.CBO_CAMPOS_Click();
        d.txt_Procura->setText(text);
        d.CMD_PESQ_Click();
    }

    static QStringList column(GLB_CONSULTA &d, int col)
    {
        QStringList out;
        const FlexGridModel &g = *d.Grid1->grid();
        for (int r = 1; r < g.rows(); ++r)
            out << g.textMatrix(r, col);
        return out;
    }

    static int rowOf(GLB_CONSULTA &d, int col, const QString &text)
    {
        const FlexGridModel &g = *d.Grid1->grid();
        for (int r = 1; r < g.rows(); ++r)
            if (g.textMatrix(r, col) == text)
                return r;
        return -1;
    }

    static void pick(GLB_CONSULTA &d, int row)
    {
        d.Grid1->grid()->setRow(row);
        d.Grid1_DblClick();
    }

    void setSetting(const QString &key, const QString &value)
    {
        gConexao->execute(QStringLiteral("DELETE FROM PRC_EMP_CONFIG WHERE CD_EMP = 1 AND CD_CHAVE = '%1'").arg(key));
        gConexao->execute(
            QStringLiteral("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, '%1', '%2')").arg(key, value));
    }

    TestEnvironment env;
    OdbcTestFiles odbc;
    ScriptedMessageBoxes boxes;
    QList<ErrorDialogContent> errors;
    ErrorDialogRunner mPreviousRunner;
};
