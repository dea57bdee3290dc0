#pragma once
// What a search puts into the review grid, computed without the grid: one entry row per result
// row, a day-subtotal row closing each run of equal dates (in the order of the result), the
// credit and debit totals and their difference as exact money, and the credit rows to colour.
// A grid model shows the rows as they are.
#include "platform/text/money.h"
#include "export/regional_format.h"
#include "export/review_columns.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Recordset;

struct ReviewRow {
    ReviewRowKind kind = ReviewRowKind::Entry;
    QStringList cells;       // the 31 cells
    bool creditHighlight = false; // column 1 exactly "C": background RGB 255, 255, 192
    // An entry the grid draws from the search's row of this number (ReviewRowSource): no cells
    // of its own. -1 for a row given with its cells.
    int sourceRow = -1;
};

struct ReviewTable {
    QList<ReviewRow> rows; // below the header row
    Money totalCredito;    // sum of the credit rows
    Money totalDebito;     // sum of every other row
    Money diferenca;       // |credit - debit|
    QString totalCreditoText; // LBL_TOTAL_CRED
    QString totalDebitoText;  // LBL_TOTAL_DEB
    QString diferencaText;    // LBL_DIF: empty when balanced, else "Diferença: " and the amount
};

// Builds the table row by row, so the caller can feed it straight from a recordset.
class ReviewTableBuilder {
public:
    // Receives each finished row in order; with a sink the table keeps no rows of its own (a
    // month-end search goes straight into the grid without a second copy of its cells).
    using RowSink = std::function<void(ReviewRow &&row)>;

    explicit ReviewTableBuilder(const RegionalSettings &rs = Regional::current());
    explicit ReviewTableBuilder(RowSink sink, const RegionalSettings &rs = Regional::current());
    void addRow(const SearchRow &row);
    // Row `row` (0-based) of a search result read straight from the recordset (its fields in
    // the search's order). Rows given in order reuse the values and cell texts of the row before
    // wherever the recordset holds the same value, so a month-end search builds no per-row copy.
    void addRow(const Recordset &rs, int row);
    // An entry row drawn from the search's row `row` (ReviewRow::sourceRow, no cells): only its
    // date text, amount and side count here.
    void addSourceRow(int row, const QString &dateText, Money value, bool credit);
    // Closes the last run (its subtotal only when above 0) and fills the totals' texts.
    ReviewTable finish();

private:
    void emitRow(ReviewRow &&row);
    void addRow(const SearchRow &row, const SearchRow *previousRow);
    // The day subtotal before a new date, the totals, and the entry itself.
    void addEntry(ReviewRow &&entry, const QString &dateText, Money value, bool credit);

    RegionalSettings mRs;
    RowSink mSink;
    ReviewTable mTable;
    bool mHasDate = false;
    QString mPreviousDate;
    Money mDayTotal;
    QVariant mLastDateValue;
    QString mLastDateText;
    SearchRow mPreviousRow;
    QStringList mPreviousCells;
    // Rows read from a recordset: two buffers used in turn (the current row and the one before).
    SearchRow mRowBuffers[2];
    const Recordset *mPreviousRecordset = nullptr;
    int mPreviousRecordsetRow = -1;
};

ReviewTable buildReviewTable(const QList<SearchRow> &rows, const RegionalSettings &rs = Regional::current());

// "Diferença: " followed by the amount when the totals differ, else empty.
QString differenceLabelText(Money credit, Money debit, const RegionalSettings &rs = Regional::current());
