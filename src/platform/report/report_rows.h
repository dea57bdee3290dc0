#pragma once
// The rows a report prints: an in-memory table of values with named columns. A report never
// reaches a database itself; its caller fills one of these (from a recordset, a query or by hand).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

class ReportRows {
public:
    ReportRows() = default;
    explicit ReportRows(QStringList columns);

    const QStringList &columns() const { return mColumns; }
    // Position of a column by name, without regard to case; -1 when there is none.
    int columnIndex(const QString &name) const;

    // Appends a row; missing trailing values are null, extra ones are dropped.
    void addRow(QVector<QVariant> values);
    void reserve(int rows) { mRows.reserve(static_cast<size_t>(rows)); }
    int rowCount() const { return static_cast<int>(mRows.size()); }
    bool isEmpty() const { return mRows.empty(); }

    const QVariant &value(int row, int column) const;
    // Null when the column does not exist.
    const QVariant &value(int row, const QString &column) const;

private:
    QStringList mColumns;
    QHash<QString, int> mIndex;  // lower-case name -> position
    std::vector<QVector<QVariant>> mRows;
};
