/*
 * Drives widgets as a user would, for GUI tests: each helper brings its target within reach
 * (showing and activating the window, opening every tab that holds it, scrolling the item into
 * view), works out from the widget's style the spot a real click would land on, sends QTest mouse
 * or key events there and then processes pending events. Problems go to GoogleTest: ASSERT or FAIL
 * where the action cannot go on, ADD_FAILURE or EXPECT where it can. The grid helpers treat row 0
 * of a FlexGrid as its header and row n as model row n - 1, and a negative column as the first
 * column shown.
 */
#include "user_input.h"

#include "platform/ui/flex_grid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <gtest/gtest.h>

void showActive(QWidget *widget)
{
    QWidget *top = widget->window();
    if (!top->isVisible())
        top->show();
    top->activateWindow();
    // A window that never becomes active is recorded as a failure, but the test goes on.
    if (!QTest::qWaitForWindowActive(top))
        ADD_FAILURE() << "the window " << qPrintable(top->objectName()) << " did not become active";
}

QRect listItemCheckRect(QListWidget *list, int index)
{
    QListWidgetItem *item = list->item(index);
    // Rebuilds the option the list's delegate paints the item with, so the style returns where it
    // draws the check indicator; its spot depends on the font, icon size and check state set here.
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
            // A tab whose centre lies inside the bar is clicked; one outside it cannot take a
            // click.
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
        // For example, an indicator ending at x 20 in an item ending at x 200 gives x 110, at the
        // item's vertical centre.
        at = QPoint((box.right() + rect.right()) / 2, rect.center().y());
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, at);
}

void bringIntoReach(QWidget *widget)
{
    if (!widget->window()->isVisible())
        showActive(widget);
    else if (!QTest::qWaitForWindowExposed(widget->window()))
        ADD_FAILURE() << "the window " << qPrintable(widget->window()->objectName()) << " is not exposed";
    showTabOf(widget);
    EXPECT_TRUE(widget->isVisible()) << qPrintable(widget->objectName()) << " is not on screen";
}

void clickButton(QAbstractButton *button, Qt::KeyboardModifiers modifiers)
{
    ASSERT_NE(button, nullptr);
    bringIntoReach(button);
    // A check box or an option takes a click on its indicator or its text, not on the blank its
    // layout may stretch it over: click its indicator.
    QPoint at = button->rect().center();
    const bool check = qobject_cast<QCheckBox *>(button) != nullptr;
    // Only QCheckBox and QRadioButton get their indicator's centre; every other button is clicked
    // at the middle of its rect.
    if (check || qobject_cast<QRadioButton *>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        at = button->style()
                 ->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, button)
                 .center();
    }
    QTest::mouseClick(button, Qt::LeftButton, modifiers, at);
}

void setCheckedByClick(QAbstractButton *box, bool checked)
{
    ASSERT_NE(box, nullptr);
    // Clicks only when the state differs, so calling it twice with the same value clicks once.
    if (box->isChecked() != checked)
        clickButton(box);
    EXPECT_EQ(box->isChecked(), checked) << qPrintable(box->objectName()) << " did not take the click";
}

// The action as a failure names it: its key, else its caption.
static QString actionName(const QAction *action)
{
    return action->objectName().isEmpty() ? action->text() : action->objectName();
}

// The toolbar button that shows `action`, brought into reach; null (and a failure) when there is none.
static QToolButton *toolButtonOf(QAction *action)
{
    // The first toolbar among the action's associated objects decides; menus and other owners are
    // skipped.
    for (QObject *owner : action->associatedObjects()) {
        auto *bar = qobject_cast<QToolBar *>(owner);
        if (!bar)
            continue;
        bringIntoReach(bar);
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        if (!button || !button->isVisible()) {
            ADD_FAILURE() << qPrintable(actionName(action)) << " has no button on its toolbar's screen";
            return nullptr;
        }
        return button;
    }
    ADD_FAILURE() << qPrintable(actionName(action)) << " is on no toolbar";
    return nullptr;
}

