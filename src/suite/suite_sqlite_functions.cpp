/*
 * Registers three additions on a SQLite connection: the scalar function F_PAD_STRING, the
 * collation DIGITS and the eponymous virtual table UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO, which is
 * called as a table-valued function to look up a product's default discount. installOn registers
 * them in that order and stops at the first failure. It is reached either through SQLite's
 * automatic-extension hook for connections opened later, or directly on an already open Qt
 * connection through the driver's raw handle. The virtual-table callbacks share one
 * DiscountCursor: xFilter copies the arguments and runs the lookup, xColumn reads the result or an
 * argument back, and xNext ends after the single row.
 */
#include "suite/suite_sqlite_functions.h"

#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace {

QString valueText(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    // The byte count is read after sqlite3_value_text, so it measures the UTF-8 form just
    // produced. A null pointer gives an empty QString.
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

void padString(sqlite3_context *context, int, sqlite3_value **argv)
{
    // Only a NULL text gives NULL. A NULL pad turns into an empty pad, so the text comes back
    // unchanged.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QString text = valueText(argv[0]);
    const QString pad = valueText(argv[1]);
    const int size = sqlite3_value_int(argv[2]);
    const int direction = sqlite3_value_int(argv[3]);
    // Only the pad's first character is used, and a text already as long as `size` is never cut.
    // Example: ('7', '0', 3, 0) fills "00" on the left to give "007"; any direction other than 0
    // gives "700". `size` counts UTF-16 units.
    if (!pad.isEmpty() && text.size() < size) {
        const QString fill(size - text.size(), pad.at(0));
        text = direction == 0 ? fill + text : text + fill;
    }
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the local QByteArray goes away.
    sqlite3_result_text(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// DIGITS: a text made only of ASCII digits orders by its value, before every other text; other
// texts order by their bytes. Equal values with different leading zeros are equal.
bool allDigits(const unsigned char *p, int n)
{
    // An empty text counts as not numeric, so it sorts with the other texts by bytes.
    if (n == 0)
        return false;
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9')
            return false;
    return true;
}

int compareDigits(void *, int n1, const void *v1, int n2, const void *v2)
{
    auto *a = static_cast<const unsigned char *>(v1);
    auto *b = static_cast<const unsigned char *>(v2);
    const bool da = allDigits(a, n1);
    const bool db = allDigits(b, n2);
    // A digit-only text sorts before any other text.
    if (da != db)
        return da ? -1 : 1;
    if (da) {
        // Leading zeros are stripped, but one digit is always kept, so "000" becomes "0". Example:
        // '000123' against '123' gives equal lengths of 3 and memcmp 0, so they are equal; '99'
        // against '100' gives lengths 2 < 3, so -1.
        while (n1 > 1 && *a == '0') {
            ++a;
            --n1;
        }
        while (n2 > 1 && *b == '0') {
            ++b;
            --n2;
        }
        if (n1 != n2)
            return n1 < n2 ? -1 : 1;
        return std::memcmp(a, b, size_t(n1));
    }
    // On a common prefix the shorter text comes first, so 'AB' sorts before 'ABC'.
    const int common = std::memcmp(a, b, size_t(qMin(n1, n2)));
    if (common != 0)
        return common;
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// Table-valued function UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO: one row (PERC_DESC) when the product
// has a default discount in the branch, or company-wide (branch 0); no row otherwise.
constexpr int kArguments = 5;

// `base` must stay the first member so the sqlite3_vtab pointer SQLite hands back can be cast to
// DiscountTable.
struct DiscountTable {
    sqlite3_vtab base;
    sqlite3 *db;
};

// `arguments[k]` holds hidden column k+1. These and `result` are owned copies that clearCursor
// frees.
struct DiscountCursor {
    sqlite3_vtab_cursor base;
    sqlite3_value *arguments[kArguments];
    sqlite3_value *result;
    bool eof;
};

int discountConnect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **out, char **)
{
    // Column 0 is the answer. Hidden columns 1 to 5 take the call's arguments in order: emp,
    // filial, produto, valor, quantidade.
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(PERC_DESC, CD_EMP HIDDEN, CD_FILIAL HIDDEN,"
                                            " CD_PROD HIDDEN, VALOR HIDDEN, QUANTIDADE HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    // The table is allocated with sqlite3_malloc to match the sqlite3_free in discountDisconnect.
    // The memset also clears base.zErrMsg.
    auto *table = static_cast<DiscountTable *>(sqlite3_malloc(sizeof(DiscountTable)));
    if (!table)
        return SQLITE_NOMEM;
    std::memset(table, 0, sizeof(DiscountTable));
    table->db = db;
    *out = &table->base;
    return SQLITE_OK;
}

int discountDisconnect(sqlite3_vtab *vtab)
{
    sqlite3_free(vtab);
    return SQLITE_OK;
}

int discountBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    int constraintOf[kArguments];
    for (int &c : constraintOf)
        c = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &constraint = info->aConstraint[i];
        const int argument = constraint.iColumn - 1;
        if (argument < 0 || argument >= kArguments || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        // An equality SQLite cannot supply yet makes this plan invalid, so the planner must pick
        // an order where the argument is known.
        if (!constraint.usable)
            return SQLITE_CONSTRAINT;
        constraintOf[argument] = i;
    }
    int mask = 0;
    int next = 1;
    for (int argument = 0; argument < kArguments; ++argument) {
        if (constraintOf[argument] < 0)
            continue;
        // argvIndex counts from 1 in argument order, the same order discountFilter walks the mask.
        // omit is set because the hidden columns echo these very values.
        info->aConstraintUsage[constraintOf[argument]].argvIndex = next++;
        info->aConstraintUsage[constraintOf[argument]].omit = 1;
        mask |= 1 << argument;
    }
    info->idxNum = mask;
    // With all five arguments the mask is 31 and the cost is 1. Any missing argument makes the
    // plan cost 1e12, and discountFilter then yields no row.
    info->estimatedCost = mask == (1 << kArguments) - 1 ? 1.0 : 1e12;
    info->estimatedRows = 1;
    return SQLITE_OK;
}

int discountOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    auto *cursor = static_cast<DiscountCursor *>(sqlite3_malloc(sizeof(DiscountCursor)));
    if (!cursor)
        return SQLITE_NOMEM;
    std::memset(cursor, 0, sizeof(DiscountCursor));
    // A cursor that has not been filtered reports end of data.
    cursor->eof = true;
    *out = &cursor->base;
    return SQLITE_OK;
}

void clearCursor(DiscountCursor *cursor)
{
    // sqlite3_value_free ignores null, so slots that were never filled need no check.
    for (sqlite3_value *&value : cursor->arguments) {
        sqlite3_value_free(value);
        value = nullptr;
    }
    sqlite3_value_free(cursor->result);
    cursor->result = nullptr;
}

int discountClose(sqlite3_vtab_cursor *base)
{
    auto *cursor = reinterpret_cast<DiscountCursor *>(base);
    clearCursor(cursor);
    sqlite3_free(cursor);
    return SQLITE_OK;
}

int discountFilter(sqlite3_vtab_cursor *base, int mask, const char *, int argc, sqlite3_value **argv)
{
    auto *cursor = reinterpret_cast<DiscountCursor *>(base);
    auto *table = reinterpret_cast<DiscountTable *>(base->pVtab);
    // Filter can run many times on one cursor, for example inside a join loop, so the previous
    // copies are freed first.
    clearCursor(cursor);
    cursor->eof = true;
    int next = 0;
    for (int argument = 0; argument < kArguments; ++argument) {
        // `argv` holds only the constrained arguments, packed in mask order. They are duplicated
        // because `argv` is only valid during this call.
        if ((mask & (1 << argument)) && next < argc)
            cursor->arguments[argument] = sqlite3_value_dup(argv[next++]);
    }
    if (mask != (1 << kArguments) - 1)
        return SQLITE_OK;
    sqlite3_stmt *statement = nullptr;
    // Only emp, filial and produto reach the query; valor and quantidade are only echoed. The
    // branch's own row wins over branch 0. Example: branch 3 at 5 and branch 0 at 2 gives 5; only
    // branch 0 gives 2.
    int rc = sqlite3_prepare_v2(table->db,
                                "SELECT PERC_DESC FROM EST_PROD_TBL_DESC_PADRAO"
                                " WHERE CD_EMP = ?1 AND CD_PROD = ?3 AND CD_FILIAL IN (?2, 0)"
                                " ORDER BY CASE WHEN CD_FILIAL = ?2 THEN 0 ELSE 1 END LIMIT 1",
                                -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        // The message is built with sqlite3_mprintf because SQLite frees zErrMsg with
        // sqlite3_free.
        table->base.zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(table->db));
        return rc;
    }
    sqlite3_bind_value(statement, 1, cursor->arguments[0]);
    sqlite3_bind_value(statement, 2, cursor->arguments[1]);
    sqlite3_bind_value(statement, 3, cursor->arguments[2]);
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        // The value is duplicated because the column value dies with sqlite3_finalize below.
        cursor->result = sqlite3_value_dup(sqlite3_column_value(statement, 0));
        cursor->eof = false;
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    } else {
        table->base.zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(table->db));
    }
    sqlite3_finalize(statement);
    return rc;
}

