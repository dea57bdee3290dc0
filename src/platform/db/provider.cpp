#include "platform/db/provider.h"

#include "platform/core/run_time_error.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <sqlite3.h>
#include <odbcinst.h>

namespace {
const QString kProviderSource = QStringLiteral("Provedor de dados");

// A value inside an ODBC connection string: braced when it holds a character that would
// otherwise end or change the attribute, with a closing brace doubled.
QString odbcValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && !value.contains(QLatin1Char('=')) && value.trimmed() == value)
        return value;
    QString escaped = value;
    escaped.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

[[noreturn]] void failOpen(const QString &text, const QString &message = QString())
{
    throw RunTimeError(RunTimeErrorNumber::Fail, kProviderSource, text, message);
}

// An SQLite database opened for reading only (the file or its folder refuses writes): the
// program writes at every start, so the open fails at once, naming the file, rather than every
// statement that writes.
bool sqliteReadOnly(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    return connection && sqlite3_db_readonly(connection, "main") == 1;
}

QString driverErrorText(const QSqlDatabase &db)
{
    const QSqlError error = db.lastError();
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}
} // namespace

QString msgServidorRecusou(const QString &driverText)
{
    const auto says = [&driverText](const char *words) {
        return driverText.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // PostgreSQL (53300, and the slots it keeps for its administrators) and SQL Server.
    if (says("too many clients") || says("remaining connection slots") || says("too many connections")
        || says("maximum number of connections"))
        return msgServidorSemConexoesLivres();
    // PostgreSQL 57P03 and 57P01 at the open.
    if (says("is starting up") || says("is shutting down") || says("in recovery mode")
        || says("not yet accepting connections") || says("not accepting connections"))
        return msgServidorIniciando();
    return msgServidorNaoConecta();
}

QString odbcDataSourceValue(const QString &dsn, const char *key)
{
    char value[1024] = {0};
    const QByteArray name = dsn.toUtf8();
    SQLGetPrivateProfileString(name.constData(), key, "", value, int(sizeof value), "odbc.ini");
    return QString::fromUtf8(value).trimmed();
}

QString odbcConnectionValue(const QString &value)
{
    return odbcValue(value);
}

QSqlDatabase openProviderConnection(const ConnectionTarget &target, const QString &connectionName)
{
    QSqlDatabase db;
    switch (target.provider) {
    case DbProvider::Sqlite:
        // Opening must not create an empty database where the file is missing: the file is
        // looked for first, and opened through its URI in mode "rw", which never creates it.
        if (!QFileInfo(target.database).isFile())
            failOpen(msgArquivoDadosNaoEncontrado(target.database), msgArquivoDadosNaoEncontrado(target.database));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(target.database).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        break;
    case DbProvider::MsDaSql:
        // An ODBC data source: Qt prepends "DSN=" to a bare name; user and password travel apart.
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        db.setDatabaseName(target.database);
        if (!target.user.isEmpty())
            db.setUserName(target.user);
        if (!target.password.isEmpty())
            db.setPassword(target.password);
        break;
    case DbProvider::SqlOleDb: {
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        QString text = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;DATABASE=%2;")
                           .arg(odbcValue(target.server), odbcValue(target.database));
        if (target.integratedSecurity)
            text += QStringLiteral("Trusted_Connection=Yes;");
        else
            text += QStringLiteral("UID=%1;PWD=%2;").arg(odbcValue(target.user), odbcValue(target.password));
        if (!target.applicationName.isEmpty())
            text += QStringLiteral("APP=%1;").arg(odbcValue(target.applicationName));
        db.setDatabaseName(text);
        break;
    }
    case DbProvider::Jet:
        failOpen(QStringLiteral("O provedor de banco de dados Access (Jet) não existe nesta plataforma."));
    case DbProvider::OraOleDb:
        failOpen(QStringLiteral("O provedor nativo Oracle não existe nesta plataforma; "
                                "use uma fonte de dados ODBC (Conexao diferente de 0)."));
    }
    if (target.loginTimeout > 0 && target.provider != DbProvider::Sqlite)
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(target.loginTimeout));
    if (!db.open()) {
        const QString text = driverErrorText(db);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        failOpen(text.isEmpty() ? QStringLiteral("Falha ao abrir a conexão.") : text,
                 target.provider == DbProvider::Sqlite ? QString() : msgServidorRecusou(text));
    }
    if (target.provider == DbProvider::Sqlite && sqliteReadOnly(db)) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        failOpen(QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY)),
                 msgArquivoDadosNaoAbreSomenteLeitura(target.database));
    }
    return db;
}
