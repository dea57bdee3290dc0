#pragma once
// The read-only flex grid: a text matrix whose row 0 is the fixed header, with column widths
// (a width below 1 hides the column), per-cell back colour, text colour and bold, a 32-bit data
// value per row and a current row and column.
//
// FlexGridModel holds everything and needs no display; the window's code and the shared grid
// routines work on it. Rows are stored compactly (one UTF-8 buffer with cell offsets per row, a
// small style index per cell only for rows that were painted cell by cell, one for a row painted
// whole), so a month-end review grid of
// 300,000 rows by 31 columns stays small and opens at once. The row buffers are not separate heap
// blocks: they are cut from large blocks the model owns (see CellArena in the .cpp), which are
// reused when the grid is cleared and refilled and given back when the model goes. FlexGrid is
// the view over it.
//
// A row may also be drawn from a row source instead of holding its text (FlexGridRowSource: a
// search's result the grid shows without a second copy of it); its cells are formatted when read.
//
// Grid row numbers are the flex grid's: 0 is the header. As a Qt model, grid row r is model row
// r - 1 and the header row is the horizontal header.
#include "platform/ui/column_fit.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QHash>
#include <QString>
#include <QTableView>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace flexgrid_detail {
// Memory for large buffers that are written once from start to end (the grid's row table and cell
// blocks, a copy text). Buffers from 2 MB up are mapped on their own and asked for large pages:
// the first touch of fresh memory costs one fault per 4 KB page otherwise, which makes filling a
// month-end grid several times slower than the work itself. Smaller buffers come from the heap.
void *allocateLarge(std::size_t bytes);
void freeLarge(void *data, std::size_t bytes);
// Asks for large pages over the whole 2 MB pages inside [data, data + bytes) of memory that is
// already ours (a big string's buffer); a hint only, nothing happens below 2 MB.
void adviseLargePages(void *data, std::size_t bytes);

template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(allocateLarge(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const LargeAllocator<U> &) const noexcept { return true; }
};
} // namespace flexgrid_detail

// Reserves room for `length` characters in a text about to be built in one go (a grid's copy
// text), with large pages for a large one.
void reserveLargeText(QString &text, qsizetype length);

// One row's cells as UTF-8 bytes, written cell after cell by a row source.
// Appends UTF-8 bytes to `out` decoded as the grid decodes its cells.
void appendUtf8Decoded(QString &out, QByteArrayView utf8);

class FlexGridRowText {
public:
    void clear()
    {
        mBytes.clear();
        mEnds.clear();
    }
    void append(QByteArrayView bytes) { mBytes.insert(mBytes.end(), bytes.begin(), bytes.end()); }
    void append(char c) { mBytes.push_back(c); }
    // The text encoded as the grid encodes what it is given (UTF-8).
    void append(QStringView text);
    // Room for `count` more bytes at the end of the cell being written, to be written in place.
    char *extend(std::size_t count)
    {
        mBytes.resize(mBytes.size() + count);
        return mBytes.data() + mBytes.size() - count;
    }
    // Gives back the last `count` bytes of what extend() made room for.
    void shrink(std::size_t count) { mBytes.resize(mBytes.size() - count); }
    // The bytes written so far (of every cell), for a writer that mends what it appended.
    std::size_t byteCount() const { return mBytes.size(); }
    char &byteAt(std::size_t index) { return mBytes[index]; }
    // Closes the cell being written; the next bytes start the next cell.
    void endCell() { mEnds.push_back(quint32(mBytes.size())); }

    int cellCount() const { return int(mEnds.size()); }
    // A closed cell's bytes; empty beyond the last cell.
    QByteArrayView cell(int index) const
    {
        if (index < 0 || index >= cellCount())
            return {};
        const quint32 start = index == 0 ? 0 : mEnds[std::size_t(index - 1)];
        return QByteArrayView(mBytes.data() + start, qsizetype(mEnds[std::size_t(index)] - start));
    }

private:
    std::vector<char> mBytes;
    std::vector<quint32> mEnds;
};

// Where the cells of the grid's drawn rows come from: row n of the source formats into the cells
// of every grid row appended as "source row n". A source is read on several threads at once and
// keeps no state of its reads; what it shows never changes while a grid holds it.
class FlexGridRowSource {
public:
    FlexGridRowSource();
    virtual ~FlexGridRowSource();
    FlexGridRowSource(const FlexGridRowSource &) = delete;
    FlexGridRowSource &operator=(const FlexGridRowSource &) = delete;

    virtual int rowCount() const = 0;
    // Writes the cells of row `row` (0-based) into `out`, which is empty: one endCell() a cell,
    // from the first column on; columns it does not write read as empty.
    virtual void formatRow(int row, FlexGridRowText &out) const = 0;
    // Writes the one cell `col` of row `row` into `out` (bytes only, no endCell()): the readers
    // that take a single cell need not have the whole row formatted. By default through
    // formatRow.
    virtual void formatCell(int row, int col, FlexGridRowText &out) const;

    // A number no other source of this run carries, which names the source's formatted rows.
    quint64 serial() const { return mSerial; }

private:
    const quint64 mSerial;
};

