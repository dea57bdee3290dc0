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

// A value as it must stand inside an ODBC connection string so that it cannot add attributes.
QString odbcConnectionValue(const QString &value);
