#pragma once
// A fully fetched (client-side) recordset: every row is read when it opens, so the row count is
// known, and the cursor moves over the rows in memory. Fields are found by name (without regard
// to case) or by position and keep the column's own type; NULL is its own state.
//
// Values are kept column by column in the column's own form (integers, money as ten-thousandths,
// dates as day numbers, texts in a pool where a repeated text is kept once), and become QVariant
// only when read. A value that does not fit its column's form (a text in an integer column, as
// SQLite allows) turns that column into a plain list of values, so every value reads back exactly
// as it was stored.
#include "platform/db/db_types.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

class Recordset;

// A list kept in chunks of fixed size, so that a large fetch never copies what it already holds
// (nor needs twice its size for a moment). The first chunk grows as needed: a small recordset
// stays small.
template <typename T>
class ChunkedVector {
public:
    static constexpr size_t ChunkBits = 14;
    static constexpr size_t ChunkSize = size_t(1) << ChunkBits;

    void push_back(T value)
    {
        if (mChunks.empty() || mChunks.back().size() == ChunkSize) {
            mChunks.emplace_back();
            if (mChunks.size() > 1)
                mChunks.back().reserve(ChunkSize);
        }
        mChunks.back().push_back(std::move(value));
        ++mSize;
    }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    const T &operator[](size_t index) const { return mChunks[index >> ChunkBits][index & (ChunkSize - 1)]; }
    T &operator[](size_t index) { return mChunks[index >> ChunkBits][index & (ChunkSize - 1)]; }
    const T &back() const { return mChunks.back().back(); }
    void clear()
    {
        mChunks.clear();
        mSize = 0;
    }

private:
    std::vector<std::vector<T>> mChunks;
    size_t mSize = 0;
};

// The values of a recordset, row after row, as any source hands them over (a procedure's result,
// a test's table); the recordset keeps them column by column.
class RecordsetValues {
public:
    static constexpr size_t ChunkSize = ChunkedVector<QVariant>::ChunkSize;
    void push(QVariant &&value) { mValues.push_back(std::move(value)); }
    size_t size() const { return mValues.size(); }
    const QVariant &at(size_t index) const { return mValues[index]; }

private:
    ChunkedVector<QVariant> mValues;
};

// The NULL of a column kind, as a recordset gives it (a null text for a kind not known).
QVariant nullValueOf(DbType type);

// The values of one column in the column's own form. The fetch appends one value a row.
class RecordsetColumn {
public:
    explicit RecordsetColumn(DbType type = DbType::Unknown) : mType(type) {}

    DbType type() const { return mType; }
    // A column without a declared type takes the kind of its first value; NULLs before it keep
    // the form they had (a null text).
    void setType(DbType type);

    size_t size() const { return mSize; }
    bool isNull(size_t row) const { return (mNulls[row >> 6] >> (row & 63)) & 1u; }
    // The value in the column's own type; for NULL the null of that type.
    QVariant value(size_t row) const;
    // Whether two rows hold the same value (NULL equal to NULL), without building either.
    bool sameValue(size_t row, size_t other) const;

    // Appends a value already in the program's form for the column's kind; a value of another
    // form is kept as it is.
    void appendVariant(const QVariant &value);
    // NULL of the column's kind.
    void appendNull();
    // The same value as the last row (which must not be NULL).
    void appendRepeat();
    // Typed appends for a fetch that reads the driver's values itself; each one is the same as
    // appendVariant of the value it stands for.
    void appendInteger(qint64 value);    // QVariant(qlonglong)
    void appendMoneyUnits(qint64 units); // exact decimal text of units / 10,000
    void appendText(const QString &text);
    // A text as UTF-8 bytes (SQLite's own form), kept as bytes and decoded only when read: the
    // same as appendText(QString::fromUtf8(...)) of them. Empty text stays empty, never NULL.
    void appendUtf8(const char *bytes, qsizetype size);
    // Whether appendUtf8 keeps its bytes (the column holds nothing else so far).
    bool keepsUtf8() const { return mForm == Form::Utf8 || mForm == Form::None; }

