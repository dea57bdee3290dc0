/*
 * Reads a PostgreSQL result as one COPY TO STDOUT text stream on a libpq session of its own, or
 * runs prepared statements with bigint parameters there, turning each field's text into a
 * RecordsetColumn value. read prepares the statement unnamed to learn its column types and maps
 * each type to a Kind through kindOfType and readersOf; only then does it start the COPY. A
 * RowQueue thread receives the raw rows in batches while the calling thread splits them at tabs,
 * unescapes them and converts them through appendValue. Any type or field this road cannot read
 * gives NotSuited, so the caller can use the driver instead. Settings and prepared names live only
 * on the server session, so close forgets both.
 */
#include "platform/db/pg_copy_read.h"

#include "platform/db/decimal_units.h"
#include "platform/text/wall_clock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstring>
#include <libpq-fe.h>

namespace {

// The switch behind pgCopyReadsEnabled: a plain flag, read and written without a lock.
bool gCopyReads = true;

// How a column's text becomes its value (the kinds of the driver's block road).
enum class Kind { Integer, Decimal, Date, DateTime, Time, Text };

// The server's types this road reads, and the kind of each; every other type leaves the
// statement to the driver.
bool kindOfType(Oid type, DbType &dbType, Kind &kind)
{
    // Both outputs are written only on a match; on false the caller's dbType and kind keep what
    // they held.
    switch (type) {
    case 20:   // int8
    case 21:   // int2
    case 23:   // int4
        dbType = DbType::Integer;
        kind = Kind::Integer;
        return true;
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        dbType = DbType::Decimal;
        kind = Kind::Decimal;
        return true;
    case 1082: // date
        dbType = DbType::Date;
        kind = Kind::Date;
        return true;
    case 1114: // timestamp without time zone
        dbType = DbType::DateTime;
        kind = Kind::DateTime;
        return true;
    case 1083: // time without time zone
        dbType = DbType::Time;
        kind = Kind::Time;
        return true;
    case 25:   // text
    case 1042: // char(n)
    case 1043: // varchar
        dbType = DbType::Text;
        kind = Kind::Text;
        return true;
    default:
        return false;
    }
}

// Conversion state for one column. last and hasLast let a date, timestamp or time text equal to
// the one just appended be stored as a repeat instead of a new value.
struct ColumnReader {
    Kind kind = Kind::Text;
    QByteArray last; // the last date or time text appended (dates come in runs)
    bool hasLast = false;
};

bool digitsAt(const char *text, int count, int &value)
{
    // Takes exactly count ASCII digits with no sign. value holds a partial number when a non-digit
    // stops it, so callers use it only on true.
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "yyyy-mm-dd" (the ISO style the session writes dates in); no other form.
bool dateOf(const char *text, size_t size, QDate &date)
{
    // The fixed positions need exactly ten characters. QDate's isValid then rejects a day or month
    // out of range, such as the 30th of February.
    int y = 0, m = 0, d = 0;
    if (size != 10 || text[4] != '-' || text[7] != '-' || !digitsAt(text, 4, y) || !digitsAt(text + 5, 2, m)
        || !digitsAt(text + 8, 2, d))
        return false;
    date = QDate(y, m, d);
    return date.isValid();
}

// "hh:mm:ss" with an optional fraction; the milliseconds of the fraction (cut, not rounded).
bool timeOf(const char *text, size_t size, int &hour, int &minute, int &second, int &milliseconds)
{
    // Hours, minutes and seconds are range-checked here, so a text such as 24:00:00 gives false.
    if (size < 8 || text[2] != ':' || text[5] != ':' || !digitsAt(text, 2, hour) || !digitsAt(text + 3, 2, minute)
        || !digitsAt(text + 6, 2, second) || hour > 23 || minute > 59 || second > 59)
        return false;
    milliseconds = 0;
    if (size == 8)
        return true;
    // A fraction needs a dot and one to six digits. Size 9 is a bare dot, and a size above 15
    // means more than six digits.
    if (text[8] != '.' || size > 15 || size == 9)
        return false;
    // The digits are weighted 100, 10, 1 and then 0, since integer division brings scale to zero.
    // So .789123 gives 789 milliseconds and .5 gives 500.
    int scale = 100;
    for (size_t i = 9; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        milliseconds += (text[i] - '0') * scale;
        scale /= 10;
    }
    return true;
}

bool integerOf(const char *text, size_t size, qint64 &value)
{
    size_t i = 0;
    const bool negative = size > 0 && text[0] == '-';
    if (negative)
        ++i;
    // An empty text, a lone minus sign or more than 19 digits is refused. Any 19 digits fit in
    // quint64, so magnitude cannot wrap before the range check.
    if (i == size || size - i > 19)
        return false;
    quint64 magnitude = 0;
    for (; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + quint64(text[i] - '0');
    }
    // The negative side allows one more than the positive. -9223372036854775808 has magnitude
    // 2^63, and the two's-complement negation below turns it into the lowest qint64.
    if (magnitude > (negative ? quint64(1) << 63 : (quint64(1) << 63) - 1))
        return false;
    value = negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
    return true;
}

// A field of COPY's text form without its escapes, into `out`.
void unescape(const char *text, size_t size, QByteArray &out)
{
    // out is reused across fields, so it is emptied first.
    out.resize(0);
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        // A backslash that ends the field is kept as written.
        if (c != '\\' || i + 1 == size) {
            out.append(c);
            continue;
        }
        const char e = text[++i];
        switch (e) {
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'v': out.append('\v'); break;
        case 'x': {
            int value = 0, digits = 0;
            // Up to two hex digits may follow x; with none, the x alone is kept. The 0x20 bit maps
            // upper-case letters onto lower-case ones, so both cases read alike.
            while (digits < 2 && i + 1 < size && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                const char h = text[++i];
                value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            out.append(digits > 0 ? char(value) : 'x');
            break;
        }
        default:
            // One to three octal digits make one byte: 101 after a backslash gives 65. A backslash
            // before any other character yields that character, so a doubled backslash gives one.
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                for (int digits = 1; digits < 3 && i + 1 < size && text[i + 1] >= '0' && text[i + 1] <= '7'; ++digits)
                    value = value * 8 + (text[++i] - '0');
                out.append(char(value));
            } else {
                out.append(e);
            }
        }
    }
}

// Appends a value's text (NULL when `text` is null) to its column; false when the text is not
// one this road reads the way the driver would (the statement then goes to the driver).
bool appendValue(ColumnReader &reader, RecordsetColumn &values, const char *text, size_t size)
{
    // A NULL also clears the repeat memory, so a repeat never refers back across a NULL.
    if (!text) {
        values.appendNull();
        reader.hasLast = false;
        return true;
    }
    switch (reader.kind) {
    case Kind::Integer: {
        qint64 value = 0;
        if (!integerOf(text, size, value))
            return false;
        values.appendInteger(value);
        return true;
    }
    case Kind::Decimal: {
        // A decimal that DecimalUnits can hold as whole units goes in as money units. Any other
        // goes in as the text normalText makes of it, so a decimal never sends the statement to
        // the driver.
        qint64 units = 0;
        if (DecimalUnits::fromDecimalText(text, size, units))
            values.appendMoneyUnits(units);
        else
            values.appendVariant(QVariant(DecimalUnits::normalText(QString::fromLatin1(text, qsizetype(size)))));
        return true;
    }
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Time: {
        // A text byte-equal to this column's last date-like value skips parsing and is stored with
        // appendRepeat. Such columns often repeat one value in runs.
        if (reader.hasLast && size_t(reader.last.size()) == size && std::memcmp(reader.last.constData(), text, size) == 0) {
            values.appendRepeat();
            return true;
        }
        QVariant value;
        if (reader.kind == Kind::Date) {
            QDate date;
            if (!dateOf(text, size, date))
                return false;
            value = QVariant(date);
        } else if (reader.kind == Kind::DateTime) {
            QDate date;
            int h = 0, m = 0, s = 0, ms = 0;
            // A timestamp is a ten-character date, a space and a time, so it has at least 19
            // characters. Unlike the time kind below, its time keeps the milliseconds.
            if (size < 19 || text[10] != ' ' || !dateOf(text, 10, date) || !timeOf(text + 11, size - 11, h, m, s, ms))
                return false;
            value = QVariant(wallClock(date, QTime(h, m, s, ms)));
        } else {
            int h = 0, m = 0, s = 0, ms = 0;
            if (!timeOf(text, size, h, m, s, ms))
                return false;
            value = QVariant(QTime(h, m, s));
        }
        // A text becomes the one later repeats are compared with only after it has parsed.
        reader.last = QByteArray(text, qsizetype(size));
        reader.hasLast = true;
        values.appendVariant(value);
        return true;
    }
    case Kind::Text:
        // Texts arrive as UTF-8 because open sets client_encoding to UTF8. A column that keeps
        // UTF-8 stores the bytes without decoding them.
        if (values.keepsUtf8())
            values.appendUtf8(text, qsizetype(size));
        else
            values.appendText(QString::fromUtf8(text, qsizetype(size)));
        return true;
    }
    return false;
}

// Appends one field of a COPY row (its escapes, "\\N" for NULL) to its column.
bool appendField(ColumnReader &reader, RecordsetColumn &values, const char *text, size_t size, QByteArray &scratch)
{
    // COPY's text form writes NULL as exactly backslash-N. The size of two tells it apart from a
    // text that merely contains those characters.
    if (size == 2 && text[0] == '\\' && text[1] == 'N')
        return appendValue(reader, values, nullptr, 0);
    // Only fields that hold a backslash are copied into scratch; the others are converted straight
    // from the row's bytes.
    if (std::memchr(text, '\\', size)) {
        unescape(text, size, scratch);
        return appendValue(reader, values, scratch.constData(), size_t(scratch.size()));
    }
    return appendValue(reader, values, text, size);
}

// The readers of a described result whose columns are `columns`; false when a column's type is
// not one this road reads, or not of the column's kind.
bool readersOf(const PGresult *described, const QList<DbColumn> &columns, std::vector<ColumnReader> &readers)
{
    // readers is sized to columns before any check, so its count matches even when false is
    // returned.
    readers.assign(size_t(columns.size()), ColumnReader());
    // The counts are compared first, so the loop below asks PQftype only for fields that exist.
    if (PQnfields(described) != columns.size())
        return false;
    for (int i = 0; i < columns.size(); ++i) {
        DbType type = DbType::Unknown;
        // The type must be one that kindOfType knows, and the DbType it maps to must equal the
        // caller's column type. For example, a bigint field against a Text column is refused.
        if (!kindOfType(PQftype(described, i), type, readers[size_t(i)].kind) || type != columns[i].type)
            return false;
    }
    return true;
}

QString errorText(PGconn *connection, const PGresult *result)
{
    // The result's own message comes first. With no result, or an empty message, the connection's
    // last error is used.
    const char *text = result ? PQresultErrorMessage(result) : nullptr;
    if (!text || !*text)
        text = PQerrorMessage(connection);
    return QString::fromUtf8(text).trimmed();
}

QString stateOf(const PGresult *result)
{
    // Empty when there is no result or the server sent no SQLSTATE field.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QString::fromLatin1(state) : QString();
}

// One statement with its values as parameters; true when it ran.
bool runWith(PGconn *connection, const char *statement, const QList<QByteArray> &values)
{
    // The values go as text parameters, and the server infers their types. The pointers refer into
    // the caller's list, which outlives the call.
    std::vector<const char *> pointers;
    for (const QByteArray &value : values)
        pointers.push_back(value.constData());
    PGresult *result = PQexecParams(connection, statement, int(pointers.size()), nullptr, pointers.data(), nullptr,
                                    nullptr, 0);
    // Only the status is kept before the result is cleared. A statement that returns rows, as
    // SELECT set_config does, counts as success.
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Ends a COPY that is still sending: the server is asked to stop and what it sent is dropped.
void abandonCopy(PGconn *connection)
{
    // The cancel request travels over a link of its own; its error text is not used.
    if (PGcancel *cancel = PQgetCancel(connection)) {
        char error[256];
        PQcancel(cancel, error, int(sizeof error));
        PQfreeCancel(cancel);
    }
    char *row = nullptr;
    // Blocking reads (async 0) take the remaining rows until the stream ends or fails. Then each
    // pending result is drained, so the connection is ready for its next command.
    while (PQgetCopyData(connection, &row, 0) > 0)
        PQfreemem(row);
    while (PGresult *result = PQgetResult(connection))
        PQclear(result);
}

// The rows of a COPY in progress, received on a thread of their own in batches of a few
// thousand and handed to the reading thread; at most a few batches wait at once. The connection
// belongs to the receiving thread until finish() or abandon().
class RowQueue {
public:
    // A row as libpq returned it. bytes belong to the row until release hands them to PQfreemem.
    struct Row {
        char *bytes = nullptr;
        size_t size = 0;
    };

    // The thread starts in the body, after every member, the mutex and deque included, has been
    // built.
    explicit RowQueue(PGconn *connection) : mConnection(connection)
    {
        mThread = std::thread([this] { receive(); });
    }
    // Destruction abandons, so an early return from read stops the copy and frees every waiting
    // row. After finish the thread is already joined, and only the deque is cleared.
    ~RowQueue() { abandon(); }

    // The next batch (the one given before is released first); false when no rows are left.
    bool next(std::vector<Row> &batch)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // Waits until a batch is queued or the receiver has ended. Batches still queued are handed
        // out even after the end.
        mChanged.wait(lock, [&] { return !mBatches.empty() || mEnded; });
        if (mBatches.empty())
            return false;
        // The move replaces batch, so read releases the previous batch before asking again.
        batch = std::move(mBatches.front());
        mBatches.pop_front();
        // Wakes the receiver, which may be waiting for room in the queue.
        mChanged.notify_all();
        return true;
    }
    static void release(std::vector<Row> &batch)
    {
        for (const Row &row : batch)
            PQfreemem(row.bytes);
        batch.clear();
    }
    // Waits for the receiving thread to have read the end of the copy.
    void finish()
    {
        // Joins without stopping. The receiver returns only after queuing its last batch at the
        // stream's end; this thread then owns the connection again and can read the COPY's final
        // result.
        if (mThread.joinable())
            mThread.join();
    }
    // Stops the copy early: the server is asked to stop and what it sent is dropped.
    void abandon()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // The flag is set under the mutex, so a receiver waiting for room sees it when woken.
            mStop = true;
        }
        mChanged.notify_all();
        if (mThread.joinable())
            mThread.join();
        // Once the thread is joined, the receiver no longer touches the deque, so the batches left
        // unread are freed here.
        for (std::vector<Row> &batch : mBatches)
            release(batch);
        mBatches.clear();
    }

