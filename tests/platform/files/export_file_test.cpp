#include "platform/files/export_file.h"
#include "platform/files/block_lines.h"

#include "platform/text/money.h"
#include "platform/system/paths.h"
#include "platform/text/win1252.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {

const QString kFolder = QStringLiteral("C:\\ExportacaoContabil\\");

QString localFile(const QString &windowsPath)
{
    return Paths::localPath(windowsPath);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<no file>");
    return f.readAll();
}

TEST(ExportFiles, WrittenWholeInWindows1252WithCrLf)
{
    TestEnvironment env;
    QDir().mkpath(localFile(kFolder));
    const QString name = kFolder + QStringLiteral("t.txt");
    {
        ExportFile f(name);
        ASSERT_TRUE(f.open());
        f.append(QStringLiteral("Não €"));
        f.endLine();
        f.append(QStringLiteral("漢"));
        f.endLine();
        ASSERT_TRUE(f.commit());
    }
    EXPECT_EQ(readBytes(localFile(name)), QByteArray("N\xE3o \x80\r\n?\r\n"));
    {
        ExportFile f(name);
        ASSERT_TRUE(f.open());
        f.append(QStringLiteral("outro"));
        f.endLine();
        f.cancel(); // the earlier file stays as it was
    }
    EXPECT_EQ(readBytes(localFile(name)), QByteArray("N\xE3o \x80\r\n?\r\n"));
}

// The byte-level appends the writers use, against the text forms they stand for.
TEST(ExportFiles, NumbersAmountsAndDatesAsBytes)
{
    TestEnvironment env;
    QDir().mkpath(localFile(kFolder));
    const QString name = kFolder + QStringLiteral("n.txt");
    struct Amount {
        qint64 units;
        int decimals;
        const char *text;
    };
    const Amount amounts[] = {
        {12345000, 2, "1234,50"}, {-50, 2, "-0,01"},   {-49, 2, "0,00"},      {5000, 0, "1"},
        {-5000, 0, "-1"},         {12345, 4, "1,2345"}, {12345000, -1, "1234,5"}, {-1, -1, "-0,0001"},
        {0, -1, "0"},             {70000, -1, "7"},
    };
    struct Integer {
        qint64 value;
        int width;
        const char *text;
    };
    const Integer integers[] = {{123, 6, "000123"}, {-5, 3, "-005"}, {0, 0, "0"}, {1234567, 3, "1234567"},
                                {std::numeric_limits<qint64>::min(), 0, "-9223372036854775808"}};
    QByteArray expected;
    ExportFile f(name);
    ASSERT_TRUE(f.open());
    for (const Amount &a : amounts) {
        f.appendAmount(Money::fromUnits(a.units), a.decimals, QLatin1Char(','));
        f.append(';');
        expected += a.text;
        expected += ';';
        if (a.decimals < 0) { // the invariant text with the regional separator
            EXPECT_EQ(Money::fromUnits(a.units).toInvariantText().replace('.', ',').toLatin1(), QByteArray(a.text));
        }
    }
    for (const Integer &i : integers) {
        f.appendInteger(i.value, i.width);
        f.append(';');
        expected += i.text;
        expected += ';';
    }
    f.appendDate(2026, 3, 5, QLatin1Char('/'));
    f.appendChar(QChar(0x20AC));
    f.appendLatin1("\"\",");
    expected += "05/03/2026\x80\"\",";
    f.endLine();
    expected += "\r\n";
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(readBytes(localFile(name)), expected);
}

