#pragma once
// Large PostgreSQL results read as one COPY stream on a second session of the same login: the
// server writes the rows' text as it produces them and the client splits and converts them while
// they come, without the ODBC driver's copy and conversion of every value. The values take the
// forms the driver's road gives (decimal text as ten-thousandths where it fits, dates, texts as
// UTF-8), into columns whose names and kinds the caller has from the driver's own description.
//
// The second session knows nothing of the program connection's transaction or temporary
// tables: callers send through it only plain reads made outside a transaction (DbConnection's
// bulk reads), with the program connection's settings copied to it before each read.
#include "platform/db/db_types.h"
#include "platform/db/recordset.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <vector>

struct PgLogin {
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
    QString sslMode;
};

class PgCopySession {
public:
    PgCopySession() = default;
    ~PgCopySession();
    PgCopySession(const PgCopySession &) = delete;
    PgCopySession &operator=(const PgCopySession &) = delete;

    // Opens the session; false (and why in `message`) when the server refuses it.
    bool open(const PgLogin &login, QString &message);
    void close();
    bool isOpen() const;

    // Gives this server connection these settings (name, value), as the program's connection has
    // them; settings given before and not named now go back to their defaults. False when one
    // cannot be set.
    bool useSettings(const QList<QPair<QString, QString>> &settings);

    struct Result {
        enum Status {
            Done,       // every row read into the columns
            NotSuited,  // the statement or one of its values is not for this road: nothing kept
            Failed      // the server or the link failed; state and message say why
        };
        Status status = Done;
        int rows = 0;
        QString sqlState;
        QString message;
    };
    // Reads every row of `statement` into `data` (one entry per column of `columns`, empty on
    // entry). The statement's result must have the columns' count and kinds the server's types
    // give; anything else is NotSuited before a row is read. After NotSuited or Failed `data`
    // holds part of the rows: the caller starts again on its other road.
    Result read(const QString &statement, const QList<DbColumn> &columns, std::vector<RecordsetColumn> &data);

    // A statement that runs many times with whole numbers (or NULL) in its `wholeNumbers`
    // markers ($1, $2, ...), prepared on this server connection as `name` when its result has the
    // columns' count and kinds; false (nothing kept) otherwise.
    bool prepare(const QString &name, const QString &statement, int wholeNumbers, const QList<DbColumn> &columns);
    bool isPrepared(const QString &name) const;
    // Runs the prepared statement `name` with these values into `data` (its columns, replaced).
    // NotSuited leaves the call to the driver; Failed says why.
    Result execute(const QString &name, const QList<std::optional<qint64>> &values, std::vector<RecordsetColumn> &data);

private:
    void *mConnection = nullptr; // PGconn
    QHash<QString, QString> mSettings;
    QHash<QString, QList<DbColumn>> mPrepared; // by name: the columns of its result
};

// Whether DbConnection's bulk reads may take the COPY road (on by default). Off, they read through
// the driver: the tests compare the two roads.
bool pgCopyReadsEnabled();
void setPgCopyReadsEnabled(bool enabled);
