#include "platform/files/export_file.h"

#include "platform/system/paths.h"
#include "platform/text/win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

ExportByteMap ExportByteMap::windows1252()
{
    ExportByteMap map;
    for (int i = 0; i < 256; ++i)
        map.bytes[size_t(i)] = qint16(Win1252::codeOf(QChar(char16_t(i))));
    map.update();
    return map;
}

ExportByteMap ExportByteMap::with(char16_t from, char16_t to) const
{
    ExportByteMap map = *this;
    if (from < 256)
        map.bytes[from] = to == char16_t(-1) ? qint16(-1) : qint16(Win1252::codeOf(QChar(to)));
    map.update();
    return map;
}

void ExportByteMap::update()
{
    // A control character kept, or written in place of another, would break the line.
    for (qint16 &b : bytes) {
        if ((b >= 0 && b < 0x20) || b == 0x7F)
            b = ' ';
    }
    changedAsciiCount = 0;
    for (int i = 0x20; i < 0x7F; ++i) {
        if (bytes[size_t(i)] == i)
            continue;
        if (changedAsciiCount < 0 || changedAsciiCount == int(changedAscii.size())) {
            changedAsciiCount = -1;
            continue;
        }
        changedAscii[size_t(changedAsciiCount++)] = char16_t(i);
    }
}

namespace {

constexpr qsizetype kFlushSize = 1 << 20;

bool isControl(char16_t u)
{
    return u < 0x20 || u == 0x7F;
}

// The byte of each of the first 256 code points in a field's text: Windows-1252, control
// characters as blanks.
constexpr std::array<char, 256> kFieldBytes = [] {
    std::array<char, 256> bytes{};
    for (int i = 0; i < 256; ++i) {
        const bool undefined = i == 0x81 || i == 0x8D || i == 0x8F || i == 0x90 || i == 0x9D;
        if (i < 0x20 || i == 0x7F)
            bytes[size_t(i)] = ' ';
        else if (i >= 0x80 && i <= 0x9F && !undefined)
            bytes[size_t(i)] = '?'; // C1 controls that Windows-1252 gives other characters' bytes
        else
            bytes[size_t(i)] = char(i);
    }
    return bytes;
}();

// The byte of a character above U+00FF at `p`, moving `p` past it: a pair of surrogates is one
// character (one "?").
char wideByte(const QChar *&p, const QChar *last)
{
    const QChar c = *p++;
    if (c.isHighSurrogate() && p != last && p->isLowSurrogate()) {
        ++p;
        return '?';
    }
    return char(Win1252::codeOf(c));
}

#ifdef __SSE2__
// Copies runs of eight printable ASCII characters, none of them among `changed`, at once, and
// the other blocks of eight through `put`, until fewer than eight characters are left.
template <typename Put>
char *copyPrintableRuns(char *dst, const QChar *&p, const QChar *last, const __m128i *changed, int changedCount,
                        const Put &put)
{
    const __m128i belowPrintable = _mm_set1_epi16(0x1F);
    const __m128i delete_ = _mm_set1_epi16(0x7F);
    while (last - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // Lanes from U+0020 to U+007E (signed: units from U+8000 on are negative) not changed.
        __m128i plain = _mm_and_si128(_mm_cmpgt_epi16(units, belowPrintable), _mm_cmplt_epi16(units, delete_));
        for (int i = 0; i < changedCount; ++i)
            plain = _mm_andnot_si128(_mm_cmpeq_epi16(units, changed[i]), plain);
        if (_mm_movemask_epi8(plain) == 0xFFFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(units, units));
            dst += 8;
            p += 8;
        } else {
            // A pair of surrogates at the block's end takes `p` one past it.
            for (const QChar *stop = p + 8; p < stop;)
                dst = put(dst, p);
        }
    }
    return dst;
}
#endif

