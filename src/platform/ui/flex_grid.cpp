#include "platform/ui/flex_grid.h"

#include "platform/core/run_time_error.h"
#include "platform/text/regional.h"
#include "platform/text/vb_format.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace {
constexpr qint32 kInvalidIndex = 381;        // the control's "subscript out of range"
constexpr qint32 kInvalidPropertyValue = 380;
constexpr qint32 kLastNonFixedRow = 30015;

constexpr std::size_t kLargePage = std::size_t(2) << 20;

[[noreturn]] void raiseInvalidIndex()
{
    throw RunTimeError(kInvalidIndex, QStringLiteral("FlexGrid"), QStringLiteral("Subscript out of range"));
}

std::size_t roundUp(std::size_t value, std::size_t step)
{
    return (value + step - 1) / step * step;
}

quint32 readOffset(const char *base, int i)
{
    quint32 v;
    std::memcpy(&v, base + i * sizeof(quint32), sizeof v);
    return v;
}

// Bytes of a packed cell buffer of `cellCount` cells.
std::size_t packedBytes(const char *cells, quint16 cellCount)
{
    return cellCount == 0 ? 0 : cellCount * sizeof(quint32) + readOffset(cells, cellCount - 1);
}

struct CellBytes {
    const char *data = nullptr;
    int size = 0;
};

CellBytes cellOf(const char *cells, quint16 cellCount, int col)
{
    if (col >= cellCount)
        return {};
    const quint32 start = col == 0 ? 0 : readOffset(cells, col - 1);
    const quint32 end = readOffset(cells, col);
    return {cells + cellCount * sizeof(quint32) + start, int(end - start)};
}

quint64 styleKey(QRgb back, QRgb fore, bool bold)
{
    return quint64(back & 0xFFFFFF) | (quint64(fore & 0xFFFFFF) << 24) | (quint64(bold ? 1 : 0) << 48);
}
} // namespace

// ---- large buffers -------------------------------------------------------------------------

