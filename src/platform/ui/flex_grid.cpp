#include "platform/ui/flex_grid.h"

#include "platform/core/run_time_error.h"

#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace {
constexpr qint32 kInvalidIndex = 381;        // the control's "subscript out of range"
constexpr qint32 kInvalidPropertyValue = 380;
constexpr qint32 kLastNonFixedRow = 30015;

[[noreturn]] void raiseInvalidIndex()
{
    throw RunTimeError(kInvalidIndex, QStringLiteral("FlexGrid"), QStringLiteral("Subscript out of range"));
}

struct CellBytes {
    const char *data = nullptr;
    int size = 0;
};

quint32 readOffset(const char *base, int i)
{
    quint32 v;
    std::memcpy(&v, base + i * sizeof(quint32), sizeof v);
    return v;
}

// Builds the packed cell buffer of `count` cells given one by one; trailing empty cells are not
// stored. Returns the stored cell count.
template <typename CellAt>
quint16 packCells(QByteArray &out, int count, CellAt cellAt)
{
    int stored = count;
    while (stored > 0 && cellAt(stored - 1).size == 0)
        --stored;
    qint64 textBytes = 0;
    for (int i = 0; i < stored; ++i)
        textBytes += cellAt(i).size;
    const qsizetype header = qsizetype(stored) * qsizetype(sizeof(quint32));
    QByteArray buffer;
    if (stored > 0) {
        buffer.resize(header + textBytes);
        char *base = buffer.data();
        quint32 end = 0;
        for (int i = 0; i < stored; ++i) {
            const auto c = cellAt(i);
            if (c.size > 0)
                std::memcpy(base + header + end, c.data, size_t(c.size));
            end += quint32(c.size);
            std::memcpy(base + i * sizeof(quint32), &end, sizeof end);
        }
    }
    out = std::move(buffer);
    return quint16(stored);
}

CellBytes cellOf(const QByteArray &cells, quint16 cellCount, int col)
{
    if (col >= cellCount)
        return {};
    const char *base = cells.constData();
    const quint32 start = col == 0 ? 0 : readOffset(base, col - 1);
    const quint32 end = readOffset(base, col);
    return {base + cellCount * sizeof(quint32) + start, int(end - start)};
}

quint64 styleKey(QRgb back, QRgb fore, bool bold)
{
    return quint64(back & 0xFFFFFF) | (quint64(fore & 0xFFFFFF) << 24) | (quint64(bold ? 1 : 0) << 48);
}
} // namespace

FlexGridModel::FlexGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    mRows.resize(2);
    mWidths.assign(size_t(mCols), DefaultColWidth);
    mStyles.push_back(Style{});
    mStyleLookup.insert(styleKey(DefaultBackColor, DefaultForeColor, false), 0);
}

FlexGridModel::~FlexGridModel() = default;

// ---- notifications -------------------------------------------------------------------------

bool FlexGridModel::beginStructureChange()
{
    if (mRedraw)
        return true;
    if (!mResetOpen) {
        beginResetModel();
        mResetOpen = true;
    }
    return false;
}

void FlexGridModel::notifyCell(int row, int col)
{
    if (!mRedraw) {
        mDirty = true;
        return;
    }
    if (row == 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
    else
        Q_EMIT dataChanged(index(row - 1, col), index(row - 1, col));
}

void FlexGridModel::notifyRows(int row1, int row2)
{
    if (!mRedraw) {
        mDirty = true;
        return;
    }
    if (row1 == 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, mCols - 1);
        row1 = 1;
    }
    if (row2 >= row1)
        Q_EMIT dataChanged(index(row1 - 1, 0), index(row2 - 1, mCols - 1));
}

void FlexGridModel::setRedraw(bool on)
{
    if (on == mRedraw)
        return;
    mRedraw = on;
    if (!on)
        return;
    if (mResetOpen) {
        mResetOpen = false;
        mDirty = false;
        endResetModel();
    } else if (mDirty) {
        mDirty = false;
        notifyRows(0, rows() - 1);
    }
    Q_EMIT currentCellChanged(mRow, mCol);
}

