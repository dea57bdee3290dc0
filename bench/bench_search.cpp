// The export window's search at month-end scale: the statement of the review grid over the
// generated month, fetched into the program's recordset and filled into the review grid (entry
// rows, day subtotals, exact totals, credit rows painted), against a bare fetch of the same
// statement through the same driver (every value of every row read, nothing kept).
//
// BM_Generation runs the generation procedure over the month once (its time is the figure);
// BM_BareFetch, BM_RecordsetFetch and BM_SearchIntoGrid measure the search. Each runs on SQLite
// and, when QUENDRAL_PG_HOST names a server, on PostgreSQL through its ODBC data source.
// BM_WindowSearch measures the search as the window runs it, in a process of its own (this
// program started again on the same database): the month's generation, then the search of one
// group (GRUPO SUL, its branches and every kind) through AbreRecordset on the program's own
// connection (opened from VELMO2.INI, PostgreSQL through a data source set as the README says)
// into the review grid, which draws its rows from the recordset. Its peak memory is that
// process's peak from the start of the search (reset after the generation, whose freed heap is
// given back first); its time is set against the bare fetch of the same statement and, on
// PostgreSQL, against `psql \copy` of it, in the same process, on equal caches: the statement
// copied once by psql before either side is timed, then the two sides in turn, the search first
// in odd repetitions and the copy first in even ones. BM_PsqlCopyBeside/Postgres gives each
// repetition's copy, so that the run prints the ratio of the medians and its extremes.
// QUENDRAL_BENCH_SCALE=small builds a tiny month (3,000 work rows) instead of 300,000;
// QUENDRAL_BENCH_MONTH_ROWS=n a month of n work rows.
#include "bench_main.h"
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
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

const QDate kStart(2026, 3, 1);
const QDate kEnd(2026, 3, 31);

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

using benchsuite::statusMegabytes;

// The peak resident memory of this process image (VmHWM): unlike getrusage's figure, it does not
// carry the memory of the process that started this one over the exec.
double peakMegabytesOfImage()
{
    const double peak = statusMegabytes("VmHWM:");
    return peak >= 0 ? peak : peakMegabytes();
}

// Sets this process's peak resident memory (VmHWM) back to what it holds now, so the next
// reading is the peak of what runs from here on; the heap that earlier work freed goes back to
// the system first, so what stays resident is what the process still holds. False where the
// system cannot.
bool resetPeakMemory()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

DemoOptions options()
{
    DemoOptions o = DemoOptions::forTests();
    const int rows = qEnvironmentVariableIntValue("QUENDRAL_BENCH_MONTH_ROWS");
    o.workRows = rows > 0 ? rows : smallScale() ? 3000 : 300000;
    o.month = kStart;
    return o;
}

struct Backend {
    QString name;
    QString sqliteFile;  // SQLite: the database file
    std::unique_ptr<DbConnection> connection;
    QString statement;   // as the program writes it (SQL Server dialect)
    QString rewritten;   // as the driver receives it
    double generationMs = 0;
    qint64 workRows = 0;
    // BM_WindowSearch's repetitions so far and the copy timed beside each.
    int windowRuns = 0;
    std::vector<double> copiesBeside;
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

    backend.statement = benchsuite::groupSearchStatement(*backend.connection, QStringLiteral("GRUPO SUL"),
                                                         QStringLiteral("'2026-03-01'"), QStringLiteral("'2026-03-31'"));
    const QList<SqlStatement> statements = rewriteSql(backend.statement, backend.connection->dialect());
    backend.rewritten = statements.isEmpty() ? QString() : statements.first().text;
    return !backend.rewritten.isEmpty();
}

void openSqlite(Backend &backend, const QString &file)
{
    backend.sqliteFile = file;
    backend.connection = std::make_unique<DbConnection>();
    ConnectionTarget target;
    target.provider = DbProvider::Sqlite;
    target.kind = QStringLiteral("SQLITE");
    target.database = file;
    backend.connection->open(target);
}

