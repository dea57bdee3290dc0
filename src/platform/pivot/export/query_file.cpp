/*
 * Saves a cube to a query file and builds a new cube from one. queryFileBytes writes the magic and
 * a big-endian version, then two length-prefixed sections: a compact JSON description of layout,
 * settings and view, and a qCompress'd data section produced by dataSection. cubeFromQueryFile
 * checks the magic, version and section lengths and parses the JSON. sourceOfSection then unpacks
 * the data into StoredColumns inside a StoredSource, the CubeSource the new cube opens. Faults
 * found while reading go through bad(), which throws a RunTimeError, so a read either returns a
 * whole cube or throws.
 */
#include "platform/pivot/export/query_file.h"

#include "platform/core/run_time_error.h"
#include "platform/pivot/export/grid_export_support.h"
#include "platform/pivot/pivot_layout_json.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>
#include <QtEndian>

namespace Pivot {

namespace {

// Every query file starts with these four bytes, and cubeFromQueryFile compares them before
// reading anything else.
constexpr char kMagic[4] = {'Q', 'C', 'V', 'Q'};
// The values are written into the file, so they must stay as they are. Dictionary keeps members
// plus one code a row. ExactField keeps 64-bit units plus a null bitmap, and RealField keeps
// doubles plus a null bitmap. sourceOfSection accepts only forms 1 to 3.
enum ColumnForm : quint8 { Dictionary = 1, ExactField = 2, RealField = 3 };

// It never returns, so a call ends the read at the point of the check; why is wrapped in a fixed
// message prefix.
[[noreturn]] void bad(const QString &why)
{
    throw RunTimeError(RunTimeErrorNumber::Fail, cubeErrorSource(),
                       QStringLiteral("Arquivo de consulta inválido: %1.").arg(why));
}

// Takes the kind from the first member whose value has a type, skipping null members. Int and
// LongLong both give Integer, and any unlisted type gives Text. A list with no typed member, such
// as an empty one, also gives Text. Later members are not looked at.
SourceKind kindOfMembers(const std::vector<Member> &members)
{
    for (const Member &m : members) {
        switch (m.value.typeId()) {
        case QMetaType::UnknownType: continue;
        case QMetaType::LongLong:
        case QMetaType::Int: return SourceKind::Integer;
        case QMetaType::QDate: return SourceKind::Date;
        case QMetaType::QDateTime: return SourceKind::DateTime;
        case QMetaType::Double: return SourceKind::Double;
        case QMetaType::Bool: return SourceKind::Boolean;
        default: return SourceKind::Text;
        }
    }
    return SourceKind::Text;
}

// The data of one column as the file holds it.
struct StoredColumn {
    QString name;
    SourceKind kind = SourceKind::Text;
    ColumnForm form = Dictionary;
    // Used by Dictionary columns only: the distinct values that codes index. A row holds a null by
    // pointing at a null member.
    QVariantList members;
    std::vector<QByteArray> utf8; // text members
    // One index into members per row; sourceOfSection checks that each is below members.size().
    std::vector<quint32> codes;
    // ExactField rows as integer ten-thousandths; valueAt divides by 10000, so 12345 reads back as
    // 1.2345.
    std::vector<qint64> units;
    std::vector<double> reals;
    // Null bitmap for field columns: row r is null when bit r%64 of word r/64 is set, e.g. row 70
    // is bit 6 of word 1.
    std::vector<quint64> nulls;
    bool isNullBit(size_t row) const { return (nulls[row >> 6] >> (row & 63)) & 1u; }
};

// Serves the unpacked columns to the cube through CubeSource. Row and column indexes are used
// without checks, so callers must keep them below rowCount() and columnCount().
class StoredSource : public CubeSource {
public:
    StoredSource(int rows, std::vector<StoredColumn> columns) : mRows(rows), mColumns(std::move(columns)) {}
    int rowCount() const override { return mRows; }
    int columnCount() const override { return int(mColumns.size()); }
    QString columnName(int column) const override { return mColumns[size_t(column)].name; }
    SourceKind columnKind(int column) const override { return mColumns[size_t(column)].kind; }
    // A dictionary row is null when its member is null; field rows read their bit.
    bool isNull(int row, int column) const override
    {
        const StoredColumn &c = mColumns[size_t(column)];
        if (c.form == Dictionary)
            return c.members[c.codes[size_t(row)]].isNull();
        return c.isNullBit(size_t(row));
    }
    // Answers only with integers. Exact fields give their units as stored. Dictionaries give
    // Integer values as they are, Boolean as 1 or 0, and Date as the Julian day. Nulls, real
    // fields and other kinds return false.
    bool numberAt(int row, int column, qint64 &number) const override
    {
        const StoredColumn &c = mColumns[size_t(column)];
        if (c.form == ExactField) {
            if (c.isNullBit(size_t(row)))
                return false;
            number = c.units[size_t(row)];
            return true;
        }
        if (c.form != Dictionary)
            return false;
        const QVariant &v = c.members[c.codes[size_t(row)]];
        if (v.isNull())
            return false;
        switch (c.kind) {
        case SourceKind::Integer: number = v.toLongLong(); return true;
        case SourceKind::Boolean: number = v.toBool() ? 1 : 0; return true;
        case SourceKind::Date: number = v.toDate().toJulianDay(); return true;
        default: return false;
        }
    }
    // Only text dictionary columns answer. The view points into the UTF-8 copy kept in utf8, so no
    // conversion happens per call, and it stays valid as long as this source does.
    bool utf8At(int row, int column, QByteArrayView &bytes) const override
    {
        const StoredColumn &c = mColumns[size_t(column)];
        if (c.form != Dictionary || c.kind != SourceKind::Text)
            return false;
        const quint32 code = c.codes[size_t(row)];
        if (c.members[code].isNull())
            return false;
        bytes = QByteArrayView(c.utf8[code]);
        return true;
    }
    // Exact units come back as a double amount: 25000 units give 2.5.
    QVariant valueAt(int row, int column) const override
    {
        const StoredColumn &c = mColumns[size_t(column)];
        switch (c.form) {
        case Dictionary: return c.members[c.codes[size_t(row)]];
        case ExactField: return c.isNullBit(size_t(row)) ? QVariant() : QVariant(double(c.units[size_t(row)]) / 10000.0);
        default: return c.isNullBit(size_t(row)) ? QVariant() : QVariant(c.reals[size_t(row)]);
        }
    }
    // Equal codes mean equal members, so dictionary columns can answer by code alone. For fields
    // this is always false.
    bool sameValue(int row, int other, int column) const override
    {
        const StoredColumn &c = mColumns[size_t(column)];
        return c.form == Dictionary && c.codes[size_t(row)] == c.codes[size_t(other)];
    }

private:
    int mRows;
    std::vector<StoredColumn> mColumns;
};

// Writes the cube's source rows and returns them compressed at level 6. Each column name goes out
// once, compared without case. Base dimensions (sourceDimension < 0) come first. Then come source
// fields whose column, or name when the column is empty, nothing earlier took. The order of values
// per column is exactly what sourceOfSection reads back.
QByteArray dataSection(const Cube &cube)
{
    QByteArray raw;
    QDataStream out(&raw, QIODevice::WriteOnly);
    // Pinned to the same stream version that sourceOfSection reads with, so the QString and
    // QVariant encodings agree.
    out.setVersion(QDataStream::Qt_6_0);
    const size_t rows = size_t(cube.sourceRowCount());
    QStringList written;
    auto taken = [&](const QString &column) {
        for (const QString &w : written)
            if (w.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Base dimensions as dictionaries; fields whose column no dimension holds as values.
    QList<int> dims, fields;
    // Derived dimensions are left out; only base ones are written as source columns.
    for (int d = 0; d < cube.dimensionCount(); ++d)
        if (cube.dimension(d).sourceDimension < 0 && !taken(cube.dimension(d).sourceColumn)) {
            dims << d;
            written << cube.dimension(d).sourceColumn;
        }
    for (int f = 0; f < cube.sourceFieldCount(); ++f) {
        const SourceField &field = cube.sourceField(f);
        const QString column = field.column.isEmpty() ? field.name : field.column;
        if (!taken(column)) {
            fields << f;
            written << column;
        }
    }
    // Both counts come ahead of the columns; the reader bounds them before sizing anything.
    out << quint32(rows) << quint32(dims.size() + fields.size());
    for (int d : dims) {
        const Dimension &dim = cube.dimension(d);
        // Dictionary header: name, form, the kind taken from the members and the member count,
        // then each member's value.
        out << dim.sourceColumn << quint8(Dictionary) << quint8(kindOfMembers(dim.members)) << quint32(dim.members.size());
        for (const Member &m : dim.members)
            out << m.value;
        // Codes go out at the width the dimension holds them, little-endian: code 300 at width 2
        // is the bytes 0x2C 0x01.
        const int width = dim.codes.width();
        out << quint8(width);
        QByteArray codes(qsizetype(rows) * width, Qt::Uninitialized);
        char *at = codes.data();
        for (size_t r = 0; r < rows; ++r, at += width) {
            const quint32 code = dim.codes.at(r);
            if (width == 1)
                *at = char(code);
            else if (width == 2)
                qToLittleEndian(quint16(code), at);
            else
                qToLittleEndian(code, at);
        }
        out.writeRawData(codes.constData(), int(codes.size()));
    }
    for (int f : fields) {
        const SourceField &field = cube.sourceField(f);
        const QString column = field.column.isEmpty() ? field.name : field.column;
        // A field has no dictionary, so its member count is zero. Exact fields are marked Money
        // and the others Double.
        out << column << quint8(field.exact ? ExactField : RealField) << quint8(field.exact ? SourceKind::Money : SourceKind::Double)
            << quint32(0);
        if (field.exact) {
            // Rows beyond the field's own vector stay zero, so the block is always rows × 8 bytes,
            // as the reader expects.
            std::vector<qint64> units(rows, 0);
            for (size_t r = 0; r < rows && r < field.units.size(); ++r)
                units[r] = qToLittleEndian(field.units[r]);
            out.writeRawData(reinterpret_cast<const char *>(units.data()), int(rows * sizeof(qint64)));
        } else {
            std::vector<double> reals(rows, 0);
            for (size_t r = 0; r < rows && r < field.reals.size(); ++r)
                reals[r] = field.reals[r];
            out.writeRawData(reinterpret_cast<const char *>(reals.data()), int(rows * sizeof(double)));
        }
        // One 64-bit word per 64 rows, rounded up: 100 rows take 2 words. Missing words stay zero,
        // meaning not null.
        std::vector<quint64> nulls((rows + 63) / 64, 0);
        for (size_t w = 0; w < nulls.size() && w < field.nulls.size(); ++w)
            nulls[w] = qToLittleEndian(field.nulls[w]);
        out.writeRawData(reinterpret_cast<const char *>(nulls.data()), int(nulls.size() * sizeof(quint64)));
    }
    return qCompress(raw, 6);
}

// Reads exactly bytes bytes or throws. A negative count, one above kMaxQueryFileBytes, or a short
// read is reported as truncated data.
void readRaw(QDataStream &in, void *into, qint64 bytes)
{
    if (bytes < 0 || bytes > kMaxQueryFileBytes || in.readRawData(static_cast<char *>(into), int(bytes)) != bytes)
        bad(QStringLiteral("dados truncados"));
}

// Undoes dataSection, checking each count and code before it is used to size or index anything.
StoredSource sourceOfSection(const QByteArray &compressed)
{
    // qCompress keeps the uncompressed size in its first four bytes (big-endian): checked first.
    if (compressed.size() < 4 || qFromBigEndian<quint32>(compressed.constData()) > quint32(kMaxQueryFileBytes))
        bad(QStringLiteral("seção de dados ilegível"));
    // qUncompress gives an empty array on failure, which the next check turns into an error.
    const QByteArray raw = qUncompress(compressed);
    if (raw.isEmpty())
        bad(QStringLiteral("seção de dados ilegível"));
    QDataStream in(raw);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 rows = 0, columns = 0;
    in >> rows >> columns;
    // rows must fit in int and columns may be at most 4096. rows may be at most eight times the
    // uncompressed size, which limits the vectors sized from rows before their data is read.
    if (in.status() != QDataStream::Ok || rows > quint32(std::numeric_limits<int>::max()) || columns > 4096
        || qint64(rows) > qint64(raw.size()) * 8)
        bad(QStringLiteral("contagens inválidas"));
    std::vector<StoredColumn> stored;
    for (quint32 i = 0; i < columns; ++i) {
        StoredColumn c;
        quint8 form = 0, kind = 0;
        quint32 members = 0;
        in >> c.name >> form >> kind >> members;
        // A column needs a name, a known form and kind, and at most rows + 1 members.
        if (in.status() != QDataStream::Ok || c.name.isEmpty() || form < Dictionary || form > RealField
            || kind > quint8(SourceKind::Other) || members > rows + 1)
            bad(QStringLiteral("coluna %1 ilegível").arg(i + 1));
        c.form = ColumnForm(form);
        c.kind = SourceKind(kind);
        if (c.form == Dictionary) {
            for (quint32 m = 0; m < members; ++m) {
                QVariant v;
                in >> v;
                c.members << v;
                // utf8 is kept parallel to members, empty for non-text kinds, so utf8At indexes
                // both with the same code.
                c.utf8.push_back(c.kind == SourceKind::Text ? v.toString().toUtf8() : QByteArray());
            }
            quint8 width = 0;
            in >> width;
            // Widths other than 1, 2 and 4 are refused. So is an empty dictionary, since every
            // row's code must point into it.
            if (in.status() != QDataStream::Ok || (width != 1 && width != 2 && width != 4) || members == 0)
                bad(QStringLiteral("dicionário da coluna %1 ilegível").arg(c.name));
            QByteArray codes(qsizetype(rows) * width, Qt::Uninitialized);
            readRaw(in, codes.data(), codes.size());
            c.codes.resize(rows);
            const char *at = codes.constData();
            for (quint32 r = 0; r < rows; ++r, at += width) {
                const quint32 code = width == 1 ? quint8(*at) : width == 2 ? qFromLittleEndian<quint16>(at)
                                                                           : qFromLittleEndian<quint32>(at);
                // Each code is checked here so that isNull, numberAt, utf8At and valueAt can index
                // members without further checks.
                if (code >= members)
                    bad(QStringLiteral("código fora do dicionário na coluna %1").arg(c.name));
                c.codes[r] = code;
            }
        } else {
            if (c.form == ExactField) {
                c.units.resize(rows);
                readRaw(in, c.units.data(), qint64(rows) * qint64(sizeof(qint64)));
                for (qint64 &u : c.units)
                    u = qFromLittleEndian(u);
            } else {
                c.reals.resize(rows);
                // Doubles are copied as they are, since dataSection also writes them raw.
                readRaw(in, c.reals.data(), qint64(rows) * qint64(sizeof(double)));
            }
            c.nulls.resize((rows + 63) / 64);
            readRaw(in, c.nulls.data(), qint64(c.nulls.size() * sizeof(quint64)));
            for (quint64 &w : c.nulls)
                w = qFromLittleEndian(w);
        }
        stored.push_back(std::move(c));
    }
    // Bytes left after the last column mean the counts did not match the data.
    if (!in.atEnd())
        bad(QStringLiteral("dados além do fim"));
    return StoredSource(int(rows), std::move(stored));
}

// The keys here must match those applySettings reads.
QJsonObject settingsJson(const GridSettings &s)
{
    return QJsonObject{{QStringLiteral("title"), s.title},           {QStringLiteral("titleFontSize"), s.titleFontSize},
                       {QStringLiteral("titleAlignment"), s.titleAlignment}, {QStringLiteral("header"), s.header},
                       {QStringLiteral("headerHeight"), s.headerHeight}, {QStringLiteral("wordWrap"), s.wordWrap},
                       {QStringLiteral("gridOption"), s.gridOption}};
}

// A missing key gives an empty string, 0 or false through QJsonValue's conversions, replacing what
// s held.
void applySettings(GridSettings &s, const QJsonObject &o)
{
    s.title = o.value(QStringLiteral("title")).toString();
    s.titleFontSize = o.value(QStringLiteral("titleFontSize")).toInt();
    s.titleAlignment = o.value(QStringLiteral("titleAlignment")).toInt();
    s.header = o.value(QStringLiteral("header")).toString();
    s.headerHeight = o.value(QStringLiteral("headerHeight")).toInt();
    s.wordWrap = o.value(QStringLiteral("wordWrap")).toBool();
    s.gridOption = o.value(QStringLiteral("gridOption")).toInt();
}

// A section is a 4-byte big-endian length followed by its bytes; takeSection reads it back.
void appendSection(QByteArray &out, const QByteArray &section)
{
    char length[4];
    qToBigEndian(quint32(section.size()), length);
    out.append(length, 4);
    out.append(section);
}

// Reads the section at at and moves at past it. It checks first that the 4-byte prefix, then the
// length it gives, fit in what remains.
QByteArray takeSection(const QByteArray &bytes, qsizetype &at)
{
    if (bytes.size() - at < 4)
        bad(QStringLiteral("arquivo truncado"));
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
    at += 4;
    if (qint64(length) > qint64(bytes.size() - at))
        bad(QStringLiteral("arquivo truncado"));
    const QByteArray section = bytes.mid(at, length);
    at += length;
    return section;
}

} // namespace

// Builds the whole file in memory: magic, version, JSON section, then data section.
QByteArray queryFileBytes(const Cube &cube)
{
    const QJsonObject meta{{QStringLiteral("layout"), layoutToJson(layoutOf(cube))},
                           {QStringLiteral("settings"), settingsJson(cube.settings())},
                           {QStringLiteral("view"), cube.sortsAndFilterJson()}};
    QByteArray out(kMagic, 4);
    char version[4];
    qToBigEndian(quint32(kQueryFileVersion), version);
    out.append(version, 4);
    appendSection(out, QJsonDocument(meta).toJson(QJsonDocument::Compact));
    appendSection(out, dataSection(cube));
    return out;
}

// errno is cleared so that the number passed to exportFileError comes from this open or write.
void writeQueryFile(const Cube &cube, const QString &fileName)
{
    const QByteArray bytes = queryFileBytes(cube);
    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw exportFileError(fileName, file.errorString(), errno);
    // Flushed before the commit, which takes a failure to write the last buffered bytes for a
    // success.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw exportFileError(fileName, file.errorString(), errno);
}

// Eight bytes are the least a file can hold: magic and version. Version 0 and versions newer than
// kQueryFileVersion are refused.
Cube cubeFromQueryFile(const QByteArray &bytes)
{
    if (bytes.size() < 8 || !bytes.startsWith(QByteArrayView(kMagic, 4)))
        bad(QStringLiteral("não é um arquivo de consulta"));
    const quint32 version = qFromBigEndian<quint32>(bytes.constData() + 4);
    if (version == 0 || version > quint32(kQueryFileVersion))
        bad(QStringLiteral("versão %1 não suportada").arg(version));
    qsizetype at = 8;
    const QByteArray metaBytes = takeSection(bytes, at);
    const QByteArray data = takeSection(bytes, at);
    // The file must end exactly after the second section.
    if (at != bytes.size())
        bad(QStringLiteral("dados além do fim"));
    QJsonParseError error{};
    const QJsonDocument meta = QJsonDocument::fromJson(metaBytes, &error);
    if (error.error != QJsonParseError::NoError || !meta.isObject())
        bad(QStringLiteral("descrição ilegível"));
    const QJsonObject o = meta.object();
    const StoredLayout layout = layoutFromJson(o.value(QStringLiteral("layout")).toObject());
    // The data is unpacked before any cube exists, so a bad section throws before the layout is
    // declared.
    const StoredSource source = sourceOfSection(data);
    Cube cube;
    // The steps run in this order: the layout is declared before the source opens, then view
    // state, formula checks, settings and the sorts and filter are applied to the open cube.
    declareLayout(cube, layout);
    cube.open(source);
    applyViewState(cube, layout);
    checkFormulas(cube);
    applySettings(cube.settings(), o.value(QStringLiteral("settings")).toObject());
    cube.restoreSortsAndFilter(o.value(QStringLiteral("view")).toObject());
    return cube;
}

Cube readQueryFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw RunTimeError(RunTimeErrorNumber::FileNotFound, programErrorSource(),
                           QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(fileName, file.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kMaxQueryFileBytes)
        bad(QStringLiteral("arquivo grande demais"));
    return cubeFromQueryFile(file.readAll());
}

} // namespace Pivot
