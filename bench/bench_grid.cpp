// The review grid at month-end scale: 31 text columns filled row by row as tab-separated lines,
// the credit rows painted, then the clipboard text of the visible columns built.
//
// BM_PlainStrings copies the same texts into one vector of std::string (the cost of merely
// keeping the cells); BM_FlexGridFill fills a new grid and paints its credit rows; BM_FlexGridRefill
// clears one grid and fills it again; BM_FlexGridCopyText builds the copy text of a filled grid.
// The same over rows drawn from a row source (as the search's review grid draws its entry rows
// from the recordset): BM_FlexGridSourceFill appends the drawn rows and paints the credit rows,
// BM_FlexGridSourceCopyText builds the copy text (every row formatted on the way), and
// BM_FlexGridSourceRead reads every cell's bytes row by row as a writer does. The source here
// only copies each row's ready UTF-8 cells, so these measure the grid's own work.
// Counters: time per row, page faults per iteration, peak resident memory of the process so far,
// the grid's own storage and the growth of resident memory during a fill.
// QUENDRAL_BENCH_SCALE=small runs 300 and 3,000 rows.
#include "bench_main.h"
#include "common/widgets/grid_routines.h"

#include <QApplication>
#include <QLocale>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kColumns = 31;
constexpr int kDistinctRows = 1024;
const int kHidden[] = {8, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 23, 27, 28, 29};

