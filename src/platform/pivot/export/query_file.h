#pragma once
// The dynamic report's query file (.qcv): the whole cube in one file, so that a query can be
// saved and opened again without the database. Its format is ours and versioned:
//
//   "QCVQ" (4 bytes), version (32 bits, big-endian), then two sections, each a 32-bit length and
//   its bytes:
//   - a JSON document in UTF-8: {"layout": the stored layout, "settings": the title, header,
//     word wrap and grid option, "view": the sorts and the value filter};
//   - the data, compressed: the row count and, per source column, its name and kind, then either
//     a dictionary (the members' values, one code a row in 1, 2 or 4 bytes) or the values of a
//     field (exact ten-thousandths or doubles, and one null bit a row).
//
// A file is read whole, up to kMaxQueryFileBytes, and checked (magic, version, section lengths,
// counts, codes within their dictionaries) before a cube is built from it; any fault raises an
// error that names it, and the caller's cube is never touched.
#include "platform/pivot/cube.h"

#include <QByteArray>
#include <QString>

namespace Pivot {

constexpr int kQueryFileVersion = 1;
constexpr qint64 kMaxQueryFileBytes = qint64(1) << 30;

QByteArray queryFileBytes(const Cube &cube);
// Written through QSaveFile: the file is there whole or not at all. Raises error 75 naming the
// file when it cannot be written.
void writeQueryFile(const Cube &cube, const QString &fileName);

// A new cube, open, from a query file's bytes or from a file.
Cube cubeFromQueryFile(const QByteArray &bytes);
Cube readQueryFile(const QString &fileName);

} // namespace Pivot