void addSqlite(QTemporaryDir &dir)
{
    const QString file = dir.path() + QStringLiteral("/bench-suite.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-build"));
        db.setDatabaseName(file);
        QString error;
        if (!db.open() || !createSuiteDatabase(db, options(), &error)) {
            std::fprintf(stderr, "bench_search: SQLite suite not built: %s\n", qPrintable(error));
            return;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-build"));
    auto backend = std::make_unique<Backend>();
    backend->name = QStringLiteral("Sqlite");
    openSqlite(*backend, file);
    if (prepare(*backend))
        backends().push_back(std::move(backend));
}

QString pgSchema()
{
    return QStringLiteral("quendral_bench_%1").arg(QCoreApplication::applicationPid());
}

void withPostgres(const std::function<void(QSqlDatabase &)> &work)
{
    benchsuite::withPostgres(QStringLiteral("bench-pg"), work);
}

// The connection to the benchmark's data source (already written), in the schema given.
bool openPostgres(Backend &backend, const QString &schema)
{
    backend.connection = std::make_unique<DbConnection>();
    ConnectionTarget target;
    target.provider = DbProvider::MsDaSql;
    target.kind = QStringLiteral("POSTGRESQL");
    target.database = QStringLiteral("QuendralBench");
    target.user = qEnvironmentVariable("QUENDRAL_PG_USER");
    try {
        backend.connection->open(target);
        backend.connection->execute(QStringLiteral("SET search_path TO %1, public").arg(schema));
        return true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_search: PostgreSQL not opened: %s\n", e.what());
        return false;
    }
}

void addPostgres(QTemporaryDir &dir)
{
    if (qEnvironmentVariableIsEmpty("QUENDRAL_PG_HOST"))
        return;
    bool built = false;
    withPostgres([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("SET client_min_messages TO warning"));
        query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pgSchema()));
        QString error;
        built = query.exec(QStringLiteral("CREATE SCHEMA %1").arg(pgSchema()))
                && query.exec(QStringLiteral("SET search_path TO %1").arg(pgSchema()))
                && createSuiteDatabase(db, options(), &error);
        if (!built)
            std::fprintf(stderr, "bench_search: PostgreSQL suite not built: %s %s\n", qPrintable(error),
                         qPrintable(query.lastError().text()));
    });
    if (!built)
        return;
    // A data source of the benchmark's own, holding the password.
    const QString ini = dir.path() + QStringLiteral("/odbc.ini");
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("[QuendralBench]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\nDatabase=%3\n"
                              "Username=%4\nPassword=%5\nProtocol=7.4-2\nUseServerSidePrepare=1\nUseDeclareFetch=1\nFetch=4096\n"
                              "BoolsAsChar=0\nTextAsLongVarchar=1\nUnknownsAsLongVarchar=0\n\n")
                   .arg(qEnvironmentVariable("QUENDRAL_PG_HOST"), qEnvironmentVariable("QUENDRAL_PG_PORT"),
                        qEnvironmentVariable("QUENDRAL_PG_DATABASE"), qEnvironmentVariable("QUENDRAL_PG_USER"),
                        qEnvironmentVariable("QUENDRAL_PG_PASSWORD"))
                   .toUtf8());
    file.close();
    qputenv("ODBCINI", ini.toLocal8Bit());
    qputenv("QUENDRAL_BENCH_PG_SCHEMA", pgSchema().toLocal8Bit());
    auto backend = std::make_unique<Backend>();
    backend->name = QStringLiteral("Postgres");
    if (openPostgres(*backend, pgSchema()) && prepare(*backend))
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
// Returns the rows read, or -1 with the driver's error in `error`.
qint64 bareFetch(Backend &backend, QString *error)
{
    QSqlQuery query(backend.connection->database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(backend.rewritten)) {
        *error = query.lastError().text();
        return -1;
    }
    qint64 rows = 0;
    while (query.next()) {
        for (int i = 0; i < SearchField::Count; ++i)
            benchmark::DoNotOptimize(query.value(i));
        ++rows;
    }
    return rows;
}

