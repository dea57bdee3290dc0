#include "user_input.h"

#include <QApplication>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

void showActive(QWidget *widget)
{
    QWidget *top = widget->window();
    if (!top->isVisible())
        top->show();
    top->activateWindow();
    if (!QTest::qWaitForWindowActive(top))
        ADD_FAILURE() << "the window " << qPrintable(top->objectName()) << " did not become active";
}

QRect listItemCheckRect(QListWidget *list, int index)
{
    QListWidgetItem *item = list->item(index);
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = item->checkState();
    option.text = item->text();
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    option.decorationSize = list->iconSize();
    return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
}

void showTabOf(QWidget *widget)
{
    QList<QTabWidget *> tabs;
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto *t = qobject_cast<QTabWidget *>(w))
            tabs.prepend(t);
    for (QTabWidget *t : tabs) {
        for (int i = 0; i < t->count(); ++i) {
            if (!t->widget(i)->isAncestorOf(widget) || t->currentIndex() == i)
                continue;
            const QRect tab = t->tabBar()->tabRect(i);
            if (t->tabBar()->rect().contains(tab.center()))
                QTest::mouseClick(t->tabBar(), Qt::LeftButton, Qt::NoModifier, tab.center());
            else
                t->setCurrentIndex(i);  // scrolled out of the bar
            EXPECT_EQ(t->currentIndex(), i) << "the tab of " << qPrintable(widget->objectName()) << " did not open";
        }
    }
}

void clickListItem(QListWidget *list, int index, ListSpot spot, Qt::KeyboardModifiers modifiers)
{
    if (!list->window()->isVisible())
        showActive(list);
    showTabOf(list);
    ASSERT_TRUE(list->isVisible()) << "the list " << qPrintable(list->objectName()) << " is not on screen";
    ASSERT_TRUE(index >= 0 && index < list->count()) << "no item " << index << " in " << qPrintable(list->objectName());
    QListWidgetItem *item = list->item(index);
    list->scrollToItem(item);
    const QRect rect = list->visualItemRect(item);
    QPoint at;
    if (spot == ListSpot::CheckBox) {
        at = listItemCheckRect(list, index).center();
    } else {
        // Halfway between the check box (if any) and the right edge: on the text.
        const QRect box = listItemCheckRect(list, index);
        at = QPoint((box.right() + rect.right()) / 2, rect.center().y());
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, at);
}

QWidget *focusedWidget()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    QWidget *active = QApplication::activeWindow();
    return active && active->focusWidget() ? active->focusWidget() : active;
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = focusedWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
}

void typeText(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = focusedWidget();
        ASSERT_NE(target, nullptr) << "no widget has the focus";
        QTest::keyClick(target, c.toLatin1());
        QCoreApplication::processEvents();
    }
}
