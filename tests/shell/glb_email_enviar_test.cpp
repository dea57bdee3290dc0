/*
 * Runs the mailing of the error report end to end against loopback SMTP servers. The error
 * dialog's mail button and the mail window's EnviarEmail are each sent to one of three servers: an
 * aiosmtpd process that stores each accepted message as a file, a port nobody listens on, or a
 * server thread that offers AUTH but refuses STARTTLS. Before each test, MailTest fills the
 * connection globals, and ScriptedMessageBoxes records the boxes the code asks for instead of
 * showing them. parseMail splits a stored message into subject and body so the body can be
 * compared line by line. The tests also check that neither password shows in the messages, the
 * status list or the boxes.
 */
#include "shell/glb_email_enviar.h"
#include "shell/glb_err_sist.h"

#include "common/connection.h"
#include "common/error_report.h"
#include "common/globals.h"
#include "common/message_boxes.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "user_input.h"
#include <QTimer>

#include <arpa/inet.h>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Two distinct passwords so a leak of either can be told apart. The tests search for them both raw
// and in base64.
const QString kSmtpPassword = QStringLiteral("Segredo#Smtp42");
const QString kDbPassword = QStringLiteral("Segredo#Banco7");

// A loopback port nobody listens on at the moment of the call.
int freeLoopbackPort()
{
    // Binding to port 0 lets the kernel pick an unused port, which getsockname reads back. The
    // socket is closed before returning, so the port is only free at that moment and another
    // process may take it before it is used. When bind fails the result is 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool acceptsConnections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The SMTP server of the test: aiosmtpd on loopback, keeping each message it accepts in a
// mail folder of the test's own.
class LoopbackSmtpServer {
public:
    // The server is started at once. running() tells each test whether to skip, and
    // reportMissingService is called when the start fails.
    LoopbackSmtpServer()
    {
        mRunning = start();
        if (!mRunning)
            reportMissingService(QStringLiteral("the SMTP server /usr/bin/aiosmtpd could not be started"));
    }
    ~LoopbackSmtpServer()
    {
        // Asks the process to end, kills it if it has not finished within three seconds, then
        // waits again so it has ended before mDir, destroyed after this body, removes its folder.
        if (mProcess.state() != QProcess::NotRunning) {
            mProcess.terminate();
            if (!mProcess.waitForFinished(3000))
                mProcess.kill();
            mProcess.waitForFinished(3000);
        }
    }
    bool running() const { return mRunning; }
    int port() const { return mPort; }
    // The folder lies inside the temporary directory, so each server instance starts with no
    // stored messages.
    QString mailDir() const { return mDir.path() + QStringLiteral("/mail"); }

    // Every message received so far, as stored.
    QList<QByteArray> messages() const
    {
        QList<QByteArray> result;
        // Only files directly in the new subfolder are read, sorted by name. A file that fails to
        // open is skipped, so the count can come out short instead of failing.
        const QDir box(mailDir() + QStringLiteral("/new"));
        for (const QString &name : box.entryList(QDir::Files, QDir::Name)) {
            QFile file(box.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                result << file.readAll();
        }
        return result;
    }

private:
    bool start()
    {
        // Without the server binary, start fails at once and the tests that need the server skip.
        if (!QFile::exists(QStringLiteral("/usr/bin/aiosmtpd")))
            return false;
        // The port is chosen just before launch and handed to the server with -l. The handler
        // class and its argument, the mail folder, follow -c.
        mPort = freeLoopbackPort();
        // The server's stderr goes to the test's own stderr, so its startup errors show in the
        // test log.
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QStringLiteral("/usr/bin/aiosmtpd"),
                       {QStringLiteral("-n"), QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(mPort),
                        QStringLiteral("-c"), QStringLiteral("aiosmtpd.handlers.Mailbox"), mailDir()});
        if (!mProcess.waitForStarted(5000))
            return false;
        // waitForStarted only means the process was launched. The loop probes the port every 50 ms
        // for up to 15 seconds, because the server listens some time after launch. It returns true
        // on the first accepted connection.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            if (acceptsConnections(mPort))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    QTemporaryDir mDir;
    QProcess mProcess;
    int mPort = 0;
    bool mRunning = false;
};

// A server that offers AUTH but no STARTTLS (as one whose STARTTLS an attacker strips from the
// greeting): it answers every command as a willing server would and keeps all it receives.
class PlainAuthSmtpServer {
public:
    // Listens on a kernel-chosen loopback port with a backlog of 1 and serves one client on its
    // own thread. If bind, listen or getsockname fails, mPort stays 0 and no thread starts, which
    // the test's check on port() catches.
    PlainAuthSmtpServer()
    {
        mListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(mListen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(mListen, 1) != 0
            || ::getsockname(mListen, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { serve(); });
    }
    ~PlainAuthSmtpServer()
    {
        ::shutdown(mListen, SHUT_RDWR);
        if (mThread.joinable())
            mThread.join();
        ::close(mListen);
    }
    int port() const { return mPort; }
    QByteArray received()
    {
        // serve appends on its own thread, so the copy is taken under the same mutex.
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }

private:
    void serve()
    {
        // Waits up to 20 seconds for a single client. It serves only that one and returns when the
        // connection ends or stays idle for 20 seconds.
        pollfd waiting{mListen, POLLIN, 0};
        if (::poll(&waiting, 1, 20000) <= 0)
            return;
        const int fd = ::accept(mListen, nullptr, nullptr);
        if (fd < 0)
            return;
        // MSG_NOSIGNAL keeps a send to a client that has already gone from raising SIGPIPE in the
        // test process.
        auto say = [fd](const char *text) { return ::send(fd, text, std::strlen(text), MSG_NOSIGNAL) >= 0; };
        say("220 mail.test ESMTP\r\n");
        QByteArray pending;
        bool inData = false;
        char buffer[4096];
        for (;;) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 20000) <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                // Every byte read is kept before any parsing, so the test sees exactly what the
                // client sent, including any AUTH line.
                mReceived.append(buffer, n);
            }
            pending.append(buffer, n);
            qsizetype end;
            // Complete CRLF lines are taken out of pending, and a partial line waits for the next
            // recv. Commands are upper-cased so lowercase ones match too, e.g. "ehlo x" becomes
            // "EHLO X".
            while ((end = pending.indexOf("\r\n")) >= 0) {
                const QByteArray line = pending.left(end).toUpper();
                pending.remove(0, end + 2);
                // Inside DATA every line is message text until a line holding a lone dot, which
                // ends the message and gets 250.
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        say("250 queued\r\n");
                    }
                } else if (line.startsWith("EHLO")) {
                    // The EHLO reply lists AUTH PLAIN LOGIN and SIZE but no STARTTLS line.
                    say("250-mail.test\r\n250-AUTH PLAIN LOGIN\r\n250 SIZE 1000000\r\n");
                } else if (line.startsWith("AUTH")) {
                    // Any AUTH is accepted at once, so a client that sent its password would be
                    // let in. The test checks that no AUTH line arrived at all.
                    say("235 accepted\r\n");
                } else if (line.startsWith("STARTTLS")) {
                    // STARTTLS is refused even when a client sends it without seeing it offered.
                    say("454 TLS not available\r\n");
                } else if (line.startsWith("DATA")) {
                    inData = true;
                    say("354 go ahead\r\n");
                } else if (line.startsWith("QUIT")) {
                    say("221 bye\r\n");
                } else {
                    // Every other command, such as MAIL FROM or RCPT TO, gets 250.
                    say("250 ok\r\n");
                }
            }
        }
        ::close(fd);
    }

    int mListen = -1;
    int mPort = 0;
    std::thread mThread;
    std::mutex mMutex;
    QByteArray mReceived;
};

