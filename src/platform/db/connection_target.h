#pragma once
// What a connection is opened with: the provider named by the connection string and the entry's
// own values. The connection string itself is only ever shown, never parsed back.
#include <QString>

enum class DbProvider {
    SqlOleDb,   // SQL Server native provider: FreeTDS through ODBC here
    MsDaSql,    // an ODBC data source named by the database value
    Jet,        // Access files: no provider on this platform
    OraOleDb,   // Oracle native provider: none on this platform
    Sqlite,     // the embedded suite database file
};

struct ConnectionTarget {
    DbProvider provider = DbProvider::Sqlite;
    QString kind;              // database kind in upper case ("SQL SERVER", "POSTGRESQL", "SQLITE", ...)
    QString server;
    QString database;          // database name, data-source name or file
    QString user;
    QString password;
    bool integratedSecurity = false;
    QString applicationName;
    // Seconds an open through ODBC waits for the server before it fails; 0 leaves the driver's
    // own wait (none, for some).
    int loginTimeout = 0;
};
