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

    // Whether anything was kept (a load that failed or was emptied keeps nothing).
    bool kept() const { return !tables.isEmpty(); }
};

// The fingerprint of the rows of `rs` over its first `fields` fields (the cursor is not moved).
QByteArray loadedRowsFingerprint(const Recordset &rs, int fields);

// The number of fields `rows.fields` names.
int loadedRowsFieldCount(const LoadedRows &rows);

// The statement that reads the loaded rows again.
QString loadedRowsStatement(const LoadedRows &rows);

// The fingerprint of the rows `rows` names as they are stored now.
QByteArray storedRowsFingerprint(DbConnection &connection, const LoadedRows &rows);

// Inside the save's open transaction: takes the write locks of the rows the save replaces (its
// wait bounded as the connection's is), then reads the loaded rows again. True when they are
// still as the load read them. Errors are raised.
bool loadedRowsUnchanged(DbConnection &connection, const LoadedRows &rows);

// The refusal of a save whose loaded rows another clerk changed since the load.
QString msgAlteradoPorOutroUsuario();

// The window's notice while a save waits for rows another session holds (the export's lock says
// the same while it waits).
inline QString msgAguardandoOutroUsuario(int boundMs) { return msgAguardandoLiberacaoDados(boundMs); }