// Texts through a byte map give what mapping the text and encoding it gives: runs of plain ASCII,
// changed and left-out characters at every place of an eight-character block, characters beyond
// Latin-1, cuts inside and after the text.
TEST(ExportFiles, MappedTextsMatchTheMappedAndEncodedText)
{
    TestEnvironment env;
    QDir().mkpath(localFile(kFolder));
    const QString name = kFolder + QStringLiteral("m.txt");
    const ExportByteMap map
        = ExportByteMap::windows1252().with(u',', char16_t(-1)).with(u'/', u' ').with(u'"', u' ').with(0x00E3, u'a');
    const auto reference = [](QString text, qsizetype maxChars) {
        text.remove(QLatin1Char(','));
        text.replace(QLatin1Char('/'), QLatin1Char(' ')).replace(QLatin1Char('"'), QLatin1Char(' '));
        text.replace(QChar(0x00E3), QLatin1Char('a'));
        const QByteArray bytes = Win1252::encode(text);
        return maxChars < 0 ? bytes : bytes.left(maxChars);
    };
    const QString alphabet = QStringLiteral("aZ 09,/\"\u00e3\u00e9\u20ac\u6f22\u0081~");
    quint32 seed = 12345;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    QByteArray expected;
    ExportFile f(name);
    ASSERT_TRUE(f.open());
    for (int n = 0; n < 400; ++n) {
        QString text;
        const int length = int(next(40));
        // Mostly plain letters, so that whole blocks of eight are plain too.
        for (int i = 0; i < length; ++i)
            text += next(4) == 0 ? alphabet[int(next(quint32(alphabet.size())))] : QChar(u'A' + char16_t(next(26)));
        const qsizetype cuts[] = {-1, 0, 3, 8, 9, 17};
        const qsizetype cut = cuts[n % 6];
        f.appendMapped(text, map, cut);
        f.endLine();
        expected += reference(text, cut) + "\r\n";
    }
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(readBytes(localFile(name)), expected);
}

// UTF-8 bytes through a byte map give exactly what their decoded text gives: two-, three- and
// four-byte characters (a four-byte one is two characters, so a cut may fall between its halves),
// runs long enough for the sixteen-byte copy, cuts, and bytes that are no UTF-8 at all.
TEST(ExportFiles, Utf8TextsMapAsTheirDecodedText)
{
    const ExportByteMap map
        = ExportByteMap::windows1252().with(u',', char16_t(-1)).with(u'/', u' ').with(u'"', u' ').with(0x00E3, u'a');
    const QStringList pieces = {QStringLiteral(","), QStringLiteral("/"), QStringLiteral("\""),
                                QStringLiteral("\u00e3"), QStringLiteral("\u00e9"), QStringLiteral("\u20ac"),
                                QStringLiteral("\u6f22"), QStringLiteral("\u0081"), QString::fromUtf8("\xF0\x9F\x98\x80")};
    quint32 seed = 777;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    const qsizetype cuts[] = {-1, 0, 1, 3, 15, 16, 17, 33};
    for (int n = 0; n < 800; ++n) {
        QString text;
        const int length = int(next(70));
        for (int i = 0; i < length; ++i)
            text += next(6) == 0 ? pieces[int(next(quint32(pieces.size())))] : QString(QChar(u'a' + char16_t(next(26))));
        const qsizetype cut = cuts[n % 8];
        ExportBytes fromText, fromUtf8;
        fromText.appendMapped(text, map, cut);
        fromUtf8.appendMappedUtf8(text.toUtf8(), map, cut);
        ASSERT_EQ(fromUtf8.bytes(), fromText.bytes()) << qPrintable(text) << " cut " << cut;
    }
    // Not UTF-8: what the decoder makes of the bytes.
    const QByteArray broken[] = {"ab\xC3(", "abc\xE2\x82", "x\xF0\x9F\x98", "\xC0\xAF/", "x\xFFy,",
                                 "0123456789abcdef\xED\xA0\x80z"};
    for (const QByteArray &bytes : broken) {
        for (const qsizetype cut : cuts) {
            ExportBytes fromText, fromUtf8;
            fromText.appendMapped(QString::fromUtf8(bytes), map, cut);
            fromUtf8.appendMappedUtf8(bytes, map, cut);
            EXPECT_EQ(fromUtf8.bytes(), fromText.bytes()) << bytes.toHex().constData() << " cut " << cut;
        }
    }
}

