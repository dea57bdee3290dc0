#pragma once
// A window's activation: its becoming the program's active window. That is its showing, and the
// program's focus coming back to it from another window of the program (another window of the
// frame's work area, a dialog of the program closing over it); never the program coming back from
// another program, nor a message box, an input box or a standard dialog (files, printing) of the
// program closing over it, nor the frame's own activation while one of its windows stays the
// active one. One record for the whole program, started with the application (startInputRules,
// focus_moves.cpp), decides it for every activation handler.
#include <functional>

class QWidget;

// Runs `handler` at each activation of `window`: a top-level window, or the widget that a window
// of the frame's work area holds. The handler goes with the window.
void onWindowActivation(QWidget *window, std::function<void()> handler);

void startActivationRecord();
