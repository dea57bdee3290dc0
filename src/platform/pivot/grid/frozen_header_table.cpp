#include "platform/pivot/grid/frozen_header_table.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <numeric>

namespace Pivot {

namespace {
constexpr int kEdgeReach = 3;   // pixels either side of a column's edge where a drag starts
constexpr int kNarrowest = 12;  // a dragged width stops here
// The frozen columns together take at most this share of the table's width (numerator and
// denominator), so that the cells always have room to scroll in; captions beyond it are cut short.
constexpr int kFrozenShare[] = {1, 2};

// A member spanning many rows or columns keeps its caption at the start of the part of it in
// view, so that a member scrolled half out still shows its name.
class StickyCaptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem shown = option;
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget)) {
            const QRect visible = option.rect.intersected(view->viewport()->rect());
            if (!visible.isEmpty())
                shown.rect = visible;
        }
        // A cell one line high shows a caption too long for it on that line, cut short, rather
        // than the top of a second line.
        if (option.rect.height() < 2 * option.fontMetrics.lineSpacing())
            shown.features &= ~QStyleOptionViewItem::WrapText;
        QStyledItemDelegate::paint(painter, shown, index);
    }

    // A caption cut short shows whole under the mouse.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || !view)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        const QStyle *style = view->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QRect visible = option.rect.intersected(view->viewport()->rect());
        if (!shown.text.isEmpty() && shown.fontMetrics.horizontalAdvance(shown.text) > visible.width() - 2 * margin) {
            QToolTip::showText(event->globalPos(), shown.text, view->viewport(), visible);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return false;
    }
};

// A frozen part of the table. A caption spanning many cells is painted at the start of the part
// of it in view, which moves as the part scrolls: the whole part is painted again on every scroll,
// not only the strip the scroll uncovers (the rest of the part, moved on the screen as it was,
// would keep the caption where it stood).
class HeaderPart : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        viewport()->update();
    }
};

// Widths for columns that want `wanted` pixels within `room` together: the narrow ones keep
// theirs, the widest give way alike until all fit (none below `narrowest`).
std::vector<int> fittedWidths(const std::vector<int> &wanted, int room, int narrowest)
{
    if (std::accumulate(wanted.begin(), wanted.end(), 0LL) <= room)
        return wanted;
    std::vector<int> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    // The highest width `limit` such that the columns, none wider than it, fit the room.
    long long below = 0;
    int limit = narrowest;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const auto rest = static_cast<long long>(sorted.size() - i);
        const long long even = (room - below) / rest;
        if (even < sorted[i]) {
            limit = int(std::max<long long>(narrowest, even));
            break;
        }
        below += sorted[i];
    }
    std::vector<int> fitted = wanted;
    for (int &w : fitted)
        w = std::min(w, limit);
    return fitted;
}
} // namespace

FrozenHeaderTable::FrozenHeaderTable(QWidget *parent) : QTableView(parent)
{
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab moves to the next control of the window, not from cell to cell.
    setTabKeyNavigation(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    mCorner = makePart();
    mCorner->setObjectName(QStringLiteral("cornerHeads"));
    mColumnHeads = makePart();
    mColumnHeads->setObjectName(QStringLiteral("columnHeads"));
    mRowHeads = makePart();
    mRowHeads->setObjectName(QStringLiteral("rowHeads"));
    mRowHeads->setItemDelegate(new StickyCaptionDelegate(mRowHeads));
    mColumnHeads->setItemDelegate(new StickyCaptionDelegate(mColumnHeads));
    // The column headers follow the cells across, the row headers down, and the other way round
    // when a header part scrolls itself (a click on a cell it shows in part).
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, mColumnHeads->horizontalScrollBar(), &QScrollBar::setValue);
    connect(mColumnHeads->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, mRowHeads->verticalScrollBar(), &QScrollBar::setValue);
    connect(mRowHeads->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // A part's range settles after the table's: keep it at the table's place.
    connect(mColumnHeads->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { mColumnHeads->horizontalScrollBar()->setValue(horizontalScrollBar()->value()); });
    connect(mRowHeads->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { mRowHeads->verticalScrollBar()->setValue(verticalScrollBar()->value()); });
}

QTableView *FrozenHeaderTable::makePart()
{
    auto *part = new HeaderPart(this);
    part->horizontalHeader()->hide();
    part->verticalHeader()->hide();
    part->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    part->setFrameShape(QFrame::NoFrame);
    part->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    part->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    part->setFocusPolicy(Qt::NoFocus);
    part->setEditTriggers(QAbstractItemView::NoEditTriggers);
    part->setSelectionMode(QAbstractItemView::SingleSelection);
    part->setAutoScroll(false);
    part->setWordWrap(false);
    part->setContextMenuPolicy(Qt::NoContextMenu); // the table's own menu request serves
    part->viewport()->setMouseTracking(true);
    part->viewport()->installEventFilter(this);
    connect(part, &QTableView::clicked, this, &FrozenHeaderTable::headerClicked);
    connect(part, &QTableView::doubleClicked, this, &FrozenHeaderTable::headerDoubleClicked);
    return part;
}

void FrozenHeaderTable::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    for (QTableView *part : {mCorner, mColumnHeads, mRowHeads}) {
        QItemSelectionModel *own = part->selectionModel();
        part->setModel(model);
        QItemSelectionModel *created = part->selectionModel();
        part->setSelectionModel(selectionModel());
        if (created != own)
            delete created;
    }
}