// A text in Windows-1252 at `dst` (room for one byte a UTF-16 unit); returns the end. Control
// characters as blanks unless `KeepControls`.
template <bool KeepControls>
char *encodeText(char *dst, QStringView text)
{
    const QChar *p = text.data();
    const QChar *const last = p + text.size();
    const auto put = [last](char *dst, const QChar *&p) {
        const char16_t u = p->unicode();
        if (Q_LIKELY(u < 256)) {
            *dst = KeepControls && isControl(u) ? char(u) : kFieldBytes[u];
            ++p;
        } else {
            *dst = wideByte(p, last);
        }
        return dst + 1;
    };
#ifdef __SSE2__
    dst = copyPrintableRuns(dst, p, last, nullptr, 0, put);
#endif
    while (p < last)
        dst = put(dst, p);
    return dst;
}
// The size of an export file's buffers: a flush's worth and room for the line that fills it.
constexpr qsizetype kBufferBytes = kFlushSize + 4096;

// Export files' buffers kept from one file for the next: memory the process has touched already,
// so that each month's file does not fault in megabytes of fresh pages again. Only the pages a
// buffer was written to are resident: a file's buffers, written whole, are kept apart from the
// blocks of lines formatted on the pool, which write a small part of theirs. A file given a
// block's buffer would fault in the rest of it on the thread that hands the lines over.
class BufferCache {
public:
    // At most `kept` buffers are kept; any more are freed.
    explicit BufferCache(size_t kept) : mKept(kept) {}
    ~BufferCache()
    {
        for (char *b : mFree)
            std::free(b);
    }
    char *take()
    {
        {
            std::lock_guard lock(mMutex);
            if (!mFree.empty()) {
                char *b = mFree.back();
                mFree.pop_back();
                return b;
            }
        }
        char *b = static_cast<char *>(std::malloc(size_t(kBufferBytes)));
        if (!b)
            qBadAlloc();
        return b;
    }
    // A buffer of another size (one that grew for a long line) is freed.
    void give(char *b, qsizetype capacity)
    {
        if (capacity == kBufferBytes) {
            std::lock_guard lock(mMutex);
            if (mFree.size() < mKept) {
                mFree.push_back(b);
                return;
            }
        }
        std::free(b);
    }

private:
    const size_t mKept;
    std::mutex mMutex;
    std::vector<char *> mFree;
};

// A file's own buffer and those its writer thread may hold.
BufferCache &fileBufferCache()
{
    static BufferCache cache(9);
    return cache;
}

// The blocks of a pass formatted on the pool (four a pool thread, at most eight threads).
BufferCache &blockBufferCache()
{
    static BufferCache cache(32);
    return cache;
}

// The number of decimal digits of `value` (1 for 0).
int digitCount(quint64 value)
{
    static constexpr quint64 kPowers[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull,
                                          10000000000000000000ull};
    // log10 from the bit length (1233/4096 is just above log10(2)), then one comparison.
    const quint64 odd = value | 1; // the same count, and 1 for 0
    const int guess = (64 - std::countl_zero(odd)) * 1233 >> 12;
    return guess + (odd >= kPowers[guess] ? 1 : 0);
}

constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

// Exactly `count` digits of `value` (below 10^count), leading zeros included: decimals.
char *writeFixedDigits(char *out, quint64 value, int count)
{
    char *const end = out + count;
    char *p = end;
    for (; count >= 2; count -= 2) {
        const unsigned pair = unsigned(value % 100) * 2;
        value /= 100;
        *--p = kPairs[pair + 1];
        *--p = kPairs[pair];
    }
    if (count == 1)
        *--p = char('0' + value % 10);
    return end;
}

