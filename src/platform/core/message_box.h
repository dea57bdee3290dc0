#pragma once
// The one road by which the program shows a message box. Production shows a modal QMessageBox,
// which the widget layer installs at start (platform/ui/message_box_dialog.h); tests install a
// handler that records what was shown and answers for the user.
#include <QString>
#include <functional>

enum class MessageBoxIcon { None, Information, Warning, Critical, Question };
enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageBoxRequest {
    MessageBoxIcon icon = MessageBoxIcon::None;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    int defaultButton = 0;   // 0-based index among the buttons, as the buttons are listed above
    QString title;
    QString text;
    // A driver's or library's own text, shown only under the box's details (empty: none).
    QString details = {};
};

using MessageBoxHandler = std::function<MessageBoxAnswer(const MessageBoxRequest &)>;

// Shows the box through the installed handler (the real dialog when none is installed). With
// neither, nothing is shown and the answer is that of a box closed by its window's close button.
MessageBoxAnswer showMessageBox(const MessageBoxRequest &request);

// Installs a handler; an empty handler restores the real dialog. Returns the previous handler.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// Installs the real dialog (the widget layer does, at start). Returns the previous one.
MessageBoxHandler setMessageBoxDialog(MessageBoxHandler dialog);

// The answer of a box closed without a button: its only button, else Cancel.
MessageBoxAnswer closedMessageBoxAnswer(MessageBoxButtons buttons);
