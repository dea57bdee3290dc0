#include "platform/files/write_failure.h"

#include "platform/system/paths.h"

#include <cerrno>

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

QString message(const QString &path, int errorNumber)
{
    const QString text = QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(Paths::windowsForm(path));
    const QString why = cause(errorNumber);
    return why.isEmpty() ? text + QLatin1Char('.') : text + QStringLiteral(": ") + why + QLatin1Char('.');
}

RunTimeError error(qint32 number, const QString &description, const QString &path, int errorNumber)
{
    return RunTimeError(number, programErrorSource(), description, message(path, errorNumber));
}

} // namespace WriteFailure