private:
    void receive()
    {
        // At most 8 full batches of 2048 rows wait at once, 16384 rows, besides the batch being
        // filled and the one being converted.
        constexpr size_t kBatchRows = 2048;
        constexpr size_t kWaitingBatches = 8;
        std::vector<Row> batch;
        batch.reserve(kBatchRows);
        bool stopped = false;
        for (;;) {
            char *bytes = nullptr;
            // In blocking mode PQgetCopyData returns a row's length, -1 at the stream's end or -2
            // on failure. Both negatives end the receiving alike; read learns of a failure from
            // the result it reads after finish.
            const int length = PQgetCopyData(mConnection, &bytes, 0);
            if (length >= 0)
                batch.push_back(Row{bytes, size_t(length)});
            // A batch is handed over when it is full or at the end, and the end may hand over a
            // partly filled one.
            if (length < 0 || batch.size() == kBatchRows) {
                std::unique_lock<std::mutex> lock(mMutex);
                // Waits for room in the queue or for a stop request.
                mChanged.wait(lock, [&] { return mBatches.size() < kWaitingBatches || mStop; });
                stopped = mStop;
                if (stopped)
                    break;
                // An empty last batch is not queued, so next never hands out an empty batch.
                if (!batch.empty())
                    mBatches.push_back(std::move(batch));
                batch = std::vector<Row>();
                batch.reserve(kBatchRows);
                // mEnded is set in the same locked step that queues the last batch, so next sees
                // the end only after every batch is queued.
                if (length < 0)
                    mEnded = true;
                mChanged.notify_all();
                if (length < 0)
                    return;
            }
        }
        // On a stop, the partly filled batch is freed and the server is asked to cancel. The rest
        // of the stream is drained on this thread, which still owns the connection; then mEnded
        // releases any waiting next.
        release(batch);
        abandonCopy(mConnection);
        std::lock_guard<std::mutex> lock(mMutex);
        mEnded = true;
        mChanged.notify_all();
    }

    PGconn *mConnection;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::vector<Row>> mBatches;
    bool mEnded = false;
    bool mStop = false;
    std::thread mThread;
};

} // namespace

