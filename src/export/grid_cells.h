#pragma once
// The review grid's cells as the export writers read them: over the window's grid or over a list
// of review rows, as texts, views or UTF-8 bytes; and a cell read as a number under the regional
// settings the grid was written with.
#include "platform/text/money.h"
#include "export/regional_format.h"
#include "export/review_fill.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

class FlexGridModel;
class FlexGridRowSource;
class ReviewRowSource;

// What pairs the two sides of an entry row, read from the values behind its cells: whether the
// row is an entry (its branch cell, column 0, is not empty), whether its side cell (column 1) is
// exactly "C", the whole number its entry cell (column 8) shows (none for an empty cell), and
// whether its apportionment cell (column 24) shows "Sim".
struct ReviewEntryKeys {
    bool entry = false;
    bool credit = false;
    std::optional<qint64> number;
    bool apportioned = false;
};

// The review grid's rows below the header, 31 cells each, as the writers read them.
class ReviewGridCells {
public:
    virtual ~ReviewGridCells() = default;
    virtual int rowCount() const = 0;
    // Row 0 is the first row below the header.
    virtual QString cell(int row, int col) const = 0;
    virtual bool cellIsEmpty(int row, int col) const { return cell(row, col).isEmpty(); }
    // The cells `cols[0..count)` of one row as views, valid until `buffer` is used again or the
    // grid changes: a writer reads a row's cells without a text of its own per cell. Views of a
    // column beyond the last are empty.
    virtual void cellViews(int row, const int *cols, int count, QStringView *views, QString &buffer) const;
    // Whether the cells can also be read as the UTF-8 bytes the grid holds (cellUtf8Views), which
    // spares a writer decoding them.
    virtual bool hasUtf8Cells() const { return false; }
    // Whether several threads may read cells at once (cellViews into buffers of their own,
    // cellUtf8Views): reading keeps no state of the grid's.
    virtual bool concurrentReads() const { return false; }
    // The cells `cols[0..count)` of one row as views of their UTF-8 bytes, valid until the grid
    // changes; only where hasUtf8Cells(). Views of a column beyond the last are empty.
    virtual void cellUtf8Views(int row, const int *cols, int count, QByteArrayView *views) const;
    // The row's keys read from the values its cells show, where the grid keeps them: the same as
    // reading the cells, without formatting them. False where it does not (the caller reads the
    // cells). Several threads may call it where concurrentReads().
    virtual bool rowKeys(int, ReviewRowKeys &) const { return false; }
    // The same for one cell: the number it reads as under `rs` (cellNumber), or the day of the
    // date it shows as "dd/mm/yyyy". False where the grid does not give it (the caller reads the
    // cell).
    virtual bool cellMoney(int, int, const RegionalSettings &, Money &) const { return false; }
    // The same for the keys that pair an entry's sides: the same as reading those cells, without
    // formatting them. False where the grid does not give them (the caller reads the cells).
    virtual bool entryKeys(int, ReviewEntryKeys &) const { return false; }
    virtual bool cellDay(int, int, qint64 &) const { return false; }
};

// Over the rows of a ReviewTable (or any list of review rows).
class ReviewTableCells final : public ReviewGridCells {
public:
    explicit ReviewTableCells(const QList<ReviewRow> &rows) : mRows(rows) {}
    int rowCount() const override { return int(mRows.size()); }
    QString cell(int row, int col) const override { return mRows.at(row).cells.value(col); }
    bool cellIsEmpty(int row, int col) const override
    {
        const QStringList &cells = mRows.at(row).cells;
        return col >= cells.size() || col < 0 || cells.at(col).isEmpty();
    }
    void cellViews(int row, const int *cols, int count, QStringView *views, QString &buffer) const override;
    bool concurrentReads() const override { return true; }

private:
    const QList<ReviewRow> &mRows;
};

// Over the window's grid Flex_Mov_Geral: grid row r + 1 is row r here.
class FlexGridCells final : public ReviewGridCells {
public:
    explicit FlexGridCells(const FlexGridModel &grid);
    int rowCount() const override;
    QString cell(int row, int col) const override;
    bool cellIsEmpty(int row, int col) const override;
    void cellViews(int row, const int *cols, int count, QStringView *views, QString &buffer) const override;
    bool hasUtf8Cells() const override { return true; }
    bool concurrentReads() const override { return true; }
    void cellUtf8Views(int row, const int *cols, int count, QByteArrayView *views) const override;
    // Where the row is drawn from the search's result (ReviewRowSource).
    bool rowKeys(int row, ReviewRowKeys &keys) const override;
    bool cellMoney(int row, int col, const RegionalSettings &rs, Money &value) const override;
    bool cellDay(int row, int col, qint64 &day) const override;
    bool entryKeys(int row, ReviewEntryKeys &keys) const override;

private:
    // The source row that grid row `row` + 1 draws from, where the search's source gives it.
    int reviewSourceRow(int row) const;

    const FlexGridModel &mGrid;
    // The grid's row source when this reader began, and the same as the search's, if it is.
    std::shared_ptr<const FlexGridRowSource> mSource;
    const ReviewRowSource *mReviewSource;
};

// A review-grid cell read as a number under the regional settings; nothing when it is no number.
std::optional<Money> readCellNumber(const QString &text, const RegionalSettings &rs = Regional::current());
std::optional<Money> readCellNumber(QStringView text, const RegionalSettings &rs = Regional::current());
// The same for a cell given as its UTF-8 bytes.
std::optional<Money> readCellNumberUtf8(QByteArrayView utf8, const RegionalSettings &rs = Regional::current());
// The numeric value of a review-grid cell, read under the regional settings the grid was written
// with ("0,50" is a half, "1.234,50" is 1234.5, "007" is 7); 0 for empty text or a text that is
// no number.
Money cellNumber(const QString &text, const RegionalSettings &rs = Regional::current());
Money cellNumber(QStringView text, const RegionalSettings &rs = Regional::current());
// The same, as a whole number (the fraction dropped).
qint64 cellInteger(const QString &text, const RegionalSettings &rs = Regional::current());
