/*
 * Turns search rows into review rows: one entry row per row given, a day-subtotal row whenever an
 * entry's date text differs from the entry before, and credit and debit totals summed as Money.
 * The three ways in (a SearchRow, a recordset row, a source row drawn by the grid) all end in
 * addEntry, which closes the previous date's run, adds to the totals and hands the entry to
 * emitRow. emitRow passes rows to the sink when there is one, else keeps them in the table. finish
 * closes the last run, fills the totals' texts and hands the table over, leaving the builder empty
 * for another search.
 */
#include "export/review_fill.h"

#include "platform/db/recordset.h"

#include <QDateTime>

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
    // The row is compared with the one given before, then kept for the next call. The recordset
    // pointer is dropped so a following recordset row does not count as continuing this one.
    addRow(row, &mPreviousRow);
    mPreviousRow = row;
    mPreviousRecordset = nullptr;
}

void ReviewTableBuilder::addRow(const Recordset &rs, int row)
{
    // Only the very next row of the same recordset continues, e.g. row 5 right after row 4. A gap,
    // another recordset or a SearchRow in between starts afresh.
    const bool follows = mPreviousRecordset == &rs && row == mPreviousRecordsetRow + 1;
    // Buffers chosen by parity: row 5 writes buffer 1 and reads row 4 from buffer 0. `previous` is
    // meaningful only when `follows` holds.
    SearchRow &current = mRowBuffers[row & 1];
    const SearchRow &previous = mRowBuffers[(row + 1) & 1];
    if (current.size() != SearchField::Count)
        current.resize(SearchField::Count);
    const int count = qMin(rs.fieldCount(), int(SearchField::Count));
    for (int f = 0; f < SearchField::Count; ++f) {
        // Fields beyond what the recordset holds stay null.
        if (f >= count)
            current[f] = QVariant();
        else if (follows && rs.sameValueAt(row, row - 1, f))
            current[f] = previous[f]; // shares the value already read
        else
            current[f] = rs.valueAt(row, f);
    }
    addRow(current, follows ? &previous : nullptr);
    // Cleared so a later SearchRow call does not compare itself with a row from another road.
    mPreviousRow.clear();
    mPreviousRecordset = &rs;
    mPreviousRecordsetRow = row;
}

void ReviewTableBuilder::addRow(const SearchRow &row, const SearchRow *previousRow)
{
    // The date text of the row; consecutive rows mostly share their date, so the last one's
    // text is kept.
    const QVariant dateValue = row.value(SearchField::DT_MOV);
    // The date is formatted again only when its value changes. mHasDate makes the first row format
    // it even when its value matches the cleared mLastDateValue.
    if (!mHasDate || !sameDbValue(dateValue, mLastDateValue)) {
        mHasDate = true;
        mLastDateValue = dateValue;
        mLastDateText = RegionalFormat::dateCell(dateValue, mRs);
    }

    ReviewRow entry;
    entry.kind = ReviewRowKind::Entry;
    entry.cells = reviewCells(row, previousRow, &mPreviousCells, mRs);
    mPreviousCells = entry.cells;
    entry.creditHighlight = isCreditRow(entry.cells);
    const Money value = Money::fromVariant(row.value(SearchField::VLR_LANC)).value_or(Money());
    // Only the exact text "C" is a credit. Any other value, including null, counts as a debit.
    const bool credit = row.value(SearchField::TP_TRANSA).toString() == QLatin1String("C");
    addEntry(std::move(entry), mLastDateText, value, credit);
}

void ReviewTableBuilder::addSourceRow(int row, const QString &dateText, Money value, bool credit)
{
    ReviewRow entry;
    entry.kind = ReviewRowKind::Entry;
    entry.creditHighlight = credit;
    entry.sourceRow = row;
    // These reads stay in their own row's state, so nothing from another road is carried past a
    // source row.
    mPreviousRow.clear();
    mPreviousCells.clear();
    mPreviousRecordset = nullptr;
    addEntry(std::move(entry), dateText, value, credit);
}

void ReviewTableBuilder::addEntry(ReviewRow &&entry, const QString &dateText, Money value, bool credit)
{
    // An empty mPreviousDate (the first entry) closes no run. A subtotal between dates is emitted
    // whatever its amount, even zero.
    if (!mPreviousDate.isEmpty() && mPreviousDate != dateText) {
        emitRow({ReviewRowKind::DaySubtotal, daySubtotalCells(mPreviousDate, mDayTotal, mRs), false});
        mDayTotal = Money();
    }
    // Only credits enter the day total. For dates A, A, B with credits 10 and 5 on A, the subtotal
    // before B shows 15.
    if (credit) {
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
    // Unlike a change of date, the last run gets its subtotal only when above zero.
    if (mDayTotal.isPositive())
        emitRow({ReviewRowKind::DaySubtotal, daySubtotalCells(mPreviousDate, mDayTotal, mRs), false});
    mDayTotal = Money();
    mPreviousDate.clear();
    mPreviousRow.clear();
    mPreviousCells.clear();
    mPreviousRecordset = nullptr;
    mPreviousRecordsetRow = -1;
    mLastDateValue = QVariant();
    mLastDateText.clear();
    mHasDate = false;
    mTable.diferenca = (mTable.totalCredito - mTable.totalDebito).abs();
    mTable.totalCreditoText = RegionalFormat::groupedTwoDecimals(mTable.totalCredito, mRs);
    mTable.totalDebitoText = RegionalFormat::groupedTwoDecimals(mTable.totalDebito, mRs);
    mTable.diferencaText = differenceLabelText(mTable.totalCredito, mTable.totalDebito, mRs);
    // Moved out and replaced, so the next search starts with empty rows and zero totals.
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