PgCopySession::~PgCopySession()
{
    close();
}

bool PgCopySession::open(const PgLogin &login, QString &message)
{
    // An open session is closed first, so open can be called again to reconnect.
    close();
    const QByteArray host = login.host.toUtf8(), port = login.port.toUtf8(), database = login.database.toUtf8(),
                     user = login.user.toUtf8(), password = login.password.toUtf8(),
                     sslMode = login.sslMode.isEmpty() ? QByteArrayLiteral("prefer") : login.sslMode.toUtf8();
    // client_encoding is fixed at UTF8, so every text the server sends is UTF-8, as appendValue
    // assumes.
    const char *keywords[] = {"host", "port", "dbname", "user", "password", "sslmode", "connect_timeout",
                              "client_encoding", nullptr};
    const char *values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                            password.constData(), sslMode.constData(), "10", "UTF8", nullptr};
    // With expand_dbname 0 the database name is taken as a name only, never as a connection
    // string.
    PGconn *connection = PQconnectdbParams(keywords, values, 0);
    // PQconnectdbParams may return null when memory runs out. A connection object that failed is
    // still finished to free it.
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        message = connection ? QString::fromUtf8(PQerrorMessage(connection)).trimmed() : QString();
        if (connection)
            PQfinish(connection);
        return false;
    }
    mConnection = connection;
    return true;
}

