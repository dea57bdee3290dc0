/*
 * Turns system error numbers into Portuguese sentences about a failed file write or folder
 * creation, with the path in its Windows form. It also creates missing folders one step at a time,
 * so a failure reports the error number of the first step that went wrong. cause() maps a handful
 * of numbers to a clause, and withCause() joins that clause to the sentence. error() wraps
 * message() into a RunTimeError.
 */
#include "platform/files/write_failure.h"

#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace WriteFailure {

QString cause(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("o disco está cheio");
    case EFBIG:
        return QStringLiteral("o arquivo passou do tamanho permitido");
    case EROFS:
        return QStringLiteral("a pasta é somente leitura");
    case EACCES:
    case EPERM:
        return QStringLiteral("não há permissão para gravar na pasta");
    case ENOENT:
        return QStringLiteral("a pasta não existe");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho é um arquivo, não uma pasta");
    case EISDIR:
        return QStringLiteral("já existe uma pasta com esse nome");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do arquivo é longo demais");
    case EIO:
        return QStringLiteral("houve um erro de leitura ou gravação no disco");
    default:
        return QString();
    }
}

namespace {
QString withCause(const QString &text, int errorNumber)
{
    const QString why = cause(errorNumber);
    // With ENOSPC the result ends "...\"C:\x\y.csv\": o disco está cheio."; with 0 or an unmapped
    // number it ends "...\"C:\x\y.csv\"." instead.
    return why.isEmpty() ? text + QLatin1Char('.') : text + QStringLiteral(": ") + why + QLatin1Char('.');
}
} // namespace

QString message(const QString &path, int errorNumber)
{
    return withCause(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(Paths::windowsForm(path)),
                     errorNumber);
}

QString folderMessage(const QString &path, int errorNumber)
{
    return withCause(QStringLiteral("Não foi possível criar a pasta \"%1\"").arg(Paths::windowsForm(path)),
                     errorNumber);
}

int makeFolder(const QString &localPath)
{
    const QString path = QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return 0;
    // Each missing folder from the top down, so that the failure's number is the first step's.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        // For /a/b the steps are /a, then /a/b. The path was made absolute above, so current
        // always starts at the root.
        current += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(current);
        struct stat st {};
        if (::stat(name.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
            continue;
        }
        // A stat that failed for a reason other than absence, such as EACCES on a parent folder,
        // returns that number instead of trying mkdir.
        if (errno != ENOENT)
            return errno;
        // EEXIST counts as success, because another process may have made the folder between the
        // stat and the mkdir.
        if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

RunTimeError error(qint32 number, const QString &description, const QString &path, int errorNumber)
{
    return RunTimeError(number, programErrorSource(), description, message(path, errorNumber));
}

} // namespace WriteFailure
