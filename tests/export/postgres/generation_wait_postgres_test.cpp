// The watch for another clerk's generation looks through a session of its own, on a thread of
// its own. A server that takes the connection and never answers holds neither the window (the
// watch's end leaves the thread to finish by itself) nor the program's end: the session's own
// login time-out ends the thread, and the program's release routine waits for it.
#include "db_test_support.h"
#include "export/generation_wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace {

// A port on 127.0.0.1 that takes connections (the system completes them) and never answers.
class SilentServer {
public:
    SilentServer()
    {
        mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (mSocket < 0 || ::bind(mSocket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(mSocket, 8) != 0 || ::getsockname(mSocket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (mSocket >= 0)
            ::close(mSocket);
    }
    int port() const { return mPort; }

private:
    int mSocket = -1;
    int mPort = 0;
};

int threadsOfTheProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST(GenerationWaitWatch, ASilentServerLeavesNoThreadPastTheReleaseRoutine)
{
    const SilentServer server;
    ASSERT_GT(server.port(), 0);
    ConnectionTarget target = dbtest::postgresTarget();
    target.database = PostgresTestServer::registerDataSource(QStringLiteral("QuendralSilent"), server.port());
    const int before = threadsOfTheProcess();
    QElapsedTimer clock;
    clock.start();
    {
        // The look starts at once; the generation "returns" while the session still opens.
        const GenerationWaitWatch watch(target, 4242, 0, 50);
        QThread::msleep(200);
        EXPECT_FALSE(watch.waiting());
    }
    // The window did not wait for the session, which cannot end before its login time-out: the
    // watch's end left its thread still opening it.
    EXPECT_GT(threadsOfTheProcess(), before) << "the watch's end waited " << clock.elapsed() << " ms";
    // The thread ends within its session's login time-out, and the release routine joins it.
    const int limitMs = (GenerationWaitWatch::SessionTimeoutSeconds + 4) * 1000;
    while (threadsOfTheProcess() > before && clock.elapsed() < limitMs)
        QThread::msleep(50);
    ASSERT_EQ(threadsOfTheProcess(), before) << "the watch's thread still runs after " << clock.elapsed() << " ms";
    joinGenerationWaitWatches();
    EXPECT_LT(clock.elapsed(), limitMs);
    EXPECT_EQ(threadsOfTheProcess(), before);
}

} // namespace