struct ReceivedMail {
    QString subject;
    QString body;
};

// Headers and body of a stored message; a base64 body is decoded.
ReceivedMail parseMail(QByteArray raw)
{
    // Line ends become LF so the blank line between headers and body is found as two LFs. With no
    // blank line, split is -1: left(-1) gives the whole message as headers and mid(1) the body.
    raw.replace("\r\n", "\n");
    const qsizetype split = raw.indexOf("\n\n");
    const QList<QByteArray> headers = raw.left(split).split('\n');
    QByteArray body = raw.mid(split + 2);
    ReceivedMail mail;
    bool base64 = false;
    for (const QByteArray &header : headers) {
        // The subject is taken verbatim after the nine characters of "Subject: ", with no decoding
        // of encoded words.
        if (header.startsWith("Subject: "))
            mail.subject = QString::fromUtf8(header.mid(9));
        if (header.startsWith("Content-Transfer-Encoding: base64"))
            base64 = true;
    }
    // The stored base64 body is wrapped over several lines, so simplified and the space removal
    // join it into one run before decoding. A plain body gets its CRLFs back so it compares with
    // strings written with \r\n.
    if (base64)
        body = QByteArray::fromBase64(body.simplified().replace(' ', ""));
    else
        body.replace("\n", "\r\n");
    mail.body = QString::fromUtf8(body);
    return mail;
}

