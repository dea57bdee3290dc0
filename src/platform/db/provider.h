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
// ... when the database file cannot be opened because it refuses writes (the program writes to
// it from its start on).
inline QString msgArquivoDadosNaoAbreSomenteLeitura(const QString &arquivo)
{
    return QStringLiteral("Não foi possível abrir o arquivo de dados \"%1\": ele está somente para leitura e o "
                          "sistema precisa gravar nele. Libere a gravação do arquivo e tente novamente.")
        .arg(arquivo);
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

// ... when the database server cannot be reached or refuses the connection.
inline QString msgServidorNaoConecta()
{
    return QStringLiteral("Não foi possível conectar ao servidor de banco de dados: ele não responde ou recusou a "
                          "conexão.");
}
// ... when the server refuses the connection because every connection it accepts is in use.
inline QString msgServidorSemConexoesLivres()
{
    return QStringLiteral("O servidor de banco de dados recusou a conexão: todas as conexões que ele aceita estão em "
                          "uso. Tente novamente mais tarde.");
}
// ... when the server refuses the connection because it is starting, stopping or recovering.
inline QString msgServidorIniciando()
{
    return QStringLiteral("O servidor de banco de dados está sendo iniciado ou encerrado e ainda não aceita conexões. "
                          "Tente novamente em instantes.");
}
// What a clerk reads of a server's refused open, by the driver's text: every connection in use,
// the server starting or stopping, else that it does not answer or refused.
QString msgServidorRecusou(const QString &driverText);
// ... when the link to the database server was lost (the server stopped or cannot be reached).
inline QString msgConexaoServidorPerdida()
{
    return QStringLiteral("A conexão com o servidor de banco de dados foi perdida: o servidor não responde.");
}

// A value as it must stand inside an ODBC connection string so that it cannot add attributes.
QString odbcConnectionValue(const QString &value);

// A value of the ODBC data source `dsn` as its odbc.ini entry gives it (empty when absent).
QString odbcDataSourceValue(const QString &dsn, const char *key);
