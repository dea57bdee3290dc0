/*
 * Resolves where the program's Windows places live on this machine and converts paths between the
 * Windows form and the local one. Each place comes from its environment variable, or from a
 * default under Qt's standard locations when the variable is unset or empty, and is always passed
 * through QDir::cleanPath. localPath maps a C: path onto the drive C folder, and windowsForm goes
 * the other way by matching a local path against the Windows directory first and then drive C.
 */
#include "platform/system/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QStandardPaths>

#include <utility>

namespace {
// An empty variable counts as unset. Cleaning drops trailing slashes, which windowsForm's prefix
// test against folder + '/' depends on.
QString fromEnvironment(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::cleanPath(value.isEmpty() ? fallback : value);
}
} // namespace

namespace Paths {

QString windowsDirectory()
{
    return fromEnvironment("QUENDRAL_WINDOWS_DIR",
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               + QStringLiteral("/quendral/windows"));
}

QString driveC()
{
    return fromEnvironment("QUENDRAL_DRIVE_C", QDir::homePath() + QStringLiteral("/quendral/C"));
}

QString programDirectory()
{
    return fromEnvironment("QUENDRAL_DATA_DIR",
                           QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                               + QStringLiteral("/quendral"));
}

QString localPath(const QString &windowsPath)
{
    QString path = windowsPath;
    // Only drive letter C, in either case, is mapped; "D:\x" keeps its letter and just gets
    // forward slashes.
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].toUpper() == QLatin1Char('C'))
        path = driveC() + QLatin1Char('/') + path.mid(2);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A single replace pass turns "///" into "//", so it repeats; "c:\a\\b" ends as <drive C>/a/b.
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

QString windowsForm(const QString &path)
{
    const QString local = localPath(path);
    // The Windows directory first: it may lie inside the folder of drive C:.
    const std::pair<QString, QString> places[] = {{windowsDirectory(), QStringLiteral("C:\\WINDOWS")},
                                                  {driveC(), QStringLiteral("C:")}};
    for (const auto &[folder, windows] : places) {
        // Requiring the separator keeps a folder such as <drive C>x from counting as inside <drive
        // C>.
        if (local == folder || local.startsWith(folder + QLatin1Char('/'))) {
            QString rest = local.mid(folder.size());
            rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
            // Drive C's own folder reads "C:\", while the Windows directory's own folder stays
            // "C:\WINDOWS".
            if (rest.isEmpty() && windows == QLatin1String("C:"))
                rest = QStringLiteral("\\");
            return windows + rest;
        }
    }
    return local;
}

QString executableBaseName()
{
    const QString file = QCoreApplication::applicationFilePath();
    // With no known executable path, a fixed name stands in; completeBaseName drops only the last
    // suffix, so "prog.v2.exe" gives "prog.v2".
    if (file.isEmpty())
        return QStringLiteral("quendral");
    return QFileInfo(file).completeBaseName();
}

QString computerName()
{
    return QHostInfo::localHostName();
}

} // namespace Paths