    // Heap the values take (approximately), for the benchmarks.
    size_t storageBytes() const;

    // Typed read for readers that walk a whole column: the number an Integer or Boolean value,
    // a money value (ten-thousandths) or a date (Julian day) is kept as. False for NULL and for
    // a value kept in another form (then value() gives it).
    bool numberAt(size_t row, qint64 &number) const
    {
        if (mForm != Form::Integer && mForm != Form::Boolean && mForm != Form::Money && mForm != Form::Date)
            return false;
        if (isNull(row))
            return false;
        number = mNumbers[row];
        return true;
    }
    // The UTF-8 bytes of a text kept as such (texts read from SQLite), without decoding them;
    // false for NULL and for a value kept in another form.
    bool utf8At(size_t row, QByteArrayView &bytes) const
    {
        if (mForm != Form::Utf8 || isNull(row))
            return false;
        const TextSpan &span = mSpans[mPoolIndex[row]];
        bytes = QByteArrayView(spanData(span), qsizetype(span.length));
        return true;
    }
    // The text of a value the pool keeps as text (texts read through a driver other than
    // SQLite's, a table a test builds), as a view valid while the recordset lives; false for NULL
    // and for a value kept in another form.
    bool pooledTextAt(size_t row, QStringView &text) const
    {
        if (mForm != Form::Pooled || isNull(row))
            return false;
        const QVariant &v = mPool[mPoolIndex[row]];
        // A pool of texts alone (as most are) needs no look at each value's type.
        if (!mPoolTextsOnly && v.typeId() != QMetaType::QString)
            return false;
        text = *static_cast<const QString *>(v.constData());
        return true;
    }
    // Texts and date-times kept in a pool (Pooled, or UTF-8 from SQLite): the pool's entry of a
    // row's value, one entry for each run of rows that hold the same value; false for NULL and
    // for a value kept in another form. Entries are numbered from 0 to entryCount() - 1.
    bool entryAt(size_t row, quint32 &entry) const
    {
        if ((mForm != Form::Pooled && mForm != Form::Utf8) || isNull(row))
            return false;
        entry = mPoolIndex[row];
        return true;
    }
    size_t entryCount() const
    {
        return mForm == Form::Pooled ? mPool.size() : mForm == Form::Utf8 ? mSpans.size() : 0;
    }
    // Whether numberAt gives ten-thousandths (the column keeps exact decimals), or plain numbers.
    bool keepsMoneyUnits() const { return mForm == Form::Money; }
    bool keepsWholeNumbers() const { return mForm == Form::Integer || mForm == Form::Boolean; }
    // Whether numberAt gives integers read as such (not booleans): value() is a qlonglong.
    bool keepsIntegers() const { return mForm == Form::Integer; }
    bool keepsDayNumbers() const { return mForm == Form::Date; }

private:
    // Integer, Boolean, Money (ten-thousandths) and Date (day number) are kept as numbers; texts
    // and date-times in a pool that keeps each run of equal values once; texts read as UTF-8 in
    // a byte arena (each run of equal texts once); anything else as it is.
    enum class Form : quint8 { None, Integer, Boolean, Money, Date, Pooled, Utf8, Variant };
    // Where the bytes of one text lie in the arena.
    struct TextSpan {
        quint32 block;
        quint32 offset;
        quint32 length;
    };
    static constexpr size_t ArenaBlockSize = size_t(64) * 1024;
    void pushUtf8(const char *bytes, size_t size);
    const char *spanData(const TextSpan &span) const;
    QString spanText(quint32 index) const;
    bool pushEncoded(const QString &text);
    Form formFor(const QVariant &value) const;
    bool pushTyped(const QVariant &value);
    void pushNullBit(bool null);
    void pushNullSlot(size_t row);
    void startForm(Form form);
    void toVariants();
    QVariant nullValue(size_t row) const;

