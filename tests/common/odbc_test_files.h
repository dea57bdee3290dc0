#pragma once
// ODBC registration files of a test's own: a user file (ODBCINI) and a system folder (ODBCSYSINI)
// holding odbcinst.ini, which lists the PostgreSQL driver by the library the machine registers,
// and odbc.ini. The previous variables come back when the object goes. The driver manager reads
// where the system folder is once per process, so the folder is one per process and emptied for
// each object.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class OdbcTestFiles {
public:
    OdbcTestFiles() : mOldUser(qgetenv("ODBCINI")), mOldSystem(qgetenv("ODBCSYSINI"))
    {
        QDir(systemFolder()).mkpath(QStringLiteral("."));
        write(userFile(), QByteArray());
        write(systemFolder() + QStringLiteral("/odbc.ini"), QByteArray());
        write(systemFolder() + QStringLiteral("/odbcinst.ini"),
              QByteArrayLiteral("[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode version)\nDriver=") +
                  machineDriverLibrary() + QByteArrayLiteral("\n\n"));
        qputenv("ODBCINI", userFile().toLocal8Bit());
        qputenv("ODBCSYSINI", systemFolder().toLocal8Bit());
    }
    ~OdbcTestFiles()
    {
        restore("ODBCINI", mOldUser);
        restore("ODBCSYSINI", mOldSystem);
    }

    QString userFile() const { return mDir.path() + QStringLiteral("/odbc.ini"); }
    static QString systemFolder()
    {
        static QTemporaryDir dir;
        return dir.path() + QStringLiteral("/system");
    }

    // A PostgreSQL data source for the user or for the machine.
    void addPostgres(bool forUser, const QString &name, const QString &host, int port, const QString &database,
                     const QString &user, const QString &password)
    {
        const QString text = QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\n"
                                            "Username=%5\nPassword=%6\nProtocol=7.4-2\nUseServerSidePrepare=1\nUseDeclareFetch=1\nFetch=4096\n"
                                            "BoolsAsChar=0\nTextAsLongVarchar=1\nUnknownsAsLongVarchar=0\n\n")
                                 .arg(name, host)
                                 .arg(port)
                                 .arg(database, user, password);
        append(forUser ? userFile() : systemFolder() + QStringLiteral("/odbc.ini"), text.toUtf8());
    }

    // The library the machine's driver list gives for "PostgreSQL Unicode".
    static QByteArray machineDriverLibrary()
    {
        QFile file(QStringLiteral("/etc/odbcinst.ini"));
        QByteArray driver = QByteArrayLiteral("psqlodbcw.so");
        if (!file.open(QIODevice::ReadOnly))
            return driver;
        bool inSection = false;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('['))
                inSection = line == "[PostgreSQL Unicode]";
            else if (inSection && line.startsWith("Driver") && line.contains('='))
                driver = line.mid(line.indexOf('=') + 1).trimmed();
        }
        return driver;
    }

private:
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    static void append(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::Append))
            file.write(bytes);
    }
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir mDir;
    QByteArray mOldUser;
    QByteArray mOldSystem;
};
