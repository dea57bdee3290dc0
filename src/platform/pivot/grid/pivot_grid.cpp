/*
 * Shows a pivot Cube as an interactive grid. PivotTableModel flattens the cube into one table
 * whose first headerRows rows and headerColumns columns hold member and fact captions, with the
 * rest holding formatted cells. DimensionArea lists show the dimensions in filter, column and row
 * placements and turn drags between them into dimensionDropped. PivotGrid sets these above a
 * FrozenHeaderTable, and each change it makes to the cube is followed by refresh(), which reloads
 * the model, refreezes headers, rebuilds spans, widths and areas, and restores the active cell.
 * mFilling keeps those programmatic changes from being taken as the user's.
 */
#include "platform/pivot/grid/pivot_grid.h"

#include "platform/pivot/grid/column_widths.h"
#include "platform/pivot/grid/frozen_header_table.h"
#include "platform/pivot/laid_out_grid.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>
#include <QVBoxLayout>

namespace Pivot {

namespace {

// Prefixed to the caption of a member that has children: the first when it is expanded, the second
// when it is collapsed.
const QString kOpenMark = QStringLiteral("− ");
const QString kClosedMark = QStringLiteral("+ ");
// Room around a cell's text: the view's margins on both sides and the grid line.
constexpr int kCellPadding = 12;

QColor colourOf(quint32 windowsColour)
{
    // The ff high byte gives an opaque alpha to the RGB value rgbFromWindowsColour returns.
    return QColor::fromRgb(QRgb(0xff000000u | rgbFromWindowsColour(windowsColour)));
}

} // namespace

// ---- the model -------------------------------------------------------------------------------------

void PivotTableModel::setCube(const Cube *cube)
{
    // Only swaps the cube, so the header counts keep their old values until reload() recomputes
    // them.
    beginResetModel();
    mCube = cube;
    endResetModel();
}

void PivotTableModel::reload()
{
    beginResetModel();
    if (mCube) {
        // One header row per column dimension plus the fact caption row, so two column dimensions
        // give three header rows. Row headers keep at least one column even with no row dimension.
        mHeaderRows = int(mCube->axisDimensions(Axis::Columns).size()) + 1;
        mHeaderColumns = std::max(1, int(mCube->axisDimensions(Axis::Rows).size()));
    }
    endResetModel();
}

int PivotTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !mCube || !mCube->isOpen())
        return 0;
    return mHeaderRows + mCube->rowCount();
}

int PivotTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !mCube || !mCube->isOpen())
        return 0;
    return mHeaderColumns + mCube->columnCount();
}

QString PivotTableModel::headerText(const QModelIndex &index) const
{
    const int r = index.row();
    const int c = index.column();
    if (r < mHeaderRows && c < mHeaderColumns)
        return QString();
    const bool columnHeader = r < mHeaderRows;
    const Axis axis = columnHeader ? Axis::Columns : Axis::Rows;
    // Model coordinates become an axis position and a level: with two header columns, a column
    // header at row 1, column 5 is column position 3 at level 1.
    const int position = columnHeader ? c - mHeaderColumns : r - mHeaderRows;
    const int level = columnHeader ? r : c;
    if (columnHeader && level == mHeaderRows - 1) {
        const Fact &f = mCube->fact(mCube->columnPosition(position).fact);
        return f.caption.isEmpty() ? f.name : f.caption;
    }
    const Cube::Position &p = columnHeader ? mCube->columnPosition(position) : mCube->rowPosition(position);
    QString text = mCube->caption(axis, position, level);
    // The mark shows only on a position's deepest level, and only where that member can expand.
    if (p.kind == Cube::PositionKind::Member && level == p.depth - 1 && mCube->hasChildren(axis, position))
        text = (mCube->isExpanded(axis, position) ? kOpenMark : kClosedMark) + text;
    return text;
}

