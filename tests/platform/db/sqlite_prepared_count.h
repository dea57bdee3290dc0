#pragma once
// The statements SQLite holds prepared on a connection, for the tests of what it keeps prepared.
#include "platform/db/db_connection.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace dbtest {

inline int sqlitePreparedCount(DbConnection &connection)
{
    auto *db = *static_cast<sqlite3 **>(connection.database().driver()->handle().data());
    int count = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        ++count;
    return count;
}

} // namespace dbtest
