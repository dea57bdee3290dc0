#include "platform/files/block_lines.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

struct BlockLines::Run {
    Format format;
    int first = 0;
    int last = 0;
    int blocks = 1;
    // The first block formatted into a part (all of them apart), rather than on the caller's
    // thread straight into the file.
    int firstPart = 1;
    std::vector<Part *> parts;
    std::vector<std::exception_ptr> errors;
    std::atomic<int> next{0};
    QSemaphore done;
    std::vector<std::unique_ptr<QRunnable>> tasks;

    std::pair<int, int> bounds(int b) const
    {
        return std::pair(first + int(qint64(last - first) * b / blocks),
                         first + int(qint64(last - first) * (b + 1) / blocks));
    }
    // Formats blocks into their parts, one claimed at a time, until none is left.
    void runBlocks()
    {
        for (int b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) {
            try {
                const auto [from, to] = bounds(b);
                format(*parts[size_t(b)], from, to, false);
            } catch (...) {
                errors[size_t(b)] = std::current_exception();
            }
        }
    }
};

int BlockLines::poolThreads()
{
    return std::max(1, std::min(QThreadPool::globalInstance()->maxThreadCount(), 8));
}

BlockLines::BlockLines(int minBlockRows) : mMinBlockRows(minBlockRows)
{
}

BlockLines::~BlockLines()
{
    if (mStarted)
        complete(*mStarted);
}

std::unique_ptr<BlockLines::Run> BlockLines::launch(int first, int last, int threads, Format format, bool firstApart)
{
    auto run = std::make_unique<Run>();
    run->format = std::move(format);
    run->first = first;
    run->last = last;
    run->blocks = std::max(1, std::min(threads, (last - first) / std::max(mMinBlockRows, 1)));
    run->firstPart = firstApart ? 0 : 1;
    run->next = run->firstPart;
    while (mParts.size() < size_t(run->blocks))
        mParts.push_back(std::make_unique<Part>());
    run->parts.assign(size_t(run->blocks), nullptr);
    for (int b = run->firstPart; b < run->blocks; ++b) {
        mParts[size_t(b)]->clear();
        run->parts[size_t(b)] = mParts[size_t(b)].get();
    }
    run->errors.resize(size_t(run->blocks));
    // A handful of tasks to start (starting one wakes a thread, which costs far more than handing
    // out a block), and no thread waits on a block that another could have taken.
    const int runners = std::min(poolThreads(), run->blocks - run->firstPart);
    QThreadPool *pool = QThreadPool::globalInstance();
    Run *shared = run.get();
    for (int t = 0; t < runners; ++t) {
        run->tasks.emplace_back(QRunnable::create([shared] {
            shared->runBlocks();
            shared->done.release();
        }));
        run->tasks.back()->setAutoDelete(false);
        pool->start(run->tasks.back().get());
    }
    return run;
}

void BlockLines::complete(Run &run)
{
    run.runBlocks();
    // Runners that no thread of the pool has started yet (a busy pool, a loaded machine) have
    // nothing left to do: they are taken back rather than waited for.
    QThreadPool *pool = QThreadPool::globalInstance();
    int waiting = int(run.tasks.size());
    for (auto task = run.tasks.rbegin(); task != run.tasks.rend(); ++task) {
        if (pool->tryTake(task->get()))
            --waiting;
    }
    run.done.acquire(waiting);
    run.tasks.clear();
}

void BlockLines::hand(Run &run, ExportFile &file, int fromBlock, const Written &written)
{
    for (int b = run.firstPart; b < run.blocks; ++b) {
        if (run.errors[size_t(b)])
            std::rethrow_exception(run.errors[size_t(b)]);
    }
    for (int b = fromBlock; b < run.blocks; ++b) {
        if (b >= run.firstPart)
            file.appendLines(*run.parts[size_t(b)]);
        if (written) {
            const auto [from, to] = run.bounds(b);
            written(from, to);
        }
    }
}

void BlockLines::write(ExportFile &file, int first, int last, int threads, const Format &format,
                       const Written &written)
{
    if (last <= first)
        return;
    if (std::max(1, std::min(threads, (last - first) / std::max(mMinBlockRows, 1))) == 1) {
        format(file, first, last, true);
        if (written)
            written(first, last);
        return;
    }
    const std::unique_ptr<Run> run = launch(first, last, threads, format, false);
    std::exception_ptr firstError;
    try {
        format(file, first, run->bounds(0).second, true);
    } catch (...) {
        firstError = std::current_exception();
    }
    complete(*run);
    if (firstError)
        std::rethrow_exception(firstError);
    if (written)
        written(first, run->bounds(0).second);
    hand(*run, file, 1, written);
}

void BlockLines::start(int first, int last, int threads, Format format)
{
    if (mStarted) {
        complete(*mStarted);
        mStarted.reset();
    }
    if (last > first)
        mStarted = launch(first, last, threads, std::move(format), true);
}

void BlockLines::finish(ExportFile &file, const Written &written)
{
    if (!mStarted)
        return;
    const std::unique_ptr<Run> run = std::move(mStarted);
    complete(*run);
    hand(*run, file, 0, written);
}