QVariant PivotTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !mCube)
        return QVariant();
    const bool header = index.row() < mHeaderRows || index.column() < mHeaderColumns;
    if (header) {
        switch (role) {
        case Qt::DisplayRole:
            return headerText(index);
        case Qt::BackgroundRole:
            return QApplication::palette().button();
        case Qt::TextAlignmentRole:
            return int(Qt::AlignLeft | Qt::AlignTop); // a member spanning many rows shows at its start
        default:
            return QVariant();
        }
    }
    const int row = index.row() - mHeaderRows;
    const int column = index.column() - mHeaderColumns;
    const int factIndex = mCube->columnPosition(column).fact;
    switch (role) {
    case Qt::DisplayRole:
        return mCube->cellText(row, column);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        const Fact &f = mCube->fact(factIndex);
        return f.hasColour ? QVariant(colourOf(f.colour)) : QVariant();
    }
    case Qt::FontRole: {
        // Bold for a bold fact or a total on either axis. contentColumnWidths measures values by
        // this same rule, so the two must change together.
        const bool total = mCube->rowPosition(row).kind != Cube::PositionKind::Member
                           || mCube->columnPosition(column).kind != Cube::PositionKind::Member;
        if (!mCube->fact(factIndex).bold && !total)
            return QVariant();
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return QVariant();
    }
}

// ---- the dimension areas ------------------------------------------------------------------------------

DimensionArea::DimensionArea(Placement placement, QWidget *parent) : QListWidget(parent), mPlacement(placement)
{
    // One horizontal line of captions that are dragged out and dropped in as moves. Only the
    // dimension's name travels, under this area's MIME type.
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setSpacing(1);
    // One line of captions, whatever the area holds; captions beyond the area's width are reached
    // by its scroll bar, which takes its own height under the line only while it is needed.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    fitHeight();
}

