#include "platform/db/provider.h"

#include "platform/core/run_time_error.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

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

[[noreturn]] void failOpen(const QString &text)
{
    throw RunTimeError(RunTimeErrorNumber::Fail, kProviderSource, text);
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
            failOpen(msgArquivoDadosNaoEncontrado(target.database));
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
    if (!db.open()) {
        const QString text = driverErrorText(db);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        failOpen(text.isEmpty() ? QStringLiteral("Falha ao abrir a conexão.") : text);
    }
    return db;
}
