#pragma once
// The small mail window of the error report: it sends one message about three seconds after it
// opens, shows the SMTP dialogue, the progress and the result, and closes itself.
#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QTimer;
class SmtpClient;

class GLB_EMAIL_ENVIAR : public QDialog {
    Q_OBJECT
public:
    explicit GLB_EMAIL_ENVIAR(QWidget *parent = nullptr);
    ~GLB_EMAIL_ENVIAR() override;

    QListWidget *lstStatus = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblProgress = nullptr;
    QLabel *lblTime = nullptr;
    QTimer *Timer1 = nullptr;

    // Keeps the request, starts the timer and shows the window modally; returns once it closed.
    void EnviarEmail(const QString &ServidorEmailEnvio, const QString &UsuarioServidor, const QString &SenhaServidor,
                     const QString &EmailEmitente, const QString &EmailDestino, const QString &TituloMensagem,
                     const QString &TextoEmail, const QString &AnexoEnderecoArquivos = QString());

    // Sends the message and closes the window (the timer's handling).
    void Timer1_Timer();

    // The mail component's four events.
    void poSendMail_Progress(qint32 percentual);
    // `detalhes`: the mail library's own text, shown only under the box's details.
    void poSendMail_SendFailed(const QString &explicacao, const QString &detalhes);
    void poSendMail_SendSuccesful();
    void poSendMail_Status(const QString &status);

    bool falhou() const { return mFalhou; }

    // Unload: releases the mail component and stops the timer.
    void done(int result) override;

private:
    void Form_Load();

    // The request. The password stays here, for the authentication only.
    QString ServidorEmailEnvio;
    QString UsuarioServidor;
    QString SenhaServidor;
    QString EmailEmitente;
    QString EmailDestino;
    QString TituloMensagem;
    QString TextoEmail;
    QString AnexoEnderecoArquivos;
    bool mFalhou = false;
    bool mEnviando = false;   // the window does not close while the message is on its way
    std::unique_ptr<SmtpClient> poSendMail;
};
