/*
 * Holds a program's two-dimensional array of variant values with 1-based subscripts and shows it
 * in an editable table. GridArray keeps rows × cols slots: small values are stored inline, while
 * texts and other variants live on the heap. ArrayGridModel maps the view's 0-based rows and
 * columns onto the array's 1-based ones, keeps per-column caption, visibility, width, value list,
 * length limit and read-only flag, and records the row count it shows. An edit passes from the
 * delegate through setData into applyEdit, which checks and translates it, offers it to the
 * before-update handler, writes the array and emits afterColUpdate; direct changes to the array
 * reach the view only through refresh or rebind.
 */
#include "platform/ui/array_grid.h"

#include "platform/core/integer_types.h"
#include "platform/core/run_time_error.h"
#include "platform/ui/text_input.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstring>

// ---- GridArray -----------------------------------------------------------------------------

GridArray::~GridArray()
{
    // Frees each slot's heap text or variant; the vector then frees the slots themselves.
    for (Slot &slot : mSlots)
        release(slot);
}

// Frees what the slot owns and resets it to Empty, so a released slot can be released again or
// reused without a second delete; every overwrite and resize goes through here first.
void GridArray::release(Slot &slot)
{
    if (slot.kind == String)
        delete[] slot.s;
    else if (slot.kind == Other)
        delete slot.v;
    slot.kind = Empty;
    slot.length = 0;
    slot.i = 0;
}

void GridArray::redim(int rows, int cols)
{
    if (rows < 0 || cols < 0)
        throw RunTimeError(RunTimeErrorNumber::SubscriptOutOfRange, programErrorSource(),
                           QStringLiteral("Subscript out of range"));
    // Contents never survive a redim: every slot is released before the resize, and the new slots
    // start Empty.
    for (Slot &slot : mSlots)
        release(slot);
    mSlots.clear();
    // A zero dimension keeps no storage, but both counts are still recorded, so upperBound can
    // give 0 for one dimension and a positive count for the other.
    if (rows == 0 || cols == 0) {
        mRows = rows;
        mCols = cols;
        mSlots.shrink_to_fit();
        return;
    }
    // The product is taken in size_t so that large sizes such as 50000 × 50000 do not overflow
    // int.
    mSlots.resize(size_t(rows) * size_t(cols));
    mSlots.shrink_to_fit();
    mRows = rows;
    mCols = cols;
}

// Empties every cell but keeps the dimensions, unlike redim.
void GridArray::clear()
{
    for (Slot &slot : mSlots)
        release(slot);
}

// Both dimensions always start at 1; any other dimension number raises Subscript out of range.
int GridArray::lowerBound(int dimension) const
{
    if (dimension != 1 && dimension != 2)
        throw RunTimeError(RunTimeErrorNumber::SubscriptOutOfRange, programErrorSource(),
                           QStringLiteral("Subscript out of range"));
    return 1;
}

int GridArray::upperBound(int dimension) const
{
    if (dimension == 1)
        return mRows;
    if (dimension == 2)
        return mCols;
    throw RunTimeError(RunTimeErrorNumber::SubscriptOutOfRange, programErrorSource(),
                       QStringLiteral("Subscript out of range"));
}

void GridArray::check(int row, int col) const
{
    // With 3 rows, both row 0 and row 4 raise Subscript out of range.
    if (row < 1 || row > mRows || col < 1 || col > mCols)
        throw RunTimeError(RunTimeErrorNumber::SubscriptOutOfRange, programErrorSource(),
                           QStringLiteral("Subscript out of range"));
}

QVariant GridArray::read(const Slot &slot)
{
    switch (slot.kind) {
    case Empty: return {};
    case Bool: return QVariant(slot.i != 0);
    case Int: return QVariant(int(slot.i));
    case LongLong: return QVariant(qlonglong(slot.i));
    case Double: return QVariant(slot.d);
    case String:
        // An empty text slot reads back as an empty but non-null QString, which keeps it distinct
        // from a null string held as Other.
        return QVariant(slot.length ? QString(reinterpret_cast<const QChar *>(slot.s), qsizetype(slot.length))
                                    : QString(QLatin1String("")));
    case Other: return *slot.v;
    }
    return {};
}