int discountNext(sqlite3_vtab_cursor *base)
{
    // There is at most one row, so any step past it reaches the end.
    reinterpret_cast<DiscountCursor *>(base)->eof = true;
    return SQLITE_OK;
}

int discountEof(sqlite3_vtab_cursor *base)
{
    return reinterpret_cast<DiscountCursor *>(base)->eof ? 1 : 0;
}

int discountColumn(sqlite3_vtab_cursor *base, sqlite3_context *context, int column)
{
    auto *cursor = reinterpret_cast<DiscountCursor *>(base);
    // Hidden column k reads back argument k-1. An argument that was never given reads as NULL.
    sqlite3_value *value = column == 0 ? cursor->result : cursor->arguments[column - 1];
    if (value)
        sqlite3_result_value(context, value);
    else
        sqlite3_result_null(context);
    return SQLITE_OK;
}

int discountRowid(sqlite3_vtab_cursor *, sqlite3_int64 *rowid)
{
    *rowid = 1;
    return SQLITE_OK;
}

sqlite3_module discountModule()
{
    sqlite3_module module;
    std::memset(&module, 0, sizeof(module));
    module.iVersion = 0;
    module.xCreate = nullptr;   // eponymous only: used as a table-valued function
    module.xConnect = discountConnect;
    module.xBestIndex = discountBestIndex;
    module.xDisconnect = discountDisconnect;
    // Nothing is stored beyond the allocation, so destroy and disconnect are the same.
    module.xDestroy = discountDisconnect;
    module.xOpen = discountOpen;
    module.xClose = discountClose;
    module.xFilter = discountFilter;
    module.xNext = discountNext;
    module.xEof = discountEof;
    module.xColumn = discountColumn;
    module.xRowid = discountRowid;
    return module;
}

