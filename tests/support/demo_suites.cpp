/*
 * Builds the demo suite databases once per test program and hands them out: SQLite template files
 * cached by tag in a temporary folder, and PostgreSQL schemas remembered in a set. Both are filled
 * by createSuiteDatabase. onTestDatabase gives the PostgreSQL helpers a connection of fixed name.
 * It is scoped so that every handle is gone before the connection is removed.
 */
#include "demo_suites.h"

#include "suite/suite_procedures.h"
#include "test_support.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `work` on a connection of its own to the PostgreSQL test database.
bool onTestDatabase(const std::function<bool(QSqlDatabase &, QSqlQuery &)> &work, QString *error)
{
    // One fixed name: a call made from inside `work` would reuse this connection name.
    const QString name = QStringLiteral("demo-suite-admin");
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
            // Keeps notices, such as those from DROP SCHEMA IF EXISTS ... CASCADE, out of the
            // output.
            query.exec(QStringLiteral("SET client_min_messages TO warning"));
            ok = work(db, query);
            // An error that `work` already set is kept; otherwise the query's last error is
            // reported.
            if (!ok && error->isEmpty())
                *error = query.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

QString demoSuiteTemplate(const QString &tag, const DemoOptions &options)
{
    // Function statics: the folder and its files last for the whole program run, and every later
    // call for a tag returns the cached path.
    static QTemporaryDir dir;
    static QHash<QString, QString> paths;
    if (paths.contains(tag))
        return paths.value(tag);
    // Registered before any suite database is built.
    registerSuiteProcedures();
    const QString file = dir.path() + QStringLiteral("/%1.sqlite").arg(tag);
    const QString name = QStringLiteral("demo-template-") + tag;
    QString path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // If the file cannot be opened, no test failure is added and an empty path is returned.
        if (db.open()) {
            QString error;
            if (createSuiteDatabase(db, options, &error))
                path = file;
            else
                ADD_FAILURE() << qPrintable(error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // Only a successful build is cached, so a failed tag is tried again on its next call.
    if (!path.isEmpty())
        paths.insert(tag, path);
    return path;
}

bool prepareDemoSchema(const QString &schema, const DemoOptions &options, QString *error)
{
    static QSet<QString> built;
    // Once per schema per process; later calls skip the work even with other options.
    if (built.contains(schema))
        return true;
    const bool ok = onTestDatabase(
        [&](QSqlDatabase &db, QSqlQuery &query) {
            // Its result is ignored; it clears whatever an earlier run left under that schema
            // name.
            query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
            // The chain stops at the first failure; search_path makes createSuiteDatabase create
            // its tables inside the schema.
            return query.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema))
                   && query.exec(QStringLiteral("SET search_path TO %1").arg(schema))
                   && createSuiteDatabase(db, options, error);
        },
        error);
    if (ok)
        built.insert(schema);
    return ok;
}

void dropTestSchema(const QString &schema)
{
    // The error is gathered and then dropped; dropping is best effort.
    QString error;
    onTestDatabase(
        [&](QSqlDatabase &, QSqlQuery &query) {
            return query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        },
        &error);
}