// A file of many megabytes goes through the file's writing thread whole and in order, a block of
// lines built apart included; a cancel after many megabytes leaves the earlier file as it was.
TEST(ExportFiles, LargeFilesWholeInOrder)
{
    TestEnvironment env;
    QDir().mkpath(localFile(kFolder));
    const QString name = kFolder + QStringLiteral("big.txt");
    QByteArray expected;
    {
        ExportFile f(name);
        ASSERT_TRUE(f.open());
        ExportBytes block;
        for (int i = 0; i < 30000; ++i) {
            block.appendLatin1("bloco;");
            block.appendInteger(i, 6);
            block.endLine();
        }
        for (int i = 0; i < 400000; ++i) {
            if (i == 200000) {
                f.appendLines(block);
                expected += block.bytes().toByteArray();
            }
            f.appendInteger(i, 8);
            f.appendLatin1(";linha de teste com algum texto;");
            f.endLine();
            expected += QByteArray::number(i).rightJustified(8, '0') + ";linha de teste com algum texto;\r\n";
        }
        EXPECT_EQ(f.lines(), 430000);
        // Committed aside: the file's last writes, sync and rename on a thread of their own, the
        // result asked afterwards (and again).
        f.commitAside();
        ASSERT_TRUE(f.commit());
        ASSERT_TRUE(f.commit());
    }
    ASSERT_GT(expected.size(), 16 << 20);
    EXPECT_TRUE(readBytes(localFile(name)) == expected);
    {
        ExportFile f(name);
        ASSERT_TRUE(f.open());
        for (int i = 0; i < 400000; ++i) {
            f.appendLatin1("outro conteudo que nao fica no disco");
            f.endLine();
        }
        f.cancel();
    }
    EXPECT_TRUE(readBytes(localFile(name)) == expected);

    // Later files, on the buffers the earlier ones used (one grown for a line longer than a
    // buffer), carry nothing of theirs.
    const QByteArray longLine(3 << 20, 'x');
    for (const QByteArray &line : {longLine, QByteArray("curta")}) {
        ExportFile f(name);
        ASSERT_TRUE(f.open());
        f.appendLatin1(line.constData(), line.size());
        f.endLine();
        ASSERT_TRUE(f.commit());
        EXPECT_TRUE(readBytes(localFile(name)) == line + "\r\n") << line.size();
    }
}

// Blocks whose bytes the file takes (rather than copies) go in their place among the lines
// written straight into the file: after the lines in the file's buffer, across its flushes,
// before a line too long for its buffer, small ones copied; a block taken is left empty and is
// filled again. A cancel drops whatever was taken and keeps the earlier file.
TEST(ExportFiles, TakenBlocksGoInTheirPlace)
{
    TestEnvironment env;
    QDir().mkpath(localFile(kFolder));
    const QString name = kFolder + QStringLiteral("blocos.txt");
    enum Kind { Own, Block, Long };
    struct Step {
        Kind kind;
        int count; // lines, or the long line's bytes
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a block first", {{Block, 3000}, {Own, 10}}},
        {"lines, blocks and lines", {{Own, 5}, {Block, 3000}, {Own, 5}, {Block, 4000}, {Block, 2500}, {Own, 3}}},
        {"small blocks among lines", {{Own, 3}, {Block, 10}, {Own, 3}, {Block, 1}, {Block, 3000}, {Block, 7}}},
        {"across the buffer's flushes", {{Own, 40000}, {Block, 60000}, {Own, 60000}, {Block, 3000}, {Own, 70000}}},
        {"a long line after a block", {{Own, 10}, {Block, 3000}, {Long, 3 << 20}, {Own, 10}, {Block, 3000}}},
        {"blocks only", {{Block, 3000}, {Block, 50000}, {Block, 3000}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray expected;
        qint64 lines = 0;
        const auto write = [&](ExportFile &f, char mark) {
            ExportBytes block;
            int n = 0;
            for (const Step &step : c.steps) {
                if (step.kind == Long) {
                    const QByteArray line(step.count, mark);
                    f.appendLatin1(line.constData(), line.size());
                    f.endLine();
                    expected += line + "\r\n";
                    ++lines;
                    continue;
                }
                ExportBytes &out = step.kind == Own ? static_cast<ExportBytes &>(f) : block;
                const QByteArray prefix = QByteArray(step.kind == Own ? "propria;" : "bloco;") + mark + ';';
                for (int i = 0; i < step.count; ++i, ++n) {
                    out.appendLatin1(prefix.constData(), prefix.size());
                    out.appendInteger(n, 8);
                    out.endLine();
                    expected += prefix + QByteArray::number(n).rightJustified(8, '0') + "\r\n";
                }
                lines += step.count;
                if (step.kind == Block) {
                    f.appendLines(std::move(block));
                    EXPECT_TRUE(block.bytes().isEmpty());
                    EXPECT_EQ(block.lines(), 0);
                }
            }
        };
        {
            ExportFile f(name);
            ASSERT_TRUE(f.open());
            write(f, 'a');
            EXPECT_EQ(f.lines(), lines);
            ASSERT_TRUE(f.commit());
        }
        EXPECT_TRUE(readBytes(localFile(name)) == expected);
        const QByteArray committed = expected;
        {
            ExportFile f(name);
            ASSERT_TRUE(f.open());
            write(f, 'b');
            f.cancel();
        }
        EXPECT_TRUE(readBytes(localFile(name)) == committed);
    }
}

#ifdef Q_OS_LINUX
// The handles this process holds on files of `folder` that were since replaced.
int replacedHandles(const QString &folder)
{
    int count = 0;
    const QString prefix = QDir(folder).canonicalPath() + QLatin1Char('/');
    for (int fd = 0; fd < 4096; ++fd) {
        char link[4096];
        const ssize_t size = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), link, sizeof link);
        const QString target = size > 0 ? QFile::decodeName(QByteArray(link, size)) : QString();
        if (target.startsWith(prefix) && target.endsWith(QStringLiteral(" (deleted)")))
            ++count;
    }
    return count;
}

