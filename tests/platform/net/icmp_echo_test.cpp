#include "platform/net/icmp_echo.h"
#include "test_support.h"

#include <QList>
#include <gtest/gtest.h>

namespace {
constexpr quint32 kLoopback = 0x0100007F;   // 127.0.0.1, first part in the lowest byte
}

TEST(IcmpEcho, LoopbackAnswersWithTheDataSent)
{
    if (!icmpEchoAvailable()) {
        reportMissingService(QStringLiteral("an ICMP socket for this user (ping_group_range or cap_net_raw)"));
        GTEST_SKIP() << "no ICMP socket allowed to this user (ping_group_range or cap_net_raw)";
    }
    IcmpEchoReply reply;
    // Preset to a junk value, so the check below shows that the send wrote the status.
    reply.status = 12345;
    ASSERT_EQ(sendIcmpEcho(kLoopback, QByteArrayLiteral("Echo This"), reply, 1000), 1);
    EXPECT_EQ(reply.status, IcmpStatus::Success);
    EXPECT_EQ(reply.address, kLoopback);
    EXPECT_EQ(reply.data, QByteArrayLiteral("Echo This"));
    // Nine bytes, the length of "Echo This".
    EXPECT_EQ(reply.dataSize, 9);
    EXPECT_LT(reply.roundTripTime, 1000u);

    // Repeated echoes each get their own answer (sequence numbers are matched).
    for (int i = 0; i < 3; ++i) {
        IcmpEchoReply again;
        EXPECT_EQ(sendIcmpEcho(kLoopback, QByteArrayLiteral("x"), again, 1000), 1);
        EXPECT_EQ(again.data, QByteArrayLiteral("x"));
    }
}

TEST(IcmpEcho, AddressZeroIsNeverSentAndDoesNotAnswer)
{
    // Linux would deliver 0.0.0.0 to this machine; for the program it means "not an address".
    IcmpEchoReply reply;
    // Preset to a nonzero value, so the check below shows that a refused address also clears the
    // round-trip time.
    reply.roundTripTime = 7;
    EXPECT_EQ(sendIcmpEcho(0, QByteArrayLiteral("Echo This"), reply, 200), 0);
    EXPECT_EQ(reply.status, IcmpStatus::BadDestination);
    EXPECT_EQ(reply.roundTripTime, 0u);
}

TEST(IcmpEcho, HandlerAnswersInPlaceOfTheNetworkUntilRemoved)
{
    QList<quint32> addresses;
    IcmpEchoHandler previous = setIcmpEchoHandler([&](quint32 address, const QByteArray &, IcmpEchoReply &reply, int) {
        addresses << address;
        reply.status = IcmpStatus::RequestTimedOut;
        return 0;
    });
    IcmpEchoReply reply;
    EXPECT_EQ(sendIcmpEcho(kLoopback, "a", reply, 200), 0);
    EXPECT_EQ(reply.status, IcmpStatus::RequestTimedOut);
    EXPECT_EQ(addresses, QList<quint32>{kLoopback});
    setIcmpEchoHandler(std::move(previous));

    // Back to the real echo: address 0 is answered by the real rule again.
    EXPECT_EQ(sendIcmpEcho(0, "a", reply, 200), 0);
    EXPECT_EQ(reply.status, IcmpStatus::BadDestination);
    EXPECT_EQ(addresses.size(), 1);
}

TEST(SocketsLayer, StartAndStopSucceedUnlessAHandlerSaysOtherwise)
{
    const SocketsLayerStartup started = startSocketsLayer(0x0101);
    EXPECT_EQ(started.result, 0);
    EXPECT_EQ(started.version, 0x0101);
    EXPECT_GE(started.maxSockets, 1);
    EXPECT_EQ(cleanupSocketsLayer(), 0);

    // The start member is null and the cleanup member returns a fixed code, so only cleanup is
    // replaced.
    SocketsLayerHandler previous = setSocketsLayerHandler({nullptr, [] { return 10093; }});
    EXPECT_EQ(startSocketsLayer(0x0101).result, 0);   // the missing member keeps the built-in start
    EXPECT_EQ(cleanupSocketsLayer(), 10093);
    setSocketsLayerHandler(std::move(previous));
    EXPECT_EQ(cleanupSocketsLayer(), 0);
}
