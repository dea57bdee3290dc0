// A server that stops answering after the end of the message: the send fails within the time
// allowed, and the caller's events keep running meanwhile (the test's own server and timer run on
// the same thread as the send).
#include "platform/mail/smtp_client.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// An SMTP server on 127.0.0.1 in this thread: it answers the greeting, EHLO, MAIL, RCPT and
// DATA; after the final dot it answers only when told to.
class LoopbackServer {
public:
    explicit LoopbackServer(bool answerEndOfData) : mAnswerEndOfData(answerEndOfData)
    {
        mServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&mServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = mServer.nextPendingConnection()) {
                socket->write("220 stall.test ESMTP\r\n");
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { serve(socket); });
            }
        });
    }
    quint16 port() const { return mServer.serverPort(); }
    bool endOfDataReceived() const { return mEndOfData; }

private:
    void serve(QTcpSocket *socket)
    {
        mPending += socket->readAll();
        qsizetype end;
        while ((end = mPending.indexOf("\r\n")) >= 0) {
            const QByteArray line = mPending.left(end).toUpper();
            mPending.remove(0, end + 2);
            if (mInData) {
                if (line == ".") {
                    mInData = false;
                    mEndOfData = true;
                    if (mAnswerEndOfData)
                        socket->write("250 queued\r\n");
                }
            } else if (line.startsWith("EHLO")) {
                socket->write("250-stall.test\r\n250 SIZE 1000000\r\n");
            } else if (line.startsWith("DATA")) {
                mInData = true;
                socket->write("354 go ahead\r\n");
            } else if (line.startsWith("QUIT")) {
                socket->write("221 bye\r\n");
            } else {
                socket->write("250 ok\r\n");
            }
        }
    }

    QTcpServer mServer;
    QByteArray mPending;
    bool mAnswerEndOfData;
    bool mInData = false;
    bool mEndOfData = false;
};

struct StallCase {
    const char *name;
    bool answerEndOfData;
    bool sent;
};

class SmtpStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(SmtpStall, SendEndsWithinTheTimeAllowedWhileEventsRun)
{
    const StallCase &c = GetParam();
    LoopbackServer server(c.answerEndOfData);
    ASSERT_GT(server.port(), 0);
    SmtpMessage message;
    message.server = QStringLiteral("127.0.0.1:%1").arg(server.port());
    message.from = QStringLiteral("loja@quendral.test");
    message.recipients = QStringLiteral("suporte@quendral.test");
    message.subject = QStringLiteral("Alerta");
    message.body = QStringLiteral("linha 1\r\nlinha 2");

    SmtpClient client;
    client.setTimeout(2);
    QString failure, details;
    client.onFailure = [&failure, &details](const QString &explanation, const QString &libraryText) {
        failure = explanation;
        details = libraryText;
    };
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    const bool sent = client.send(message);
    const qint64 elapsed = clock.elapsed();

    EXPECT_EQ(sent, c.sent) << failure.toStdString();
    EXPECT_TRUE(server.endOfDataReceived());
    EXPECT_LT(elapsed, 4000);
    if (!c.sent) {
        EXPECT_GE(elapsed, 900);
        // The user reads Portuguese; libcurl's text is kept for the details.
        EXPECT_EQ(failure, QStringLiteral("O servidor de email não respondeu a tempo."));
        EXPECT_TRUE(details.contains(QStringLiteral("Timeout"), Qt::CaseInsensitive)) << details.toStdString();
        // The timer ran again and again while the send waited (about every 20 ms on a quiet
        // machine, less often on a busy one); a send that held the thread would let it run at
        // most once, after the wait: a timer's missed ticks do not pile up.
        EXPECT_GE(ticks, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Loopback, SmtpStall,
                         ::testing::Values(StallCase{"ServerStallsAfterTheData", false, false},
                                           StallCase{"ServerAnswers", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
