// The export window's search at month-end scale: the statement of the review grid over the
// generated month, fetched into the program's recordset and filled into the review grid (entry
// rows, day subtotals, exact totals, credit rows painted), against a bare fetch of the same
// statement through the same driver (every value of every row read, nothing kept).
//
// BM_Generation runs the generation procedure over the month once (its time is the figure);
// BM_BareFetch, BM_RecordsetFetch and BM_SearchIntoGrid measure the search. Each runs on SQLite
// and, when QUENDRAL_PG_HOST names a server, on PostgreSQL through its ODBC data source.
// QUENDRAL_BENCH_SCALE=small builds a tiny month (3,000 work rows) instead of 300,000.
#include "bench_suite.h"
#include "export/review_grid.h"
#include "export/search_statement.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_dialect.h"
#include "platform/text/regional.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

const QDate kStart(2026, 3, 1);
const QDate kEnd(2026, 3, 31);
// Every branch of company 1 but the two that belong to a second group (5 and 10): with no group
// chosen the branch-to-group join would read those twice.
const QList<qint32> kBranches{1, 2, 3, 4, 6, 7, 8, 9};

bool smallScale()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

DemoOptions options()
{
    DemoOptions o = DemoOptions::forTests();
    o.workRows = smallScale() ? 3000 : 300000;
    o.month = kStart;
    return o;
}

struct Backend {
    QString name;
    std::unique_ptr<DbConnection> connection;
    QString statement;   // as the program writes it (SQL Server dialect)
    QString rewritten;   // as the driver receives it
    double generationMs = 0;
    qint64 workRows = 0;
};

std::vector<std::unique_ptr<Backend>> &backends()
{
    static std::vector<std::unique_ptr<Backend>> list;
    return list;
}

// Generates the month, timing the procedure, and prepares the search statement.
bool prepare(Backend &backend)
{
    QElapsedTimer clock;
    clock.start();
    backend.connection->setCommandTimeout(0);
    backend.connection->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                                {qint32(1), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), kStart, kEnd});
    backend.generationMs = double(clock.elapsed());
    backend.workRows = backend.connection->openRecordset(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")).value(0).toLongLong();

    SearchSelection selection;
    selection.filiais = kBranches;
    for (qint32 k = 1; k <= 28; ++k)
        selection.movimentos << k;
    selection.dataInicialLiteral = QStringLiteral("'2026-03-01'");
    selection.dataFinalLiteral = QStringLiteral("'2026-03-31'");
    selection.cdGrpEcon = 0;
    backend.statement = buildSearchStatement(selection, FilterBoxes()).text;
    const QList<SqlStatement> statements = rewriteSql(backend.statement, backend.connection->dialect());
    backend.rewritten = statements.isEmpty() ? QString() : statements.first().text;
    return !backend.rewritten.isEmpty();
}

void addSqlite(QTemporaryDir &dir)
{
    auto backend = std::make_unique<Backend>();
    backend->name = QStringLiteral("Sqlite");
    backend->connection = benchsuite::openSqliteSuite(dir, QStringLiteral("bench-suite.sqlite"), options());
    if (backend->connection && prepare(*backend))
        backends().push_back(std::move(backend));
}

QString pgSchema()
{
    return QStringLiteral("quendral_bench_%1").arg(QCoreApplication::applicationPid());
}

void addPostgres(QTemporaryDir &dir)
{
    auto backend = std::make_unique<Backend>();
    backend->name = QStringLiteral("Postgres");
    backend->connection = benchsuite::openPostgresSuite(dir, pgSchema(), QStringLiteral("QuendralBench"), options());
    if (backend->connection && prepare(*backend))
        backends().push_back(std::move(backend));
}

void BM_Generation(benchmark::State &state, Backend *backend)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        backend->connection->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                                     {qint32(1), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), kStart, kEnd});
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["work_rows"] = double(backend->workRows);
    state.counters["first_run_ms"] = backend->generationMs;
    state.counters["peak_rss_MB"] = peakMegabytes();
}

// The same statement through the same driver: every value of every row read and dropped.
void BM_BareFetch(benchmark::State &state, Backend *backend)
{
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery query(backend->connection->database());
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query.exec(backend->rewritten)) {
            state.SkipWithError(qPrintable(query.lastError().text()));
            return;
        }
        rows = 0;
        while (query.next()) {
            for (int i = 0; i < SearchField::Count; ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

// The program's recordset alone (fully fetched, values in their column types).
void BM_RecordsetFetch(benchmark::State &state, Backend *backend)
{
    qint64 rows = 0;
    for (auto _ : state) {
        Recordset rs = backend->connection->openRecordset(backend->statement);
        rows = rs.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The search into the review grid: recordset, entry and subtotal rows, totals, credit colouring.
void BM_SearchIntoGrid(benchmark::State &state, Backend *backend)
{
    qint64 rows = 0, gridRows = 0;
    double storage = 0, recordsetStorage = 0, fetchMs = 0, fillMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        Recordset rs = backend->connection->openRecordset(backend->statement);
        fetchMs += double(clock.nsecsElapsed()) / 1e6;
        clock.start();
        FlexGridModel grid;
        setUpReviewGrid(grid);
        const ReviewTable totals = fillReviewGrid(grid, rs);
        benchmark::DoNotOptimize(totals.totalCredito);
        fillMs += double(clock.nsecsElapsed()) / 1e6;
        rows = rs.recordCount();
        gridRows = grid.rows();
        storage = double(grid.storageBytes()) / (1024.0 * 1024.0);
        recordsetStorage = double(rs.storageBytes()) / (1024.0 * 1024.0);
    }
    // The split of the time: the recordset's fetch and the grid's fill (per iteration).
    state.counters["fetch_ms"] = benchmark::Counter(fetchMs, benchmark::Counter::kAvgIterations);
    state.counters["fill_ms"] = benchmark::Counter(fillMs, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = double(rows);
    state.counters["grid_rows"] = double(gridRows);
    state.counters["grid_MB"] = storage;
    state.counters["recordset_MB"] = recordsetStorage;
    state.counters["peak_rss_MB"] = peakMegabytes();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    registerSuiteProcedures();
    QApplication app(argc, argv);
    Regional::setCurrent(RegionalSettings::brazilian());
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    addSqlite(dir);
    addPostgres(dir);
    for (const auto &backend : backends()) {
        const std::string suffix = (QLatin1Char('/') + backend->name).toStdString();
        Backend *b = backend.get();
        benchmark::RegisterBenchmark(("BM_Generation" + suffix).c_str(), BM_Generation, b)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_BareFetch" + suffix).c_str(), BM_BareFetch, b)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_RecordsetFetch" + suffix).c_str(), BM_RecordsetFetch, b)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_SearchIntoGrid" + suffix).c_str(), BM_SearchIntoGrid, b)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    benchsuite::dropPostgresSchema(pgSchema());
    backends().clear();
    return 0;
}
