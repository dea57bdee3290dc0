#include "window_system_input.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QEvent>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

// The window system's own entry into Qt's event queue (Qt's platform interface, from its private
// development files): the asynchronous delivery queues the event; the event loop hands it on when
// it next takes user input.
#include <qpa/qwindowsysteminterface.h>

namespace {

QWindow *topLevelWindowOf(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

using Async = QWindowSystemInterface::AsynchronousDelivery;

void queueKey(QWindow *window, int key, const QString &typed)
{
    QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyPress, key, Qt::NoModifier, typed, false, 1);
    QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyRelease, key, Qt::NoModifier, typed, false, 1);
}

} // namespace

void showOnClerksScreen(QWidget *widget)
{
    widget->window()->resize(1366, 768);
    QCoreApplication::processEvents();
}

void queueWindowClick(QWidget *widget, QPoint at)
{
    WindowInput input;
    input.click(widget, at);
    input.queue();
}

void queueWindowDrag(QWidget *widget, QPoint from, QPoint to)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    constexpr int steps = 4;
    for (int i = 0; i <= steps + 1; ++i) {
        const QPoint at = i == 0 ? from : from + (to - from) * qMin(i, steps) / steps;
        const QPointF local = widget->mapTo(widget->window(), at);
        const QPointF global = widget->mapToGlobal(at);
        const bool release = i == steps + 1;
        const QEvent::Type type = i == 0 ? QEvent::MouseButtonPress : release ? QEvent::MouseButtonRelease : QEvent::MouseMove;
        QWindowSystemInterface::handleMouseEvent<Async>(window, local, global,
                                                        release ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton, type,
                                                        Qt::NoModifier, Qt::MouseEventNotSynthesized);
    }
}

bool clickWindowManagersTitle(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    if (!top || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const QRect frame = top->frameGeometry();
    const QRect inner = top->geometry();
    if (inner.top() <= frame.top())
        return false;
    const QPoint at(frame.left() + frame.width() / 3, frame.top() + (inner.top() - frame.top()) / 2);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                 QString::number(at.x()), QString::number(at.y()),
                                                 QStringLiteral("click"), QStringLiteral("1")});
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
    if (at.isNull())
        at = widget->rect().center();
    const QPointF local = widget->mapTo(widget->window(), at);
    const QPointF global = widget->mapToGlobal(at);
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

void WindowInput::click(QWidget *widget, QPoint at)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    if (at.isNull())
        at = widget->rect().center();
    const QPointF local = widget->mapTo(widget->window(), at);
    const QPointF global = widget->mapToGlobal(at);
    mSteps.push_back([window, local, global] {
        QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                        QEvent::MouseButtonPress, Qt::NoModifier,
                                                        Qt::MouseEventNotSynthesized);
        QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                        QEvent::MouseButtonRelease, Qt::NoModifier,
                                                        Qt::MouseEventNotSynthesized);
    });
}

void WindowInput::keys(QWidget *widget, const QString &text)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    // Qt's key codes of letters, digits and the space are their upper-case characters.
    for (const QChar c : text)
        mSteps.push_back([window, c] { queueKey(window, c.toUpper().unicode(), QString(c)); });
}

void WindowInput::key(QWidget *widget, int key)
{
    if (QWindow *window = topLevelWindowOf(widget))
        mSteps.push_back([window, key] { queueKey(window, key, QString()); });
}

void WindowInput::accessKey(QWidget *widget, QChar letter)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    mSteps.push_back([window, letter] {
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
    for (const auto &step : mSteps)
        step();
}

bool leaveForAnotherProgram(QWidget *widget)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return false;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(window->winId())});
    } else {
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
            nullptr, Qt::ActiveWindowFocusReason);
    }
    QDeadlineTimer deadline(5000);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (QApplication::activeWindow() && !deadline.hasExpired());
    return QApplication::activeWindow() == nullptr;
}

bool activateThroughWindowSystem(QWidget *widget)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return false;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Under a real display the window manager does it, as for a clerk's click or Alt+Tab.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
    } else {
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
            window, Qt::ActiveWindowFocusReason);
    }
    QDeadlineTimer deadline(5000);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (QApplication::activeWindow() != widget->window() && !deadline.hasExpired());
    return QApplication::activeWindow() == widget->window();
}
