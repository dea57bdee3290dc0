#pragma once
// The two moments a control's focus handlers act on: the focus moving into a control from another
// control of its window, and the focus leaving a control for another control of its window. The
// focus that passes through the window itself, its frame window (a window of the frame's work
// area), another window, a menu or a message box and comes back to the same control makes no such
// moment: a click on a caption, the window's background, its title or the frame's scroll bars, a
// drag of the window, another program brought to the front, a message box answered only show
// where the focus was.
//
// One record, kept for the whole program, says for each window which of its controls had the
// focus last; both handlers are read from it:
// - entry: the control that gets the focus is not the one its window's focus was last on (Tab,
//   Shift+Tab, a click on the control, Enter moving on, a shortcut, the program's setFocus);
// - exit: the focus goes on to another control of the same window. When it goes somewhere else
//   first (another window, the frame window, a message box), the exit waits: it is told, before
//   that control's entry, when the focus reaches another control of the window, and never when it
//   comes back to the same control.
// An exit handler may move the focus itself: a look-up that refuses the code takes it back to its
// box, one that finds it moves on. The control the focus was on its way to is entered only when it
// still has the focus once the exit is done; a control that had it only meanwhile (a message box
// of the exit taking the focus and giving it back included) is neither entered nor left, and the
// control the exit moved the focus to is entered after the exit.
class QEvent;

// Whether `event` is the moment a box's exit handler acts (its look-up, its re-formatting): a
// FocusOut to another control of the same window, or the exit that waited while the focus was
// elsewhere, told to the control by an event of its own type when the focus reaches another
// control of its window. Install the handler as an event filter of the control (or see the
// control's events in its own event()): the waited exit is sent to the control.
bool lostFocusToControl(const QEvent *event);

// Whether `event` is the moment a box's entry handler acts (selecting its text, taking a value):
// a FocusIn of a control that was not the last control with the focus in its window.
bool gotFocusFromControl(const QEvent *event);
