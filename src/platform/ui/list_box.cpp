#include "platform/ui/list_box.h"

#include "platform/core/run_time_error.h"

#include <QMouseEvent>

namespace {
constexpr qint32 kInvalidPropertyArrayIndex = 381;
}

ListBox::ListBox(QWidget *parent, Style style) : QListWidget(parent), mStyle(style)
{
    setStyle(style);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!mClearing && row >= 0)
            Q_EMIT listClicked();
    });
    // A click on the item that is already current changes nothing, yet it is a click.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (row(item) == mRowAtPress)
            Q_EMIT listClicked();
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

void ListBox::mousePressEvent(QMouseEvent *event)
{
    mRowAtPress = currentRow();
    QListWidget::mousePressEvent(event);
}
