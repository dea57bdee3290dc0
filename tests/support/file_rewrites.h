#pragma once
// How many times a file that already exists is given new contents while one of these watches its
// folder: each rename onto its name (a whole-file save) and each close of the file itself after a
// write count one. Read from the kernel's own queue of the folder's changes (inotify), so no
// rewrite is missed however quickly the next one follows. A file rewritten once went from its old
// contents to its new ones with nothing between.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/inotify.h>
#include <unistd.h>

class FileRewrites {
public:
    explicit FileRewrites(const QString &file) : mName(QFile::encodeName(QFileInfo(file).fileName()))
    {
        mQueue = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (mQueue >= 0
            && inotify_add_watch(mQueue, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                                 IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
            ::close(mQueue);
            mQueue = -1;
        }
    }
    ~FileRewrites()
    {
        if (mQueue >= 0)
            ::close(mQueue);
    }
    FileRewrites(const FileRewrites &) = delete;
    FileRewrites &operator=(const FileRewrites &) = delete;

    bool watching() const { return mQueue >= 0; }

    // The rewrites since the watch began.
    int count()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t size = mQueue >= 0 ? ::read(mQueue, buffer, sizeof buffer) : -1;
            if (size <= 0)
                break;
            for (const char *at = buffer; at < buffer + size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0 && mName == event->name)
                    ++mCount;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return mCount;
    }

private:
    QByteArray mName;
    int mQueue = -1;
    int mCount = 0;
};