class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int DefaultColWidth = 960;   // twips
    static constexpr QRgb DefaultBackColor = 0xFFFFFFFF;
    static constexpr QRgb DefaultForeColor = 0xFF000000;

    explicit FlexGridModel(QObject *parent = nullptr);
    ~FlexGridModel() override;

    // ---- shape ----------------------------------------------------------------------------
    int rows() const { return static_cast<int>(mRows.size()); }
    // At least the fixed header row. New rows are empty; removed rows lose their cells.
    void setRows(int count);
    // Makes room for `count` rows in all (header included) when the caller knows how many rows a
    // fill will add; only saves the row table's growth, changes nothing visible.
    void reserve(int count);
    int cols() const { return mCols; }
    void setCols(int count);
    int fixedRows() const { return 1; }

    // ---- text -----------------------------------------------------------------------------
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // Length in UTF-8 bytes of a cell's text; 0 for an empty cell (cheap emptiness test).
    int cellByteLength(int row, int col) const;
    // Appends the cell's text to `out` without a temporary string.
    void appendCellText(QString &out, int row, int col) const;
    // The cell's text as the grid holds it, in UTF-8, without a copy: valid until the grid
    // changes. Empty for an empty cell. For a drawn row (addSourceRow) the view is into the cell
    // as this thread formatted it (only the cells asked for are), which holds until this thread
    // has read kFormattedRowsKept other drawn rows through cellBytes: a reader may keep the views
    // of a few rows at once (a row and the next), not of a whole walk. The other readers
    // (textMatrix, cellByteLength, appendCellText, the views' data) never cut that short.
    QByteArrayView cellBytes(int row, int col) const;
    static constexpr int kFormattedRowsKept = 4;

    // Appends a row (or inserts it before `index`) whose cells are the tab-separated parts of
    // `item`; parts beyond the last column are dropped.
    void addItem(const QString &item, int index = -1);
    // Same, with the cells given one by one.
    void addRow(const QStringList &cells, int index = -1);
    void removeItem(int index);

    // ---- rows drawn from a row source -----------------------------------------------------
    // The source the rows appended by addSourceRow draw their cells from. The model shares it
    // until its last drawn row goes (removed, emptied, or written to); another source (or none)
    // turns the drawn rows of the former into rows holding their text first.
    void setRowSource(std::shared_ptr<const FlexGridRowSource> source);
    const std::shared_ptr<const FlexGridRowSource> &rowSource() const { return mSource; }
    // Appends (or inserts before `index`) a row showing the cells of the source's row
    // `sourceRow`: it keeps only that number, besides its formatting and data. Writing one of its
    // cells (setTextMatrix) makes it a row holding its text, as any other.
    void addSourceRow(int sourceRow, int index = -1);
    bool isSourceRow(int row) const;
    // The source row a grid row draws its cells from; -1 for a row holding its own text.
    int sourceRowOf(int row) const;
    // How many rows are drawn from the source.
    int sourceRowCount() const { return mSourceRows; }

    // ---- columns --------------------------------------------------------------------------
    // Width in twips; below 1 the column is hidden. -1 sets the default width back.
    int colWidth(int col) const;
    void setColWidth(int col, int width);
    bool isColumnHidden(int col) const { return colWidth(col) < 1; }
    // Alignment of a column's data cells. General shows texts left and cells that read as
    // numbers (regional settings) right; it is every column's alignment until one is set.
    enum class ColumnAlignment : quint8 { General, Left, Center, Right };
    ColumnAlignment colAlignment(int col) const;
    void setColAlignment(int col, ColumnAlignment alignment);

    // The "|"-separated layout text: one column a piece; a first character "<", ">" or "^" sets
    // the column's alignment (left, right, centre; none: General), the rest is the header
    // caption (blanks included) and the column is as wide as that caption measured by
    // `textWidth` (twips). The grid takes as many columns as pieces; data rows stay.
    void setFormatString(const QString &layout, const std::function<int(const QString &)> &textWidth);

    // ---- sorting --------------------------------------------------------------------------
    // Sorts the data rows (1..last) by one column in the generic order: two cells compare as
    // numbers when both read as numbers under the regional settings, otherwise as texts. Rows
    // that compare equal keep their order; cell colours move with their rows.
    void sortGeneric(int col, bool ascending);
    // The generic comparison of two cell texts: negative, zero or positive.
    static int compareGeneric(const QString &a, const QString &b);

    // ---- current cell ---------------------------------------------------------------------
    int row() const { return mRow; }
    void setRow(int row);
    int col() const { return mCol; }
    void setCol(int col);

    // Formatting of the current cell.
    QColor cellBackColor() const { return backColor(mRow, mCol); }
    void setCellBackColor(const QColor &color) { setBackColor(mRow, mCol, color); }
    QColor cellForeColor() const { return foreColor(mRow, mCol); }
    void setCellForeColor(const QColor &color) { setForeColor(mRow, mCol, color); }
    bool cellFontBold() const { return fontBold(mRow, mCol); }
    void setCellFontBold(bool bold) { setFontBold(mRow, mCol, bold); }

    // Formatting of any cell; an unpainted cell reads as white background and black text.
    QColor backColor(int row, int col) const;
    void setBackColor(int row, int col, const QColor &color);
    QColor foreColor(int row, int col) const;
    void setForeColor(int row, int col, const QColor &color);
    bool fontBold(int row, int col) const;
    void setFontBold(int row, int col, bool bold);
    // Paints the back colour of every cell of rows row1..row2 and columns col1..col2.
    void fillBackColor(int row1, int col1, int row2, int col2, const QColor &color);

    // ---- per-row data ---------------------------------------------------------------------
    qint32 rowData(int row) const;
    void setRowData(int row, qint32 value);

    // ---- drawing --------------------------------------------------------------------------
    // With redraw off the views are told nothing until it is switched on again, when they
    // re-read the grid once (repaint for painted cells, a reset for added or removed rows):
    // bulk fills and paintings cost no per-row notifications.
    bool redraw() const { return mRedraw; }
    void setRedraw(bool on);
    // Asks the views to repaint.
    void refresh();

    // ---- Qt model -------------------------------------------------------------------------
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A column's caption as shown (without the blanks after it), and under kDesignCaptionRole as
    // laid out, blanks included (they give the column its design width).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Bytes the rows take: the row table and the used part of the cell blocks (benchmark figures).
    qint64 storageBytes() const;

