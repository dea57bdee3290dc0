/*
 * Keeps fetched rows column by column and serves them back through a cursor. Each RecordsetColumn
 * takes its storage form from its first non-NULL value, or from the typed append that starts it:
 * numbers, a pool of variants, or UTF-8 spans in a byte arena, with NULLs in a separate bit array.
 * A value that does not fit the form turns the column into a plain variant list, once and for
 * good. Recordset either builds its columns from row-ordered values or takes them ready-made,
 * shares them through a shared_ptr, and checks every read for an open set, a known column and a
 * current row. sameDbValue is the equality used by the pool's run check and by row comparison.
 */
#include "platform/db/recordset.h"

#include "platform/core/run_time_error.h"

#include "platform/db/decimal_units.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

QString dbProviderSource()
{
    return QStringLiteral("Provedor de dados");
}

namespace {
[[noreturn]] void raise(qint32 number, const QString &text)
{
    throw RunTimeError(number, dbProviderSource(), text);
}

const QString kItemNotFound = QStringLiteral(
    "O item não pode ser encontrado na coleção correspondente ao nome ou ao ordinal solicitado.");

const QString kNoCurrentRecord = QStringLiteral(
    "BOF ou EOF é True ou o registro atual foi excluído. A operação solicitada requer um registro atual.");

// Marks a NULL row in mPoolIndex; it is never used as an index, since every reader checks the null
// bit first.
constexpr quint32 kNullIndex = 0xffffffffu;

// A date-time as the readers build it: a wall-clock value (UTC), or a local one from elsewhere.
bool plainDateTime(const QDateTime &value)
{
    // Date-times with an offset or a named time zone fail this test, so formFor and pushTyped keep
    // them as variants and compare them through QDateTime.
    return value.timeSpec() == Qt::UTC || value.timeSpec() == Qt::LocalTime;
}

} // namespace

