#pragma once
// Keeps a window from taking input while a long action runs on the user-interface thread, without
// disabling it (a disabled window greys every control and repaints whole, when it is disabled and
// again when it is enabled).
//
// While the gate lives, the clicks, keys, wheel turns, touches, context menus, shortcuts and drags
// aimed at the window or at one of its controls are dropped: those that arrive while the action
// lets the screen paint and those delivered only after it, as long as the gate still lives when the
// pending events run. The scroll bars of a scroll area the window lies in (the frame's work area
// on a screen smaller than the window) count as the window's: the window does not move under the
// user's next click once the action has ended. Other windows take input as always, among them the
// message boxes and dialogs the action shows (a control of the window is the window itself or a
// descendant of it in the same top-level window, and a dialog is a top-level window of its own).
// The window manager's close of the window's top-level window (its close box, Alt+F4) is refused
// in the same way, so no window of that top-level window goes while the action works on it. A
// dropped click leaves the focus where it was: the controls see no focus event from it, so no
// focus handler of the window runs.
//
// A gate may name the control that stops its action (a "Parar" button). While the innermost live
// gate names one, the action's paint turns (PaintPump) let the pending input run rather than keep
// it for the end, so the stop acts while the action works: every live gate lets the clicks on that
// control through, and takes the Esc key aimed at its window as a click on it. Every other input
// is dropped at once, and since it now runs during the action, such a gate guards every window
// that was open when it began, not its window alone (the message boxes and dialogs the action
// shows still take input).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QFocusEvent;

class InputGate : public QObject {
public:
    // `stop`: the control that stops the action, let through; none by default.
    explicit InputGate(QWidget *window, QAbstractButton *stop = nullptr);
    ~InputGate() override;
    InputGate(const InputGate &) = delete;
    InputGate &operator=(const InputGate &) = delete;

    // The stop control of the innermost live gate, when it names one and it is enabled.
    static QAbstractButton *stopLetThrough();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when `object` is the window or one of its controls (with a stop control: a control of
    // any window open when the gate began).
    bool guards(const QObject *object) const;
    bool focusEvent(QObject *watched, QFocusEvent *event);
    // The input let through for the stop control, or the Esc key taken as its click: true when
    // `event` was one of them, with `*filtered` what the filter answers.
    bool stopInput(QObject *watched, QEvent *event, bool *filtered) const;
    // Gives the focus back to the control that had it when a dropped click moved it.
    void keepFocus();
    friend bool gatedWorkHolds(const QWidget *window);

    QPointer<QWidget> mWindow;
    // The window's top-level window and the control of it that has the focus, as last let happen.
    QPointer<QWidget> mTop;
    QPointer<QWidget> mFocus;
    bool mGivingBack = false;
    QPointer<QAbstractButton> mStop;
    // With a stop control: the top-level windows open when the gate began.
    QList<QPointer<QWidget>> mTops;
};

// Whether a long action's gate holds `window`: a GatedWork (or InputGate) on the window itself or
// on a window that contains it is alive. The window's one mark that a long action runs, whichever
// action it is: a window that must not close or start another action meanwhile asks this.
bool gatedWorkHolds(const QWidget *window);

// A long action's gate on its window: at the action's end (when this goes), the pending events,
// user input included, run once more while the gate still lives, so that the clicks, keys and
// closes aimed at the window that waited for the action are dropped rather than acted on after
// it. This is the action's one pass of the pending events at its end: what the action does last
// under the gate (taking the hourglass away) runs none of its own.
class GatedWork {
public:
    // `stop`: the control that stops the action (see InputGate); none by default.
    explicit GatedWork(QWidget *window, QAbstractButton *stop = nullptr) : mGate(window, stop) {}
    ~GatedWork();
    GatedWork(const GatedWork &) = delete;
    GatedWork &operator=(const GatedWork &) = delete;

private:
    InputGate mGate;
};
