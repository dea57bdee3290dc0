#pragma once
// Drives controls as a person does: mouse clicks on a list item's text or check box, keys pressed
// into the widget that has the focus.
#include <QRect>
#include <QString>
#include <Qt>

class QListWidget;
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

// The widget that has the focus: the application's, else the active window's.
QWidget *focusedWidget();

// Presses and releases a key in the widget that has the focus, then lets the events that the
// key's handling posted (the Tab that Enter becomes) arrive.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Types the text into the widget that has the focus, one key at a time.
void typeText(const QString &text);