    DbType mType;
    Form mForm = Form::None;
    size_t mSize = 0;
    size_t mTypedFrom = 0; // NULLs before this row are null texts (their kind was not known yet)
    std::vector<quint64> mNulls;
    ChunkedVector<qint64> mNumbers;    // Integer, Boolean, Money, Date
    ChunkedVector<quint32> mPoolIndex; // Pooled: index into mPool; Utf8: index into mSpans
    ChunkedVector<QVariant> mPool;     // Pooled (in chunks: a large pool is never copied to grow)
    bool mPoolTextsOnly = true;        // Pooled: every value of mPool is a QString
    ChunkedVector<TextSpan> mSpans;    // Utf8: one a run of equal texts
    std::vector<std::vector<char>> mArena; // Utf8: blocks of bytes, never moved once written
    ChunkedVector<QVariant> mVariants; // Variant
};

// The value of one field of the current row.
class Field {
public:
    Field(QString name, DbType type, QVariant value)
        : mName(std::move(name)), mType(type), mValue(std::move(value)) {}
    const QString &name() const { return mName; }
    DbType type() const { return mType; }
    bool isNull() const { return mValue.isNull(); }
    // The value in the column's own type; a null QVariant for NULL. Exact numerics are their
    // decimal text.
    const QVariant &value() const { return mValue; }
    // The value as text; NULL raises error 94 (invalid use of Null), as reading it into text does.
    QString text() const;
    // The value as text with NULL read as empty text.
    QString textOrEmpty() const;

private:
    QString mName;
    DbType mType;
    QVariant mValue;
};

// Whether two values are the same value of the same type (NULL only equals NULL). Two wall-clock
// (UTC) or two local date-times compare by their date and time: QDateTime's own comparison may go
// through the time-zone rules (a system call per comparison for the values some drivers build).
bool sameDbValue(const QVariant &a, const QVariant &b);

class Recordset {
public:
    Recordset() = default;
    Recordset(QList<DbColumn> columns, RecordsetValues values);
    // Values already kept column by column (one RecordsetColumn per column, all of one length).
    Recordset(QList<DbColumn> columns, std::vector<RecordsetColumn> data);
    Recordset(Recordset &&) noexcept = default;
    Recordset &operator=(Recordset &&) noexcept = default;
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    bool isOpen() const { return mOpen; }
    // Releases the rows; a closed recordset raises error 3704 on use.
    void close();

    int recordCount() const;
    bool eof() const;
    bool bof() const;
    // 1-based position of the current row; 0 at BOF or EOF.
    int absolutePosition() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();

    int fieldCount() const;
    const QList<DbColumn> &columns() const { return mColumns; }
    // Position of a field by name, without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Fields of the current row; an unknown name or position raises 3265, no current row 3021.
    Field field(int index) const;
    Field field(const QString &name) const;
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    bool isNull(int index) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }

    // Direct access to a row by 0-based number, for readers that walk the whole set.
    QVariant valueAt(int row, int column) const;
    // Whether two rows hold the same value in a column (NULL equal to NULL), without building
    // either value: readers that walk the set reuse what they made of the previous row.
    bool sameValueAt(int row, int otherRow, int column) const;

    // Storage the values take, for the benchmarks.
    size_t storageBytes() const;

    // The values of a column, for readers that walk it whole (an unknown position raises 3265).
    const RecordsetColumn &columnData(int column) const
    {
        checkedIndex(column);
        return (*mData)[size_t(column)];
    }
    // The values of every column, shared: a reader that keeps them (a grid that draws its
    // cells from them) reads them safely after this recordset is closed, replaced by
    // another result or deleted, and they go when the last holder lets them go. Null when closed.
    std::shared_ptr<const std::vector<RecordsetColumn>> sharedColumns() const { return mData; }

private:
    void requireOpen() const;
    int checkedIndex(int index) const;
    int currentRow() const;
    void checkedRow(int row) const;

    bool mOpen = false;
    QList<DbColumn> mColumns;
    // One per column; shared with the readers that keep them (sharedColumns). Never changed once
    // the recordset is made.
    std::shared_ptr<std::vector<RecordsetColumn>> mData;
    int mRowCount = 0;
    int mPosition = 0; // 0-based; -1 = BOF, mRowCount = EOF
};
