#include "platform/db/odbc_fetch.h"

#include "platform/db/decimal_units.h"
#include "platform/text/wall_clock.h"

#include <QDate>
#include <QDateTime>
#include <QStringView>
#include <QTime>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <sql.h>
#include <sqlext.h>
#include <thread>

namespace {

bool gBlockFetch = true;

// How a column is bound and what its values become.
enum class Kind { Integer, Decimal, Date, DateTime, Time, Text };

// Room for one text value when the driver gives no useful size (long texts); a longer value is
// read whole on its own after its block.
constexpr SQLULEN kTextChars = 2048;
// Room for one text read as UTF-8: up to four bytes a character, within this many bytes.
constexpr SQLULEN kTextBytes = 4096;
// The block's buffers stay around this size; a block holds at most kMaxBlockRows rows.
constexpr size_t kBlockBytes = size_t(4) << 20;
constexpr SQLULEN kMaxBlockRows = 1024;

struct BoundColumn {
    Kind kind = Kind::Text;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLLEN width = 0;          // bytes of one value's slot
    size_t dataOffset = 0;     // where the column's slots lie in a set of buffers
    size_t lengthOffset = 0;   // where its lengths (or SQL_NULL_DATA) lie
    std::vector<char> last;    // the bytes of the last value appended (for repeats)
    bool hasLast = false;
};

bool kindOf(SQLSMALLINT sqlType, SQLULEN size, bool utf8Texts, BoundColumn &column, DbType &type)
{
    auto bind = [&](Kind kind, SQLSMALLINT cType, SQLLEN width, DbType dbType) {
        column.kind = kind;
        column.cType = cType;
        column.width = width;
        type = dbType;
        return true;
    };
    switch (sqlType) {
    // Qt's driver reads a bit as an integer (0 or 1): so does this fetch.
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return bind(Kind::Integer, SQL_C_SBIGINT, sizeof(qint64), DbType::Integer);
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        // Exact numerics as their decimal text, as the driver writes them (never through a
        // double); floating columns the same way, as Qt reads them at high precision.
        return bind(Kind::Decimal, SQL_C_CHAR, SQLLEN(std::clamp<SQLULEN>(size + 3, 48, 512)), DbType::Decimal);
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return bind(Kind::Date, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT), DbType::Date);
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return bind(Kind::DateTime, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT), DbType::DateTime);
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return bind(Kind::Time, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT), DbType::Time);
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: {
        const SQLULEN chars = size > 0 && size <= kTextChars ? size : kTextChars;
        if (utf8Texts)
            return bind(Kind::Text, SQL_C_CHAR, SQLLEN(std::min(chars * 4, kTextBytes) + 1), DbType::Text);
        return bind(Kind::Text, SQL_C_WCHAR, SQLLEN((chars + 1) * sizeof(SQLWCHAR)), DbType::Text);
    }
    default:
        return false;
    }
}

void diagnosticOf(SQLSMALLINT handleType, SQLHANDLE handle, QString &sqlState, QString &message)
{
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR text[1024] = {0};
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRec(handleType, handle, 1, state, &native, text, sizeof(text), &length);
    if (r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO) {
        sqlState = QString::fromLatin1(reinterpret_cast<const char *>(state), 5);
        message = QString::fromUtf8(reinterpret_cast<const char *>(text)).trimmed();
    }
}

// A whole value read with SQLGetData from the current row (one that did not fit its slot).
bool readWhole(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, std::vector<char> &out, SQLLEN &length)
{
    out.clear();
    const size_t unit = cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(statement, column, cType, chunk.data(), SQLLEN(chunk.size()), &indicator);
        if (r == SQL_NO_DATA)
            break;
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            return false;
        if (indicator == SQL_NULL_DATA) {
            length = SQL_NULL_DATA;
            return true;
        }
        // A full chunk holds its data less the terminator.
        const size_t room = chunk.size() - unit;
        const size_t got = (indicator == SQL_NO_TOTAL || size_t(indicator) > room) ? room : size_t(indicator);
        out.insert(out.end(), chunk.data(), chunk.data() + got);
        if (r == SQL_SUCCESS)
            break;
    }
    length = SQLLEN(out.size());
    return true;
}


