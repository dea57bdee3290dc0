#pragma once
// Lines of a file formatted in contiguous blocks of rows on the thread pool, handed to the file in
// row order, so the bytes are those of one pass. Each line must depend on its row alone (and on
// what the caller settled before); the rows are only read while the blocks run.
#include "platform/files/export_file.h"

#include <functional>
#include <memory>
#include <vector>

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
    // A block's bytes, emptied and filled again call after call, so its memory is taken once.
    class Part final : public ExportBytes {
    public:
        void clear()
        {
            mSize = 0;
            mLines = 0;
        }
    };
    int mMinBlockRows;
    std::vector<std::unique_ptr<Part>> mParts;
};
