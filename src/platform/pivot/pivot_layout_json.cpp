/*
 * Converts a cube's arrangement to a JSON document and back, and rebuilds a cube from it. Writing
 * runs layoutOf, then layoutToJson, then layoutBytes. Reading runs readLayout, then
 * layoutFromJson, where a Reader checks that each member exists and has the right kind, and names
 * the failing path, for example "layout.dimensions[2].filter.mode". Applying runs through
 * cubeWithLayout: declareLayout on a fresh cube, the caller's completion, settings and totals
 * copied from the data, the formula check, opening over the data, and applyViewState last. Every
 * error is thrown as a RunTimeError with code kLayoutError.
 */
#include "platform/pivot/pivot_layout_json.h"

#include "platform/core/run_time_error.h"
#include "platform/text/wall_clock.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Pivot {

namespace {

// The number every layout error carries (invalid file format).
constexpr qint32 kLayoutError = 321;

// Throws with the cube's error source and never returns, so a switch branch in valueFromJson may
// end in a call to it without returning a value.
[[noreturn]] void fail(const QString &text)
{
    throw RunTimeError(kLayoutError, cubeErrorSource(), text);
}

// `where` is the JSON path built by Reader and itemPath, so the message points at the offending
// member.
[[noreturn]] void malformed(const QString &where)
{
    fail(QStringLiteral("Layout malformado: %1.").arg(where));
}

// ---- member values --------------------------------------------------------------------------------

// Whole numbers that a JSON number (a double) carries exactly.
constexpr qint64 kExactWhole = qint64(1) << 53;

// Tags every kind that a plain JSON number or string would lose. Whole numbers strictly between
// -2^53 and 2^53 go out as plain numbers. A larger one, such as 9007199254740992 (2^53 itself),
// goes out as {"whole": "9007199254740992"} so no digit is lost. Doubles always get {"double": n},
// even 2.0, so the reader can tell them from whole numbers.
QJsonValue valueToJson(const QVariant &value)
{
    if (value.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qint64 n = value.toLongLong();
        // The bounds are exclusive: -2^53 and 2^53 both take the tagged text form.
        if (n > -kExactWhole && n < kExactWhole)
            return double(n);
        return QJsonObject{{QStringLiteral("whole"), QString::number(n)}};
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonObject{{QStringLiteral("double"), value.toDouble()}};
    case QMetaType::QDate:
        return QJsonObject{{QStringLiteral("date"), value.toDate().toString(Qt::ISODate)}};
    case QMetaType::QDateTime:
        // The stored date-time's own day and hour, without a zone: read back as the same
        // wall-clock value whatever the workstation's zone.
        return QJsonObject{{QStringLiteral("dateTime"), value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}};
    default:
        // Any other type is written as its text and therefore reads back as a QString, not as its
        // own type.
        return value.toString();
    }
}

// Inverse of valueToJson. A plain number must be whole and below 2^53 in magnitude, and it comes
// back as qlonglong whatever integer type was written. An object must have exactly one member
// whose tag and value kind match. A known tag with the wrong kind, such as {"date": 5}, ends at
// the unknown-type error.
QVariant valueFromJson(const QJsonValue &json, const QString &where)
{
    switch (json.type()) {
    case QJsonValue::Null:
        return QVariant();
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double: {
        const double d = json.toDouble();
        // 3.5 fails the floor test and 1e16 fails the bound; the writer never emits either as a
        // plain number.
        if (d != std::floor(d) || std::abs(d) >= double(kExactWhole))
            malformed(where);
        return qlonglong(d);
    }
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
        if (o.size() != 1)
            malformed(where);
        const QString tag = o.constBegin().key();
        const QJsonValue v = o.constBegin().value();
        if (tag == QLatin1String("double") && v.isDouble())
            return v.toDouble();
        if (tag == QLatin1String("whole") && v.isString()) {
            bool ok = false;
            const qlonglong n = v.toString().toLongLong(&ok);
            if (!ok)
                malformed(where);
            return n;
        }
        if (tag == QLatin1String("date") && v.isString()) {
            const QDate date = QDate::fromString(v.toString(), Qt::ISODate);
            if (!date.isValid())
                malformed(where);
            return date;
        }
        if (tag == QLatin1String("dateTime") && v.isString()) {
            const QString text = v.toString();
            // If there is no 'T', indexOf gives -1. The date and time are still parsed first, and
            // t < 0 is tested together with their validity, so such text is always malformed.
            const qsizetype t = text.indexOf(QLatin1Char('T'));
            const QDate date = QDate::fromString(text.left(t), Qt::ISODate);
            // Parsed with milliseconds so the ".zzz" that valueToJson writes reads back.
            const QTime time = QTime::fromString(text.mid(t + 1), Qt::ISODateWithMs);
            if (t < 0 || !date.isValid() || !time.isValid())
                malformed(where);
            return wallClock(date, time);
        }
        // Reached for an unknown tag, or for a known tag whose value has the wrong JSON kind.
        fail(QStringLiteral("Tipo de valor desconhecido no layout: \"%1\".").arg(tag));
    }
    // Arrays, and anything else that is not handled above.
    default:
        malformed(where);
    }
}

