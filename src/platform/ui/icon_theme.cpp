/*
 * Adds the system data directories' "icons" folders to Qt's icon theme search paths, keeping the
 * existing paths first, then names the theme.
 */
#include "platform/ui/icon_theme.h"

#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

void useIconTheme(const QString &theme)
{
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList system =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    // A folder already on the list is skipped, so repeated calls add no duplicates.
    for (const QString &path : system)
        if (!paths.contains(path))
            paths << path;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
}
