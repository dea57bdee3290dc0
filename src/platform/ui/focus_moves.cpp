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

// Remembers, for each window the focus left, the control that had it then. The application tells
// a focus change after the control that takes the focus has seen its FocusIn, so at that moment
// the record still says whether the control is getting the focus back.
class FocusLeftRecord : public QObject {
public:
    explicit FocusLeftRecord(QApplication *app) : QObject(app)
    {
        connect(app, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { changed(old, now); });
    }

    bool gettingBack(QWidget *widget) const
    {
        QWidget *window = focusWindowOf(widget);
        const auto left = mLeft.constFind(window);
        return left != mLeft.cend() && left.value() == widget;
    }

private:
    void changed(QWidget *old, QWidget *now)
    {
        // A window of the work area takes the focus itself on its way to its control (a click on
        // its title): that is neither a control entered nor one left.
        QWidget *nowWindow = now ? focusWindowOf(now) : nullptr;
        if (nowWindow && now != nowWindow)
            mLeft.remove(nowWindow);
        QWidget *oldWindow = old ? focusWindowOf(old) : nullptr;
        if (oldWindow && oldWindow != nowWindow && old != oldWindow)
            mLeft.insert(oldWindow, QPointer<QWidget>(old));
        // Windows that went take their record with them.
        mLeft.removeIf([](const auto &entry) { return entry.key() == nullptr || entry.value().isNull(); });
    }

    QHash<QWidget *, QPointer<QWidget>> mLeft;
};

FocusLeftRecord *focusLeftRecord()
{
    static QPointer<FocusLeftRecord> record;
    if (!record) {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            record = new FocusLeftRecord(app);
    }
    return record;
}

} // namespace

bool lostFocusToControl(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool gotFocusFromControl(const QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const FocusLeftRecord *record = focusLeftRecord();
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    switch (reason) {
    case Qt::PopupFocusReason:
        // A menu closing over the control: the focus never left it.
        return false;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        // The user moved the focus into the control, from wherever it was.
        return true;
    default: {
        // The window brought back (activation, the close of a dialog over it, a window of the
        // work area restoring its focus) gives the focus back to the control that had it.
        QWidget *widget = QApplication::focusWidget();
        return !(record && widget && record->gettingBack(widget));
    }
    }
}
