/*
 * Records what a page's grid was loaded from and checks, inside a save's transaction, whether
 * those rows still hold the same values. tableRows, rowsToLock or nothingWritten name the rows,
 * and readLoadedRows fingerprints them at load time. standForCodes or standForListed narrow the
 * fingerprint to the rows a list shows. At save, loadedRowsUnchanged takes the row locks and
 * compares the stored fingerprint with a fresh one, taken by the same routine over the same
 * fields.
 */
#include "parameters/loaded_rows.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/lock_wait.h"
#include "platform/db/recordset.h"

#include <QCryptographicHash>

namespace {

// Fields split at the commas outside parentheses.
QStringList splitFields(const QString &fields)
{
    // Commas inside parentheses stay part of the field: "a, COALESCE(b, c), d" gives three fields.
    // A trailing empty part is dropped, but an empty part between two commas is kept and still
    // counts.
    QStringList parts;
    int depth = 0;
    QString current;
    for (const QChar c : fields) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

} // namespace

// The same table, condition and order serve both the read and the lock, so the save locks exactly
// the rows the load read. The file mark is taken only when a connection exists.
LoadedRows tableRows(const QString &table, const QString &fields, const QString &condition, const QString &order)
{
    LoadedRows rows;
    if (gConexao)
        rows.file = DatabaseFileMark(*gConexao);
    rows.tables = rows.lockTable = table;
    rows.fields = fields;
    rows.condition = rows.lockCondition = condition;
    rows.order = rows.lockOrder = order;
    return rows;
}

bool readLoadedRows(LoadedRows &rows, Recordset *kept)
{
    // Cleared first, so a failed read leaves the fingerprint empty. A false from AbreRecordset
    // counts as a failure only when lastRecordsetOpenFailed() confirms it; otherwise the
    // fingerprint is taken from whatever rs holds.
    rows.fingerprint.clear();
    if (gConexao)
        rows.file = DatabaseFileMark(*gConexao);
    Recordset rs;
    if (!AbreRecordset(rs, rows.tables, rows.fields, rows.condition, rows.order, false, false, QString(), false)
        && lastRecordsetOpenFailed())
        return false;
    rows.fingerprint = loadedRowsFingerprint(rs, loadedRowsFieldCount(rows));
    if (kept)
        *kept = std::move(rs);
    return true;
}

namespace {

// Hashes only the rows whose first column, read as a 64-bit integer, is in rows.keys.
QByteArray keyedFingerprint(const Recordset &rs, const LoadedRows &rows)
{
    return loadedRowsFingerprint(rs, loadedRowsFieldCount(rows),
                                 [&](int row) { return rows.keys.contains(rs.valueAt(row, 0).toLongLong()); });
}

} // namespace

void standForCodes(LoadedRows &rows, const Recordset &before, const QSet<qint64> &codes)
{
    // keyed is set together with the keys, so storedRowsFingerprint filters the stored rows the
    // same way the load's rows were filtered.
    rows.keyed = true;
    rows.keys = codes;
    rows.fingerprint = keyedFingerprint(before, rows);
}

void standForListed(LoadedRows &rows, const Recordset &before, const Recordset &list, int keyColumn)
{
    // Duplicate codes in the list collapse into one entry of the set.
    QSet<qint64> codes;
    for (int row = 0; row < list.recordCount(); ++row)
        codes.insert(list.valueAt(row, keyColumn).toLongLong());
    standForCodes(rows, before, codes);
}

LoadedRows rowsToLock(const QString &table, const QString &condition, const QString &order)
{
    LoadedRows rows;
    rows.lockTable = table;
    rows.lockCondition = condition;
    rows.lockOrder = order;
    return rows;
}

// The field count is capped at the recordset's own. One fixed byte ends each field and another
// ends each row, so ("ab","c") and ("a","bc") hash differently. An empty recordset still yields
// the hash of no input, which is not empty and so differs from a failed read's cleared
// fingerprint.
QByteArray loadedRowsFingerprint(const Recordset &rs, int fields, const std::function<bool(int row)> &taken)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const int count = rs.recordCount();
    const int columns = qMin(fields, rs.fieldCount());
    for (int row = 0; row < count; ++row) {
        if (taken && !taken(row))
            continue;
        for (int column = 0; column < columns; ++column) {
            const QVariant value = rs.valueAt(row, column);
            // A null is told from every text, an empty one included.
            hash.addData(value.isNull() ? QByteArrayView("\x01") : QByteArrayView(value.toString().toUtf8()));
            hash.addData(QByteArrayView("\x1f"));
        }
        hash.addData(QByteArrayView("\x1e"));
    }
    return hash.result();
}

int loadedRowsFieldCount(const LoadedRows &rows)
{
    return int(splitFields(rows.fields).size());
}

// ORDER BY is added only when an order was named.
QString loadedRowsStatement(const LoadedRows &rows)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(rows.fields, rows.tables, rows.condition);
    if (!rows.order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + rows.order;
    return sql;
}

QByteArray storedRowsFingerprint(DbConnection &connection, const LoadedRows &rows)
{
    const Recordset rs = connection.openRecordset(loadedRowsStatement(rows));
    // Uses the same field count and key filter as the load's fingerprint, so the two can be
    // compared byte for byte.
    return rows.keyed ? keyedFingerprint(rs, rows) : loadedRowsFingerprint(rs, loadedRowsFieldCount(rows));
}

LoadedRows nothingWritten()
{
    LoadedRows rows;
    rows.writesNothing = true;
    return rows;
}

bool loadedRowsUnchanged(DbConnection &connection, const LoadedRows &rows)
{
    // The alsoLocked rows are locked first, in list order, and the lock table last. With no load
    // kept, the locks are still taken and the result is true.
    for (const LoadedRows::Also &also : rows.alsoLocked)
        lockRowsForWrite(connection, also.table, also.condition, also.order);
    if (!rows.lockTable.isEmpty())
        lockRowsForWrite(connection, rows.lockTable, rows.lockCondition, rows.lockOrder);
    if (!rows.kept())
        return true;
    // Read after the locks: on PostgreSQL a statement of its own sees what the sessions waited
    // for committed.
    return storedRowsFingerprint(connection, rows) == rows.fingerprint;
}

QString msgAlteradoPorOutroUsuario()
{
    return QStringLiteral("Não foi possível gravar: outro usuário alterou estes dados depois que esta tela os "
                          "carregou. Nada desta gravação foi salvo, para não desfazer o que o outro usuário gravou.\r\n"
                          "Selecione o registro novamente para carregar os dados como estão agora e grave outra vez.");
}

QString msgCarregadoDeOutroArquivo(const QString &file)
{
    return QStringLiteral("Não foi possível gravar: o arquivo de dados \"%1\" foi movido ou substituído depois que "
                          "esta tela carregou estes dados, que vieram do arquivo anterior. Nada desta gravação foi "
                          "salvo.\r\nSelecione o registro novamente para carregar os dados do arquivo que agora está "
                          "nesse caminho e grave outra vez.")
        .arg(file);
}
