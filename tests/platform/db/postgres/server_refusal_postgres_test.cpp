// A PostgreSQL server that answers the open with a refusal of its own (every connection in use,
// the server starting or stopping): the failed open says what the server said, in the clerk's
// words, with the driver's text kept as the error's description. The server is a listener of the
// test's own on the loopback address that answers each login with the refusal and hangs up.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/provider.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Listens on 127.0.0.1 and answers every login (after saying no to encryption) with a FATAL error
// of the given state and text. Stops by itself once destroyed.
class RefusingServer {
public:
    // Binds to the loopback address with port zero, so the system picks a free port, which
    // getsockname then reads back. If any step fails, the constructor returns early, leaving mPort
    // at 0 and starting no thread; the test's check that the port is above zero catches that.
    RefusingServer(QByteArray state, QByteArray text) : mState(std::move(state)), mText(std::move(text))
    {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (mListener < 0 || ::bind(mListener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(mListener, 8) != 0 || ::getsockname(mListener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { run(); });
    }
    // mStop is set before the join so that run leaves its loop within one 100 ms poll. A
    // connection still being answered can hold the join for up to 5 s per read. The listener is
    // closed only after the join, so the thread never polls a closed descriptor.
    ~RefusingServer()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mListener >= 0)
            ::close(mListener);
    }
    RefusingServer(const RefusingServer &) = delete;
    RefusingServer &operator=(const RefusingServer &) = delete;

    int port() const { return mPort; }

private:
    // Returns true only once exactly size bytes have arrived. It returns false if no data comes
    // within 5 s, the peer hangs up, or recv fails.
    static bool readAll(int socket, char *into, size_t size)
    {
        while (size > 0) {
            pollfd wait{socket, POLLIN, 0};
            if (::poll(&wait, 1, 5000) <= 0)
                return false;
            const ssize_t got = ::recv(socket, into, size, 0);
            if (got <= 0)
                return false;
            into += got;
            size -= size_t(got);
        }
        return true;
    }

    static quint32 bigEndian(const char *bytes)
    {
        return (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) | (quint32(quint8(bytes[2])) << 8)
               | quint32(quint8(bytes[3]));
    }

    // At most four packets are read. A client that sends only encryption requests in those four
    // gets no refusal and is simply hung up on. For the refusal, the bytes of the login packet are
    // read and discarded unparsed.
    void answer(int socket)
    {
        // Requests for encryption are declined; the login packet gets the refusal.
        for (int packet = 0; packet < 4; ++packet) {
            char header[8];
            if (!readAll(socket, header, sizeof header))
                return;
            const quint32 length = bigEndian(header);
            const quint32 code = bigEndian(header + 4);
            if (length == 8 && (code == 80877103u || code == 80877104u)) {
                ::send(socket, "N", 1, MSG_NOSIGNAL);
                continue;
            }
            // Lengths outside 8 to 10000 are treated as garbage, and the connection is dropped
            // without a reply.
            if (length < 8 || length > 10000)
                return;
            QByteArray rest(int(length - 8), '\0');
            if (!readAll(socket, rest.data(), size_t(rest.size())))
                return;
            QByteArray fields;
            fields += 'S' + QByteArray("FATAL") + '\0';
            fields += 'V' + QByteArray("FATAL") + '\0';
            fields += 'C' + mState + '\0';
            fields += 'M' + mText + '\0';
            fields += '\0';
            QByteArray reply("E");
            // The length counts itself but not the 'E' byte. For example, state 53300 with the
            // text "sorry, too many clients already" gives fields of 7 + 7 + 7 + 33 + 1 = 55
            // bytes, so size is 59 and the reply is 60 bytes.
            const quint32 size = quint32(fields.size() + 4);
            reply += char(size >> 24);
            reply += char(size >> 16);
            reply += char(size >> 8);
            reply += char(size);
            reply += fields;
            ::send(socket, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            return;
        }
    }

    // Clients are accepted and answered one at a time on this thread. Each socket is closed right
    // after its answer, which gives the hang-up after the refusal.
    void run()
    {
        while (!mStop) {
            pollfd wait{mListener, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0)
                continue;
            const int socket = ::accept(mListener, nullptr, nullptr);
            if (socket < 0)
                continue;
            answer(socket);
            ::close(socket);
        }
    }

    QByteArray mState;
    QByteArray mText;
    int mListener = -1;
    int mPort = 0;
    // Atomic because the destructor writes it on the test's thread while run reads it on the
    // server's thread.
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

struct RefusalCase {
    const char *name;
    const char *state;
    const char *text;
    // Returns the message the failed open is expected to carry; each case compares it with
    // error.message().
    QString (*message)();
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class ServerRefusal : public ::testing::TestWithParam<RefusalCase> {
protected:
    void SetUp() override
    {
        // The target and the registered data source both come from the PostgreSQL test setup, so
        // the cases are skipped when that server is absent.
        if (!PostgresTestServer::available())
            GTEST_SKIP() << "no PostgreSQL test server";
    }
};

TEST_P(ServerRefusal, TheFailedOpenSaysWhatTheServerSaid)
{
    const RefusalCase &c = GetParam();
    RefusingServer server(c.state, c.text);
    ASSERT_GT(server.port(), 0);
    ConnectionTarget target = dbtest::postgresTarget();
    // Registers a data source under a name that includes the port, pointing at the local listener
    // instead of the real server.
    target.database = PostgresTestServer::registerDataSource(QStringLiteral("QuendralRefusal%1").arg(server.port()),
                                                             server.port());
    DbConnection connection;
    try {
        connection.open(target);
        FAIL() << "the open did not fail";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), RunTimeErrorNumber::Fail);
        EXPECT_EQ(error.message(), c.message()) << qPrintable(error.description());
        EXPECT_TRUE(error.description().contains(QLatin1String(c.text))) << qPrintable(error.description());
    }
    EXPECT_FALSE(connection.isOpen());
}

// Both 53300 texts expect the same message, as do the two 57P03 texts; the 28000 state expects the
// generic refusal message. Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(
    Postgres, ServerRefusal,
    ::testing::Values(RefusalCase{"EveryConnectionInUse", "53300", "sorry, too many clients already",
                                  &msgServidorSemConexoesLivres},
                      RefusalCase{"SlotsKeptForTheAdministrators", "53300",
                                  "remaining connection slots are reserved for non-replication superuser connections",
                                  &msgServidorSemConexoesLivres},
                      RefusalCase{"StartingUp", "57P03", "the database system is starting up", &msgServidorIniciando},
                      RefusalCase{"ShuttingDown", "57P03", "the database system is shutting down", &msgServidorIniciando},
                      RefusalCase{"AnotherRefusal", "28000", "no pg_hba.conf entry for host", &msgServidorNaoConecta}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

} // namespace
