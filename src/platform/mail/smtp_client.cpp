#include "platform/mail/smtp_client.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// What the user reads of a failed send, in Portuguese; libcurl's own text goes to the details.
QString failureExplanation(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor de email não respondeu a tempo.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("O servidor de email não foi encontrado.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Não foi possível conectar ao servidor de email.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor de email recusou o usuário ou a senha.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("O servidor de email não oferece conexão segura, exigida para enviar com usuário e senha.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("A conexão com o servidor de email foi interrompida.");
    default:
        return QStringLiteral("O servidor de email não aceitou a mensagem.");
    }
}

// Header values travel on one line: line breaks typed into a field must not start new headers.
QString oneLine(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result.trimmed();
}

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 127)
            return false;
    return true;
}

QByteArray headerText(const QString &text)
{
    const QString line = oneLine(text);
    if (isAscii(line))
        return line.toLatin1();
    return "=?UTF-8?B?" + line.toUtf8().toBase64() + "?=";
}

QByteArray wrappedBase64(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray result;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        result += encoded.mid(i, 76) + "\r\n";
    return result;
}

// Lines of a text with CR LF endings, whatever endings it came with.
QByteArray crlfText(const QString &text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalized.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return normalized.toUtf8();
}

// A body part: plain ASCII with short lines as it is, anything else as UTF-8 in base64.
QByteArray textPart(const QString &body)
{
    const QByteArray bytes = crlfText(body);
    bool plain = isAscii(body);
    for (const QByteArray &line : bytes.split('\n'))
        if (line.size() > 900)
            plain = false;
    if (plain)
        return "Content-Type: text/plain; charset=US-ASCII\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + bytes +
               "\r\n";
    return "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           wrappedBase64(bytes);
}

QStringList addresses(const SmtpMessage &message)
{
    QStringList result;
    for (const QString &part : message.recipients.split(message.delimiter)) {
        const QString address = oneLine(part);
        if (!address.isEmpty())
            result << address;
    }
    return result;
}

QString rfc2822Date()
{
    return QDateTime::currentDateTime().toString(Qt::RFC2822Date);
}

struct Upload {
    QByteArray payload;
    qsizetype sent = 0;
};

size_t readPayload(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const size_t room = size * count;
    const size_t left = static_cast<size_t>(upload->payload.size() - upload->sent);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->payload.constData() + upload->sent, n);
    upload->sent += static_cast<qsizetype>(n);
    return n;
}

// What the transfer reports reaches the client's callbacks on the caller's thread: `post` hands
// each report there (or runs it at once when the transfer runs on that thread).
struct Reporter {
    SmtpClient *client = nullptr;
    int lastPercent = -1;
    std::function<void(std::function<void()>)> post;
};

// Commands shown in the status lines; everything else the client says (the authentication and
// its credentials, the message itself) stays out of them.
bool showableCommand(const QByteArray &line)
{
    static const char *const commands[] = {"EHLO", "HELO", "STARTTLS", "MAIL", "RCPT", "DATA", "QUIT", "RSET"};
    const QByteArray word = line.left(line.indexOf(' ')).trimmed().toUpper();
    for (const char *command : commands)
        if (word == command)
            return true;
    return false;
}

int debugLines(CURL *, curl_infotype type, char *data, size_t size, void *userData)
{
    auto *reporter = static_cast<Reporter *>(userData);
    if (!reporter->client->onStatus || (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT))
        return 0;
    const QByteArray text(data, static_cast<qsizetype>(size));
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (type == CURLINFO_HEADER_OUT && !showableCommand(line))
            continue;
        SmtpClient *client = reporter->client;
        reporter->post([client, text = QString::fromUtf8(line)] { client->onStatus(text); });
    }
    return 0;
}

int progress(void *userData, curl_off_t, curl_off_t, curl_off_t upTotal, curl_off_t upNow)
{
    auto *reporter = static_cast<Reporter *>(userData);
    if (upTotal <= 0 || !reporter->client->onProgress)
        return 0;
    const int percent = static_cast<int>(upNow * 100 / upTotal);
    if (percent != reporter->lastPercent) {
        reporter->lastPercent = percent;
        SmtpClient *client = reporter->client;
        reporter->post([client, percent] { client->onProgress(percent); });
    }
    return 0;
}

QByteArray angleAddress(const QString &address)
{
    const QString a = oneLine(address);
    if (a.startsWith(QLatin1Char('<')))
        return a.toUtf8();
    return "<" + a.toUtf8() + ">";
}