void clickToolAction(QAction *action)
{
    ASSERT_NE(action, nullptr);
    if (QToolButton *button = toolButtonOf(action))
        clickButton(button);
}

void chooseToolMenuItem(QAction *action, QAction *item)
{
    ASSERT_NE(action, nullptr);
    ASSERT_NE(item, nullptr);
    QMenu *menu = action->menu();
    ASSERT_NE(menu, nullptr) << qPrintable(actionName(action)) << " has no menu";
    QToolButton *button = toolButtonOf(action);
    if (!button)
        return;
    // The menu may run its own event loop: the item is clicked from within it, once it shows.
    bool clicked = false;
    // The menu may block inside its own event loop once it opens, so a 10 ms timer, which still
    // fires inside that loop, does the clicking.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Waits until this menu is the active popup and shown; clicked keeps the item from being
        // handled twice.
        if (clicked || QApplication::activePopupWidget() != menu || !menu->isVisible())
            return;
        clicked = true;
        watch.stop();
        const QRect spot = menu->actionGeometry(item);
        if (spot.isEmpty()) {
            ADD_FAILURE() << qPrintable(actionName(item)) << " is not in the menu of " << qPrintable(actionName(action));
            menu->close();
            return;
        }
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, spot.center());
        if (menu->isVisible())  // a disabled item: the menu stays open, as on the screen
            menu->close();
    });
    watch.start(10);
    if (button->popupMode() == QToolButton::MenuButtonPopup) {
        // The arrow beside the button opens the menu.
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.features = QStyleOptionToolButton::MenuButtonPopup;
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, arrow.center());
    } else if (button->popupMode() == QToolButton::InstantPopup) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    } else {
        // A delayed menu opens while the button is held down; the release after it clicks nothing.
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        // The wait keeps the button held down until the timer has clicked the item, up to 5
        // seconds.
        static_cast<void>(QTest::qWaitFor([&] { return clicked; }, 5000));  // checked below
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    // Succeeds only once the item was clicked and the menu has gone, so a menu left open fails
    // here after 5 seconds.
    const bool closed = QTest::qWaitFor([&] { return clicked && !menu->isVisible(); }, 5000);
    watch.stop();
    EXPECT_TRUE(clicked) << "the menu of " << qPrintable(actionName(action)) << " did not open";
    EXPECT_TRUE(closed) << "the menu of " << qPrintable(actionName(action)) << " did not close";
}

namespace {

// The middle of the cell, scrolled into view; a null point when the cell is not shown.
QPoint cellSpot(QAbstractItemView *view, const QModelIndex &index)
{
    bringIntoReach(view);
    if (!index.isValid()) {
        ADD_FAILURE() << "no such cell in " << qPrintable(view->objectName());
        return {};
    }
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    // A cell that is not in the viewport even after scrolling gives a null point, which the
    // callers take as "do nothing".
    if (!view->viewport()->rect().intersects(rect)) {
        ADD_FAILURE() << "the cell " << index.row() << "," << index.column() << " of " << qPrintable(view->objectName())
                      << " is not on screen";
        return {};
    }
    // Only the visible part of the cell is used: a cell at x 300..700 in a viewport 0..500 is
    // clicked at x 400.
    return rect.intersected(view->viewport()->rect()).center();
}

} // namespace

void clickCell(QAbstractItemView *view, const QModelIndex &index, Qt::KeyboardModifiers modifiers)
{
    const QPoint at = cellSpot(view, index);
    if (at.isNull())
        return;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
    // Lets the slots and queued events the click started run before the test checks their effect.
    QCoreApplication::processEvents();
}

