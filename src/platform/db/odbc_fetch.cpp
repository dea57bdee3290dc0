#include "platform/db/odbc_fetch.h"

#include "platform/db/decimal_units.h"

#include <QDate>
#include <QDateTime>
#include <QStringView>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <sql.h>
#include <sqlext.h>

namespace {

bool gBlockFetch = true;

// How a column is bound and what its values become.
enum class Kind { Integer, Decimal, Date, DateTime, Time, Text };

// Room for one text value when the driver gives no useful size (long texts); a longer value is
// read whole on its own after its block.
constexpr SQLULEN kTextChars = 2048;
// The block's buffers stay around this size; a block holds at most kMaxBlockRows rows.
constexpr size_t kBlockBytes = size_t(4) << 20;
constexpr SQLULEN kMaxBlockRows = 1024;

struct BoundColumn {
    Kind kind = Kind::Text;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLLEN width = 0;              // bytes of one value's slot
    std::vector<char> buffer;      // width bytes a row of the block
    std::vector<SQLLEN> lengths;   // length or SQL_NULL_DATA a row of the block
    std::vector<char> last;        // the bytes of the last value appended (for repeats)
    bool hasLast = false;
};

bool kindOf(SQLSMALLINT sqlType, SQLULEN size, BoundColumn &column, DbType &type)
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
        return bind(Kind::Text, SQL_C_WCHAR, SQLLEN((chars + 1) * sizeof(SQLWCHAR)), DbType::Text);
    }
    default:
        return false;
    }
}

void diagnosticOf(SQLHSTMT statement, OdbcFetchResult &result)
{
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {0};
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message, sizeof(message), &length);
    if (r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO) {
        result.sqlState = QString::fromLatin1(reinterpret_cast<const char *>(state), 5);
        result.message = QString::fromUtf8(reinterpret_cast<const char *>(message)).trimmed();
    }
}

// Exact decimal text ("-1234.5000") as ten-thousandths when it is a plain decimal of at most
// four significant decimals within the units' range, as normalising the text and reading it as
// canonical would; false for anything else (exponents, leading zeros, more decimals).
bool unitsOfDecimalText(const char *text, size_t size, qint64 &units)
{
    size_t i = 0;
    bool negative = false;
    if (i < size && text[i] == '-') {
        negative = true;
        ++i;
    }
    const size_t wholeStart = i;
    qint64 whole = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (i - wholeStart >= 14)
            return false;
        whole = whole * 10 + (text[i] - '0');
    }
    const size_t wholeDigits = i - wholeStart;
    if (wholeDigits == 0 || (wholeDigits > 1 && text[wholeStart] == '0'))
        return false;
    qint64 fraction = 0;
    if (i < size && text[i] == '.') {
        ++i;
        size_t end = size;
        while (end > i && text[end - 1] == '0')
            --end;
        if (end - i > 4)
            return false;
        qint64 scale = DecimalUnits::PerWhole;
        for (size_t k = i; k < end; ++k) {
            if (text[k] < '0' || text[k] > '9')
                return false;
            scale /= 10;
            fraction += (text[k] - '0') * scale;
        }
        for (size_t k = end; k < size; ++k)
            if (text[k] != '0')
                return false;
        i = size;
    }
    if (i != size)
        return false;
    units = whole * DecimalUnits::PerWhole + fraction;
    if (negative)
        units = -units;
    return units < DecimalUnits::Limit && units > -DecimalUnits::Limit;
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