QVariant GridArray::value(int row, int col) const
{
    check(row, col);
    return read(at(row, col));
}

bool GridArray::isEmpty(int row, int col) const
{
    check(row, col);
    return at(row, col).kind == Empty;
}

// The old content is released first, so an invalid variant simply clears the cell. Bool, int, long
// long and double are kept inline, texts as a copied UTF-16 array, and any other type (a null
// QString included) as a heap copy of the variant.
void GridArray::setValue(int row, int col, const QVariant &value)
{
    check(row, col);
    Slot &slot = at(row, col);
    release(slot);
    if (!value.isValid())
        return;
    switch (value.typeId()) {
    case QMetaType::Bool:
        slot.kind = Bool;
        slot.i = value.toBool() ? 1 : 0;
        return;
    case QMetaType::Int:
        slot.kind = Int;
        slot.i = value.toInt();
        return;
    case QMetaType::LongLong:
        slot.kind = LongLong;
        slot.i = value.toLongLong();
        return;
    case QMetaType::Double:
        slot.kind = Double;
        slot.d = value.toDouble();
        return;
    case QMetaType::QString: {
        if (value.isNull())
            break;   // a null string stays a distinct value
        const QString text = value.toString();
        slot.kind = String;
        slot.length = quint32(text.size());
        // Only a non-empty text gets an allocation; an empty one keeps a null pointer with length
        // 0, which read turns back into "".
        if (slot.length) {
            slot.s = new char16_t[slot.length];
            std::memcpy(slot.s, text.utf16(), slot.length * sizeof(char16_t));
        } else {
            slot.s = nullptr;
        }
        return;
    }
    default:
        break;
    }
    slot.kind = Other;
    slot.v = new QVariant(value);
}

namespace {
// Accepts integer and floating types, and texts that parse as numbers after trimming, first in the
// current locale and then in the C locale, so a text in either form can be read.
bool asNumber(const QVariant &v, double &out)
{
    if (isIntegerType(v.typeId())) {
        out = v.toDouble();
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        out = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        out = QLocale().toDouble(v.toString().trimmed(), &ok);
        if (!ok)
            out = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        return ok;
    }
    default:
        return false;
    }
}
} // namespace

// Searches one column downward from startRow (anything below 1 counts as 1) and returns the first
// matching row, or -1. A non-text number matches numerically, so 2 finds an int 2, a double 2.0 or
// a text "2"; any other value matches cells with the same gridValueText. Empty cells never match.
int GridArray::find(int startRow, int col, const QVariant &value) const
{
    // With no rows nothing is checked, so here even an out-of-range column gives -1 instead of
    // raising.
    if (mRows == 0)
        return -1;
    // A start row past the last row raises Subscript out of range instead of returning -1.
    check(std::max(startRow, 1), col);
    double wanted = 0;
    // A text value is compared only as text, even when it looks like a number.
    const bool numeric = value.typeId() != QMetaType::QString && asNumber(value, wanted);
    const QString wantedText = gridValueText(value);
    for (int row = std::max(startRow, 1); row <= mRows; ++row) {
        const QVariant cell = read(at(row, col));
        if (!cell.isValid())
            continue;
        if (numeric) {
            double have = 0;
            if (asNumber(cell, have) && have == wanted)
                return row;
        } else if (gridValueText(cell) == wantedText) {
            return row;
        }
    }
    return -1;
}

// ---- GridValueList -------------------------------------------------------------------------

int GridValueList::indexOfValue(const QVariant &value) const
{
    // Values of different types match when their texts agree; the first matching item wins.
    const QString text = gridValueText(value);
    for (int i = 0; i < items.size(); ++i)
        if (gridValueText(items[i].value) == text)
            return i;
    return -1;
}

int GridValueList::indexOfDisplay(const QString &text) const
{
    // Display texts must match exactly, case included; the first match wins.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].display == text)
            return i;
    return -1;
}

