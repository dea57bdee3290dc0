#pragma once
// The configuration file VELMO2.INI and the main database connection.
#include "platform/db/db_connection.h"

#include <QString>

bool ConectaBanco(DbConnection &conexao);
QString LeIni(const QString &secao, const QString &chave, const QString &arquivo);
void GravaIni(const QString &secao, const QString &chave, const QString &valor, const QString &arquivo);
QString BuscaDiretorioWindows();
QString Criptografa(const QString &texto);
QString Descriptografa(const QString &texto);
