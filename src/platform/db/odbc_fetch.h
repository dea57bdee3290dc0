#pragma once
// The fetch of an ODBC result in blocks of rows: typed columns bound to buffers that the driver
// fills a block at a time (one call per block instead of one per value). Each value takes the
// form the driver's value read through Qt would take in a recordset, so the two roads give the
// same recordset.
#include "platform/db/db_types.h"
#include "platform/db/recordset.h"

#include <QList>
#include <QString>
#include <vector>

struct OdbcFetchResult {
    enum Status {
        Done,      // every row read (or the limit reached)
        NotBound,  // a column of a type this fetch does not bind: nothing was read
        Failed     // the driver failed; state and message say why
    };
    Status status = Done;
    int rows = 0;
    QString sqlState;
    QString message;
};

// Reads the rows of the executed statement `statementHandle` (an SQLHSTMT) into `data`, one
// RecordsetColumn per entry of `columns` (typed as Qt's driver describes them), at most `limit`
// rows when above 0. A column described as another kind than the caller's leaves it NotBound.
// With `utf8Texts` texts are read in the connection's own UTF-8 (see postgresTextsComeAsUtf8),
// otherwise as UTF-16. A result of more than one block is fetched on a second thread, a block
// ahead of the one being stored; the statement is used by one thread at a time. Leaves the
// statement unbound and its cursor open; the caller closes it.
OdbcFetchResult fetchOdbcRows(void *statementHandle, const QList<DbColumn> &columns, std::vector<RecordsetColumn> &data,
                              int limit, bool utf8Texts = false);

// Whether texts read as SQL_C_CHAR on the PostgreSQL connection `connectionHandle` (an SQLHDBC)
// come as their UTF-8 bytes unchanged (a Unicode driver whose client encoding is the process's
// locale encoding, UTF-8): asked of the server once with characters of every UTF-8 length.
bool postgresTextsComeAsUtf8(void *connectionHandle);

// Whether openRecordset on ODBC sources reads through fetchOdbcRows (on by default). Off, every
// value is read through Qt's driver: the tests compare the two roads.
bool odbcBlockFetchEnabled();
void setOdbcBlockFetchEnabled(bool enabled);
