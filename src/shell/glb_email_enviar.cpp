/*
 * A tool dialog that sends one mail through SmtpClient and reports on it. EnviarEmail stores the
 * request, restarts Timer1 and enters exec. When the timer fires, Timer1_Timer builds an
 * SmtpMessage, calls send and closes the dialog with done. While send runs, the client's callbacks
 * fill the status list and the progress label. On failure they show a message box and set mFalhou,
 * which callers read through falhou(). mEnviando keeps done from closing the window until send has
 * returned.
 */
#include "shell/glb_email_enviar.h"

#include "common/hourglass.h"
#include "common/settings.h"
#include "platform/mail/smtp_client.h"
#include "platform/text/vb_format.h"
#include "platform/core/message_box.h"
#include "shell/toolbar_modes.h"
#include "platform/ui/window_keys.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

namespace {
// Sizes are kept in twips at 15 twips per pixel: 6000 by 2070 twips gives a fixed window of 400 by
// 138 pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int kWidthTwips = 6000;
constexpr int kHeightTwips = 2070;
// The delay between opening and sending; the timer is stopped as soon as it fires, so it sends
// only once.
constexpr int kTimerIntervalMs = 3000;

double secondsOfDay()
{
    const QTime now = QTime::currentTime();
    return now.msecsSinceStartOfDay() / 1000.0;
}

QLabel *boldLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
} // namespace

GLB_EMAIL_ENVIAR::GLB_EMAIL_ENVIAR(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("GLB_EMAIL_ENVIAR"));
    keepEscapeFromClosing(this);
    setWindowTitle(QStringLiteral("Envio de email"));
    setFixedSize(kWidthTwips / kTwipsPerPixel, kHeightTwips / kTwipsPerPixel);

    lblStatus = boldLabel(this, "lblStatus");
    lblStatus->setText(QStringLiteral("Status"));
    lstStatus = new QListWidget(this);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    QPalette palette = lstStatus->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    lstStatus->setPalette(palette);
    lblProgress = boldLabel(this, "lblProgress");
    lblProgress->setAlignment(Qt::AlignCenter);
    lblTime = boldLabel(this, "lblTime");
    lblTime->setAlignment(Qt::AlignCenter);

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblStatus, 0, 0, Qt::AlignTop);
    layout->addWidget(lstStatus, 0, 1);
    layout->addWidget(lblProgress, 1, 0, 1, 2);
    layout->addWidget(lblTime, 2, 0, 1, 2);
    layout->setRowStretch(0, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &GLB_EMAIL_ENVIAR::Timer1_Timer);

    // Form_Load runs from the constructor, so the callbacks are wired and Timer1 is already
    // running before EnviarEmail is called.
    Form_Load();
}

GLB_EMAIL_ENVIAR::~GLB_EMAIL_ENVIAR() = default;

void GLB_EMAIL_ENVIAR::Form_Load()
{
    CentralizaForm(this);
    poSendMail = std::make_unique<SmtpClient>();
    poSendMail->onProgress = [this](int percent) { poSendMail_Progress(percent); };
    poSendMail->onFailure = [this](const QString &explanation, const QString &details) {
        poSendMail_SendFailed(explanation, details);
    };
    poSendMail->onSuccess = [this] { poSendMail_SendSuccesful(); };
    poSendMail->onStatus = [this](const QString &line) { poSendMail_Status(line); };
    // Centres on the primary screen's full geometry after CentralizaForm has run, so this
    // placement is the one that stands; on a 1920 by 1080 screen the 400 by 138 window lands at
    // 760, 471.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    lblProgress->clear();
    lblTime->clear();
    repaint();
    Timer1->start();
}

void GLB_EMAIL_ENVIAR::EnviarEmail(const QString &servidorEmailEnvio, const QString &usuarioServidor,
                                   const QString &senhaServidor, const QString &emailEmitente,
                                   const QString &emailDestino, const QString &tituloMensagem,
                                   const QString &textoEmail, const QString &anexoEnderecoArquivos)
{
    ServidorEmailEnvio = servidorEmailEnvio;
    UsuarioServidor = usuarioServidor;
    SenhaServidor = senhaServidor;
    EmailEmitente = emailEmitente;
    EmailDestino = emailDestino;
    TituloMensagem = tituloMensagem;
    TextoEmail = textoEmail;
    AnexoEnderecoArquivos = anexoEnderecoArquivos;
    // Restarted here so the three seconds count from this call; exec then runs the event loop in
    // which the timeout arrives.
    Timer1->start();
    raise();
    exec();
}

