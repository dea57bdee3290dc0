#pragma once
// Opens the Qt SQL connection named `connectionName` for a target, by its provider.
// Throws RunTimeError (E_FAIL with the provider's text) when the open fails or the provider
// does not exist on this platform.
#include "platform/db/connection_target.h"

#include <QSqlDatabase>

QSqlDatabase openProviderConnection(const ConnectionTarget &target, const QString &connectionName);

// The text of the failed open of an SQLite database whose file is not there (nothing is created).
inline QString msgArquivoDadosNaoEncontrado(const QString &arquivo)
{
    return QStringLiteral("Arquivo de dados não encontrado: \"%1\".").arg(arquivo);
}
// What a clerk reads when the database file cannot be written.
inline QString msgArquivoDadosSomenteLeitura(const QString &arquivo)
{
    return QStringLiteral("O arquivo de dados \"%1\" está somente para leitura: não é possível gravar nele.").arg(arquivo);
}
// ... when another program holds the database file.
inline QString msgArquivoDadosEmUso(const QString &arquivo)
{
    return QStringLiteral("O arquivo de dados \"%1\" está em uso por outro programa. Tente novamente.").arg(arquivo);
}
// ... when the database file was moved away or replaced while the program had it open.
inline QString msgArquivoDadosSubstituido(const QString &arquivo)
{
    return QStringLiteral("O arquivo de dados \"%1\" foi movido ou substituído enquanto estava aberto.").arg(arquivo);
}

// A value as it must stand inside an ODBC connection string so that it cannot add attributes.
QString odbcConnectionValue(const QString &value);

// A value of the ODBC data source `dsn` as its odbc.ini entry gives it (empty when absent).
QString odbcDataSourceValue(const QString &dsn, const char *key);
