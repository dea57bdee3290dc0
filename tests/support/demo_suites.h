#pragma once
// Demo suite databases shared by the tests of a program: an SQLite file built once and copied by
// each test, and a schema of the PostgreSQL test database built once and dropped at the end.
#include "suite/demo_generator.h"

#include <QString>

// The path of an SQLite demo suite built once per program for `tag` (the options of the first
// call for that tag count); empty, after a test failure, when it cannot be built.
QString demoSuiteTemplate(const QString &tag, const DemoOptions &options);

// Builds the demo suite in `schema` of the PostgreSQL test database, once per program and schema.
bool prepareDemoSchema(const QString &schema, const DemoOptions &options, QString *error);

// Drops `schema` of the PostgreSQL test database.
void dropTestSchema(const QString &schema);
