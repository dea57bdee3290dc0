/*
 * Sorts provider errors into the kinds callers act on. The SQL state is checked first, then known
 * message fragments matched case-insensitively, and, for lock waits only, a numeric native code.
 * providerErrorOf maps a raised error back to the connection's listed entry so those checks can
 * see its state and native code.
 */
#include "platform/db/db_error_kinds.h"

#include "platform/core/run_time_error.h"

namespace {

bool mentions(const QString &text, const char *const *marks)
{
    // Walks the list up to its nullptr entry, so each fragment list must end with one.
    for (const char *const *m = marks; *m; ++m)
        if (text.contains(QLatin1String(*m), Qt::CaseInsensitive))
            return true;
    return false;
}

// The back end's own error code, when the native code is a number.
bool nativeCode(const DbError &error, int &code)
{
    bool ok = false;
    // The code is trimmed first, so " 1205" still counts; text that is not a number gives false
    // and leaves code at 0.
    code = error.nativeError.trimmed().toInt(&ok);
    return ok;
}

} // namespace

bool isUniqueViolation(const DbError &error)
{
    if (error.sqlState == QLatin1String("23505"))
        return true;
    static const char *const marks[] = {"duplicate key value violates unique constraint", "UNIQUE constraint failed",
                                        "Violation of PRIMARY KEY constraint", "Violation of UNIQUE KEY constraint",
                                        "Cannot insert duplicate key", nullptr};
    // Text is the fallback for drivers that give no state.
    return mentions(error.description, marks);
}

bool isLockWaitFailure(const DbError &error)
{
    const QString &state = error.sqlState;
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return true;
    static const char *const marks[] = {"lock timeout", "could not obtain lock", "deadlock detected",
                                        "could not serialize access", "database is locked", "database table is locked",
                                        "Lock request time out period exceeded", nullptr};
    if (mentions(error.description, marks))
        return true;
    int code = 0;
    // A native code that is not a number ends the check as no lock failure.
    if (!nativeCode(error, code))
        return false;
    return code == 1222 || code == 1205;
}

DbError providerErrorOf(const RunTimeError &raised, const QList<DbError> &listed)
{
    // Both number and description must match, and the first matching entry wins when several are
    // equal.
    for (const DbError &error : listed)
        if (error.number == raised.number() && error.description == raised.description())
            return error;
    // A built entry has no sqlState or nativeError, so the kind checks can only go by its
    // description.
    DbError error;
    error.number = raised.number();
    error.description = raised.description();
    error.source = raised.source();
    return error;
}
