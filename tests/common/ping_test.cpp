/*
 * Tests ConverteEnderecoIp, the byte helpers, PingServidor and EnviaEcoIcmp by swapping the ICMP
 * echo and sockets-layer handlers for scripted ones, plus one real echo to loopback.
 * ScriptedNetwork installs both handlers in its constructor and logs each start, echo and cleanup
 * in order, with the address, payload and time-out of each echo. Its destructor puts the previous
 * handlers back, so each test that builds one must keep it alive until the calls under test
 * return. The message tests also script the message boxes, and a layer handler installed locally
 * is restored before the network is destroyed, so the handlers unwind in reverse order.
 */
#include "common/ping.h"
#include "platform/core/run_time_error.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <cstring>

namespace {

// ---- address conversion -----------------------------------------------------------------------

struct AddressCase {
    // Becomes the gtest case name through the instantiation's name generator, so it must be a
    // valid identifier and unique within the table.
    const char *name;
    const char *text;
    std::array<quint8, 4> bytes;   // the address's bytes in memory order (network order)
};

class AddressConversion : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressConversion, GivesTheBytesInNetworkOrder)
{
    const quint32 address = ConverteEnderecoIp(QString::fromUtf8(GetParam().text));
    std::array<quint8, 4> inMemory{};
    const quint32 littleEndian = qToLittleEndian(address);
    std::memcpy(inMemory.data(), &littleEndian, 4);
    EXPECT_EQ(inMemory, GetParam().bytes);
}

