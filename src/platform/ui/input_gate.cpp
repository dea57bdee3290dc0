#include "platform/ui/input_gate.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace {

// The live gates, outermost first.
std::vector<const InputGate *> &liveGates()
{
    static std::vector<const InputGate *> gates;
    return gates;
}

bool isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    case QEvent::MouseMove:
        // A drag with a button held; the pointer merely passing over a control is no input.
        return static_cast<const QMouseEvent *>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

} // namespace

bool gatedWorkHolds(const QWidget *window)
{
    for (const InputGate *gate : liveGates()) {
        const QWidget *gated = gate->mWindow;
        if (gated && window && (gated == window || gated->isAncestorOf(window)))
            return true;
    }
    return false;
}

InputGate::InputGate(QWidget *window, QAbstractButton *stop)
    : mWindow(window), mTop(window ? window->window() : nullptr), mFocus(mTop ? mTop->focusWidget() : nullptr),
      mStop(stop)
{
    if (mStop)
        for (QWidget *top : QApplication::topLevelWidgets())
            mTops.append(top);
    liveGates().push_back(this);
    qApp->installEventFilter(this);
}

InputGate::~InputGate()
{
    auto &gates = liveGates();
    gates.erase(std::remove(gates.begin(), gates.end(), this), gates.end());
    if (qApp)
        qApp->removeEventFilter(this);
}

QAbstractButton *InputGate::stopLetThrough()
{
    const auto &gates = liveGates();
    if (gates.empty())
        return nullptr;
    QAbstractButton *stop = gates.back()->mStop;
    return stop && stop->isEnabled() ? stop : nullptr;
}

bool InputGate::guards(const QObject *object) const
{
    if (!mWindow || !object || !object->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    if (mStop)
        return mTops.contains(widget->window());
    if (widget == mWindow || mWindow->isAncestorOf(widget))
        return true;
    // What scrolls the window inside its top-level window: the scroll bars (and the corner) of
    // each scroll area the window lies in, and the area's viewport itself (a wheel turned over
    // it). The other windows inside such an area are not the window's.
    for (const QWidget *w = mWindow->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w);
        if (!area)
            continue;
        const QWidget *viewport = area->viewport();
        if (widget == area || widget == viewport)
            return true;
        if (area->isAncestorOf(widget) && !(viewport && viewport->isAncestorOf(widget)))
            return true;
    }
    return false;
}

bool InputGate::stopInput(QObject *watched, QEvent *event, bool *filtered) const
{
    QAbstractButton *stop = stopLetThrough();
    if (!stop || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(watched);
    const bool onStop = widget == stop || stop->isAncestorOf(widget);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier && (onStop || guards(watched))) {
        event->accept();
        stop->click();
        *filtered = true;
        return true;
    }
    *filtered = false;
    return onStop;
}

bool InputGate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && event->spontaneous() && mTop
        && (watched == mTop || (mStop && watched->isWidgetType() && mTops.contains(static_cast<QWidget *>(watched))))) {
        // The window manager's close: the top-level window stays, as after a close box that
        // answered "no".
        event->ignore();
        return true;
    }
    switch (event->type()) {
    case QEvent::FocusAboutToChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        return focusEvent(watched, static_cast<QFocusEvent *>(event));
    default:
        break;
    }
    if (!isUserInput(event))
        return false;
    if (bool filtered = false; stopInput(watched, event, &filtered))
        return filtered;
    if (!guards(watched))
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The control does not claim the key: a shortcut of another window acts as it would
        // with the focus elsewhere, one of this window's is dropped in its turn.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        // The drop is refused.
        event->ignore();
        break;
    default:
        // Taken, so that it does not travel on to the window's parents (the frame around it).
        event->accept();
        break;
    }
    // A press (or wheel turn, or touch) is given the focus before any filter sees it.
    keepFocus();
    return true;
}

bool InputGate::focusEvent(QObject *watched, QFocusEvent *event)
{
    // The focus going back after a dropped click: no control saw it leave.
    if (mGivingBack)
        return true;
    // A click on a control of the window moving the focus into it: the focus events of that move
    // are dropped, the click follows and gives the focus back. A click on the stop control moves
    // the focus as always.
    QWidget *focus = QApplication::focusWidget();
    if (event->type() != QEvent::FocusAboutToChange && event->reason() == Qt::MouseFocusReason && guards(focus)
        && focus != stopLetThrough())
        return true;
    // Any other change is let happen and remembered.
    if (mTop && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == mTop)
        mFocus = mTop->focusWidget();
    return false;
}

void InputGate::keepFocus()
{
    if (!mTop || mTop->focusWidget() == mFocus)
        return;
    mGivingBack = true;
    if (mFocus)
        mFocus->setFocus(Qt::OtherFocusReason);
    if (QWidget *now = mTop->focusWidget(); now && now != mFocus)
        now->clearFocus();
    mGivingBack = false;
}

GatedWork::~GatedWork()
{
    // The dispatcher is woken first: a turn of the loop without user input may have taken the
    // wake-up of the input still waiting, which the turn below would then leave where it is.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
    QCoreApplication::processEvents();
}