namespace flexgrid_detail {

void *allocateLarge(std::size_t bytes)
{
#if defined(Q_OS_LINUX)
    if (bytes >= kLargePage) {
        // Map one large page more than needed and cut the ends so the buffer starts on a large
        // page boundary: only whole aligned 2 MB pages can be large pages.
        const std::size_t size = roundUp(bytes, kLargePage);
        const std::size_t span = size + kLargePage;
        void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        char *raw = static_cast<char *>(mapped);
        char *aligned = reinterpret_cast<char *>(roundUp(reinterpret_cast<std::uintptr_t>(raw), kLargePage));
        if (aligned > raw)
            munmap(raw, std::size_t(aligned - raw));
        char *end = aligned + size;
        if (raw + span > end)
            munmap(end, std::size_t(raw + span - end));
        madvise(aligned, size, MADV_HUGEPAGE);
        return aligned;
    }
#endif
    void *p = std::malloc(bytes ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void freeLarge(void *data, std::size_t bytes)
{
    if (!data)
        return;
#if defined(Q_OS_LINUX)
    if (bytes >= kLargePage) {
        munmap(data, roundUp(bytes, kLargePage));
        return;
    }
#endif
    std::free(data);
}

void adviseLargePages(void *data, std::size_t bytes)
{
#if defined(Q_OS_LINUX)
    const auto begin = roundUp(reinterpret_cast<std::uintptr_t>(data), kLargePage);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / kLargePage * kLargePage;
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace flexgrid_detail

void reserveLargeText(QString &text, qsizetype length)
{
    text.reserve(length);
    flexgrid_detail::adviseLargePages(text.data(), std::size_t(text.capacity()) * sizeof(QChar));
}

// ---- drawn rows ----------------------------------------------------------------------------

void FlexGridRowText::append(QStringView text)
{
    if (text.isEmpty())
        return;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const std::size_t room = std::size_t(encoder.requiredSpace(text.size()));
    char *start = extend(room);
    char *end = encoder.appendToBuffer(start, text);
    shrink(room - std::size_t(end - start));
}

namespace {
std::atomic<quint64> gNextSourceSerial{1};

// What a thread formatted of drawn rows last. kFormattedRowsKept rows for cellBytes' views,
// taken in turn: a kept row formats only the cells asked for, each into storage that never moves
// while the row is kept (so a view stays valid however many cells of the row are read after it).
// And the last single cell formatted for a reader that copies it. A row is named by its source's
// serial and its number there, so a kept row never shows another source's text.
struct KeptRow {
    static constexpr std::size_t kChunk = 4096;
    struct Cell {
        const char *data = nullptr;
        int size = -1; // -1: not formatted yet
    };
    quint64 serial = 0;
    int row = -1;
    std::vector<Cell> cells;
    std::vector<std::unique_ptr<char[]>> chunks; // kChunk bytes each, the last one in use
    std::vector<std::unique_ptr<char[]>> large;  // a cell longer than a chunk each
    std::size_t used = 0;                        // of the last chunk

    bool holds(quint64 s, int r) const { return serial == s && row == r; }
    void reset(quint64 s, int r)
    {
        serial = s;
        row = r;
        cells.clear();
        if (chunks.size() > 1)
            chunks.resize(1);
        large.clear();
        used = 0;
    }
    // Keeps `bytes` for the rest of the row's stay here.
    const char *keep(QByteArrayView bytes)
    {
        const std::size_t size = std::size_t(bytes.size());
        if (size == 0)
            return nullptr;
        char *at = nullptr;
        if (size > kChunk) {
            large.push_back(std::make_unique<char[]>(size));
            at = large.back().get();
        } else {
            if (chunks.empty() || used + size > kChunk) {
                chunks.push_back(std::make_unique<char[]>(kChunk));
                used = 0;
            }
            at = chunks.back().get() + used;
            used += size;
        }
        std::memcpy(at, bytes.data(), size);
        return at;
    }
};
struct SingleCell {
    quint64 serial = 0;
    int row = -1;
    int col = -1;
    FlexGridRowText text;
};
struct ThreadFormattedRows {
    std::array<KeptRow, FlexGridModel::kFormattedRowsKept> kept;
    std::size_t next = 0;
    SingleCell cell;
    FlexGridRowText scratch;
};
ThreadFormattedRows &threadFormattedRows()
{
    thread_local ThreadFormattedRows rows;
    return rows;
}
} // namespace

FlexGridRowSource::FlexGridRowSource() : mSerial(gNextSourceSerial.fetch_add(1, std::memory_order_relaxed)) {}

FlexGridRowSource::~FlexGridRowSource() = default;

void FlexGridRowSource::formatCell(int row, int col, FlexGridRowText &out) const
{
    FlexGridRowText whole;
    formatRow(row, whole);
    out.append(whole.cell(col));
}

// ---- cell arena ----------------------------------------------------------------------------

// The row buffers of one grid, cut one after another from blocks: a small grid keeps to a few
// heap blocks of 16, 64 and 256 KB; past those every block is mapped with large pages (2 MB,
// 4 MB, then 8 MB each), so a month-end grid takes a few dozen large-page faults instead of tens of
// thousands of small ones.
// A buffer is never moved or freed alone: a rewritten or removed row's bytes become waste, and
// once the waste outweighs the live bytes the model compacts its rows into the same blocks from
// the start. So clearing and refilling a grid reuses the memory it already has, already touched;
// the blocks go back to the system with the model.
class FlexGridModel::CellArena {
public:
    static constexpr std::size_t kFirstBlock = std::size_t(16) << 10;
    static constexpr std::size_t kLastHeapBlock = std::size_t(256) << 10;
    static constexpr std::size_t kMaxBlock = std::size_t(8) << 20;
    static constexpr std::size_t kAlign = 4;

    CellArena() = default;
    CellArena(const CellArena &) = delete;
    CellArena &operator=(const CellArena &) = delete;
    ~CellArena()
    {
        for (const Block &b : mBlocks)
            flexgrid_detail::freeLarge(b.data, b.size);
    }

    char *allocate(std::size_t bytes)
    {
        bytes = roundUp(bytes, kAlign);
        for (; mCurrent < mBlocks.size(); ++mCurrent) {
            Block &b = mBlocks[mCurrent];
            if (b.size - b.used >= bytes)
                return take(b, bytes);
        }
        std::size_t size = kFirstBlock;
        if (!mBlocks.empty()) {
            const std::size_t last = mBlocks.back().size;
            size = last < kLastHeapBlock ? last * 4 : last < kLargePage ? kLargePage : std::min(last * 2, kMaxBlock);
        }
        size = std::max(size, roundUp(bytes, kFirstBlock));
        mBlocks.push_back({static_cast<char *>(flexgrid_detail::allocateLarge(size)), size, 0});
        mCurrent = mBlocks.size() - 1;
        return take(mBlocks.back(), bytes);
    }

    void release(std::size_t bytes)
    {
        bytes = roundUp(bytes, kAlign);
        mLive -= bytes;
        mWaste += bytes;
    }

    // Forgets every buffer: the blocks are filled again from the first.
    void rewind()
    {
        for (Block &b : mBlocks)
            b.used = 0;
        mCurrent = 0;
        mLive = 0;
        mWaste = 0;
    }

    std::size_t live() const { return mLive; }
    std::size_t waste() const { return mWaste; }
    std::size_t usedBytes() const
    {
        std::size_t total = 0;
        for (const Block &b : mBlocks)
            total += b.used;
        return total;
    }

private:
    struct Block {
        char *data;
        std::size_t size;
        std::size_t used;
    };

    char *take(Block &b, std::size_t bytes)
    {
        char *p = b.data + b.used;
        b.used += bytes;
        mLive += bytes;
        return p;
    }

    std::vector<Block> mBlocks;
    std::size_t mCurrent = 0;
    std::size_t mLive = 0;
    std::size_t mWaste = 0;
};

namespace {
// Packs `count` cells given one by one into a buffer from `allocate`; trailing empty cells are not
// stored. Returns the buffer (null without cells) and the stored cell count.
template <typename CellAt, typename Allocate>
std::pair<char *, quint16> packCells(int count, CellAt cellAt, Allocate allocate)
{
    int stored = count;
    while (stored > 0 && cellAt(stored - 1).size == 0)
        --stored;
    if (stored == 0)
        return {nullptr, 0};
    std::size_t textBytes = 0;
    for (int i = 0; i < stored; ++i)
        textBytes += std::size_t(cellAt(i).size);
    const std::size_t header = std::size_t(stored) * sizeof(quint32);
    char *base = allocate(header + textBytes);
    quint32 end = 0;
    for (int i = 0; i < stored; ++i) {
        const auto c = cellAt(i);
        if (c.size > 0)
            std::memcpy(base + header + end, c.data, std::size_t(c.size));
        end += quint32(c.size);
        std::memcpy(base + i * sizeof(quint32), &end, sizeof end);
    }
    return {base, quint16(stored)};
}
} // namespace

FlexGridModel::FlexGridModel(QObject *parent) : QAbstractTableModel(parent), mArena(std::make_unique<CellArena>())
{
    mRows.resize(2);
    mWidths.assign(size_t(mCols), DefaultColWidth);
    mAlignments.assign(size_t(mCols), ColumnAlignment::General);
    mStyles.push_back(Style{});
    mStyleLookup.insert(styleKey(DefaultBackColor, DefaultForeColor, false), 0);
}

FlexGridModel::~FlexGridModel() = default;

// ---- row storage ---------------------------------------------------------------------------

void FlexGridModel::releaseRow(Row &row)
{
    if (row.sourceRow >= 0)
        --mSourceRows;
    if (row.cells)
        mArena->release(packedBytes(row.cells, row.cellCount));
    if (row.styles)
        mArena->release(std::size_t(row.styleCount) * sizeof(quint16));
    row = Row{};
}

void FlexGridModel::releaseRows(std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        releaseRow(mRows[i]);
}

FlexGridModel::Row FlexGridModel::packScratch()
{
    Row row;
    const auto packed = packCells(
        int(mCellScratch.size()), [&](int i) { return mCellScratch[std::size_t(i)]; },
        [&](std::size_t bytes) { return mArena->allocate(bytes); });
    row.cells = packed.first;
    row.cellCount = packed.second;
    return row;
}

// Once the rewritten and removed rows' bytes outweigh the live ones, the live buffers are copied
// aside and written back from the start of the arena's blocks, in row order.
void FlexGridModel::compactIfWasteful()
{
    constexpr std::size_t kFloor = std::size_t(256) << 10;
    if (mArena->waste() < kFloor || mArena->waste() <= mArena->live())
        return;
    std::vector<char> aside;
    aside.reserve(mArena->live());
    for (const Row &r : mRows) {
        if (r.cells)
            aside.insert(aside.end(), r.cells, r.cells + packedBytes(r.cells, r.cellCount));
        if (r.styles) {
            const auto *styles = reinterpret_cast<const char *>(r.styles);
            aside.insert(aside.end(), styles, styles + std::size_t(r.styleCount) * sizeof(quint16));
        }
    }
    mArena->rewind();
    const char *from = aside.data();
    for (Row &r : mRows) {
        if (r.cells) {
            const std::size_t bytes = packedBytes(from, r.cellCount);
            r.cells = mArena->allocate(bytes);
            std::memcpy(r.cells, from, bytes);
            from += bytes;
        }
        if (r.styles) {
            const std::size_t bytes = std::size_t(r.styleCount) * sizeof(quint16);
            r.styles = reinterpret_cast<quint16 *>(mArena->allocate(bytes));
            std::memcpy(r.styles, from, bytes);
            from += bytes;
        }
    }
}

FlexGridModel::CellSpan FlexGridModel::cellSpan(const Row &row, int col, bool view) const
{
    if (row.sourceRow < 0) {
        const CellBytes c = cellOf(row.cells, row.cellCount, col);
        return {c.data, c.size};
    }
    ThreadFormattedRows &t = threadFormattedRows();
    const quint64 serial = mSource->serial();
    KeptRow *kept = nullptr;
    for (KeptRow &k : t.kept)
        if (k.holds(serial, row.sourceRow))
            kept = &k;
    if (kept && col < int(kept->cells.size()) && kept->cells[size_t(col)].size >= 0)
        return {kept->cells[size_t(col)].data, kept->cells[size_t(col)].size};
    if (!view) {
        // A single cell for a reader that copies it, formatted alone.
        SingleCell &c = t.cell;
        if (c.serial != serial || c.row != row.sourceRow || c.col != col) {
            c.serial = 0;
            c.text.clear();
            mSource->formatCell(row.sourceRow, col, c.text);
            c.text.endCell();
            c.serial = serial;
            c.row = row.sourceRow;
            c.col = col;
        }
        const QByteArrayView bytes = c.text.cell(0);
        return {bytes.data(), int(bytes.size())};
    }
    if (!kept) {
        kept = &t.kept[t.next];
        t.next = (t.next + 1) % t.kept.size();
        kept->reset(serial, row.sourceRow);
    }
    if (int(kept->cells.size()) <= col)
        kept->cells.resize(size_t(col) + 1);
    t.scratch.clear();
    mSource->formatCell(row.sourceRow, col, t.scratch);
    t.scratch.endCell();
    const QByteArrayView bytes = t.scratch.cell(0);
    KeptRow::Cell &cell = kept->cells[size_t(col)];
    cell.data = kept->keep(bytes);
    cell.size = int(bytes.size());
    return {cell.data, cell.size};
}

void FlexGridModel::storeSourceRow(Row &row, int cols)
{
    FlexGridRowText text;
    mSource->formatRow(row.sourceRow, text);
    const auto packed = packCells(
        std::min(text.cellCount(), cols),
        [&](int i) {
            const QByteArrayView c = text.cell(i);
            return CellBytes{c.data(), int(c.size())};
        },
        [&](std::size_t bytes) { return mArena->allocate(bytes); });
    row.cells = packed.first;
    row.cellCount = packed.second;
    row.sourceRow = -1;
    if (--mSourceRows == 0)
        mSource.reset();
}

void FlexGridModel::storeSourceRows()
{
    for (Row &r : mRows) {
        if (mSourceRows == 0)
            break;
        if (r.sourceRow >= 0)
            storeSourceRow(r, mCols);
    }
}

void FlexGridModel::setRowSource(std::shared_ptr<const FlexGridRowSource> source)
{
    if (source == mSource)
        return;
    storeSourceRows();
    mSource = std::move(source);
}

void FlexGridModel::addSourceRow(int sourceRow, int index)
{
    if (!mSource || sourceRow < 0 || sourceRow >= mSource->rowCount())
        raiseInvalidIndex();
    Row row;
    row.sourceRow = sourceRow;
    ++mSourceRows;
    insertRow(std::move(row), index);
}

bool FlexGridModel::isSourceRow(int row) const
{
    checkRow(row);
    return mRows[size_t(row)].sourceRow >= 0;
}

int FlexGridModel::sourceRowOf(int row) const
{
    checkRow(row);
    return mRows[size_t(row)].sourceRow;
}

void FlexGridModel::reserve(int count)
{
    if (count > 0)
        mRows.reserve(std::size_t(count));
}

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
        releaseRows(std::size_t(count), mRows.size());
        mRows.erase(mRows.begin() + count, mRows.end());
        if (mSourceRows == 0)
            mSource.reset();
        compactIfWasteful();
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
        const char *old = row.cells;
        const quint16 oldCount = row.cellCount;
        const auto packed = packCells(
            cols, [&](int i) { return cellOf(old, oldCount, i); },
            [&](std::size_t bytes) { return mArena->allocate(bytes); });
        mArena->release(packedBytes(old, oldCount));
        row.cells = packed.first;
        row.cellCount = packed.second;
    }
    if (row.styleCount > cols) {
        auto *styles = reinterpret_cast<quint16 *>(mArena->allocate(std::size_t(cols) * sizeof(quint16)));
        std::memcpy(styles, row.styles, std::size_t(cols) * sizeof(quint16));
        mArena->release(std::size_t(row.styleCount) * sizeof(quint16));
        row.styles = styles;
        row.styleCount = quint16(cols);
    }
}

void FlexGridModel::setCols(int count)
{
    if (count < 1 || count > 0xFFFF)
        throw RunTimeError(kInvalidPropertyValue, QStringLiteral("FlexGrid"), QStringLiteral("Invalid property value"));
    const int old = mCols;
    if (count == old)
        return;
    // Drawn rows take their text first, as many cells as they showed: they lose what lies
    // beyond a last column as the other rows do, and show nothing new in added columns.
    storeSourceRows();
    const bool notify = beginStructureChange();
    if (count > old) {
        // A row painted whole shows its style in its own columns only, as a row painted cell by
        // cell does.
        for (Row &r : mRows) {
            if (r.rowStyle != 0) {
                ensureStyles(r);
                r.rowStyle = 0;
            }
        }
        if (notify)
            beginInsertColumns(QModelIndex(), old, count - 1);
        mCols = count;
        mWidths.resize(size_t(count), DefaultColWidth);
        mAlignments.resize(size_t(count), ColumnAlignment::General);
        if (notify)
            endInsertColumns();
    } else {
        if (notify)
            beginRemoveColumns(QModelIndex(), count, old - 1);
        mCols = count;
        mWidths.resize(size_t(count));
        mAlignments.resize(size_t(count));
        for (Row &r : mRows)
            truncateRow(r, count);
        compactIfWasteful();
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
    const CellSpan c = cellSpan(mRows[size_t(row)], col, false);
    return c.size ? QString::fromUtf8(c.data, c.size) : QString();
}

int FlexGridModel::cellByteLength(int row, int col) const
{
    checkCell(row, col);
    return cellSpan(mRows[size_t(row)], col, false).size;
}

QByteArrayView FlexGridModel::cellBytes(int row, int col) const
{
    // checkCell, written out: a writer reads every cell of a large grid through here.
    if (Q_UNLIKELY(row < 0 || row >= rows() || col < 0 || col >= mCols))
        raiseInvalidIndex();
    const CellSpan c = cellSpan(mRows[size_t(row)], col, true);
    return QByteArrayView(c.data, c.size);
}

void FlexGridModel::appendCellText(QString &out, int row, int col) const
{
    checkCell(row, col);
    const CellSpan c = cellSpan(mRows[size_t(row)], col, false);
    appendUtf8Decoded(out, QByteArrayView(c.data, c.size));
}

void appendUtf8Decoded(QString &out, QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return;
    // Decode straight into the output: a text never needs more UTF-16 units than UTF-8 bytes.
    // Most texts are plain ASCII, widened byte by byte; the decoder takes the rest of a text from
    // its first other byte on.
    const qsizetype size = utf8.size();
    const qsizetype start = out.size();
    out.resize(start + size);
    QChar *dst = out.data() + start;
    const auto *src = reinterpret_cast<const unsigned char *>(utf8.data());
    qsizetype i = 0;
    while (i < size && src[i] < 0x80) {
        dst[i] = QChar(char16_t(src[i]));
        ++i;
    }
    if (i == size)
        return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QChar *end = decoder.appendToBuffer(dst + i, utf8.sliced(i));
    out.resize(end - out.constData());
}

void FlexGridModel::setTextMatrix(int row, int col, const QString &text)
{
    checkCell(row, col);
    Row &r = mRows[size_t(row)];
    const QByteArray utf8 = text.toUtf8();
    const CellSpan current = cellSpan(r, col, false);
    if (current.size == utf8.size()
        && (current.size == 0 || std::memcmp(current.data, utf8.constData(), size_t(utf8.size())) == 0))
        return;
    // A drawn row takes its text first; the cell is then written as in any other row.
    if (r.sourceRow >= 0)
        storeSourceRow(r, mCols);
    // The new buffer is written while the old one is still readable; the old one becomes waste.
    const char *old = r.cells;
    const quint16 oldCount = r.cellCount;
    const int count = std::max<int>(oldCount, col + 1);
    const auto packed = packCells(
        count,
        [&](int i) {
            if (i == col)
                return CellBytes{utf8.constData(), int(utf8.size())};
            return cellOf(old, oldCount, i);
        },
        [&](std::size_t bytes) { return mArena->allocate(bytes); });
    if (old)
        mArena->release(packedBytes(old, oldCount));
    r.cells = packed.first;
    r.cellCount = packed.second;
    compactIfWasteful();
    notifyCell(row, col);
}

void FlexGridModel::insertRow(Row &&row, int index)
{
    if (index < 0)
        index = rows();
    if (index < fixedRows() || index > rows()) {
        releaseRow(row);
        raiseInvalidIndex();
    }
    const bool notify = beginStructureChange();
    if (notify)
        beginInsertRows(QModelIndex(), index - 1, index - 1);
    mRows.insert(mRows.begin() + index, std::move(row));
    if (notify)
        endInsertRows();
}

void FlexGridModel::addItem(const QString &item, int index)
{
    // Encode into a reused buffer and cut at the tabs: the row's bytes cut from the arena are the
    // only memory an appended row takes besides its entry in the row table.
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
    insertRow(packScratch(), index);
}

void FlexGridModel::addRow(const QStringList &cells, int index)
{
    // All cells encoded one after another into the reused buffer, then packed in one go.
    const int n = std::min<int>(int(cells.size()), mCols);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype room = 0;
    for (int i = 0; i < n; ++i)
        room += encoder.requiredSpace(cells[i].size());
    mScratch.resize(std::size_t(room));
    mCellScratch.clear();
    char *p = mScratch.data();
    for (int i = 0; i < n; ++i) {
        char *end = encoder.appendToBuffer(p, cells[i]);
        mCellScratch.push_back({p, int(end - p)});
        p = end;
    }
    insertRow(packScratch(), index);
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
    releaseRow(mRows[size_t(index)]);
    mRows.erase(mRows.begin() + index);
    if (mSourceRows == 0)
        mSource.reset();
    compactIfWasteful();
    if (notify)
        endRemoveRows();
    // The current row stays on the line it was on: a row above it gone, it moves up with its line;
    // itself gone, the line below takes its place. A view's current cell, which its selection
    // model moved during the removal (to the line below, as it was numbered before the removal),
    // is set back on that row: the row read and the line highlighted are one.
    const int before = mRow;
    if (mRow > index)
        --mRow;
    if (mRow >= rows())
        mRow = rows() - 1;
    if (mRow != before || notify)
        Q_EMIT currentCellChanged(mRow, mCol);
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

FlexGridModel::ColumnAlignment FlexGridModel::colAlignment(int col) const
{
    if (col < 0 || col >= mCols)
        raiseInvalidIndex();
    return mAlignments[size_t(col)];
}

void FlexGridModel::setColAlignment(int col, ColumnAlignment alignment)
{
    if (col < 0 || col >= mCols)
        raiseInvalidIndex();
    if (mAlignments[size_t(col)] == alignment)
        return;
    mAlignments[size_t(col)] = alignment;
    if (mRedraw && rows() > 1)
        Q_EMIT dataChanged(index(0, col), index(rows() - 2, col), {Qt::TextAlignmentRole});
}

void FlexGridModel::setFormatString(const QString &layout, const std::function<int(const QString &)> &textWidth)
{
    const QStringList pieces = layout.split(QLatin1Char('|'));
    setCols(int(pieces.size()));
    for (int c = 0; c < int(pieces.size()); ++c) {
        QString caption = pieces.at(c);
        ColumnAlignment alignment = ColumnAlignment::General;
        if (!caption.isEmpty()) {
            switch (caption.at(0).unicode()) {
            case '<': alignment = ColumnAlignment::Left; break;
            case '>': alignment = ColumnAlignment::Right; break;
            case '^': alignment = ColumnAlignment::Center; break;
            default: break;
            }
            if (alignment != ColumnAlignment::General)
                caption.remove(0, 1);
        }
        setColAlignment(c, alignment);
        setTextMatrix(0, c, caption);
        setColWidth(c, std::max(1, textWidth ? textWidth(caption) : DefaultColWidth));
    }
}

int FlexGridModel::compareGeneric(const QString &a, const QString &b)
{
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.isEmpty() ? 0 : Regional::parseNumber(a, &aNumber);
    const double y = b.isEmpty() ? 0 : Regional::parseNumber(b, &bNumber);
    if (aNumber && bNumber)
        return x < y ? -1 : (y < x ? 1 : 0);
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded : QString::compare(a, b, Qt::CaseSensitive);
}

void FlexGridModel::sortGeneric(int col, bool ascending)
{
    if (col < 0 || col >= mCols)
        raiseInvalidIndex();
    const int count = rows() - 1;
    if (count < 2)
        return;
    // The keys once, then a merge sort of row numbers: stable, and safe with a comparison that
    // mixes numbers and texts (which need not be a strict weak order).
    std::vector<QString> keys(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r)
        keys[size_t(r)] = textMatrix(r + 1, col);
    std::vector<int> order(static_cast<size_t>(count));
    std::vector<int> scratch(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r)
        order[size_t(r)] = r;
    auto before = [&](int x, int y) {
        const int c = compareGeneric(keys[size_t(y)], keys[size_t(x)]);
        return ascending ? c > 0 : c < 0; // y after x: x goes first only when strictly before
    };
    for (int width = 1; width < count; width *= 2) {
        for (int lo = 0; lo < count; lo += 2 * width) {
            const int mid = std::min(lo + width, count);
            const int hi = std::min(lo + 2 * width, count);
            int i = lo;
            int j = mid;
            int k = lo;
            while (i < mid && j < hi)
                scratch[size_t(k++)] = before(order[size_t(j)], order[size_t(i)]) ? order[size_t(j++)] : order[size_t(i++)];
            while (i < mid)
                scratch[size_t(k++)] = order[size_t(i++)];
            while (j < hi)
                scratch[size_t(k++)] = order[size_t(j++)];
        }
        order.swap(scratch);
    }
    const bool notify = beginStructureChange();
    if (notify)
        beginResetModel();
    std::vector<Row> sorted;
    sorted.reserve(size_t(count));
    for (int r = 0; r < count; ++r)
        sorted.push_back(mRows[size_t(order[size_t(r)] + 1)]);
    for (int r = 0; r < count; ++r)
        mRows[size_t(r + 1)] = sorted[size_t(r)];
    if (notify)
        endResetModel();
}

Qt::Alignment FlexGridModel::cellAlignment(int row, int col) const
{
    switch (mAlignments[size_t(col)]) {
    case ColumnAlignment::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case ColumnAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlignment::General:
        break;
    }
    // Not through cellBytes: painting must not cut short the views a reader keeps.
    const CellSpan bytes = cellSpan(mRows[size_t(row)], col, false);
    const bool number = bytes.size > 0 && Vb::isNumeric(QString::fromUtf8(bytes.data, bytes.size));
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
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
        return mStyles[r.rowStyle];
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
        auto *styles = reinterpret_cast<quint16 *>(mArena->allocate(std::size_t(mCols) * sizeof(quint16)));
        for (int i = 0; i < mCols; ++i)
            styles[size_t(i)] = (r.styles && i < r.styleCount) ? r.styles[size_t(i)] : r.rowStyle;
        if (r.styles)
            mArena->release(std::size_t(r.styleCount) * sizeof(quint16));
        r.styles = styles;
        r.styleCount = quint16(mCols);
    }
    return r.styles;
}

void FlexGridModel::changeStyle(int row, int col, const std::function<void(Style &)> &change)
{
    Style style = styleAt(row, col);
    change(style);
    style.back |= 0xFF000000;
    style.fore |= 0xFF000000;
    const quint16 index = styleIndex(style);
    Row &r = mRows[size_t(row)];
    if (index == r.rowStyle && (!r.styles || col >= r.styleCount))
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
    const auto restyled = [&](quint16 old) {
        if (old >= remap.size())
            remap.resize(mStyles.size(), -1);
        if (remap[old] < 0) {
            Style style = mStyles[old];
            style.back = rgb;
            remap[old] = styleIndex(style);
        }
        return quint16(remap[old]);
    };
    const bool wholeRows = col1 == 0 && col2 == mCols - 1;
    for (int r = row1; r <= row2; ++r) {
        Row &row = mRows[size_t(r)];
        // A whole row of one style (a credit row of a month-end grid) keeps it once.
        if (wholeRows && !row.styles) {
            row.rowStyle = restyled(row.rowStyle);
            continue;
        }
        quint16 *styles = ensureStyles(row);
        for (int c = col1; c <= col2; ++c)
            styles[c] = restyled(styles[c]);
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
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(cellAlignment(row, index.column()));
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
    if (orientation == Qt::Horizontal && role == kDesignCaptionRole)
        return section >= 0 && section < mCols ? QVariant(textMatrix(0, section)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    // The blanks after a caption size its column; shown, they would push the caption aside
    // (out of a narrower column), so the header shows the caption alone.
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= mCols)
            return {};
        QString caption = textMatrix(0, section);
        while (caption.endsWith(QLatin1Char(' ')))
            caption.chop(1);
        return caption;
    }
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
    return qint64(mRows.capacity() * sizeof(Row)) + qint64(mArena->usedBytes());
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
    // Tab moves to the next control of the window, not from cell to cell.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(mModel, &FlexGridModel::columnWidthChanged, this, &FlexGrid::applyColumnWidth);
    connect(mModel, &QAbstractItemModel::modelReset, this, &FlexGrid::applyAllColumns);
    connect(mModel, &QAbstractItemModel::columnsInserted, this, &FlexGrid::applyAllColumns);
    connect(mModel, &FlexGridModel::currentCellChanged, this, &FlexGrid::followModelCell);
    applyAllColumns();
}

void FlexGrid::setFormatString(const QString &layout)
{
    const QFontMetrics metrics(font());
    mModel->setFormatString(layout, [&](const QString &caption) {
        return pixelsToTwips(metrics.horizontalAdvance(caption) + 8);
    });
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
