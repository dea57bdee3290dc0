#include "platform/core/message_box.h"

#include "platform/core/dialog_seam.h"

namespace {
DialogSeam<MessageBoxAnswer(const MessageBoxRequest &)> &seam()
{
    static DialogSeam<MessageBoxAnswer(const MessageBoxRequest &)> instance;
    return instance;
}
} // namespace

MessageBoxAnswer closedMessageBoxAnswer(MessageBoxButtons buttons)
{
    return buttons == MessageBoxButtons::Ok ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
}

MessageBoxAnswer showMessageBox(const MessageBoxRequest &request)
{
    if (const auto &show = seam().active())
        return show(request);
    return closedMessageBoxAnswer(request.buttons);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    return seam().setHandler(std::move(handler));
}

MessageBoxHandler setMessageBoxDialog(MessageBoxHandler dialog)
{
    return seam().setDialog(std::move(dialog));
}
