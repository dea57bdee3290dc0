#pragma once
// What a page's grid was loaded from, kept so that its save can tell whether another clerk changed
// those rows since: a save that replaces the stored rows by the grid's would otherwise undo, without
// a word, what the other clerk saved in between. The save (GravaParametrosAba) takes the write
// locks of the rows it replaces, reads the loaded rows again under them, and saves nothing when
// they are no longer what the load read.
#include "common/message_boxes.h"

#include <QByteArray>
#include <QString>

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

    // Whether a load was kept to compare with (a load that failed or was emptied keeps nothing).
    // A save whose page shows nothing it writes back (it writes only what was typed) names only
    // the rows to lock.
    bool kept() const { return !tables.isEmpty(); }
};

// The rows of one table that `condition` selects (`fields` of them, in `order`): the rows a save
// writes, locked and read again alike. No fingerprint yet.
LoadedRows tableRows(const QString &table, const QString &fields, const QString &condition, const QString &order);

// Reads the rows `rows` names now into its fingerprint, through the window's read road
// (AbreRecordset: an error shown, a lost connection reopened without a word). False when the read
// failed: the fingerprint is then empty and nothing may be loaded in its name.
bool readLoadedRows(LoadedRows &rows);

// The rows of `table` that `condition` selects, to lock only: a save that writes only what was
// typed (nothing it writes back was loaded).
LoadedRows rowsToLock(const QString &table, const QString &condition, const QString &order = QString());

// The fingerprint of the rows of `rs` over its first `fields` fields (the cursor is not moved).
QByteArray loadedRowsFingerprint(const Recordset &rs, int fields);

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

// The window's notice while a save waits for rows another session holds (the export's lock says
// the same while it waits).
inline QString msgAguardandoOutroUsuario(int boundMs) { return msgAguardandoLiberacaoDados(boundMs); }
