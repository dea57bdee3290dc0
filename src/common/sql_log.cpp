/*
 * Appends statement text to a daily log file in the program's Logs folder when the configuration
 * switch is on. GravaLog reads the switch on every call, creates the folder when it is missing,
 * and appends one entry to the file named after the current day. Any RunTimeError along the way,
 * an out-of-range switch included, ends in an inconsistency box instead of reaching the caller.
 */
#include "common/sql_log.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "platform/core/run_time_error.h"
#include "platform/ini/private_profile.h"
#include "platform/system/paths.h"
#include "platform/text/win1252.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace {
// Part of every log file name, between "Quivra-" and the day.
const QString kProgramTitle = QStringLiteral("Quendral");

// The switch value as the log reads it: the number at the start of the text (0 when there is
// none), rounded to a whole 16-bit number with halves to the even one. Out of range raises
// error 6 (overflow).
qint16 switchValue(const QString &text)
{
    // Only the leading number counts: " 1abc" reads 1, "1e2" reads 100, and "abc" or empty text
    // reads 0.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    const double value = match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    // 0.4 and 0.5 give 0, which turns the log off; 1.5 and 2.5 both give 2. Any nonzero result
    // turns it on.
    const double rounded = std::nearbyint(value);  // the default rounding mode is to the even one
    if (rounded < -32768.0 || rounded > 32767.0)
        throw RunTimeError(6, programErrorSource(), QStringLiteral("Estouro"));
    return qint16(rounded);
}
} // namespace

QString sqlLogFolder()
{
    return Paths::programDirectory() + QStringLiteral("/Logs");
}

QString sqlLogFile(const QDate &day)
{
    // The day is written as day, month and four-digit year, so each day starts a new file in the
    // same folder.
    return sqlLogFolder() + QStringLiteral("/Quivra-") + kProgramTitle + QLatin1Char('-')
           + day.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".log");
}

void CriaPastaLogs()
{
    const QString folder = sqlLogFolder();
    if (QDir(folder).exists())
        return;
    // QDir::mkdir creates only the last folder of the path; a failure is raised as error 75, which
    // GravaLog turns into a message.
    if (!QDir().mkdir(folder))
        throw RunTimeError(75, programErrorSource(), QStringLiteral("Erro de acesso ao caminho/arquivo"));
}

void GravaLog(const QString &texto)
{
    try {
        const QString value = PrivateProfile::readString(QStringLiteral("Outros Parametros"),
                                                         QStringLiteral("Gerar Log Consulta"), QString(),
                                                         Paths::localPath(gArquivoIni), 256);
        // Read on every call, so a change to the configuration file takes effect on the next
        // statement.
        if (switchValue(value) == 0)
            return;
        const QDateTime now = QDateTime::currentDateTime();
        CriaPastaLogs();
        // One instant gives both the file's day and the entry's time, so an entry written near
        // midnight lands in the file of its own timestamp.
        QFile file(sqlLogFile(now.date()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            throw RunTimeError(75, programErrorSource(), QStringLiteral("Erro de acesso ao caminho/arquivo"));
        const QString prefix = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" - ");
        // Each entry is a line of 100 dashes, then the timestamp, " - " and the text, each ended
        // by CR LF and encoded as Windows-1252.
        const QString entry = QString(100, QLatin1Char('-')) + QStringLiteral("\r\n") + prefix + texto + QStringLiteral("\r\n");
        const QByteArray bytes = Win1252::encode(entry);
        // The file is closed before a short write is raised as error 57, so the handle is not left
        // open.
        if (file.write(bytes) != bytes.size()) {
            file.close();
            throw RunTimeError(57, programErrorSource(), QStringLiteral("Erro de E/S do dispositivo"));
        }
        file.close();
    } catch (const RunTimeError &error) {
        MsgInconsistencia(QStringLiteral("Erro ao registrar o log do Sistema.") + QStringLiteral("\r\n")
                          + QStringLiteral("Erro : ") + QString::number(error.number()) + QLatin1Char('-')
                          + error.description());
    }
}
