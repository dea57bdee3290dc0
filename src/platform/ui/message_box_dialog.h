#pragma once
// The real message box: a modal QMessageBox with the system's button texts. A box whose buttons
// offer no cancel (Yes and No; Abort, Retry and Ignore) is answered only by a button: Esc and the
// window manager's close leave it open, and its title bar has no close box.
#include "platform/core/message_box.h"

MessageBoxAnswer showMessageBoxDialog(const MessageBoxRequest &request);

// Makes it the dialog of showMessageBox (program start; the test programs' start as well).
void installMessageBoxDialog();
