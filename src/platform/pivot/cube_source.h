#pragma once
// What the cube reads when it opens: a table of rows in columns of known kinds. The cube copies
// it once, column by column, and never reads it again. A recordset is adapted to it by its
// caller; tests give a table of values.
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

namespace Pivot {

enum class SourceKind { Integer, Money, Double, Date, DateTime, Text, Boolean, Other };

class CubeSource {
public:
    virtual ~CubeSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual SourceKind columnKind(int column) const = 0;
    virtual bool isNull(int row, int column) const = 0;
    // The value as the number it is kept as: Integer and Boolean the value, Money in
    // ten-thousandths, Date the Julian day. False when the value is NULL or kept otherwise.
    virtual bool numberAt(int row, int column, qint64 &number) const = 0;
    // A text as its UTF-8 bytes, when the source keeps it so (then equal bytes are equal texts);
    // false otherwise.
    virtual bool utf8At(int row, int column, QByteArrayView &bytes) const { return false; }
    // The value as a variant (NULL as a null variant).
    virtual QVariant valueAt(int row, int column) const = 0;
    // Whether two rows hold the same value; a source that cannot tell cheaply answers false.
    virtual bool sameValue(int row, int other, int column) const = 0;
};

// A source given as values, row after row: for tests and small callers.
class TableSource : public CubeSource {
public:
    struct Column {
        QString name;
        SourceKind kind = SourceKind::Text;
    };
    TableSource(QList<Column> columns, QList<QVariantList> rows)
        : mColumns(std::move(columns)), mRows(std::move(rows)) {}

    int rowCount() const override { return int(mRows.size()); }
    int columnCount() const override { return int(mColumns.size()); }
    QString columnName(int column) const override { return mColumns[column].name; }
    SourceKind columnKind(int column) const override { return mColumns[column].kind; }
    bool isNull(int row, int column) const override { return mRows[row][column].isNull(); }
    bool numberAt(int row, int column, qint64 &number) const override;
    QVariant valueAt(int row, int column) const override { return mRows[row][column]; }
    bool sameValue(int, int, int) const override { return false; }

private:
    QList<Column> mColumns;
    QList<QVariantList> mRows;
};

} // namespace Pivot
