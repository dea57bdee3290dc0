#pragma once
// The one road by which the program asks the user to type a line of text: a prompt, a title and
// a default text; the answer comes back as typed, and Cancel (or closing the box) gives an empty
// text. Tests install a handler that records the request and answers for the user.
#include <QString>
#include <functional>

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

using InputBoxHandler = std::function<QString(const InputBoxRequest &)>;

QString showInputBox(const QString &prompt, const QString &title, const QString &defaultText = QString());

// Installs a handler; an empty handler restores the real box. Returns the previous handler.
InputBoxHandler setInputBoxHandler(InputBoxHandler handler);
