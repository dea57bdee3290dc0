#include "platform/core/message_box.h"

#include "platform/core/dialog_seam.h"

namespace {
DialogSeam<MessageBoxAnswer(const MessageBoxRequest &)> &seam()
{
    static DialogSeam<MessageBoxAnswer(const MessageBoxRequest &)> instance(QStringLiteral("caixa de mensagem"));
    return instance;
}
} // namespace

MessageBoxAnswer closedMessageBoxAnswer(MessageBoxButtons buttons)
{
    return buttons == MessageBoxButtons::Ok ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
}

MessageBoxAnswer showMessageBox(const MessageBoxRequest &request)
{
    // A box asked for by a job of another thread is the window's: shown there, the job waiting.
    return seam().open(request).value_or(closedMessageBoxAnswer(request.buttons));
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    return seam().setHandler(std::move(handler));
}

MessageBoxHandler setMessageBoxDialog(MessageBoxHandler dialog)
{
    return seam().setDialog(std::move(dialog));
}
