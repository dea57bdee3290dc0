#pragma once
// Databases for the data-layer tests: a fresh SQLite file, or the PostgreSQL test server reached
// through ODBC with a schema of this process's own (dropped at the end), so that tests running in
// parallel on the same database never meet.
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dbtest {

// The error number a statement fails with on `connection`, or 0 when it runs.
inline qint32 executeError(DbConnection &connection, const QString &sql)
{
    try {
        connection.execute(sql);
    } catch (const RunTimeError &error) {
        return error.number();
    }
    return 0;
}

inline ConnectionTarget sqliteTarget(const QString &path)
{
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();  // an empty file is an empty SQLite database
    ConnectionTarget target;
    target.provider = DbProvider::Sqlite;
    target.kind = QStringLiteral("SQLITE");
    target.database = path;
    return target;
}

inline ConnectionTarget postgresTarget()
{
    ConnectionTarget target;
    target.provider = DbProvider::MsDaSql;
    target.kind = QStringLiteral("POSTGRESQL");
    target.database = PostgresTestServer::registerDataSource();
    target.user = PostgresTestServer::user();
    return target;
}

// The schema of this process on the PostgreSQL test database.
inline QString postgresSchema()
{
    return QStringLiteral("test_schema_%1").arg(QCoreApplication::applicationPid());
}

// Creates (afresh) this process's schema and puts it first on the search path.
inline void enterOwnSchema(DbConnection &connection)
{
    connection.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(postgresSchema()));
    connection.execute(QStringLiteral("CREATE SCHEMA %1").arg(postgresSchema()));
    connection.execute(QStringLiteral("SET search_path TO %1, public").arg(postgresSchema()));
}

// A data source `name` of the test server whose sessions start with `searchPath`: a connection
// that the program opens again after a lost link lands where the test's tables are. `port` 0 is
// the server's own; another is that of a relay (tcp_relay.h).
inline QString postgresDataSourceWithSearchPath(const QString &name, const QString &searchPath, int port = 0)
{
    static QStringList registered;
    if (registered.contains(name))
        return name;
    PostgresTestServer::registerDataSource(name, port);
    QFile file(QString::fromLocal8Bit(qgetenv("ODBCINI")));
    if (file.open(QIODevice::Append))
        file.write("ConnSettings=SET%20search_path%20TO%20" + searchPath.toUtf8().replace(' ', "").replace(',', "%2C")
                   + "\n\n");
    registered << name;
    return name;
}

// This process's schema, then public.
inline QString postgresSchemaDataSource()
{
    return postgresDataSourceWithSearchPath(QStringLiteral("QuendralTestSchema"), postgresSchema() + QStringLiteral(",public"));
}

inline void useOwnSchema(DbConnection &connection)
{
    connection.execute(QStringLiteral("SET search_path TO %1, public").arg(postgresSchema()));
}

inline void dropOwnSchema(DbConnection &connection)
{
    if (connection.isOpen())
        connection.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(postgresSchema()));
}

// A value as the tests compare it: NULL, dates in ISO form, everything else as its text.
inline QString show(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

// Rows joined with ";" and fields with "|".
inline QString rows(Recordset &rs)
{
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < rs.fieldCount(); ++c)
            fields << show(rs.valueAt(r, c));
        out << fields.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char(';'));
}

// A test on the PostgreSQL test server in a schema of the process's own: skipped without a
// server; the connection is open in that schema when the test's own SetUp runs after this one.
class PostgresSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PostgresTestServer::available())
            GTEST_SKIP() << "no PostgreSQL server in the environment";
        connection.open(postgresTarget());
        enterOwnSchema(connection);
    }
    void TearDown() override
    {
        if (connection.isOpen())
            dropOwnSchema(connection);
    }
    DbConnection connection;
};

} // namespace dbtest