// ---- strict access to members of the document ---------------------------------------------------------

QString itemPath(const QString &where, qsizetype i)
{
    // For example, itemPath("layout.facts", 3) gives "layout.facts[3]".
    return QStringLiteral("%1[%2]").arg(where).arg(i);
}

// Strict accessor over one JSON object. Every read throws malformed with "where.key" when the
// member is absent or of the wrong kind, so callers never check kinds themselves.
class Reader {
public:
    Reader(const QJsonObject &object, QString where) : mObject(object), mWhere(std::move(where)) {}

    // Only an absent member fails; an explicit null is returned, which lets the fact "colour" be
    // null.
    QJsonValue required(const char *key) const
    {
        const QJsonValue v = mObject.value(QLatin1String(key));
        if (v.isUndefined())
            malformed(path(key));
        return v;
    }
    // The member, which must be of the kind `is` tests.
    QJsonValue typed(const char *key, bool (QJsonValue::*is)() const) const
    {
        const QJsonValue v = required(key);
        if (!(v.*is)())
            malformed(path(key));
        return v;
    }
    QString text(const char *key) const { return typed(key, &QJsonValue::isString).toString(); }
    bool flag(const char *key) const { return typed(key, &QJsonValue::isBool).toBool(); }
    QJsonArray array(const char *key) const { return typed(key, &QJsonValue::isArray).toArray(); }
    QJsonObject object(const char *key) const { return typed(key, &QJsonValue::isObject).toObject(); }
    // JSON numbers are doubles, so the value must be whole and within [low, high] inclusive. For
    // example, whole("part", 1, 6) rejects 0, 7 and 2.5.
    qint64 whole(const char *key, qint64 low, qint64 high) const
    {
        const double d = typed(key, &QJsonValue::isDouble).toDouble();
        if (d != std::floor(d) || d < double(low) || d > double(high))
            malformed(path(key));
        return qint64(d);
    }
    QString path(const char *key) const { return mWhere + QLatin1Char('.') + QLatin1String(key); }
    // Reads each item of an array member, which must be an object, through a reader of its own.
    template <typename Read>
    void eachObject(const char *key, Read read) const
    {
        const QJsonArray items = array(key);
        const QString where = path(key);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!items.at(i).isObject())
                malformed(itemPath(where, i));
            const QJsonObject item = items.at(i).toObject();
            // Each item's Reader carries the indexed path, so errors inside it read like
            // "layout.facts[1].caption".
            read(Reader(item, itemPath(where, i)));
        }
    }

private:
    // Only a reference is held: the object must outlive the Reader, which is why callers keep
    // sub-objects in named locals first.
    const QJsonObject &mObject;
    QString mWhere;
};

// Writes each member's path values through valueToJson, next to its open flag.
QJsonObject axisToJson(const StoredAxis &axis)
{
    QJsonArray members;
    for (const Cube::MemberState &m : axis.members) {
        QJsonArray path;
        for (const QVariant &v : m.path)
            path << valueToJson(v);
        members << QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("open"), m.open}};
    }
    return QJsonObject{{QStringLiteral("openDepth"), axis.openDepth}, {QStringLiteral("members"), members}};
}

