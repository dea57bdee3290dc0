/*
 * Adapts the program's Recordset to Pivot::CubeSource, so the cube reads rows, column names, kinds
 * and values by forwarding each call to the recordset by column index. The source holds only a
 * reference, so the recordset must outlive it.
 */
#include "analysis/recordset_source.h"

RecordsetCubeSource::RecordsetCubeSource(const Recordset &rs) : mRs(rs) {}

int RecordsetCubeSource::rowCount() const
{
    return mRs.recordCount();
}

int RecordsetCubeSource::columnCount() const
{
    return mRs.fieldCount();
}

QString RecordsetCubeSource::columnName(int column) const
{
    return mRs.columns().at(column).name;
}

Pivot::SourceKind RecordsetCubeSource::columnKind(int column) const
{
    using Pivot::SourceKind;
    // The declared type picks the family, and the column data's storage picks the kind. Integer
    // and Boolean count as typed only when whole numbers are kept, otherwise they are Other.
    // Decimal and Double become Money when kept in money units, else Double. Date is typed only
    // when kept as day numbers.
    const RecordsetColumn &data = mRs.columnData(column);
    switch (mRs.columns().at(column).type) {
    case DbType::Integer:
        return data.keepsWholeNumbers() ? SourceKind::Integer : SourceKind::Other;
    case DbType::Boolean:
        return data.keepsWholeNumbers() ? SourceKind::Boolean : SourceKind::Other;
    case DbType::Decimal:
        return data.keepsMoneyUnits() ? SourceKind::Money : SourceKind::Double;
    case DbType::Double:
        return data.keepsMoneyUnits() ? SourceKind::Money : SourceKind::Double;
    case DbType::Date:
        return data.keepsDayNumbers() ? SourceKind::Date : SourceKind::Other;
    case DbType::DateTime:
        return SourceKind::DateTime;
    case DbType::Text:
        return SourceKind::Text;
    default:
        return SourceKind::Other;
    }
}

bool RecordsetCubeSource::isNull(int row, int column) const
{
    // The cube's int row becomes the column data's size_t index. The per-row reads below do the
    // same, so rows run from 0 to rowCount() - 1.
    return mRs.columnData(column).isNull(size_t(row));
}

bool RecordsetCubeSource::numberAt(int row, int column, qint64 &number) const
{
    return mRs.columnData(column).numberAt(size_t(row), number);
}

bool RecordsetCubeSource::utf8At(int row, int column, QByteArrayView &bytes) const
{
    return mRs.columnData(column).utf8At(size_t(row), bytes);
}

QVariant RecordsetCubeSource::valueAt(int row, int column) const
{
    return mRs.columnData(column).value(size_t(row));
}

bool RecordsetCubeSource::sameValue(int row, int other, int column) const
{
    // Compares two rows of one column inside the column data itself, without building a variant
    // for either row.
    return mRs.columnData(column).sameValue(size_t(row), size_t(other));
}