class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These globals are what the error report prints, so the mailed body can be compared with
        // fixed lines. gSenhaBanco is set only so the test can check that it never appears.
        gTipoBanco = QStringLiteral("SQL SERVER");
        gServidor = QStringLiteral("SRV-LOJAS");
        gBancoDados = QStringLiteral("RETAGUARDA");
        gUsuarioBanco = QStringLiteral("sa");
        gSenhaBanco = kDbPassword;
        gTipoConexao = 0;
        gAutenticaWindows = 0;
        gSQL = QStringLiteral("SELECT * FROM PRC_FILIAL WHERE CD_EMP = 1");
    }

    void writeSettings(int port, const QString &user, const QString &password)
    {
        ConfiguracaoEmail email;
        email.servidor = QStringLiteral("127.0.0.1");
        email.porta = QString::number(port);
        email.usuario = user;
        email.senha = password;
        email.remetente = QStringLiteral("loja@quendral.test");
        email.destinatario = QStringLiteral("suporte@quendral.test");
        ASSERT_TRUE(GravarConfiguracaoEmail(email));
    }

    TestEnvironment env;
    // Records every message box the code asks for, so tests can require exactly one or none.
    ScriptedMessageBoxes boxes;
};

// "E&nviar Email" of the error dialog mails what the dialog shows; neither password appears in
// the message.
TEST_F(MailTest, ErrorDialogMailsTheReport)
{
    LoopbackSmtpServer server;
    if (!server.running())
        GTEST_SKIP() << "no SMTP server (/usr/bin/aiosmtpd) could be started";
    // No account: the test server speaks no TLS, and an account would require it.
    writeSettings(server.port(), QString(), kSmtpPassword);

    // applyContent fills the dialog without TrataErro, so no modal loop runs. The stored messages
    // are read right after clickButton returns.
    GLB_ERR_SIST dialog;
    ErrorDialogContent content;
    content.screenName = QStringLiteral("CTB_EXP_LANCTO_CONT");
    content.details = QStringLiteral("-2147217900 - Sintaxe incorreta\r\nperto de 'FROM'.");
    dialog.applyContent(content);
    clickButton(dialog.btnEnviarEmail);

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    const ReceivedMail mail = parseMail(messages.first());
    EXPECT_EQ(mail.subject, QStringLiteral("Alerta de erros do sistema Quendral"));
    // SetUp's globals one per line, two empty lines, the details split at their CRLF, another
    // empty line, then the statement after " SQL: ". Neither password has a line of its own.
    const QStringList expected = {
        QStringLiteral("Banco da dados: SQL SERVER"),
        QStringLiteral("Servidor: SRV-LOJAS"),
        QStringLiteral("Arquivos de dados: RETAGUARDA"),
        QStringLiteral("User Name: sa"),
        QStringLiteral("Conexao: 0"),
        QStringLiteral("Autentica Windows: 0"),
        QStringLiteral("Sistema: Quendral"),
        QStringLiteral("Versão ") + VersaoPrograma(),
        QStringLiteral("Nome tela ou procedimento: CTB_EXP_LANCTO_CONT"),
        QString(),
        QString(),
        QStringLiteral("-2147217900 - Sintaxe incorreta"),
        QStringLiteral("perto de 'FROM'."),
        QString(),
        QStringLiteral(" SQL: SELECT * FROM PRC_FILIAL WHERE CD_EMP = 1"),
    };
    EXPECT_EQ(mail.body.split(QStringLiteral("\r\n")), expected);
    // Each password is searched in the raw stored message, in its base64 form and in the decoded
    // body.
    for (const QString &secret : {kSmtpPassword, kDbPassword}) {
        EXPECT_FALSE(messages.first().contains(secret.toUtf8()));
        EXPECT_FALSE(messages.first().contains(secret.toUtf8().toBase64()));
        EXPECT_FALSE(mail.body.contains(secret));
    }
    // The dialog stays open behind the mail window and the choice is untouched.
    EXPECT_TRUE(gAcaoErro.isEmpty());
}

