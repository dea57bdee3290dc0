#include "platform/core/message_box.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Takes both slots out for one test and puts them back after it.
class MessageBoxSeam : public ::testing::Test {
protected:
    void SetUp() override
    {
        mHandler = setMessageBoxHandler({});
        mDialog = setMessageBoxDialog({});
    }
    void TearDown() override
    {
        setMessageBoxDialog(mDialog);
        setMessageBoxHandler(mHandler);
    }

    static MessageBoxRequest request(MessageBoxButtons buttons)
    {
        MessageBoxRequest r;
        r.buttons = buttons;
        r.text = QStringLiteral("texto");
        return r;
    }

private:
    MessageBoxHandler mHandler;
    MessageBoxHandler mDialog;
};

// With nothing installed (a program without a display) no box shows, and the caller gets the
// answer of a box closed by its window's close button.
TEST_F(MessageBoxSeam, WithNothingInstalledTheAnswerIsThatOfAClosedBox)
{
    struct Case { MessageBoxButtons buttons; MessageBoxAnswer answer; };
    for (const Case c : {Case{MessageBoxButtons::Ok, MessageBoxAnswer::Ok},
                         Case{MessageBoxButtons::OkCancel, MessageBoxAnswer::Cancel},
                         Case{MessageBoxButtons::YesNo, MessageBoxAnswer::Cancel},
                         Case{MessageBoxButtons::YesNoCancel, MessageBoxAnswer::Cancel},
                         Case{MessageBoxButtons::RetryCancel, MessageBoxAnswer::Cancel},
                         Case{MessageBoxButtons::AbortRetryIgnore, MessageBoxAnswer::Cancel}}) {
        SCOPED_TRACE(int(c.buttons));
        EXPECT_EQ(showMessageBox(request(c.buttons)), c.answer);
    }
}

// A handler answers instead of the installed dialog; taking it away gives the dialog back.
TEST_F(MessageBoxSeam, TheHandlerWinsOverTheDialogUntilItIsTakenAway)
{
    QStringList seen;
    setMessageBoxDialog([&](const MessageBoxRequest &r) {
        seen << QStringLiteral("dialog ") + r.text;
        return MessageBoxAnswer::Yes;
    });
    const MessageBoxHandler none = setMessageBoxHandler([&](const MessageBoxRequest &r) {
        seen << QStringLiteral("handler ") + r.text;
        return MessageBoxAnswer::No;
    });
    EXPECT_FALSE(none);
    EXPECT_EQ(showMessageBox(request(MessageBoxButtons::YesNo)), MessageBoxAnswer::No);
    EXPECT_TRUE(setMessageBoxHandler({}));
    EXPECT_EQ(showMessageBox(request(MessageBoxButtons::YesNo)), MessageBoxAnswer::Yes);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("handler texto"), QStringLiteral("dialog texto")}));
}

} // namespace
