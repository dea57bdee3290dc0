#pragma once
// A button pressed by its access key (Alt and the underlined letter of its caption) or by any other
// shortcut of its own takes the focus first, as a click on it does: the box the focus leaves runs
// its exit (its look-up, its re-formatting) before the button's handler reads the boxes. When that
// exit takes the focus back to its box (a look-up that refused the code), or leaves the button
// disabled, hidden or gone, the press does nothing. A button that a click does not focus (a toolbar
// button) is pressed as it stands. One rule for the whole program, started with the application
// (startInputRules, focus_moves.cpp).
void startButtonShortcutRule();
