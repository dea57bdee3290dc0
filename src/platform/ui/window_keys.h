#pragma once
// Keys and focus of a window beyond its controls' own handling.
//
// keepEscapeFromClosing: a dialog closes on Esc only where its own key rules say so; Qt's
// default (Esc rejects the dialog, throwing its edits away) is switched off.
//
// FocusKeeper: a busy action disables the window's controls, and a disabled control loses the
// focus; the keeper remembers the control that had it and gives it back when the action ends.
#include <QPointer>
#include <QWidget>

class QDialog;

// Esc that reaches the dialog itself (no control took it) does nothing.
void keepEscapeFromClosing(QDialog *dialog);

class FocusKeeper {
public:
    // Remembers the control of `window` that has the focus now (nothing when none has it).
    void remember(QWidget *window);
    // Gives the remembered control the focus again when it can still take it; forgets it.
    void restore();

private:
    QPointer<QWidget> mControl;
};
