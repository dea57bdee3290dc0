#pragma once
// A fully fetched (client-side) recordset: every row is read when it opens, so the row count is
// known, and the cursor moves over the rows in memory. Fields are found by name (without regard
// to case) or by position and keep the column's own type; NULL is its own state.
#include "platform/db/db_types.h"

#include <QList>
#include <QVariant>
#include <vector>

class Recordset;

// The values of a recordset, row after row, kept in chunks so that a large fetch never copies
// what it already holds.
class RecordsetValues {
public:
    static constexpr size_t ChunkSize = 16384;
    void push(QVariant &&value)
    {
        if (mChunks.empty() || mChunks.back().size() == ChunkSize) {
            mChunks.emplace_back();
            mChunks.back().reserve(ChunkSize);
        }
        mChunks.back().push_back(std::move(value));
        ++mCount;
    }
    size_t size() const { return mCount; }
    const QVariant &at(size_t index) const { return mChunks[index / ChunkSize][index % ChunkSize]; }

private:
    std::vector<std::vector<QVariant>> mChunks;
    size_t mCount = 0;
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

class Recordset {
public:
    Recordset() = default;
    Recordset(QList<DbColumn> columns, RecordsetValues values);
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
    const QVariant &value(int index) const;
    const QVariant &value(const QString &name) const;
    bool isNull(int index) const { return value(index).isNull(); }
    bool isNull(const QString &name) const { return value(name).isNull(); }

    // Direct access to a row by 0-based number, for readers that walk the whole set.
    const QVariant &valueAt(int row, int column) const;

private:
    void requireOpen() const;
    int checkedIndex(int index) const;
    int rowOffset() const;

    bool mOpen = false;
    QList<DbColumn> mColumns;
    RecordsetValues mValues;  // row-major
    int mRowCount = 0;
    int mPosition = 0;  // 0-based; -1 = BOF, mRowCount = EOF
};
