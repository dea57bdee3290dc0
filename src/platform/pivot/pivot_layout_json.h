#pragma once
// The stored layout of a cube: a readable, versioned JSON document in UTF-8 that records how the
// grid is arranged, never its data. It holds the source fields; the dimensions (column or date
// part, area and order, options, member filters); the facts with the formulas of the calculated
// ones and their display in grid order (visible, caption, format, colour, bold); per axis the
// open depth and the members opened or closed one by one; the tree display and whether rows and
// columns stand exchanged. Title, header, sorts and the value filter are not part of it.
//
//   {"format": "quendral-pivot-layout", "version": 1,
//    "sourceFields": [{"name", "column", "aggregation"}],
//    "dimensions": [{"name", "kind": "plain" | "datePart", "column" | "dateDimension" + "part",
//                    "placement", "firstOption", "secondOption", "gridOption",
//                    "filter": {"mode", "active", "values": [...]}}],
//    "areaOrder": [dimension names],
//    "facts": [{"name", "kind": "stored" | "calculated", "sourceField" | "formula",
//               "calculatedOption", "caption", "visible", "format", "colour" (null: none), "bold"}],
//    "axes": {"rows": {"openDepth", "members": [{"path": [...], "open"}]}, "columns": {...}},
//    "treeDisplay", "axesExchanged"}
//
// Member values: null, a text, true/false, a whole number, or {"double": n}, {"date": "yyyy-MM-dd"},
// {"dateTime": "yyyy-MM-ddTHH:mm:ss.zzz"}.
//
// Reading is strict: another format name, a newer version, a malformed document or an unknown
// kind raises an error; a layout is applied to a fresh cube, so a failure leaves the grid alone.
#include "platform/pivot/cube.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace Pivot {

constexpr char kLayoutFormatName[] = "quendral-pivot-layout";
constexpr int kLayoutVersion = 1;
// The largest layout document read (bytes).
constexpr qsizetype kMaxLayoutBytes = 16 * 1024 * 1024;

struct StoredSourceField {
    QString name;
    QString column;
    int aggregation = 0;
};

struct StoredDimension {
    QString name;
    QString column;          // a plain dimension's column
    QString dateDimension;   // a date part's date dimension
    int part = 0;            // a date part's code; 0 for a plain dimension
    int placement = 0;
    bool firstOption = false;
    bool secondOption = false;
    bool gridOption = false;
    int filterMode = 0;
    bool filtered = false;
    QVariantList filterValues;
};

struct StoredFact {
    QString name;
    bool calculated = false;
    QString sourceField;     // a stored fact's field
    QString formula;         // a calculated fact's formula
    bool calculatedOption = false;
    QString caption;
    bool visible = true;
    QString format;
    bool hasColour = false;
    quint32 colour = 0;
    bool bold = false;
};

struct StoredAxis {
    int openDepth = 0;
    QList<Cube::MemberState> members;
};

struct StoredLayout {
    QList<StoredSourceField> sourceFields;
    QList<StoredDimension> dimensions;
    QStringList areaOrder;
    QList<StoredFact> facts;
    StoredAxis rows;
    StoredAxis columns;
    bool treeDisplay = false;
    bool axesExchanged = false;
};

// The layout of a cube as it stands.
StoredLayout layoutOf(const Cube &cube);
QJsonObject layoutToJson(const StoredLayout &layout);
// A layout object as document bytes (UTF-8, indented, the format name and version first).
QByteArray layoutBytes(const QJsonObject &object);
// The layout's document bytes.
QByteArray writeLayout(const Cube &cube);

// Reads a document strictly; raises an error (the cube's source) for anything it cannot take.
StoredLayout readLayout(const QByteArray &bytes);
StoredLayout layoutFromJson(const QJsonObject &object);

// Declares the layout's source fields, dimensions (in area order) and facts with their display
// on a cube that holds no declarations yet. Raises the cube's error for a declaration it refuses.
void declareLayout(Cube &cube, const StoredLayout &layout);
// After the cube opened: the open depth and members of each axis, the tree display and the
// exchange flag.
void applyViewState(Cube &cube, const StoredLayout &layout);
// Raises an error naming the first calculated fact whose formula no longer resolves.
void checkFormulas(const Cube &cube);

// Builds a cube with the layout over the data that `data` holds (see Cube::openFrom): declares
// it, lets `complete` declare more on the unopened cube (may be empty), opens it, restores the
// view state and checks the formulas. The title, header and totals of `data` are kept. Raises at
// the first failure; `data` is never changed.
Cube cubeWithLayout(const StoredLayout &layout, const Cube &data, const std::function<void(Cube &)> &complete = {});

} // namespace Pivot