void FrozenHeaderTable::setFrozen(int rows, int columns)
{
    // A row or column stays hidden through a reset of the model: those frozen until now that no
    // longer are show again, in the table and in the part that scrolls along with them.
    const int rowsBefore = std::min(mRows, model() ? model()->rowCount() : 0);
    const int columnsBefore = std::min(mColumns, model() ? model()->columnCount() : 0);
    mRows = rows;
    mColumns = columns;
    mWantedWidths.resize(size_t(std::max(0, columns)));
    for (int c = 0; c < columns; ++c)
        mWantedWidths[size_t(c)] = mCorner->columnWidth(c);
    for (int r = 0; r < std::max(rows, rowsBefore); ++r) {
        setRowHidden(r, r < rows);
        mRowHeads->setRowHidden(r, r < rows);
    }
    for (int c = 0; c < std::max(columns, columnsBefore); ++c) {
        setColumnHidden(c, c < columns);
        mColumnHeads->setColumnHidden(c, c < columns);
    }
    placeParts();
}

void FrozenHeaderTable::setColumnWidthEverywhere(int column, int width)
{
    if (column >= 0 && column < mColumns) {
        mWantedWidths[size_t(column)] = width;
        placeParts();
        return;
    }
    showColumnWidth(column, width);
}

void FrozenHeaderTable::showColumnWidth(int column, int width)
{
    for (QTableView *view : {static_cast<QTableView *>(this), mCorner, mColumnHeads, mRowHeads})
        if (view->columnWidth(column) != width)
            view->setColumnWidth(column, width);
}

int FrozenHeaderTable::frozenWidthLimit() const
{
    return std::max(0, width() - 2 * frameWidth()) * kFrozenShare[0] / kFrozenShare[1];
}

void FrozenHeaderTable::setRowHeightEverywhere(int height)
{
    for (QTableView *view : {static_cast<QTableView *>(this), mCorner, mColumnHeads, mRowHeads})
        view->verticalHeader()->setDefaultSectionSize(height);
    placeParts();
}

void FrozenHeaderTable::setWordWrapEverywhere(bool on)
{
    for (QTableView *view : {static_cast<QTableView *>(this), mCorner, mColumnHeads, mRowHeads})
        view->setWordWrap(on);
}

void FrozenHeaderTable::updateGeometries()
{
    QTableView::updateGeometries();
    placeParts();
}

void FrozenHeaderTable::placeParts()
{
    if (!mCorner)
        return;
    // The frozen columns within their share of the table's width, as wide as wanted where they fit.
    const std::vector<int> widths = fittedWidths(mWantedWidths, frozenWidthLimit(), kNarrowest);
    for (size_t c = 0; c < widths.size(); ++c)
        showColumnWidth(int(c), widths[c]);
    int top = 0;
    int left = 0;
    for (int r = 0; r < mRows; ++r)
        top += mCorner->rowHeight(r);
    for (int c = 0; c < mColumns; ++c)
        left += mCorner->columnWidth(c);
    if (viewportMargins() != QMargins(left, top, 0, 0))
        setViewportMargins(left, top, 0, 0);
    const QRect cells = viewport()->geometry();
    mCorner->setGeometry(cells.x() - left, cells.y() - top, left, top);
    mColumnHeads->setGeometry(cells.x(), cells.y() - top, cells.width(), top);
    mRowHeads->setGeometry(cells.x() - left, cells.y(), left, cells.height());
    for (QTableView *part : {mCorner, mColumnHeads, mRowHeads})
        part->setVisible(part->width() > 0 && part->height() > 0);
    mColumnHeads->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    mRowHeads->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

int FrozenHeaderTable::edgeColumn(QTableView *part, int x) const
{
    const int column = part->columnAt(x - kEdgeReach);
    if (column < 0)
        return -1;
    const int edge = part->columnViewportPosition(column) + part->columnWidth(column);
    return std::abs(edge - x) <= kEdgeReach ? column : -1;
}

bool FrozenHeaderTable::eventFilter(QObject *watched, QEvent *event)
{
    QTableView *part = nullptr;
    for (QTableView *candidate : {mCorner, mColumnHeads, mRowHeads})
        if (candidate && watched == candidate->viewport())
            part = candidate;
    if (!part)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int x = mouse->position().toPoint().x();
        if (mDragPart == part) {
            setColumnWidthEverywhere(mDragColumn, std::max(kNarrowest, mDragStartWidth + x - mDragStartX));
            return true;
        }
        part->viewport()->setCursor(edgeColumn(part, x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int x = mouse->position().toPoint().x();
        const int column = mouse->button() == Qt::LeftButton ? edgeColumn(part, x) : -1;
        if (column < 0)
            return false;
        mDragPart = part;
        mDragColumn = column;
        mDragStartX = x;
        mDragStartWidth = part->columnWidth(column);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (mDragPart == part) {
            mDragPart = nullptr;
            mDragColumn = -1;
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick:
        return mDragPart == part || edgeColumn(part, static_cast<QMouseEvent *>(event)->position().toPoint().x()) >= 0;
    default:
        return false;
    }
}

} // namespace Pivot