// The digits of `value`, zero-padded to `width`, written at `out`; returns the end. The digits
// go straight to their places, from the last one back.
char *writeDigits(char *out, quint64 value, int width)
{
    const int count = digitCount(value);
    for (int i = count; i < width; ++i)
        *out++ = '0';
    char *const end = out + count;
    char *p = end;
    while (value >= 100) {
        const unsigned pair = unsigned(value % 100) * 2;
        value /= 100;
        *--p = kPairs[pair + 1];
        *--p = kPairs[pair];
    }
    if (value >= 10) {
        *--p = kPairs[value * 2 + 1];
        *--p = kPairs[value * 2];
    } else {
        *--p = char('0' + value);
    }
    return end;
}

// The handles of replaced files kept by the ReplacedFilesKept alive, and how many are alive.
struct KeptHandles {
    std::mutex mutex;
    int keepers = 0;
    std::vector<int> handles;
};

KeptHandles &keptHandles()
{
    static KeptHandles kept;
    return kept;
}

void closeOnPool(std::vector<int> handles)
{
    if (handles.empty())
        return;
    QThreadPool::globalInstance()->start([handles = std::move(handles)] {
        for (int handle : handles) {
#ifdef Q_OS_LINUX
            ::close(handle);
#else
            Q_UNUSED(handle);
#endif
        }
    });
}

// The last handle of a file just replaced: kept while a ReplacedFilesKept lives, else closed.
[[maybe_unused]] void releaseReplaced(int handle)
{
    KeptHandles &kept = keptHandles();
    {
        std::lock_guard lock(kept.mutex);
        if (kept.keepers > 0) {
            kept.handles.push_back(handle);
            return;
        }
    }
    closeOnPool({handle});
}

} // namespace

ReplacedFilesKept::ReplacedFilesKept()
{
    KeptHandles &kept = keptHandles();
    std::lock_guard lock(kept.mutex);
    ++kept.keepers;
}

ReplacedFilesKept::~ReplacedFilesKept()
{
    KeptHandles &kept = keptHandles();
    std::vector<int> handles;
    {
        std::lock_guard lock(kept.mutex);
        if (--kept.keepers == 0)
            handles.swap(kept.handles);
    }
    closeOnPool(std::move(handles));
}

// The file's writes run on a thread of their own: the writer formats into one buffer while the
// thread writes the buffers before it and has their disk writes started, so the formatting, the
// kernel's copying and most of the disk's work overlap. A block of lines formatted apart goes to
// the thread in its own buffer, so its bytes are copied once, by the write into the file; bytes
// written into the file's buffer before it go first as a piece of that buffer, which the writer
// goes on filling after the piece. The thread alone touches the file between open() and the end
// of writing (commit or cancel), which waits for it; a failed write is kept and shows at the
// commit, as a failure of the commit.
struct ExportFile::Private {
    explicit Private(const QString &path) : file(path) {}
    ~Private() { stopWriter(); }

    // Whose buffer a queued piece of bytes is, and where it goes once written.
    enum class Owner {
        File,  // one of the file's buffers: back to `spare`
        Piece, // the start of the buffer the writer still fills: nothing to give back
        Block, // a block's buffer taken by appendLines: back to the blocks' cache
    };
    struct Buffer {
        char *data = nullptr;
        qsizetype capacity = 0;
        qsizetype size = 0;
        qsizetype from = 0; // the bytes written are [from, size)
        Owner owner = Owner::File;
    };

    QSaveFile file;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Buffer> queued;  // buffers and pieces to write, oldest first, for the thread
    qsizetype queuedBytes = 0;  // their bytes
    bool writing = false;       // the thread holds one it took from the queue
    std::vector<Buffer> spare;  // buffers the thread has written, for the writer to reuse
    int buffers = 1;            // buffers made so far (the writer's own included)
    qsizetype handed = 0;       // the bytes at the start of the writer's buffer already queued
    bool stopping = false;
    std::atomic<bool> failed{false};
    int failure = 0;            // the system's error number of the first failed step (0: none known)
    std::thread writer;
    std::thread committer;      // the commit started by commitAside(), until commit() joins it
    bool aside = false;         // the last commit was started aside (until the next open)
    bool committedAside = false; // its result
    qint64 written = 0;         // bytes handed to the file so far (the thread's count)
    qint64 started = 0;         // bytes whose disk writes have been started
    qint64 previousStart = 0;   // the range started before the last one: [previousStart, started')
    qint64 previousSize = 0;

