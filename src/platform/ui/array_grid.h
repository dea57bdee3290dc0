#pragma once
// The editable grid in array mode: a grid that shows and edits an in-memory two-dimensional
// array instead of a recordset.
//
// GridArray is the array: both indices 1-based, each cell a value of any type or empty. Cells are
// kept in 16-byte slots (numbers inline, text in one allocation), so large arrays stay small.
// ArrayGridModel holds the grid's columns (caption, visibility, width, value list) and shows the
// bound array: array row r is model row r - 1, array column k is grid column k - 1. It needs no
// display. EditableArrayGrid is the view, with the edit in progress and its commit.
#include "platform/text/grid_value_text.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <vector>

class GridArray {
public:
    GridArray() = default;
    ~GridArray();
    GridArray(const GridArray &) = delete;
    GridArray &operator=(const GridArray &) = delete;

    // Rows 1..rows and columns 1..cols, every cell empty (nothing is kept).
    void redim(int rows, int cols);
    // Every cell becomes empty; the bounds stay, so the rows remain writable.
    void clear();

    int rowCount() const { return mRows; }
    int columnCount() const { return mCols; }
    // Dimension 1 = rows, 2 = columns. A never-dimensioned array has no bounds: lower 1, upper 0.
    int lowerBound(int dimension) const;
    int upperBound(int dimension) const;

    // An empty cell reads as an invalid QVariant. Indices outside the bounds raise error 9.
    QVariant value(int row, int col) const;
    void setValue(int row, int col, const QVariant &value);
    bool isEmpty(int row, int col) const;

    // The first row from `startRow` whose cell in `col` equals `value` (numbers compared as
    // numbers, anything else as text); -1 when none does.
    int find(int startRow, int col, const QVariant &value) const;

private:
    enum Kind : quint8 { Empty, Bool, Int, LongLong, Double, String, Other };
    struct Slot {
        Kind kind = Empty;
        quint32 length = 0;
        union {
            qint64 i;
            double d;
            char16_t *s;
            QVariant *v;
        };
        Slot() : i(0) {}
    };
    static void release(Slot &slot);
    static QVariant read(const Slot &slot);
    void check(int row, int col) const;
    Slot &at(int row, int col) { return mSlots[size_t(row - 1) * size_t(mCols) + size_t(col - 1)]; }
    const Slot &at(int row, int col) const { return mSlots[size_t(row - 1) * size_t(mCols) + size_t(col - 1)]; }

    std::vector<Slot> mSlots;
    int mRows = 0;
    int mCols = 0;
};

// A column's list of stored values with the text shown for each, and its switches.
struct GridValueList {
    struct Item {
        QVariant value;
        QString display;
    };
    QList<Item> items;
    int presentation = 0;        // 2: a drop-down combo in the cell
    bool translate = false;      // cells show the display text of their stored value
    bool validate = false;       // an edit must be one of the listed values (or its text)
    bool cycleOnClick = false;
    int maxComboItems = 5;       // items the drop-down shows at once

    // The item whose stored value matches `value` (compared as shown text); -1 when none.
    int indexOfValue(const QVariant &value) const;
    // The item whose display text is `text`; -1 when none.
    int indexOfDisplay(const QString &text) const;
};

class ArrayGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ArrayGridModel(QObject *parent = nullptr);

    // Decides on an edit before it reaches the array: `newValue` may be changed; setting
    // `cancel` refuses the edit and the array keeps its value. Grid row = array row (1-based),
    // column = grid column (0-based).
    using BeforeColUpdate = std::function<void(int row, int col, const QVariant &oldValue, QVariant &newValue, bool &cancel)>;

    // ---- columns ---------------------------------------------------------------------------
    // Sets the grid's columns, one per caption, all visible with default width.
    void setColumns(const QStringList &captions);
    QString caption(int col) const;
    void setCaption(int col, const QString &caption);
    bool isColumnVisible(int col) const;
    void setColumnVisible(int col, bool visible);
    int columnWidth(int col) const;              // twips
    void setColumnWidth(int col, int twips);
    // The number of columns the grid's first split holds (all of them: one split).
    int splitColumnCount() const { return int(mColumns.size()); }

    GridValueList &valueList(int col);
    const GridValueList &valueList(int col) const;
    // The most characters a typed text of the column holds (0: no limit), as its database column.
    int maxLength(int col) const;
    void setMaxLength(int col, int length);
    // A read-only column shows its cells but opens no editor (code still writes its cells).
    bool isColumnReadOnly(int col) const;
    void setColumnReadOnly(int col, bool readOnly);

    // ---- the array -------------------------------------------------------------------------
    // Binds the array (not owned) and re-reads it; nullptr unbinds.
    void bindArray(GridArray *array);
    GridArray *array() const { return mArray; }
    // Re-reads the bound array's shape and contents.
    void rebind();
    // Repaints the cells; a change of the array's row count is picked up as by rebind().
    void refresh();

    int appearance() const { return mAppearance; }
    void setAppearance(int style) { mAppearance = style; }

    // The text a cell shows (array row from 1, grid column from 0); "" outside the array.
    QString cellText(int row, int col) const;
    // The stored value of a cell; invalid outside the array.
    QVariant cellValue(int row, int col) const;

    // Runs an edit as the user makes it: translated back from a display text when the column's
    // list translates, checked by the before-update handler, then written into the array.
    // Returns false when the edit was refused (the array is unchanged): a text holding a control
    // character or longer than the column's length is refused too.
    bool applyEdit(int row, int col, const QVariant &typed);
    void setBeforeColUpdate(BeforeColUpdate handler) { mBeforeColUpdate = std::move(handler); }

    // ---- Qt model --------------------------------------------------------------------------
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void afterColUpdate(int row, int col);
    void columnLayoutChanged();

private:
    struct Column {
        QString caption;
        bool visible = true;
        int width = 1500;
        int maxLength = 0;
        bool readOnly = false;
        GridValueList list;
    };
    void checkColumn(int col) const;

    std::vector<Column> mColumns;
    GridArray *mArray = nullptr;
    int mShownRows = 0;
    int mAppearance = 0;
    BeforeColUpdate mBeforeColUpdate;
};

// The view of an array grid. Cells open an editor on typing or double click; a column whose
// value list shows as a combo (presentation 2) edits through a drop-down of its display texts.
// A cell's editor takes no control character and no more than its column's length. Tab and
// Shift+Tab move to the next and previous control, not from cell to cell.
class EditableArrayGrid : public QTableView {
    Q_OBJECT
public:
    explicit EditableArrayGrid(QWidget *parent = nullptr);
    ArrayGridModel *grid() const { return mModel; }

    // True while the current cell holds an edit that has not reached the array.
    bool editActive() const;
    // Ends the edit in progress, writing its value through the model (where the before-update
    // handler may still refuse it). Nothing happens when no edit is open.
    void commitEdit();

    // Current cell: array row (1-based) and grid column (0-based); 0 / -1 when there is none.
    int currentRow() const;
    int currentColumn() const;

protected:
    // Tab in a cell editor (and Enter, which the windows turn into a Tab) ends the edit and moves
    // on to the next control of the window, as Tab does from the grid itself: it never opens the
    // next cell's editor.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void applyColumns();

    ArrayGridModel *mModel;
};
