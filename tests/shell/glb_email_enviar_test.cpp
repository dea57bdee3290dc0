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
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kSmtpPassword = QStringLiteral("Segredo#Smtp42");
const QString kDbPassword = QStringLiteral("Segredo#Banco7");

// A loopback port nobody listens on at the moment of the call.
int freeLoopbackPort()
{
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
    LoopbackSmtpServer()
    {
        mRunning = start();
        if (!mRunning)
            reportMissingService(QStringLiteral("the SMTP server /usr/bin/aiosmtpd could not be started"));
    }
    ~LoopbackSmtpServer()
    {
        if (mProcess.state() != QProcess::NotRunning) {
            mProcess.terminate();
            if (!mProcess.waitForFinished(3000))
                mProcess.kill();
            mProcess.waitForFinished(3000);
        }
    }
    bool running() const { return mRunning; }
    int port() const { return mPort; }
    QString mailDir() const { return mDir.path() + QStringLiteral("/mail"); }

    // Every message received so far, as stored.
    QList<QByteArray> messages() const
    {
        QList<QByteArray> result;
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
        if (!QFile::exists(QStringLiteral("/usr/bin/aiosmtpd")))
            return false;
        mPort = freeLoopbackPort();
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QStringLiteral("/usr/bin/aiosmtpd"),
                       {QStringLiteral("-n"), QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(mPort),
                        QStringLiteral("-c"), QStringLiteral("aiosmtpd.handlers.Mailbox"), mailDir()});
        if (!mProcess.waitForStarted(5000))
            return false;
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

struct ReceivedMail {
    QString subject;
    QString body;
};

// Headers and body of a stored message; a base64 body is decoded.
ReceivedMail parseMail(QByteArray raw)
{
    raw.replace("\r\n", "\n");
    const qsizetype split = raw.indexOf("\n\n");
    const QList<QByteArray> headers = raw.left(split).split('\n');
    QByteArray body = raw.mid(split + 2);
    ReceivedMail mail;
    bool base64 = false;
    for (const QByteArray &header : headers) {
        if (header.startsWith("Subject: "))
            mail.subject = QString::fromUtf8(header.mid(9));
        if (header.startsWith("Content-Transfer-Encoding: base64"))
            base64 = true;
    }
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
    ScriptedMessageBoxes boxes;
};

// "E&nviar Email" of the error dialog mails what the dialog shows; the account's password is
// used for nothing but the authentication, and neither password appears in the message.
TEST_F(MailTest, ErrorDialogMailsTheReport)
{
    LoopbackSmtpServer server;
    if (!server.running())
        GTEST_SKIP() << "no SMTP server (/usr/bin/aiosmtpd) could be started";
    writeSettings(server.port(), QStringLiteral("suporte"), kSmtpPassword);

    GLB_ERR_SIST dialog;
    ErrorDialogContent content;
    content.screenName = QStringLiteral("CTB_EXP_LANCTO_CONT");
    content.details = QStringLiteral("-2147217900 - Sintaxe incorreta\r\nperto de 'FROM'.");
    dialog.applyContent(content);
    dialog.btnEnviarEmail->click();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    const ReceivedMail mail = parseMail(messages.first());
    EXPECT_EQ(mail.subject, QStringLiteral("Alerta de erros do sistema Quendral"));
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
    window.EnviarEmail(QStringLiteral("127.0.0.1:%1").arg(server.port()), QString(), kSmtpPassword,
                       QStringLiteral("loja@quendral.test"),
                       QStringLiteral("suporte@quendral.test; fiscal@quendral.test"),
                       QStringLiteral("Alerta de erros do sistema Quendral"), QStringLiteral("linha 1\r\nlinha 2"));
    EXPECT_GE(clock.elapsed(), 2700) << "a coarse timer may fire up to 5% early";
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.falhou());
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_EQ(window.lblProgress->text(), QStringLiteral("Email enviado com sucesso."));
    EXPECT_TRUE(window.lblTime->text().startsWith(QStringLiteral(" 1 Menssagem sendo enviada: ")));
    EXPECT_TRUE(window.lblTime->text().endsWith(QStringLiteral(" seconds.")));
    EXPECT_TRUE(window.lblTime->text().contains(QLatin1Char(','))) << "regional decimal comma";
    ASSERT_GT(window.lstStatus->count(), 3);
    bool sawData = false;
    for (int i = 0; i < window.lstStatus->count(); ++i) {
        EXPECT_FALSE(window.lstStatus->item(i)->text().contains(kSmtpPassword));
        sawData = sawData || window.lstStatus->item(i)->text() == QLatin1String("MAIL FROM:<loja@quendral.test>");
    }
    EXPECT_TRUE(sawData) << [&] {
        QStringList lines;
        for (int i = 0; i < window.lstStatus->count(); ++i)
            lines << window.lstStatus->item(i)->text();
        return lines.join(QStringLiteral(" | ")).toStdString();
    }();
    EXPECT_TRUE(window.lstStatus->selectedItems().isEmpty());
    ASSERT_EQ(server.messages().size(), 1);
    const QByteArray raw = server.messages().first();
    EXPECT_TRUE(raw.contains("suporte@quendral.test, fiscal@quendral.test"));
    EXPECT_TRUE(parseMail(raw).body.startsWith(QStringLiteral("linha 1\r\nlinha 2")));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Nothing listens on the port: the failure box, no time line, and the window still closes.
TEST_F(MailTest, RefusedConnectionShowsTheFailureAndCloses)
{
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
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Falha no envio de email: \r\n")));
    EXPECT_GT(box.text.size(), QStringLiteral("Falha no envio de email: \r\n").size());
    EXPECT_FALSE(box.text.contains(kSmtpPassword));
}

} // namespace
