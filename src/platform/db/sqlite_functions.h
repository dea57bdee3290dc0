#pragma once
// Scalar functions that SQLite lacks and the suite's statements call (the suite database defines
// them on its other back ends). Each registered function is installed on every SQLite connection
// when it opens. Names are compared without regard to case; a leading "dbo." is dropped from
// calls by the dialect rewriting.
#include <QSqlDatabase>
#include <QVariantList>
#include <functional>

using SqliteScalarFunction = std::function<QVariant(const QVariantList &arguments)>;

// `argumentCount` -1 accepts any number of arguments.
void registerSqliteFunction(const QString &name, int argumentCount, SqliteScalarFunction function);

// Installs the registered functions on an open SQLite connection.
void installSqliteFunctions(const QSqlDatabase &db);
