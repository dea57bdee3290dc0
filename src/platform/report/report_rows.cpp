/*
 * Keeps an in-memory table: the constructor builds a lower-case name index, rows are padded or cut
 * to the column count, and reads outside the table give null.
 */
#include "platform/report/report_rows.h"

ReportRows::ReportRows(QStringList columns) : mColumns(std::move(columns))
{
    for (int i = 0; i < mColumns.size(); ++i) {
        const QString key = mColumns.at(i).toLower();
        // On names equal but for case the first column keeps the name: for columns "Id" and "ID",
        // columnIndex("id") is 0.
        if (!mIndex.contains(key))
            mIndex.insert(key, i);
    }
}

int ReportRows::columnIndex(const QString &name) const
{
    return mIndex.value(name.toLower(), -1);
}

void ReportRows::addRow(QVector<QVariant> values)
{
    values.resize(mColumns.size());
    mRows.push_back(std::move(values));
}

QVariant ReportRows::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= mColumns.size())
        return QVariant();
    return mRows[static_cast<size_t>(row)].at(column);
}