void DimensionArea::fitHeight()
{
    const QScrollBar *bar = horizontalScrollBar();
    // A line is the font's height plus 6 pixels, and the horizontal bar's height is added only
    // while its range is not empty.
    const int line = QFontMetrics(font()).height() + 6;
    const int height = line + (bar->maximum() > bar->minimum() ? bar->sizeHint().height() : 0);
    // The height is set only when it changes, so the re-layout from updateGeometries does not set
    // the same height again and again.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

void DimensionArea::updateGeometries()
{
    QListWidget::updateGeometries();
    // The scroll range is settled only after the base layout, so the height is fitted here.
    fitHeight();
}

void DimensionArea::wheelEvent(QWheelEvent *event)
{
    // The line scrolls sideways under the ordinary wheel too.
    QScrollBar *bar = horizontalScrollBar();
    if (bar->maximum() > bar->minimum() && event->angleDelta().x() == 0 && event->angleDelta().y() != 0) {
        // A vertical turn moves the line by a quarter of its angle: a 120-unit notch scrolls 30
        // pixels, and a downward turn moves it right.
        bar->setValue(bar->value() - event->angleDelta().y() / 4);
        event->accept();
        return;
    }
    QListWidget::wheelEvent(event);
}

void DimensionArea::startDrag(Qt::DropActions)
{
    QListWidgetItem *item = currentItem();
    if (!item)
        return;
    auto *mime = new QMimeData;
    // The area's items are not removed here, because the refresh after the drop rebuilds every
    // area.
    mime->setData(mimeType(), item->text().toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void DimensionArea::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying this area's MIME type are accepted, so other drops never reach
    // dropEvent.
    if (event->mimeData()->hasFormat(mimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DimensionArea::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(mimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DimensionArea::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(mimeType())) {
        event->ignore();
        return;
    }
    const QString name = QString::fromUtf8(event->mimeData()->data(mimeType()));
    const QListWidgetItem *target = itemAt(event->position().toPoint());
    // The row of the caption under the drop point, or -1 when the drop falls past the captions.
    const int position = target ? row(target) : -1;
    event->acceptProposedAction();
    // The area dropped on is the new placement, and the cube is changed by the signal's receiver.
    Q_EMIT dimensionDropped(name, mPlacement, position);
}

// ---- the grid ------------------------------------------------------------------------------------------

PivotGrid::PivotGrid(QWidget *parent)
    : QWidget(parent), mCube(std::make_unique<Cube>()), mTextWidths(std::make_unique<TextWidths>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mTitle = new QLabel(this);
    mTitle->setObjectName(QStringLiteral("pivotTitle"));
    mTitle->hide();
    mHeader = new QLabel(this);
    mHeader->setObjectName(QStringLiteral("pivotHeader"));
    mHeader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mHeader->hide();
    // The header's lines to the left of the title, on one band.
    auto *band = new QHBoxLayout;
    band->setSpacing(8);
    // The header keeps its own width at the band's top while the title takes the rest of the line.
    band->addWidget(mHeader, 0, Qt::AlignTop);
    band->addWidget(mTitle, 1);
    layout->addLayout(band);

    mFilterArea = new DimensionArea(Placement::Filter, this);
    mFilterArea->setObjectName(QStringLiteral("filterArea"));
    mColumnArea = new DimensionArea(Placement::Columns, this);
    mColumnArea->setObjectName(QStringLiteral("columnArea"));
    mRowArea = new DimensionArea(Placement::Rows, this);
    mRowArea->setObjectName(QStringLiteral("rowArea"));
    // The three areas side by side on one line, leaving the height to the cells.
    mAreas = new QHBoxLayout;
    mAreas->setSpacing(2);
    mAreas->addWidget(mFilterArea, 1);
    mAreas->addWidget(mColumnArea, 1);
    mAreas->addWidget(mRowArea, 1);
    layout->addLayout(mAreas);
    for (DimensionArea *area : {mFilterArea, mColumnArea, mRowArea})
        connect(area, &DimensionArea::dimensionDropped, this, &PivotGrid::dropDimension);
    // A click on a filter caption lists its members; a second click on it closes the list.
    connect(mFilterArea, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // A click on the dimension already listed closes the list, and a click on another one
        // refills it for that dimension.
        if (!mMemberFrame->isHidden() && item->text() == mMemberListDimension)
            closeMemberList();
        else
            showMemberList(item->text());
    });

    mMemberFrame = new QFrame(this);
    mMemberFrame->setObjectName(QStringLiteral("memberFrame"));
    mMemberFrame->setFrameShape(QFrame::StyledPanel);
    auto *memberLayout = new QHBoxLayout(mMemberFrame);
    memberLayout->setContentsMargins(2, 2, 2, 2);
    mMemberList = new QListWidget(mMemberFrame);
    mMemberList->setObjectName(QStringLiteral("memberList"));
    mMemberList->setMaximumHeight(140);
    memberLayout->addWidget(mMemberList);
    // The list gives its room back to the cells when closed.
    mMemberClose = new QToolButton(mMemberFrame);
    mMemberClose->setObjectName(QStringLiteral("memberListClose"));
    mMemberClose->setText(QStringLiteral("X"));
    mMemberClose->setToolTip(QStringLiteral("Fechar a lista"));
    memberLayout->addWidget(mMemberClose, 0, Qt::AlignTop);
    connect(mMemberClose, &QToolButton::clicked, this, &PivotGrid::closeMemberList);
    mMemberFrame->hide();
    layout->addWidget(mMemberFrame);
    connect(mMemberList, &QListWidget::itemChanged, this, [this] {
        // itemChanged also fires while showMemberList sets the ticks, and mFilling keeps those
        // ticks from being applied as filters.
        if (!mFilling)
            applyMemberTicks();
    });

    mTable = new FrozenHeaderTable(this);
    mTable->setObjectName(QStringLiteral("pivotTable"));
    mModel = new PivotTableModel(this);
    mModel->setCube(mCube.get());
    mTable->setModel(mModel);
    mTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height, the font's height plus 3 pixels, in the table and all its frozen parts.
    mTable->setRowHeightEverywhere(QFontMetrics(font()).height() + 3);
    mTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->setWordWrap(false);
    mTable->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(mTable, 1);

    connect(mTable, &QTableView::clicked, this, &PivotGrid::onClicked);
    connect(mTable, &QTableView::doubleClicked, this, &PivotGrid::onDoubleClicked);
    connect(mTable, &FrozenHeaderTable::headerClicked, this, &PivotGrid::onClicked);
    connect(mTable, &FrozenHeaderTable::headerDoubleClicked, this, &PivotGrid::onDoubleClicked);
    connect(mTable, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right click makes the cell under it current before the menu request, so receivers can
        // read activeRow and activeColumn. Outside any cell the current cell stays as it was.
        const QModelIndex index = mTable->indexAt(pos);
        if (index.isValid())
            mTable->setCurrentIndex(index);
        Q_EMIT contextMenuRequested(mTable->viewport()->mapToGlobal(pos));
    });
    connect(mTable->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Nothing is emitted while refreshing or for header cells, since refresh reports the
        // active cell itself once at its end.
        if (!mFilling && activeRow() >= 0)
            Q_EMIT activeCellChanged(activeRow(), activeColumn());
    });
}

PivotGrid::~PivotGrid() = default;

QTableView *PivotGrid::table() const
{
    return mTable;
}

void PivotGrid::resetCube()
{
    // The model is pointed at the fresh empty cube before the refresh reads it.
    mCube = std::make_unique<Cube>();
    mModel->setCube(mCube.get());
    refresh();
}

DimensionArea *PivotGrid::area(Placement placement) const
{
    switch (placement) {
    case Placement::Rows: return mRowArea;
    case Placement::Columns: return mColumnArea;
    default: return mFilterArea;
    }
}

void PivotGrid::refresh()
{
    mFilling = true;
    // The active cell keeps its place in the grid (the last row or column when the grid shrank).
    int row = activeRow();
    // Both values are read before reload resets the model and loses the current index. A header
    // cell gives -1, which stays -1.
    int column = activeColumn();
    mModel->reload();
    // Freezing is redone after each reload, because the header counts may have changed with the
    // dimensions placed.
    mTable->setFrozen(mModel->headerRows(), mModel->headerColumns());
    if (mCube->isOpen()) {
        // For example, active row 10 in a grid now of 4 rows becomes row 3.
        row = std::min(row, mCube->rowCount() - 1);
        column = std::min(column, mCube->columnCount() - 1);
        // One layout of the cube serves both the spans and the column widths.
        const LaidOutGrid laidOut(*mCube);
        rebuildSpans(&laidOut);
        fitColumns(laidOut);
    } else {
        rebuildSpans(nullptr);
    }
    rebuildAreas();
    const GridSettings &s = mCube->settings();
    mTitle->setVisible(!s.title.isEmpty());
    mTitle->setText(s.title);
    if (s.titleFontSize > 0) {
        QFont f = mTitle->font();
        f.setPointSize(s.titleFontSize);
        mTitle->setFont(f);
    }
    // An alignment of 2 centres the title, and any other value left-aligns it.
    mTitle->setAlignment(s.titleAlignment == 2 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    mHeader->setVisible(!s.header.isEmpty());
    mHeader->setText(QString(s.header).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    mTable->setWordWrapEverywhere(s.wordWrap);
    // The active cell comes back only where the clamped position still lies in the grid.
    if (mCube->isOpen() && row >= 0 && row < mCube->rowCount() && column >= 0 && column < mCube->columnCount())
        mTable->setCurrentIndex(viewIndex(row, column));
    mFilling = false;
    // An open list is filled again, so its ticks and members follow the refreshed cube; mFilling
    // was cleared first because showMemberList manages it itself.
    if (!mMemberListDimension.isEmpty() && mMemberFrame->isVisible())
        showMemberList(mMemberListDimension);
    // The cell in the same place may now show another fact: whoever follows the active cell hears
    // of it after every refresh.
    if (activeRow() >= 0)
        Q_EMIT activeCellChanged(activeRow(), activeColumn());
}

void PivotGrid::rebuildAreas()
{
    for (DimensionArea *area : {mFilterArea, mColumnArea, mRowArea}) {
        area->clear();
        // Each area's share of the line follows the width its captions need; an area narrower
        // than that scrolls. It keeps room for its widest caption while the grid has it.
        int width = 2 * area->frameWidth() + 8;
        int widest = 0;
        for (int d : mCube->dimensionsIn(area->placement())) {
            auto *item = new QListWidgetItem(mCube->dimension(d).name, area);
            if (mCube->dimension(d).filtered) {
                QFont f = item->font();
                f.setItalic(true);
                item->setFont(f);
            }
            // Each caption adds its text width plus 12. With a 1-pixel frame, captions of 50 and
            // 80 pixels give a stretch of 164 and a minimum width of 102.
            const int caption = QFontMetrics(item->font()).horizontalAdvance(item->text()) + 12;
            width += caption;
            widest = std::max(widest, caption);
        }
        // The minimum is capped at 200 pixels, so one long caption cannot crowd out the other
        // areas.
        area->setMinimumWidth(std::min(2 * area->frameWidth() + 8 + widest, 200));
        // A floor of 60 keeps an empty area a share of the line.
        mAreas->setStretchFactor(area, std::max(width, 60));
    }
}

void PivotGrid::rebuildSpans(const LaidOutGrid *laidOut)
{
    // Member headers span in the frozen parts that show them: row members down the row headers,
    // column members across the column headers.
    QTableView *rowHeads = mTable->rowHeads();
    QTableView *columnHeads = mTable->columnHeads();
    // Old spans are cleared first, because positions and levels shift with every refresh.
    rowHeads->clearSpans();
    columnHeads->clearSpans();
    if (!laidOut)
        return;
    const int headerRows = mModel->headerRows();
    const int headerColumns = mModel->headerColumns();
    // The deepest row level and the fact row never span. Spans are set in model coordinates, past
    // the header rows or columns.
    for (int level = 0; level < headerColumns - 1; ++level)
        for (int p = 0; p < mCube->rowCount(); ++p)
            if (const int length = laidOut->span(Axis::Rows, p, level); length > 1)
                rowHeads->setSpan(headerRows + p, level, length, 1);
    for (int level = 0; level < headerRows - 1; ++level)
        for (int p = 0; p < mCube->columnCount(); ++p)
            if (const int length = laidOut->span(Axis::Columns, p, level); length > 1)
                columnHeads->setSpan(level, headerColumns + p, 1, length);
}

void PivotGrid::fitColumns(const LaidOutGrid &laidOut)
{
    // The same font keeps the widths measured in earlier refreshes.
    mTextWidths->setFont(mTable->font());
    const std::vector<int> widths = contentColumnWidths(*mModel, laidOut, *mTextWidths, kCellPadding);
    // Frozen header columns take these as wanted widths and may show narrower, while the other
    // columns take them as they are.
    for (size_t c = 0; c < widths.size(); ++c)
        mTable->setColumnWidthEverywhere(int(c), widths[c]);
}

int PivotGrid::activeRow() const
{
    const QModelIndex index = mTable->currentIndex();
    if (!index.isValid() || index.row() < mModel->headerRows() || index.column() < mModel->headerColumns())
        return -1;
    return index.row() - mModel->headerRows();
}

int PivotGrid::activeColumn() const
{
    const QModelIndex index = mTable->currentIndex();
    if (!index.isValid() || index.row() < mModel->headerRows() || index.column() < mModel->headerColumns())
        return -1;
    return index.column() - mModel->headerColumns();
}

int PivotGrid::activeFact() const
{
    const int column = activeColumn();
    return column < 0 ? -1 : mCube->columnPosition(column).fact;
}

QModelIndex PivotGrid::viewIndex(int row, int column) const
{
    return mModel->index(row + mModel->headerRows(), column + mModel->headerColumns());
}

void PivotGrid::setActiveCell(int row, int column)
{
    mTable->setCurrentIndex(viewIndex(row, column));
}

void PivotGrid::dropDimension(const QString &name, Placement placement, int position)
{
    const int d = mCube->dimensionIndex(name);
    if (d < 0)
        return;
    mCube->setPlacement(d, placement, position);
    refresh();
}

void PivotGrid::toggleMember(Axis axis, int position)
{
    if (!mCube->hasChildren(axis, position))
        return;
    mCube->setExpanded(axis, position, !mCube->isExpanded(axis, position));
    refresh();
}

bool PivotGrid::headerCell(const QModelIndex &index, Axis &axis, int &position, int &level) const
{
    if (!index.isValid())
        return false;
    const int hr = mModel->headerRows();
    const int hc = mModel->headerColumns();
    // Column headers count only above the fact row. Row headers count only when some dimension is
    // on the rows, since the lone header column otherwise holds no members. The outputs are
    // written only when true is returned.
    if (index.row() < hr && index.column() >= hc && index.row() < hr - 1) {
        axis = Axis::Columns;
        position = index.column() - hc;
        level = index.row();
        return true;
    }
    if (index.column() < hc && index.row() >= hr && !mCube->axisDimensions(Axis::Rows).empty()) {
        axis = Axis::Rows;
        position = index.row() - hr;
        level = index.column();
        return true;
    }
    return false;
}

void PivotGrid::onClicked(const QModelIndex &index)
{
    Axis axis;
    int position, level;
    if (!headerCell(index, axis, position, level))
        return;
    const int member = mCube->memberAt(axis, position, level);
    // Nothing is reported when there is no member at that place, or when the level lies past the
    // axis' dimensions.
    if (member < 0 || level >= int(mCube->axisDimensions(axis).size()))
        return;
    const Dimension &d = mCube->dimension(mCube->axisDimensions(axis)[size_t(level)]);
    const Member &m = d.members[size_t(member)];
    // A member without a value is reported by its caption, the same key the member list stores.
    Q_EMIT memberClicked(d.name, m.value.isNull() ? QVariant(m.caption) : m.value);
}

void PivotGrid::onDoubleClicked(const QModelIndex &index)
{
    Axis axis;
    int position, level;
    if (headerCell(index, axis, position, level)) {
        const Cube::Position &p = axis == Axis::Rows ? mCube->rowPosition(position) : mCube->columnPosition(position);
        // A header double-click toggles only on the position's deepest level or on a subtotal.
        // Elsewhere in the headers it does nothing and never drills through.
        if (level == p.depth - 1 || p.kind == Cube::PositionKind::Subtotal)
            toggleMember(axis, position);
        return;
    }
    if (activeRow() >= 0)
        Q_EMIT drillThrough(activeRow(), activeColumn());
}

void PivotGrid::showMemberList(const QString &dimension)
{
    const int d = mCube->dimensionIndex(dimension);
    // An unknown dimension or a closed cube leaves the list as it was.
    if (d < 0 || !mCube->isOpen())
        return;
    mFilling = true;
    mMemberListDimension = dimension;
    mMemberList->clear();
    const Dimension &dim = mCube->dimension(d);
    for (const Member &m : dim.members) {
        auto *item = new QListWidgetItem(m.caption, mMemberList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // An unfiltered dimension ticks every member. In a filtered one, a member is listed when
        // its non-null value equals a filter value or its caption equals one's text. A keep filter
        // ticks the listed members, and any other mode ticks those not listed.
        bool ticked = !dim.filtered;
        if (dim.filtered) {
            bool listed = false;
            for (const QVariant &v : dim.filterValues)
                listed = listed || (!m.value.isNull() && m.value == v) || m.caption == v.toString();
            ticked = dim.filterMode == MemberFilterKeep ? listed : !listed;
        }
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        // The item keeps the member's value, or its caption when the value is null, for
        // applyMemberTicks to filter by.
        item->setData(Qt::UserRole, m.value.isNull() ? QVariant(m.caption) : m.value);
    }
    mMemberFrame->show();
    mFilling = false;
}

void PivotGrid::closeMemberList()
{
    mMemberFrame->hide();
    // Clearing the dimension stops refresh from reopening the list.
    mMemberListDimension.clear();
    mMemberList->clear();
}

void PivotGrid::applyMemberTicks()
{
    const int d = mCube->dimensionIndex(mMemberListDimension);
    if (d < 0)
        return;
    QVariantList ticked;
    for (int i = 0; i < mMemberList->count(); ++i)
        if (mMemberList->item(i)->checkState() == Qt::Checked)
            ticked << mMemberList->item(i)->data(Qt::UserRole);
    // All ticked drops the filter altogether. Otherwise the filter becomes a keep list of exactly
    // the ticked values, which is empty when nothing is ticked.
    if (ticked.size() == mMemberList->count()) {
        mCube->dropFilter(mMemberListDimension);
    } else {
        mCube->dimension(d).filterValues.clear();
        mCube->setFilterMode(d, MemberFilterKeep);
        for (const QVariant &v : ticked)
            mCube->addFilterValue(d, v);
    }
    // Filters reach the cube before the refresh rebuilds the grid and refills the open list.
    mCube->applyFilters();
    refresh();
}

} // namespace Pivot
