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

} // namespace

void showOnClerksScreen(QWidget *widget)
{
    widget->window()->resize(1366, 768);
    QCoreApplication::processEvents();
}

void queueWindowClick(QWidget *widget, QPoint at)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    if (at.isNull())
        at = widget->rect().center();
    const QPointF local = widget->mapTo(widget->window(), at);
    const QPointF global = widget->mapToGlobal(at);
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                    QEvent::MouseButtonPress, Qt::NoModifier,
                                                    Qt::MouseEventNotSynthesized);
    QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                    QEvent::MouseButtonRelease, Qt::NoModifier,
                                                    Qt::MouseEventNotSynthesized);
}

void queueWindowKeys(QWidget *widget, const QString &text)
{
    QWindow *window = topLevelWindowOf(widget);
    if (!window)
        return;
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    for (const QChar c : text) {
        // Qt's key codes of letters, digits and the space are their upper-case characters.
        const int key = c.toUpper().unicode();
        const QString typed(c);
        QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyPress, key, Qt::NoModifier, typed, false, 1);
        QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyRelease, key, Qt::NoModifier, typed, false,
                                                      1);
    }
}

void queueWindowClose(QWidget *widget)
{
    if (QWindow *window = topLevelWindowOf(widget))
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window);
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
