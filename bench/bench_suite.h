#pragma once
// The generated demo suite that the benchmarks measure against: built in an SQLite file, and in a
// PostgreSQL schema of the run's own when QUENDRAL_PG_* name a server (reached as the program
// reaches it, through an ODBC data source written for the run, holding the password).
#include "common/connection.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "export/review_grid.h"
#include "export/search_statement.h"
#include "platform/db/db_connection.h"
#include "platform/db/sql_dialect.h"
#include "platform/ini/private_profile.h"
#include "suite/demo_generator.h"
#include "bench_psql_copy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

namespace benchsuite {

// A memory figure of /proc/self/status ("VmHWM:", "VmRSS:") in MB; -1 when there is none.
inline double statusMegabytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

inline bool postgresNamed()
{
    return !qEnvironmentVariableIsEmpty("QUENDRAL_PG_HOST");
}

// Runs `work` on a direct connection to the PostgreSQL server of the environment.
inline void withPostgres(const QString &connectionName, const std::function<void(QSqlDatabase &)> &work)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(qEnvironmentVariable("QUENDRAL_PG_HOST"));
        db.setPort(qEnvironmentVariableIntValue("QUENDRAL_PG_PORT"));
        db.setUserName(qEnvironmentVariable("QUENDRAL_PG_USER"));
        db.setPassword(qEnvironmentVariable("QUENDRAL_PG_PASSWORD"));
        db.setDatabaseName(qEnvironmentVariable("QUENDRAL_PG_DATABASE"));
        if (db.open())
            work(db);
        else
            std::fprintf(stderr, "PostgreSQL not reached: %s\n", qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// Writes odbc.ini into `dir` with the data source `dsn` on the PostgreSQL server of the
// environment, `extra` (lines "Key=Value\n") added to its entry, and points ODBCINI at it.
inline bool writeOdbcIni(const QString &dir, const QString &dsn, const QString &extra)
{
    const QString ini = dir + QStringLiteral("/odbc.ini");
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\n"
                              "Username=%5\nPassword=%6\nProtocol=7.4-2\nUseServerSidePrepare=1\n"
                              "BoolsAsChar=0\nTextAsLongVarchar=1\n%7")
                   .arg(dsn, qEnvironmentVariable("QUENDRAL_PG_HOST"), qEnvironmentVariable("QUENDRAL_PG_PORT"),
                        qEnvironmentVariable("QUENDRAL_PG_DATABASE"), qEnvironmentVariable("QUENDRAL_PG_USER"),
                        qEnvironmentVariable("QUENDRAL_PG_PASSWORD"), extra)
                   .toUtf8());
    file.close();
    qputenv("ODBCINI", ini.toLocal8Bit());
    return true;
}

// The demo suite in an SQLite file of `dir`, opened as the program opens it; null when it could
// not be built.
inline std::unique_ptr<DbConnection> openSqliteSuite(QTemporaryDir &dir, const QString &fileName,
                                                     const DemoOptions &options)
{
    const QString file = dir.path() + QLatin1Char('/') + fileName;
    const QString name = QStringLiteral("bench-suite-build");
    bool built = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QString error;
        built = db.open() && createSuiteDatabase(db, options, &error);
        if (!built)
            std::fprintf(stderr, "SQLite suite not built: %s\n", qPrintable(error));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!built)
        return nullptr;
    auto connection = std::make_unique<DbConnection>();
    ConnectionTarget target;
    target.provider = DbProvider::Sqlite;
    target.kind = QStringLiteral("SQLITE");
    target.database = file;
    connection->open(target);
    return connection;
}

// The demo suite in the schema `schema` of the PostgreSQL server, opened through the data source
// `dsn` (written into `dir`, `odbcOptions` added to its entry); null when there is no server or
// it could not be built.
inline std::unique_ptr<DbConnection> openPostgresSuite(QTemporaryDir &dir, const QString &schema, const QString &dsn,
                                                       const DemoOptions &options,
                                                       const QString &odbcOptions = QStringLiteral("UnknownsAsLongVarchar=0\n\n"))
{
    if (!postgresNamed())
        return nullptr;
    bool built = false;
    withPostgres(QStringLiteral("bench-suite-pg"), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("SET client_min_messages TO warning"));
        query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        QString error;
        built = query.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema))
                && query.exec(QStringLiteral("SET search_path TO %1").arg(schema))
                && createSuiteDatabase(db, options, &error);
        if (!built)
            std::fprintf(stderr, "PostgreSQL suite not built: %s %s\n", qPrintable(error),
                         qPrintable(query.lastError().text()));
    });
    if (!built)
        return nullptr;
    if (!writeOdbcIni(dir.path(), dsn, odbcOptions))
        return nullptr;
    auto connection = std::make_unique<DbConnection>();
    ConnectionTarget target;
    target.provider = DbProvider::MsDaSql;
    target.kind = QStringLiteral("POSTGRESQL");
    target.database = dsn;
    target.user = qEnvironmentVariable("QUENDRAL_PG_USER");
    try {
        connection->open(target);
        connection->execute(QStringLiteral("SET search_path TO %1, public").arg(schema));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "PostgreSQL not opened: %s\n", e.what());
        return nullptr;
    }
    return connection;
}