    // Up to eight of the file's buffers are made, and up to sixteen megabytes wait for the disk
    // before the writer waits for it.
    static constexpr int MaxBuffers = 8;
    static constexpr qsizetype MaxQueuedBytes = 16 << 20;

    void writeBuffer(const Buffer &buffer)
    {
        if (failed.load(std::memory_order_relaxed))
            return;
        const qsizetype size = buffer.size - buffer.from;
        if (file.write(buffer.data + buffer.from, size) != size || !file.flush()) {
            noteFailure();
            return;
        }
        written += size;
#ifdef Q_OS_LINUX
        // The commit syncs the file to disk: the disk writes of each megabyte written start once
        // it is there, and those of the megabyte before are waited for then, so the sync at the
        // end finds little left to do. A failure here shows again at the commit's sync.
        if (written - started < kFlushSize)
            return;
        const int fd = file.handle();
        ::sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
        if (previousSize > 0)
            ::sync_file_range(fd, previousStart, previousSize,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        previousStart = started;
        previousSize = written - started;
        started = written;
#endif
    }

    // Gives a buffer that was written (or dropped) back to where it came from; under `mutex`.
    void giveBack(Buffer buffer)
    {
        switch (buffer.owner) {
        case Owner::File:
            buffer.size = 0;
            buffer.from = 0;
            spare.push_back(buffer);
            break;
        case Owner::Piece:
            break;
        case Owner::Block:
            blockBufferCache().give(buffer.data, buffer.capacity);
            break;
        }
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !queued.empty(); });
            if (queued.empty())
                return; // stopping with nothing left
            const Buffer buffer = queued.front();
            queued.pop_front();
            writing = true;
            lock.unlock();
            writeBuffer(buffer);
            lock.lock();
            writing = false;
            queuedBytes -= buffer.size - buffer.from;
            giveBack(buffer);
            changed.notify_all();
        }
    }

    // Queues bytes for the thread (started by the first), after waiting while too many wait.
    void queue(std::unique_lock<std::mutex> &lock, const Buffer &buffer)
    {
        if (!writer.joinable())
            writer = std::thread([this] { run(); });
        changed.wait(lock, [this] { return queuedBytes < MaxQueuedBytes || queued.empty(); });
        queued.push_back(buffer);
        queuedBytes += buffer.size - buffer.from;
        changed.notify_all();
    }

    void queue(const Buffer &buffer)
    {
        std::unique_lock lock(mutex);
        queue(lock, buffer);
    }

    // Hands a full buffer to the thread and gives the one to fill next.
    Buffer handOver(const Buffer &full)
    {
        std::unique_lock lock(mutex);
        queue(lock, full);
        if (spare.empty() && buffers < MaxBuffers) {
            ++buffers;
            lock.unlock();
            Buffer fresh;
            fresh.capacity = kBufferBytes;
            fresh.data = fileBufferCache().take();
            return fresh;
        }
        changed.wait(lock, [this] { return !spare.empty(); });
        Buffer next = spare.back();
        spare.pop_back();
        return next;
    }

    // Waits until everything queued has been written (the thread goes on).
    void drain()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return queued.empty() && !writing; });
    }

    // Keeps the system's reason of the step that just failed (the first one's only).
    void noteFailure()
    {
        if (!failed.exchange(true))
            failure = errno;
    }

    // Waits until every queued buffer is written and ends the thread.
    void stopWriter()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        if (writer.joinable())
            writer.join();
        stopping = false;
    }

    // Drops what is queued and not yet written, then ends the thread.
    void dropQueued()
    {
        {
            std::lock_guard lock(mutex);
            for (const Buffer &b : queued)
                giveBack(b);
            queued.clear();
            queuedBytes = 0;
        }
        stopWriter();
        handed = 0;
    }

    // Waits for a commit started aside, if any.
    void joinCommitter()
    {
        if (committer.joinable())
            committer.join();
    }

    void freeBuffers()
    {
        for (Buffer &b : spare)
            fileBufferCache().give(b.data, b.capacity);
        spare.clear();
        buffers = 1;
    }
};