// ---- ArrayGridModel ------------------------------------------------------------------------

ArrayGridModel::ArrayGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void ArrayGridModel::checkColumn(int col) const
{
    // Model columns are 0-based, while the array's columns start at 1.
    if (col < 0 || col >= int(mColumns.size()))
        throw RunTimeError(RunTimeErrorNumber::SubscriptOutOfRange, programErrorSource(),
                           QStringLiteral("Subscript out of range"));
}

// Replaces every column with a new one holding only its caption, so all other settings return to
// their defaults. The reset makes views drop the old column count, and columnLayoutChanged makes
// the grid apply hidden states and widths again.
void ArrayGridModel::setColumns(const QStringList &captions)
{
    beginResetModel();
    mColumns.clear();
    for (const QString &caption : captions) {
        Column column;
        column.caption = caption;
        mColumns.push_back(std::move(column));
    }
    endResetModel();
    Q_EMIT columnLayoutChanged();
}

QString ArrayGridModel::caption(int col) const
{
    checkColumn(col);
    return mColumns[size_t(col)].caption;
}

void ArrayGridModel::setCaption(int col, const QString &caption)
{
    checkColumn(col);
    mColumns[size_t(col)].caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
}

bool ArrayGridModel::isColumnVisible(int col) const
{
    checkColumn(col);
    return mColumns[size_t(col)].visible;
}

void ArrayGridModel::setColumnVisible(int col, bool visible)
{
    checkColumn(col);
    mColumns[size_t(col)].visible = visible;
    Q_EMIT columnLayoutChanged();
}

int ArrayGridModel::columnWidth(int col) const
{
    checkColumn(col);
    return mColumns[size_t(col)].width;
}

void ArrayGridModel::setColumnWidth(int col, int twips)
{
    checkColumn(col);
    // Widths are kept in twips; applyColumns turns them into pixels.
    mColumns[size_t(col)].width = twips;
    Q_EMIT columnLayoutChanged();
}

GridValueList &ArrayGridModel::valueList(int col)
{
    checkColumn(col);
    return mColumns[size_t(col)].list;
}

const GridValueList &ArrayGridModel::valueList(int col) const
{
    checkColumn(col);
    return mColumns[size_t(col)].list;
}

int ArrayGridModel::maxLength(int col) const
{
    checkColumn(col);
    return mColumns[size_t(col)].maxLength;
}

void ArrayGridModel::setMaxLength(int col, int length)
{
    checkColumn(col);
    // A negative length becomes 0, which applyEdit treats as no limit.
    mColumns[size_t(col)].maxLength = std::max(length, 0);
}

bool ArrayGridModel::isColumnReadOnly(int col) const
{
    checkColumn(col);
    return mColumns[size_t(col)].readOnly;
}

void ArrayGridModel::setColumnReadOnly(int col, bool readOnly)
{
    checkColumn(col);
    mColumns[size_t(col)].readOnly = readOnly;
}

void ArrayGridModel::bindArray(GridArray *array)
{
    // The model keeps only the pointer; a null pointer shows no rows.
    mArray = array;
    rebind();
}

void ArrayGridModel::rebind()
{
    beginResetModel();
    // Records the array's row count as the shown row count; views rebuild everything from the
    // reset.
    mShownRows = mArray ? mArray->rowCount() : 0;
    endResetModel();
}

void ArrayGridModel::refresh()
{
    const int rows = mArray ? mArray->rowCount() : 0;
    // A changed row count needs a reset; otherwise it is enough to repaint every shown cell, and
    // nothing is signalled when there are no rows or no columns.
    if (rows != mShownRows) {
        rebind();
        return;
    }
    if (mShownRows > 0 && !mColumns.empty())
        Q_EMIT dataChanged(index(0, 0), index(mShownRows - 1, int(mColumns.size()) - 1));
}

QVariant ArrayGridModel::cellValue(int row, int col) const
{
    // The row is 1-based and the column is a 0-based model column, read from array column col + 1.
    // A cell outside the array gives an invalid variant instead of raising, so columns beyond the
    // array show blank.
    if (!mArray || row < 1 || row > mArray->rowCount() || col < 0 || col + 1 > mArray->columnCount())
        return {};
    return mArray->value(row, col + 1);
}