StoredAxis axisFromJson(const QJsonObject &object, const QString &where)
{
    const Reader r(object, where);
    StoredAxis axis;
    // openDepth is accepted from -1 up to the largest qint32.
    axis.openDepth = int(r.whole("openDepth", -1, std::numeric_limits<qint32>::max()));
    r.eachObject("members", [&](const Reader &m) {
        Cube::MemberState state;
        state.open = m.flag("open");
        const QJsonArray path = m.array("path");
        for (qsizetype k = 0; k < path.size(); ++k)
            state.path << valueFromJson(path.at(k), itemPath(m.path("path"), k));
        axis.members << state;
    });
    return axis;
}

QList<Cube::MemberState> sortedStates(QList<Cube::MemberState> states)
{
    // The cube keeps them in a hash: sorted, the same layout always writes the same bytes.
    std::sort(states.begin(), states.end(), [](const Cube::MemberState &a, const Cube::MemberState &b) {
        // The sort key is the whole path as JSON text, compared as strings. It only fixes an order
        // and is never written out.
        const QString x = QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(a.path)).toJson());
        const QString y = QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(b.path)).toJson());
        return x < y;
    });
    return states;
}

} // namespace

// ---- writing ------------------------------------------------------------------------------------------

StoredLayout layoutOf(const Cube &cube)
{
    // Snapshots the cube's declarations and view state into plain stored values.
    StoredLayout layout;
    for (int i = 0; i < cube.sourceFieldCount(); ++i) {
        const SourceField &f = cube.sourceField(i);
        layout.sourceFields << StoredSourceField{f.name, f.column, int(f.aggregation)};
    }
    for (int i = 0; i < cube.dimensionCount(); ++i) {
        const Dimension &d = cube.dimension(i);
        StoredDimension s;
        s.name = d.name;
        // A dimension derived from another is a date part. It is stored by the name of its date
        // dimension rather than by index, and declareLayout resolves it by that name.
        if (d.sourceDimension >= 0) {
            s.dateDimension = cube.dimension(d.sourceDimension).name;
            s.part = int(d.part);
        } else {
            s.column = d.sourceColumn;
        }
        s.placement = int(d.placement);
        s.firstOption = d.firstOption;
        s.secondOption = d.secondOption;
        s.gridOption = d.gridOption;
        s.filterMode = d.filterMode;
        s.filtered = d.filtered;
        s.filterValues = d.filterValues;
        layout.dimensions << s;
    }
    // Area order is stored as dimension names; declareLayout maps them back with dimensionIndex.
    for (int d : cube.areaOrder())
        layout.areaOrder << cube.dimension(d).name;
    for (int i = 0; i < cube.factCount(); ++i) {
        const Fact &f = cube.fact(i);
        StoredFact s;
        s.name = f.name;
        s.calculated = f.calculated;
        // Only one of formula and sourceField is filled; the other stays empty, matching the
        // "kind" written for the fact.
        if (f.calculated)
            s.formula = f.formula.text();
        else
            s.sourceField = f.sourceField;
        s.calculatedOption = f.calculatedOption;
        s.caption = f.caption;
        s.visible = f.visible;
        s.format = f.format;
        s.hasColour = f.hasColour;
        s.colour = f.colour;
        s.bold = f.bold;
        layout.facts << s;
    }
    // Member states are sorted so the same arrangement always writes the same bytes.
    layout.rows = StoredAxis{cube.openDepth(Axis::Rows), sortedStates(cube.memberStates(Axis::Rows))};
    layout.columns = StoredAxis{cube.openDepth(Axis::Columns), sortedStates(cube.memberStates(Axis::Columns))};
    layout.treeDisplay = cube.treeDisplay();
    layout.axesExchanged = cube.axesExchanged();
    return layout;
}