void FlexGridModel::refresh()
{
    if (mRedraw)
        notifyRows(0, rows() - 1);
}

// ---- shape ---------------------------------------------------------------------------------

void FlexGridModel::checkRow(int row) const
{
    if (row < 0 || row >= rows())
        raiseInvalidIndex();
}

void FlexGridModel::checkCell(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= mCols)
        raiseInvalidIndex();
}

void FlexGridModel::setRows(int count)
{
    if (count < fixedRows())
        throw RunTimeError(kInvalidPropertyValue, QStringLiteral("FlexGrid"), QStringLiteral("Invalid property value"));
    const int old = rows();
    if (count == old)
        return;
    const bool notify = beginStructureChange();
    if (count > old) {
        if (notify)
            beginInsertRows(QModelIndex(), old - 1, count - 2);
        mRows.resize(size_t(count));
        if (notify)
            endInsertRows();
    } else {
        if (notify)
            beginRemoveRows(QModelIndex(), count - 1, old - 2);
        mRows.erase(mRows.begin() + count, mRows.end());
        if (notify)
            endRemoveRows();
    }
    if (mRow >= count) {
        mRow = count - 1;
        Q_EMIT currentCellChanged(mRow, mCol);
    }
}

void FlexGridModel::truncateRow(Row &row, int cols)
{
    if (row.cellCount > cols) {
        const QByteArray old = row.cells;
        const quint16 oldCount = row.cellCount;
        row.cellCount = packCells(row.cells, cols, [&](int i) { return cellOf(old, oldCount, i); });
    }
    if (row.styleCount > cols)
        row.styleCount = quint16(cols);
}

void FlexGridModel::setCols(int count)
{
    if (count < 1 || count > 0xFFFF)
        throw RunTimeError(kInvalidPropertyValue, QStringLiteral("FlexGrid"), QStringLiteral("Invalid property value"));
    const int old = mCols;
    if (count == old)
        return;
    const bool notify = beginStructureChange();
    if (count > old) {
        if (notify)
            beginInsertColumns(QModelIndex(), old, count - 1);
        mCols = count;
        mWidths.resize(size_t(count), DefaultColWidth);
        if (notify)
            endInsertColumns();
    } else {
        if (notify)
            beginRemoveColumns(QModelIndex(), count, old - 1);
        mCols = count;
        mWidths.resize(size_t(count));
        for (Row &r : mRows)
            truncateRow(r, count);
        if (notify)
            endRemoveColumns();
    }
    if (mCol >= count) {
        mCol = count - 1;
        Q_EMIT currentCellChanged(mRow, mCol);
    }
}

// ---- text ----------------------------------------------------------------------------------

QString FlexGridModel::textMatrix(int row, int col) const
{
    checkCell(row, col);
    const Row &r = mRows[size_t(row)];
    const CellBytes c = cellOf(r.cells, r.cellCount, col);
    return c.size ? QString::fromUtf8(c.data, c.size) : QString();
}

int FlexGridModel::cellByteLength(int row, int col) const
{
    checkCell(row, col);
    const Row &r = mRows[size_t(row)];
    return cellOf(r.cells, r.cellCount, col).size;
}

void FlexGridModel::appendCellText(QString &out, int row, int col) const
{
    checkCell(row, col);
    const Row &r = mRows[size_t(row)];
    const CellBytes c = cellOf(r.cells, r.cellCount, col);
    if (!c.size)
        return;
    // Decode straight into the output: a cell never needs more UTF-16 units than UTF-8 bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const qsizetype start = out.size();
    out.resize(start + c.size);
    QChar *end = decoder.appendToBuffer(out.data() + start, QByteArrayView(c.data, c.size));
    out.resize(end - out.constData());
}