void PgCopySession::close()
{
    if (mConnection)
        PQfinish(static_cast<PGconn *>(mConnection));
    mConnection = nullptr;
    // Settings and prepared statements belong to the server session, so they are forgotten with
    // it; a later open starts with neither.
    mSettings.clear();
    mPrepared.clear();
}

bool PgCopySession::isOpen() const
{
    // A connection object whose link has dropped counts as not open.
    return mConnection && PQstatus(static_cast<const PGconn *>(mConnection)) == CONNECTION_OK;
}

bool PgCopySession::useSettings(const QList<QPair<QString, QString>> &settings)
{
    PGconn *connection = static_cast<PGconn *>(mConnection);
    if (!connection)
        return false;
    QHash<QString, QString> wanted;
    for (const auto &setting : settings)
        wanted.insert(setting.first, setting.second);
    // First, each setting given before and absent now goes back to its reset value, read from
    // pg_settings.
    for (auto it = mSettings.cbegin(); it != mSettings.cend(); ++it) {
        if (wanted.contains(it.key()))
            continue;
        if (!runWith(connection, "SELECT set_config(name, reset_val, false) FROM pg_settings WHERE name = $1",
                     {it.key().toUtf8()})) {
            // A failure closes the session, which also forgets its settings, so they are never
            // left half known.
            close();
            return false;
        }
    }
    // Then each new or changed setting is set for the whole session (third argument false);
    // unchanged ones send nothing. With {A:1, B:2} held and {B:3, C:4} wanted, A is reset, and B
    // and C are set.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const auto had = mSettings.constFind(it.key());
        if (had != mSettings.cend() && had.value() == it.value())
            continue;
        if (!runWith(connection, "SELECT set_config($1, $2, false)", {it.key().toUtf8(), it.value().toUtf8()})) {
            close();
            return false;
        }
    }
    // The record is replaced only after every call has succeeded.
    mSettings = wanted;
    return true;
}

