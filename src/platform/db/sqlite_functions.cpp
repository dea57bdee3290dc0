/*
 * Keeps a process-wide registry of named scalar functions and binds each one to a SQLite
 * connection, converting values in both directions. registerSqliteFunction adds an entry or
 * replaces one in place. installSqliteFunctions passes each entry's address as the user data of
 * the connection's function, so call can recover the entry, convert the arguments, run the
 * function and return its result. Replacing a function affects connections that already have it
 * installed; a newly added function reaches a connection only when installSqliteFunctions runs
 * again.
 */
#include "platform/db/sqlite_functions.h"

#include "platform/core/integer_types.h"

#include <deque>
#include <QSqlDriver>
#include <sqlite3.h>

namespace {
struct Registered {
    QString name;
    int argumentCount;
    SqliteScalarFunction function;
};

std::deque<Registered> &registry()
{
    // A deque keeps the entries in place: connections hold pointers to them.
    static std::deque<Registered> functions;
    return functions;
}

QVariant fromSqlite(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                          sqlite3_value_bytes(value)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    default:
        // A SQL NULL becomes a null QVariant of string type.
        return QVariant(QMetaType::fromType<QString>());
    }
}

void call(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // The user data is the registry entry whose address installSqliteFunctions passed in.
    const auto *entry = static_cast<const Registered *>(sqlite3_user_data(context));
    QVariantList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fromSqlite(argv[i]);
    QVariant result;
    try {
        result = entry->function(arguments);
    } catch (const std::exception &error) {
        // A thrown exception becomes the statement's error, with its message as the text.
        sqlite3_result_error(context, error.what(), -1);
        return;
    }
    if (result.isNull()) {
        sqlite3_result_null(context);
        return;
    }
    // A bool goes out as the integer 1 or 0.
    if (isIntegerType(result.typeId()) || result.typeId() == QMetaType::Bool) {
        sqlite3_result_int64(context, result.toLongLong());
        return;
    }
    switch (result.typeId()) {
    case QMetaType::Double:
        sqlite3_result_double(context, result.toDouble());
        break;
    default: {
        const QByteArray text = result.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is freed when this block
        // ends.
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}
} // namespace

void registerSqliteFunction(const QString &name, int argumentCount, SqliteScalarFunction function)
{
    auto &functions = registry();
    for (Registered &r : functions) {
        // Case is ignored in names but not in counts, so ("FOO", 2) and ("foo", -1) stay as two
        // separate entries.
        if (r.name.compare(name, Qt::CaseInsensitive) == 0 && r.argumentCount == argumentCount) {
            r.function = std::move(function);
            return;
        }
    }
    functions.push_back({name, argumentCount, std::move(function)});
}

void installSqliteFunctions(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Connections that do not expose a sqlite3* handle get nothing installed.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return;
    for (const Registered &r : registry()) {
        const QByteArray name = r.name.toUtf8();
        sqlite3_create_function_v2(connection, name.constData(), r.argumentCount, SQLITE_UTF8, const_cast<Registered *>(&r),
                                   call, nullptr, nullptr, nullptr);
    }
}
