#pragma once
// The generic components on a demo suite database opened as the program opens it (VELMO2.INI,
// ConectaBanco): SQLite from a template file copied for each test, or the real PostgreSQL server
// through ODBC in a schema of this process whose component tables are created and written afresh
// for each test. The same test bodies run on both back ends.
#include "common/connection.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/ini/private_profile.h"
#include "platform/text/regional.h"
#include "shell/mdi_menu.h"
#include "suite/demo_components_rows.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"
#include "suite/suite_schema.h"
#include "database_fixture.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lookuptest {

inline DemoOptions options()
{
    DemoOptions o = DemoOptions::forTests();
    o.workRows = 200;
    return o;
}

inline QString schema()
{
    return QStringLiteral("quendral_lookup_%1").arg(QCoreApplication::applicationPid());
}

// Builds the demo suite once: an SQLite file, or the schema of this process on PostgreSQL.
inline QString prepare(TestBackend backend, QString *error)
{
    static QTemporaryDir dir;
    static QString sqliteFile;
    static bool postgresDone = false;
    const bool pg = backend == TestBackend::Postgres;
    if (pg ? postgresDone : !sqliteFile.isEmpty())
        return sqliteFile;
    const QString name = QStringLiteral("lookup-template");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
        if (pg) {
            db.setHostName(PostgresTestServer::host());
            db.setPort(PostgresTestServer::port());
            db.setUserName(PostgresTestServer::user());
            db.setPassword(PostgresTestServer::password());
            db.setDatabaseName(PostgresTestServer::database());
        } else {
            db.setDatabaseName(dir.path() + QStringLiteral("/template.sqlite"));
        }
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (pg) {
                query.exec(QStringLiteral("SET client_min_messages TO warning"));
                query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema()));
                query.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema()));
                query.exec(QStringLiteral("SET search_path TO %1").arg(schema()));
            }
            ok = createSuiteDatabase(db, options(), error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (ok && pg)
        postgresDone = true;
    else if (ok)
        sqliteFile = dir.path() + QStringLiteral("/template.sqlite");
    return sqliteFile;
}

// The component tables and the setting they read, as the demo writes them.
inline const QStringList &componentTables()
{
    static const QStringList tables{
        QStringLiteral("PG_TP_FORN"), QStringLiteral("BC_BANCO"), QStringLiteral("EST_ARV_MERC_PAPEL"),
        QStringLiteral("PRC_REGIAO_FISCAL"), QStringLiteral("GLB_ESPECIALIDADES"),
        QStringLiteral("EST_PROD_PRECO_DESC_CLAS_CLIENTE"), QStringLiteral("EST_PROD_PRT"), QStringLiteral("EST_PROD_GVT"),
        QStringLiteral("EST_PROD_CPL"), QStringLiteral("EST_PROD_PRT_PRC_FILIAL"),
        QStringLiteral("EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL"), QStringLiteral("EST_PROD_GVT_PRC_FILIAL"),
        QStringLiteral("GLB_EMAIL")};
    return tables;
}

// PostgreSQL: the statements that put the component tables back as the schema defines them
// (their rows go with them), whatever a case before renamed, dropped or altered: the schema lives
// as long as the test program, and a case may change a table's definition to make a statement
// fail.
inline const QStringList &componentTablesAfresh()
{
    static const QStringList statements = [] {
        QStringList out{QStringLiteral("DROP TABLE IF EXISTS PG_TP_FORN_GUARDADO")};
        const QStringList schema = suiteSchemaStatements(SuiteDialect::Postgres);
        for (const QString &table : componentTables()) {
            out << QStringLiteral("DROP TABLE IF EXISTS ") + table;
            for (const QString &statement : schema)
                if (statement.startsWith(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" ("))
                    || (statement.startsWith(QStringLiteral("CREATE ")) && statement.contains(QStringLiteral(" INDEX "))
                        && statement.contains(QStringLiteral(" ON ") + table + QStringLiteral(" ("))))
                    out << statement;
        }
        return out;
    }();
    return statements;
}

} // namespace lookuptest

class LookupDatabaseTest : public SuiteDatabaseFixture {
protected:
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        registerSuiteProcedures();
        MDI_MENU::unload();
        SuiteDatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        const QString templateFile = lookuptest::prepare(GetParam(), &error);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
        connectSuite(postgres() ? QString() : sqliteCopy(templateFile));
        ASSERT_FALSE(HasFatalFailure());
        if (postgres()) {
            gConexao->execute(QStringLiteral("SET search_path TO %1").arg(lookuptest::schema()));
            // Each test starts from the demo's component tables and their rows.
            QSqlDatabase db = gConexao->database();
            for (const QString &statement : lookuptest::componentTablesAfresh()) {
                QSqlQuery query(db);
                ASSERT_TRUE(query.exec(statement)) << qPrintable(statement) << ": " << qPrintable(query.lastError().text());
            }
            gConexao->execute(QStringLiteral("DELETE FROM PRC_EMP_CONFIG WHERE CD_CHAVE = 'FLAG_IMPRIMIR_NF_BOLETO'"));
            ASSERT_EQ(writeDemoComponentRows(db, lookuptest::options().seed), QString());
        }
    }

    void TearDown() override
    {
        MDI_MENU::unload();
        SuiteDatabaseFixture::TearDown();
    }

    // The rows of a statement, fields joined with "|" and rows with ";" (NULL as "NULL").
    QString rows(const QString &sql)
    {
        Recordset rs = gConexao->openRecordset(sql);
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << (rs.isNull(i) ? QStringLiteral("NULL") : rs.value(i).toString());
            out << fields.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    }

    QList<ErrorDialogContent> &errors = errorDialogs;
};