PgCopySession::Result PgCopySession::read(const QString &statement, const QList<DbColumn> &columns,
                                          std::vector<RecordsetColumn> &data)
{
    Result outcome;
    PGconn *connection = static_cast<PGconn *>(mConnection);
    // failed fills outcome and returns a copy of it. Some paths ignore the copy and return outcome
    // after clearing the result.
    auto failed = [&](const PGresult *result) {
        outcome.status = Result::Failed;
        outcome.sqlState = stateOf(result);
        outcome.message = errorText(connection, result);
        return outcome;
    };
    if (!connection) {
        outcome.status = Result::Failed;
        return outcome;
    }
    const QByteArray text = statement.toUtf8();

    // The result's columns as the server describes them, before a row is made.
    PGresult *prepared = PQprepare(connection, "", text.constData(), 0, nullptr);
    // The unnamed prepared statement is used; the next unnamed prepare on this session replaces
    // it.
    const bool parsed = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    if (!parsed) {
        // A statement the server refuses here is the driver's to run and report.
        const QString state = stateOf(prepared);
        PQclear(prepared);
        // If the link is lost, the refusal is a link failure and carries the connection's message.
        // Otherwise the statement goes back as NotSuited with the server's SQLSTATE.
        if (PQstatus(connection) != CONNECTION_OK)
            return failed(nullptr);
        outcome.status = Result::NotSuited;
        outcome.sqlState = state;
        return outcome;
    }
    PQclear(prepared);
    // Describing the prepared statement gives the result's field types without running it.
    PGresult *described = PQdescribePrepared(connection, "");
    if (PQresultStatus(described) != PGRES_COMMAND_OK) {
        failed(described);
        PQclear(described);
        return outcome;
    }
    std::vector<ColumnReader> readers;
    const bool suited = readersOf(described, columns, readers);
    PQclear(described);
    // Nothing has run yet, so NotSuited costs the caller no rows.
    if (!suited) {
        outcome.status = Result::NotSuited;
        return outcome;
    }

    // The newline before the closing parenthesis ends a trailing -- comment in the statement,
    // which would otherwise swallow the parenthesis.
    const QByteArray copy = QByteArrayLiteral("COPY (") + text + QByteArrayLiteral("\n) TO STDOUT");
    PGresult *started = PQexec(connection, copy.constData());
    if (PQresultStatus(started) != PGRES_COPY_OUT) {
        failed(started);
        PQclear(started);
        // Every remaining result is drained, so the connection is ready for its next command.
        while (PGresult *rest = PQgetResult(connection))
            PQclear(rest);
        return outcome;
    }
    PQclear(started);

    // The rows are received on a thread of their own, in batches, while this thread splits and
    // converts the batch before: the server's sending and the client's converting overlap.
    RowQueue queue(connection);
    QByteArray scratch;
    const size_t count = readers.size();
    bool good = true;
    for (std::vector<RowQueue::Row> batch; good && queue.next(batch);) {
        for (const RowQueue::Row &row : batch) {
            // A row: its fields split at tabs, the line's end dropped.
            size_t size = row.size;
            // COPY's text form ends each row with a newline, which is not part of the last field.
            if (size > 0 && row.bytes[size - 1] == '\n')
                --size;
            size_t start = 0;
            for (size_t c = 0; c < count && good; ++c) {
                // A tab inside a value arrives escaped as backslash-t, so every raw tab separates
                // fields.
                const char *tab = static_cast<const char *>(std::memchr(row.bytes + start, '\t', size - start));
                const size_t end = tab ? size_t(tab - row.bytes) : size;
                // Each field but the last must end at a tab, and the last must not. With three
                // columns, 1 tab 2 tab 3 passes. 1 tab 2 fails at the second field, and 1 tab 2
                // tab 3 tab 4 fails at the third.
                if ((c + 1 < count) != (tab != nullptr))
                    good = false; // not the row's count of fields
                else
                    good = appendField(readers[c], data[c], row.bytes + start, end - start, scratch);
                // After the last field start passes size; that row never uses it again.
                start = end + 1;
            }
            if (!good)
                break;
            ++outcome.rows;
        }
        // Each batch's row memory is freed before the next batch is taken.
        RowQueue::release(batch);
    }
    if (!good) {
        // The copy is abandoned before returning, and data keeps the rows already appended.
        queue.abandon();
        outcome.status = Result::NotSuited;
        return outcome;
    }
    // The receiver is joined before this thread touches the connection again. The COPY's own
    // result then tells whether the server finished without error.
    queue.finish();
    PGresult *ended = PQgetResult(connection);
    const bool done = PQresultStatus(ended) == PGRES_COMMAND_OK;
    if (!done)
        failed(ended);
    PQclear(ended);
    while (PGresult *rest = PQgetResult(connection))
        PQclear(rest);
    return outcome;
}