bool smallScale()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Page faults taken by the process so far (first touches of fresh memory, mostly).
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The counters every case reports: time per row, page faults per iteration, peak memory.
void reportCommon(benchmark::State &state, int rows, long faultsBefore)
{
    state.counters["per_row"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate
                                                                     | benchmark::Counter::kInvert);
    state.counters["faults"] = benchmark::Counter(double(pageFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_MB"] = peakMegabytes();
    state.SetComplexityN(rows);
}

// Entry rows as the search writes them: branch, side, operation, date, accounts, history, value,
// and so on; every other row a credit. A small pool is cycled so the generation costs nothing.
const std::vector<QString> &rowPool()
{
    static const std::vector<QString> pool = [] {
        std::vector<QString> rows;
        QLocale br(QLocale::Portuguese, QLocale::Brazil);
        for (int i = 0; i < kDistinctRows; ++i) {
            QStringList c;
            c << QStringLiteral("%1").arg(i % 40 + 1, 3, 10, QLatin1Char('0'))
              << (i % 2 ? QStringLiteral("D") : QStringLiteral("C"))
              << QStringLiteral("VENDA A VISTA CARTAO")
              << QStringLiteral("%1/02/2024").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
              << QStringLiteral("1.1.01.02.%1").arg(i % 500, 4, 10, QLatin1Char('0'))
              << QString::number(10000 + i)
              << QStringLiteral("VLR REF VENDA CARTAO CREDITO LOJA %1 NF %2").arg(i % 40).arg(100000 + i)
              << br.toString(1234.5 + i * 3.25, 'f', 2)
              << QString::number(500000 + i)
              << QStringLiteral("VENDAS CARTAO")
              << QStringLiteral("P_EXP_CTB_VENDA_CARTAO")
              << QString::number(i % 90)
              << QStringLiteral("3.01.%1").arg(i % 60)
              << QStringLiteral("CENTRO DE CUSTO LOJA")
              << QStringLiteral("617,25")
              << QString::number(i % 40 + 1)
              << QString::number(i % 12)
              << QStringLiteral("1")
              << QStringLiteral("1")
              << QString::number(300000 + i)
              << QStringLiteral("0")
              << QStringLiteral("DP%1").arg(i)
              << QStringLiteral("2024")
              << QStringLiteral("0")
              << (i % 7 ? QStringLiteral("Não") : QStringLiteral("Sim"))
              << QStringLiteral("29/02/2024")
              << QString::number(1000 + i % 50)
              << QString::number(i % 28 + 1)
              << QString::number(i)
              << QString::number(i % 3)
              << QStringLiteral("0");
            rows.push_back(c.join(QLatin1Char('\t')));
        }
        return rows;
    }();
    return pool;
}

void setUpReviewGrid(FlexGridModel &grid)
{
    grid.setCols(kColumns);
    grid.setRows(2);
    for (int c = 0; c < kColumns; ++c)
        grid.setTextMatrix(0, c, QStringLiteral("Coluna %1").arg(c));
    for (int c : kHidden)
        grid.setColWidth(c, 0);
}

// A source whose rows are the pool's rows, kept as UTF-8 cells ready to copy.
class PoolSource final : public FlexGridRowSource {
public:
    explicit PoolSource(int rows) : mRows(rows)
    {
        for (const QString &line : rowPool()) {
            std::vector<QByteArray> cells;
            for (const QString &cell : line.split(QLatin1Char('\t')))
                cells.push_back(cell.toUtf8());
            mCells.push_back(std::move(cells));
        }
    }
    int rowCount() const override { return mRows; }
    void formatRow(int row, FlexGridRowText &out) const override
    {
        for (const QByteArray &cell : mCells[size_t(row % kDistinctRows)]) {
            out.append(QByteArrayView(cell));
            out.endCell();
        }
    }
    void formatCell(int row, int col, FlexGridRowText &out) const override
    {
        const std::vector<QByteArray> &cells = mCells[size_t(row % kDistinctRows)];
        if (col < int(cells.size()))
            out.append(QByteArrayView(cells[size_t(col)]));
    }
    bool isCredit(int row) const { return mCells[size_t(row % kDistinctRows)][1] == "C"; }

private:
    int mRows;
    std::vector<std::vector<QByteArray>> mCells;
};

// The search's fill over a source: every row drawn, the blank row 1 removed, credit rows painted.
void fillFromSource(FlexGridModel &grid, const std::shared_ptr<const PoolSource> &source)
{
    grid.setRedraw(false);
    grid.setRowSource(source);
    grid.reserve(grid.rows() + source->rowCount());
    for (int i = 0; i < source->rowCount(); ++i)
        grid.addSourceRow(i);
    grid.removeItem(1);
    const QColor credit(255, 255, 192);
    for (int i = 0; i < source->rowCount(); ++i)
        if (source->isCredit(i))
            grid.fillBackColor(i + 1, 0, i + 1, kColumns - 1, credit);
    grid.setRedraw(true);
}

// The search's fill: redraw off, rows appended, the blank row 1 removed, credit rows painted.
void fillReviewGrid(FlexGridModel &grid, int rows)
{
    const std::vector<QString> &pool = rowPool();
    grid.setRedraw(false);
    for (int i = 0; i < rows; ++i)
        grid.addItem(pool[size_t(i % kDistinctRows)]);
    grid.removeItem(1);
    const QColor credit(255, 255, 192);
    for (int r = 1; r < grid.rows(); ++r)
        if (grid.cellByteLength(r, 1) == 1 && grid.textMatrix(r, 1) == QLatin1String("C"))
            grid.fillBackColor(r, 0, r, kColumns - 1, credit);
    grid.setRedraw(true);
}

void BM_PlainStrings(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const std::vector<QString> &pool = rowPool();
    // The vector is kept and refilled, and filled once before timing: each iteration at either
    // size copies the texts into memory already touched, so the baseline measures the copying
    // and not the first touch of a new 300 MB vector (which alone made it 10 times slower per row
    // at 300,000 rows than at 30,000).
    std::vector<std::string> cells;
    cells.reserve(size_t(rows) * kColumns);
    const auto fill = [&] {
        cells.clear();
        for (int i = 0; i < rows; ++i) {
            const QByteArray utf8 = pool[size_t(i % kDistinctRows)].toUtf8();
            qsizetype start = 0;
            for (;;) {
                const qsizetype tab = utf8.indexOf('\t', start);
                if (tab < 0) {
                    cells.emplace_back(utf8.constData() + start, size_t(utf8.size() - start));
                    break;
                }
                cells.emplace_back(utf8.constData() + start, size_t(tab - start));
                start = tab + 1;
            }
        }
    };
    fill();
    const long faults = pageFaults();
    for (auto _ : state) {
        fill();
        benchmark::DoNotOptimize(cells.data());
    }
    reportCommon(state, rows, faults);
}

void BM_FlexGridFill(benchmark::State &state)
{
    const int rows = int(state.range(0));
    double storage = 0, growth = 0;
    const long faults = pageFaults();
    for (auto _ : state) {
        const double before = residentMegabytes();
        FlexGridModel grid;
        setUpReviewGrid(grid);
        fillReviewGrid(grid, rows);
        growth = residentMegabytes() - before;
        storage = double(grid.storageBytes()) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(grid.rows());
    }
    state.counters["storage_MB"] = storage;
    state.counters["rss_growth_MB"] = growth;
    reportCommon(state, rows, faults);
}

// The review window's own pattern: one grid cleared and filled again for each search, so the
// grid's memory from the previous fill is reused.
void BM_FlexGridRefill(benchmark::State &state)
{
    const int rows = int(state.range(0));
    FlexGridModel grid;
    setUpReviewGrid(grid);
    fillReviewGrid(grid, rows);
    const long faults = pageFaults();
    for (auto _ : state) {
        grid.setRows(1);
        grid.setRows(2);
        fillReviewGrid(grid, rows);
        benchmark::DoNotOptimize(grid.rows());
    }
    state.counters["storage_MB"] = double(grid.storageBytes()) / (1024.0 * 1024.0);
    reportCommon(state, rows, faults);
}

// The copy text of a filled grid, built once an iteration.
void measureCopyText(benchmark::State &state, const FlexGridModel &grid, int rows)
{
    qsizetype length = 0;
    const long faults = pageFaults();
    for (auto _ : state) {
        const std::optional<QString> text = flexGridCopyText(grid, false);
        length = text ? text->size() : 0;
        benchmark::DoNotOptimize(length);
    }
    state.counters["text_MB"] = double(length) * 2 / (1024.0 * 1024.0);
    reportCommon(state, rows, faults);
}

void BM_FlexGridCopyText(benchmark::State &state)
{
    const int rows = int(state.range(0));
    FlexGridModel grid;
    setUpReviewGrid(grid);
    fillReviewGrid(grid, rows);
    measureCopyText(state, grid, rows);
}

void BM_FlexGridSourceFill(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const auto source = std::make_shared<const PoolSource>(rows);
    double storage = 0;
    const long faults = pageFaults();
    for (auto _ : state) {
        FlexGridModel grid;
        setUpReviewGrid(grid);
        fillFromSource(grid, source);
        storage = double(grid.storageBytes()) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(grid.rows());
    }
    state.counters["storage_MB"] = storage;
    reportCommon(state, rows, faults);
}

void BM_FlexGridSourceCopyText(benchmark::State &state)
{
    const int rows = int(state.range(0));
    FlexGridModel grid;
    setUpReviewGrid(grid);
    fillFromSource(grid, std::make_shared<const PoolSource>(rows));
    measureCopyText(state, grid, rows);
}

void BM_FlexGridSourceRead(benchmark::State &state)
{
    const int rows = int(state.range(0));
    FlexGridModel grid;
    setUpReviewGrid(grid);
    fillFromSource(grid, std::make_shared<const PoolSource>(rows));
    const long faults = pageFaults();
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (int r = 1; r < grid.rows(); ++r)
            for (int c = 0; c < kColumns; ++c)
                bytes += grid.cellBytes(r, c).size();
        benchmark::DoNotOptimize(bytes);
    }
    reportCommon(state, rows, faults);
}

// Both sizes are measured the same way: every iteration works on memory of its own (a new grid,
// a new text), and at full scale each size runs for at least two seconds, so the large size is
// an average of several iterations too rather than one first run.
void scales(benchmark::internal::Benchmark *b)
{
    if (smallScale())
        b->Arg(300)->Arg(3000);
    else
        b->Arg(30000)->Arg(300000)->MinTime(2.0);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}
} // namespace

// The grid's cases first, so their peak memory is not the baseline's (peak_rss_MB is the
// process's peak so far).
BENCHMARK(BM_FlexGridFill)->Apply(scales);
BENCHMARK(BM_FlexGridRefill)->Apply(scales);
BENCHMARK(BM_FlexGridCopyText)->Apply(scales);
BENCHMARK(BM_FlexGridSourceFill)->Apply(scales);
BENCHMARK(BM_FlexGridSourceCopyText)->Apply(scales);
BENCHMARK(BM_FlexGridSourceRead)->Apply(scales);
BENCHMARK(BM_PlainStrings)->Apply(scales);

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {});
    const int exitCode = bench.run();
    return exitCode;
}
