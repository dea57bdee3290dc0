#pragma once
// The review grid's entry rows drawn from the search's recordset: the grid keeps a row's number,
// its colours and data, and this source formats the row's 31 cells when the grid is read (the
// view's visible rows, a copy, a writer), straight from the recordset's columns, into the texts
// reviewCells gives. So a month-end search is held once, as the recordset, not again as text.
//
// The source shares the recordset's columns (Recordset::sharedColumns): the window may close,
// replace or delete its recordset (a writer releases it) while the grid still shows its rows.
#include "export/grid_cells.h"
#include "export/review_columns.h"
#include "platform/db/recordset.h"
#include "platform/ui/flex_grid.h"

#include <array>
#include <memory>

class ReviewRowSource final : public FlexGridRowSource {
public:
    // The recordset position of each search field; -1 where the result lacks the field.
    using FieldPositions = std::array<int, SearchField::Count>;
    // The search's own result: field f at position f (fields beyond the last read as missing).
    static FieldPositions byPosition(const Recordset &rs);
    // A result whose fields are found by name (the temporary table's columns).
    static FieldPositions byName(const Recordset &rs);

    ReviewRowSource(const Recordset &rs, const FieldPositions &fields,
                    const RegionalSettings &regional = Regional::current());

    int rowCount() const override { return mRows; }
    void formatRow(int row, FlexGridRowText &out) const override;
    void formatCell(int row, int col, FlexGridRowText &out) const override;

    // What the fill reads of a row besides its cells: the text of one column, the amount (0 when
    // it reads as no money), whether the side is exactly "C", and whether two rows hold the same
    // date (then their date texts are the same).
    QString cellText(int row, int column) const;
    Money amount(int row) const;
    bool isCredit(int row) const;
    bool sameDate(int row, int other) const;

    // The row's keys read from the values behind its cells (see ReviewRowKeys); false where a
    // value is kept in a form not read here: the caller reads the cells.
    bool rowKeys(int row, ReviewRowKeys &keys) const;
    // The keys that pair an entry's sides read from the values behind its cells (see
    // ReviewEntryKeys); false where a value is kept in a form not read here.
    bool entryKeys(int row, ReviewEntryKeys &keys) const;
    // The number the cell of `column` reads as under `rs` (cellNumber), from the value behind it;
    // false where it is not read here (the caller reads the cell).
    bool cellMoney(int row, int column, const RegionalSettings &rs, Money &value) const;
    // The day of the date the cell of `column` shows as "dd/mm/yyyy"; false for any other cell.
    bool cellDay(int row, int column, qint64 &day) const;
    // How a text column's cell (CellFormat::Text) reads straight from the value behind it: None
    // where it is not read here (the caller reads the cell); Utf16 with `view` (empty for a null)
    // where the value is kept as UTF-16 and the cell shows it as it is; Utf8 with `utf8` where it
    // is kept as valid UTF-8 bytes that the cell shows as they are.
    enum class TextForm { None, Utf16, Utf8 };
    TextForm textOf(int row, int column, QStringView &view, QByteArrayView &utf8) const;

private:
    void formatCellOf(size_t row, int column, FlexGridRowText &out) const;
    bool formatTyped(const RecordsetColumn &data, size_t row, int column, FlexGridRowText &out) const;

    std::shared_ptr<const std::vector<RecordsetColumn>> mColumns;
    std::array<const RecordsetColumn *, SearchField::Count> mField{};
    RegionalSettings mRs;
    int mRows = 0;
    // The separators when they are plain ASCII (0 otherwise: such numbers and dates take the
    // general road).
    char mDecimal = 0;
    char mGroup = 0;
    char mDateSeparator = 0;
};
