#include "platform/ui/focus_moves.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace {

// The window a control belongs to for the focus: the window of the frame's work area that holds
// it, or its top-level window.
QWidget *focusWindowOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow *>(w))
            return w;
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

// A control of a window: any widget in it that takes the focus but the window itself.
bool isControl(QWidget *widget)
{
    QWidget *window = widget ? focusWindowOf(widget) : nullptr;
    return window && window != widget;
}

// The event that tells a control its exit, which waited while the focus was elsewhere.
QEvent::Type waitedExitType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// For each window: the control that had its focus last, and the control the focus left for no
// other control of the window (its exit waits). The filter on the application sees every focus
// event before the control's own filters, decides it there, and brings the record up to date.
class FocusRecord : public QObject {
public:
    explicit FocusRecord(QCoreApplication *app) : QObject(app) { app->installEventFilter(this); }

    // The decision taken for `event` when it passed the application (false for any other event).
    bool decided(const QEvent *event) const { return event == mEvent && mActs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        mEvent = event;
        mActs = false;
        if (!isControl(widget))
            return false;
        if (type == QEvent::FocusOut) {
            leave(widget);
            return false;
        }
        return !enter(widget, static_cast<QFocusEvent *>(event)->reason());
    }

private:
    // False when the focus has moved on while the waited exit of another control was told (its
    // look-up refused the code and took the focus back): the control has it no longer.
    bool enter(QWidget *control, Qt::FocusReason reason)
    {
        QWidget *window = focusWindowOf(control);
        // A menu closing over the control: the focus never left it.
        mActs = reason != Qt::PopupFocusReason && mLast.value(window) != control;
        mLast.insert(window, control);
        // The control the focus left for elsewhere is left now, before this one is entered; the
        // control getting the focus back was never left.
        const QPointer<QWidget> waiting = mWaiting.take(window);
        if (!waiting || waiting == control)
            return true;
        const QEvent *decided = mEvent;
        const bool acts = mActs;
        const QPointer<QWidget> entered = control;
        QEvent exit(waitedExitType());
        QCoreApplication::sendEvent(waiting, &exit);
        mEvent = decided;
        mActs = acts;
        return entered && QApplication::focusWidget() == entered;
    }

    void leave(QWidget *control)
    {
        // The application has already made the control that takes the focus its focus widget
        // (none when the window is deactivated).
        QWidget *now = QApplication::focusWidget();
        QWidget *window = focusWindowOf(control);
        mActs = now && now != control && isControl(now) && focusWindowOf(now) == window;
        if (mActs)
            mWaiting.remove(window);
        else
            mWaiting.insert(window, control);
        // Windows that went take their record with them.
        mLast.removeIf([](const auto &entry) { return entry.value().isNull(); });
        mWaiting.removeIf([](const auto &entry) { return entry.value().isNull(); });
    }

    QHash<QWidget *, QPointer<QWidget>> mLast;
    QHash<QWidget *, QPointer<QWidget>> mWaiting;
    const QEvent *mEvent = nullptr;
    bool mActs = false;
};

FocusRecord *focusRecord()
{
    static QPointer<FocusRecord> record;
    if (!record) {
        if (QCoreApplication *app = QCoreApplication::instance())
            record = new FocusRecord(app);
    }
    return record;
}

} // namespace

// The record starts with the application, before any control takes the focus.
static void startFocusRecord()
{
    focusRecord();
}
Q_COREAPP_STARTUP_FUNCTION(startFocusRecord)

bool lostFocusToControl(const QEvent *event)
{
    if (event->type() == waitedExitType())
        return true;
    if (event->type() != QEvent::FocusOut)
        return false;
    const FocusRecord *record = focusRecord();
    return record && record->decided(event);
}

bool gotFocusFromControl(const QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const FocusRecord *record = focusRecord();
    return record && record->decided(event);
}
