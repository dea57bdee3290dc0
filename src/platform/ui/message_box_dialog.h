#pragma once
// The real message box: a modal QMessageBox with the system's button texts.
#include "platform/core/message_box.h"

MessageBoxAnswer showMessageBoxDialog(const MessageBoxRequest &request);

// Makes it the dialog of showMessageBox (program start; the test programs' start as well).
void installMessageBoxDialog();