// A value longer than its slot, read whole from its row while the block was current.
struct LongValue {
    SQLULEN row = 0;
    int column = 0;
    SQLLEN length = 0; // bytes, or SQL_NULL_DATA
    std::vector<char> bytes;
};

// One set of bound buffers: the rows the driver put into it and the values too long for it.
struct BlockSet {
    SQLULEN rows = 0;
    std::vector<LongValue> longs;
};

// Whether a value of a text or decimal slot did not fit it.
bool cutValue(const BoundColumn &b, SQLLEN length)
{
    if (b.cType != SQL_C_WCHAR && b.cType != SQL_C_CHAR)
        return false;
    const size_t unit = b.cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
    return length != SQL_NULL_DATA && (length == SQL_NO_TOTAL || size_t(length) > size_t(b.width) - unit);
}

// The statement's columns bound to two sets of buffers, one after the other in one area; the
// driver writes into the set the bind offset names, so one set is filled while the other is read.
class BlockReader {
public:
    BlockReader(SQLHSTMT statement, std::vector<BoundColumn> &bound) : mStatement(statement), mBound(bound) {}
    ~BlockReader() { unbind(); }

    // Binds the columns for blocks of up to blockRows rows; false when the driver refuses.
    bool bind(SQLULEN blockRows, OdbcFetchResult &result)
    {
        mBlockRows = blockRows;
        size_t at = 0;
        for (BoundColumn &b : mBound) {
            b.dataOffset = at;
            at += (size_t(b.width) * blockRows + 15) & ~size_t(15);
            b.lengthOffset = at;
            at += sizeof(SQLLEN) * blockRows;
        }
        mSetBytes = at;
        // Left uninitialised: the driver writes each slot it hands over, and pages never
        // written are never touched (a small result costs no clearing of the whole block).
        mArea.reset(new char[2 * mSetBytes]);
        mBindingsSet = true;
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(mStatement, SQL_ATTR_ROW_BIND_TYPE,
                                          reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(mStatement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows), 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(mStatement, SQL_ATTR_ROWS_FETCHED_PTR, &mFetched, 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(mStatement, SQL_ATTR_ROW_BIND_OFFSET_PTR, &mOffset, 0))) {
            result.status = OdbcFetchResult::NotBound;
            return false;
        }
        for (size_t i = 0; i < mBound.size(); ++i) {
            BoundColumn &b = mBound[i];
            if (!SQL_SUCCEEDED(SQLBindCol(mStatement, SQLUSMALLINT(i + 1), b.cType, mArea.get() + b.dataOffset, b.width,
                                          reinterpret_cast<SQLLEN *>(mArea.get() + b.lengthOffset)))) {
                failed(result);
                return false;
            }
        }
        return true;
    }

    enum Outcome { Rows, End, Failed };

    // Fetches the next block into set `index` (0 or 1), with every value too long for its slot
    // read whole before the driver moves on. On a failure the statement's diagnostic is kept.
    Outcome fetch(int index, BlockSet &set, QString &sqlState, QString &message)
    {
        mOffset = SQLULEN(index) * mSetBytes;
        mFetched = 0;
        set.rows = 0;
        set.longs.clear();
        const SQLRETURN r = SQLFetch(mStatement);
        if (r == SQL_NO_DATA)
            return End;
        if (!SQL_SUCCEEDED(r)) {
            diagnosticOf(SQL_HANDLE_STMT, mStatement, sqlState, message);
            return Failed;
        }
        set.rows = mFetched;
        const char *base = setBase(index);
        for (size_t i = 0; i < mBound.size(); ++i) {
            const BoundColumn &b = mBound[i];
            if (b.cType != SQL_C_WCHAR && b.cType != SQL_C_CHAR)
                continue;
            const SQLLEN *lengths = reinterpret_cast<const SQLLEN *>(base + b.lengthOffset);
            for (SQLULEN row = 0; row < set.rows; ++row) {
                if (!cutValue(b, lengths[row]))
                    continue;
                LongValue value;
                value.row = row;
                value.column = int(i);
                if (!SQL_SUCCEEDED(SQLSetPos(mStatement, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE))
                    || !readWhole(mStatement, SQLUSMALLINT(i + 1), b.cType, value.bytes, value.length)) {
                    diagnosticOf(SQL_HANDLE_STMT, mStatement, sqlState, message);
                    return Failed;
                }
                set.longs.push_back(std::move(value));
            }
        }
        // Kept by column, then row: the order in which the block is stored.
        std::sort(set.longs.begin(), set.longs.end(), [](const LongValue &x, const LongValue &y) {
            return x.column != y.column ? x.column < y.column : x.row < y.row;
        });
        return Rows;
    }

