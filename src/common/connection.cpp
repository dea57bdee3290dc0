#include "common/connection.h"

// Placeholder until the connection routine is written.
bool ConectaBanco(DbConnection &) { return false; }
QString LeIni(const QString &, const QString &, const QString &) { return {}; }
void GravaIni(const QString &, const QString &, const QString &, const QString &) {}
QString BuscaDiretorioWindows() { return {}; }
QString Criptografa(const QString &texto) { return texto; }
QString Descriptografa(const QString &texto) { return texto; }