void appendValue(BoundColumn &bound, RecordsetColumn &values, const char *slot, SQLLEN length)
{
    if (length == SQL_NULL_DATA) {
        values.appendNull();
        bound.hasLast = false;
        return;
    }
    switch (bound.kind) {
    case Kind::Integer: {
        qint64 v = 0;
        std::memcpy(&v, slot, sizeof v);
        values.appendInteger(v);
        return;
    }
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Time: {
        // Dates come in runs: a repeat of the last one is not built again.
        if (bound.hasLast && std::memcmp(bound.last.data(), slot, size_t(bound.width)) == 0) {
            values.appendRepeat();
            return;
        }
        bound.last.assign(slot, slot + bound.width);
        bound.hasLast = true;
        if (bound.kind == Kind::Date) {
            SQL_DATE_STRUCT d;
            std::memcpy(&d, slot, sizeof d);
            values.appendVariant(QVariant(QDate(d.year, d.month, d.day)));
        } else if (bound.kind == Kind::DateTime) {
            SQL_TIMESTAMP_STRUCT t;
            std::memcpy(&t, slot, sizeof t);
            values.appendVariant(QVariant(QDateTime(QDate(t.year, t.month, t.day),
                                                    QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)))));
        } else {
            SQL_TIME_STRUCT t;
            std::memcpy(&t, slot, sizeof t);
            values.appendVariant(QVariant(QTime(t.hour, t.minute, t.second)));
        }
        return;
    }
    case Kind::Decimal: {
        const size_t size = size_t(length);
        qint64 units = 0;
        if (unitsOfDecimalText(slot, size, units))
            values.appendMoneyUnits(units);
        else
            values.appendVariant(QVariant(DecimalUnits::normalText(QString::fromLatin1(slot, qsizetype(size)))));
        return;
    }
    case Kind::Text: {
        const size_t bytes = size_t(length);
        if (bound.hasLast && bound.last.size() == bytes && std::memcmp(bound.last.data(), slot, bytes) == 0) {
            values.appendRepeat();
            return;
        }
        bound.last.assign(slot, slot + bytes);
        bound.hasLast = true;
        const QStringView text(reinterpret_cast<const char16_t *>(slot), qsizetype(bytes / sizeof(char16_t)));
        if (values.keepsUtf8()) {
            const QByteArray utf8 = text.toUtf8();
            // A lone surrogate does not survive UTF-8: such a text is kept as it came.
            if (!utf8.contains("\xEF\xBF\xBD")) {
                values.appendUtf8(utf8.constData(), utf8.size());
                return;
            }
        }
        values.appendText(text.toString());
        return;
    }
    }
}

} // namespace

bool odbcBlockFetchEnabled()
{
    return gBlockFetch;
}

void setOdbcBlockFetchEnabled(bool enabled)
{
    gBlockFetch = enabled;
}

OdbcFetchResult fetchOdbcRows(void *statementHandle, const QList<DbColumn> &columns, std::vector<RecordsetColumn> &data,
                              int limit)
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
        if ((r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO) || !kindOf(sqlType, size, bound[size_t(i)], types[size_t(i)])
            || types[size_t(i)] != columns[i].type) {
            result.status = OdbcFetchResult::NotBound;
            return result;
        }
        rowBytes += size_t(bound[size_t(i)].width) + sizeof(SQLLEN);
    }
    const SQLULEN blockRows = std::clamp<SQLULEN>(SQLULEN(kBlockBytes / std::max<size_t>(rowBytes, 1)), 1, kMaxBlockRows);

    auto unbind = [&] {
        SQLFreeStmt(statement, SQL_UNBIND);
        SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    };
    auto failed = [&] {
        diagnosticOf(statement, result);
        unbind();
        result.status = OdbcFetchResult::Failed;
        return result;
    };

    SQLULEN fetched = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0))) {
        unbind();
        result.status = OdbcFetchResult::NotBound;
        return result;
    }
    for (int i = 0; i < count; ++i) {
        BoundColumn &b = bound[size_t(i)];
        b.buffer.assign(size_t(b.width) * blockRows, 0);
        b.lengths.assign(blockRows, 0);
        if (!SQL_SUCCEEDED(SQLBindCol(statement, SQLUSMALLINT(i + 1), b.cType, b.buffer.data(), b.width, b.lengths.data())))
            return failed();
    }

    std::vector<char> whole;
    while (limit <= 0 || result.rows < limit) {
        fetched = 0;
        const SQLRETURN r = SQLFetch(statement);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            return failed();
        const SQLULEN take = limit > 0 ? std::min<SQLULEN>(fetched, SQLULEN(limit - result.rows)) : fetched;
        for (SQLULEN row = 0; row < take; ++row) {
            for (int i = 0; i < count; ++i) {
                BoundColumn &b = bound[size_t(i)];
                const char *slot = b.buffer.data() + size_t(b.width) * row;
                SQLLEN length = b.lengths[row];
                const size_t unit = b.cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
                const bool cut = (b.cType == SQL_C_WCHAR || b.cType == SQL_C_CHAR) && length != SQL_NULL_DATA
                                 && (length == SQL_NO_TOTAL || size_t(length) > size_t(b.width) - unit);
                if (cut) {
                    // Longer than its slot: read whole from its row.
                    if (!SQL_SUCCEEDED(SQLSetPos(statement, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE))
                        || !readWhole(statement, SQLUSMALLINT(i + 1), b.cType, whole, length))
                        return failed();
                    slot = whole.data();
                }
                appendValue(b, data[size_t(i)], slot, length);
            }
        }
        result.rows += int(take);
    }
    unbind();
    return result;
}
