/*
 * Injects clicks, keys, wheel turns, drags, drops, closes and activation changes through Qt's
 * window-system interface, so they enter the program as the platform delivers them rather than
 * straight to a widget. Most helpers fill a WindowInput, which records each event as a closure
 * while reading widget positions on the calling thread; queue() later runs those closures in
 * recorded order. The closures hold the top-level QWindow and precomputed points, so geometry is
 * read once, at recording time. Helpers do nothing, or return false, when the widget has no native
 * top-level window. Activation moves use xdotool under xcb and the interface's activation event
 * otherwise, then poll the event loop.
 */
#include "window_system_input.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <utility>

// The window system's own entry into Qt's event queue (Qt's platform interface, from its private
// development files): the asynchronous delivery queues the event; the event loop hands it on when
// it next takes user input.
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

// A null widget, or a top-level widget with no native window yet, gives null, which callers take
// as nothing to deliver.
QWindow *topLevelWindowOf(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

using Async = QWindowSystemInterface::AsynchronousDelivery;

// The point `at` of `widget` (its middle when null), in its top-level window and on the screen.
std::pair<QPointF, QPointF> windowPoints(QWidget *widget, QPoint at)
{
    // A null point stands for the middle, so (0,0) itself cannot be targeted: a 100x30 widget's
    // rect has right 99 and bottom 29, giving (49,14).
    if (at.isNull())
        at = widget->rect().center();
    // The window-relative point addresses the event to the top-level window; the global one is the
    // screen position it carries.
    return {widget->mapTo(widget->window(), at), widget->mapToGlobal(at)};
}

void queueKey(QWindow *window, int key, const QString &typed)
{
    // Both halves only enter Qt's queue here, unrepeated (autorepeat false, count 1), with the
    // same text on press and release.
    QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyPress, key, Qt::NoModifier, typed, false, 1);
    QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyRelease, key, Qt::NoModifier, typed, false, 1);
}

} // namespace

void showOnClerksScreen(QWidget *widget)
{
    // One pass of the loop lets the resize and layout events the resize posted run.
    widget->window()->resize(1366, 768);
    QCoreApplication::processEvents();
}

void settleWindowInput()
{
    // Five passes, each returning once no events are left or after 20 ms, so roughly 100 ms at
    // most.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void queueWindowClick(QWidget *widget, QPoint at)
{
    // The same recorded-then-queued path as WindowInput, queued at once.
    WindowInput input;
    input.click(widget, at);
    input.queue();
}

void queueWindowMiddleClick(QWidget *widget, QPoint at)
{
    WindowInput input;
    input.click(widget, at, Qt::MiddleButton);
    input.queue();
}

bool setXSelection(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Platforms without a selection clipboard return false before anything is set.
    if (!clipboard->supportsSelection())
        return false;
    clipboard->setText(text, QClipboard::Selection);
    // The selection may not read back at once, so it is polled for up to two seconds; the final
    // comparison decides the result.
    QDeadlineTimer deadline(2000);
    while (clipboard->text(QClipboard::Selection) != text && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return clipboard->text(QClipboard::Selection) == text;
}

bool dropTextOnWindow(QWidget *widget, const QString &text, QPoint at)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return false;
    if (at.isNull())
        at = widget->rect().center();
    // Drag and drop positions are in the top-level window's coordinates.
    const QPoint local = widget->mapTo(widget->window(), at);
    QMimeData data;
    data.setText(text);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // The drag over the point comes first so the target sees it before the drop; the QMimeData on
    // the stack outlives both calls.
    QWindowSystemInterface::handleDrag(window, &data, local, actions, Qt::LeftButton, Qt::NoModifier);
    const QPlatformDropQtResponse response =
        QWindowSystemInterface::handleDrop(window, &data, local, actions, Qt::LeftButton, Qt::NoModifier);
    // Lets what the drop's handling posted run before the result is returned.
    QCoreApplication::processEvents();
    return response.isAccepted();
}

void commitInputMethodText(const QString &text)
{
    // Unlike the rest of the file, the commit is sent synchronously to the focus object; with no
    // focus nothing happens.
    QObject *focus = QGuiApplication::focusObject();
    if (!focus)
        return;
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(focus, &commit);
}

void queueWindowDrag(QWidget *widget, QPoint from, QPoint to)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    // Press at `from`, moves at i/4 of the way for i=1..4, release at `to` (qMin caps i=5 at 4):
    // from (0,0) to (40,0) presses at 0, moves to 10, 20, 30, 40, releases at 40.
    constexpr int steps = 4;
    for (int i = 0; i <= steps + 1; ++i) {
        const QPoint at = i == 0 ? from : from + (to - from) * qMin(i, steps) / steps;
        const QPointF local = widget->mapTo(widget->window(), at);
        const QPointF global = widget->mapToGlobal(at);
        const bool release = i == steps + 1;
        // Left is held during the press and moves and lifted on the release; the changed button is
        // always Left.
        const QEvent::Type type = i == 0 ? QEvent::MouseButtonPress : release ? QEvent::MouseButtonRelease : QEvent::MouseMove;
        QWindowSystemInterface::handleMouseEvent<Async>(window, local, global,
                                                        release ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton, type,
                                                        Qt::NoModifier, Qt::MouseEventNotSynthesized);
    }
}

