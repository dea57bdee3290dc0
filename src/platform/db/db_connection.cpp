#include "platform/db/db_connection.h"

#include "platform/core/integer_types.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_error_kinds.h"
#include "platform/db/decimal_units.h"
#include "platform/db/odbc_fetch.h"
#include "platform/db/pg_copy_read.h"
#include "platform/db/procedure_registry.h"
#include "platform/db/provider.h"
#include "platform/db/second_session.h"
#include "platform/db/sql_literal.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/statements_aside.h"
#include "platform/text/wall_clock.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QRegularExpression>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <odbcinst.h>
#include <sys/stat.h>

struct DbConnection::Outcome {
    qint64 rowsAffected = -1;
    bool hasRows = false;
    QList<DbColumn> columns;
    std::vector<RecordsetColumn> data;
};

namespace {

qint64 steadyClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The connection's running statement (runningStatementMs) while the scope lives.
class StatementRunning {
public:
    explicit StatementRunning(std::atomic<qint64> &since) : mSince(since) { mSince = qMax<qint64>(1, steadyClockMs()); }
    ~StatementRunning() { mSince = 0; }
    StatementRunning(const StatementRunning &) = delete;
    StatementRunning &operator=(const StatementRunning &) = delete;

private:
    std::atomic<qint64> &mSince;
};

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("quendral-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

const QString kSavepoint = QStringLiteral("quendral_stmt");

DbType typeOfMeta(int typeId)
{
    if (isIntegerType(typeId))
        return DbType::Integer;
    switch (typeId) {
    case QMetaType::Bool:
        return DbType::Boolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return DbType::Decimal;
    case QMetaType::QString:
        return DbType::Text;
    case QMetaType::QDate:
        return DbType::Date;
    case QMetaType::QDateTime:
        return DbType::DateTime;
    case QMetaType::QTime:
        return DbType::Time;
    case QMetaType::QByteArray:
        return DbType::Binary;
    default:
        return DbType::Unknown;
    }
}

// SQLite keeps the declared type of a column only as text: read it as the program means it.
DbType typeOfDeclared(const QString &declared)
{
    const QString d = declared.toUpper();
    if (d.isEmpty())
        return DbType::Unknown;
    if (d.contains(QLatin1String("DATETIME")) || d.contains(QLatin1String("TIMESTAMP")))
        return DbType::DateTime;
    if (d.contains(QLatin1String("DATE")))
        return DbType::Date;
    if (d.contains(QLatin1String("TIME")))
        return DbType::Time;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB")))
        return DbType::Text;
    if (d.contains(QLatin1String("BIT")) || d.contains(QLatin1String("BOOL")))
        return DbType::Boolean;
    if (d.contains(QLatin1String("INT")))
        return DbType::Integer;
    if (d.contains(QLatin1String("MONEY")) || d.contains(QLatin1String("DEC")) || d.contains(QLatin1String("NUMERIC"))
        || d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")))
        return DbType::Decimal;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BINARY")) || d.contains(QLatin1String("IMAGE")))
        return DbType::Binary;
    return DbType::Unknown;
}

// A double as the decimal it stands for: 15 significant digits, as SQLite writes it. Amounts of up
// to four decimals (money) are written by hand, which is much faster than the general form.
QString decimalOfDouble(double value)
{
    qint64 units = 0;
    if (DecimalUnits::fromDouble(value, units))
        return DecimalUnits::text(units);
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e')))
        text = QString::number(value, 'f', 10);
    return DecimalUnits::normalText(text);
}

// ISO date and time text ("yyyy-mm-dd", optionally " hh:mm[:ss[.fff]]" or with "T") as a
// wall-clock value, read by hand: rows are many and QDateTime::fromString is slow.
QDateTime parseDateTimeText(const QString &text)
{
    const qsizetype n = text.size();
    auto digits = [&](qsizetype from, qsizetype count, int &value) {
        if (from + count > n)
            return false;
        value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const ushort c = text.at(i).unicode();
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0;
    if (n < 10 || !digits(0, 4, y) || text.at(4) != QLatin1Char('-') || !digits(5, 2, mo) || text.at(7) != QLatin1Char('-')
        || !digits(8, 2, d))
        return {};
    const QDate date(y, mo, d);
    if (!date.isValid())
        return {};
    if (n == 10)
        return wallClock(date);
    int h = 0, mi = 0, sec = 0, ms = 0;
    if ((text.at(10) != QLatin1Char(' ') && text.at(10) != QLatin1Char('T')) || !digits(11, 2, h)
        || n < 16 || text.at(13) != QLatin1Char(':') || !digits(14, 2, mi))
        return {};
    if (n > 16) {
        if (text.at(16) != QLatin1Char(':') || !digits(17, 2, sec))
            return {};
        if (n > 19) {
            if (text.at(19) != QLatin1Char('.'))
                return {};
            int fraction = 0;
            const qsizetype count = qMin<qsizetype>(3, n - 20);
            if (count <= 0 || !digits(20, count, fraction))
                return {};
            ms = count == 1 ? fraction * 100 : count == 2 ? fraction * 10 : fraction;
        }
    }
    const QTime time(h, mi, sec, ms);
    return time.isValid() ? wallClock(date, time) : QDateTime();
}

// A value in the program's form for its column kind; a value that does not read as the kind is
// kept as it came.
QVariant convertValue(const QVariant &raw, DbType type)
{
    if (raw.isNull())
        return nullValueOf(type);
    switch (type) {
    case DbType::Integer:
        if (raw.typeId() == QMetaType::QString || raw.typeId() == QMetaType::Double)
            return raw;
        return QVariant(raw.toLongLong());
    case DbType::Decimal:
    case DbType::Double:
        if (raw.typeId() == QMetaType::Double || raw.typeId() == QMetaType::Float)
            return QVariant(decimalOfDouble(raw.toDouble()));
        if (raw.typeId() == QMetaType::QString)
            return QVariant(DecimalUnits::normalText(raw.toString()));
        return QVariant(QString::number(raw.toLongLong()));
    case DbType::Boolean:
        if (raw.typeId() == QMetaType::QString) {
            const QString t = raw.toString().trimmed();
            return QVariant(t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        }
        return QVariant(raw.toBool());
    case DbType::Date:
        if (raw.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTimeText(raw.toString().trimmed());
            return dt.isValid() ? QVariant(dt.date()) : raw;
        }
        if (raw.typeId() == QMetaType::QDateTime)
            return QVariant(raw.toDateTime().date());
        return raw;
    case DbType::DateTime:
        if (raw.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTimeText(raw.toString().trimmed());
            return dt.isValid() ? QVariant(dt) : raw;
        }
        if (raw.typeId() == QMetaType::QDate)
            return QVariant(wallClock(raw.toDate()));
        // The driver's date-time is local: the same day and hour as a wall-clock value (a local
        // hour that the zone skips is no valid local date-time, but keeps its day and hour).
        if (raw.typeId() == QMetaType::QDateTime && raw.toDateTime().timeSpec() == Qt::LocalTime)
            return QVariant(wallClock(raw.toDateTime()));
        return raw;
    case DbType::Time:
        if (raw.typeId() == QMetaType::QString) {
            const QTime t = QTime::fromString(raw.toString().trimmed(), QStringLiteral("HH:mm:ss"));
            return t.isValid() ? QVariant(t) : raw;
        }
        return raw;
    case DbType::Unknown:
        if (raw.typeId() == QMetaType::Double)
            return QVariant(decimalOfDouble(raw.toDouble()));
        return raw;
    default:
        return raw;
    }
}

// The kind of a column without a declared type (an expression), from its first value. SQLite
// gives dates as text: ISO text reads as a date.
DbType typeOfValue(const QVariant &raw)
{
    if (raw.typeId() == QMetaType::Double)
        return DbType::Decimal;
    if (raw.typeId() == QMetaType::QString) {
        static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        static const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$"));
        const QString text = raw.toString();
        if (date.match(text).hasMatch() && parseDateTimeText(text).isValid())
            return DbType::Date;
        if (dateTime.match(text).hasMatch() && parseDateTimeText(text).isValid())
            return DbType::DateTime;
    }
    return typeOfMeta(raw.typeId());
}

// A value as the driver gave it, into its column in the program's form. A column without a
// declared type takes the kind of its first value that is not NULL.
void appendRawValue(DbColumn &column, RecordsetColumn &values, const QVariant &raw)
{
    if (raw.isNull()) {
        values.appendNull();
        return;
    }
    if (column.type == DbType::Unknown) {
        column.type = typeOfValue(raw);
        values.setType(column.type);
    }
    if (column.type == DbType::Integer && raw.typeId() == QMetaType::LongLong) {
        values.appendInteger(raw.toLongLong());
        return;
    }
    values.appendVariant(convertValue(raw, column.type));
}

// Whole amounts kept exactly as ten-thousandths.
constexpr qint64 kWholeLimit = DecimalUnits::Limit / DecimalUnits::PerWhole;

// Reads the remaining rows of a SQLite statement (at most `limit`, all when negative) straight
// through SQLite, giving each value the form the driver's value would get in appendRawValue:
// integers stay integers, money becomes ten-thousandths, and a text equal to the one the column
// read last (a branch, an account, a date) is neither decoded nor converted again. Returns the
// last step's code: SQLITE_DONE at the end, SQLITE_ROW when the limit stopped it, else an error.
int fetchSqliteRows(sqlite3_stmt *stmt, QList<DbColumn> &columns, std::vector<RecordsetColumn> &data, int limit)
{
    const int count = int(columns.size());
    std::vector<std::string> lastText(static_cast<size_t>(count));
    std::vector<char> lastWasText(static_cast<size_t>(count), 0);
    std::vector<QHash<QByteArray, QVariant>> dateTexts(static_cast<size_t>(count));
    int code = SQLITE_ROW;
    while (limit != 0) {
        code = sqlite3_step(stmt);
        if (code != SQLITE_ROW)
            return code;
        for (int i = 0; i < count; ++i) {
            DbColumn &column = columns[i];
            RecordsetColumn &values = data[size_t(i)];
            const bool exact = column.type == DbType::Decimal || column.type == DbType::Double;
            const int kind = sqlite3_column_type(stmt, i);
            if (kind != SQLITE_TEXT)
                lastWasText[size_t(i)] = 0;
            switch (kind) {
            case SQLITE_NULL:
                values.appendNull();
                break;
            case SQLITE_INTEGER: {
                const qint64 v = sqlite3_column_int64(stmt, i);
                if (column.type == DbType::Integer)
                    values.appendInteger(v);
                else if (exact && v > -kWholeLimit && v < kWholeLimit)
                    values.appendMoneyUnits(v * DecimalUnits::PerWhole);
                else
                    appendRawValue(column, values, QVariant(qlonglong(v)));
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(stmt, i);
                qint64 units = 0;
                if (exact && DecimalUnits::fromDouble(v, units))
                    values.appendMoneyUnits(units);
                else
                    appendRawValue(column, values, QVariant(v));
                break;
            }
            case SQLITE_TEXT: {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                const int bytes = sqlite3_column_bytes(stmt, i);
                if (column.type == DbType::Text && values.keepsUtf8()) {
                    // Kept as its UTF-8 bytes (a repeat of the previous text once), decoded
                    // only when read.
                    values.appendUtf8(text, bytes);
                    break;
                }
                std::string &last = lastText[size_t(i)];
                if (lastWasText[size_t(i)] && last.size() == size_t(bytes) && std::memcmp(last.data(), text, size_t(bytes)) == 0) {
                    values.appendRepeat();
                    break;
                }
                lastWasText[size_t(i)] = 1;
                last.assign(text, size_t(bytes));
                if (column.type == DbType::Date || column.type == DbType::DateTime) {
                    // Dates come back in runs: each distinct text is read once per column.
                    QHash<QByteArray, QVariant> &cache = dateTexts[size_t(i)];
                    const QByteArray key = QByteArray::fromRawData(text, bytes);
                    const auto hit = cache.constFind(key);
                    if (hit != cache.constEnd()) {
                        values.appendVariant(hit.value());
                        break;
                    }
                    const QVariant converted = convertValue(QVariant(QString::fromUtf8(text, bytes)), column.type);
                    if (cache.size() < 4096)
                        cache.insert(QByteArray(text, bytes), converted);
                    values.appendVariant(converted);
                } else {
                    appendRawValue(column, values, QVariant(QString::fromUtf8(text, bytes)));
                }
                break;
            }
            default: {
                const char *blob = static_cast<const char *>(sqlite3_column_blob(stmt, i));
                appendRawValue(column, values, QVariant(QByteArray(blob, sqlite3_column_bytes(stmt, i))));
                break;
            }
            }
        }
        if (limit > 0)
            --limit;
    }
    return code;
}

sqlite3_stmt *sqliteStatement(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

// The statement handle of a query run through Qt's ODBC driver; null for any other driver.
void *odbcStatement(const QSqlQuery &query)
{
    if (!query.driver() || qstrcmp(query.driver()->metaObject()->className(), "QODBCDriver") != 0)
        return nullptr;
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(void *))
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

// The connection handle of a database opened through Qt's ODBC driver; null for any other driver.
void *odbcConnection(const QSqlDatabase &db)
{
    if (!db.driver() || qstrcmp(db.driver()->metaObject()->className(), "QODBCDriver") != 0)
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(void *))
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

// State and native code of the first diagnostic record of an ODBC handle.
bool odbcDiagnostic(const QVariant &handle, SQLSMALLINT handleType, QString &state)
{
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(void *))
        return false;
    SQLHANDLE h = *static_cast<SQLHANDLE const *>(handle.constData());
    if (!h)
        return false;
    SQLCHAR sqlState[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[8];
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRec(handleType, h, 1, sqlState, &native, message, sizeof(message), &length);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
        return false;
    state = QString::fromLatin1(reinterpret_cast<const char *>(sqlState), 5);
    return true;
}

bool lostConnectionText(const QString &text)
{
    // psqlodbc and libpq (also through Qt's PostgreSQL driver), then FreeTDS.
    static const char *marks[] = {"server closed the connection", "no connection to the server",
                                  "connection has been lost", "could not send data", "could not receive data",
                                  "connection is already closed", "terminating connection", "connection not open",
                                  "Connection dead", "connection to server was lost", "SSL SYSCALL error",
                                  "communication link failure", "Read from the server failed",
                                  "Write to the server failed", "DBPROCESS is dead", "Server closed connection",
                                  "Unexpected EOF from the server"};
    for (const char *m : marks)
        if (text.contains(QLatin1String(m), Qt::CaseInsensitive))
            return true;
    return false;
}

qint32 numberOfSqlState(const QString &state)
{
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return DbErrorNumber::Fail;
    if (state == QLatin1String("57014") || state == QLatin1String("HYT00") || state == QLatin1String("HYT01"))
        return DbErrorNumber::Timeout;
    if (state == QLatin1String("22001") || state == QLatin1String("22003") || state == QLatin1String("22008"))
        return DbErrorNumber::DataOverflow;
    if (state.startsWith(QLatin1String("23")))
        return DbErrorNumber::IntegrityViolation;
    return DbErrorNumber::ErrorsInCommand;
}

qint32 numberOfSqliteCode(int code)
{
    // The file was moved or removed since it was opened: the connection writes to nothing.
    if (code == SQLITE_READONLY_DBMOVED)
        return DbErrorNumber::Fail;
    switch (code & 0xff) {
    case SQLITE_INTERRUPT:
    // Another program holds the file: the wait for it ran out, as a command's time-out does.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbErrorNumber::Timeout;
    case SQLITE_CONSTRAINT:
        return DbErrorNumber::IntegrityViolation;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return DbErrorNumber::DataOverflow;
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_MISUSE:
        return DbErrorNumber::Fail;
    default:
        return DbErrorNumber::ErrorsInCommand;
    }
}

// The SQLite handle under a connection of the SQLite driver; null for another driver.
sqlite3 *sqliteHandleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// What a clerk reads of an SQLite result code that concerns the database file itself (`file` as
// configured): read-only, held by another program, moved or missing. Empty for any other code.
QString sqliteFileMessage(int code, const QString &file)
{
    if (code == SQLITE_READONLY_DBMOVED)
        return QFileInfo(file).isFile() ? msgArquivoDadosSubstituido(file) : msgArquivoDadosNaoEncontrado(file);
    switch (code & 0xff) {
    case SQLITE_READONLY:
        return msgArquivoDadosSomenteLeitura(file);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return msgArquivoDadosEmUso(file);
    case SQLITE_CANTOPEN:
        return QFileInfo(file).isFile() ? QString() : msgArquivoDadosNaoEncontrado(file);
    // Another file copied over the open one (its pages no longer what the handle read), or a file
    // damaged by something else.
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return msgArquivoDadosDanificado(file);
    case SQLITE_IOERR:
        // A write that the system refused: the file was made read-only (or immutable) under the
        // open handle.
        if (!QFileInfo(file).isFile())
            return msgArquivoDadosNaoEncontrado(file);
        return QFileInfo(file).isWritable() ? QString() : msgArquivoDadosSomenteLeitura(file);
    default:
        return QString();
    }
}

// Whether an SQLite result code says that the database file reads as damaged.
bool isDamagedFileCode(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// The fault of the database file `file` under an open SQLite handle, as the result code a write
// through it meets: the file moved, replaced or gone since the open (SQLITE_READONLY_DBMOVED), or
// a file that refuses writes now, or a handle that opened it read-only (SQLITE_READONLY); 0 when
// the file is as it was opened.
int sqliteFileFault(const QSqlDatabase &db, const QString &file)
{
    sqlite3 *connection = sqliteHandleOf(db);
    if (!connection)
        return 0;
    int moved = 0;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return SQLITE_READONLY_DBMOVED;
    if (sqlite3_db_readonly(connection, "main") == 1 || !QFileInfo(file).isWritable())
        return SQLITE_READONLY;
    return 0;
}

// The device and inode of the file at `path`; false when nothing is there.
bool fileIdentity(const QString &path, quint64 &device, quint64 &inode)
{
    struct stat info {};
    if (::stat(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &info) != 0)
        return false;
    device = quint64(info.st_dev);
    inode = quint64(info.st_ino);
    return true;
}

// Whether SQLite finds the file it opened no longer at its path.
bool sqliteFileMoved(const QSqlDatabase &db)
{
    sqlite3 *connection = sqliteHandleOf(db);
    int moved = 0;
    return connection && sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK
           && moved != 0;
}

// A parameter value written as a literal, for procedure calls sent as text.
QString literalOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral("NULL");
    if (isIntegerType(value.typeId()))
        return QString::number(value.toLongLong());
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return decimalOfDouble(value.toDouble());
    case QMetaType::QDate:
        return sqlTextLiteral(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QDateTime:
        return sqlTextLiteral(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default:
        return sqlTextLiteral(value.toString());
    }
}
} // namespace

namespace {
// A write of SQLite as its shape and its values, for one prepared statement a shape (a save writes
// thousands of rows through a handful of shapes, each row's values in its text): the text
// literals and the whole numbers that fit 64 bits lifted out into "?" markers, in order; numbers
// with a point or an exponent stay in the shape as written, as SQLite reads them. Only an INSERT,
// UPDATE, DELETE or REPLACE that holds no SELECT (whose result columns and ORDER BY a literal
// would name), no marker of its own, no comment, no second statement, and no literal glued to a
// word (an X'..' blob, a 0x.. number): anything else is false and runs as its text. A bound text
// or integer is what SQLite makes of the literal: the same value and kind, without an affinity.
bool liftedWrite(const QString &sql, QString &shape, QVariantList &values)
{
    const qsizetype n = sql.size();
    const QChar *s = sql.constData();
    shape.clear();
    shape.reserve(n);
    values.clear();
    bool first = true;
    qsizetype i = 0;
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c == QLatin1Char('\'')) {
            if (i > 0 && wordChar(s[i - 1]))
                return false;
            QString text(0, QChar()); // a literal '' is an empty text, never NULL
            text.reserve(16);
            ++i;
            for (;;) {
                if (i >= n)
                    return false;
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            if (i < n && wordChar(s[i]))
                return false;
            shape += QLatin1Char('?');
            values << QVariant(text);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            if (end < 0)
                return false;
            shape += QStringView(s + i, end + 1 - i);
            i = end + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (wordChar(s[i]) || s[i] == QLatin1Char('$')))
                ++i;
            const QStringView word(s + start, i - start);
            if (first) {
                first = false;
                if (word.compare(QLatin1StringView("INSERT"), Qt::CaseInsensitive) != 0
                    && word.compare(QLatin1StringView("UPDATE"), Qt::CaseInsensitive) != 0
                    && word.compare(QLatin1StringView("DELETE"), Qt::CaseInsensitive) != 0
                    && word.compare(QLatin1StringView("REPLACE"), Qt::CaseInsensitive) != 0)
                    return false;
            }
            if (word.compare(QLatin1StringView("SELECT"), Qt::CaseInsensitive) == 0)
                return false;
            shape += word;
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            const qsizetype start = i;
            bool whole = true;
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.'))) {
                whole = whole && s[i] != QLatin1Char('.');
                ++i;
            }
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                whole = false;
                ++i;
                if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
                    ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            if (i < n && (wordChar(s[i]) || s[i] == QLatin1Char('.')))
                return false;
            const QStringView number(s + start, i - start);
            bool fits = false;
            const qint64 value = whole ? number.toLongLong(&fits) : 0;
            if (fits) {
                shape += QLatin1Char('?');
                values << QVariant(qlonglong(value));
            } else {
                shape += number;
            }
        } else if (c == QLatin1Char('?') || c == QLatin1Char(';') || c == QLatin1Char('$') || c == QLatin1Char(':')
                   || c == QLatin1Char('@') || c == QLatin1Char('#') || c == QLatin1Char('[')
                   || (c == QLatin1Char('-') && next == QLatin1Char('-'))
                   || (c == QLatin1Char('/') && next == QLatin1Char('*'))) {
            return false;
        } else {
            // A statement opens with its verb.
            if (first && !c.isSpace())
                return false;
            shape += c;
            ++i;
        }
    }
    return !values.isEmpty();
}
} // namespace

bool isLostLinkDiagnostic(const QString &sqlState, const QString &text)
{
    return (!sqlState.isEmpty() && numberOfSqlState(sqlState) == DbErrorNumber::Fail) || lostConnectionText(text);
}

namespace {
std::function<void(DbConnection &)> &linkReopener()
{
    static std::function<void(DbConnection &)> reopener;
    return reopener;
}
} // namespace

void DbConnection::setLinkReopener(std::function<void(DbConnection &)> reopener)
{
    linkReopener() = std::move(reopener);
}

namespace {
int gReopenScopeDepth = 0;
quint64 gReopenScope = 0; // the outermost ReopenOnce scope living now (or last), counted from 1
} // namespace

ReopenOnce::ReopenOnce()
{
    if (gReopenScopeDepth++ == 0)
        ++gReopenScope;
}

ReopenOnce::~ReopenOnce()
{
    --gReopenScopeDepth;
}

quint64 ReopenOnce::currentAction()
{
    return gReopenScopeDepth > 0 ? gReopenScope : 0;
}

bool DbConnection::reopenSpent() const
{
    return gReopenScopeDepth > 0 && mReopenSpentIn == gReopenScope;
}

void DbConnection::noteReopenAttempt()
{
    if (gReopenScopeDepth > 0 && !isOpen())
        mReopenSpentIn = gReopenScope;
}

bool DbConnection::faultTold() const
{
    return gReopenScopeDepth > 0 && mFaultToldIn == gReopenScope;
}

void DbConnection::noteFaultTold()
{
    if (gReopenScopeDepth > 0)
        mFaultToldIn = gReopenScope;
}

// Whether psqlodbc undoes a failed statement alone inside a transaction on this target: its data
// source's level of rollback on errors ("Protocol=7.4-2", and the driver's default when no level
// is given); not for a level of 0 or 1, nor for a connection string the program cannot read.
static bool driverUndoesFailedStatements(const ConnectionTarget &target)
{
    if (target.provider != DbProvider::MsDaSql || target.database.isEmpty() || target.database.contains(QLatin1Char('=')))
        return false;
    const QString protocol = odbcDataSourceValue(target.database, "Protocol");
    const qsizetype dash = protocol.lastIndexOf(QLatin1Char('-'));
    const QString level = dash < 0 ? QString() : protocol.mid(dash + 1).trimmed();
    return level.isEmpty() || level == QLatin1String("2");
}

DbConnection::DbConnection() : mName(nextConnectionName()) {}

DbConnection::~DbConnection()
{
    endAside();
    closeSession();
}

void DbConnection::open(const ConnectionTarget &target)
{
    refuseWhileRunningAside();
    closeSession();
    mTarget = target;
    mErrors.clear();
    try {
        openProviderConnection(target, mName);
    } catch (const RunTimeError &error) {
        mErrors << DbError{error.number(), error.description(), error.source(), {}, {}};
        mClosedByFailure = true;
        throw;
    }
    if (target.provider == DbProvider::Sqlite)
        mDialect = SqlDialect::Sqlite;
    else if (target.kind.trimmed().toUpper() == QLatin1String("POSTGRESQL"))
        mDialect = SqlDialect::PostgreSql;
    else
        mDialect = SqlDialect::SqlServer;
    mOpen = true;
    mAppliedTimeout = -1;
    mInTransaction = false;
    mSecond.firstOpened(); // a new session
    mPostgresCallForms.clear();
    mPreparedNames.clear(); // prepared statements live as long as the server's session
    mRewritten.clear();     // the dialect may be another
    mUtf8Texts = false;
    if (mDialect == SqlDialect::Sqlite) {
        installSqliteHooks();
        // The file opened, as the later statements compare it with the file at the path. One
        // swapped in between the open and this look is left unknown: the first statement tells it.
        const quint64 device0 = mFileDevice, inode0 = mFileInode;
        mFileDevice = 0;
        mFileInode = 0;
        quint64 device = 0, inode = 0;
        if (fileIdentity(mTarget.database, device, inode) && !sqliteFileMoved(database())) {
            mFileDevice = device;
            mFileInode = inode;
        }
        // Another file than the one before, though no look found it replaced (the link was lost
        // for another reason, or the program opened another file): work begun on it stops too.
        if (!mSwapFound && inode0 != 0 && (device0 != mFileDevice || inode0 != mFileInode))
            ++mFileEpoch;
        mSwapFound = false;
        mSwapTold = false;
    } else if (mDialect == SqlDialect::PostgreSql) {
        // SQL Server reads 'mm/dd/yyyy' literals month first; so must the server, whatever its locale.
        try {
            execRaw(QStringLiteral("SET DateStyle = 'ISO, MDY'"));
        } catch (const RunTimeError &) {
            closeAfterFailure();
            throw;
        }
        mUtf8Texts = postgresTextsComeAsUtf8(odbcConnection(database()));
        mDriverUndoesStatements = driverUndoesFailedStatements(mTarget);
    }
}

void DbConnection::close()
{
    refuseWhileRunningAside();
    closeSession();
}

void DbConnection::closeSession()
{
    takeDriverBack(); // the driver and its queries go from the thread that made them
    mSecond.firstClosed();
    mSqlitePrepared.clear(); // its queries go before their connection
    mOpen = false;
    mLinkLost = false;
    mClosedByFailure = false;
    mInTransaction = false;
    if (QSqlDatabase::contains(mName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(mName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(mName);
    }
}

void DbConnection::closeAfterFailure()
{
    refuseWhileRunningAside();
    closeSession();
    mClosedByFailure = true;
}

bool DbConnection::isOpen() const
{
    return mOpen && !mLinkLost;
}

bool DbConnection::fileSwapped() const
{
    if (!mOpen || mDialect != SqlDialect::Sqlite)
        return false;
    quint64 device = 0, inode = 0;
    if (!fileIdentity(mTarget.database, device, inode))
        return true;
    return mFileInode == 0 || device != mFileDevice || inode != mFileInode;
}

bool DbConnection::lookForFileSwap()
{
    if (!mOpen || mLinkLost || mSwapFound || !fileSwapped())
        return false;
    mSwapFound = true;
    ++mFileEpoch;
    return true;
}

quint64 DbConnection::fileEpoch()
{
    lookForFileSwap();
    return mFileEpoch;
}

void DbConnection::noteFileSwapTold()
{
    mSwapTold = mSwapTold || mSwapFound;
}

void DbConnection::noteFileSwap()
{
    if (!mOpen || mLinkLost || mInTransaction)
        return;
    lookForFileSwap();
    if (!mSwapFound)
        return;
    mLinkLost = true;
    // Another file at the path: this statement tells it, once, naming the file; the next one opens
    // the connection on it. A file gone is told by the reopen that cannot find it.
    if (mSwapTold || !QFileInfo(mTarget.database).isFile())
        return;
    mSwapTold = true;
    failWith(DbError{DbErrorNumber::Fail, QStringLiteral("A conexão com o banco de dados foi perdida."),
                     dbProviderSource(), QStringLiteral("08003"), {}, msgArquivoDadosSubstituido(mTarget.database)});
}

DatabaseFileMark::DatabaseFileMark(const DbConnection &connection)
    : mConnection(connection.connectionName()), mEpoch(connection.mFileEpoch)
{
}

bool DatabaseFileMark::holds(DbConnection &connection) const
{
    return mConnection.isEmpty() || (mConnection == connection.connectionName() && mEpoch == connection.fileEpoch());
}

void DatabaseFileMark::require(DbConnection &connection, const QString &remedy) const
{
    if (holds(connection))
        return;
    connection.noteFileSwapTold();
    const QString file = connection.target().database;
    throw RunTimeError(DbErrorNumber::Fail, dbProviderSource(), msgArquivoDadosSubstituido(file),
                       msgArquivoDadosSubstituido(file) + QLatin1Char(' ') + remedy);
}

QSqlDatabase DbConnection::database() const
{
    // Asked for by the thread the driver was handed from: the driver comes back to it.
    takeDriverBack();
    return QSqlDatabase::database(mName, false);
}

void DbConnection::installSqliteHooks()
{
    const QSqlDatabase db = database();
    installSqliteFunctions(db);
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
        if (connection)
            sqlite3_progress_handler(connection, 2000, &DbConnection::sqliteProgress, this);
        mMainFileCommits.watch(connection);
        mMainFileCommitsChecked = mMainFileCommits.count();
    }
}

int DbConnection::sqliteProgress(void *connection)
{
    auto *self = static_cast<DbConnection *>(connection);
    return (self->mStatementLimitMs > 0 && self->mStatementClock.isValid()
            && self->mStatementClock.elapsed() > self->mStatementLimitMs)
               ? 1
               : 0;
}

void DbConnection::reopenLostLink()
{
    const bool lost = mOpen ? mLinkLost.load() : mClosedByFailure;
    // A job on the statements' thread reopens nothing: its caller did before handing it over.
    if (!lost || onStatementsThread() || mInTransaction || mReopening || !linkReopener() || reopenSpent())
        return;
    mReopening = true;
    try {
        linkReopener()(*this);
    } catch (...) {
        mReopening = false;
        noteReopenAttempt();
        throw;
    }
    mReopening = false;
    noteReopenAttempt();
}

void DbConnection::requireOpen()
{
    reopenLostLink();
    if (!mOpen)
        failWith(DbError{DbErrorNumber::Fail, QStringLiteral("A conexão com o banco de dados não está aberta."),
                         dbProviderSource(), {}, {}});
    if (mLinkLost || !database().isOpen()) {
        mLinkLost = true;
        // An SQLite file swapped under the connection is what went: the message names it.
        QString message;
        if (fileSwapped())
            message = QFileInfo(mTarget.database).isFile() ? msgArquivoDadosSubstituido(mTarget.database)
                                                           : msgArquivoDadosNaoEncontrado(mTarget.database);
        failWith(DbError{DbErrorNumber::Fail, QStringLiteral("A conexão com o banco de dados foi perdida."),
                         dbProviderSource(), QStringLiteral("08003"), {}, message});
    }
}

void DbConnection::noteLinkLost(const DbError &error)
{
    // E_FAIL from the driver: the link to the server (or to the file) is gone.
    if (error.number == DbErrorNumber::Fail && mOpen) {
        mLinkLost = true;
        // A database file read as damaged stays damaged for the rest of the action, which has
        // said so: the connection is opened again by the next action, not by this one's further
        // statements (whose opening reads would meet the damage again).
        if (mDialect == SqlDialect::Sqlite && isDamagedFileCode(error.nativeError.toInt()) && gReopenScopeDepth > 0)
            mReopenSpentIn = gReopenScope;
    }
}

void DbConnection::failWith(const DbError &error)
{
    mErrors << error;
    // A server connection that failed for want of its link: the clerk reads that the server is
    // not answering; the driver's text stays the error's description.
    QString message = error.message;
    if (message.isEmpty() && error.number == DbErrorNumber::Fail && !mTarget.kind.isEmpty()
        && mTarget.provider != DbProvider::Sqlite && (mLinkLost || mClosedByFailure))
        message = msgConexaoServidorPerdida();
    throw RunTimeError(error.number, error.source, error.description, message);
}

void DbConnection::fail(const QSqlQuery *query, const QString &fallbackText)
{
    const DbError error = failureOf(query, fallbackText);
    noteLinkLost(error);
    failWith(error);
}

DbError DbConnection::failureOf(const QSqlQuery *query, const QString &fallbackText)
{
    DbError error;
    error.source = dbProviderSource();
    const QSqlDatabase db = database();
    QSqlError sqlError = query ? query->lastError() : db.lastError();
    QString text = sqlError.databaseText().trimmed();
    if (text.isEmpty())
        text = sqlError.driverText().trimmed();
    if (text.isEmpty())
        text = fallbackText;
    error.description = text;
    error.nativeError = sqlError.nativeErrorCode();
    if (!db.isOpen()) {
        error.number = DbErrorNumber::Fail;
    } else if (mDialect == SqlDialect::Sqlite) {
        bool ok = false;
        int code = error.nativeError.toInt(&ok);
        // The driver's own steps (its commit) give no code: the handle's last one is theirs.
        if (!ok && !query) {
            if (sqlite3 *handle = sqliteHandleOf(db); handle && sqlite3_extended_errcode(handle) != SQLITE_OK) {
                code = sqlite3_extended_errcode(handle);
                error.nativeError = QString::number(code);
                ok = true;
            }
        }
        error.number = ok ? numberOfSqliteCode(code) : DbErrorNumber::ErrorsInCommand;
        if (ok && (code & 0xff) == SQLITE_INTERRUPT)
            error.description = QStringLiteral("Tempo limite da consulta expirado");
        if (ok)
            error.message = sqliteFileMessage(code, mTarget.database);
    } else {
        QString state;
        if (query && query->result())
            odbcDiagnostic(query->result()->handle(), SQL_HANDLE_STMT, state);
        if (state.isEmpty() && db.driver())
            odbcDiagnostic(db.driver()->handle(), SQL_HANDLE_DBC, state);
        error.sqlState = state;
        error.number = state.isEmpty() ? DbErrorNumber::ErrorsInCommand : numberOfSqlState(state);
        if (isLostLinkDiagnostic(state, text))
            error.number = DbErrorNumber::Fail;
    }
    return error;
}

void DbConnection::failSqlite(sqlite3_stmt *stmt, int code, const QString &fallbackText)
{
    DbError error;
    error.source = dbProviderSource();
    sqlite3 *handle = sqlite3_db_handle(stmt);
    const char *message = handle ? sqlite3_errmsg(handle) : nullptr;
    error.description = message ? QString::fromUtf8(message).trimmed() : QString();
    if (error.description.isEmpty())
        error.description = fallbackText;
    error.nativeError = QString::number(code);
    error.number = numberOfSqliteCode(code);
    if ((code & 0xff) == SQLITE_INTERRUPT)
        error.description = QStringLiteral("Tempo limite da consulta expirado");
    error.message = sqliteFileMessage(code, mTarget.database);
    noteLinkLost(error);
    failWith(error);
}

void DbConnection::failOdbcFetch(const QString &sqlState, const QString &message, const QString &fallbackText)
{
    DbError error;
    error.source = dbProviderSource();
    error.description = message.isEmpty() ? fallbackText : message;
    error.sqlState = sqlState;
    error.number = sqlState.isEmpty() ? DbErrorNumber::ErrorsInCommand : numberOfSqlState(sqlState);
    if (!database().isOpen() || isLostLinkDiagnostic(sqlState, message))
        error.number = DbErrorNumber::Fail;
    noteLinkLost(error);
    failWith(error);
}

void DbConnection::execRaw(const QString &sql)
{
    QSqlQuery query(database());
    if (!query.exec(sql))
        fail(&query, sql);
}

void DbConnection::applyTimeout()
{
    const int seconds = qMax(0, mCommandTimeout);
    if (mDialect == SqlDialect::Sqlite) {
        mStatementLimitMs = qint64(seconds) * 1000;
        mStatementClock.start();
        return;
    }
    if (mDialect != SqlDialect::PostgreSql || seconds == mAppliedTimeout)
        return;
    execRaw(QStringLiteral("SET statement_timeout = %1").arg(qint64(seconds) * 1000));
    mAppliedTimeout = seconds;
}

DbConnection::Outcome DbConnection::run(const QString &sql, const QVariantList &parameters, bool fetch, int maxRows)
{
    refuseWhileRunningAside();
    mErrors.clear();
    noteFileSwap();
    requireOpen();
    Outcome outcome = runStatements(rewritten(sql), parameters, fetch, maxRows);
    // Outside a transaction the statement committed its own write.
    if (!mInTransaction)
        requireWrittenFileAtPath();
    return outcome;
}

QList<SqlStatement> DbConnection::rewritten(const QString &sql)
{
    // A statement that runs many times (a share statement an entry, a lock a branch) is rewritten
    // once; the rewriting depends on the text and the dialect alone. A text the rewriting sends as
    // it stands is not kept: proving it so is one pass over its characters, and a save's writes,
    // each with its own values, would only push the texts worth keeping out. Very long texts are
    // not kept, and the list starts again once it holds a few hundred.
    constexpr qsizetype keptTextLimit = 16 * 1024;
    constexpr qsizetype keptTexts = 512;
    if (sentAsItStands(sql, mDialect))
        return rewriteSql(sql, mDialect);
    if (const auto it = mRewritten.constFind(sql); it != mRewritten.constEnd())
        return it.value();
    QList<SqlStatement> statements;
    try {
        statements = rewriteSql(sql, mDialect);
    } catch (const RunTimeError &error) {
        mErrors << DbError{error.number(), error.description(), error.source(), {}, {}};
        throw;
    }
    if (sql.size() <= keptTextLimit) {
        if (mRewritten.size() >= keptTexts)
            mRewritten.clear();
        mRewritten.insert(sql, statements);
    }
    return statements;
}

DbConnection::Outcome DbConnection::runStatements(const QList<SqlStatement> &statements, const QVariantList &parameters,
                                                  bool fetch, int maxRows)
{
    if (!mAside)
        return runStatementsHere(statements, parameters, fetch, maxRows);
    Outcome outcome;
    runAside([&] { outcome = runStatementsHere(statements, parameters, fetch, maxRows); });
    return outcome;
}

DbConnection::Outcome DbConnection::runStatementsHere(const QList<SqlStatement> &statements,
                                                      const QVariantList &parameters, bool fetch, int maxRows)
{
    applyTimeout();
    Outcome outcome;
    // Inside a transaction each statement is undone alone when it fails: by the driver where its
    // data source says it does so, else by a savepoint of the connection's own around it.
    const bool guard = mDialect == SqlDialect::PostgreSql && mInTransaction && !mDriverUndoesStatements;
    for (const SqlStatement &statement : statements) {
        // From a statement that may leave something of its own in the session on, reads stay on it.
        mSecond.noteStatement(statement);
        if (guard)
            execRaw(QStringLiteral("SAVEPOINT ") + kSavepoint);
        try {
            if (statement.isProcedureCall) {
                runProcedure(statement, parameters, fetch, outcome);
            } else if (!guard && fetch && readByCopy(statement, maxRows, outcome)) {
                continue;
            } else if (!fetch && runAsShape(statement, outcome)) {
                // run through its shape's prepared statement
            } else {
                QSqlQuery query(database());
                runOne(query, statement, parameters, fetch, maxRows, outcome);
            }
        } catch (const RunTimeError &) {
            if (guard) {
                // Undo the failed statement alone, so the transaction stays usable.
                const QList<DbError> kept = mErrors;
                try {
                    execRaw(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
                } catch (const RunTimeError &) {
                }
                mErrors = kept;
            }
            mStatementLimitMs = 0;
            throw;
        }
        if (guard)
            execRaw(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
    }
    mStatementLimitMs = 0;
    return outcome;
}

void DbConnection::runOne(QSqlQuery &query, const SqlStatement &statement, const QVariantList &parameters, bool fetch,
                          int maxRows, Outcome &outcome, bool prepared)
{
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (statement.parameterCount > 0 || prepared) {
        if (statement.firstParameter + statement.parameterCount > parameters.size())
            failWith(DbError{-2147217904, QStringLiteral("Nenhum valor foi fornecido para um ou mais parâmetros necessários."),
                             dbProviderSource(), QStringLiteral("07002"), {}});
        if (!prepared && !query.prepare(statement.text))
            fail(&query, statement.text);
        for (int i = 0; i < statement.parameterCount; ++i)
            query.bindValue(i, parameters.at(statement.firstParameter + i));
        const StatementRunning running(mRunningSinceMs);
        if (!query.exec())
            fail(&query, statement.text);
    } else {
        const StatementRunning running(mRunningSinceMs);
        if (!query.exec(statement.text))
            fail(&query, statement.text);
    }
    if (!query.isSelect()) {
        outcome.rowsAffected = query.numRowsAffected();
        return;
    }
    if (!fetch) {
        query.finish();
        return;
    }
    const QSqlRecord record = query.record();
    const int columnCount = record.count();
    QList<DbColumn> columns;
    columns.reserve(columnCount);
    sqlite3_stmt *stmt = mDialect == SqlDialect::Sqlite ? sqliteStatement(query) : nullptr;
    for (int i = 0; i < columnCount; ++i) {
        DbColumn column;
        column.name = record.fieldName(i);
        if (stmt) {
            const char *declared = sqlite3_column_decltype(stmt, i);
            column.type = typeOfDeclared(declared ? QString::fromUtf8(declared) : QString());
        } else {
            column.type = typeOfMeta(record.field(i).metaType().id());
        }
        columns << column;
    }
    std::vector<RecordsetColumn> data;
    data.reserve(size_t(columnCount));
    for (const DbColumn &column : std::as_const(columns))
        data.emplace_back(column.type);
    int rows = 0;
    if (stmt) {
        // The first row has been read by the driver already; the rest come straight from the
        // statement, without a QVariant a value.
        if ((maxRows <= 0 || rows < maxRows) && query.next()) {
            for (int i = 0; i < columnCount; ++i) {
                const QVariant raw = query.value(i);
                if (columns[i].type == DbType::Text && raw.typeId() == QMetaType::QString && !raw.isNull())
                    data[size_t(i)].appendText(raw.toString()); // the form the later rows take
                else
                    appendRawValue(columns[i], data[size_t(i)], raw);
            }
            ++rows;
            const int code = fetchSqliteRows(stmt, columns, data, maxRows <= 0 ? -1 : maxRows - rows);
            if (code != SQLITE_DONE && code != SQLITE_ROW)
                failSqlite(stmt, code, statement.text);
        }
    } else {
        // PostgreSQL: the rows in blocks through bound, typed buffers on the statement Qt
        // executed; Qt's own reading (a call a value) stays for what that cannot bind.
        bool read = false;
        if (mDialect == SqlDialect::PostgreSql && odbcBlockFetchEnabled()) {
            if (void *handle = odbcStatement(query)) {
                const OdbcFetchResult fetched = fetchOdbcRows(handle, columns, data, maxRows, mUtf8Texts);
                if (fetched.status == OdbcFetchResult::Failed)
                    failOdbcFetch(fetched.sqlState, fetched.message, statement.text);
                read = fetched.status == OdbcFetchResult::Done;
            }
        }
        while (!read && (maxRows <= 0 || rows < maxRows) && query.next()) {
            for (int i = 0; i < columnCount; ++i)
                appendRawValue(columns[i], data[size_t(i)], query.value(i));
            ++rows;
        }
        if (!read && query.lastError().isValid() && query.lastError().type() != QSqlError::NoError)
            fail(&query, statement.text);
    }
    query.finish();
    outcome.hasRows = true;
    outcome.columns = std::move(columns);
    outcome.data = std::move(data);
}

bool DbConnection::tookCopyRead(SecondSession::Read &&read, const QString &text, Outcome &outcome)
{
    if (read.status == SecondSession::Read::TimedOut)
        failOdbcFetch(read.sqlState, read.message, text); // the time-out, as the driver reports it
    if (read.status != SecondSession::Read::Done)
        return false;
    outcome.hasRows = true;
    outcome.columns = std::move(read.columns);
    outcome.data = std::move(read.data);
    return true;
}

bool DbConnection::readByCopy(const SqlStatement &statement, int maxRows, Outcome &outcome)
{
    if (!mSecond.mayRead(statement, maxRows))
        return false;
    // The columns as the driver describes them, from the statement made to return no rows: under
    // a false condition, which the server settles while planning (under LIMIT 0 it would still
    // run a sorted statement's input).
    QList<DbColumn> columns;
    {
        QSqlQuery probe(database());
        probe.setForwardOnly(true);
        probe.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!probe.exec(QStringLiteral("SELECT * FROM (") + statement.text + QStringLiteral("\n) AS q WHERE false")))
            return false;
        const QSqlRecord record = probe.record();
        for (int i = 0; i < record.count(); ++i)
            columns << DbColumn{record.fieldName(i), typeOfMeta(record.field(i).metaType().id())};
    }
    return tookCopyRead(mSecond.read(statement.text, columns), statement.text, outcome);
}

QString DbConnection::postgresCallForm(const QString &procedure)
{
    const QString key = procedure.toLower();
    auto it = mPostgresCallForms.constFind(key);
    if (it != mPostgresCallForms.constEnd())
        return it.value();
    QSqlQuery query(database());
    QString form = QStringLiteral("CALL");
    if (query.exec(QStringLiteral("SELECT p.prokind FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                  "WHERE lower(p.proname) = %1 AND n.nspname = ANY (current_schemas(true)) LIMIT 1")
                       .arg(sqlTextLiteral(key)))
        && query.next()) {
        form = query.value(0).toString() == QLatin1String("p") ? QStringLiteral("CALL") : QStringLiteral("SELECT");
    }
    mPostgresCallForms.insert(key, form);
    return form;
}

void DbConnection::runProcedure(const SqlStatement &statement, const QVariantList &parameters, bool fetch,
                                Outcome &outcome)
{
    QVariantList values;
    QStringList literals;
    for (const SqlProcedureArgument &argument : statement.arguments) {
        if (argument.parameterIndex >= 0) {
            const int index = statement.firstParameter + argument.parameterIndex;
            if (index >= parameters.size())
                failWith(DbError{-2147217904,
                                 QStringLiteral("Nenhum valor foi fornecido para um ou mais parâmetros necessários."),
                                 dbProviderSource(), QStringLiteral("07002"), {}});
            values << parameters.at(index);
            literals << literalOf(parameters.at(index));
        } else {
            values << argument.value;
            literals << argument.literal;
        }
    }
    if (mDialect == SqlDialect::Sqlite) {
        const ProcedureStandIn *standIn = findProcedureStandIn(statement.procedure);
        if (!standIn)
            failWith(DbError{DbErrorNumber::ErrorsInCommand,
                             QStringLiteral("Não foi possível localizar o procedimento armazenado '%1'.").arg(statement.procedure),
                             dbProviderSource(), QStringLiteral("42000"), {}});
        QSqlDatabase db = database();
        ProcedureResult result;
        try {
            result = (*standIn)(db, values);
        } catch (const RunTimeError &error) {
            DbError failure{error.number(), error.description(), error.source(), {}, {}};
            // A procedure that could not write because of the file itself (moved, replaced or
            // gone, or open read-only), or whose statement read the file as damaged (another
            // file copied over it), is told as the connection's own statements tell it, naming
            // the file, and the connection is opened again as after a lost link: by the next
            // action, not by this one's further statements (the file is at fault now, and the
            // user has the message), so a file put back is read and written again without a
            // restart.
            int fault = sqliteFileFault(db, mTarget.database);
            if (const auto *statement = dynamic_cast<const ProcedureStatementFailure *>(&error);
                !fault && statement && isDamagedFileCode(statement->nativeCode()))
                fault = statement->nativeCode();
            if (fault) {
                failure.number = DbErrorNumber::Fail;
                failure.nativeError = QString::number(fault);
                failure.message = sqliteFileMessage(fault, mTarget.database);
                mLinkLost = true;
                if (gReopenScopeDepth > 0)
                    mReopenSpentIn = gReopenScope;
            } else if (isLockWaitFailure(failure)) {
                // A statement of the procedure waited in vain for the file another program holds:
                // told as the connection's own statements tell it. The link stays as it is.
                failure.message = msgArquivoDadosEmUso(mTarget.database);
            }
            failWith(failure);
        }
        outcome.rowsAffected = result.rowsAffected;
        if (fetch && !result.columns.isEmpty()) {
            QList<DbColumn> columns;
            for (const QString &name : result.columns)
                columns << DbColumn{name, DbType::Unknown};
            std::vector<RecordsetColumn> data(size_t(columns.size()));
            for (const QVariantList &row : result.rows)
                for (int i = 0; i < columns.size(); ++i)
                    appendRawValue(columns[i], data[size_t(i)], i < row.size() ? row.at(i) : QVariant());
            outcome.hasRows = true;
            outcome.columns = std::move(columns);
            outcome.data = std::move(data);
        }
        return;
    }
    SqlStatement call;
    const QString arguments = literals.join(QStringLiteral(", "));
    if (mDialect == SqlDialect::PostgreSql && postgresCallForm(statement.procedure) == QLatin1String("SELECT"))
        call.text = QStringLiteral("SELECT * FROM %1(%2)").arg(statement.procedure, arguments);
    else if (mDialect == SqlDialect::PostgreSql)
        call.text = QStringLiteral("CALL %1(%2)").arg(statement.procedure, arguments);
    else
        call.text = QStringLiteral("EXEC %1 %2").arg(statement.procedure, arguments);
    QSqlQuery query(database());
    runOne(query, call, {}, fetch, 0, outcome);
}

qint64 DbConnection::execute(const QString &sql, const QVariantList &parameters)
{
    return run(sql, parameters, false, 0).rowsAffected;
}

Recordset DbConnection::openRecordset(const QString &sql, const QVariantList &parameters, int maxRows)
{
    Outcome outcome = run(sql, parameters, true, maxRows);
    return Recordset(std::move(outcome.columns), std::move(outcome.data));
}

Recordset DbConnection::openPreparedRecordset(const QString &sql, const QVariantList &parameters)
{
    if (mDialect == SqlDialect::SqlServer)
        return openRecordset(sql, parameters);
    refuseWhileRunningAside();
    mErrors.clear();
    noteFileSwap();
    requireOpen();
    const QList<SqlStatement> statements = rewritten(sql);
    if (statements.size() != 1 || statements.first().isProcedureCall
        || statements.first().parameterCount != parameters.size())
        return openRecordset(sql, parameters);
    if (mDialect == SqlDialect::Sqlite)
        return openSqlitePrepared(statements.first(), parameters);
    // Whole numbers (NULL included) are bound as bigint, for which the server chooses the
    // statement's operators as it does for a number written in; other values go the plain way.
    QStringList types;
    QStringList literals;
    for (const QVariant &value : parameters) {
        if (!isIntegerType(value.typeId()))
            return openRecordset(sql, parameters);
        types << QStringLiteral("bigint");
        literals << literalOf(value);
    }
    const QString key = types.join(QLatin1Char(',')) + QLatin1Char('|') + statements.first().text;
    QString name = mPreparedNames.value(key);
    if (name.isEmpty()) {
        const QString candidate = QStringLiteral("quendral_prepared_%1").arg(mPreparedNames.size() + 1);
        SqlStatement prepare;
        prepare.text = QStringLiteral("PREPARE %1 (%2) AS %3")
                           .arg(candidate, types.join(QStringLiteral(", ")), numberedParameters(statements.first().text));
        runStatements({prepare}, {}, false, 0);
        mPreparedNames.insert(key, candidate);
        name = candidate;
    }
    if (Outcome copied; tookCopyRead(mSecond.readPrepared(key, parameters), key, copied))
        return Recordset(std::move(copied.columns), std::move(copied.data));
    SqlStatement execute;
    execute.text = QStringLiteral("EXECUTE %1 (%2)").arg(name, literals.join(QStringLiteral(", ")));
    Outcome outcome = runStatements({execute}, {}, true, 0);
    mSecond.prepare(key, statements.first().text, int(parameters.size()), outcome.columns);
    return Recordset(std::move(outcome.columns), std::move(outcome.data));
}

bool DbConnection::runAsShape(const SqlStatement &statement, Outcome &outcome)
{
    // SQLite parses a write's shape once for the connection (kept with the prepared reads, which
    // go when the driver changes thread or the connection closes); each write binds its values.
    if (mDialect != SqlDialect::Sqlite || statement.parameterCount > 0)
        return false;
    // A write of many rows in one statement runs as its text: the driver looks each bound value's
    // parameter up by its place among all of them, which for hundreds of values costs many times
    // what parsing their literals does (a text this long is such a write, and is not lifted).
    constexpr qsizetype longestLifted = 8192;
    constexpr qsizetype mostBoundValues = 64;
    if (statement.text.size() > longestLifted)
        return false;
    QString shape;
    QVariantList values;
    if (!liftedWrite(statement.text, shape, values))
        return false;
    if (values.size() > mostBoundValues)
        return false;
    constexpr qsizetype keptStatements = 64;
    const QString key = QStringLiteral("\x01write ") + shape;
    std::shared_ptr<QSqlQuery> query = mSqlitePrepared.value(key);
    if (!query) {
        query = std::make_shared<QSqlQuery>(database());
        query->setForwardOnly(true);
        // A shape SQLite refuses is left to the statement's own text, which fails as it fails.
        if (!query->prepare(shape))
            return false;
        if (mSqlitePrepared.size() >= keptStatements)
            mSqlitePrepared.clear();
        mSqlitePrepared.insert(key, query);
    }
    SqlStatement bound;
    bound.text = statement.text;
    bound.parameterCount = int(values.size());
    try {
        runOne(*query, bound, values, false, 0, outcome, true);
    } catch (const RunTimeError &) {
        mSqlitePrepared.remove(key);
        throw;
    }
    query->finish();
    return true;
}

Recordset DbConnection::openSqlitePrepared(const SqlStatement &statement, const QVariantList &parameters)
{
    // SQLite parses the statement once for the connection; each call binds its values to the same
    // prepared statement, reset after its rows are read. A query that failed is not kept.
    constexpr qsizetype keptStatements = 64;
    takeDriverBack(); // the kept query runs here, with its driver
    std::shared_ptr<QSqlQuery> query = mSqlitePrepared.value(statement.text);
    if (!query) {
        query = std::make_shared<QSqlQuery>(database());
        query->setForwardOnly(true);
        query->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query->prepare(statement.text))
            fail(query.get(), statement.text);
        if (mSqlitePrepared.size() >= keptStatements)
            mSqlitePrepared.clear();
        mSqlitePrepared.insert(statement.text, query);
    }
    applyTimeout();
    Outcome outcome;
    try {
        runOne(*query, statement, parameters, true, 0, outcome, true);
    } catch (const RunTimeError &) {
        mSqlitePrepared.remove(statement.text);
        mStatementLimitMs = 0;
        throw;
    }
    mStatementLimitMs = 0;
    return Recordset(std::move(outcome.columns), std::move(outcome.data));
}

void DbConnection::beginTrans()
{
    refuseWhileRunningAside();
    mErrors.clear();
    noteFileSwap();
    requireOpen();
    if (mInTransaction)
        failWith(DbError{DbErrorNumber::TransactionExists, QStringLiteral("Já existe uma transação ativa."),
                         dbProviderSource(), {}, {}});
    QSqlDatabase db = database();
    {
        const StatementRunning running(mRunningSinceMs);
        if (mDialect == SqlDialect::Sqlite) {
            QSqlQuery begin(db);
            if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
                fail(&begin, QStringLiteral("Não foi possível iniciar a transação."));
        } else if (!db.transaction()) {
            fail(nullptr, QStringLiteral("Não foi possível iniciar a transação."));
        }
    }
    mInTransaction = true;
}

void DbConnection::commitTrans()
{
    refuseWhileRunningAside();
    mErrors.clear();
    if (!mInTransaction)
        failWith(DbError{DbErrorNumber::NoTransaction, QStringLiteral("Nenhuma transação está ativa."),
                         dbProviderSource(), {}, {}});
    if (mOpen && mLinkLost) {
        // The server ended the session and undid the transaction with it.
        mInTransaction = false;
        failWith(DbError{DbErrorNumber::Fail,
                         QStringLiteral("A conexão com o banco de dados foi perdida; a transação foi desfeita."),
                         dbProviderSource(), QStringLiteral("08003"), {}});
    }
    requireOpen();
    QSqlDatabase db = database();
    mInTransaction = false;
    bool committed = false;
    {
        const StatementRunning running(mRunningSinceMs);
        committed = db.commit();
    }
    if (!committed) {
        const DbError refused = failureOf(nullptr, QStringLiteral("Não foi possível confirmar a transação."));
        // A refused commit leaves nothing of the transaction: the server undid it (PostgreSQL) or
        // it is undone here (SQLite keeps it open), and the driver, which stays out of autocommit
        // after a failed commit, is put back in it, so that the next statement writes at once
        // rather than into a transaction nobody commits. A setting changed inside it went with it.
        mAppliedTimeout = -1;
        if (db.isOpen())
            db.rollback();
        noteLinkLost(refused);
        failWith(refused);
    }
    requireWrittenFileAtPath();
}

void DbConnection::rollbackTrans()
{
    refuseWhileRunningAside();
    mErrors.clear();
    if (!mInTransaction)
        failWith(DbError{DbErrorNumber::NoTransaction, QStringLiteral("Nenhuma transação está ativa."),
                         dbProviderSource(), {}, {}});
    mInTransaction = false;
    // A setting changed inside the transaction is undone with it.
    mAppliedTimeout = -1;
    // A lost link took the transaction with it: nothing is left to undo.
    if (mOpen && mLinkLost)
        return;
    requireOpen();
    QSqlDatabase db = database();
    if (!db.rollback())
        fail(nullptr, QStringLiteral("Não foi possível desfazer a transação."));
}

qint64 DbConnection::runningStatementMs() const
{
    const qint64 since = mRunningSinceMs;
    return since == 0 ? 0 : qMax<qint64>(0, steadyClockMs() - since);
}
