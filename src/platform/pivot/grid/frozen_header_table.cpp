#include "platform/pivot/grid/frozen_header_table.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace Pivot {

namespace {
constexpr int kEdgeReach = 3;   // pixels either side of a column's edge where a drag starts
constexpr int kNarrowest = 12;  // a dragged width stops here

// A member spanning many rows or columns keeps its caption at the start of the part of it in
// view, so that a member scrolled half out still shows its name.
class StickyCaptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem visible = option;
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            visible.rect = option.rect.intersected(view->viewport()->rect());
        QStyledItemDelegate::paint(painter, visible.rect.isEmpty() ? option : visible, index);
    }
};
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
    auto *part = new QTableView(this);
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
    for (QTableView *view : {static_cast<QTableView *>(this), mCorner, mColumnHeads, mRowHeads})
        view->setColumnWidth(column, width);
    if (column < mColumns)
        placeParts();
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
