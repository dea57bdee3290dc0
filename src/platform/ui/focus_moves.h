#pragma once
// The two moments a control's focus handlers act on: the user (or the program) moving the focus
// into a control, and the focus leaving a control for another control. A window being activated
// again, a popup or a message box closing and the focus going to another window are no such
// moments: they only show where the focus was.
class QEvent;

// Whether `event` is a control losing the focus to another control of the program, by the
// keyboard or the mouse (not to a message box, a menu or another window, which the user did not
// move to): the moment a box's exit runs its look-up.
bool lostFocusToControl(const QEvent *event);

// Whether `event` is the control with the focus receiving it because the focus was moved into it:
// Tab or Shift+Tab, a click, Enter moving on, a shortcut, the program setting the focus. Not the
// control getting back the focus it had when its window (a top-level window, or a window of the
// frame's work area) lost it, whatever brings the window back (the window manager, a click on
// the window's title, a message box or a dialog closing), nor a popup closing over it. The moment
// a box's entry handler acts (selecting its text, taking a value).
bool gotFocusFromControl(const QEvent *event);