bool PgCopySession::prepare(const QString &name, const QString &statement, int wholeNumbers,
                            const QList<DbColumn> &columns)
{
    PGconn *connection = static_cast<PGconn *>(mConnection);
    if (!connection)
        return false;
    const QByteArray key = name.toUtf8(), text = statement.toUtf8();
    // Every marker is typed bigint (int8 in kindOfType), to match the whole numbers execute sends.
    const std::vector<Oid> types(size_t(wholeNumbers), Oid(20)); // bigint
    PGresult *prepared = PQprepare(connection, key.constData(), text.constData(), wholeNumbers, types.data());
    const bool made = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    PQclear(prepared);
    if (!made)
        return false;
    PGresult *described = PQdescribePrepared(connection, key.constData());
    std::vector<ColumnReader> readers;
    const bool suited = PQresultStatus(described) == PGRES_COMMAND_OK && readersOf(described, columns, readers);
    PQclear(described);
    if (!suited) {
        // The name is dropped on the server, so a later prepare of it does not meet a statement
        // that already exists.
        const QByteArray drop = QByteArrayLiteral("DEALLOCATE ") + key;
        PQclear(PQexec(connection, drop.constData()));
        return false;
    }
    // The columns are kept by name, and execute rebuilds data from them.
    mPrepared.insert(name, columns);
    return true;
}