ExportFile::ExportFile(const QString &windowsPath) : d(new Private(Paths::localPath(windowsPath)))
{
}

ExportBytes::~ExportBytes()
{
    if (mData)
        blockBufferCache().give(mData, mCapacity);
}

ExportFile::~ExportFile()
{
    d->joinCommitter();
    d->dropQueued();
    if (d->file.isOpen())
        d->file.cancelWriting();
    d->freeBuffers();
    delete d;
    if (mData) {
        fileBufferCache().give(mData, mCapacity);
        mData = nullptr;
    }
}

void ExportBytes::grow(qsizetype n)
{
    // A first buffer comes from the cache: a block of lines formatted apart, pass after pass,
    // reuses pages already touched rather than mapping and faulting in fresh ones each time.
    if (!mData && mSize + n <= kBufferBytes) {
        mData = blockBufferCache().take();
        mCapacity = kBufferBytes;
        return;
    }
    const qsizetype capacity = std::max(mCapacity * 2, std::max(mSize + n, kBufferBytes));
    char *data = static_cast<char *>(std::realloc(mData, size_t(capacity)));
    if (!data)
        qBadAlloc();
    mData = data;
    mCapacity = capacity;
}

bool ExportFile::open()
{
    d->joinCommitter();
    d->aside = false;
    d->dropQueued();
    mFullAt = kFlushSize;
    mSize = 0;
    if (!mData) {
        mData = fileBufferCache().take();
        mCapacity = kBufferBytes;
    }
    room(kBufferBytes);
    mLines = 0;
    d->failed = false;
    d->failure = 0;
    d->written = 0;
    d->started = 0;
    d->previousStart = 0;
    d->previousSize = 0;
    errno = 0;
    if (d->file.open(QIODevice::WriteOnly))
        return true;
    d->failure = errno;
    // The save file refuses a directory's name by itself, without a call that sets errno.
    if (d->failure == 0 && QFileInfo(d->file.fileName()).isDir())
        d->failure = EISDIR;
    return false;
}

int ExportFile::errorNumber() const
{
    return d->failure;
}

QString ExportFile::errorString() const
{
    return d->file.errorString();
}

QString ExportFile::localPath() const
{
    return d->file.fileName();
}

void ExportBytes::append(QStringView text)
{
    mSize = encodeText<false>(room(text.size()), text) - mData;
}

void ExportBytes::appendMultiline(QStringView text)
{
    mSize = encodeText<true>(room(text.size()), text) - mData;
}

qsizetype ExportBytes::encodedSize(QStringView text)
{
    qsizetype size = text.size();
#ifdef __SSE2__
    // Without a surrogate every character is one byte: looked for eight units at a time.
    {
        const QChar *p = text.data();
        const QChar *const last = p + size;
        const __m128i mask = _mm_set1_epi16(short(0xF800));
        const __m128i surrogate = _mm_set1_epi16(short(0xD800));
        __m128i found = _mm_setzero_si128();
        for (; last - p >= 8; p += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            found = _mm_or_si128(found, _mm_cmpeq_epi16(_mm_and_si128(units, mask), surrogate));
        }
        bool any = _mm_movemask_epi8(found) != 0;
        for (; p != last && !any; ++p)
            any = p->isSurrogate();
        if (!any)
            return size;
    }
#endif
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --size;
            ++i;
        }
    }
    return size;
}

