#include "platform/core/window_thread.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <thread>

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
