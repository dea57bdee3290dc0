#pragma once
// While alive, no file of this process may grow beyond `bytes`: a write past it fails with EFBIG
// (the signal the system would send for it is ignored meanwhile). A write failure for real, in
// the middle of a file, where a full disk cannot be had.
#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mKept);
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, mKept.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mKept);
        std::signal(SIGXFSZ, mSignal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit mKept{};
    void (*mSignal)(int) = nullptr;
};