// The window itself: sends about three seconds after it opens, reports the dialogue, the
// progress and the result, and closes.
TEST_F(MailTest, WindowReportsTheSendingAndCloses)
{
    LoopbackSmtpServer server;
    if (!server.running())
        GTEST_SKIP() << "no SMTP server (/usr/bin/aiosmtpd) could be started";

    GLB_EMAIL_ENVIAR window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Envio de email"));
    EXPECT_EQ(window.Timer1->interval(), 3000);
    EXPECT_EQ(window.lblStatus->text(), QStringLiteral("Status"));
    QElapsedTimer clock;
    clock.start();
    // EnviarEmail returns only once the timer has fired, the send has ended and the window has
    // closed. The recipients are given separated by "; ".
    window.EnviarEmail(QStringLiteral("127.0.0.1:%1").arg(server.port()), QString(), kSmtpPassword,
                       QStringLiteral("loja@quendral.test"),
                       QStringLiteral("suporte@quendral.test; fiscal@quendral.test"),
                       QStringLiteral("Alerta de erros do sistema Quendral"), QStringLiteral("linha 1\r\nlinha 2"));
    // 3000 ms less 300: below the 2850 ms that a timer firing 5% early could reach, which leaves
    // some margin.
    EXPECT_GE(clock.elapsed(), 2700) << "a coarse timer may fire up to 5% early";
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.falhou());
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_EQ(window.lblProgress->text(), QStringLiteral("Email enviado com sucesso."));
    // The time line counts one message and ends in seconds; the number between uses the regional
    // decimal comma set up by the test environment.
    EXPECT_TRUE(window.lblTime->text().startsWith(QStringLiteral(" 1 Menssagem sendo enviada: ")));
    EXPECT_TRUE(window.lblTime->text().endsWith(QStringLiteral(" seconds.")));
    EXPECT_TRUE(window.lblTime->text().contains(QLatin1Char(','))) << "regional decimal comma";
    ASSERT_GT(window.lstStatus->count(), 3);
    bool sawData = false;
    // The status list shows the SMTP dialogue. A MAIL FROM line proves it went past the greeting,
    // and no line may show the password.
    for (int i = 0; i < window.lstStatus->count(); ++i) {
        EXPECT_FALSE(window.lstStatus->item(i)->text().contains(kSmtpPassword));
        sawData = sawData || window.lstStatus->item(i)->text() == QLatin1String("MAIL FROM:<loja@quendral.test>");
    }
    // On failure every status line is printed, joined by bars, so the log shows how far the
    // dialogue got.
    EXPECT_TRUE(sawData) << [&] {
        QStringList lines;
        for (int i = 0; i < window.lstStatus->count(); ++i)
            lines << window.lstStatus->item(i)->text();
        return lines.join(QStringLiteral(" | ")).toStdString();
    }();
    EXPECT_TRUE(window.lstStatus->selectedItems().isEmpty());
    ASSERT_EQ(server.messages().size(), 1);
    const QByteArray raw = server.messages().first();
    // The two recipients given with "; " reach the stored message joined by ", ".
    EXPECT_TRUE(raw.contains("suporte@quendral.test, fiscal@quendral.test"));
    EXPECT_TRUE(parseMail(raw).body.startsWith(QStringLiteral("linha 1\r\nlinha 2")));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Nothing listens on the port: the failure box, no time line, and the window still closes.