// An action that keeps the files it replaced frees them when it ends, not before; without one a
// replaced file is freed at once; the file written is whole either way.
TEST(ExportFiles, ReplacedFilesFreedWhenTheActionEnds)
{
    TestEnvironment env;
    const QString folder = localFile(kFolder);
    QDir().mkpath(folder);
    const QString name = kFolder + QStringLiteral("substituido.txt");
    const auto write = [&](const char *line) {
        ExportFile f(name);
        if (!f.open())
            return false;
        f.appendLatin1(line, qsizetype(std::strlen(line)));
        f.endLine();
        return f.commit();
    };
    ASSERT_TRUE(write("primeiro"));
    {
        ReplacedFilesKept kept;
        ASSERT_TRUE(write("segundo"));
        {
            ReplacedFilesKept inner; // a keeper within another frees nothing when it ends
        }
        ASSERT_TRUE(write("terceiro"));
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(replacedHandles(folder), 2);
        EXPECT_TRUE(readBytes(localFile(name)) == "terceiro\r\n");
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(replacedHandles(folder), 0);
    ASSERT_TRUE(write("quarto"));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(replacedHandles(folder), 0);
    EXPECT_TRUE(readBytes(localFile(name)) == "quarto\r\n");
}
#endif

} // namespace

namespace {

// Lines formatted in blocks come out in row order, whatever the number of blocks; each block's
// rows are reported once, in order; an error of a block formatted apart passes to the caller.
TEST(BlockLinesTest, RowOrderErrorsAndWrittenRows)
{
    TestEnvironment env;
    QDir().mkpath(localFile(kFolder));
    const QString name = kFolder + QStringLiteral("blocks.txt");
    const auto format = [](ExportBytes &out, int from, int to, bool) {
        for (int r = from; r < to; ++r) {
            out.appendInteger(r, 5);
            out.endLine();
        }
    };
    for (const int threads : {1, 3, 8}) {
        ExportFile f(name);
        ASSERT_TRUE(f.open());
        BlockLines blocks(10);
        std::vector<std::pair<int, int>> written;
        blocks.write(f, 5, 105, threads, format, [&](int from, int to) { written.emplace_back(from, to); });
        ASSERT_TRUE(f.commit());
        QByteArray expected;
        for (int r = 5; r < 105; ++r)
            expected += QByteArray::number(r).rightJustified(5, '0') + "\r\n";
        EXPECT_EQ(readBytes(localFile(name)), expected) << threads;
        ASSERT_EQ(int(written.size()), threads) << threads;
        EXPECT_EQ(written.front().first, 5);
        EXPECT_EQ(written.back().second, 105);
        for (size_t i = 1; i < written.size(); ++i)
            EXPECT_EQ(written[i].first, written[i - 1].second);
    }
    ExportFile f(name);
    ASSERT_TRUE(f.open());
    BlockLines blocks(10);
    EXPECT_THROW(blocks.write(f, 0, 100, 4,
                              [](ExportBytes &, int from, int, bool ownThread) {
                                  if (!ownThread && from > 50)
                                      throw std::runtime_error("block");
                              }),
                 std::runtime_error);
}

// With every thread of the pool busy, the blocks are formatted on the caller's thread: the write
// ends without waiting for the pool, with the same bytes, written at once or in windows (whose
// runners the pool never started are taken back, none of them waited for).
TEST(BlockLinesTest, BusyPoolDoesNotHoldTheFile)
{
    TestEnvironment env;
    QDir().mkpath(localFile(kFolder));
    const QString name = kFolder + QStringLiteral("busy.txt");
    const BlockLines::Format format = [](ExportBytes &out, int from, int to, bool) {
        for (int r = from; r < to; ++r) {
            out.appendInteger(r, 3);
            out.endLine();
        }
    };
    const std::function<void(ExportFile &)> writes[] = {
        [&](ExportFile &f) { BlockLines(10).write(f, 0, 100, 4, format); },
        [&](ExportFile &f) {
            WindowedBlockLines blocks(f, 4, 10);
            blocks.add(0, 50, format);
            blocks.add(50, 100, format);
            blocks.finish();
        },
    };
    QByteArray expected;
    for (int r = 0; r < 100; ++r)
        expected += QByteArray::number(r).rightJustified(3, '0') + "\r\n";
    QThreadPool *pool = QThreadPool::globalInstance();
    const int busy = pool->maxThreadCount();
    for (size_t i = 0; i < std::size(writes); ++i) {
        QSemaphore started, gate;
        for (int t = 0; t < busy; ++t) {
            pool->start([&] {
                started.release();
                gate.acquire();
            });
        }
        started.acquire(busy);
        ExportFile f(name);
        const bool opened = f.open();
        QSemaphore ended;
        std::thread writer([&] {
            if (opened)
                writes[i](f);
            ended.release();
        });
        const bool endedWhileBusy = ended.tryAcquire(1, 20000);
        gate.release(busy);
        pool->waitForDone();
        if (!endedWhileBusy)
            ADD_FAILURE() << "the write waited for the busy pool, case " << i;
        // With the pool free again, a write that waited for it ends now.
        writer.join();
        if (!endedWhileBusy)
            return;
        ASSERT_TRUE(opened);
        ASSERT_TRUE(f.commit());
        EXPECT_EQ(readBytes(localFile(name)), expected) << i;
    }
}

// Windows added while the one before is formatted come out in row order, with one thread or
// many, windows empty or smaller than a block included; a window's rows stay readable until the
// next window has been added, which is what lets the caller refill the other of two buffers.
// Thousands of small windows of changing sizes use each of the two windows' places again and
// again, with a different number of blocks each time.
TEST(WindowedBlockLinesTest, WindowsInRowOrderWhileTheNextIsSettled)
{
    TestEnvironment env;
    QDir().mkpath(localFile(kFolder));
    const QString name = kFolder + QStringLiteral("windows.txt");
    std::vector<std::pair<int, int>> many;
    for (int w = 0, first = 0; w < 3000; ++w) {
        const int size = (w * 37) % 61;
        many.emplace_back(first, first + size);
        first += size;
    }
    struct Case {
        std::vector<std::pair<int, int>> windows;
        int minBlockRows;
        std::vector<int> threads;
    };
    const Case cases[] = {
        {{{0, 300}, {300, 300}, {300, 305}, {305, 1000}, {1000, 1017}}, 10, {1, 4, 32}},
        {many, 3, {8}},
    };
    for (const Case &c : cases) {
        const std::vector<std::pair<int, int>> &windows = c.windows;
        const int rows = windows.back().second;
        QByteArray expected;
        for (int r = 0; r < rows; ++r)
            expected += QByteArray::number(r * 7).rightJustified(5, '0') + "\r\n";
        for (const int threads : c.threads) {
            ExportFile f(name);
            ASSERT_TRUE(f.open());
            std::vector<int> buffers[2];
            {
                WindowedBlockLines blocks(f, threads, c.minBlockRows);
                int turn = 0;
                for (const auto &[first, last] : windows) {
                    std::vector<int> &values = buffers[turn];
                    values.assign(size_t(last - first), 0);
                    for (int r = first; r < last; ++r)
                        values[size_t(r - first)] = r * 7;
                    blocks.add(first, last, [v = &values, first](ExportBytes &out, int from, int to, bool) {
                        for (int r = from; r < to; ++r) {
                            out.appendInteger((*v)[size_t(r - first)], 5);
                            out.endLine();
                        }
                    });
                    turn ^= 1;
                }
                blocks.finish();
            }
            ASSERT_TRUE(f.commit());
            EXPECT_EQ(readBytes(localFile(name)), expected) << threads << " threads, " << windows.size() << " windows";
        }
    }
}

// Between two windows the caller's thread may itself hand work to the pool and wait for it, as
// the paint of a progress bar does: the windows' blocks leave the pool's threads free for it
// once they have ended, rather than holding them until the write is done.
TEST(WindowedBlockLinesTest, TheCallersOwnPoolWorkRunsBetweenWindows)
{
    TestEnvironment env;
    QDir().mkpath(localFile(kFolder));
    const QString name = kFolder + QStringLiteral("pool.txt");
    QThreadPool *pool = QThreadPool::globalInstance();
    ExportFile f(name);
    ASSERT_TRUE(f.open());
    QByteArray expected;
    {
        WindowedBlockLines blocks(f, pool->maxThreadCount(), 1);
        for (int w = 0; w < 20; ++w) {
            const int first = w * 64;
            blocks.add(first, first + 64, [](ExportBytes &out, int from, int to, bool) {
                for (int r = from; r < to; ++r) {
                    out.appendInteger(r, 4);
                    out.endLine();
                }
            });
            for (int r = first; r < first + 64; ++r)
                expected += QByteArray::number(r).rightJustified(4, '0') + "\r\n";
            // As many tasks as the pool has threads, so that every thread must come free.
            QSemaphore done;
            for (int t = 0; t < pool->maxThreadCount(); ++t)
                pool->start([&done] { done.release(); });
            if (!done.tryAcquire(pool->maxThreadCount(), 10000)) {
                ADD_FAILURE() << "the pool held back the caller's work after window " << w;
                // Let the write end, so the tasks can run before `done` goes.
                blocks.finish();
                done.acquire(pool->maxThreadCount());
                return;
            }
        }
        blocks.finish();
    }
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(readBytes(localFile(name)), expected);
}

// A refusal of a window passes on when the next window is added (or at the end), the first in
// row order, and nothing of that window or later ones reaches the file; a caller that gives up
// while a window is being formatted leaves no block running.
TEST(WindowedBlockLinesTest, RefusalsPassOnAndNothingRunsAfterwards)
{
    TestEnvironment env;
    QDir().mkpath(localFile(kFolder));
    const QString name = kFolder + QStringLiteral("refused.txt");
    const auto lines = [](int refusedFrom) {
        return [refusedFrom](ExportBytes &out, int from, int to, bool) {
            for (int r = from; r < to; ++r) {
                if (r >= refusedFrom)
                    throw std::runtime_error(std::to_string(r));
                out.appendInteger(r, 4);
                out.endLine();
            }
        };
    };
    for (const int threads : {1, 8}) {
        {
            ExportFile f(name);
            ASSERT_TRUE(f.open());
            WindowedBlockLines blocks(f, threads, 10);
            std::string refused;
            int added = 0;
            try {
                blocks.add(0, 100, lines(1000));
                ++added;
                // With one thread the window is written as it is added; otherwise the refusal
                // comes at the next add, once that window has been stopped.
                blocks.add(100, 200, lines(150));
                ++added;
                blocks.add(200, 300, lines(250));
                ++added;
                blocks.finish();
            } catch (const std::runtime_error &e) {
                refused = e.what();
            }
            EXPECT_EQ(refused, "150") << threads;
            EXPECT_EQ(added, threads == 1 ? 1 : 2) << threads;
        }
        std::atomic<int> running{0};
        {
            ExportFile f(name);
            ASSERT_TRUE(f.open());
            WindowedBlockLines blocks(f, threads, 10);
            blocks.add(0, 400, [&](ExportBytes &out, int from, int to, bool) {
                ++running;
                for (int r = from; r < to; ++r)
                    out.appendInteger(r, 4);
                QThread::msleep(2);
                --running;
            });
            // The caller's own step fails here (a look-up given up): the blocks are left behind.
        }
        EXPECT_EQ(running.load(), 0) << threads;
    }
}

} // namespace
