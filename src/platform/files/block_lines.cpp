#include "platform/files/block_lines.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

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
        file.appendLines(*mParts[size_t(b)]);
        if (written) {
            const auto [from, to] = bounds(b);
            written(from, to);
        }
    }
}