TEST_F(MailTest, RefusedConnectionShowsTheFailureAndCloses)
{
    // The port was free when chosen and nothing binds it afterwards, so the connect is refused. A
    // user is given, but the failure comes before TLS is ever asked for.
    const int port = freeLoopbackPort();
    GLB_EMAIL_ENVIAR window;
    window.EnviarEmail(QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("suporte"), kSmtpPassword,
                       QStringLiteral("loja@quendral.test"), QStringLiteral("suporte@quendral.test"),
                       TituloEmailErro(), QStringLiteral("texto"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.falhou());
    EXPECT_TRUE(window.lblTime->text().isEmpty());
    EXPECT_TRUE(window.lblProgress->text().isEmpty());
    ASSERT_EQ(boxes.shown().size(), 1);
    const MessageBoxRequest &box = boxes.shown().first();
    EXPECT_EQ(box.title, QStringLiteral("Quendral"));
    EXPECT_EQ(box.icon, MessageBoxIcon::None);
    EXPECT_EQ(box.buttons, MessageBoxButtons::Ok);
    // Portuguese for the user; libcurl's English only under the details.
    EXPECT_EQ(box.text, QStringLiteral("Falha no envio de email: \r\nNão foi possível conectar ao servidor de email."));
    // The details keep the library's own text, checked only for the word "connect" in any case.
    EXPECT_TRUE(box.details.contains(QStringLiteral("connect"), Qt::CaseInsensitive)) << box.details.toStdString();
    EXPECT_FALSE(box.text.contains(kSmtpPassword));
    EXPECT_FALSE(box.details.contains(kSmtpPassword));
}

// With an account the send requires TLS: a server without STARTTLS gets the failure box, no
// message and never the password, in whatever encoding.
TEST_F(MailTest, AccountWithoutTlsIsRefusedBeforeThePasswordCrosses)
{
    PlainAuthSmtpServer server;
    // Port 0 means bind, listen or getsockname failed and no thread serves.
    ASSERT_GT(server.port(), 0);
    GLB_EMAIL_ENVIAR window;
    window.EnviarEmail(QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("suporte"), kSmtpPassword,
                       QStringLiteral("loja@quendral.test"), QStringLiteral("suporte@quendral.test"),
                       TituloEmailErro(), QStringLiteral("texto"));
    EXPECT_TRUE(window.falhou());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, QStringLiteral("Falha no envio de email: \r\nO servidor de email não oferece "
                                                         "conexão segura, exigida para enviar com usuário e senha."));
    const QByteArray received = server.received();
    // EHLO proves the client reached the server, while no AUTH and no MAIL FROM show that it
    // stopped after reading a capability list without STARTTLS.
    EXPECT_TRUE(received.toUpper().contains("EHLO")) << "the client reached the server";
    EXPECT_FALSE(received.toUpper().contains("AUTH"));
    EXPECT_FALSE(received.contains("MAIL FROM"));
    const QByteArray plain = QByteArray("\0suporte\0") + kSmtpPassword.toUtf8();
    for (const QByteArray &secret : {kSmtpPassword.toUtf8(), kSmtpPassword.toUtf8().toBase64(), plain.toBase64()})
        EXPECT_FALSE(received.contains(secret));
}

} // namespace