void FlexGridModel::setTextMatrix(int row, int col, const QString &text)
{
    checkCell(row, col);
    Row &r = mRows[size_t(row)];
    const QByteArray utf8 = text.toUtf8();
    const CellBytes current = cellOf(r.cells, r.cellCount, col);
    if (current.size == utf8.size() && std::memcmp(current.data, utf8.constData(), size_t(utf8.size())) == 0)
        return;
    const QByteArray old = r.cells;
    const quint16 oldCount = r.cellCount;
    const int count = std::max<int>(oldCount, col + 1);
    r.cellCount = packCells(r.cells, count, [&](int i) {
        if (i == col)
            return CellBytes{utf8.constData(), int(utf8.size())};
        return cellOf(old, oldCount, i);
    });
    notifyCell(row, col);
}

FlexGridModel::Row FlexGridModel::makeRow(const QList<QByteArray> &cells)
{
    Row r;
    r.cellCount = packCells(r.cells, int(cells.size()), [&](int i) {
        return CellBytes{cells[i].constData(), int(cells[i].size())};
    });
    return r;
}

void FlexGridModel::insertRow(Row &&row, int index)
{
    if (index < 0)
        index = rows();
    if (index < fixedRows() || index > rows())
        raiseInvalidIndex();
    const bool notify = beginStructureChange();
    if (notify)
        beginInsertRows(QModelIndex(), index - 1, index - 1);
    mRows.insert(mRows.begin() + index, std::move(row));
    if (notify)
        endInsertRows();
}

void FlexGridModel::addItem(const QString &item, int index)
{
    // Encode into a reused buffer and cut at the tabs: the row's own buffer is the only
    // allocation an appended row costs.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    mScratch.resize(size_t(encoder.requiredSpace(item.size())));
    const char *begin = mScratch.data();
    const char *end = encoder.appendToBuffer(mScratch.data(), item);
    mCellScratch.clear();
    const char *p = begin;
    while (int(mCellScratch.size()) < mCols) {
        const void *tab = std::memchr(p, '\t', size_t(end - p));
        if (!tab) {
            mCellScratch.push_back({p, int(end - p)});
            break;
        }
        const char *t = static_cast<const char *>(tab);
        mCellScratch.push_back({p, int(t - p)});
        p = t + 1;
    }
    Row row;
    row.cellCount = packCells(row.cells, int(mCellScratch.size()), [&](int i) { return mCellScratch[size_t(i)]; });
    insertRow(std::move(row), index);
}

void FlexGridModel::addRow(const QStringList &cells, int index)
{
    QList<QByteArray> bytes;
    const int n = std::min<int>(int(cells.size()), mCols);
    bytes.reserve(n);
    for (int i = 0; i < n; ++i)
        bytes.append(cells[i].toUtf8());
    insertRow(makeRow(bytes), index);
}

void FlexGridModel::removeItem(int index)
{
    if (index < fixedRows() || index >= rows())
        raiseInvalidIndex();
    if (rows() <= fixedRows() + 1)
        throw RunTimeError(kLastNonFixedRow, QStringLiteral("FlexGrid"), QStringLiteral("Cannot remove last non-fixed row"));
    const bool notify = beginStructureChange();
    if (notify)
        beginRemoveRows(QModelIndex(), index - 1, index - 1);
    mRows.erase(mRows.begin() + index);
    if (notify)
        endRemoveRows();
    if (mRow >= rows()) {
        mRow = rows() - 1;
        Q_EMIT currentCellChanged(mRow, mCol);
    }
}

// ---- columns -------------------------------------------------------------------------------

int FlexGridModel::colWidth(int col) const
{
    if (col < 0 || col >= mCols)
        raiseInvalidIndex();
    return mWidths[size_t(col)];
}