// Builds the document object. Qt keeps its members in key order, and layoutBytes restores the
// order of the header's schema.
QJsonObject layoutToJson(const StoredLayout &layout)
{
    QJsonArray fields;
    for (const StoredSourceField &f : layout.sourceFields)
        fields << QJsonObject{{QStringLiteral("name"), f.name},
                              {QStringLiteral("column"), f.column},
                              {QStringLiteral("aggregation"), f.aggregation}};
    QJsonArray dimensions;
    for (const StoredDimension &d : layout.dimensions) {
        QJsonObject o{{QStringLiteral("name"), d.name}};
        // part != 0 marks a date part, following StoredDimension's rule that 0 means a plain
        // dimension; the reader accepts parts 1 to 6 only.
        if (d.part != 0) {
            o.insert(QStringLiteral("kind"), QStringLiteral("datePart"));
            o.insert(QStringLiteral("dateDimension"), d.dateDimension);
            o.insert(QStringLiteral("part"), d.part);
        } else {
            o.insert(QStringLiteral("kind"), QStringLiteral("plain"));
            o.insert(QStringLiteral("column"), d.column);
        }
        o.insert(QStringLiteral("placement"), d.placement);
        o.insert(QStringLiteral("firstOption"), d.firstOption);
        o.insert(QStringLiteral("secondOption"), d.secondOption);
        o.insert(QStringLiteral("gridOption"), d.gridOption);
        QJsonArray values;
        for (const QVariant &v : d.filterValues)
            values << valueToJson(v);
        o.insert(QStringLiteral("filter"), QJsonObject{{QStringLiteral("mode"), d.filterMode},
                                                       {QStringLiteral("active"), d.filtered},
                                                       {QStringLiteral("values"), values}});
        dimensions << o;
    }
    QJsonArray facts;
    for (const StoredFact &f : layout.facts) {
        QJsonObject o{{QStringLiteral("name"), f.name}};
        if (f.calculated) {
            o.insert(QStringLiteral("kind"), QStringLiteral("calculated"));
            o.insert(QStringLiteral("formula"), f.formula);
        } else {
            o.insert(QStringLiteral("kind"), QStringLiteral("stored"));
            o.insert(QStringLiteral("sourceField"), f.sourceField);
        }
        o.insert(QStringLiteral("calculatedOption"), f.calculatedOption);
        o.insert(QStringLiteral("caption"), f.caption);
        o.insert(QStringLiteral("visible"), f.visible);
        o.insert(QStringLiteral("format"), f.format);
        // A fact with no colour writes null; layoutFromJson turns null back into hasColour false.
        o.insert(QStringLiteral("colour"), f.hasColour ? QJsonValue(double(f.colour)) : QJsonValue(QJsonValue::Null));
        o.insert(QStringLiteral("bold"), f.bold);
        facts << o;
    }
    return QJsonObject{{QStringLiteral("format"), QString::fromLatin1(kLayoutFormatName)},
                       {QStringLiteral("version"), kLayoutVersion},
                       {QStringLiteral("sourceFields"), fields},
                       {QStringLiteral("dimensions"), dimensions},
                       {QStringLiteral("areaOrder"), QJsonArray::fromStringList(layout.areaOrder)},
                       {QStringLiteral("facts"), facts},
                       {QStringLiteral("axes"), QJsonObject{{QStringLiteral("rows"), axisToJson(layout.rows)},
                                                            {QStringLiteral("columns"), axisToJson(layout.columns)}}},
                       {QStringLiteral("treeDisplay"), layout.treeDisplay},
                       {QStringLiteral("axesExchanged"), layout.axesExchanged}};
}

QByteArray layoutBytes(const QJsonObject &object)
{
    // Qt writes an object's members in key order; the format name and the version go first, so
    // each member is written on its own, in the document's order.
    static const char *const order[] = {"format", "version", "sourceFields", "dimensions", "areaOrder",
                                        "facts", "axes", "treeDisplay", "axesExchanged"};
    QByteArray out = "{\n";
    bool first = true;
    for (const char *key : order) {
        const QString name = QString::fromLatin1(key);
        // Keys absent from the object are skipped. A key that is not in `order` is never written.
        if (!object.contains(name))
            continue;
        // Indented output of a one-member object is "{\n" + member + "\n}\n". mid(2, size - 5)
        // drops those 2 leading and 3 trailing bytes and keeps Qt's four-space indent on the
        // member.
        QByteArray member = QJsonDocument(QJsonObject{{name, object.value(name)}}).toJson(QJsonDocument::Indented);
        member = member.mid(2, member.size() - 5); // without "{\n" and "\n}\n"
        if (!first)
            out += ",\n";
        out += member;
        first = false;
    }
    out += "\n}\n";
    return out;
}

QByteArray writeLayout(const Cube &cube)
{
    // Snapshot, object and bytes in that order; nothing is parsed or validated on the way out.
    return layoutBytes(layoutToJson(layoutOf(cube)));
}

// ---- reading ------------------------------------------------------------------------------------------

