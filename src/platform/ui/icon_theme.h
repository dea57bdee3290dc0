#pragma once
// The icon theme that gives the toolbar buttons their pictures (QIcon::fromTheme).
#include <QString>

// Names `theme` as the program's icon theme and makes sure the system's icon folders (the
// "icons" folders of the data directories) are searched for it, whatever the platform plugin
// searches by itself.
void useIconTheme(const QString &theme);