    const char *setBase(int index) const { return mArea.get() + size_t(index) * mSetBytes; }
    SQLULEN blockRows() const { return mBlockRows; }

    void failed(OdbcFetchResult &result)
    {
        diagnosticOf(SQL_HANDLE_STMT, mStatement, result.sqlState, result.message);
        result.status = OdbcFetchResult::Failed;
    }

private:
    void unbind()
    {
        if (!mBindingsSet)
            return;
        SQLFreeStmt(mStatement, SQL_UNBIND);
        SQLSetStmtAttr(mStatement, SQL_ATTR_ROW_BIND_OFFSET_PTR, nullptr, 0);
        SQLSetStmtAttr(mStatement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(mStatement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    }

    SQLHSTMT mStatement;
    std::vector<BoundColumn> &mBound;
    std::unique_ptr<char[]> mArea;
    size_t mSetBytes = 0;
    SQLULEN mBlockRows = 0;
    SQLULEN mFetched = 0;
    SQLULEN mOffset = 0;
    bool mBindingsSet = false;
};

// Appends rows [0, take) of a block's column to its recordset column, in the form Qt's driver
// would have given each value.
void storeColumn(BoundColumn &b, RecordsetColumn &values, const char *base, SQLULEN take, const LongValue *longs,
                 const LongValue *longsEnd)
{
    const char *slots = base + b.dataOffset;
    const SQLLEN *lengths = reinterpret_cast<const SQLLEN *>(base + b.lengthOffset);
    const size_t width = size_t(b.width);
    for (SQLULEN row = 0; row < take; ++row) {
        const char *slot = slots + width * row;
        SQLLEN length = lengths[row];
        if (longs != longsEnd && longs->row == row) {
            slot = longs->bytes.data();
            length = longs->length;
            ++longs;
        }
        if (length == SQL_NULL_DATA) {
            values.appendNull();
            b.hasLast = false;
            continue;
        }
        switch (b.kind) {
        case Kind::Integer: {
            qint64 v = 0;
            std::memcpy(&v, slot, sizeof v);
            values.appendInteger(v);
            break;
        }
        case Kind::Date:
        case Kind::DateTime:
        case Kind::Time: {
            // Dates come in runs: a repeat of the last one is not built again.
            if (b.hasLast && std::memcmp(b.last.data(), slot, width) == 0) {
                values.appendRepeat();
                break;
            }
            b.last.assign(slot, slot + width);
            b.hasLast = true;
            if (b.kind == Kind::Date) {
                SQL_DATE_STRUCT d;
                std::memcpy(&d, slot, sizeof d);
                values.appendVariant(QVariant(QDate(d.year, d.month, d.day)));
            } else if (b.kind == Kind::DateTime) {
                SQL_TIMESTAMP_STRUCT t;
                std::memcpy(&t, slot, sizeof t);
                values.appendVariant(QVariant(wallClock(QDate(t.year, t.month, t.day),
                                                        QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)))));
            } else {
                SQL_TIME_STRUCT t;
                std::memcpy(&t, slot, sizeof t);
                values.appendVariant(QVariant(QTime(t.hour, t.minute, t.second)));
            }
            break;
        }
        case Kind::Decimal: {
            const size_t size = size_t(length);
            qint64 units = 0;
            if (DecimalUnits::fromDecimalText(slot, size, units))
                values.appendMoneyUnits(units);
            else
                values.appendVariant(QVariant(DecimalUnits::normalText(QString::fromLatin1(slot, qsizetype(size)))));
            break;
        }
        case Kind::Text: {
            const size_t bytes = size_t(length);
            if (b.cType == SQL_C_CHAR) {
                // The connection's own UTF-8: kept as it came (the column keeps the last text
                // once when it repeats).
                if (values.keepsUtf8())
                    values.appendUtf8(slot, qsizetype(bytes));
                else
                    values.appendText(QString::fromUtf8(slot, qsizetype(bytes)));
                break;
            }
            if (b.hasLast && b.last.size() == bytes && std::memcmp(b.last.data(), slot, bytes) == 0) {
                values.appendRepeat();
                break;
            }
            b.last.assign(slot, slot + bytes);
            b.hasLast = true;
            const QStringView text(reinterpret_cast<const char16_t *>(slot), qsizetype(bytes / sizeof(char16_t)));
            if (values.keepsUtf8()) {
                const QByteArray utf8 = text.toUtf8();
                // A lone surrogate does not survive UTF-8: such a text is kept as it came.
                if (!utf8.contains("\xEF\xBF\xBD")) {
                    values.appendUtf8(utf8.constData(), utf8.size());
                    break;
                }
            }
            values.appendText(text.toString());
            break;
        }
        }
    }
}