void doubleClickCell(QAbstractItemView *view, const QModelIndex &index)
{
    const QPoint at = cellSpot(view, index);
    if (at.isNull())
        return;
    // Press, release, double-click, release is the sequence Qt delivers for a real double click,
    // so the view first sees the single click it acts on.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

void rightClickCell(QAbstractItemView *view, const QModelIndex &index)
{
    const QPoint at = cellSpot(view, index);
    if (!at.isNull())
        rightClickAt(view, at);
}

void rightClickAt(QAbstractItemView *view, const QPoint &at)
{
    bringIntoReach(view);
    QWidget *viewport = view->viewport();
    // A spot outside the viewport stops the test, as no user could click there.
    ASSERT_TRUE(viewport->rect().contains(at)) << "the spot is outside " << qPrintable(view->objectName());
    rightClickInside(viewport, at);
}

void rightClickWidget(QWidget *widget)
{
    bringIntoReach(widget);
    rightClickInside(widget, widget->rect().center());
}

void rightClickInside(QWidget *widget, const QPoint &at)
{
    // The press and release alone do not open a context menu, so a Mouse-reason QContextMenuEvent
    // is also sent, marked spontaneous so the widget handles it as coming from the window system.
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QSpontaneKeyEvent::setSpontaneous(&request);
    QApplication::sendEvent(widget, &request);
    QCoreApplication::processEvents();
}

void chooseOpenMenuItem(const QString &caption)
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu is open";
    QAction *item = nullptr;
    for (QAction *action : menu->actions())
        if (action->text().section(QLatin1Char('\t'), 0, 0) == caption)
            item = action;
    if (!item) {
        // The menu is closed before failing, so it does not linger into the next test.
        menu->close();
        FAIL() << qPrintable(caption) << " is not in the open menu";
    }
    const QRect spot = menu->actionGeometry(item);
    // Moving the mouse first makes the item active in the menu before the click reaches it.
    QTest::mouseMove(menu, spot.center());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, spot.center());
    if (menu->isVisible())  // a disabled item: the menu stays open, as on the screen
        menu->close();
    QCoreApplication::processEvents();
}

void clickCell(QAbstractItemView *view, int row, int column)
{
    // The plain row and column are model coordinates, unlike the FlexGrid helpers below.
    clickCell(view, view->model()->index(row, column));
}

void doubleClickCell(QAbstractItemView *view, int row, int column)
{
    doubleClickCell(view, view->model()->index(row, column));
}

namespace {

int shownColumn(FlexGrid *grid, int column)
{
    // A negative column picks the first one shown: with column 0 hidden, column 1 of width 0 and
    // column 2 shown, the result is 2.
    if (column >= 0)
        return column;
    for (int c = 0; c < grid->grid()->cols(); ++c)
        if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 0)
            return c;
    ADD_FAILURE() << "no column of " << qPrintable(grid->objectName()) << " is shown";
    // When no column is shown, 0 is used after recording the failure.
    return 0;
}

} // namespace

void clickGridCell(FlexGrid *grid, int row, int column)
{
    ASSERT_TRUE(row >= 0 && row < grid->grid()->rows()) << "no row " << row << " in " << qPrintable(grid->objectName());
    // Row 0 is the grid's header row and is clicked on the horizontal header; row 3 becomes model
    // row 2.
    if (row == 0)
        clickHeaderSection(grid->horizontalHeader(), shownColumn(grid, column));
    else
        clickCell(grid, row - 1, shownColumn(grid, column));
}

void doubleClickGridCell(FlexGrid *grid, int row, int column)
{
    ASSERT_TRUE(row >= 0 && row < grid->grid()->rows()) << "no row " << row << " in " << qPrintable(grid->objectName());
    if (row == 0) {
        QHeaderView *header = grid->horizontalHeader();
        bringIntoReach(header);
        const int c = shownColumn(grid, column);
        // The middle of the section across and the middle of the header's height;
        // sectionViewportPosition already takes the header's scrolling into account.
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->viewport()->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    } else {
        doubleClickCell(grid, row - 1, shownColumn(grid, column));
    }
}

void rightClickGridCell(FlexGrid *grid, int row, int column)
{
    // Row 0 is the header and has no cell to right-click, so only rows from 1 up are taken.
    ASSERT_TRUE(row >= 1 && row < grid->grid()->rows()) << "no data row " << row << " in " << qPrintable(grid->objectName());
    rightClickCell(grid, grid->model()->index(row - 1, shownColumn(grid, column)));
}