bool PgCopySession::isPrepared(const QString &name) const
{
    return mPrepared.contains(name);
}

PgCopySession::Result PgCopySession::execute(const QString &name, const QList<std::optional<qint64>> &values,
                                             std::vector<RecordsetColumn> &data)
{
    Result outcome;
    PGconn *connection = static_cast<PGconn *>(mConnection);
    const auto it = mPrepared.constFind(name);
    // A closed session or an unknown name is NotSuited, so the caller runs the statement through
    // the driver.
    if (!connection || it == mPrepared.cend()) {
        outcome.status = Result::NotSuited;
        return outcome;
    }
    const QList<DbColumn> &columns = it.value();
    std::vector<QByteArray> texts;
    std::vector<const char *> pointers;
    // texts is reserved up front, so it does not grow while pointers into its entries are taken.
    texts.reserve(size_t(values.size()));
    for (const std::optional<qint64> &value : values) {
        texts.push_back(value ? QByteArray::number(*value) : QByteArray());
        // An empty optional goes as a null pointer, which libpq passes as SQL NULL.
        pointers.push_back(value ? texts.back().constData() : nullptr);
    }
    const QByteArray key = name.toUtf8();
    // Parameters and results are in text format (0), so appendValue parses the same texts as on
    // the COPY road, only without escapes.
    PGresult *result = PQexecPrepared(connection, key.constData(), int(pointers.size()), pointers.data(), nullptr,
                                      nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        outcome.status = Result::Failed;
        outcome.sqlState = stateOf(result);
        outcome.message = errorText(connection, result);
        PQclear(result);
        return outcome;
    }
    std::vector<ColumnReader> readers(size_t(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        DbType type = DbType::Unknown;
        // The return value is not needed, because prepare already checked each type against its
        // column.
        kindOfType(PQftype(result, c), type, readers[size_t(c)].kind);
    }
    // data is rebuilt with one column per kept column, whatever it held before.
    data.clear();
    for (const DbColumn &column : columns)
        data.emplace_back(column.type);
    const int rows = PQntuples(result);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns.size(); ++c) {
            // PQgetisnull tells a NULL from an empty text; PQgetvalue gives an empty string for
            // both.
            const bool null = PQgetisnull(result, r, c);
            if (!appendValue(readers[size_t(c)], data[size_t(c)], null ? nullptr : PQgetvalue(result, r, c),
                             size_t(PQgetlength(result, r, c)))) {
                // A value this road cannot read sends the call to the driver; data keeps the rows
                // before it.
                PQclear(result);
                outcome.status = Result::NotSuited;
                return outcome;
            }
        }
    PQclear(result);
    outcome.rows = rows;
    return outcome;
}

bool pgCopyReadsEnabled()
{
    return gCopyReads;
}

void setPgCopyReadsEnabled(bool enabled)
{
    gCopyReads = enabled;
}
