#pragma once
// The rows a report prints. A report never reaches a database itself: its caller hands it a row
// source, either the in-memory table below (filled from a query or by hand) or a view over rows
// that the caller already holds (a recordset), which the report then reads in place.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

class ReportRowSource {
public:
    virtual ~ReportRowSource() = default;
    // Position of a column by name, without regard to case; -1 when there is none.
    virtual int columnIndex(const QString &name) const = 0;
    virtual int rowCount() const = 0;
    // Null outside the rows and columns.
    virtual QVariant value(int row, int column) const = 0;
    // Null when the column does not exist.
    QVariant value(int row, const QString &column) const { return value(row, columnIndex(column)); }
    bool isEmpty() const { return rowCount() == 0; }
};

// An in-memory table of values with named columns.
class ReportRows : public ReportRowSource {
public:
    ReportRows() = default;
    explicit ReportRows(QStringList columns);

    const QStringList &columns() const { return mColumns; }
    int columnIndex(const QString &name) const override;

    // Appends a row; missing trailing values are null, extra ones are dropped.
    void addRow(QVector<QVariant> values);
    void reserve(int rows) { mRows.reserve(static_cast<size_t>(rows)); }
    int rowCount() const override { return static_cast<int>(mRows.size()); }

    using ReportRowSource::value;
    QVariant value(int row, int column) const override;

private:
    QStringList mColumns;
    QHash<QString, int> mIndex;  // lower-case name -> position
    std::vector<QVector<QVariant>> mRows;
};