// The module has static storage because sqlite3_create_module keeps the pointer for the
// connection's lifetime.
const sqlite3_module kDiscountModule = discountModule();

int installOn(sqlite3 *db)
{
    // The function takes exactly four arguments. SQLITE_DETERMINISTIC lets SQLite use it where
    // constant results are required, such as indexes.
    int rc = sqlite3_create_function(db, "F_PAD_STRING", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, padString,
                                     nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation(db, "DIGITS", SQLITE_UTF8, nullptr, compareDigits);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_module(db, "UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO", &kDiscountModule, nullptr);
    return rc;
}

// This has the entry-point signature that automatic extensions use. installOn's code is passed
// back to SQLite as the result.
int autoExtension(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    return installOn(db);
}

} // namespace

void installSuiteSqliteExtension()
{
    static std::once_flag once;
    // call_once keeps repeated calls from registering the hook twice. The cast matches the
    // void(*)() parameter of sqlite3_auto_extension.
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(autoExtension)); });
}

bool installSuiteSqliteFunctions(QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return false;
    const QVariant handle = db.driver()->handle();
    // The type name check makes sure the handle is a sqlite3 pointer before its bytes are
    // reinterpreted.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    // data() points at the stored sqlite3* value, so it is dereferenced once to get the
    // connection.
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.data());
    return raw && installOn(raw) == SQLITE_OK;
}
