#pragma once
// The program's database connection with the semantics its callers rely on: open state, a command
// time-out in seconds (0 = none), the cursor location, and the one Qt SQL connection underneath.
#include "platform/db/connection_target.h"

#include <QSqlDatabase>
#include <QString>

class DbConnection {
public:
    enum class CursorLocation { Server = 2, Client = 3 };

    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Opens through the target's provider; throws RunTimeError when it cannot.
    void open(const ConnectionTarget &target);
    void close();
    bool isOpen() const;

    int commandTimeout() const { return mCommandTimeout; }
    void setCommandTimeout(int seconds) { mCommandTimeout = seconds; }
    CursorLocation cursorLocation() const { return mCursorLocation; }
    void setCursorLocation(CursorLocation location) { mCursorLocation = location; }

    const ConnectionTarget &target() const { return mTarget; }
    QSqlDatabase database() const;
    QString connectionName() const { return mName; }

private:
    QString mName;
    ConnectionTarget mTarget;
    int mCommandTimeout = 30;
    CursorLocation mCursorLocation = CursorLocation::Server;
};
