/*
 * Sets up tests that open the CTB_CONF window, headless, on the demo suite, once per backend. With
 * SQLite, each test connects to a fresh copy of a template file. With PostgreSQL, each test works
 * in a shared per-process schema, and the tables it writes are copied into a schema of its own
 * that is searched first. SetUp writes the ini, sets the company, branch and user globals, opens
 * gConexao, and installs an error-dialog runner that records each error. TearDown reverses these
 * steps. The helpers open the window and read its lists, grid arrays and query results as text.
 */
#pragma once
// The parameters window CTB_CONF on the demo suite (SQLite copy of a template, or a schema of the
// PostgreSQL test database), opened as the start window opens it, without a display.
#include "common/connection.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "parameters/ctb_conf.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/ini/private_profile.h"
#include "platform/text/regional.h"
#include "platform/ui/array_grid.h"
#include "platform/ui/list_box.h"
#include "shell/mdi_menu.h"
#include "suite/demo_generator.h"
#include "suite/demo_parameters_rows.h"
#include "suite/suite_procedures.h"
#include "db_test_support.h"
#include "demo_suites.h"
#include "test_support.h"
#include "user_input.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

enum class WindowBackend { Sqlite, Postgres };

inline std::string windowBackendName(const ::testing::TestParamInfo<WindowBackend> &info)
{
    return info.param == WindowBackend::Sqlite ? "Sqlite" : "Postgres";
}

namespace paramtest {

// Both the SQLite template and the PostgreSQL schema are built from these options, so both
// backends hold the same demo data.
inline DemoOptions windowDemoOptions()
{
    DemoOptions options = DemoOptions::forTests();
    options.workRows = 400;
    return options;
}

inline QString windowSchema()
{
    // The process id keeps the schemas of concurrent test processes on one server apart; the
    // per-test copy is this name plus "_t".
    return QStringLiteral("quendral_parameters_%1").arg(QCoreApplication::applicationPid());
}

class ParametersWindowOnDemo : public ::testing::TestWithParam<WindowBackend> {
protected:
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        registerSuiteProcedures();
        MDI_MENU::unload();
        if (postgres()) {
            if (!PostgresTestServer::available())
                GTEST_SKIP() << "no PostgreSQL server in the environment";
            QString error;
            ASSERT_TRUE(prepareDemoSchema(windowSchema(), windowDemoOptions(), &error)) << qPrintable(error);
        }
        // The connection keys are written to the ini before ConectaBanco opens the connection.
        writeIni();
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
        gConexao = std::make_shared<DbConnection>();
        ConectaBanco(*gConexao);
        ASSERT_TRUE(gConexao->isOpen());
        if (postgres()) {
            // This first search path lets the CREATE TABLE ... LIKE statements below see the
            // shared schema's tables.
            gConexao->execute(QStringLiteral("SET search_path TO %1, public").arg(windowSchema()));
            // Each test works on tables of its own: the mapping tables are copied into a schema
            // of the test that is dropped again at its end.
            mOwnTables = true;
            ddl(QStringLiteral("CREATE SCHEMA %1_t").arg(windowSchema()));
            for (const char *table : kWrittenTables) {
                // LIKE ... INCLUDING ALL copies the columns, defaults, constraints and indexes but
                // no rows; the INSERT on the next line copies the rows.
                ddl(QStringLiteral("CREATE TABLE %1_t.%2 (LIKE %1.%2 INCLUDING ALL)").arg(windowSchema(), QString::fromLatin1(table)));
                ddl(QStringLiteral("INSERT INTO %1_t.%2 SELECT * FROM %1.%2").arg(windowSchema(), QString::fromLatin1(table)));
            }
            // With "_t" first, unqualified names reach the copies for the tables in kWrittenTables
            // and the shared schema for every other table.
            gConexao->execute(QStringLiteral("SET search_path TO %1_t, %1, public").arg(windowSchema()));
        }
        // Every error is recorded and answered with "cancelar"; the runner being replaced is
        // restored in TearDown.
        mPreviousRunner = setErrorDialogRunner([this](const ErrorDialogContent &content) {
            errors << content;
            gAcaoErro = AcaoErro::cancelar();
        });
    }