inline void dropPostgresSchema(const QString &schema)
{
    if (!postgresNamed())
        return;
    withPostgres(QStringLiteral("bench-suite-drop"), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("SET client_min_messages TO warning"));
        query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    });
}

// Opens the program's main connection gConexao the way the program opens it (VELMO2.INI in
// `dir`, then ConectaBanco): on the SQLite file `sqliteFile`, or, with `pg`, on the PostgreSQL
// server of the environment through the ODBC data source `dsn` written into `dir`, with
// `odbcOptions` (lines "Key=Value\n") added to its entry. False when it did not open.
inline bool openProgramConnection(const QString &dir, bool pg, const QString &sqliteFile, const QString &dsn,
                                  const QString &odbcOptions = QString())
{
    qputenv("QUENDRAL_WINDOWS_DIR", dir.toLocal8Bit());
    qputenv("QUENDRAL_DATA_DIR", dir.toLocal8Bit());
    resetGlobals();
    const QString ini = dir + QStringLiteral("/VELMO2.INI");
    QFile::remove(ini);
    auto put = [&](const char *key, const QString &value) {
        PrivateProfile::writeString(QStringLiteral("Banco de Dados"), QString::fromLatin1(key), value, ini);
    };
    if (!pg) {
        put("Nome", QStringLiteral("SQLITE"));
        put("Servidor", QStringLiteral("local"));
        put("Arquivo Dados", sqliteFile);
    } else {
        if (!writeOdbcIni(dir, dsn, odbcOptions))
            return false;
        put("Nome", QStringLiteral("POSTGRESQL"));
        put("Servidor", qEnvironmentVariable("QUENDRAL_PG_HOST"));
        put("Arquivo Dados", dsn);
        put("User Name", qEnvironmentVariable("QUENDRAL_PG_USER"));
    }
    put("Ambiente", QStringLiteral("BENCH"));
    put("Security", QStringLiteral("0"));
    gConexao = std::make_shared<DbConnection>();
    ConectaBanco(*gConexao);
    return gConexao->isOpen();
}

// A statement in the program's dialect as the driver of `c` receives it (its first statement).
inline QString driverText(const DbConnection &c, const QString &sql)
{
    const QList<SqlStatement> statements = rewriteSql(sql, c.dialect());
    return statements.isEmpty() ? QString() : statements.first().text;
}

// The bare road: a statement the driver receives as it is, run through a forward-only QSqlQuery
// with every value of every row read and dropped. The rows read, or -1 when it failed.
inline qint64 driverWalk(const QSqlDatabase &db, const QString &rewritten)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(rewritten))
        return -1;
    qint64 rows = 0;
    const int columns = query.record().count();
    while (query.next()) {
        for (int i = 0; i < columns; ++i) {
            const QVariant value = query.value(i);
            (void)value;
        }
        ++rows;
    }
    return rows;
}

// The window's search of one economic group (named as the demo names it) over a month: the
// group's branches, every movement kind, the statement as the window builds it. Read on `c`.
inline QString groupSearchStatement(DbConnection &c, const QString &group, const QString &startLiteral,
                                    const QString &endLiteral)
{
    SearchSelection selection;
    Recordset groups = c.openRecordset(QStringLiteral("SELECT CD_GRP_ECON FROM PRC_GRP_ECON WHERE NM_GRP_ECON = '%1'").arg(group));
    if (groups.eof())
        return QString();
    selection.cdGrpEcon = groups.value(0).toInt();
    Recordset branches = c.openRecordset(QStringLiteral("SELECT CD_FILIAL FROM PRC_GRP_ECON_PRC_FILIAL WHERE CD_GRP_ECON = %1"
                                                        " ORDER BY CD_FILIAL")
                                             .arg(selection.cdGrpEcon));
    for (; !branches.eof(); branches.moveNext())
        selection.filiais << branches.value(0).toInt();
    for (qint32 k = 1; k <= 28; ++k)
        selection.movimentos << k;
    selection.dataInicialLiteral = startLiteral;
    selection.dataFinalLiteral = endLiteral;
    return buildSearchStatement(selection, FilterBoxes()).text;
}

// The window's search as it runs it: the statement opened through AbreRecordset on gConexao into
// the window's recordset, then the review grid filled from it. False when nothing came back.
inline bool windowSearch(const QString &statement, Recordset &rs, FlexGridModel &grid)
{
    BulkReads bulk(gConexao.get()); // as the window reads its month
    if (!AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, statement, false))
        return false;
    setUpReviewGrid(grid);
    fillReviewGrid(grid, rs);
    return true;
}

} // namespace benchsuite
