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
#include "demo_suites.h"
#include "database_fixture.h"
#include "test_support.h"
#include "user_input.h"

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
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Texts shown as text in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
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

inline QString postgresSchema()
{
    return QStringLiteral("quendral_lookup_%1").arg(QCoreApplication::applicationPid());
}

} // namespace lookuptest

class LookupOnSuite : public SuiteDatabaseFixture {
protected:
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        registerSuiteProcedures();
        GLB_CONSULTA::discardInstance();
        SuiteDatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (postgres()) {
            QString error;
            ASSERT_TRUE(prepareDemoSchema(lookuptest::postgresSchema(), lookuptest::demoOptions(), &error)) << qPrintable(error);
            registerSource(QStringLiteral("QuendralLookup"));
            registerSource(QStringLiteral("PDV_LJ01"));
            PrivateProfile::writeString(QStringLiteral("PDV"), QStringLiteral("Usuario"), PostgresTestServer::user(),
                                        env.iniPath());
        }
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
        if (postgres())
            connectSuite(QString(), QStringLiteral("QuendralLookup"));
        else
            connectSuite(sqliteCopy(demoSuiteTemplate(QStringLiteral("lookup"), lookuptest::demoOptions())));
    }

    void TearDown() override
    {
        GLB_CONSULTA::discardInstance();
        if (gConexaoPDV)
            gConexaoPDV->close();
        SuiteDatabaseFixture::TearDown();
    }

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

    // The user chooses the field in the list, types the text into the search box (over what it
    // held) and clicks "Pesquisa".
    static void search(GLB_CONSULTA &d, int field, const QString &text)
    {
        chooseComboItem(d.CBO_CAMPOS, field);
        typeInto(d.txt_Procura, text);
        clickButton(d.CMD_PESQ);
    }

    // A click into the box, its text selected, then the keys of `text` (Delete for no text).
    static void typeInto(QLineEdit *box, const QString &text)
    {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        QCoreApplication::processEvents();
        ASSERT_TRUE(box->hasFocus()) << qPrintable(box->objectName()) << " took no focus";
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            typeText(text);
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

    // A double click on the row.
    static void pick(GLB_CONSULTA &d, int row) { doubleClickGridCell(d.Grid1, row); }

    void setSetting(const QString &key, const QString &value)
    {
        gConexao->execute(QStringLiteral("DELETE FROM PRC_EMP_CONFIG WHERE CD_EMP = 1 AND CD_CHAVE = '%1'").arg(key));
        gConexao->execute(
            QStringLiteral("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, '%1', '%2')").arg(key, value));
    }

    OdbcTestFiles odbc;
    QList<ErrorDialogContent> &errors = errorDialogs;
};
