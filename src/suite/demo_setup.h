#pragma once
// First-run preparation of the embedded demo: a configuration file naming the demo database
// (kind "SQLITE") when there is none yet, and the demo database itself when it is missing.
#include <QString>

QString demoDatabasePath();
// Creates the demo suite database at `path` (schema and demo chain). Returns false with a message
// in `error` when it cannot.
bool createDemoDatabase(const QString &path, QString *error);
// Writes the configuration file and creates the demo database where they are missing.
bool prepareDemo(QString *error);