void ExportBytes::appendLatin1(const char *bytes, qsizetype size)
{
    std::memcpy(room(size), bytes, size_t(size));
    mSize += size;
}

void ExportBytes::appendChar(QChar c)
{
    const char16_t u = c.unicode();
    append(u < 256 ? kFieldBytes[u] : char(Win1252::codeOf(c)));
}

void ExportBytes::appendMapped(QStringView text, const ExportByteMap &map, qsizetype maxChars)
{
    const QChar *p = text.data();
    const QChar *const last = p + text.size();
    // One character, `p` moved past it: looked up, a left-out one just does not move the end.
    const auto put = [&map, last](char *dst, const QChar *&p) {
        const char16_t u = p->unicode();
        if (Q_UNLIKELY(u >= 256)) {
            *dst = wideByte(p, last);
            return dst + 1;
        }
        ++p;
        const qint16 b = map.bytes[u];
        *dst = char(b);
        return dst + (b >= 0);
    };
    if (maxChars >= 0 && maxChars < text.size()) {
        // Cut after maxChars written characters.
        char *dst = room(maxChars);
        char *const end = dst + maxChars;
        while (p != last && dst != end)
            dst = put(dst, p);
        mSize = dst - mData;
        return;
    }
    char *dst = room(text.size());
#ifdef __SSE2__
    // Runs of eight printable ASCII characters that the map writes as themselves are copied at
    // once.
    if (map.changedAsciiCount >= 0 && last - p >= 8) {
        __m128i changed[8];
        const int changedCount = map.changedAsciiCount;
        for (int i = 0; i < changedCount; ++i)
            changed[i] = _mm_set1_epi16(short(map.changedAscii[size_t(i)]));
        dst = copyPrintableRuns(dst, p, last, changed, changedCount, put);
    }
#endif
    while (p != last)
        dst = put(dst, p);
    mSize = dst - mData;
}

void ExportBytes::appendMappedUtf8(QByteArrayView utf8, const ExportByteMap &map, qsizetype maxChars)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const unsigned char *const last = p + utf8.size();
    // No character takes more bytes in Windows-1252 than in UTF-8 (four bytes make a pair of
    // UTF-16 units, one "?" here as there).
    char *dst = room(utf8.size());
    // Characters still to be written; a left-out one does not count, as in appendMapped.
    qsizetype left = maxChars < 0 ? utf8.size() : maxChars;
    const auto putUnit = [&](char16_t u) {
        if (u >= 256) {
            *dst++ = char(Win1252::codeOf(QChar(u)));
            --left;
            return;
        }
        const qint16 b = map.bytes[u];
        *dst = char(b);
        if (b >= 0) {
            ++dst;
            --left;
        }
    };
#ifdef __SSE2__
    __m128i changed[8];
    // Short texts (most cells) are mapped byte by byte.
    const int changedCount = utf8.size() >= 16 ? map.changedAsciiCount : -1;
    for (int i = 0; i < changedCount; ++i)
        changed[i] = _mm_set1_epi8(char(map.changedAscii[size_t(i)]));
    const __m128i printable = _mm_set1_epi8(0x20);
    const __m128i delete_ = _mm_set1_epi8(0x7F);
#endif
    while (p != last && left > 0) {
#ifdef __SSE2__
        // Runs of sixteen ASCII bytes that the map writes as themselves are copied at once.
        if (changedCount >= 0 && last - p >= 16 && left >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            // Bytes below 0x20 and, signed, those of 0x80 and above; and 0x7F.
            int special = _mm_movemask_epi8(_mm_cmplt_epi8(bytes, printable))
                | _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, delete_));
            for (int i = 0; i < changedCount; ++i)
                special |= _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, changed[i]));
            if (special == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), bytes);
                dst += 16;
                p += 16;
                left -= 16;
                continue;
            }
            // The plain bytes before the first special one, then that one below.
            const int plain = qCountTrailingZeroBits(quint32(special));
            std::memcpy(dst, p, size_t(plain));
            dst += plain;
            p += plain;
            left -= plain;
        }