Q_SIGNALS:
    void currentCellChanged(int row, int col);
    void columnWidthChanged(int col);

private:
    struct Style {
        QRgb back = DefaultBackColor;
        QRgb fore = DefaultForeColor;
        bool bold = false;
        bool operator==(const Style &o) const { return back == o.back && fore == o.fore && bold == o.bold; }
    };
    // Both buffers live in the model's CellArena; a row owns its bytes until it is rewritten or
    // removed, when they count as waste until the arena is compacted.
    struct Row {
        char *cells = nullptr;      // [quint32 end offset x cellCount][UTF-8 text]; null = no cells
        quint16 *styles = nullptr;  // style index per column; null = all default
        quint16 cellCount = 0;
        quint16 styleCount = 0;
        qint32 data = 0;
        qint32 sourceRow = -1;      // >= 0: drawn from the row source (cells stays null)
        quint16 rowStyle = 0;       // the style of the cells that have none of their own
    };
    struct CellSpan {
        const char *data = nullptr;
        int size = 0;
    };
    class CellArena;

    // The bytes of a cell of `row`, stored or formatted; `view` keeps a formatted cell with its
    // row among the rows kept for cellBytes' views, else it is formatted into this thread's
    // single-cell buffer (see cellBytes).
    CellSpan cellSpan(const Row &row, int col, bool view) const;
    // Gives a drawn row its text as stored cells (the first `cols` of them).
    void storeSourceRow(Row &row, int cols);
    void storeSourceRows();
    void checkCell(int row, int col) const;
    void checkRow(int row) const;
    const Style &styleAt(int row, int col) const;
    Qt::Alignment cellAlignment(int row, int col) const;
    void changeStyle(int row, int col, const std::function<void(Style &)> &change);
    quint16 *ensureStyles(Row &row);
    quint16 styleIndex(const Style &style);
    // Packs mCellScratch into a new row buffer (trailing empty cells are not stored).
    Row packScratch();
    void releaseRow(Row &row);
    void releaseRows(std::size_t from, std::size_t to);
    void compactIfWasteful();
    void insertRow(Row &&row, int index);
    void truncateRow(Row &row, int cols);

    // Notifications, suppressed (and replaced by one reset) while redraw is off.
    bool beginStructureChange();
    void notifyCell(int row, int col);
    void notifyRows(int row1, int row2);

    std::unique_ptr<CellArena> mArena;
    std::shared_ptr<const FlexGridRowSource> mSource;
    int mSourceRows = 0;
    std::vector<Row, flexgrid_detail::LargeAllocator<Row>> mRows;
    std::vector<char> mScratch;          // reused by addItem and addRow
    std::vector<CellSpan> mCellScratch;
    int mCols = 2;
    std::vector<int> mWidths;
    std::vector<ColumnAlignment> mAlignments;
    std::vector<Style> mStyles;          // index 0 = the unpainted cell
    QHash<quint64, quint16> mStyleLookup;
    int mRow = 1;
    int mCol = 0;
    bool mRedraw = true;
    bool mResetOpen = false;
    bool mDirty = false;
};

// The view of a flex grid. Row 0 shows as the column headers; hidden columns follow the widths;
// the current cell follows the model's row and column both ways, so when the view's clicked()
// arrives the model's row and column already name the clicked cell.
class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);
    FlexGridModel *grid() const { return mModel; }

    static int twipsToPixels(int twips) { return twips / 15; }
    static int pixelsToTwips(int pixels) { return pixels * 15; }

    // The model's layout text with the widths of the captions in this view's font.
    void setFormatString(const QString &layout);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void applyColumnWidth(int col);
    void applyAllColumns();
    void followModelCell(int row, int col);

    FlexGridModel *mModel;
    bool mSyncing = false;
};