void storeBlock(std::vector<BoundColumn> &bound, std::vector<RecordsetColumn> &data, const char *base,
                const BlockSet &set, SQLULEN take)
{
    const LongValue *longs = set.longs.data();
    const LongValue *end = longs + set.longs.size();
    for (size_t i = 0; i < bound.size(); ++i) {
        const LongValue *first = longs;
        while (longs != end && longs->column == int(i))
            ++longs;
        // Values beyond `take` (a row limit within the block) are never reached.
        storeColumn(bound[i], data[i], base, take, first, longs);
    }
}

// The blocks after the first one are fetched on a thread of their own while the calling thread
// stores the block before: two sets of buffers, handed back and forth.
class FetchAhead {
public:
    FetchAhead(BlockReader &reader, BlockSet (&sets)[2], int limit, SQLULEN alreadyFetched)
        : mReader(reader), mSets(sets), mLimit(limit), mFetched(alreadyFetched)
    {
        mFull[0] = true; // the first block, fetched by the caller
        mThread = std::thread([this] { run(); });
    }
    ~FetchAhead() { stop(); }

    // Hands set `index` back to be filled again.
    void release(int index)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mFull[index] = false;
        }
        mChanged.notify_all();
    }
    // Waits for set `index` to be full; false when no block is left (or the fetch failed).
    bool waitFor(int index)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return mFull[index] || mEnded; });
        return mFull[index];
    }
    // Ends the thread (after the last block, or early when the caller gives up).
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mChanged.notify_all();
        if (mThread.joinable())
            mThread.join();
    }
    bool failed() const { return mFailed; }
    const QString &sqlState() const { return mSqlState; }
    const QString &message() const { return mMessage; }

private:
    void run()
    {
        int index = 1;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mChanged.wait(lock, [&] { return !mFull[index] || mStop; });
                if (mStop)
                    break;
            }
            const BlockReader::Outcome outcome = mReader.fetch(index, mSets[index], mSqlState, mMessage);
            bool ended = false;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (outcome == BlockReader::Rows) {
                    mFull[index] = true;
                    mFetched += mSets[index].rows;
                    ended = mLimit > 0 && mFetched >= SQLULEN(mLimit);
                } else {
                    mFailed = outcome == BlockReader::Failed;
                    ended = true;
                }
                mEnded = ended;
            }
            mChanged.notify_all();
            if (ended)
                break;
            index ^= 1;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mEnded = true;
        mChanged.notify_all();
    }

    BlockReader &mReader;
    BlockSet (&mSets)[2];
    const int mLimit;
    SQLULEN mFetched;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mFull[2] = {false, false};
    bool mEnded = false;
    bool mStop = false;
    bool mFailed = false;
    QString mSqlState;
    QString mMessage;
    std::thread mThread;
};

} // namespace

bool odbcBlockFetchEnabled()
{
    return gBlockFetch;
}

void setOdbcBlockFetchEnabled(bool enabled)
{
    gBlockFetch = enabled;
}