    void TearDown() override
    {
        // The QPointer is null once the window has been deleted, and deleting null does nothing.
        delete mWindow.data();
        MDI_MENU::unload();
        setErrorDialogRunner(mPreviousRunner);
        RetiraAmpulheta();
        // Errors from the drop are swallowed, so the connection is still closed and reset.
        if (mOwnTables && gConexao && gConexao->isOpen()) {
            try {
                ddl(QStringLiteral("DROP SCHEMA %1_t CASCADE").arg(windowSchema()));
            } catch (...) {
            }
        }
        if (gConexao)
            gConexao->close();
        gConexao.reset();
    }

    bool postgres() const { return GetParam() == WindowBackend::Postgres; }

    // Straight to the driver: statements of the test's own set-up.
    static void ddl(const QString &sql)
    {
        QSqlQuery query(gConexao->database());
        // A fatal assertion here returns only from ddl; the caller goes on to the next statement.
        ASSERT_TRUE(query.exec(sql)) << qPrintable(sql) << ": " << qPrintable(query.lastError().text());
    }

    void writeIni()
    {
        const QString ini = env.iniPath();
        auto put = [&](const char *key, const QString &value) {
            PrivateProfile::writeString(QStringLiteral("Banco de Dados"), QString::fromUtf8(key), value, ini);
        };
        if (!postgres()) {
            const QString file = env.dataDir() + QStringLiteral("/suite.sqlite");
            // QFile::copy fails when the destination exists, so a copy left by an earlier test is
            // removed first.
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(demoSuiteTemplate(QStringLiteral("parameters"), windowDemoOptions()), file));
            QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
        PrivateProfile::writeString(QStringLiteral("Outros Parametros"), QStringLiteral("Gerar Log Consulta"),
                                    QStringLiteral("0"), ini);
    }

    // A new window, loaded as the start window's opener loads it.
    CTB_CONF *open()
    {
        delete mWindow.data();
        mWindow = new CTB_CONF;
        // EXPECT rather than ASSERT: a failed Form_Load is reported, but the window is still
        // returned and owned by mWindow.
        EXPECT_TRUE(mWindow->Form_Load());
        return mWindow;
    }

    // The same, shown and made the active window, as a clerk drives it.
    CTB_CONF *openShown()
    {
        CTB_CONF *w = open();
        if (w)
            showActive(w);
        return w;
    }

    QString rowsOf(const QString &sql)
    {
        Recordset rs = gConexao->openRecordset(sql);
        return dbtest::rows(rs);
    }

    // The index of the list entry whose item data is `code`; -1 when none.
    static int indexOf(const ListBox *list, qint32 code)
    {
        // The first matching entry wins; a code that appears twice gives the lower index.
        for (int i = 0; i < list->listCount(); ++i)
            if (list->itemData(i) == code)
                return i;
        return -1;
    }

    // The entries of a list as "text=data".
    static QStringList entries(const ListBox *list)
    {
        QStringList out;
        for (int i = 0; i < list->listCount(); ++i)
            out << list->entryText(i) + QLatin1Char('=') + QString::number(list->itemData(i));
        return out;
    }

    // Column `col` of the array's rows from 1 while the first column is filled.
    static QStringList column(const GridArray &array, int col)
    {
        QStringList out;
        // Reading stops at the first row whose column 1 is empty. If rows 1 to 3 are filled and
        // row 4 is empty, three values are returned even when rows after row 4 hold data.
        for (int r = 1; r <= array.rowCount() && !array.value(r, 1).toString().isEmpty(); ++r)
            out << array.value(r, col).toString();
        return out;
    }

    // These are the tables copied into the per-test schema on PostgreSQL.
    static constexpr const char *kWrittenTables[] = {"PRC_FILIAL_CNT_CTB", "EST_ENTID_DOACAO", "BC_CONTAS", "RC_CLI_CNT_CTB",
                                                     "RC_CLI_CONV", "RC_CLI", "RC_ADM_CARTAO_RC_CLI", "PG_FORN_CNT_CTB",
                                                     "CTB_CONTROLE_EXPORTACAO", "CTB_EXP_CTR", "PRC_FILIAL_GLB_DESP_REC_PARAM",
                                                     "PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO", "GLB_MOV_OP_CNT_CTB",
                                                     "GLB_MOV_OP_CNT_CTB_PRC_FILIAL"};

    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    ProgramEndCatcher programEnd;
    QList<ErrorDialogContent> errors;
    ErrorDialogRunner mPreviousRunner;
    QPointer<CTB_CONF> mWindow;
    // Set once SetUp starts creating the "_t" schema, so TearDown drops it only when this test may
    // have created it.
    bool mOwnTables = false;
};

} // namespace paramtest