void FlexGridModel::setColWidth(int col, int width)
{
    if (col < 0 || col >= mCols)
        raiseInvalidIndex();
    if (width == -1)
        width = DefaultColWidth;
    if (mWidths[size_t(col)] == width)
        return;
    mWidths[size_t(col)] = width;
    Q_EMIT columnWidthChanged(col);
}

// ---- current cell --------------------------------------------------------------------------

void FlexGridModel::setRow(int row)
{
    checkRow(row);
    if (row == mRow)
        return;
    mRow = row;
    Q_EMIT currentCellChanged(mRow, mCol);
}

void FlexGridModel::setCol(int col)
{
    if (col < 0 || col >= mCols)
        raiseInvalidIndex();
    if (col == mCol)
        return;
    mCol = col;
    Q_EMIT currentCellChanged(mRow, mCol);
}

// ---- formatting ----------------------------------------------------------------------------

const FlexGridModel::Style &FlexGridModel::styleAt(int row, int col) const
{
    checkCell(row, col);
    const Row &r = mRows[size_t(row)];
    if (!r.styles || col >= r.styleCount)
        return mStyles[0];
    return mStyles[r.styles[size_t(col)]];
}

quint16 FlexGridModel::styleIndex(const Style &style)
{
    const quint64 key = styleKey(style.back, style.fore, style.bold);
    const auto found = mStyleLookup.constFind(key);
    if (found != mStyleLookup.constEnd())
        return found.value();
    if (mStyles.size() >= 0xFFFF)
        throw RunTimeError(kInvalidPropertyValue, QStringLiteral("FlexGrid"), QStringLiteral("Too many cell formats"));
    const auto index = quint16(mStyles.size());
    mStyles.push_back(style);
    mStyleLookup.insert(key, index);
    return index;
}

quint16 *FlexGridModel::ensureStyles(Row &r)
{
    if (!r.styles || r.styleCount < mCols) {
        auto styles = std::make_unique<quint16[]>(size_t(mCols));
        for (int i = 0; i < mCols; ++i)
            styles[size_t(i)] = (r.styles && i < r.styleCount) ? r.styles[size_t(i)] : 0;
        r.styles = std::move(styles);
        r.styleCount = quint16(mCols);
    }
    return r.styles.get();
}

void FlexGridModel::changeStyle(int row, int col, const std::function<void(Style &)> &change)
{
    Style style = styleAt(row, col);
    change(style);
    style.back |= 0xFF000000;
    style.fore |= 0xFF000000;
    const quint16 index = styleIndex(style);
    Row &r = mRows[size_t(row)];
    if (index == 0 && (!r.styles || col >= r.styleCount))
        return;
    ensureStyles(r)[col] = index;
}

QColor FlexGridModel::backColor(int row, int col) const
{
    return QColor::fromRgb(styleAt(row, col).back);
}

void FlexGridModel::setBackColor(int row, int col, const QColor &color)
{
    const QRgb rgb = color.rgb();
    changeStyle(row, col, [rgb](Style &s) { s.back = rgb; });
    notifyCell(row, col);
}

QColor FlexGridModel::foreColor(int row, int col) const
{
    return QColor::fromRgb(styleAt(row, col).fore);
}

void FlexGridModel::setForeColor(int row, int col, const QColor &color)
{
    const QRgb rgb = color.rgb();
    changeStyle(row, col, [rgb](Style &s) { s.fore = rgb; });
    notifyCell(row, col);
}

bool FlexGridModel::fontBold(int row, int col) const
{
    return styleAt(row, col).bold;
}

void FlexGridModel::setFontBold(int row, int col, bool bold)
{
    changeStyle(row, col, [bold](Style &s) { s.bold = bold; });
    notifyCell(row, col);
}

