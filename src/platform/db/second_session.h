#pragma once
// The second session of a PostgreSQL connection's bulk reads (DbConnection::setBulkReads): a
// session of the same login, whose login starts aside when bulk reads are turned on (else at the
// first bulk read), through which the plain reads fetch
// their rows as one COPY stream (pg_copy_read.h), with the first session's settings copied to it.
// It also keeps track of whether the first session may hold something of its own that a second
// one lacks: from the first statement the guard cannot tell harmless from its text on (see
// sessionUseOf), every read stays on the first session until it is opened again. Whatever this
// road cannot read goes through the driver as before: each read here says whether it took the
// statement.
#include "platform/db/db_types.h"
#include "platform/db/pg_copy_read.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_dialect.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <future>
#include <memory>
#include <optional>
#include <vector>

class DbConnection;

// What a PostgreSQL statement does to its session, as far as its text tells.
enum class SessionUse {
    Free,        // leaves nothing of its own in the session; as a plain read it may go to a second session
    ThisSession, // leaves nothing, but answers for the session that runs it (its process, the last
                 // values its sequences gave): read on this session
    Binds,       // may leave something a second session lacks: later reads stay on this session
};

// Read as the server reads the text (comments, quotes, dollar quotes, names with Unicode escapes):
// Free only for statements of the kinds the guard knows, whole, calling only functions it knows.
//   - reads and writes (SELECT, WITH, VALUES, TABLE, INSERT, UPDATE, DELETE, MERGE, TRUNCATE,
//     LOCK, ANALYZE), a transaction's ends and savepoints, CREATE of a table, index or view and
//     DROP of one; a temporary table only when it is one of the connection's "#..." tables;
//   - SET of a setting the copy of the settings carries: not of a dotted (custom) name, ROLE or
//     SESSION AUTHORIZATION (SET LOCAL ends with its transaction, whose reads stay here anyway),
//     nor of standard_conforming_strings, which changes how the guard reads later texts;
//   - calls of the server's functions that change nothing and answer the same on any session, and
//     of the suite's own (pg_backend_pid, currval and their like: ThisSession);
//   - a procedure call of the suite's procedures; a PREPARE as its statement (its EXECUTE binds,
//     but for one whose PREPARE the connection noted, see noteStatement).
// Everything else binds: DO blocks, EXECUTE, CALL, PREPARE, EXPLAIN, CREATE FUNCTION, a function
// it does not know (one that wraps set_config, say), a name in pg_temp or in a schema other than
// pg_catalog and dbo, a text whose quote or comment is left open.
SessionUse sessionUseOf(const SqlStatement &statement);

class SecondSession {
public:
    // `first`: the connection whose reads come here (its target, dialect, transaction and
    // session are asked at each read).
    explicit SecondSession(const DbConnection &first) : mFirst(first) {}
    ~SecondSession();
    SecondSession(const SecondSession &) = delete;
    SecondSession &operator=(const SecondSession &) = delete;

    // Bulk reads on or off; turning them on starts a stretch, whose first read copies the
    // settings again for the prepared statements. Turning them on with no second session yet
    // starts its login on a thread of its own, while the first read describes its columns on the
    // first session.
    void setBulkReads(bool bulk);
    bool bulkReads() const { return mBulkReads; }
    // Whether the first session made something of its own that a second session lacks.
    bool sessionBound() const { return mSessionBound; }
    // Rows read through the COPY road since the connection was made.
    qint64 rowsRead() const { return mRowsRead; }

    // The first session was opened: it holds nothing of its own yet.
    void firstOpened()
    {
        mSessionBound = false;
        mPreparedUses.clear();
    }
    // The first session was closed: this one goes with it, and its login is tried again at the
    // next bulk read.
    void firstClosed();
    // `statement` is about to run on the first session: from one that may leave something of its
    // own in it on, reads stay there. A PREPARE that does not is remembered by its name, so that
    // its EXECUTE is told as harmless as it was.
    void noteStatement(const SqlStatement &statement);

    // Whether `statement` may be read here: bulk reads on, PostgreSQL, outside a transaction, a
    // plain read (a SELECT without "?" markers, row limit, locking clause or temporary table) that
    // the guard tells free (sessionUseOf) of a session that holds nothing of its own, and a second
    // session that can be had.
    bool mayRead(const SqlStatement &statement, int maxRows) const;

    struct Read {
        enum Status {
            Done,          // every row read into `columns` and `data`
            LeftToDriver,  // nothing kept: the statement goes through the driver
            TimedOut       // the command time-out ended it; `sqlState` and `message` say so
        };
        Status status = LeftToDriver;
        QString sqlState;
        QString message;
        QList<DbColumn> columns;
        std::vector<RecordsetColumn> data;
    };
    // Reads `text` (which mayRead allowed) into columns as the driver describes them, with the
    // first session's settings copied again.
    Read read(const QString &text, const QList<DbColumn> &columns);
    // openPreparedRecordset's statement `key` with its whole numbers, once prepare() kept it.
    Read readPrepared(const QString &key, const QVariantList &parameters);
    // Prepares openPreparedRecordset's statement `key` (its text `text`, `wholeNumbers` markers)
    // once the driver has run it, `firstColumns` its result's columns then; a statement that
    // cannot be prepared here stays with the driver.
    void prepare(const QString &key, const QString &text, int wholeNumbers, const QList<DbColumn> &firstColumns);

private:
    // The second session open, with the first session's settings (copied again when
    // `freshSettings`, else once a stretch of bulk reads); false when bulk reads go through the
    // driver now.
    bool ready(bool freshSettings);
    // The login of the second session as the first session's reports it; false when it cannot be
    // had (another provider, a connection string, a data source that converts line ends).
    bool login(PgLogin &login) const;
    // The second session open: the login started ahead of it taken, else one made here.
    bool open();
    // Starts the login aside when a bulk read may come and no session is open or on its way.
    void startLogin();
    void drop();
    // sessionUseOf, read once for the statement noted and then read.
    SessionUse useOf(const SqlStatement &statement) const;
    // The outcome of a read here; a failed session is dropped (opened again at the next bulk read).
    Read took(const PgCopySession::Result &result, const QList<DbColumn> &columns, std::vector<RecordsetColumn> &data);

    const DbConnection &mFirst;
    bool mBulkReads = false;
    bool mSessionBound = false; // the first session may hold something of its own (SessionUse::Binds)
    mutable QString mLastText;  // the last statement's text read by useOf, and what it does
    mutable std::optional<SessionUse> mLastUse;
    QHash<QString, SessionUse> mPreparedUses; // what the statements prepared on the first session do, by name
    std::unique_ptr<PgCopySession> mCopy; // open once the first bulk read wanted it
    // The login started when bulk reads were turned on (empty when none is on its way); its
    // thread ends when the session is open or refused, and dropping the future waits for it.
    std::future<std::unique_ptr<PgCopySession>> mLogin;
    bool mRefused = false;                // its login failed: bulk reads go through the driver
    qint64 mRowsRead = 0;
    quint64 mBulkStretch = 0;  // counts the stretches of bulk reads
    quint64 mSynced = 0;       // the stretch whose settings the second session has
    struct Prepared {
        QString name;           // empty: the statement stays with the driver
        QList<DbColumn> columns;
    };
    QHash<QString, Prepared> mPrepared; // openPreparedRecordset's statements by key
};