StoredLayout readLayout(const QByteArray &bytes)
{
    // An oversized document is refused before any parsing is attempted.
    if (bytes.size() > kMaxLayoutBytes)
        fail(QStringLiteral("Layout grande demais (%1 bytes).").arg(bytes.size()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("Layout malformado: %1 (posição %2).").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        malformed(QStringLiteral("documento"));
    return layoutFromJson(document.object());
}

// The format name is checked before the version, so a foreign document is reported as such. Older
// versions from 1 upward are accepted; a newer one is refused.
StoredLayout layoutFromJson(const QJsonObject &object)
{
    const Reader top(object, QStringLiteral("layout"));
    const QString format = top.text("format");
    if (format != QLatin1String(kLayoutFormatName))
        fail(QStringLiteral("O documento não é um layout (formato \"%1\").").arg(format));
    const qint64 version = top.whole("version", 1, std::numeric_limits<qint32>::max());
    if (version > kLayoutVersion)
        fail(QStringLiteral("Layout de versão %1, mais nova que a deste programa (%2).").arg(version).arg(kLayoutVersion));

    StoredLayout layout;
    top.eachObject("sourceFields", [&](const Reader &r) {
        // Aggregation codes are accepted in the range 0 to 3.
        layout.sourceFields << StoredSourceField{r.text("name"), r.text("column"), int(r.whole("aggregation", 0, 3))};
    });
    top.eachObject("dimensions", [&](const Reader &r) {
        StoredDimension d;
        d.name = r.text("name");
        const QString kind = r.text("kind");
        if (kind == QLatin1String("plain")) {
            d.column = r.text("column");
        } else if (kind == QLatin1String("datePart")) {
            d.dateDimension = r.text("dateDimension");
            // Parts run from 1 to 6, because 0 is reserved for a plain dimension.
            d.part = int(r.whole("part", 1, 6));
        } else {
            fail(QStringLiteral("Tipo de dimensão desconhecido no layout: \"%1\".").arg(kind));
        }
        d.placement = int(r.whole("placement", 0, 3));
        d.firstOption = r.flag("firstOption");
        d.secondOption = r.flag("secondOption");
        d.gridOption = r.flag("gridOption");
        // Kept in a local because Reader holds only a reference, and a temporary would be gone
        // before `f` reads from it.
        const QJsonObject filter = r.object("filter");
        const Reader f(filter, r.path("filter"));
        // Any qint32 is accepted as the filter mode.
        d.filterMode = int(f.whole("mode", std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
        d.filtered = f.flag("active");
        const QJsonArray values = f.array("values");
        for (qsizetype k = 0; k < values.size(); ++k)
            d.filterValues << valueFromJson(values.at(k), itemPath(f.path("values"), k));
        layout.dimensions << d;
    });
    // Names are only checked to be text here; declareLayout fails on a name that matches no
    // declared dimension.
    const QJsonArray order = top.array("areaOrder");
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!order.at(i).isString())
            malformed(itemPath(top.path("areaOrder"), i));
        layout.areaOrder << order.at(i).toString();
    }
    top.eachObject("facts", [&](const Reader &r) {
        StoredFact f;
        f.name = r.text("name");
        const QString kind = r.text("kind");
        if (kind == QLatin1String("stored")) {
            f.sourceField = r.text("sourceField");
        } else if (kind == QLatin1String("calculated")) {
            f.calculated = true;
            f.formula = r.text("formula");
        } else {
            fail(QStringLiteral("Tipo de fato desconhecido no layout: \"%1\".").arg(kind));
        }
        f.calculatedOption = r.flag("calculatedOption");
        f.caption = r.text("caption");
        f.visible = r.flag("visible");
        f.format = r.text("format");
        // The member must be present but may be null. For a non-null value, whole() rereads it and
        // requires a whole number from 0 to 0xFFFFFFFF.
        const QJsonValue colour = r.required("colour");
        if (!colour.isNull()) {
            f.hasColour = true;
            f.colour = quint32(r.whole("colour", 0, std::numeric_limits<quint32>::max()));
        }
        f.bold = r.flag("bold");
        layout.facts << f;
    });
    // Kept in a local for the same reason as the filter object: the Reader refers to it.
    const QJsonObject axes = top.object("axes");
    const Reader a(axes, top.path("axes"));
    layout.rows = axisFromJson(a.object("rows"), a.path("rows"));
    layout.columns = axisFromJson(a.object("columns"), a.path("columns"));
    layout.treeDisplay = top.flag("treeDisplay");
    layout.axesExchanged = top.flag("axesExchanged");
    return layout;
}

// ---- applying ------------------------------------------------------------------------------------------

void declareLayout(Cube &cube, const StoredLayout &layout)
{
    // Declarations are made in stored order, and each added dimension or fact receives its stored
    // options directly through the returned index.
    for (const StoredSourceField &f : layout.sourceFields) {
        cube.addSourceField(f.name, f.column);
        cube.setAggregation(f.name, f.aggregation);
    }
    for (const StoredDimension &d : layout.dimensions) {
        const int index = d.part != 0 ? cube.addDatePart(d.name, d.dateDimension, d.part, d.placement)
                                      : cube.addDimension(d.name, d.column, d.placement);
        Dimension &dim = cube.dimension(index);
        dim.firstOption = d.firstOption;
        dim.secondOption = d.secondOption;
        dim.gridOption = d.gridOption;
        dim.filterMode = d.filterMode;
        dim.filtered = d.filtered;
        dim.filterValues = d.filterValues;
    }
    // The order is resolved only after every dimension is added, so each listed name can be looked
    // up among them.
    std::vector<int> order;
    for (const QString &name : layout.areaOrder) {
        const int index = cube.dimensionIndex(name);
        if (index < 0)
            fail(QStringLiteral("Layout malformado: a dimensão \"%1\" da ordem não existe.").arg(name));
        order.push_back(index);
    }
    cube.setAreaOrder(order);
    // A calculated fact is declared from its formula text and a stored fact from its source field
    // name, then its display settings are copied.
    for (const StoredFact &s : layout.facts) {
        const int index = s.calculated ? cube.addCalculatedFact(s.name, s.formula) : cube.addFact(s.name, s.sourceField);
        Fact &f = cube.fact(index);
        f.calculatedOption = s.calculatedOption;
        f.caption = s.caption;
        f.visible = s.visible;
        f.format = s.format;
        f.hasColour = s.hasColour;
        f.colour = s.colour;
        f.bold = s.bold;
    }
}

void applyViewState(Cube &cube, const StoredLayout &layout)
{
    // Restores only display state; cubeWithLayout calls it after the cube has been opened.
    cube.setTreeDisplay(layout.treeDisplay);
    cube.setAxesExchanged(layout.axesExchanged);
    cube.setMemberStates(Axis::Rows, layout.rows.openDepth, layout.rows.members);
    cube.setMemberStates(Axis::Columns, layout.columns.openDepth, layout.columns.members);
}

void checkFormulas(const Cube &cube)
{
    // Every fact is checked in order, and the first calculated one whose check result has a false
    // `fields` throws.
    for (int i = 0; i < cube.factCount(); ++i) {
        const Fact &f = cube.fact(i);
        // Every name must resolve to a fact of the cube (an average named like its base fact in
        // another letter case is not a reference to itself: names resolve exactly first).
        if (f.calculated && !cube.checkFormula(f.formula.text()).fields)
            fail(QStringLiteral("A fórmula do fato \"%1\" não é mais válida: %2").arg(f.name, f.formula.text()));
    }
}

// The cube is built apart from `data`, so any throw leaves `data` and the caller's grid as they
// were.
Cube cubeWithLayout(const StoredLayout &layout, const Cube &data, const std::function<void(Cube &)> &complete)
{
    Cube cube;
    declareLayout(cube, layout);
    // Runs before the formula check, so facts that `complete` declares are checked too.
    if (complete)
        complete(cube);
    // Settings and per-axis totals and subtotals are carried over from the current cube rather
    // than from the layout.
    cube.settings() = data.settings();
    for (Axis axis : {Axis::Rows, Axis::Columns}) {
        cube.setTotals(axis, data.totals(axis));
        cube.setSubtotals(axis, data.subtotals(axis));
    }
    // Checked before opening, so a stale formula throws before any data is taken over.
    checkFormulas(cube);
    // A cube that holds no data yet takes the layout alone.
    if (data.isOpen())
        cube.openFrom(data);
    // Last, so the open depth and member states apply to the opened data.
    applyViewState(cube, layout);
    return cube;
}

} // namespace Pivot