// Decimal, String and Unknown all fall to the default: exact numerics are kept as decimal text, so
// their NULL is a null QString.
QVariant nullValueOf(DbType type)
{
    switch (type) {
    case DbType::Boolean:
        return QVariant(QMetaType::fromType<bool>());
    case DbType::Integer:
        return QVariant(QMetaType::fromType<qlonglong>());
    case DbType::Double:
        return QVariant(QMetaType::fromType<double>());
    case DbType::Date:
        return QVariant(QMetaType::fromType<QDate>());
    case DbType::DateTime:
        return QVariant(QMetaType::fromType<QDateTime>());
    case DbType::Time:
        return QVariant(QMetaType::fromType<QTime>());
    case DbType::Binary:
        return QVariant(QMetaType::fromType<QByteArray>());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

void RecordsetColumn::setType(DbType type)
{
    // mTypedFrom is set only on the first change away from Unknown, so later changes never move
    // it. Example: three NULLs, then setType(Integer) gives mTypedFrom = 3, so rows 0 to 2 read as
    // a null QString and later NULLs as a null qlonglong.
    if (mType == type)
        return;
    if (mType == DbType::Unknown)
        mTypedFrom = mSize;
    mType = type;
}

QVariant RecordsetColumn::nullValue(size_t row) const
{
    return nullValueOf(row < mTypedFrom ? DbType::Unknown : mType);
}

void RecordsetColumn::pushNullBit(bool null)
{
    // A new 64-bit word starts each time mSize reaches a multiple of 64. Callers set the bit
    // before ++mSize, so row 70 goes to word 1, bit 6.
    if ((mSize & 63) == 0)
        mNulls.push_back(0);
    if (null)
        mNulls.back() |= quint64(1) << (mSize & 63);
}

RecordsetColumn::Form RecordsetColumn::formFor(const QVariant &value) const
{
    // Only the first non-NULL value chooses the form. A QString in a Decimal or Double column
    // becomes Money only when DecimalUnits accepts it as canonical text. Doubles and other types
    // go to Variant.
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return Form::Integer;
    case QMetaType::Bool:
        return Form::Boolean;
    case QMetaType::QDate:
        return value.toDate().isValid() ? Form::Date : Form::Variant;
    case QMetaType::QDateTime:
        return plainDateTime(value.toDateTime()) ? Form::Pooled : Form::Variant;
    case QMetaType::QString:
        if (mType == DbType::Decimal || mType == DbType::Double) {
            qint64 units = 0;
            return DecimalUnits::fromCanonicalText(value.toString(), units) ? Form::Money : Form::Variant;
        }
        return Form::Pooled;
    default:
        return Form::Variant;
    }
}

void RecordsetColumn::startForm(Form form)
{
    // The typed stores are indexed by row, so the rows that were NULL before the form was chosen
    // need slots first.
    mForm = form;
    // Every row so far is NULL: give each its place.
    for (size_t row = 0; row < mSize; ++row)
        pushNullSlot(row);
}

// Keeps a non-NULL value in the column's form; false when it does not fit (nothing appended).
bool RecordsetColumn::pushTyped(const QVariant &value)
{
    switch (mForm) {
    case Form::Integer:
        if (value.typeId() != QMetaType::LongLong)
            return false;
        mNumbers.push_back(value.toLongLong());
        return true;
    case Form::Boolean:
        if (value.typeId() != QMetaType::Bool)
            return false;
        mNumbers.push_back(value.toBool() ? 1 : 0);
        return true;
    case Form::Money: {
        qint64 units = 0;
        if (value.typeId() != QMetaType::QString || !DecimalUnits::fromCanonicalText(value.toString(), units))
            return false;
        mNumbers.push_back(units);
        return true;
    }
    case Form::Date:
        if (value.typeId() != QMetaType::QDate || !value.toDate().isValid())
            return false;
        // The date is kept as its Julian day number; invalid dates were refused above, so
        // QDate::fromJulianDay in value() gives it back.
        mNumbers.push_back(value.toDate().toJulianDay());
        return true;
    case Form::Pooled: {
        const int id = value.typeId();
        if (id == QMetaType::QDateTime) {
            if (!plainDateTime(value.toDateTime()))
                return false;
        } else if (id != QMetaType::QString) {
            return false;
        }
        if (!mPool.empty()) {
            // The last text (or date and time) again: kept once. A null QString and an empty
            // one compare equal, and so may a local date-time and a wall-clock one: those
            // differences are kept apart.
            const QVariant &last = mPool.back();
            // Only the last pool entry is compared, so a value that returns after a different one
            // is stored again. entryCount therefore counts runs, not distinct values.
            if (sameDbValue(last, value)
                && (id != QMetaType::QString || last.toString().isNull() == value.toString().isNull())
                && (id != QMetaType::QDateTime || last.toDateTime().timeSpec() == value.toDateTime().timeSpec())) {
                mPoolIndex.push_back(quint32(mPool.size() - 1));
                return true;
            }
        }
        // Once a date-time joins the pool, pooledTextAt has to check each value's type.
        if (id != QMetaType::QString)
            mPoolTextsOnly = false;
        mPool.push_back(value);
        mPoolIndex.push_back(quint32(mPool.size() - 1));
        return true;
    }
    case Form::Utf8:
        return value.typeId() == QMetaType::QString && pushEncoded(value.toString());
    case Form::Variant:
        mVariants.push_back(value);
        return true;
    case Form::None:
        return false;
    }
    return false;
}

const char *RecordsetColumn::spanData(const TextSpan &span) const
{
    // An empty text has no bytes of its own, but must still decode as empty text, not a null one.
    return span.length == 0 ? "" : mArena[span.block].data() + span.offset;
}

QString RecordsetColumn::spanText(quint32 index) const
{
    const TextSpan &span = mSpans[index];
    return QString::fromUtf8(spanData(span), qsizetype(span.length));
}

void RecordsetColumn::pushUtf8(const char *bytes, size_t size)
{
    if (!mSpans.empty()) {
        // The last text again: kept once.
        const TextSpan &last = mSpans.back();
        if (last.length == size && std::memcmp(spanData(last), bytes, size) == 0) {
            mPoolIndex.push_back(quint32(mSpans.size() - 1));
            return;
        }
    }
    // A text never straddles two blocks, and a block, once reserved, is never reallocated; a
    // text larger than a block gets a block of its own.
    if (mArena.empty() || mArena.back().capacity() - mArena.back().size() < size) {
        mArena.emplace_back();
        // Example: with 64 KiB blocks, a 100,000-byte text gets a block reserving exactly 100,000
        // bytes. The next text then starts a new block, because the capacity check above leaves no
        // room.
        mArena.back().reserve(std::max(ArenaBlockSize, size));
    }
    std::vector<char> &block = mArena.back();
    mSpans.push_back(TextSpan{quint32(mArena.size() - 1), quint32(block.size()), quint32(size)});
    block.insert(block.end(), bytes, bytes + size);
    mPoolIndex.push_back(quint32(mSpans.size() - 1));
}

// A text handed over as a QString, kept as UTF-8 when that reads back as the very same string
// (not for a null string, nor for one that does not survive the round trip).
bool RecordsetColumn::pushEncoded(const QString &text)
{
    if (text.isNull())
        return false;
    const QByteArray bytes = text.toUtf8();
    // TextSpan stores lengths and offsets in 32 bits, so longer texts are refused here and go to
    // the variant path.
    if (size_t(bytes.size()) > 0xffffffffu || QString::fromUtf8(bytes) != text)
        return false;
    pushUtf8(bytes.constData(), size_t(bytes.size()));
    return true;
}

// Every row is rebuilt through value() while the old stores still exist; clearing them first would
// lose the values. No call ever turns the Variant form back into a typed one.
void RecordsetColumn::toVariants()
{
    if (mForm == Form::Variant)
        return;
    ChunkedVector<QVariant> variants;
    for (size_t row = 0; row < mSize; ++row)
        variants.push_back(value(row));
    mVariants = std::move(variants);
    mNumbers.clear();
    mPoolIndex.clear();
    mPool.clear();
    mPoolTextsOnly = true;
    mSpans.clear();
    mArena.clear();
    mArena.shrink_to_fit();
    mForm = Form::Variant;
}

void RecordsetColumn::appendVariant(const QVariant &value)
{
    if (value.isNull()) {
        // A NULL of the type the column would give anyway stays in typed form. A NULL of another
        // type, such as a null QDate in an Integer column, turns the column into variants so it
        // reads back with its own type.
        if (mForm != Form::Variant && value.metaType() == nullValue(mSize).metaType()) {
            appendNull();
            return;
        }
        toVariants();
        mVariants.push_back(value);
        pushNullBit(true);
        ++mSize;
        return;
    }
    if (mForm == Form::None)
        startForm(formFor(value));
    // The refused value is pushed only after toVariants has rebuilt the earlier rows, so row order
    // is kept.
    if (!pushTyped(value)) {
        toVariants();
        mVariants.push_back(value);
    }
    pushNullBit(false);
    ++mSize;
}

// The place of a NULL in the column's storage (its null bit is kept apart).
void RecordsetColumn::pushNullSlot(size_t row)
{
    switch (mForm) {
    case Form::Integer:
    case Form::Boolean:
    case Form::Money:
    case Form::Date:
        mNumbers.push_back(0);
        break;
    case Form::Pooled:
    case Form::Utf8:
        mPoolIndex.push_back(kNullIndex);
        break;
    case Form::Variant:
        mVariants.push_back(nullValue(row));
        break;
    case Form::None:
        break;
    }
}

void RecordsetColumn::appendNull()
{
    pushNullSlot(mSize);
    pushNullBit(true);
    ++mSize;
}

void RecordsetColumn::appendRepeat()
{
    // Pooled and Utf8 forms reuse the last index, so a repeated row adds no pool entry or arena
    // bytes.
    Q_ASSERT(mSize > 0 && !isNull(mSize - 1));
    switch (mForm) {
    case Form::Integer:
    case Form::Boolean:
    case Form::Money:
    case Form::Date:
        mNumbers.push_back(mNumbers.back());
        break;
    case Form::Pooled:
    case Form::Utf8:
        mPoolIndex.push_back(mPoolIndex.back());
        break;
    case Form::Variant:
        mVariants.push_back(QVariant(mVariants.back()));
        break;
    case Form::None:
        return;
    }
    pushNullBit(false);
    ++mSize;
}

void RecordsetColumn::appendInteger(qint64 value)
{
    // For any other form, appendVariant decides. A fresh column takes Integer from the qlonglong
    // it is given.
    if (mForm == Form::Integer) {
        mNumbers.push_back(value);
        pushNullBit(false);
        ++mSize;
        return;
    }
    appendVariant(QVariant(qlonglong(value)));
}

void RecordsetColumn::appendMoneyUnits(qint64 units)
{
    // Money starts only in a Decimal or Double column. Otherwise the units go in as decimal text,
    // which a fresh column of another type keeps in Pooled form.
    if (mForm == Form::None && (mType == DbType::Decimal || mType == DbType::Double))
        startForm(Form::Money);
    if (mForm == Form::Money) {
        mNumbers.push_back(units);
        pushNullBit(false);
        ++mSize;
        return;
    }
    appendVariant(QVariant(DecimalUnits::text(units)));
}

void RecordsetColumn::appendText(const QString &text)
{
    // A null QString does not start Utf8, so appendVariant treats it as NULL.
    if (mForm == Form::None && !text.isNull())
        startForm(Form::Utf8);
    if (mForm == Form::Utf8 && pushEncoded(text)) {
        pushNullBit(false);
        ++mSize;
        return;
    }
    appendVariant(QVariant(text));
}

void RecordsetColumn::appendUtf8(const char *bytes, qsizetype size)
{
    if (mForm == Form::None && bytes)
        startForm(Form::Utf8);
    // Null bytes, a negative size or more than 32 bits of length take the decoding path through
    // appendVariant.
    if (mForm != Form::Utf8 || !bytes || size < 0 || quint64(size) > 0xffffffffu) {
        appendVariant(QVariant(QString::fromUtf8(bytes, size)));
        return;
    }
    pushUtf8(bytes, size_t(size));
    pushNullBit(false);
    ++mSize;
}

QVariant RecordsetColumn::value(size_t row) const
{
    // In Variant form a NULL is stored with its own type, so the stored variant is returned as it
    // is, without a null-bit check.
    if (mForm == Form::Variant)
        return mVariants[row];
    if (isNull(row))
        return nullValue(row);
    switch (mForm) {
    case Form::Integer:
        return QVariant(qlonglong(mNumbers[row]));
    case Form::Boolean:
        return QVariant(mNumbers[row] != 0);
    case Form::Money:
        return QVariant(DecimalUnits::text(mNumbers[row]));
    case Form::Date:
        return QVariant(QDate::fromJulianDay(mNumbers[row]));
    case Form::Pooled:
        return mPool[mPoolIndex[row]];
    case Form::Utf8:
        // Utf8 texts are decoded on every read, not cached.
        return QVariant(spanText(mPoolIndex[row]));
    default:
        return nullValue(row);
    }
}

bool RecordsetColumn::sameValue(size_t row, size_t other) const
{
    const bool nullRow = isNull(row);
    if (nullRow != isNull(other))
        return false;
    if (nullRow)
        return nullValue(row).metaType() == nullValue(other).metaType();
    switch (mForm) {
    case Form::Integer:
    case Form::Boolean:
    case Form::Money:
    case Form::Date:
        return mNumbers[row] == mNumbers[other];
    case Form::Pooled: {
        const quint32 a = mPoolIndex[row];
        const quint32 b = mPoolIndex[other];
        if (a == b)
            return true;
        return sameDbValue(mPool[a], mPool[b]);
    }
    case Form::Utf8: {
        const quint32 a = mPoolIndex[row];
        const quint32 b = mPoolIndex[other];
        if (a == b)
            return true;
        const TextSpan &x = mSpans[a];
        const TextSpan &y = mSpans[b];
        const char *xs = spanData(x);
        const char *ys = spanData(y);
        if (x.length == y.length && std::memcmp(xs, ys, x.length) == 0)
            return true;
        // Different bytes are different texts, unless ill-formed UTF-8 decodes alike.
        const auto plain = [](const char *p, quint32 n) {
            // When both texts are plain ASCII, different bytes always mean different texts, so
            // decoding is needed only when a byte has its high bit set.
            return std::all_of(p, p + n, [](char c) { return (uchar(c) & 0x80u) == 0; });
        };
        if (plain(xs, x.length) && plain(ys, y.length))
            return false;
        return spanText(a) == spanText(b);
    }
    case Form::Variant: {
        return sameDbValue(mVariants[row], mVariants[other]);
    }
    case Form::None:
        return true;
    }
    return false;
}

size_t RecordsetColumn::storageBytes() const
{
    // Approximate: mNulls and arena blocks count by capacity, the chunked vectors by size. Heap
    // owned by variants is counted only for pooled QStrings.
    size_t bytes = mNulls.capacity() * sizeof(quint64) + mNumbers.size() * sizeof(qint64)
                   + mPoolIndex.size() * sizeof(quint32) + mPool.size() * sizeof(QVariant)
                   + mVariants.size() * sizeof(QVariant) + mSpans.size() * sizeof(TextSpan);
    for (const std::vector<char> &block : mArena)
        bytes += block.capacity();
    for (size_t i = 0; i < mPool.size(); ++i)
        if (mPool[i].typeId() == QMetaType::QString)
            bytes += size_t(mPool[i].toString().capacity()) * sizeof(QChar);
    return bytes;
}

QString Field::text() const
{
    if (mValue.isNull())
        throw RunTimeError(DbErrorNumber::InvalidUseOfNull, programErrorSource(), QStringLiteral("Uso inválido de Null"));
    return textOrEmpty();
}

QString Field::textOrEmpty() const
{
    if (mValue.isNull())
        return {};
    switch (mType) {
    case DbType::Date:
        // A date-time at exactly 00:00:00 prints as its date alone, so it reads the same as a Date
        // value.
        return mValue.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case DbType::DateTime: {
        const QDateTime dt = mValue.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case DbType::Time:
        return mValue.toTime().toString(QStringLiteral("HH:mm:ss"));
    case DbType::Boolean:
        return mValue.toBool() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    default:
        return mValue.toString();
    }
}

Recordset::Recordset(QList<DbColumn> columns, RecordsetValues values)
    : mOpen(true), mColumns(std::move(columns))
{
    const size_t count = size_t(mColumns.size());
    // Trailing values that do not fill a row are dropped: 7 values over 3 columns give 2 rows.
    // With no columns there are no rows.
    mRowCount = count == 0 ? 0 : int(values.size() / count);
    std::vector<RecordsetColumn> data;
    data.reserve(count);
    for (const DbColumn &column : std::as_const(mColumns))
        data.emplace_back(column.type);
    // Values arrive row after row: the value for row r, column c is at r * count + c.
    for (size_t row = 0; row < size_t(mRowCount); ++row)
        for (size_t c = 0; c < count; ++c)
            data[c].appendVariant(values.at(row * count + c));
    mData = std::make_shared<std::vector<RecordsetColumn>>(std::move(data));
    mPosition = 0;
}

Recordset::Recordset(QList<DbColumn> columns, std::vector<RecordsetColumn> data)
    : mOpen(true), mColumns(std::move(columns))
{
    // The data is cut or padded to the column count, and the row count comes from the first
    // column. The assertion checks, in debug builds only, that every column has that length.
    data.resize(size_t(mColumns.size()));
    mRowCount = data.empty() ? 0 : int(data.front().size());
    mData = std::make_shared<std::vector<RecordsetColumn>>(std::move(data));
    for (const RecordsetColumn &column : *mData)
        Q_ASSERT(int(column.size()) == mRowCount);
    mPosition = 0;
}

void Recordset::close()
{
    mOpen = false;
    mColumns.clear();
    // This drops only this recordset's hold on the data; readers that took sharedColumns keep the
    // columns alive.
    mData.reset();
    mRowCount = 0;
    mPosition = 0;
}

size_t Recordset::storageBytes() const
{
    size_t bytes = 0;
    if (mData)
        for (const RecordsetColumn &column : *mData)
            bytes += column.storageBytes();
    return bytes;
}

void Recordset::requireOpen() const
{
    if (!mOpen)
        raise(DbErrorNumber::ObjectClosed, QStringLiteral("A operação não é permitida quando o objeto está fechado."));
}

int Recordset::recordCount() const
{
    requireOpen();
    return mRowCount;
}

bool Recordset::eof() const
{
    requireOpen();
    // An empty set is at BOF and EOF at once, wherever mPosition stands.
    return mRowCount == 0 || mPosition >= mRowCount;
}

bool Recordset::bof() const
{
    requireOpen();
    return mRowCount == 0 || mPosition < 0;
}

int Recordset::absolutePosition() const
{
    requireOpen();
    return (mPosition < 0 || mPosition >= mRowCount) ? 0 : mPosition + 1;
}

void Recordset::moveFirst()
{
    requireOpen();
    mPosition = 0;
}

void Recordset::moveLast()
{
    requireOpen();
    // On an empty set this leaves 0, which eof() also reports as EOF.
    mPosition = mRowCount == 0 ? 0 : mRowCount - 1;
}

void Recordset::moveNext()
{
    requireOpen();
    // This raises only at EOF. From BOF (-1) it moves to row 0, and from the last row it moves to
    // mRowCount, which is EOF.
    if (mPosition >= mRowCount)
        raise(DbErrorNumber::NoCurrentRecord, kNoCurrentRecord);
    ++mPosition;
}

void Recordset::movePrevious()
{
    requireOpen();
    // From row 0 this moves to -1 (BOF), and from EOF it moves to the last row. It raises only at
    // BOF or on an empty set.
    if (mPosition < 0 || mRowCount == 0)
        raise(DbErrorNumber::NoCurrentRecord, kNoCurrentRecord);
    --mPosition;
}

int Recordset::fieldCount() const
{
    requireOpen();
    return int(mColumns.size());
}

int Recordset::fieldIndex(const QString &name) const
{
    // This does no open check: a closed set has no columns, so the result is -1. Only the wanted
    // name is trimmed, not the column names.
    const QString wanted = name.trimmed();
    for (int i = 0; i < mColumns.size(); ++i)
        if (mColumns.at(i).name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Recordset::checkedIndex(int index) const
{
    requireOpen();
    if (index < 0 || index >= mColumns.size())
        raise(DbErrorNumber::ItemNotFound, kItemNotFound);
    return index;
}

int Recordset::currentRow() const
{
    if (mPosition < 0 || mPosition >= mRowCount)
        raise(DbErrorNumber::NoCurrentRecord, kNoCurrentRecord);
    return mPosition;
}

void Recordset::checkedRow(int row) const
{
    if (row < 0 || row >= mRowCount)
        raise(DbErrorNumber::NoCurrentRecord, kNoCurrentRecord);
}

QVariant Recordset::value(int index) const
{
    // checkedIndex runs requireOpen first, so a closed set raises 3704 before any 3021 for a
    // missing current row.
    const int column = checkedIndex(index);
    return (*mData)[size_t(column)].value(size_t(currentRow()));
}

QVariant Recordset::value(const QString &name) const
{
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0)
        raise(DbErrorNumber::ItemNotFound, kItemNotFound);
    return value(index);
}

bool Recordset::isNull(int index) const
{
    const int column = checkedIndex(index);
    return (*mData)[size_t(column)].isNull(size_t(currentRow()));
}

Field Recordset::field(int index) const
{
    QVariant v = value(index);
    // value(index) has already checked the index, so the unchecked at() calls cannot go out of
    // range.
    return Field(mColumns.at(index).name, mColumns.at(index).type, std::move(v));
}

Field Recordset::field(const QString &name) const
{
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0)
        raise(DbErrorNumber::ItemNotFound, kItemNotFound);
    return field(index);
}

QVariant Recordset::valueAt(int row, int column) const
{
    // This ignores the cursor: row and column are checked on their own, and a closed set raises
    // 3704.
    checkedIndex(column);
    checkedRow(row);
    return (*mData)[size_t(column)].value(size_t(row));
}

bool Recordset::sameValueAt(int row, int otherRow, int column) const
{
    checkedIndex(column);
    checkedRow(row);
    checkedRow(otherRow);
    return (*mData)[size_t(column)].sameValue(size_t(row), size_t(otherRow));
}

bool sameDbValue(const QVariant &a, const QVariant &b)
{
    // The types must match exactly, so QVariant(int 1) and QVariant(qlonglong 1) are different
    // values. Two NULLs of one type are equal.
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        // Two plain date-times with the same spec compare by their fields, with no time-zone
        // conversion. Any other pair falls back to QDateTime equality.
        if (x.timeSpec() == y.timeSpec() && plainDateTime(x))
            return x.date() == y.date() && x.time() == y.time();
    }
    return a == b;
}
