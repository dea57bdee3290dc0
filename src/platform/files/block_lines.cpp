#include "platform/files/block_lines.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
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
    std::vector<std::exception_ptr> errors(static_cast<size_t>(blocks));
    QSemaphore done;
    QThreadPool *pool = QThreadPool::globalInstance();
    std::vector<std::unique_ptr<QRunnable>> tasks;
    for (int b = 1; b < blocks; ++b) {
        mParts[size_t(b)]->clear();
        tasks.emplace_back(QRunnable::create([&, b] {
            try {
                const auto [from, to] = bounds(b);
                format(*mParts[size_t(b)], from, to, false);
            } catch (...) {
                errors[size_t(b)] = std::current_exception();
            }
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
    // Blocks that no thread of the pool has started yet (a busy pool, a loaded machine) are
    // formatted here rather than waited for; each still goes into its own part.
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task) {
        if (pool->tryTake(task->get()))
            (*task)->run();
    }
    done.acquire(blocks - 1);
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
