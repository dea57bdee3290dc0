#include "platform/ui/focus_moves.h"

#include "platform/ui/application_rule.h"
#include "platform/ui/button_shortcuts.h"
#include "platform/ui/wheel_rule.h"
#include "platform/ui/window_activation.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <utility>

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
//
// An exit handler may take the focus elsewhere (a look-up that refused the code takes it back to
// its box; one that found it moves on to the next box), perhaps after a message box that took the
// focus meanwhile. So the record delivers an exit itself and holds every entry of the window while
// the exit runs: once it is done, the control the focus is then on is entered, and a control that
// had the focus only while the exit ran is neither entered nor left.
class FocusRecord : public QObject {
public:
    explicit FocusRecord(QCoreApplication *app) : QObject(app) { app->installEventFilter(this); }

    // The decision taken for `event` when it passed the application (false for any other event).
    // A handler may move the focus itself before the control's other filters ask about its event:
    // the decisions of the events still being delivered are kept, the latest first (an event
    // after them in the same place is decided anew when it passes the application).
    bool decided(const QEvent *event) const
    {
        for (const auto &[seen, acts] : mDecisions)
            if (seen == event)
                return acts;
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || !watched->isWidgetType())
            return false;
        // An exit the record delivers itself, passing the application again.
        if (event == mDelivering)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!isControl(widget)) {
            note(event, false);
            return false;
        }
        if (type == QEvent::FocusOut) {
            QWidget *to = nullptr;
            const bool acts = leave(widget, &to);
            note(event, acts);
            if (!acts)
                return false;
            runExit(widget, to, [&] {
                const QEvent *outer = mDelivering;
                mDelivering = event;
                QCoreApplication::sendEvent(widget, event);
                mDelivering = outer;
            });
            return true;
        }
        bool acts = false;
        const bool entered = enter(widget, static_cast<QFocusEvent *>(event)->reason(), &acts);
        note(event, acts);
        return !entered;
    }

private:
    // False when the focus has moved on while the waited exit of another control was told (its
    // look-up refused the code and took the focus back): the control has it no longer and is not
    // entered. `*acts`: whether the control's entry handler acts.
    bool enter(QWidget *control, Qt::FocusReason reason, bool *acts)
    {
        QWidget *window = focusWindowOf(control);
        // While an exit of the window runs, its end decides the entry.
        if (mExiting.contains(window))
            return true;
        // The control the focus left for elsewhere is left now, before this one is entered; the
        // control getting the focus back was never left.
        const QPointer<QWidget> waiting = mWaiting.take(window);
        if (waiting && waiting != control) {
            const QPointer<QWidget> entered = control;
            runExit(waiting, control, [&] {
                QEvent exit(waitedExitType());
                QCoreApplication::sendEvent(waiting, &exit);
            });
            if (!entered || QApplication::focusWidget() != entered)
                return false;
        }
        // A menu closing over the control: the focus never left it.
        *acts = reason != Qt::PopupFocusReason && mLast.value(window) != control;
        mLast.insert(window, control);
        return true;
    }

    // Whether the control's exit handler acts; `*to`: the control of the window the focus goes to.
    bool leave(QWidget *control, QWidget **to)
    {
        // The application has already made the control that takes the focus its focus widget
        // (none when the window is deactivated).
        QWidget *now = QApplication::focusWidget();
        QWidget *window = focusWindowOf(control);
        const bool toControl = now && now != control && isControl(now) && focusWindowOf(now) == window;
        // A control that had the focus only while an exit ran was never entered, and is not left.
        const bool entered = mLast.value(window) == control && !mExiting.contains(window);
        if (toControl)
            mWaiting.remove(window);
        else if (entered)
            mWaiting.insert(window, control);
        // Windows that went take their record with them.
        for (auto *record : {&mLast, &mWaiting})
            record->removeIf([](const auto &entry) { return entry.value().isNull(); });
        *to = toControl ? now : nullptr;
        return toControl && entered;
    }

    // Runs the exit of `control` (`deliver`), the focus going to `to` of its window, holding the
    // window's entries meanwhile. When the exit has taken the focus to another control than `to`,
    // whose own focus event is still to come, that control is entered once it is done.
    template <typename Deliver>
    void runExit(QWidget *control, QWidget *to, Deliver deliver)
    {
        QWidget *const key = focusWindowOf(control);
        const QPointer<QWidget> window = key;
        const QPointer<QWidget> outer = mExiting.value(key);
        mExiting.insert(key, control);
        deliver();
        if (outer)
            mExiting.insert(key, outer);
        else
            mExiting.remove(key);
        QWidget *now = QApplication::focusWidget();
        if (!window || !now || now == to || !isControl(now) || focusWindowOf(now) != window || mLast.value(window) == now)
            return;
        QFocusEvent entry(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(now, &entry);
    }

    void note(const QEvent *event, bool acts)
    {
        mDecisions.removeIf([event](const auto &decision) { return decision.first == event; });
        mDecisions.prepend({event, acts});
        // Deeper than any chain of focus moves made inside handlers.
        constexpr int kKept = 16;
        if (mDecisions.size() > kKept)
            mDecisions.resize(kKept);
    }

    QHash<QWidget *, QPointer<QWidget>> mLast;
    QHash<QWidget *, QPointer<QWidget>> mWaiting;
    QHash<QWidget *, QPointer<QWidget>> mExiting;
    QList<std::pair<const QEvent *, bool>> mDecisions;
    const QEvent *mDelivering = nullptr;
};

FocusRecord *focusRecord()
{
    return applicationRule<FocusRecord>();
}

} // namespace

// The record starts with the application, before any control takes the focus; so do the other
// rules of the program's input that stand beside it.
static void startInputRules()
{
    focusRecord();
    startButtonShortcutRule();
    startWheelRule();
    startActivationRecord();
}
Q_COREAPP_STARTUP_FUNCTION(startInputRules)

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