QString ArrayGridModel::cellText(int row, int col) const
{
    const QVariant value = cellValue(row, col);
    if (col >= 0 && col < int(mColumns.size())) {
        const GridValueList &list = mColumns[size_t(col)].list;
        // With a translating value list, a listed value shows its item's display text; unlisted
        // values and plain columns show gridValueText.
        if (list.translate && value.isValid()) {
            const int item = list.indexOfValue(value);
            if (item >= 0)
                return list.items[item].display;
        }
    }
    return gridValueText(value);
}

// Checks run in this order: text limits, value-list translation or validation, the handler, then
// the write. With items (1, "Yes") and (0, "No") and translation on, typing "No" stores 0; with
// validation, "Maybe" is refused. Any refusal returns false and leaves the cell unchanged.
bool ArrayGridModel::applyEdit(int row, int col, const QVariant &typed)
{
    if (!mArray || row < 1 || row > mArray->rowCount() || col < 0 || col + 1 > mArray->columnCount())
        return false;
    QVariant newValue = typed;
    if (typed.typeId() == QMetaType::QString) {
        const QString text = typed.toString();
        // A column beyond the model's column list has no length limit.
        const int limit = col < int(mColumns.size()) ? mColumns[size_t(col)].maxLength : 0;
        if (holdsControlCharacter(text) || (limit > 0 && text.size() > limit))
            return false;
    }
    if (col < int(mColumns.size())) {
        const GridValueList &list = mColumns[size_t(col)].list;
        if (!list.items.isEmpty() && typed.typeId() == QMetaType::QString) {
            // Only text input is matched against the list; other values are written as given.
            const int byDisplay = list.translate ? list.indexOfDisplay(typed.toString()) : -1;
            if (byDisplay >= 0)
                newValue = list.items[byDisplay].value;
            else if (list.validate && list.indexOfValue(typed) < 0)
                return false;
        }
    }
    const QVariant oldValue = mArray->value(row, col + 1);
    bool cancel = false;
    // The handler sees the cell's current value and the value about to be written, and setting
    // cancel stops the write.
    if (mBeforeColUpdate)
        mBeforeColUpdate(row, col, oldValue, newValue, cancel);
    if (cancel)
        return false;
    // The handler may have resized the array; write only when the cell still exists.
    if (row > mArray->rowCount() || col + 1 > mArray->columnCount())
        return false;
    mArray->setValue(row, col + 1, newValue);
    // A row added to the array since the last rebind is not shown yet, so no dataChanged is sent
    // for it.
    if (row <= mShownRows)
        Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, int(mColumns.size()) - 1));
    Q_EMIT afterColUpdate(row, col);
    return true;
}

int ArrayGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mShownRows;
}

int ArrayGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mColumns.size());
}

QVariant ArrayGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mShownRows || index.column() >= int(mColumns.size()))
        return {};
    // The display role gives the translated text, while the edit role gives the stored value's own
    // text, so editors start from the stored value.
    if (role == Qt::DisplayRole)
        return cellText(index.row() + 1, index.column());
    if (role == Qt::EditRole)
        return gridValueText(cellValue(index.row() + 1, index.column()));
    return {};
}

bool ArrayGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the edit role writes; applyEdit checks the column.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= mShownRows)
        return false;
    return applyEdit(index.row() + 1, index.column(), value);
}

QVariant ArrayGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < int(mColumns.size()) ? QVariant(mColumns[size_t(section)].caption) : QVariant();
    // Rows are numbered from 1, matching the array's subscripts.
    return section + 1;
}

Qt::ItemFlags ArrayGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool readOnly = index.column() < int(mColumns.size()) && mColumns[size_t(index.column())].readOnly;
    // Read-only cells stay selectable; they only lose editability.
    return readOnly ? shown : shown | Qt::ItemIsEditable;
}

// ---- view ----------------------------------------------------------------------------------

