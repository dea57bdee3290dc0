#pragma once
// What a page's grid was loaded from, kept so that its save can tell whether another clerk changed
// those rows since: a save that replaces the stored rows by the grid's would otherwise undo, without
// a word, what the other clerk saved in between. The save (GravaParametrosAba) takes the write
// locks of the rows it replaces, reads the loaded rows again under them, and saves nothing when
// they are no longer what the load read.
#include "common/message_boxes.h"
#include "platform/db/database_file_mark.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class DbConnection;
class Recordset;

struct LoadedRows {
    // The rows read again: SELECT `fields` FROM `tables` WHERE `condition` ORDER BY `order`, the
    // fields the load's recordset starts with, in the same order (so that both reads give the
    // same values).
    QString tables;
    QString fields;
    QString condition;
    QString order;
    // The table whose rows the save replaces and the condition of those rows (every row the save
    // deletes): they are locked before the rows are read again.
    QString lockTable;
    QString lockCondition;
    QString lockOrder;
    // The fingerprint of the rows as the load read them.
    QByteArray fingerprint;
    // Rows of other tables whose locks the same write takes too, before those above (each its
    // table, condition and order): rows it writes there, or the row that stands for the rows it
    // writes whatever rows it finds (the branch's PRC_FILIAL row, the party's RC_CLI or PG_FORN
    // row, the nature's GLB_MOV_OP row), which every writer of those rows locks first, so that
    // writers of rows that do not exist yet take turns as writers of rows that do (a row lock
    // covers no row another session inserts after it was taken).
    struct Also {
        QString table;
        QString condition;
        QString order;
    };
    QList<Also> alsoLocked;
    // Said by a page whose button writes nothing at all (nothing to lock).
    bool writesNothing = false;
    // A list that shows some of the rows only (those without an account) stands for those: the
    // rows compared are those whose first field is one of `keys`, so that another clerk's change
    // of a row the list does not show refuses nothing.
    bool keyed = false;
    QSet<qint64> keys;
    // The database file the rows were read from (SQLite: the connection's file when the rows were
    // named for a load): rows read from a file moved or replaced since are told apart from rows
    // another clerk changed.
    DatabaseFileMark file;

    // Whether a load was kept to compare with (a load that failed or was emptied keeps nothing).
    // A save whose page shows nothing it writes back (it writes only what was typed) names only
    // the rows to lock.
    bool kept() const { return !tables.isEmpty(); }
    // Whether the write names what it writes: the rows it locks, or that it writes nothing. The
    // save road refuses a write that names neither.
    bool named() const { return writesNothing || !lockTable.isEmpty(); }
};

// What a button that writes nothing names.
LoadedRows nothingWritten();

// The rows of one table that `condition` selects (`fields` of them, in `order`): the rows a save
// writes, locked and read again alike. No fingerprint yet.
LoadedRows tableRows(const QString &table, const QString &fields, const QString &condition, const QString &order);

// Reads the rows `rows` names now into its fingerprint, through the window's read road
// (AbreRecordset: an error shown, a lost connection reopened without a word), and keeps the rows
// read in `kept` when given. False when the read failed: the fingerprint is then empty and
// nothing may be loaded in its name.
bool readLoadedRows(LoadedRows &rows, Recordset *kept = nullptr);

// The rows `list` shows (their codes in its field `keyColumn`) become what `rows` stands for:
// its fingerprint taken again from `before` (the rows' read before the list) over those rows only.
void standForListed(LoadedRows &rows, const Recordset &before, const Recordset &list, int keyColumn);
// The same for the rows of `codes`.
void standForCodes(LoadedRows &rows, const Recordset &before, const QSet<qint64> &codes);

// The rows of `table` that `condition` selects, to lock only: a save that writes only what was
// typed (nothing it writes back was loaded).
LoadedRows rowsToLock(const QString &table, const QString &condition, const QString &order = QString());

// The fingerprint of the rows of `rs` over its first `fields` fields (the cursor is not moved);
// with `taken`, of the rows it takes only (by their index in `rs`).
QByteArray loadedRowsFingerprint(const Recordset &rs, int fields, const std::function<bool(int row)> &taken = {});

// The number of fields `rows.fields` names.
int loadedRowsFieldCount(const LoadedRows &rows);

// The statement that reads the loaded rows again.
QString loadedRowsStatement(const LoadedRows &rows);

// The fingerprint of the rows `rows` names as they are stored now.
QByteArray storedRowsFingerprint(DbConnection &connection, const LoadedRows &rows);

// Inside the save's open transaction: takes the write locks of the rows the save replaces (its
// wait bounded as the connection's is; none when no lock table is named), then reads the loaded
// rows again. True when they are still as the load read them, or when no load was kept. Errors
// are raised.
bool loadedRowsUnchanged(DbConnection &connection, const LoadedRows &rows);

// The refusal of a save whose loaded rows another clerk changed since the load.
QString msgAlteradoPorOutroUsuario();
// The refusal of a save whose loaded rows were read from the database file that was at `file`
// before it was moved or replaced (the connection now works on the file at the path).
QString msgCarregadoDeOutroArquivo(const QString &file);

// The window's notice while a save waits for rows another session holds (the export's lock says
// the same while it waits).
inline QString msgAguardandoOutroUsuario(int boundMs) { return msgAguardandoLiberacaoDados(boundMs); }
