/*
 * Removes temporary files that killed runs left behind. A file counts as a stray only if it is a
 * regular file, was last modified before this process started, and its exclusive lock can be taken
 * without waiting; a builder that is still alive holds that lock through hold(), so its file is
 * passed over.
 */
#include "platform/files/held_temporary.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// When this process started (near enough: when its libraries were loaded). A temporary file made
// before then belongs to another run of the program.
const timespec kProcessStart = [] {
    // Read once, at static initialisation, so every sweep in this run compares against the same
    // instant.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool before(const timespec &a, const timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

namespace HeldTemporary {

void hold(int descriptor)
{
    ::flock(descriptor, LOCK_EX);
}

void removeStrays(const QString &folder, const QStringList &wildcards)
{
    const QDir dir(folder);
    const QStringList strays = dir.entryList(wildcards, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : strays) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat byName {};
        if (::lstat(path.constData(), &byName) != 0 || !S_ISREG(byName.st_mode)
            || !before(byName.st_mtim, kProcessStart))
            continue;
        const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0)
            continue;
        struct stat held {};
        // The lock is taken, then the name is checked again against the descriptor's device and
        // inode, so that a different file renamed into that name after the first lstat is never
        // the one unlinked.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor, &held) == 0
            && ::lstat(path.constData(), &byName) == 0 && held.st_dev == byName.st_dev && held.st_ino == byName.st_ino)
            ::unlink(path.constData());
        ::close(descriptor);
    }
}

} // namespace HeldTemporary