namespace {
// Edits value-list columns shown as a combo through a drop-down of their display texts; other
// columns through the ordinary line editor.
class ValueListDelegate : public QStyledItemDelegate {
public:
    ValueListDelegate(ArrayGridModel *model, QObject *parent) : QStyledItemDelegate(parent), mModel(model) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GridValueList &list = mModel->valueList(index.column());
        const int maxLength = mModel->maxLength(index.column());
        // A combo is used only for presentation 2 with listed items. It is editable only when the
        // list does not validate, so a validating column limits the choice to its items. The
        // length limit applies to both kinds of editor.
        if (list.presentation != 2 || list.items.isEmpty()) {
            QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
            if (auto *box = qobject_cast<QLineEdit *>(editor))
                limitTextInput(box, maxLength);
            return editor;
        }
        auto *combo = new QComboBox(parent);
        combo->setEditable(!list.validate);
        if (combo->lineEdit())
            limitTextInput(combo->lineEdit(), maxLength);
        // Items are added in list order, so combo index i is list item i, which setEditorData
        // relies on.
        for (const GridValueList::Item &item : list.items)
            combo->addItem(list.translate ? item.display : gridValueText(item.value));
        if (list.maxComboItems > 0)
            combo->setMaxVisibleItems(list.maxComboItems);
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!combo) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        const GridValueList &list = mModel->valueList(index.column());
        // Selects the item holding the stored value. An unlisted value goes into the text of an
        // editable combo, or leaves a fixed combo with no item selected.
        const int item = list.indexOfValue(mModel->cellValue(index.row() + 1, index.column()));
        if (item >= 0)
            combo->setCurrentIndex(item);
        else if (combo->isEditable())
            combo->setEditText(index.data(Qt::EditRole).toString());
        else
            combo->setCurrentIndex(-1);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!combo) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // Sends the shown text; applyEdit maps a display text back to its item's value.
        model->setData(index, combo->currentText(), Qt::EditRole);
    }

private:
    ArrayGridModel *mModel;
};
} // namespace

EditableArrayGrid::EditableArrayGrid(QWidget *parent) : QTableView(parent), mModel(new ArrayGridModel(this))
{
    setModel(mModel);
    setItemDelegate(new ValueListDelegate(mModel, this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // With Tab navigation off, Tab moves focus out of the grid instead of to the next cell.
    setTabKeyNavigation(false);
    connect(mModel, &ArrayGridModel::columnLayoutChanged, this, &EditableArrayGrid::applyColumns);
    connect(mModel, &QAbstractItemModel::modelReset, this, &EditableArrayGrid::applyColumns);
}

void EditableArrayGrid::applyColumns()
{
    for (int c = 0; c < mModel->columnCount(); ++c) {
        setColumnHidden(c, !mModel->isColumnVisible(c));
        // Twips become pixels at 15 per pixel, with at least 1: a width of 1440 gives 96 pixels,
        // and a width of 0 gives 1.
        setColumnWidth(c, std::max(1, mModel->columnWidth(c) / 15));
    }
}

void EditableArrayGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab and Backtab from an editor close it without opening another cell, then move focus to the
    // next or previous widget.
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

bool EditableArrayGrid::editActive() const
{
    // Both conditions are needed: the view must be editing, and an editor widget must sit on the
    // current cell.
    return state() == QAbstractItemView::EditingState && indexWidget(currentIndex()) != nullptr;
}

void EditableArrayGrid::commitEdit()
{
    if (!editActive())
        return;
    QWidget *editor = indexWidget(currentIndex());
    // The delegate writes the editor's content through setData, where applyEdit may still refuse
    // it; the editor closes either way.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

int EditableArrayGrid::currentRow() const
{
    const QModelIndex index = currentIndex();
    // This is the 1-based array row, or 0 when no cell is current.
    return index.isValid() ? index.row() + 1 : 0;
}

int EditableArrayGrid::currentColumn() const
{
    const QModelIndex index = currentIndex();
    // This is the 0-based model column, or -1 when no cell is current.
    return index.isValid() ? index.column() : -1;
}