// Parts outside 0..255 keep only their lowest byte (300 is 256 + 44, and -1 becomes 255), blanks
// around parts are accepted, and any text with fewer than three dots, host names included,
// converts to 0 without an error.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressConversion,
    ::testing::Values(AddressCase{"Private", "192.168.0.10", {192, 168, 0, 10}},
                      AddressCase{"Loopback", "127.0.0.1", {127, 0, 0, 1}},
                      AddressCase{"PartAbove255KeepsItsLowestByte", "10.0.0.300", {10, 0, 0, 44}},
                      AddressCase{"NegativePartKeepsItsLowestByte", "-1.0.0.1", {255, 0, 0, 1}},
                      AddressCase{"BlanksAroundParts", " 10 . 1 .2. 3", {10, 1, 2, 3}},
                      AddressCase{"HostNameIsZero", "servidor", {0, 0, 0, 0}},
                      AddressCase{"TwoDotsIsZero", "10.0.1", {0, 0, 0, 0}},
                      AddressCase{"EmptyIsZero", "", {0, 0, 0, 0}},
                      AddressCase{"DottedHostNameWithTwoDotsIsZero", "db.loja.local", {0, 0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

struct AddressErrorCase {
    const char *name;
    const char *text;
    qint32 error;
};

class AddressConversionErrors : public ::testing::TestWithParam<AddressErrorCase> {};

TEST_P(AddressConversionErrors, RaiseToTheCaller)
{
    try {
        ConverteEnderecoIp(QString::fromUtf8(GetParam().text));
        // Reached only when the conversion returns normally; an exception other than RunTimeError
        // leaves the test through gtest's own handler.
        FAIL() << "no error raised";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), GetParam().error);
    }
}

// More than four parts raise SubscriptOutOfRange, and a four-part text with an empty or
// non-numeric part raises TypeMismatch, so only texts with too few dots fall back quietly to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressConversionErrors,
    ::testing::Values(AddressErrorCase{"FifthPart", "10.0.0.1.5", RunTimeErrorNumber::SubscriptOutOfRange},
                      AddressErrorCase{"SixParts", "1.2.3.4.5.6", RunTimeErrorNumber::SubscriptOutOfRange},
                      AddressErrorCase{"LetterPart", "10.0.x.1", RunTimeErrorNumber::TypeMismatch},
                      AddressErrorCase{"EmptyPart", "10..0.1", RunTimeErrorNumber::TypeMismatch},
                      AddressErrorCase{"FourDotsHostName", "a.b.c.d", RunTimeErrorNumber::TypeMismatch}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PingBytes, HighAndLowByteOfASixteenBitValue)
{
    struct Case { qint16 value; qint32 high, low; };
    // 0x7FFF is the largest positive qint16: its high byte is 0x7F and its low byte 0xFF, each
    // returned as a non-negative qint32.
    for (const Case &c : {Case{0x0101, 1, 1}, Case{0x0201, 2, 1}, Case{0x0002, 0, 2}, Case{0x7FFF, 0x7F, 0xFF},
                          Case{0, 0, 0}}) {
        EXPECT_EQ(ByteAlto(c.value), c.high) << c.value;
        EXPECT_EQ(ByteBaixo(c.value), c.low) << c.value;
    }
}

// ---- the ping through the seams --------------------------------------------------------------

// Answers the echoes from a script (true = answered) and records what the ping did, in order.
class ScriptedNetwork {
public:
    // Answers are taken front to back, one per echo, and once the script is empty every further
    // echo goes unanswered.
    explicit ScriptedNetwork(QList<bool> answers) : mAnswers(std::move(answers))
    {
        // The previous handler is kept so the destructor can reinstall it, and the lambda captures
        // this, so the object must outlive every echo made while it is installed.
        mPreviousEcho = setIcmpEchoHandler([this](quint32 address, const QByteArray &data, IcmpEchoReply &reply,
                                                  int timeoutMs) {
            events << QStringLiteral("echo");
            addresses << address;
            payloads << data;
            timeouts << timeoutMs;
            // An answered echo reports Success with a 3 ms round trip and a reply count of 1; an
            // unanswered one reports RequestTimedOut, 0 ms and 0.
            const bool answered = !mAnswers.isEmpty() && mAnswers.takeFirst();
            reply.status = answered ? IcmpStatus::Success : IcmpStatus::RequestTimedOut;
            reply.roundTripTime = answered ? 3 : 0;
            return answered ? 1 : 0;
        });
        // Startup hands back the requested version and leaves the other fields as the struct's
        // defaults; cleanup always reports 0.
        mPreviousLayer = setSocketsLayerHandler({[this](quint16 version) {
                                                     events << QStringLiteral("start");
                                                     SocketsLayerStartup s;
                                                     s.version = version;
                                                     return s;
                                                 },
                                                 [this] {
                                                     events << QStringLiteral("cleanup");
                                                     return 0;
                                                 }});
    }
    // Makes the same two calls as the constructor, so nested fakes unwind correctly only when they
    // are destroyed in reverse order of creation.
    ~ScriptedNetwork()
    {
        setIcmpEchoHandler(std::move(mPreviousEcho));
        setSocketsLayerHandler(std::move(mPreviousLayer));
    }

    // The tests read these logs after the calls: events holds the order, and each other list gets
    // one entry per echo.
    QStringList events;
    QList<quint32> addresses;
    QList<QByteArray> payloads;
    QList<int> timeouts;

private:
    QList<bool> mAnswers;
    IcmpEchoHandler mPreviousEcho;
    SocketsLayerHandler mPreviousLayer;
};

struct PingCase {
    const char *name;
    QList<bool> answers;
    bool expected;
};

class PingTries : public ::testing::TestWithParam<PingCase> {};

// With {true, true, false} the ping fails and with {false, false, true} it succeeds, so the first
// two answers are ignored, and all three tries run even when the first one was answered.
TEST_P(PingTries, OnlyTheThirdTryDecides)
{
    ScriptedNetwork network(GetParam().answers);
    EXPECT_EQ(PingServidor(QStringLiteral("192.168.0.10")), GetParam().expected);
    // Three echoes of "Echo This" with 200 ms each, the sockets layer started and stopped around each.
    const QStringList once = {QStringLiteral("start"), QStringLiteral("echo"), QStringLiteral("cleanup")};
    EXPECT_EQ(network.events, once + once + once);
    // The echo gets the converted value, the same quint32 that ConverteEnderecoIp returns for the
    // text.
    EXPECT_EQ(network.addresses, QList<quint32>(3, ConverteEnderecoIp(QStringLiteral("192.168.0.10"))));
    EXPECT_EQ(network.payloads, QList<QByteArray>(3, QByteArrayLiteral("Echo This")));
    EXPECT_EQ(network.timeouts, QList<int>(3, 200));
}

INSTANTIATE_TEST_SUITE_P(Table, PingTries,
                         ::testing::Values(PingCase{"AllAnswered", {true, true, true}, true},
                                           PingCase{"OnlyThirdAnswered", {false, false, true}, true},
                                           PingCase{"ThirdUnanswered", {true, true, false}, false},
                                           PingCase{"NoneAnswered", {false, false, false}, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PingEcho, ResultIsTheRoundTripOrTheNegatedStatus)
{
    ScriptedNetwork network({true, false});
    RespostaEco resposta;
    // On an answer the result is the round-trip time (3 here); with no answer it is the status
    // negated, so callers can tell a failure by its sign.
    EXPECT_EQ(EnviaEcoIcmp(QStringLiteral("127.0.0.1"), resposta), 3);
    EXPECT_EQ(EnviaEcoIcmp(QStringLiteral("127.0.0.1"), resposta), -qint32(IcmpStatus::RequestTimedOut));
}

TEST(PingEcho, AddressErrorsReachTheCallerBeforeAnyEcho)
{
    ScriptedNetwork network({true, true, true});
    // The address is converted before the sockets layer starts, so a bad text throws with no
    // start, echo or cleanup logged.
    EXPECT_THROW(PingServidor(QStringLiteral("10.0.0.1.5")), RunTimeError);
    EXPECT_TRUE(network.events.isEmpty());
}

// ---- the sockets layer's messages ----------------------------------------------------------------

struct LayerCase {
    const char *name;
    SocketsLayerStartup startup;
    int cleanup;
    QStringList texts;
};

class SocketsLayerMessages : public ::testing::TestWithParam<LayerCase> {};

TEST_P(SocketsLayerMessages, ArePlainBoxesAndTheEchoIsStillSent)
{
    // Captures each message box's text, title and buttons, which the test checks below.
    ScriptedMessageBoxes boxes;
    ScriptedNetwork network({true});
    const LayerCase &c = GetParam();
    // Replaces the layer handler the network has just installed; putting previous back before the
    // network is destroyed lets the network's destructor restore the original one.
    SocketsLayerHandler previous =
        setSocketsLayerHandler({[&c](quint16) { return c.startup; }, [&c] { return c.cleanup; }});
    RespostaEco resposta;
    // Even when startup is refused or cleanup fails, the echo is still sent and its round trip
    // returned, so the messages only inform the user.
    EXPECT_EQ(EnviaEcoIcmp(QStringLiteral("127.0.0.1"), resposta), 3);
    setSocketsLayerHandler(std::move(previous));
    EXPECT_EQ(network.payloads.size(), 1);
    // Each failed check gives exactly one box, in the order the table lists them.
    EXPECT_EQ(boxes.texts(), c.texts);
    for (const MessageBoxRequest &r : boxes.shown()) {
        EXPECT_EQ(r.title, QStringLiteral("Quendral"));
        EXPECT_EQ(r.buttons, MessageBoxButtons::Ok);
    }
}

// Builds a startup result from the three fields the messages depend on: the result code, the
// version and the socket count.
SocketsLayerStartup startup(int result, quint16 version, int sockets)
{
    SocketsLayerStartup s;
    s.result = result;
    s.version = version;
    s.maxSockets = sockets;
    return s;
}

// The version's low byte reads as the major number, so 0x0001 reads as 1.0 and 0x0000 as 0.0, and
// both are rejected while 0x0101 passes. A non-zero result, zero sockets and a non-zero cleanup
// each give their own text, and the cleanup text quotes the number.
INSTANTIATE_TEST_SUITE_P(
    Table, SocketsLayerMessages,
    ::testing::Values(
        LayerCase{"Started", startup(0, 0x0101, 100), 0, {}},
        LayerCase{"StartRefused", startup(10091, 0x0101, 100), 0,
                  {QStringLiteral("Windows Sockets for 32 bit Windows environments is not successfully responding.")}},
        LayerCase{"VersionZero", startup(0, 0x0000, 100), 0,
                  {QStringLiteral("Windows Sockets Version 0.0 is not supported by Windows Sockets for 32 bit "
                                  "Windows environments.")}},
        LayerCase{"VersionOneZero", startup(0, 0x0001, 100), 0,
                  {QStringLiteral("Windows Sockets Version 1.0 is not supported by Windows Sockets for 32 bit "
                                  "Windows environments.")}},
        LayerCase{"NoSockets", startup(0, 0x0101, 0), 0,
                  {QStringLiteral("This application requires a minimum of 1 supported sockets.")}},
        LayerCase{"CleanupFails", startup(0, 0x0101, 100), 10093,
                  {QStringLiteral("Windows Sockets error 10093 occurred in Cleanup.")}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the real echo, on this machine only ------------------------------------------------------

TEST(PingLoopback, AnswersAndTextsWithoutAnAddressDoNot)
{
    // Records the missing service and skips the test when this user cannot open an ICMP socket.
    if (!icmpEchoAvailable()) {
        reportMissingService(QStringLiteral("an ICMP socket for this user (ping_group_range or cap_net_raw)"));
        GTEST_SKIP() << "no ICMP socket allowed to this user (ping_group_range or cap_net_raw)";
    }
    // The only test here that uses the machine's real echo rather than the scripted handlers.
    EXPECT_TRUE(PingServidor(QStringLiteral("127.0.0.1")));
    // Texts that convert to address 0 end as not answering without reaching the network.
    EXPECT_FALSE(PingServidor(QStringLiteral("localhost")));
    EXPECT_FALSE(PingServidor(QStringLiteral("10.0.1")));
}

} // namespace
