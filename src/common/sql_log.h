#pragma once
// The optional daily log of the statements run by the SQL routines, switched by the key
// "Gerar Log Consulta" of "Outros Parametros" in the configuration file.
#include <QDate>
#include <QString>

// Appends one entry for `texto` when the log is on; failures show a message and are passed over.
void GravaLog(const QString &texto);
// Creates the program's Logs folder when it is missing.
void CriaPastaLogs();

// The log folder and the file of a given day (for tests and the error-report mail).
QString sqlLogFolder();
QString sqlLogFile(const QDate &day);
