#pragma once
// Lines of a file formatted in contiguous blocks of rows on the thread pool, handed to the file in
// row order, so the bytes are those of one pass. Each line must depend on its row alone (and on
// what the caller settled before); the rows are only read while the blocks run.
#include "platform/files/export_file.h"

#include <QSemaphore>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QRunnable;

// A block's bytes, emptied and filled again call after call, so its memory is taken once.
class BlockBytes final : public ExportBytes {
public:
    void clear()
    {
        mSize = 0;
        mLines = 0;
    }
};

class BlockLines {
public:
    // The lines of rows [from, to) into `out`; `ownThread` is true for the block formatted on the
    // caller's thread (straight into the file), false for the others, which must not share state
    // that reading keeps with that block.
    using Format = std::function<void(ExportBytes &out, int from, int to, bool ownThread)>;
    // After a block's lines went into the file, in row order: rows [from, to).
    using Written = std::function<void(int from, int to)>;

    // The threads a writer uses: the pool's, at most eight.
    static int poolThreads();

    // Rows of a block formatted apart: at least `minBlockRows`, else one block on this thread.
    explicit BlockLines(int minBlockRows = 1024) : mMinBlockRows(minBlockRows) {}

    // Formats rows [first, last) over at most `threads` blocks, the first straight into `file`
    // while the others are formatted apart (on the pool, and on this thread once the first is
    // done: each block goes to the first thread free for it); the others then follow it in order. An exception of
    // any block passes on, after every block has ended, and nothing of the later blocks is added.
    void write(ExportFile &file, int first, int last, int threads, const Format &format,
               const Written &written = {});

private:
    using Part = BlockBytes;
    int mMinBlockRows;
    std::vector<std::unique_ptr<Part>> mParts;
};

// Windows of rows formatted on the pool while the caller settles the next one: the caller settles
// window w, hands it over (add), and settles window w + 1 while the pool formats w. Each window's
// blocks go to the file once the window before has gone, in row order, so the bytes are those of
// one pass. What a window's lines read must stay as it is from its add until the next add (or
// finish) has returned; settling the next window may only read what the pool reads.
class WindowedBlockLines {
public:
    // At most `threads` blocks a window, of at least `minBlockRows` rows. With one thread every
    // window is formatted straight into the file on this thread as it is added.
    WindowedBlockLines(ExportFile &file, int threads, int minBlockRows = 1024);
    // Blocks still running are stopped at their next block and waited for; what they formatted
    // goes nowhere.
    ~WindowedBlockLines();
    WindowedBlockLines(const WindowedBlockLines &) = delete;
    WindowedBlockLines &operator=(const WindowedBlockLines &) = delete;

    // Starts formatting rows [first, last) with `format` (whose `ownThread` is always false) and
    // hands the window before to the file, formatting on this thread whatever block of it no pool
    // thread has taken. An exception of the window before (the first in row order) passes on here,
    // after the window just added has been stopped; nothing of either goes to the file.
    void add(int first, int last, BlockLines::Format format);
    // Hands the last window added to the file; its exception passes on as in add.
    void finish();

private:
    using Part = BlockBytes;
    struct Window {
        int first = 0;
        int last = 0;
        int blocks = 0;
        BlockLines::Format format;
        std::vector<std::unique_ptr<Part>> parts;
        std::vector<std::exception_ptr> errors;
        std::atomic<int> next{0};
        std::atomic<bool> stopped{false};
        QSemaphore done;
        std::vector<std::unique_ptr<QRunnable>> tasks;
        bool running = false;
    };
    void start(Window &w, int first, int last, BlockLines::Format format);
    static void runBlocks(Window &w);
    // Waits for every block of `w`; with `help`, this thread formats the blocks not yet taken.
    static void wait(Window &w, bool help);
    void hand(Window &w);

    ExportFile &mFile;
    int mThreads;
    int mMinBlockRows;
    Window mWindows[2];
    Window *mPending = nullptr;
};

