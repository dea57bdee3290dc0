#pragma once
// The configuration file VELMO2.INI and the main database connection: the entry chosen from the
// file's "Banco de Dados" section, its credentials kept scrambled in the file, the connection
// string of the configured kind and the SQL dialect values the date literals use.
#include "platform/db/db_connection.h"

#include <QString>
#include <optional>

// Opens `conexao` from the configuration file when it is closed; true when it is open, was opened,
// or the user chose the connection parameters after an error; false for an unknown kind or a
// cancelled error.
bool ConectaBanco(DbConnection &conexao);

// The message of a configuration file that is there but cannot be read as one (it holds no
// "Banco de Dados" section), naming the file as on this machine.
QString msgConfiguracaoIlegivel(const QString &arquivo);
// The message of a configuration file that is there but that the program's user cannot read (it
// refuses reading to that user, or is no file), naming the file as on this machine.
QString msgConfiguracaoSemLeitura(const QString &arquivo);

QString LeIni(const QString &secao, const QString &chave, const QString &arquivo);
// Writes one key, creating the file, section or key as needed. False when the file cannot be written.
bool GravaIni(const QString &secao, const QString &chave, const QString &valor, const QString &arquivo);
QString BuscaDiretorioWindows();

// The suite's reversible credential scrambler: each character's ANSI code is shifted by an offset
// that depends on its position in a cycle of six steps. The result has the text's length and
// unscrambles to it for every character of the code page; where a shifted code would leave 0..255
// or land on "×" or a line break, the character takes a code of its own that no other character
// takes at that step. A character of none of the code page's codes is left out.
QString Criptografa(const QString &texto);
QString Descriptografa(const QString &texto);

// What a database kind and an entry's values make of a connection: the connection string as the
// program shows it, what the provider layer opens, and the date delimiter and pattern. Empty for
// a kind the program does not know. `tipoBanco` is compared without regard to case.
struct ConnectionPlan {
    QString stringConexao;
    ConnectionTarget target;
    QString delimitadorData;
    QString formatoData;
};
std::optional<ConnectionPlan> planConnection(const QString &tipoBanco, const QString &servidor,
                                             const QString &bancoDados, const QString &usuario,
                                             const QString &senha, qint16 tipoConexao, qint16 autenticaWindows);
