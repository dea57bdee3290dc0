#pragma once
// Drives controls as a person does: mouse clicks on a list item's text or check box, keys pressed
// into the widget that has the focus.
// The buttons' types are complete here, so that a test passes any of them as a QAbstractButton.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QToolButton>
#include <Qt>

class FlexGrid;
class QAbstractButton;
class QAbstractItemView;
class QAction;
class QComboBox;
class QHeaderView;
class QListWidget;
class QModelIndex;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

enum class ListSpot { Text, CheckBox };

// Shows the window of `widget` and makes it the active one (keys and focus changes need it).
void showActive(QWidget *widget);

// Clicks the tabs that bring the page holding `widget` to the front, from the outside in.
void showTabOf(QWidget *widget);

// The rectangle of the check box of the list's item `index`, in viewport coordinates.
QRect listItemCheckRect(QListWidget *list, int index);

// Clicks the list's item `index` with the left button, on its text or on its check box, after
// bringing its page to the front and scrolling it into view; the list's window is shown (and made
// active) first when it is not.
void clickListItem(QListWidget *list, int index, ListSpot spot = ListSpot::Text,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Brings `widget` where a person can reach it: its window shown (and made active) when it is not,
// the tabs of its page clicked to the front. Fails the test when it is still not on screen.
void bringIntoReach(QWidget *widget);

// Clicks the button with the left button, in its middle, after bringing it into reach. A disabled
// button takes the click and does nothing, as on the screen.
void clickButton(QAbstractButton *button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Clicks the check box (or toggle button) when it is not in the state `checked`, then checks that
// the click put it there.
void setCheckedByClick(QAbstractButton *box, bool checked);

// Clicks the toolbar button that shows `action`.
void clickToolAction(QAction *action);

// Chooses `item` of the menu of the toolbar button that shows `action`, as the button offers it:
// a click on its arrow, a click on it, or the button held down until the menu opens; then a click
// on the item.
void chooseToolMenuItem(QAction *action, QAction *item);

// Clicks (once or twice) the cell `index` of the view in its middle, after scrolling it into view.
// A double click is a press and release followed by the double-click press and its release, as
// the screen sends them.
void clickCell(QAbstractItemView *view, const QModelIndex &index, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void doubleClickCell(QAbstractItemView *view, const QModelIndex &index);
// A right click on the cell: the press and release, then the context-menu request the screen
// sends after them.
void rightClickCell(QAbstractItemView *view, const QModelIndex &index);
// The same at a spot of the view's viewport (its blank below the rows, say).
void rightClickAt(QAbstractItemView *view, const QPoint &at);
// The same in the middle of a control (a text box, say), after bringing it into reach; and at a
// spot of a widget already on screen.
void rightClickWidget(QWidget *widget);
void rightClickInside(QWidget *widget, const QPoint &at);
// Clicks the item of the open popup menu (the one a right click opened) whose caption is
// `caption` (its shortcut, after a tab, aside); fails the test when no menu is open or it has no
// such item.
void chooseOpenMenuItem(const QString &caption);
void clickCell(QAbstractItemView *view, int row, int column);
void doubleClickCell(QAbstractItemView *view, int row, int column);

// The same on a flex grid, by the grid's own row (row 0 is the header row: its section is
// clicked); `column` -1 takes the first column shown.
void clickGridCell(FlexGrid *grid, int row, int column = -1);
void doubleClickGridCell(FlexGrid *grid, int row, int column = -1);
void rightClickGridCell(FlexGrid *grid, int row, int column = -1);

// Clicks the tree's item (its text in `column`), its parents expanded first.
void clickTreeItem(QTreeWidget *tree, QTreeWidgetItem *item, int column = 0);

// Clicks the header's section `logicalIndex` in its middle.
void clickHeaderSection(QHeaderView *header, int logicalIndex);

// Chooses the combo's item `index` with the keys: a click opens its list, the arrow keys move to
// the item, Enter takes it (the combo's `activated` follows, as for a person).
void chooseComboItem(QComboBox *combo, int index);

// The same for the item whose data reads `data` (a bound code).
void chooseComboItemWithData(QComboBox *combo, const QString &data);

// The widget that has the focus: the application's, else the active window's.
QWidget *focusedWidget();

// Presses and releases a key in the widget that has the focus, as the screen sends it (Delete
// with its character, DEL), then lets the events that the key's handling posted (the Tab that
// Enter becomes) arrive.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Types the text into the widget that has the focus, one key at a time.
void typeText(const QString &text);
