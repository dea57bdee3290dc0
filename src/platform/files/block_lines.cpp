#include "platform/files/block_lines.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <utility>

int BlockLines::poolThreads()
{
    return std::max(1, std::min(QThreadPool::globalInstance()->maxThreadCount(), 8));
}

void BlockLines::write(ExportFile &file, int first, int last, int threads, const Format &format,
                       const Written &written)
{
    if (last <= first)
        return;
    const int blocks = std::max(1, std::min(threads, (last - first) / std::max(mMinBlockRows, 1)));
    if (blocks == 1) {
        format(file, first, last, true);
        if (written)
            written(first, last);
        return;
    }
    const auto bounds = [&](int b) {
        return std::pair(first + int(qint64(last - first) * b / blocks), first + int(qint64(last - first) * (b + 1) / blocks));
    };
    while (mParts.size() < size_t(blocks))
        mParts.push_back(std::make_unique<Part>());
    for (int b = 1; b < blocks; ++b)
        mParts[size_t(b)]->clear();
    std::vector<std::exception_ptr> errors(static_cast<size_t>(blocks));
    // Blocks 1 on are claimed one at a time, in order, by a few runners on the pool and by this
    // thread once its own block is done: a handful of tasks to start (starting one wakes a thread,
    // which costs far more than handing out a block), and no thread waits on a block that another
    // could have taken.
    std::atomic<int> next{1};
    const auto runBlocks = [&] {
        for (int b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) {
            try {
                const auto [from, to] = bounds(b);
                format(*mParts[size_t(b)], from, to, false);
            } catch (...) {
                errors[size_t(b)] = std::current_exception();
            }
        }
    };
    const int runners = std::min(poolThreads(), blocks - 1);
    QSemaphore done;
    QThreadPool *pool = QThreadPool::globalInstance();
    std::vector<std::unique_ptr<QRunnable>> tasks;
    for (int t = 0; t < runners; ++t) {
        tasks.emplace_back(QRunnable::create([&] {
            runBlocks();
            done.release();
        }));
        tasks.back()->setAutoDelete(false);
        pool->start(tasks.back().get());
    }
    std::exception_ptr firstError;
    try {
        format(file, first, bounds(0).second, true);
    } catch (...) {
        firstError = std::current_exception();
    }
    runBlocks();
    // Runners that no thread of the pool has started yet (a busy pool, a loaded machine) have
    // nothing left to do: they are taken back rather than waited for.
    int waiting = runners;
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task) {
        if (pool->tryTake(task->get()))
            --waiting;
    }
    done.acquire(waiting);
    if (firstError)
        std::rethrow_exception(firstError);
    for (int b = 1; b < blocks; ++b) {
        if (errors[size_t(b)])
            std::rethrow_exception(errors[size_t(b)]);
    }
    if (written)
        written(first, bounds(0).second);
    for (int b = 1; b < blocks; ++b) {
        file.appendLines(std::move(*mParts[size_t(b)]));
        if (written) {
            const auto [from, to] = bounds(b);
            written(from, to);
        }
    }
}

WindowedBlockLines::WindowedBlockLines(ExportFile &file, int threads, int minBlockRows)
    : mFile(file), mThreads(std::max(threads, 1)), mMinBlockRows(std::max(minBlockRows, 1))
{
}

WindowedBlockLines::~WindowedBlockLines()
{
    for (Window &w : mWindows) {
        w.stopped = true;
        wait(w, false);
    }
}

void WindowedBlockLines::runBlocks(Window &w)
{
    for (int b = w.next.fetch_add(1); b < w.blocks && !w.stopped; b = w.next.fetch_add(1)) {
        try {
            const int from = w.first + int(qint64(w.last - w.first) * b / w.blocks);
            const int to = w.first + int(qint64(w.last - w.first) * (b + 1) / w.blocks);
            w.format(*w.parts[size_t(b)], from, to, false);
        } catch (...) {
            w.errors[size_t(b)] = std::current_exception();
        }
    }
}

void WindowedBlockLines::start(Window &w, int first, int last, BlockLines::Format format)
{
    w.first = first;
    w.last = last;
    w.blocks = std::max(1, std::min(mThreads, (last - first) / mMinBlockRows));
    w.format = std::move(format);
    while (w.parts.size() < size_t(w.blocks))
        w.parts.push_back(std::make_unique<Part>());
    for (int b = 0; b < w.blocks; ++b)
        w.parts[size_t(b)]->clear();
    w.errors.assign(size_t(w.blocks), nullptr);
    w.next = 0;
    w.stopped = false;
    w.tasks.clear();
    w.running = true;
    QThreadPool *pool = QThreadPool::globalInstance();
    const int runners = std::min(BlockLines::poolThreads(), w.blocks);
    for (int t = 0; t < runners; ++t) {
        w.tasks.emplace_back(QRunnable::create([&w] {
            runBlocks(w);
            w.done.release();
        }));
        w.tasks.back()->setAutoDelete(false);
        pool->start(w.tasks.back().get());
    }
}

void WindowedBlockLines::wait(Window &w, bool help)
{
    if (!w.running)
        return;
    if (help)
        runBlocks(w);
    else
        w.stopped = true;
    // Runners that no pool thread has started yet are taken back rather than waited for: the
    // blocks they would have taken are done or stopped.
    QThreadPool *pool = QThreadPool::globalInstance();
    int waiting = int(w.tasks.size());
    for (auto task = w.tasks.rbegin(); task != w.tasks.rend(); ++task) {
        if (pool->tryTake(task->get()))
            --waiting;
    }
    w.done.acquire(waiting);
    w.tasks.clear();
    w.running = false;
}

void WindowedBlockLines::hand(Window &w)
{
    for (int b = 0; b < w.blocks; ++b)
        mFile.appendLines(std::move(*w.parts[size_t(b)]));
    // The window's lines read nothing any more.
    w.format = nullptr;
}

void WindowedBlockLines::add(int first, int last, BlockLines::Format format)
{
    if (mThreads == 1) {
        if (last > first)
            format(mFile, first, last, false);
        return;
    }
    Window *before = mPending;
    mPending = nullptr;
    Window *next = nullptr;
    if (last > first) {
        next = before == &mWindows[0] ? &mWindows[1] : &mWindows[0];
        start(*next, first, last, std::move(format));
    }
    if (before) {
        wait(*before, true);
        for (const std::exception_ptr &error : before->errors) {
            if (!error)
                continue;
            if (next)
                wait(*next, false);
            before->format = nullptr;
            std::rethrow_exception(error);
        }
        hand(*before);
    }
    mPending = next;
}

void WindowedBlockLines::finish()
{
    add(0, 0, nullptr);
}

