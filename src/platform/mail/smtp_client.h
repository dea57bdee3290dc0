#pragma once
// Sends one plain-text message through an SMTP server (libcurl). The caller waits for the sending
// with its thread's events running (a window stays live) and gets its reports on its own thread as
// it goes: status lines of the SMTP dialogue, the percentage sent, and then either success or
// failure with an explanation. Credentials never reach a status line. The whole exchange takes
// about the time allowed at most: a server silent for a minute, or half the time allowed when that
// is shorter, fails it.
#include <QString>
#include <QStringList>
#include <functional>

struct SmtpMessage {
    QString server;       // "host" or "host:port"; port 25 when none is given
    QString user;         // account; blank: no authentication
    QString password;     // the account's password, used only for authentication
    QString from;         // sender address
    QString recipients;   // one or more addresses separated by `delimiter`
    QString subject;
    QString body;         // lines joined by CR LF
    QString attachment;   // path of a file to attach; blank for none
    QChar delimiter = QLatin1Char(';');
};

class SmtpClient {
public:
    std::function<void(int percent)> onProgress;
    // `explanation` is Portuguese, for the user; `details` is libcurl's own text (empty when the
    // failure is the client's own).
    std::function<void(const QString &explanation, const QString &details)> onFailure;
    std::function<void()> onSuccess;
    std::function<void(const QString &line)> onStatus;

    // Time allowed for the whole exchange, in seconds.
    void setTimeout(int seconds) { mTimeoutSeconds = seconds; }
    static constexpr int kResponseTimeoutSeconds = 60;

    // Sends the message once; returns after it was handed over (true) or failed (false, after
    // onFailure). With an account, authenticates only over TLS (STARTTLS):
    // a server without it refuses the send before the password is sent.
    bool send(const SmtpMessage &message);

    // The message as it travels: headers, a blank line and the body (a multipart message when a
    // file is attached). Lines end in CR LF. Texts outside ASCII are sent as UTF-8 in base64.
    static QByteArray composeMessage(const SmtpMessage &message, QString *error = nullptr);

private:
    int mTimeoutSeconds = 120;
};