bool clickWindowManagersTitle(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    // Only under xcb is there a window manager frame to click.
    if (!top || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const QRect frame = top->frameGeometry();
    const QRect inner = top->geometry();
    // No strip above the client area means no title bar to hit.
    if (inner.top() <= frame.top())
        return false;
    // A third across and halfway down the title strip: frame left 0, width 900, top 0, inner top
    // 30 gives (300,15).
    const QPoint at(frame.left() + frame.width() / 3, frame.top() + (inner.top() - frame.top()) / 2);
    // --sync waits for the pointer move before the click; the result is true whether or not
    // xdotool ran.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                 QString::number(at.x()), QString::number(at.y()),
                                                 QStringLiteral("click"), QStringLiteral("1")});
    // Runs the loop for the full 300 ms so the window manager's reaction arrives.
    QDeadlineTimer deadline(300);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (!deadline.hasExpired());
    return true;
}

void queueWindowKeys(QWidget *widget, const QString &text)
{
    WindowInput input;
    input.keys(widget, text);
    input.queue();
}

void queueWindowKey(QWidget *widget, Qt::Key key)
{
    WindowInput input;
    input.key(widget, key);
    input.queue();
}

void queueWindowAccessKey(QWidget *widget, QChar letter)
{
    WindowInput input;
    input.accessKey(widget, letter);
    input.queue();
}

void queueWindowWheel(QWidget *widget, int notches, QPoint at)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    const auto [local, global] = windowPoints(widget, at);
    // One notch is a vertical angle delta of 120; each notch is its own event.
    const int step = notches > 0 ? 120 : -120;
    for (int i = 0; i < std::abs(notches); ++i)
        QWindowSystemInterface::handleWheelEvent(window, local, global, QPoint(), QPoint(0, step));
}

void queueWindowClose(QWidget *widget)
{
    WindowInput input;
    input.close(widget);
    input.queue();
}

void WindowInput::click(QWidget *widget, QPoint at, Qt::MouseButton button)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    const auto [local, global] = windowPoints(widget, at);
    // The window pointer is captured, so the window must still exist when queue() runs; the click
    // lands where the widget was when recorded.
    mSteps.push_back([window, local, global, button] {
        QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, button, button,
                                                        QEvent::MouseButtonPress, Qt::NoModifier,
                                                        Qt::MouseEventNotSynthesized);
        // The release carries no held buttons, with `button` as the one that changed.
        QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::NoButton, button,
                                                        QEvent::MouseButtonRelease, Qt::NoModifier,
                                                        Qt::MouseEventNotSynthesized);
    });
}

void WindowInput::keys(QWidget *widget, const QString &text)
{
    // Each character is queued as its own press and release: 'a' gives the code of 'A' with the
    // text "a".
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    // Qt's key codes of letters, digits and the space are their upper-case characters.
    for (const QChar c : text)
        mSteps.push_back([window, c] { queueKey(window, c.toUpper().unicode(), QString(c)); });
}

void WindowInput::key(QWidget *widget, int key)
{
    // Empty text, so the control reacts to the key code alone.
    if (QWindow *window = topLevelWindowOf(widget))
        mSteps.push_back([window, key] { queueKey(window, key, QString()); });
}

void WindowInput::accessKey(QWidget *widget, QChar letter)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    mSteps.push_back([window, letter] {
        // 'g' gives the code of 'G' with text "g", pressed and released while Alt is held; Alt is
        // released last, with no modifiers.
        const int key = letter.toUpper().unicode();
        const QString typed(letter.toLower());
        QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyPress, key, Qt::AltModifier, typed);
        QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyRelease, key, Qt::AltModifier, typed);
        QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    });
}

void WindowInput::close(QWidget *widget)
{
    if (QWindow *window = topLevelWindowOf(widget))
        mSteps.push_back([window] { QWindowSystemInterface::handleCloseEvent<Async>(window); });
}

void WindowInput::queue() const
{
    // Steps stay in mSteps, so calling queue() again repeats the whole input.
    for (const auto &step : mSteps)
        step();
}

namespace {

// Moves the program's activation as the user does: under a real display the window manager does
// it (xdotool `command` on the top-level window of `widget`), offscreen the window system's
// activation of `activated` is queued; then the program takes it in, until `active` is its active
// window (a few seconds at most). Returns whether it then is.
bool moveActivation(QWidget *widget, const QString &command, QWindow *activated, const QWidget *active)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return false;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // --sync makes xdotool wait for the window manager to act on the window id.
        QProcess::execute(QStringLiteral("xdotool"), {command, QStringLiteral("--sync"), QString::number(window->winId())});
    } else {
        // A null `activated` queues the activation of no window, the program losing the keyboard.
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
            activated, Qt::ActiveWindowFocusReason);
    }
    // Polls for up to five seconds; the return value reflects the state when polling stops.
    QDeadlineTimer deadline(5000);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (QApplication::activeWindow() != active && !deadline.hasExpired());
    return QApplication::activeWindow() == active;
}

} // namespace

bool leaveForAnotherProgram(QWidget *widget)
{
    // Another program in front: the window minimised, as the program no longer has the keyboard.
    return moveActivation(widget, QStringLiteral("windowminimize"), nullptr, nullptr);
}

bool activateThroughWindowSystem(QWidget *widget)
{
    // Under a real display the window manager does it, as for a clerk's click or Alt+Tab.
    return moveActivation(widget, QStringLiteral("windowactivate"), topLevelWindowOf(widget), widget->window());
}
