#pragma once
// The mouse wheel turned over a combo box, a list or a spin box that does not have the focus
// changes nothing in it: the combo keeps its value and runs no handler, the list does not scroll,
// and the turn goes on to the control's parents (a scroll area, the frame's work area), as if the
// control were not there. Such a control takes no focus from the wheel either. A combo or spin box
// open as the editor of a grid's cell is part of its grid: the turn scrolls the grid. A control
// that has the focus takes the wheel as before, and so does a drop-down list that is open. One rule
// for the whole program, started with the application (startInputRules, focus_moves.cpp).
void startWheelRule();
