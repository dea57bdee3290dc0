#pragma once
// What kind of failure a provider error stands for, as far as callers act on it: a key that
// another row already holds, or a wait for another session's lock that ran out. Read from the
// five-character state where the driver gives one, else from the back end's own code or text.
#include "platform/db/db_types.h"

#include <QList>

class RunTimeError;

// A unique key or primary key already held by another row (PostgreSQL 23505, SQLite "UNIQUE
// constraint failed", SQL Server 2627/2601).
bool isUniqueViolation(const DbError &error);

// A statement that gave up waiting for a lock another session holds, or was chosen to end a
// deadlock (PostgreSQL 55P03, 40P01, 40001; SQLite busy or locked; SQL Server 1222, 1205). Trying
// again later may succeed.
bool isLockWaitFailure(const DbError &error);

// The provider error behind a raised error: the connection's listed error when it is the same
// failure, else one made of the raised error's number and text.
DbError providerErrorOf(const RunTimeError &raised, const QList<DbError> &listed);