bool postgresTextsComeAsUtf8(void *connectionHandle)
{
    // Characters of two, three and four bytes, written in the statement as hexadecimal so that
    // the statement's own encoding plays no part.
    static const char expected[] = "a\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80";
    SQLHSTMT statement = nullptr;
    if (!connectionHandle
        || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connectionHandle), &statement)))
        return false;
    char text[64] = {0};
    SQLLEN length = 0;
    const bool read =
        SQL_SUCCEEDED(SQLExecDirect(statement,
                                    reinterpret_cast<SQLCHAR *>(const_cast<char *>(
                                        "SELECT convert_from(decode('61c3a7e282acf09f9880', 'hex'), 'UTF8')")),
                                    SQL_NTS))
        && SQL_SUCCEEDED(SQLFetch(statement))
        && SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, text, sizeof text, &length));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return read && length == SQLLEN(sizeof expected - 1) && std::memcmp(text, expected, sizeof expected - 1) == 0;
}

OdbcFetchResult fetchOdbcRows(void *statementHandle, const QList<DbColumn> &columns, std::vector<RecordsetColumn> &data,
                              int limit, bool utf8Texts)
{
    OdbcFetchResult result;
    SQLHSTMT statement = static_cast<SQLHSTMT>(statementHandle);
    const int count = int(columns.size());
    std::vector<BoundColumn> bound(static_cast<size_t>(count));
    std::vector<DbType> types(static_cast<size_t>(count));
    size_t rowBytes = 0;
    for (int i = 0; i < count; ++i) {
        SQLSMALLINT sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0;
        const SQLRETURN r = SQLDescribeCol(statement, SQLUSMALLINT(i + 1), name, SQLSMALLINT(sizeof name), &nameLength,
                                           &sqlType, &size, &digits, &nullable);
        // A column whose kind the caller read otherwise is left to the caller's road.
        if ((r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            || !kindOf(sqlType, size, utf8Texts, bound[size_t(i)], types[size_t(i)])
            || types[size_t(i)] != columns[i].type) {
            result.status = OdbcFetchResult::NotBound;
            return result;
        }
        rowBytes += size_t(bound[size_t(i)].width) + sizeof(SQLLEN);
    }
    const SQLULEN blockRows = std::clamp<SQLULEN>(SQLULEN(kBlockBytes / std::max<size_t>(rowBytes, 1)), 1, kMaxBlockRows);

    BlockReader reader(statement, bound);
    if (!reader.bind(blockRows, result))
        return result;

    auto take = [&](const BlockSet &set) {
        return limit > 0 ? std::min<SQLULEN>(set.rows, SQLULEN(limit - result.rows)) : set.rows;
    };
    auto failed = [&](const QString &sqlState, const QString &message) {
        result.sqlState = sqlState;
        result.message = message;
        result.status = OdbcFetchResult::Failed;
        return result;
    };

    BlockSet sets[2];
    QString sqlState, message;
    BlockReader::Outcome outcome = reader.fetch(0, sets[0], sqlState, message);
    if (outcome == BlockReader::Failed)
        return failed(sqlState, message);
    if (outcome == BlockReader::End)
        return result;
    const bool more = sets[0].rows == blockRows && (limit <= 0 || SQLULEN(limit) > sets[0].rows);
    if (!more) {
        // A result of one block or less (or a few short blocks): no second thread.
        while (outcome == BlockReader::Rows && (limit <= 0 || result.rows < limit)) {
            const SQLULEN n = take(sets[0]);
            storeBlock(bound, data, reader.setBase(0), sets[0], n);
            result.rows += int(n);
            if (limit > 0 && result.rows >= limit)
                break;
            outcome = reader.fetch(0, sets[0], sqlState, message);
        }
        if (outcome == BlockReader::Failed)
            return failed(sqlState, message);
        return result;
    }

    FetchAhead ahead(reader, sets, limit, sets[0].rows);
    for (int index = 0; ahead.waitFor(index); index ^= 1) {
        const SQLULEN n = take(sets[index]);
        storeBlock(bound, data, reader.setBase(index), sets[index], n);
        result.rows += int(n);
        ahead.release(index);
        if (limit > 0 && result.rows >= limit)
            break;
    }
    ahead.stop();
    if (ahead.failed())
        return failed(ahead.sqlState(), ahead.message());
    return result;
}