void FlexGridModel::fillBackColor(int row1, int col1, int row2, int col2, const QColor &color)
{
    checkCell(row1, col1);
    checkCell(row2, col2);
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    const QRgb rgb = color.rgb() | 0xFF000000;
    // Each former style maps to one new style: look it up once per call, not once per cell.
    std::vector<int> remap(mStyles.size(), -1);
    for (int r = row1; r <= row2; ++r) {
        quint16 *styles = ensureStyles(mRows[size_t(r)]);
        for (int c = col1; c <= col2; ++c) {
            const quint16 old = styles[c];
            if (old >= remap.size())
                remap.resize(mStyles.size(), -1);
            if (remap[old] < 0) {
                Style style = mStyles[old];
                style.back = rgb;
                remap[old] = styleIndex(style);
            }
            styles[c] = quint16(remap[old]);
        }
    }
    notifyRows(row1, row2);
}

// ---- per-row data --------------------------------------------------------------------------

qint32 FlexGridModel::rowData(int row) const
{
    checkRow(row);
    return mRows[size_t(row)].data;
}

void FlexGridModel::setRowData(int row, qint32 value)
{
    checkRow(row);
    mRows[size_t(row)].data = value;
}

// ---- Qt model ------------------------------------------------------------------------------

int FlexGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows() - 1;
}

int FlexGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mCols;
}

QVariant FlexGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() + 1 >= rows() || index.column() >= mCols)
        return {};
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return textMatrix(row, index.column());
    case Qt::BackgroundRole: {
        const Style &s = styleAt(row, index.column());
        return s.back == DefaultBackColor ? QVariant() : QVariant(QBrush(QColor::fromRgb(s.back)));
    }
    case Qt::ForegroundRole: {
        const Style &s = styleAt(row, index.column());
        return s.fore == DefaultForeColor ? QVariant() : QVariant(QBrush(QColor::fromRgb(s.fore)));
    }
    case Qt::FontRole: {
        if (!styleAt(row, index.column()).bold)
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return {};
    }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < mCols ? QVariant(textMatrix(0, section)) : QVariant();
    return section + 1;
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

qint64 FlexGridModel::storageBytes() const
{
    qint64 total = qint64(mRows.capacity() * sizeof(Row));
    for (const Row &r : mRows) {
        total += r.cells.capacity();
        if (r.styles)
            total += qint64(r.styleCount) * qint64(sizeof(quint16));
    }
    return total;
}

// ---- view ----------------------------------------------------------------------------------

FlexGrid::FlexGrid(QWidget *parent) : QTableView(parent), mModel(new FlexGridModel(this))
{
    setModel(mModel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(mModel, &FlexGridModel::columnWidthChanged, this, &FlexGrid::applyColumnWidth);
    connect(mModel, &QAbstractItemModel::modelReset, this, &FlexGrid::applyAllColumns);
    connect(mModel, &QAbstractItemModel::columnsInserted, this, &FlexGrid::applyAllColumns);
    connect(mModel, &FlexGridModel::currentCellChanged, this, &FlexGrid::followModelCell);
    applyAllColumns();
}

void FlexGrid::applyColumnWidth(int col)
{
    const int width = mModel->colWidth(col);
    if (width < 1) {
        setColumnHidden(col, true);
    } else {
        setColumnHidden(col, false);
        setColumnWidth(col, std::max(1, twipsToPixels(width)));
    }
}

void FlexGrid::applyAllColumns()
{
    for (int c = 0; c < mModel->cols(); ++c)
        applyColumnWidth(c);
}

void FlexGrid::followModelCell(int row, int col)
{
    // With redraw off the view follows once, when redraw is switched on again.
    if (mSyncing || !selectionModel() || !mModel->redraw())
        return;
    mSyncing = true;
    if (row >= 1)
        selectionModel()->setCurrentIndex(mModel->index(row - 1, col), QItemSelectionModel::NoUpdate);
    mSyncing = false;
}

void FlexGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (mSyncing) {
        // The model moved the current cell from code: repaint, but do not scroll the view.
        viewport()->update();
        return;
    }
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    mSyncing = true;
    mModel->setRow(current.row() + 1);
    mModel->setCol(current.column());
    mSyncing = false;
}
