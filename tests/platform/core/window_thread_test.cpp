// What only the window's thread may do, asked on another thread: a window is shown on the window's
// thread while the asking thread waits, a window that reaches a seam off that thread is refused
// and reported, and the end of the program asked there is recorded and raised to the asking thread
// for its caller to carry out on the window's thread.
#include "platform/core/dialog_seam.h"
#include "platform/core/message_box.h"
#include "platform/core/program_end.h"
#include "platform/core/window_thread.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

MessageBoxRequest question()
{
    MessageBoxRequest request;
    request.buttons = MessageBoxButtons::YesNo;
    request.text = QStringLiteral("Deseja continuar?");
    return request;
}

// Runs `work` on a thread of its own while this thread runs its events, until the work has ended.
void onAnotherThread(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::thread thread([&] {
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.join();
}

// Asked on another thread that waits for it, a box is shown on the window's thread; the end of the
// program asked there (by the thread, or by the box's own answer while the thread waits) is only
// recorded and raised to the thread: nothing is released until the window's thread carries it out.
TEST(WindowThread, AnEndAskedOffTheWindowsThreadIsRaisedThereAndCarriedOutByTheWindowsThread)
{
    QThread *const windowThread = QThread::currentThread();
    QStringList released;
    const ProgramEndRelease previousRelease = setProgramEndRelease([&] { released << QStringLiteral("release"); });

    struct Case {
        const char *name;
        bool endedByTheBox;
    };
    for (const Case c : {Case{"the thread", false}, Case{"the box's answer", true}}) {
        SCOPED_TRACE(c.name);
        QThread *boxThread = nullptr;
        const MessageBoxHandler previous = setMessageBoxHandler([&](const MessageBoxRequest &) {
            boxThread = QThread::currentThread();
            if (c.endedByTheBox)
                endProgram(4);
            return MessageBoxAnswer::Yes;
        });
        std::optional<int> raised;
        onAnotherThread([&] {
            try {
                showMessageBox(question());
                endProgram(4);
            } catch (const ProgramEndRequested &request) {
                raised = request.exitCode;
            }
        });
        setMessageBoxHandler(previous);
        EXPECT_EQ(boxThread, windowThread);
        EXPECT_EQ(raised, 4);
        EXPECT_EQ(programEndRequested(), 4);
        EXPECT_TRUE(released.isEmpty());

        const ProgramEndCatcher ending;
        int ended = -1;
        try {
            endRequestedProgram();
        } catch (const ProgramEnded &end) {
            ended = end.exitCode;
        }
        EXPECT_EQ(ended, 4);
        EXPECT_EQ(released, QStringList{QStringLiteral("release")});
        EXPECT_FALSE(programEndRequested());
        released.clear();
        setProgramEndRelease([&] { released << QStringLiteral("release"); });
    }
    setProgramEndRelease(previousRelease);
}

// A window whose request reached its seam off the window's thread (a hand-over that ran the work
// where it was asked) is not opened: the refusal is reported, naming the window, and raised.
TEST(WindowThread, AWindowThatReachesItsSeamOffTheWindowsThreadIsRefusedAndReported)
{
    QStringList reported;
    const OffWindowThreadReport previousReport =
        setOffWindowThreadReport([&](const QString &what) { reported << what; });
    int shown = 0;
    const MessageBoxHandler previousBox = setMessageBoxHandler([&](const MessageBoxRequest &) {
        ++shown;
        return MessageBoxAnswer::Yes;
    });
    DialogSeam<int(int)> chooser(QStringLiteral("seletor"));
    chooser.setHandler([&](int n) {
        ++shown;
        return n;
    });

    qint32 boxError = 0;
    qint32 chooserError = 0;
    std::thread thread([&] {
        const WindowThreadHandOver inPlace([](const std::function<void()> &work) { work(); });
        boxError = errorNumberOf([] { showMessageBox(question()); });
        chooserError = errorNumberOf([&] { chooser.open(7); });
    });
    thread.join();
    setMessageBoxHandler(previousBox);
    setOffWindowThreadReport(previousReport);

    EXPECT_EQ(shown, 0);
    EXPECT_EQ(boxError, RunTimeErrorNumber::Fail);
    EXPECT_EQ(chooserError, RunTimeErrorNumber::Fail);
    EXPECT_EQ(reported, (QStringList{QStringLiteral("caixa de mensagem"), QStringLiteral("seletor")}));
    // On the window's thread the same seam answers.
    EXPECT_EQ(chooser.open(7), 7);
}

} // namespace

// Work of which only the latest counts, posted from another thread while the window's thread is
// busy: one call is queued, it runs the latest work, in the place of the first post since the last
// call ran among the other posts; a later post queues again. On the window's thread it runs at once.
TEST(WindowThread, LatestPostsOnlyTheLatestInTheFirstOnesPlace)
{
    QStringList ran;
    LatestOnWindowThread latest;
    std::thread job([&] {
        postToWindowThread([&] { ran << QStringLiteral("caption A"); });
        for (int value = 1; value <= 1000; ++value)
            latest.post([&ran, value] { ran << QString::number(value); });
        postToWindowThread([&] { ran << QStringLiteral("caption B"); });
    });
    job.join();
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs before the window's thread takes its events";
    runPostedToWindowThread();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("caption A"), QStringLiteral("1000"), QStringLiteral("caption B")}));

    ran.clear();
    std::thread next([&] { latest.post([&] { ran << QStringLiteral("again"); }); });
    next.join();
    latest.post([&] { ran << QStringLiteral("here"); });
    EXPECT_EQ(ran, QStringList{QStringLiteral("here")}) << "on the window's thread at once, the waiting one dropped";
    runPostedToWindowThread();
    EXPECT_EQ(ran, QStringList{QStringLiteral("here")});
}