void GLB_EMAIL_ENVIAR::Timer1_Timer()
{
    // Stopped first so the interval cannot start a second send while the status callbacks process
    // events during this one.
    Timer1->stop();
    QString servidor = ServidorEmailEnvio;
    // A blank server falls back to the SERVIDOR_SMTP_ZOLM parameter, read at NivelEmpresa with
    // filial 0.
    if (servidor.trimmed().isEmpty()) {
        qint32 filial = 0;
        servidor = BuscaParametro(objectName(), QStringLiteral("SERVIDOR_SMTP_ZOLM"), NivelEmpresa, filial);
    }
    lstStatus->clear();
    lblTime->clear();
    MostraAmpulheta();

    SmtpMessage message;
    message.server = servidor;
    message.user = UsuarioServidor;
    message.password = SenhaServidor;
    message.from = EmailEmitente;
    message.body = TextoEmail;
    if (!AnexoEnderecoArquivos.trimmed().isEmpty())
        message.attachment = AnexoEnderecoArquivos.trimmed();
    const double inicio = secondsOfDay();

    message.recipients = EmailDestino;
    message.subject = TituloMensagem;
    lblTime->setText(QStringLiteral("Sending message ") + QStringLiteral(" 1"));
    // mEnviando is true only while send runs; a close requested meanwhile, for example through the
    // status callback's processEvents, is ignored by done.
    mEnviando = true;
    if (poSendMail)
        poSendMail->send(message);
    mEnviando = false;

    // The elapsed time is shown only when no failure was reported; a start at 36001.5 and an end
    // at 36003.7 seconds of the day shows 2.2 seconds.
    if (!mFalhou)
        lblTime->setText(QStringLiteral(" 1") + QStringLiteral(" Menssagem sendo enviada: ") +
                         Vb::format(secondsOfDay() - inicio, QStringLiteral("#,##0.0")) + QStringLiteral(" seconds."));

    RetiraAmpulheta();
    Timer1->stop();
    // Closes with Accepted whether or not the send failed; callers tell the two apart with
    // falhou().
    done(QDialog::Accepted);
}

void GLB_EMAIL_ENVIAR::poSendMail_Progress(qint32 percentual)
{
    lblProgress->setText(QString::number(percentual) + QStringLiteral("% envio"));
}

void GLB_EMAIL_ENVIAR::poSendMail_SendFailed(const QString &explicacao, const QString &detalhes)
{
    MessageBoxRequest request;
    request.icon = MessageBoxIcon::None;
    request.buttons = MessageBoxButtons::Ok;
    request.title = QStringLiteral("Quendral");
    request.text = QStringLiteral("Falha no envio de email: ") + QStringLiteral("\r\n") + explicacao;
    request.details = detalhes;
    showMessageBox(request);
    mFalhou = true;
    lblProgress->clear();
    lblTime->clear();
}

void GLB_EMAIL_ENVIAR::poSendMail_SendSuccesful()
{
    lblProgress->setText(QStringLiteral("Email enviado com sucesso."));
}

void GLB_EMAIL_ENVIAR::poSendMail_Status(const QString &status)
{
    lstStatus->addItem(status);
    // processEvents lets the new line paint while the send is still in progress.
    QCoreApplication::processEvents();
    lstStatus->setCurrentRow(lstStatus->count() - 1);
    lstStatus->clearSelection();
}

void GLB_EMAIL_ENVIAR::done(int result)
{
    // A close during sending is dropped, not deferred; Timer1_Timer's own done, after send
    // returns, is what closes the window.
    if (mEnviando)
        return;
    // Releasing the client here also drops its callbacks, which capture this.
    poSendMail.reset();
    Timer1->stop();
    Timer1->setInterval(0);
    QDialog::done(result);
}
