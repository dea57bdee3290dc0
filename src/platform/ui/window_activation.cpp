#include "platform/ui/window_activation.h"

#include "platform/ui/application_rule.h"

#include <QApplication>
#include <QColorDialog>
#include <QErrorMessage>
#include <QFileDialog>
#include <QFontDialog>
#include <QHash>
#include <QInputDialog>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>

namespace {

// Whether the program's active window `top` is a window of its own, whose coming and going moves
// the program's active window: not a message box, an input box, a standard dialog or a popup.
bool isProgramWindow(const QWidget *top)
{
    switch (top->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
        return false;
    default:
        break;
    }
    return !qobject_cast<const QMessageBox *>(top) && !qobject_cast<const QInputDialog *>(top)
           && !qobject_cast<const QFileDialog *>(top) && !qobject_cast<const QProgressDialog *>(top)
           && !qobject_cast<const QColorDialog *>(top) && !qobject_cast<const QFontDialog *>(top)
           && !qobject_cast<const QErrorMessage *>(top) && !top->inherits("QAbstractPrintDialog")
           && !top->inherits("QPageSetupDialog");
}

// The window of the program that is active while `top` is the active top-level window: the
// current window of its work area when it holds one (the frame's own activation leaves that
// window current; while the frame is not active the area keeps it), otherwise `top` itself.
QWidget *activeWindowOf(QWidget *top)
{
    for (QMdiArea *area : top->findChildren<QMdiArea *>()) {
        if (!area->isVisible())
            continue;
        if (QMdiSubWindow *sub = area->currentSubWindow(); sub && sub->widget())
            return sub->widget();
    }
    return top;
}

class ActivationRecord : public QObject {
public:
    explicit ActivationRecord(QCoreApplication *app) : QObject(app) { app->installEventFilter(this); }

    void add(QWidget *window, std::function<void()> handler)
    {
        if (!mHandlers.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] { mHandlers.remove(window); });
        mHandlers[window].append(std::move(handler));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (widget->isWindow()) {
                for (QMdiArea *area : widget->findChildren<QMdiArea *>())
                    connect(area, &QMdiArea::subWindowActivated, this, &ActivationRecord::decide, Qt::UniqueConnection);
                decide();
            }
            break;
        case QEvent::Show:
            if (event->spontaneous())
                break;
            // A window of the program shown by the program becomes its active window then, before
            // the window system gets round to activating it.
            if (widget->isWindow() && isProgramWindow(widget))
                become(activeWindowOf(widget));
            // A window of the frame's work area shown again while it stays the area's current one.
            else if (qobject_cast<QMdiSubWindow *>(widget))
                decide();
            break;
        case QEvent::Hide:
            // The active window hidden by the program (closed): its next showing activates it. A
            // window the window system hides (the frame minimised) is not closed.
            if (!event->spontaneous() && mActive) {
                auto *sub = qobject_cast<QMdiSubWindow *>(widget);
                if (widget == mActive || (sub && sub->widget() == mActive))
                    mActive = nullptr;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void decide()
    {
        QWidget *top = QApplication::activeWindow();
        // No active window: another program has the focus; the program's active window stays.
        if (!top || !isProgramWindow(top))
            return;
        become(activeWindowOf(top));
    }

    // Makes `active` the program's active window, its handlers run when it was not.
    void become(QWidget *active)
    {
        if (active == mActive)
            return;
        mActive = active;
        const QList<std::function<void()>> handlers = mHandlers.value(active);
        const QPointer<QWidget> guard = active;
        for (const auto &handler : handlers) {
            if (!guard || mActive != guard)
                break;
            handler();
        }
    }

    QPointer<QWidget> mActive;
    QHash<QWidget *, QList<std::function<void()>>> mHandlers;
};

ActivationRecord *activationRecord()
{
    return applicationRule<ActivationRecord>();
}

} // namespace

void onWindowActivation(QWidget *window, std::function<void()> handler)
{
    if (ActivationRecord *record = activationRecord(); record && window)
        record->add(window, std::move(handler));
}

void startActivationRecord()
{
    activationRecord();
}
