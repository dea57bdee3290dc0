// The configuration file as a runaway script leaves it: 60 MB of empty lines (CR LF) before its
// section. The program's first read of it (every section and key, as the start reads it) against
// a plain read of the same bytes in blocks of the same size, the speed of the disk; a rewrite of
// one key (held temporary file, fsync, rename) against a plain copy of the bytes written the same
// way. QUENDRAL_BENCH_SCALE=small runs a 6 MB file.
#include "bench_main.h"
#include "platform/ini/private_profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 blankLines()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small") ? 3'000'000 : 30'000'000;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString iniPath()
{
    return folder().filePath(QStringLiteral("VELMO2.INI"));
}

bool writeFile()
{
    QFile f(iniPath());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block = QByteArray("\r\n").repeated(1'000'000);
    for (qint64 i = 0; i < blankLines() / 1'000'000; ++i)
        if (f.write(block) != block.size())
            return false;
    return f.write("[Banco de Dados]\r\nNome=SQLITE\r\n") > 0;
}

// A time stamp of its own for the file, so that the program's kept copy of the file is not used
// and the read is a first read.
void stampAnew()
{
    static time_t seconds = 1'000'000'000;
    const timespec times[2] = {{++seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(iniPath()).constData(), times, 0);
}

void BM_IniFirstRead(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        stampAnew();
        state.ResumeTiming();
        const QString name = PrivateProfile::readString(QStringLiteral("Banco de Dados"), QStringLiteral("Nome"),
                                                        QString(), iniPath());
        if (name != QLatin1String("SQLITE"))
            state.SkipWithError("the key was not read");
    }
}

void BM_PlainBlockRead(benchmark::State &state)
{
    for (auto _ : state) {
        QFile f(iniPath());
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file cannot be opened");
            break;
        }
        qint64 total = 0;
        for (QByteArray block = f.read(64 * 1024); !block.isEmpty(); block = f.read(64 * 1024))
            total += block.size();
        benchmark::DoNotOptimize(total);
    }
}

void BM_IniRewrite(benchmark::State &state)
{
    int value = 0;
    for (auto _ : state) {
        if (!PrivateProfile::writeString(QStringLiteral("Banco de Dados"), QStringLiteral("Security"),
                                         QString::number(++value % 2), iniPath()))
            state.SkipWithError("the file was not rewritten");
    }
}

// The file's bytes read in blocks and written to a temporary file beside it, flushed to the disk
// and renamed over a copy: the least a rewrite of the whole file does.
void BM_PlainCopy(benchmark::State &state)
{
    const QByteArray copy = QFile::encodeName(folder().filePath(QStringLiteral("copy")));
    const QByteArray temp = QFile::encodeName(folder().filePath(QStringLiteral(".copy.tmp")));
    for (auto _ : state) {
        QFile in(iniPath());
        const int out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (!in.open(QIODevice::ReadOnly) || out < 0) {
            state.SkipWithError("the copy cannot be made");
            break;
        }
        bool ok = true;
        for (QByteArray block = in.read(64 * 1024); ok && !block.isEmpty(); block = in.read(64 * 1024))
            ok = ::write(out, block.constData(), size_t(block.size())) == block.size();
        ok = ok && ::fsync(out) == 0;
        ::close(out);
        if (!ok || std::rename(temp.constData(), copy.constData()) != 0)
            state.SkipWithError("the copy was not written");
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.widgets = false});
    if (!writeFile()) {
        std::fprintf(stderr, "bench_ini: the file cannot be written\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_IniFirstRead", BM_IniFirstRead)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_PlainBlockRead", BM_PlainBlockRead)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_IniRewrite", BM_IniRewrite)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_PlainCopy", BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
    bench.ratio("first read / plain block read", "BM_IniFirstRead", "BM_PlainBlockRead");
    bench.ratio("rewrite / plain copy", "BM_IniRewrite", "BM_PlainCopy");
    return bench.run();
}
