#pragma once
// Clicks and keys as the window system hands them to the program: queued for the application's
// event loop and delivered to the top-level window (under the pointer, or to the control with the
// focus) only when the loop next takes user input. A loop that runs only paints and timers leaves
// them waiting. QTest's clicks on a widget, and events posted to it, reach the widget instead.
#include <QChar>
#include <QPoint>
#include <Qt>

#include <functional>
#include <vector>

class QString;
class QWidget;

// Gives the top-level window of `widget` the size of a clerk's screen (1366x768) and lets its
// layout settle. The offscreen screen is smaller than some windows, whose frame then scrolls them
// as their contents change during a long action: a click queued at a control's point would land
// on another control once the action has ended.
void showOnClerksScreen(QWidget *widget);

// Lets the event loop take the input queued so far and what it starts: a few passes of the loop,
// a few milliseconds each.
void settleWindowInput();

// Queues a left click on `widget` at `at` (its middle when `at` is null), at the point of its
// top-level window where the widget shows.
void queueWindowClick(QWidget *widget, QPoint at = QPoint());

// Queues a middle-button click on `widget` at `at` (its middle when `at` is null): under X, the
// paste of the X selection into a text box.
void queueWindowMiddleClick(QWidget *widget, QPoint at = QPoint());

// Makes `text` the X selection (the text last selected anywhere on the display), where the
// platform has one; false where it has none (offscreen).
bool setXSelection(const QString &text);

// Drops `text` (plain text, as another program's drag brings it) on `widget` at `at` (its middle
// when `at` is null): the drag entering the top-level window, moving over the point, and the drop,
// as the window system hands them to the program. Returns whether the drop was accepted.
bool dropTextOnWindow(QWidget *widget, const QString &text, QPoint at = QPoint());

// Hands `text` to the control that has the focus as an input method's commit (a dead key and its
// letter composed, say), as the platform's input context delivers it.
void commitInputMethodText(const QString &text);

// Queues a left-button drag on `widget` from `from` to `to` (its points), in a few moves, as a
// clerk drags a window by its title.
void queueWindowDrag(QWidget *widget, QPoint from, QPoint to);

// A left click on the title bar the window manager draws over the top-level window of `widget`
// (under a real display, through xdotool). False where no window manager draws one (offscreen).
bool clickWindowManagersTitle(QWidget *widget);

// Queues the key presses and releases of `text` (letters, digits and spaces) to the top-level
// window of `widget`.
void queueWindowKeys(QWidget *widget, const QString &text);

// Queues the press and release of one key without modifiers and without text of its own (Esc,
// say) to the top-level window of `widget`, for the control with the focus.
void queueWindowKey(QWidget *widget, Qt::Key key);

// Queues the access key `letter` (Alt held, the letter pressed and released, Alt released) to the
// top-level window of `widget`, as a clerk presses Alt+G for "&Gravar".
void queueWindowAccessKey(QWidget *widget, QChar letter);

// Queues `notches` notches of the mouse wheel (positive away from the user, negative towards),
// turned with the pointer over the middle of `widget` (or `at`), to its top-level window.
void queueWindowWheel(QWidget *widget, int notches, QPoint at = QPoint());

// Queues the close a window manager sends (its title bar's close box, Alt+F4) to the top-level
// window of `widget`.
void queueWindowClose(QWidget *widget);

// The same input made ready on the program's thread (where the widgets' places are read) and
// queued later from any thread, as the window system's own reader queues what arrives while the
// program's thread is held in a long statement.
class WindowInput {
public:
    void click(QWidget *widget, QPoint at = QPoint(), Qt::MouseButton button = Qt::LeftButton);
    void keys(QWidget *widget, const QString &text);
    // A key without text of its own (Tab, Enter, ...).
    void key(QWidget *widget, int key);
    void accessKey(QWidget *widget, QChar letter);
    void close(QWidget *widget);
    // Queues all of it, in order.
    void queue() const;

private:
    std::vector<std::function<void()>> mSteps;
};

// Brings the top-level window of `widget` to the front as the user does (a click on it, Alt+Tab):
// under a real display the window manager activates it (xdotool asks it), offscreen the window
// system's activation is queued as the window system queues it; then the program takes it in.
// Returns whether that window is then the application's active window.
bool activateThroughWindowSystem(QWidget *widget);

// The program loses the keyboard to another program, as when the clerk brings another program to
// the front: under a real display the window manager takes it (the top-level window of `widget`
// minimised, xdotool), offscreen the window system's deactivation is queued; then the program
// takes it in. Returns whether the program then has no active window. activateThroughWindowSystem
// brings the program back.
bool leaveForAnotherProgram(QWidget *widget);