void clickTreeItem(QTreeWidget *tree, QTreeWidgetItem *item, int column)
{
    ASSERT_NE(item, nullptr);
    // Every ancestor is expanded, since a collapsed item has no visible rect and cellSpot would
    // report it as not on screen.
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    clickCell(tree, tree->indexFromItem(item, column));
}

void clickHeaderSection(QHeaderView *header, int logicalIndex)
{
    bringIntoReach(header);
    const int at = header->sectionViewportPosition(logicalIndex) + header->sectionSize(logicalIndex) / 2;
    // A vertical header is clicked at the middle of its width, with the section's position taken
    // as y.
    const QPoint spot = header->orientation() == Qt::Horizontal ? QPoint(at, header->viewport()->height() / 2)
                                                                : QPoint(header->viewport()->width() / 2, at);
    ASSERT_TRUE(header->viewport()->rect().contains(spot))
        << "the section " << logicalIndex << " of " << qPrintable(header->objectName()) << " is not on screen";
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, spot);
    QCoreApplication::processEvents();
}

void chooseComboItem(QComboBox *combo, int index)
{
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(index >= 0 && index < combo->count()) << "no item " << index << " in " << qPrintable(combo->objectName());
    bringIntoReach(combo);
    // An editable combo opens its list from its arrow; a click on its text only puts the caret.
    QPoint at = combo->rect().center();
    if (combo->isEditable()) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        at = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo).center();
    }
    QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, at);
    QAbstractItemView *list = combo->view();
    QWidget *popup = list->window();
    ASSERT_TRUE(popup->isVisible()) << "the list of " << qPrintable(combo->objectName()) << " did not open";
    if (!QTest::qWaitForWindowExposed(popup))
        ADD_FAILURE() << "the list of " << qPrintable(combo->objectName()) << " is not exposed";
    // The walk starts from the list's current row, or from row 0 after Home when none is current:
    // with the current row at 1 and index 4, three Down presses and then Return.
    const int from = list->currentIndex().isValid() ? list->currentIndex().row() : 0;
    const Qt::Key step = index < from ? Qt::Key_Up : Qt::Key_Down;
    if (!list->currentIndex().isValid())
        QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < std::abs(index - from); ++i)
        QTest::keyClick(list, step);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->isVisible()) << "the list of " << qPrintable(combo->objectName()) << " stayed open";
    // Checks that the combo took the item through its own handling of Return, not just the popup.
    EXPECT_EQ(combo->currentIndex(), index) << "the combo " << qPrintable(combo->objectName()) << " did not take the item";
}

void chooseComboItemWithData(QComboBox *combo, const QString &data)
{
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < combo->count(); ++i) {
        // The first item whose data, as text, matches is chosen.
        if (combo->itemData(i).toString() == data) {
            chooseComboItem(combo, i);
            return;
        }
    }
    FAIL() << "no item " << qPrintable(data) << " in " << qPrintable(combo->objectName());
}

QWidget *focusedWidget()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    QWidget *active = QApplication::activeWindow();
    // Falls back to the active window's focus widget, then to the active window itself; null when
    // no window is active.
    return active && active->focusWidget() ? active->focusWidget() : active;
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = focusedWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    // The screen sends Delete with its character, DEL, which QTest leaves out.
    if (key == Qt::Key_Delete)
        QTest::sendKeyEvent(QTest::Click, target, key, QStringLiteral("\x7f"), modifiers);
    else
        QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
}

void typeText(const QString &text)
{
    for (const QChar c : text) {
        // The target is looked up again for each character, as a key may move the focus.
        QWidget *target = focusedWidget();
        ASSERT_NE(target, nullptr) << "no widget has the focus";
        QTest::keyClick(target, c.toLatin1());
        QCoreApplication::processEvents();
    }
}
