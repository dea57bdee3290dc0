#include "export/review_fill.h"

ReviewTableBuilder::ReviewTableBuilder(const RegionalSettings &rs) : mRs(rs) {}

ReviewTableBuilder::ReviewTableBuilder(RowSink sink, const RegionalSettings &rs) : mRs(rs), mSink(std::move(sink)) {}

void ReviewTableBuilder::emitRow(ReviewRow &&row)
{
    if (mSink)
        mSink(std::move(row));
    else
        mTable.rows.append(std::move(row));
}

void ReviewTableBuilder::addRow(const SearchRow &row)
{
    // The date text of the row; consecutive rows mostly share their date, so the last one's
    // text is kept.
    const QVariant dateValue = row.value(SearchField::DT_MOV);
    if (!mHasDate || dateValue != mLastDateValue) {
        mHasDate = true;
        mLastDateValue = dateValue;
        mLastDateText = RegionalFormat::dateCell(dateValue, mRs);
    }
    const QString dateText = mLastDateText;

    if (!mPreviousDate.isEmpty() && mPreviousDate != dateText) {
        emitRow({ReviewRowKind::DaySubtotal, daySubtotalCells(mPreviousDate, mDayTotal, mRs), false});
        mDayTotal = Money();
    }

    ReviewRow entry;
    entry.kind = ReviewRowKind::Entry;
    entry.cells = reviewCells(row, &mPreviousRow, &mPreviousCells, mRs);
    mPreviousRow = row;
    mPreviousCells = entry.cells;
    entry.creditHighlight = isCreditRow(entry.cells);

    const Money value = Money::fromVariant(row.value(SearchField::VLR_LANC)).value_or(Money());
    if (row.value(SearchField::TP_TRANSA).toString() == QLatin1String("C")) {
        mTable.totalCredito += value;
        mDayTotal += value;
    } else {
        mTable.totalDebito += value;
    }
    emitRow(std::move(entry));
    mPreviousDate = dateText;
}

ReviewTable ReviewTableBuilder::finish()
{
    if (mDayTotal.isPositive())
        emitRow({ReviewRowKind::DaySubtotal, daySubtotalCells(mPreviousDate, mDayTotal, mRs), false});
    mDayTotal = Money();
    mPreviousDate.clear();
    mPreviousRow.clear();
    mPreviousCells.clear();
    mLastDateValue = QVariant();
    mLastDateText.clear();
    mHasDate = false;
    mTable.diferenca = (mTable.totalCredito - mTable.totalDebito).abs();
    mTable.totalCreditoText = RegionalFormat::groupedTwoDecimals(mTable.totalCredito, mRs);
    mTable.totalDebitoText = RegionalFormat::groupedTwoDecimals(mTable.totalDebito, mRs);
    mTable.diferencaText = differenceLabelText(mTable.totalCredito, mTable.totalDebito, mRs);
    ReviewTable done = std::move(mTable);
    mTable = ReviewTable();
    return done;
}

ReviewTable buildReviewTable(const QList<SearchRow> &rows, const RegionalSettings &rs)
{
    ReviewTableBuilder builder(rs);
    for (const SearchRow &row : rows)
        builder.addRow(row);
    return builder.finish();
}

QString differenceLabelText(Money credit, Money debit, const RegionalSettings &rs)
{
    const Money difference = (credit - debit).abs();
    if (!difference.isPositive())
        return QString();
    return QStringLiteral("Diferença: ") + RegionalFormat::groupedTwoDecimals(difference, rs);
}