#endif
        const unsigned b0 = *p;
        if (b0 < 0x80) {
            putUnit(char16_t(b0));
            ++p;
            continue;
        }
        // A well-formed sequence of two, three or four bytes, decoded as the text decoder does;
        // anything else (never in the grid's cells) goes through the decoder itself below.
        const qsizetype avail = last - p;
        if ((b0 & 0xE0) == 0xC0 && avail >= 2 && (p[1] & 0xC0) == 0x80) {
            const char16_t u = char16_t(((b0 & 0x1F) << 6) | (p[1] & 0x3F));
            if (u >= 0x80) {
                putUnit(u);
                p += 2;
                continue;
            }
        } else if ((b0 & 0xF0) == 0xE0 && avail >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const char16_t u = char16_t(((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            if (u >= 0x800 && (u < 0xD800 || u > 0xDFFF)) {
                putUnit(u);
                p += 3;
                continue;
            }
        } else if ((b0 & 0xF8) == 0xF0 && avail >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80
                   && (p[3] & 0xC0) == 0x80) {
            const char32_t cp = char32_t(((b0 & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                *dst++ = '?'; // one character, as a pair of surrogates in appendMapped
                --left;
                p += 4;
                continue;
            }
        }
        // The rest from here, decoded: the bytes before were whole characters.
        mSize = dst - mData;
        const QString rest = QString::fromUtf8(reinterpret_cast<const char *>(p), last - p);
        appendMapped(rest, map, maxChars < 0 ? -1 : left);
        return;
    }
    mSize = dst - mData;
}

void ExportBytes::appendInteger(qint64 value, int width)
{
    char *dst = room(22 + std::max(width, 0));
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    if (value < 0)
        *dst++ = '-';
    mSize = writeDigits(dst, magnitude, width) - mData;
}

void ExportBytes::appendUnits(qint64 units, int decimals, QChar decimalSeparator)
{
    constexpr quint64 UnitsPerWhole = 10000;
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    quint64 whole = magnitude / UnitsPerWhole;
    quint64 fraction = magnitude % UnitsPerWhole;
    int digits = 4;
    if (decimals < 0) {
        // Only the decimals it needs.
        while (digits > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
    } else {
        decimals = std::min(decimals, 4);
        // One case a number of decimals, so that every division is by a constant (a multiply)
        // rather than a run-time division.
        const auto round = [magnitude, &whole, &fraction]<quint64 Scale, quint64 PerWhole>() {
            const quint64 scaled = (magnitude + Scale / 2) / Scale; // half away from zero
            whole = scaled / PerWhole;
            fraction = scaled % PerWhole;
        };
        switch (decimals) {
        case 0: round.template operator()<10000, 1>(); break;
        case 1: round.template operator()<1000, 10>(); break;
        case 2: round.template operator()<100, 100>(); break;
        case 3: round.template operator()<10, 1000>(); break;
        default: round.template operator()<1, 10000>(); break;
        }
        digits = decimals;
    }
    const char16_t separator = decimalSeparator.unicode();
    char *dst = room(48);
    if (units < 0 && (decimals < 0 || whole != 0 || fraction != 0))
        *dst++ = '-';
    dst = writeDigits(dst, whole, 0);
    if (digits > 0) {
        *dst++ = (separator < 0x80 || (separator >= 0xA0 && separator <= 0xFF)) ? char(separator)
                                                                              : char(Win1252::codeOf(decimalSeparator));
        dst = writeFixedDigits(dst, fraction, digits);
    }
    mSize = dst - mData;
}

void ExportBytes::appendDate(int year, int month, int day, QChar separator)
{
    char *dst = room(2);
    dst[0] = char('0' + day / 10 % 10);
    dst[1] = char('0' + day % 10);
    mSize += 2;
    appendChar(separator);
    dst = room(2);
    dst[0] = char('0' + month / 10 % 10);
    dst[1] = char('0' + month % 10);
    mSize += 2;
    appendChar(separator);
    appendInteger(year, 4);
}

void ExportFile::full()
{
    const Private::Buffer next = d->handOver({mData, mCapacity, mSize, d->handed, Private::Owner::File});
    d->handed = 0;
    mData = next.data;
    mCapacity = next.capacity;
    mSize = 0;
}

void ExportFile::grow(qsizetype n)
{
    // A piece of the buffer may be queued still: the buffer moves only once it has been written.
    if (d->handed > 0)
        d->drain();
    ExportBytes::grow(n);
}

void ExportFile::appendLines(const ExportBytes &block)
{
    const QByteArrayView bytes = block.bytes();
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    // In pieces that fill the buffer, each handed to the file as it fills.
    while (left > 0) {
        const qsizetype n = std::min(left, std::max<qsizetype>(kFlushSize - mSize, 1));
        std::memcpy(room(n), p, size_t(n));
        mSize += n;
        p += n;
        left -= n;
        if (mSize >= kFlushSize)
            full();
    }
    mLines += block.lines();
}

void ExportFile::appendLines(ExportBytes &&block)
{
    // Below this a block is copied: its own write would cost more than the copy.
    constexpr qsizetype kTakenFrom = 16 << 10;
    if (block.mSize < kTakenFrom) {
        appendLines(static_cast<const ExportBytes &>(block));
    } else {
        // The bytes written into the file's buffer since its last piece went go first.
        if (mSize > d->handed) {
            d->queue({mData, mCapacity, mSize, d->handed, Private::Owner::Piece});
            d->handed = mSize;
        }
        d->queue({block.mData, block.mCapacity, block.mSize, 0, Private::Owner::Block});
        mLines += block.mLines;
        block.mData = nullptr;
        block.mCapacity = 0;
    }
    block.mSize = 0;
    block.mLines = 0;
}

void ExportFile::commitAside()
{
    d->joinCommitter();
    d->aside = true;
    d->committer = std::thread([this] { d->committedAside = commitHere(); });
}

bool ExportFile::commit()
{
    if (!d->aside)
        return commitHere();
    d->joinCommitter();
    return d->committedAside;
}

bool ExportFile::commitHere()
{
    d->stopWriter();
    if (!d->file.isOpen())
        return false;
    const qsizetype left = mSize - d->handed;
    if (!d->failed && left > 0 && d->file.write(mData + d->handed, left) != left)
        d->noteFailure();
    // The last bytes may still be in the file's own buffer: a commit takes a failure to write
    // them for a success and keeps the file cut short, so they are written out here first.
    if (!d->failed && !d->file.flush())
        d->noteFailure();
    mSize = 0;
    d->handed = 0;
    if (d->failed) {
        const int failure = d->failure;
        d->file.cancelWriting();
        d->file.commit();
        d->failure = failure;
        return false;
    }
    errno = 0;
#ifdef Q_OS_LINUX
    // Replacing an earlier file of the same name frees that file's blocks, which the file system
    // does when its last link and handle go (some milliseconds for a month's file). A handle kept
    // open over the replacement moves that work to the pool's thread, off the export's path, and
    // while a ReplacedFilesKept lives, to the end of the user's action; the new file is complete
    // on disk either way.
    const int replaced = ::open(QFile::encodeName(d->file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    const bool committed = d->file.commit();
    if (!committed)
        d->failure = errno;
    if (replaced >= 0)
        releaseReplaced(replaced);
    return committed;
#else
    const bool committed = d->file.commit();
    if (!committed)
        d->failure = errno;
    return committed;
#endif
}

void ExportFile::cancel()
{
    d->joinCommitter();
    d->dropQueued();
    mSize = 0;
    if (d->file.isOpen()) {
        d->file.cancelWriting();
        d->file.commit();
    }
}

