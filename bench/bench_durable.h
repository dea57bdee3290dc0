#pragma once
// The durable end of a bare side's file, as the program's workbooks end: the file written beside
// its target is synced to disk, then renamed over the target in one step.
#include <QByteArray>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace benchsuite {

// True when `written` reached the disk and took the place of `target`.
inline bool syncAndReplace(const QByteArray &written, const QByteArray &target)
{
    const int descriptor = ::open(written.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    return synced && std::rename(written.constData(), target.constData()) == 0;
}

} // namespace benchsuite
