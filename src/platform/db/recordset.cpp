#include "platform/db/recordset.h"

#include "platform/core/run_time_error.h"

#include <QDateTime>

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
} // namespace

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
    : mOpen(true), mColumns(std::move(columns)), mValues(std::move(values))
{
    mRowCount = mColumns.isEmpty() ? 0 : int(mValues.size() / size_t(mColumns.size()));
    mPosition = 0;
}

void Recordset::close()
{
    mOpen = false;
    mColumns.clear();
    mValues = RecordsetValues();
    mRowCount = 0;
    mPosition = 0;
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
    mPosition = mRowCount == 0 ? 0 : mRowCount - 1;
}

void Recordset::moveNext()
{
    requireOpen();
    if (mPosition >= mRowCount)
        raise(DbErrorNumber::NoCurrentRecord,
              QStringLiteral("BOF ou EOF é True ou o registro atual foi excluído. "
                             "A operação solicitada requer um registro atual."));
    ++mPosition;
}

void Recordset::movePrevious()
{
    requireOpen();
    if (mPosition < 0 || mRowCount == 0)
        raise(DbErrorNumber::NoCurrentRecord,
              QStringLiteral("BOF ou EOF é True ou o registro atual foi excluído. "
                             "A operação solicitada requer um registro atual."));
    --mPosition;
}

int Recordset::fieldCount() const
{
    requireOpen();
    return int(mColumns.size());
}

int Recordset::fieldIndex(const QString &name) const
{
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

int Recordset::rowOffset() const
{
    if (mPosition < 0 || mPosition >= mRowCount)
        raise(DbErrorNumber::NoCurrentRecord,
              QStringLiteral("BOF ou EOF é True ou o registro atual foi excluído. "
                             "A operação solicitada requer um registro atual."));
    return mPosition * int(mColumns.size());
}

const QVariant &Recordset::value(int index) const
{
    const int column = checkedIndex(index);
    return mValues.at(size_t(rowOffset() + column));
}

const QVariant &Recordset::value(const QString &name) const
{
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0)
        raise(DbErrorNumber::ItemNotFound, kItemNotFound);
    return value(index);
}

Field Recordset::field(int index) const
{
    const QVariant &v = value(index);
    return Field(mColumns.at(index).name, mColumns.at(index).type, v);
}

Field Recordset::field(const QString &name) const
{
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0)
        raise(DbErrorNumber::ItemNotFound, kItemNotFound);
    return field(index);
}

const QVariant &Recordset::valueAt(int row, int column) const
{
    checkedIndex(column);
    if (row < 0 || row >= mRowCount)
        raise(DbErrorNumber::NoCurrentRecord,
              QStringLiteral("BOF ou EOF é True ou o registro atual foi excluído. "
                             "A operação solicitada requer um registro atual."));
    return mValues.at(size_t(row) * size_t(mColumns.size()) + size_t(column));
}