// Runs the transfer and ends the handle. With an application, on a thread of its own while the caller's thread runs
// its events (a window sending the message keeps repainting and answering; libcurl waits for the
// server's answer to the end of the data without returning, even through its multi interface),
// the reports handed back to the caller's thread in order.
CURLcode performAside(CURL *curl, Reporter &reporter)
{
    if (!QCoreApplication::instance()) {
        reporter.post = [](const std::function<void()> &report) { report(); };
        const CURLcode code = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        return code;
    }
    QEventLoop loop;
    QObject context;
    reporter.post = [&context](std::function<void()> report) {
        QMetaObject::invokeMethod(&context, std::move(report), Qt::QueuedConnection);
    };
    CURLcode code = CURLE_OK;
    std::thread transfer([&] {
        code = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        // After every report: the caller's loop ends once they all ran.
        QMetaObject::invokeMethod(&context, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    transfer.join();
    return code;
}

} // namespace

QByteArray SmtpClient::composeMessage(const SmtpMessage &message, QString *error)
{
    QByteArray headers;
    headers += "Date: " + rfc2822Date().toLatin1() + "\r\n";
    headers += "From: " + oneLine(message.from).toUtf8() + "\r\n";
    headers += "To: " + addresses(message).join(QStringLiteral(", ")).toUtf8() + "\r\n";
    headers += "Subject: " + headerText(message.subject) + "\r\n";
    headers += "MIME-Version: 1.0\r\n";

    const QString attachment = message.attachment.trimmed();
    if (attachment.isEmpty())
        return headers + textPart(message.body);

    QFile file(attachment);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Não foi possível ler o anexo %1: %2").arg(attachment, file.errorString());
        return {};
    }
    const QByteArray boundary =
        "=_quendral_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray result = headers + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    result += "--" + boundary + "\r\n" + textPart(message.body);
    const QByteArray name = headerText(QFileInfo(attachment).fileName()).replace('"', '_');
    result += "--" + boundary + "\r\n";
    result += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
    result += "Content-Transfer-Encoding: base64\r\n";
    result += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    result += wrappedBase64(file.readAll());
    result += "--" + boundary + "--\r\n";
    return result;
}

bool SmtpClient::send(const SmtpMessage &message)
{
    auto fail = [this](const QString &explanation, const QString &details = QString()) {
        if (onFailure)
            onFailure(explanation, details);
        return false;
    };

    const QStringList to = addresses(message);
    QString host = message.server.trimmed();
    if (host.isEmpty())
        return fail(QStringLiteral("Servidor de email não informado."));
    if (to.isEmpty())
        return fail(QStringLiteral("Destinatário não informado."));
    if (!host.contains(QLatin1Char(':')))
        host += QStringLiteral(":25");

    QString composeError;
    Upload upload;
    upload.payload = composeMessage(message, &composeError);
    if (upload.payload.isEmpty())
        return fail(composeError);

    CURL *curl = curl_easy_init();
    if (!curl)
        return fail(QStringLiteral("O componente de envio de email não pôde ser criado."));

    Reporter reporter;
    reporter.client = this;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = "smtp://" + host.toUtf8();
    const QByteArray from = angleAddress(message.from);
    const QByteArray user = message.user.trimmed().toUtf8();
    const QByteArray password = message.password.toUtf8();
    curl_slist *recipients = nullptr;
    for (const QString &address : to)
        recipients = curl_slist_append(recipients, angleAddress(address).constData());

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::min(mTimeoutSeconds, 30)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(mTimeoutSeconds));
    // A server that stops answering (after the end of the data, say) is given up on after the
    // response time-out, and a transfer that stalls after as long. Half the time allowed at most:
    // the QUIT that ends the session waits as long again, outside the overall time-out.
    const long responseSeconds = static_cast<long>(std::clamp(mTimeoutSeconds / 2, 1, kResponseTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, responseSeconds);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    if (!user.isEmpty()) {
        // An account: authenticate, and only inside TLS. A server that offers no STARTTLS (or an
        // attacker who strips it from the greeting) ends the send before the password leaves.
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.payload.size()));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &reporter);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugLines);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &reporter);

    // The handle is ended where it ran: its cleanup says QUIT and waits for the answer.
    const CURLcode code = performAside(curl, reporter);
    curl_slist_free_all(recipients);

    if (code != CURLE_OK) {
        QString details = QString::fromUtf8(curl_easy_strerror(code));
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        if (!detail.isEmpty() && detail != details)
            details += QStringLiteral(" (") + detail + QStringLiteral(")");
        return fail(failureExplanation(code), details);
    }
    if (onProgress && reporter.lastPercent != 100)
        onProgress(100);
    if (onSuccess)
        onSuccess();
    return true;
}