void BM_BareFetch(benchmark::State &state, Backend *backend)
{
    qint64 rows = 0;
    for (auto _ : state) {
        QString error;
        rows = bareFetch(*backend, &error);
        if (rows < 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["rows"] = double(rows);
}

// The program's recordset alone (fully fetched, values in their column types).
void BM_RecordsetFetch(benchmark::State &state, Backend *backend)
{
    qint64 rows = 0;
    for (auto _ : state) {
        BulkReads bulk(backend->connection.get());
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
        BulkReads bulk(backend->connection.get());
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

// The window's search in this process alone (started by BM_WindowSearch): the month's
// generation, then the search into the review grid, the recordset kept as the window keeps it.
// Prints one line of figures for the parent.
int runWindowSearch(const QString &name)
{
    Backend backend;
    backend.name = name;
    const QString schema = qEnvironmentVariable("QUENDRAL_BENCH_PG_SCHEMA");
    if (name == QLatin1String("Sqlite"))
        openSqlite(backend, qEnvironmentVariable("QUENDRAL_BENCH_SQLITE_FILE"));
    else if (!openPostgres(backend, schema))
        return 2;
    if (!prepare(backend))
        return 3;
    // The program's own connection, opened from VELMO2.INI as the program opens it, on the same
    // database; the search goes through AbreRecordset into the window's recordset and grid.
    QTemporaryDir windows;
    struct CloseProgramConnection {
        ~CloseProgramConnection() { gConexao.reset(); } // before Qt's own globals go
    } closeAtEnd;
    if (!benchsuite::openProgramConnection(windows.path(), name != QLatin1String("Sqlite"), backend.sqliteFile,
                                           QStringLiteral("QuendralBenchProgram"),
                                           QStringLiteral("UseDeclareFetch=1\nFetch=4096\nUnknownsAsLongVarchar=0\n")))
        return 5;
    if (name != QLatin1String("Sqlite"))
        gConexao->execute(QStringLiteral("SET search_path TO %1, public").arg(schema));
    // Equal caches for both sides: the server has run the statement once before either is timed;
    // the side timed first takes turns (QUENDRAL_BENCH_COPY_FIRST).
    const bool postgres = name == QLatin1String("Postgres");
    const bool copyFirst = postgres && qEnvironmentVariableIntValue("QUENDRAL_BENCH_COPY_FIRST") == 1;
    double copyMs = -1;
    if (postgres && benchsuite::psqlCopyMs(backend.rewritten, schema) < 0)
        return 7;
    if (copyFirst)
        copyMs = benchsuite::psqlCopyMs(backend.rewritten, schema);
    // The peak is the search's: the month's generation ran in this process before it.
    if (!resetPeakMemory())
        std::fprintf(stderr, "bench_search: the peak memory could not be reset; it includes the generation\n");
    const double startMb = statusMegabytes("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    Recordset rs;
    BulkReads bulk(gConexao.get()); // as the window's search
    if (!AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, backend.statement, false))
        return 6;
    const double fetchMs = double(clock.nsecsElapsed()) / 1e6;
    const double fetchPeak = peakMegabytesOfImage();
    FlexGridModel grid;
    setUpReviewGrid(grid);
    const ReviewTable totals = fillReviewGrid(grid, rs);
    benchmark::DoNotOptimize(totals.totalCredito);
    const double searchMs = double(clock.nsecsElapsed()) / 1e6;
    const double peak = peakMegabytesOfImage();
    if (postgres && !copyFirst)
        copyMs = benchsuite::psqlCopyMs(backend.rewritten, schema);
    QString error;
    clock.start();
    if (bareFetch(backend, &error) < 0) {
        std::fprintf(stderr, "bench_search: %s\n", qPrintable(error));
        return 4;
    }
    const double bareMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%d %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", rs.recordCount(), searchMs, peak, bareMs, copyMs,
                fetchMs, startMb, double(rs.storageBytes()) / 1048576.0, double(grid.storageBytes()) / 1048576.0,
                fetchPeak);
    return 0;
}

// The window's search of the month in a process of its own (see runWindowSearch).
void BM_WindowSearch(benchmark::State &state, Backend *backend)
{
    double rows = 0, searchMs = 0, peak = 0, bareMs = 0, copyMs = -1, fetchMs = 0, startMb = 0, recordsetMb = 0, gridMb = 0,
           fetchPeak = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUENDRAL_BENCH_WINDOW"), backend->name);
        environment.insert(QStringLiteral("QUENDRAL_BENCH_SQLITE_FILE"), backend->sqliteFile);
        environment.insert(QStringLiteral("QUENDRAL_BENCH_COPY_FIRST"), QString::number(backend->windowRuns++ % 2));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        const bool finished = child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (!finished || child.exitCode() != 0 || figures.size() != 10) {
            std::fprintf(stderr, "bench_search: the window's search ended with %d\n", child.exitCode());
            state.SkipWithError("the window's search did not run");
            return;
        }
        rows = figures[0].toDouble();
        searchMs = figures[1].toDouble();
        peak = figures[2].toDouble();
        bareMs = figures[3].toDouble();
        copyMs = figures[4].toDouble();
        fetchMs = figures[5].toDouble();
        startMb = figures[6].toDouble();
        recordsetMb = figures[7].toDouble();
        gridMb = figures[8].toDouble();
        fetchPeak = figures[9].toDouble();
        state.SetIterationTime(searchMs / 1000.0);
    }
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peak;          // from the start of the search
    state.counters["start_MB"] = startMb;      // resident when the search started
    state.counters["fetch_peak_MB"] = fetchPeak; // the peak once the recordset is fetched
    state.counters["recordset_MB"] = recordsetMb;
    state.counters["grid_MB"] = gridMb;
    state.counters["fetch_ms"] = fetchMs;   // the recordset's part of the search
    state.counters["bare_ms"] = bareMs;
    state.counters["vs_bare"] = bareMs > 0 ? searchMs / bareMs : 0;
    if (copyMs > 0) {
        backend->copiesBeside.push_back(copyMs);
        state.counters["psql_copy_ms"] = copyMs;
        state.counters["vs_psql_copy"] = searchMs / copyMs;
    }
}

// The copies timed beside BM_WindowSearch's repetitions, one a repetition in their order.
void BM_PsqlCopyBeside(benchmark::State &state, Backend *backend)
{
    static size_t next = 0;
    for (auto _ : state) {
        if (next >= backend->copiesBeside.size()) {
            state.SkipWithError("no copy timed beside the window's search");
            return;
        }
        state.SetIterationTime(backend->copiesBeside[next++] / 1000.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});
    if (!qEnvironmentVariableIsEmpty("QUENDRAL_BENCH_WINDOW"))
        return runWindowSearch(qEnvironmentVariable("QUENDRAL_BENCH_WINDOW"));

    QTemporaryDir dir;
    addSqlite(dir);
    addPostgres(dir);
    for (const auto &backend : backends()) {
        const std::string suffix = (QLatin1Char('/') + backend->name).toStdString();
        Backend *b = backend.get();
        benchmark::RegisterBenchmark(("BM_WindowSearch" + suffix).c_str(), BM_WindowSearch, b)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        if (backend->name == QLatin1String("Postgres")) {
            benchmark::RegisterBenchmark(("BM_PsqlCopyBeside" + suffix).c_str(), BM_PsqlCopyBeside, b)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            bench.ratio("window_search_x_psql_copy/Postgres", "BM_WindowSearch/Postgres", "BM_PsqlCopyBeside/Postgres");
        }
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
    const int exitCode = bench.run();

    if (!qEnvironmentVariableIsEmpty("QUENDRAL_PG_HOST"))
        withPostgres([](QSqlDatabase &db) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SET client_min_messages TO warning"));
            query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pgSchema()));
        });
    backends().clear();
    return exitCode;
}
