#include "platform/ui/list_box.h"

#include "platform/core/run_time_error.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace {
constexpr qint32 kInvalidPropertyArrayIndex = 381;
}

ListBox::ListBox(QWidget *parent, Style style) : QListWidget(parent), mStyle(style)
{
    setStyle(style);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (mClearing || mQuiet > 0 || row < 0)
            return;
        if (mInput > 0)
            mGesture.currentMoved = true;
        else
            Q_EMIT listClicked();
    });
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (mInput > 0)
            mGesture.tickChanged = true;
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (mInput > 0)
            mGesture.selectionChanged = true;
    });
}

void ListBox::setStyle(Style style)
{
    mStyle = style;
    setSelectionMode(style == Style::CheckBox ? QAbstractItemView::SingleSelection
                                              : QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *it = item(i);
        if (style == Style::CheckBox) {
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            if (it->data(Qt::CheckStateRole).isNull())
                it->setCheckState(Qt::Unchecked);
        } else {
            it->setData(Qt::CheckStateRole, QVariant());
        }
    }
}

QListWidgetItem *ListBox::checkedItem(int index) const
{
    QListWidgetItem *it = item(index);
    if (!it)
        throw RunTimeError(kInvalidPropertyArrayIndex, QStringLiteral("ListBox"),
                           QStringLiteral("Invalid property array index"));
    return it;
}

int ListBox::addEntry(const QString &text)
{
    auto *it = new QListWidgetItem(text);
    it->setData(Qt::UserRole, qint32(0));
    if (mStyle == Style::CheckBox) {
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    addItem(it);
    return count() - 1;
}

QString ListBox::entryText(int index) const
{
    return checkedItem(index)->text();
}

qint32 ListBox::itemData(int index) const
{
    return checkedItem(index)->data(Qt::UserRole).toInt();
}

void ListBox::setItemData(int index, qint32 data)
{
    checkedItem(index)->setData(Qt::UserRole, data);
}

bool ListBox::selected(int index) const
{
    QListWidgetItem *it = checkedItem(index);
    return mStyle == Style::CheckBox ? it->checkState() == Qt::Checked : it->isSelected();
}

void ListBox::setSelected(int index, bool on)
{
    QListWidgetItem *it = checkedItem(index);
    if (mStyle == Style::CheckBox)
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    else
        it->setSelected(on);
}

void ListBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        throw RunTimeError(kInvalidPropertyArrayIndex, QStringLiteral("ListBox"),
                           QStringLiteral("Invalid property array index"));
    if (index == currentRow()) {
        // Setting the same item again still runs the click, as the windows expect.
        if (index >= 0)
            Q_EMIT listClicked();
        return;
    }
    // Moving the current item must not change which items are selected.
    if (index >= 0)
        selectionModel()->setCurrentIndex(model()->index(index, 0), QItemSelectionModel::NoUpdate);
    else
        setCurrentRow(-1);
}

void ListBox::clearList()
{
    mClearing = true;
    clear();
    mClearing = false;
}

void ListBox::beginInput()
{
    mGesture = Gesture();
    ++mInput;
}

ListBox::Gesture ListBox::endInput()
{
    --mInput;
    return std::exchange(mGesture, Gesture());
}

void ListBox::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only the left button on an item does anything; the empty part of the list keeps the
    // current item and the selection as they are.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        mPressRow = -1;
        mIgnoredPress = true;
        event->accept();
        return;
    }
    mIgnoredPress = false;
    mPressRow = index.row();
    beginInput();
    QListWidget::mousePressEvent(event);
    --mInput;  // the gesture goes on until the release
}

void ListBox::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && mIgnoredPress) {
        event->accept();
        return;
    }
    ++mInput;
    QListWidget::mouseMoveEvent(event);
    --mInput;
}

void ListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (mIgnoredPress) {
        mIgnoredPress = false;
        event->accept();
        return;
    }
    const int pressRow = std::exchange(mPressRow, -1);
    QListWidgetItem *pressed = pressRow >= 0 ? item(pressRow) : nullptr;
    const QVariant tickBefore = pressed ? pressed->data(Qt::CheckStateRole) : QVariant();
    ++mInput;
    QListWidget::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool click = event->button() == Qt::LeftButton && pressed && index.isValid() && index.row() == pressRow;
    if (click) {
        // A press on a check box leaves the current item where it was: the clicked item becomes
        // current and highlighted before its click runs.
        if (currentRow() != pressRow)
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        // A click on the box toggles its tick; a click on the text ticks the item (a ticked item
        // stays ticked).
        if (mStyle == Style::CheckBox && pressed->data(Qt::CheckStateRole) == tickBefore)
            pressed->setCheckState(Qt::Checked);
    }
    const Gesture done = endInput();
    if (click || done.currentMoved || done.tickChanged)
        Q_EMIT listClicked();
}

void ListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is no click of its own (unless it lands on another
    // item, which the base class turns into a press).
    mPressRow = -1;
    mIgnoredPress = false;
    mGesture = Gesture();
    ++mInput;
    QListWidget::mouseDoubleClickEvent(event);
    --mInput;
}

void ListBox::keyPressEvent(QKeyEvent *event)
{
    beginInput();
    QListWidget::keyPressEvent(event);
    const Gesture done = endInput();
    if (done.currentMoved || done.tickChanged || done.selectionChanged)
        Q_EMIT listClicked();
}

void ListBox::focusInEvent(QFocusEvent *event)
{
    // Entering the list by the keyboard may make its first item current: that is no click.
    ++mQuiet;
    QListWidget::focusInEvent(event);
    --mQuiet;
}
