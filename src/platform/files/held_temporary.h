#pragma once
// Temporary files that are built beside their target and then renamed over it. Each is held
// under an exclusive lock by the process that builds it until it is renamed or dropped; a process
// that ends, however it ends (killed included), lets its locks go. A temporary file made before
// this process started that nobody holds any more was left behind by a run that was killed while
// it built the file: the next run removes it.
#include <QString>
#include <QStringList>

namespace HeldTemporary {

// Holds the open temporary file `descriptor` until it is closed. A file system without locks
// lets the file be built all the same (its strays then stay).
void hold(int descriptor);

// Removes from `folder` the strays among the files whose names match `wildcards` (QDir's "*"
// and "?"). Any doubt (a file that cannot be opened or locked, a name that moved meanwhile)
// leaves the file where it is.
void removeStrays(const QString &folder, const QStringList &wildcards);

} // namespace HeldTemporary
