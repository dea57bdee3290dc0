// The dynamic report at month-end scale: the demo definitions over the generated month (300,000
// work-table rows; QUENDRAL_BENCH_SCALE=small builds 3,000).
//
// BM_BareFetch: the definitions' statement read to its end on the same connection, every value
//   taken and dropped: on SQLite a plain sqlite3_step loop, on PostgreSQL the driver's forward-only
//   walk. BM_PsqlCopy (PostgreSQL): `psql \copy` of the same statement, its rows
//   written to nowhere. BM_Load: AbreRecordset of the statement, the cube declared and built, and
//   its first view (the grid's model and one screen of cells). Both on SQLite and, when
//   QUENDRAL_PG_HOST names a server, on PostgreSQL. After the run the program prints each ratio
//   as the median of one side's repetitions over the median of the other's (bench_run.h): the
//   load against the bare fetch and, on PostgreSQL, against `psql \copy`; the regroup against the
//   bare group-by; each export against its bare write, by wall and by processor time.
// BM_Regroup: branch and movement kind on rows, the side on columns, totals and subtotals, three
//   facts (one calculated), a sort by the values of the total column, and one screen of cells
//   formatted. BM_BareGroupBy: one plain group-by of the same rows on the same three keys, summing
//   the same stored facts, without totals, sort or formatting. Memory: the cube's storage against
//   the recordset's, and the peak resident size of recordset, cube and grid.
// QUENDRAL_BENCH_PIVOT_ROWS=path keeps a copy of the SQLite month at path and its statement, as
// the driver receives it, at path.sql: the rows bench/pivot_peers.py gives pandas and DuckDB.
#include "bench_durable.h"
#include "bench_main.h"
#include "analysis/cube_loading.h"
#include "analysis/layout_completion.h"
#include "bench_suite.h"
#include "common/globals.h"
#include "demo_pivot_definitions.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_dialect.h"
#include "platform/pivot/export/grid_export.h"
#include "platform/pivot/export/query_file.h"
#include "platform/pivot/grid/pivot_grid.h"
#include "platform/pivot/pivot_layout_json.h"
#include "platform/pivot/laid_out_grid.h"
#include "platform/report/report_document.h"
#include "platform/report/report_painter.h"
#include "platform/text/regional.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <vector>
#include <sqlite3.h>
#include <xlsxwriter.h>

namespace {

const QDate kStart(2026, 3, 1);
const QDate kEnd(2026, 3, 31);
const QList<qint32> kBranches{1, 2, 3, 4, 6, 7, 8, 9};
constexpr int kScreenRows = 40;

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

struct Backend {
    QString name;
    QString kind; // the configured database kind
    std::shared_ptr<DbConnection> connection;
    QString criterion;
    QString rewritten; // the statement as the driver receives it
};

std::vector<std::unique_ptr<Backend>> &backends()
{
    static std::vector<std::unique_ptr<Backend>> list;
    return list;
}

QString pgSchema()
{
    return QStringLiteral("quendral_bench_pivot_%1").arg(QCoreApplication::applicationPid());
}

bool prepare(Backend &b)
{
    b.connection->setCommandTimeout(0);
    b.connection->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                          {qint32(1), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), kStart, kEnd});
    b.criterion = DemoPivot::criterion(kBranches, QStringLiteral("'2026-03-01'"), QStringLiteral("'2026-03-31'"));
    const QString statement = QStringLiteral("Select ") + DemoPivot::fields() + QStringLiteral(" From CTB_EXP_MOV Where ")
                              + b.criterion;
    const QList<SqlStatement> statements = rewriteSql(statement, b.connection->dialect());
    b.rewritten = statements.isEmpty() ? QString() : statements.first().text;
    return !b.rewritten.isEmpty();
}

DemoOptions options()
{
    DemoOptions o = DemoOptions::forTests();
    o.workRows = smallScale() ? 3000 : 300000;
    o.month = kStart;
    return o;
}

// A copy of the generated SQLite month at QUENDRAL_BENCH_PIVOT_ROWS, with the statement the
// driver receives beside it (.sql): the same rows for the benchmark's peers.
void keepRows(const Backend &b)
{
    const QString target = qEnvironmentVariable("QUENDRAL_BENCH_PIVOT_ROWS");
    if (target.isEmpty())
        return;
    QFile::remove(target);
    QSqlQuery copy(b.connection->database());
    copy.prepare(QStringLiteral("VACUUM INTO ?"));
    copy.addBindValue(target);
    QFile statement(target + QStringLiteral(".sql"));
    if (!copy.exec() || !statement.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || statement.write(b.rewritten.toUtf8()) < 0 || !statement.flush())
        std::fprintf(stderr, "bench_pivot: the rows were not kept at %s\n", qPrintable(target));
}

void addSqlite(QTemporaryDir &dir)
{
    auto b = std::make_unique<Backend>();
    b->name = QStringLiteral("Sqlite");
    b->kind = QStringLiteral("SQLITE");
    b->connection = benchsuite::openSqliteSuite(dir, QStringLiteral("bench-pivot.sqlite"), options());
    if (!b->connection || !prepare(*b))
        return;
    keepRows(*b);
    backends().push_back(std::move(b));
}

void addPostgres(QTemporaryDir &dir)
{
    auto b = std::make_unique<Backend>();
    b->name = QStringLiteral("Postgres");
    b->kind = QStringLiteral("POSTGRESQL");
    // The data source as the README sets it up: rows fetched in blocks.
    b->connection = benchsuite::openPostgresSuite(dir, pgSchema(), QStringLiteral("QuendralBenchPivot"), options(),
                                                  QStringLiteral("UseDeclareFetch=1\nFetch=4096\nUnknownsAsLongVarchar=0\n\n"));
    if (b->connection && prepare(*b))
        backends().push_back(std::move(b));
}

// The cells of one screen, as the grid's model gives them to the view.
void formatScreen(const Pivot::PivotGrid &grid)
{
    const Pivot::PivotTableModel *model = grid.model();
    const int rows = std::min(model->rowCount(), kScreenRows + model->headerRows());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            benchmark::DoNotOptimize(model->data(model->index(r, c)));
}

// AbreRecordset reads through gConexao, configured as after the start window: a configuration
// file that exists and the kind of its entry.
void useConnection(Backend *b)
{
    static QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/VELMO2.INI");
    QFile file(ini);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();
    gArquivoIni = ini;
    gTipoBanco = b->kind;
    gConexao = b->connection;
}

// SQLite's own API on the connection's handle: the statement prepared, stepped to its end with
// every column's value taken in its stored type (texts as their bytes), and finalized. The rows,
// or -1 with `error` set.
qint64 sqliteStepAll(const QSqlDatabase &db, const QString &statement, QString *error)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        *error = QStringLiteral("no SQLite handle");
        return -1;
    }
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(connection));
        return -1;
    }
    qint64 rows = 0;
    const int columns = sqlite3_column_count(stmt);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_NULL:
                break;
            default:
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
                benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, i));
                break;
            }
        }
        ++rows;
    }
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(connection));
        rows = -1;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The bare fetch: on SQLite a plain sqlite3_step loop, on PostgreSQL the driver's forward-only
// walk (psql \copy, below, is the floor there).
void BM_BareFetch(benchmark::State &state, Backend *b)
{
    qint64 rows = 0;
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (b->kind == QLatin1String("SQLITE")) {
            QString error;
            rows = sqliteStepAll(b->connection->database(), b->rewritten, &error);
            if (rows < 0) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            total += double(clock.nsecsElapsed()) / 1e6;
            continue;
        }
        QSqlQuery query(b->connection->database());
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query.exec(b->rewritten)) {
            state.SkipWithError(qPrintable(query.lastError().text()));
            return;
        }
        rows = 0;
        const int columns = query.record().count();
        while (query.next()) {
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
        total += double(clock.nsecsElapsed()) / 1e6;
    }
    benchmark::DoNotOptimize(total);
    state.counters["rows"] = double(rows);
}

void BM_PsqlCopy(benchmark::State &state, Backend *b)
{
    for (auto _ : state) {
        const double ms = benchsuite::psqlCopyMs(b->rewritten, pgSchema());
        if (ms < 0) {
            state.SkipWithError("psql could not copy the statement");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_Load(benchmark::State &state, Backend *b)
{
    useConnection(b);
    Pivot::PivotGrid grid;
    double total = 0, fetchMs = 0, cubeMs = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock, step;
        clock.start();
        step.start();
        Recordset rs;
        DemoPivot::openRows(rs, b->criterion);
        fetchMs += double(step.nsecsElapsed()) / 1e6;
        step.start();
        grid.resetCube();
        gCamposCubo = DemoPivot::definitions();
        PresentationMembers members;
        PresentationHooks hooks;
        loadPresentation(members, grid.cube(), &rs, DemoPivot::callingWindow(), {}, {}, {}, {}, hooks);
        cubeMs += double(step.nsecsElapsed()) / 1e6;
        grid.refresh();
        formatScreen(grid);
        total += double(clock.nsecsElapsed()) / 1e6;
        rows = rs.recordCount();
    }
    // The split of the time: the recordset's fetch and the cube's build (per iteration).
    state.counters["fetch_ms"] = benchmark::Counter(fetchMs, benchmark::Counter::kAvgIterations);
    state.counters["cube_ms"] = benchmark::Counter(cubeMs, benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(total);
    state.counters["rows"] = double(rows);
    state.counters["peak_rss_MB"] = peakMegabytes();
    gConexao.reset();
}

struct RegroupData {
    Recordset rs;
    std::unique_ptr<Pivot::PivotGrid> grid;
};

RegroupData &regroupData()
{
    static RegroupData data;
    if (!data.grid && !backends().empty()) {
        Backend *b = backends().front().get();
        useConnection(b);
        DemoPivot::openRows(data.rs, b->criterion);
        gConexao.reset();
        data.grid = std::make_unique<Pivot::PivotGrid>();
        data.grid->resize(1280, 800);
    }
    return data;
}

// changeLayout: each pass exchanges rows and columns and moves the movement kind to the other
// axis (the grid's headers, spans and column widths all change); otherwise each pass recomputes
// and sorts the same layout.
void regroup(benchmark::State &state, bool changeLayout)
{
    RegroupData &data = regroupData();
    if (!data.grid) {
        state.SkipWithError("no back end");
        return;
    }
    Pivot::PivotGrid &grid = *data.grid;
    gCamposCubo = DemoPivot::definitions();
    PresentationMembers members;
    PresentationHooks hooks;
    grid.resetCube();
    loadPresentation(members, grid.cube(), &data.rs, DemoPivot::callingWindow(), {}, {}, {}, {}, hooks);
    Pivot::Cube &cube = grid.cube();
    // Three facts shown: the amount, the count and the average (calculated).
    for (int f = 0; f < cube.factCount(); ++f) {
        const QString &name = cube.fact(f).name;
        cube.fact(f).visible = name == QLatin1String("VLR_LANC") || name == QLatin1String("Cbqtde_count")
                               || name == QLatin1String("Vlr_centro_custo");
    }
    cube.recompute();
    const int kind = cube.dimensionIndex(QStringLiteral("CD_MOVIMENTO"));
    int totalColumn = cube.findColumn({}, QStringLiteral("VLR_LANC"));
    bool kindOnRows = cube.dimension(kind).placement == Pivot::Placement::Rows;
    int pass = 0;
    for (auto _ : state) {
        if (changeLayout) {
            // One change a pass (each regroups once): rows and columns exchanged, then the
            // movement kind moved to the other axis.
            if (++pass % 2 == 1) {
                cube.exchangeAxes();
            } else {
                kindOnRows = cube.dimension(kind).placement != Pivot::Placement::Rows;
                cube.setPlacement(kind, kindOnRows ? Pivot::Placement::Rows : Pivot::Placement::Columns, 0);
            }
            totalColumn = cube.findColumn({}, QStringLiteral("VLR_LANC"));
        } else {
            cube.recompute();
        }
        cube.setSortDescending(true);
        if (totalColumn >= 0)
            cube.sortByValues(Pivot::SortCode::RowsByColumn, totalColumn, 0);
        grid.refresh();
        formatScreen(grid);
    }
    state.counters["rows_shown"] = double(cube.rowCount());
    state.counters["columns_shown"] = double(cube.columnCount());
    state.counters["cube_MB"] = double(cube.storageBytes()) / (1024.0 * 1024.0);
    state.counters["recordset_MB"] = double(data.rs.storageBytes()) / (1024.0 * 1024.0);
    state.counters["cube_x_recordset"] = double(cube.storageBytes()) / double(std::max<size_t>(1, data.rs.storageBytes()));
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void BM_Regroup(benchmark::State &state)
{
    regroup(state, true);
}

void BM_RecomputeSameLayout(benchmark::State &state)
{
    regroup(state, false);
}

// One group-by of the same rows on the same three keys (their member codes), summing the same
// stored facts: the floor under the regroup.
void BM_BareGroupBy(benchmark::State &state)
{
    RegroupData &data = regroupData();
    if (!data.grid) {
        state.SkipWithError("no back end");
        return;
    }
    const Pivot::Cube &cube = data.grid->cube();
    const Pivot::CodeColumn &branch = cube.dimension(cube.dimensionIndex("CD_FILIAL")).codes;
    const Pivot::CodeColumn &kind = cube.dimension(cube.dimensionIndex("CD_MOVIMENTO")).codes;
    const Pivot::CodeColumn &side = cube.dimension(cube.dimensionIndex("TP_TRANSA")).codes;
    const size_t nb = cube.dimension(cube.dimensionIndex("CD_FILIAL")).members.size();
    const size_t nk = cube.dimension(cube.dimensionIndex("CD_MOVIMENTO")).members.size();
    const size_t ns = cube.dimension(cube.dimensionIndex("TP_TRANSA")).members.size();
    const Pivot::SourceField &amount = cube.sourceField(cube.sourceFieldIndex("VLR_LANC"));
    const Pivot::SourceField &count = cube.sourceField(cube.sourceFieldIndex("Cbqtde_count"));
    const Pivot::SourceField &centre = cube.sourceField(cube.sourceFieldIndex("VLR_CENTRO_CUSTO"));
    const size_t rows = size_t(cube.sourceRowCount());
    for (auto _ : state) {
        std::vector<qint64> sums(nb * nk * ns * 3, 0);
        for (size_t r = 0; r < rows; ++r) {
            const size_t g = ((branch.at(r) * nk + kind.at(r)) * ns + side.at(r)) * 3;
            if (!amount.isNull(r))
                sums[g] += amount.units[r];
            if (!count.isNull(r))
                sums[g + 1] += 1;
            if (!centre.isNull(r))
                sums[g + 2] += centre.units[r];
        }
        benchmark::DoNotOptimize(sums.data());
    }
    state.counters["rows"] = double(rows);
}

void BM_OpenScenario(benchmark::State &state)
{
    RegroupData &data = regroupData();
    if (!data.grid) {
        state.SkipWithError("no back end");
        return;
    }
    const QList<CampoCubo> definitions = DemoPivot::definitions();
    gCamposCubo = definitions;
    PresentationMembers members;
    PresentationHooks hooks;
    Pivot::Cube cube;
    loadPresentation(members, cube, &data.rs, DemoPivot::callingWindow(), {}, {}, {}, {}, hooks);

    // The layout stored without the date dimension and its parts.
    QList<CampoCubo> withoutDate;
    for (const CampoCubo &c : definitions)
        if (c.Tipo != 2)
            withoutDate << c;
    Pivot::Cube stored;
    declareTable(stored, withoutDate, DeclarationStyle::Load);
    stored.setPlacement(stored.dimensionIndex("CD_MOVIMENTO"), Pivot::Placement::Rows);
    QElapsedTimer saveClock;
    saveClock.start();
    const QByteArray bytes = Pivot::writeLayout(stored);
    const double saveMs = double(saveClock.nsecsElapsed()) / 1e6;

    double openMs = 0, regroupMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        Pivot::Cube opened = Pivot::cubeWithLayout(Pivot::readLayout(bytes), cube, [&](Pivot::Cube &next) {
            IncluiCamposAusentes(next, definitions, DemoPivot::callingWindow());
        });
        cube = std::move(opened);
        openMs += double(clock.nsecsElapsed()) / 1e6;
        clock.start();
        cube.recompute();
        regroupMs += double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["open_ms"] = benchmark::Counter(openMs, benchmark::Counter::kAvgIterations);
    state.counters["regroup_ms"] = benchmark::Counter(regroupMs, benchmark::Counter::kAvgIterations);
    state.counters["x_regroup"] = regroupMs > 0 ? openMs / regroupMs : 0;
    state.counters["save_ms"] = saveMs;
    state.counters["layout_bytes"] = double(bytes.size());
    state.counters["rows"] = double(cube.sourceRowCount());
}

// ---- exports and query files -----------------------------------------------------------------
// The grid with branch and day on rows and the movement kind with the facts on columns, exported
// as each format; each against the bare floor of its kind, measured in the same run.

// One run's mean wall and processor time, in milliseconds.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

struct ExportData {
    QTemporaryDir dir;
    bool ready = false;
    Timing pdf;
    int pdfPages = 0;
};

ExportData &exportData()
{
    static ExportData data;
    RegroupData &regroup = regroupData();
    if (!data.ready && regroup.grid) {
        gCamposCubo = DemoPivot::definitions();
        PresentationMembers members;
        PresentationHooks hooks;
        regroup.grid->resetCube();
        loadPresentation(members, regroup.grid->cube(), &regroup.rs, DemoPivot::callingWindow(),
                         QStringLiteral("Movimento do mês"), QStringLiteral("Todas as filiais"), {}, {}, hooks);
        Pivot::Cube &cube = regroup.grid->cube();
        for (int d = 0; d < cube.dimensionCount(); ++d)
            cube.dimension(d).placement = Pivot::Placement::Filter;
        cube.setPlacement(cube.dimensionIndex(QStringLiteral("CD_FILIAL")), Pivot::Placement::Rows);
        cube.setPlacement(cube.dimensionIndex(QStringLiteral("DT_MOV")), Pivot::Placement::Rows);
        cube.setPlacement(cube.dimensionIndex(QStringLiteral("CD_MOVIMENTO")), Pivot::Placement::Columns);
        for (int f = 0; f < cube.factCount(); ++f) {
            const QString &name = cube.fact(f).name;
            cube.fact(f).visible = name == QLatin1String("VLR_LANC") || name == QLatin1String("Cbqtde_count")
                                   || name == QLatin1String("Vlr_centro_custo");
        }
        cube.recompute();
        data.ready = true;
    }
    return data;
}

// A size field of /proc/self/status (VmRSS, VmHWM), in MB; -1 when it cannot be read.
double statusMegabytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// What one run of work adds to the resident size it starts from, at its peak. The process's own
// peak was set higher by the load, so it cannot show a peak that stays below it: the kernel's peak
// mark is reset to the present size first (clear_refs "5"). Where it cannot be reset, a thread
// samples the resident size every millisecond instead. The heap's free memory goes back to the
// system first, so that what the work allocates shows even where an earlier run freed as much.
double ownRiseMegabytes(const std::function<void()> &work)
{
    malloc_trim(0);
    const double before = statusMegabytes("VmRSS");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush()) {
        work();
        return std::max(0.0, statusMegabytes("VmHWM") - before);
    }
    std::atomic<bool> done{false};
    double peak = before;
    std::thread sampler([&] {
        while (!done.load()) {
            peak = std::max(peak, statusMegabytes("VmRSS"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    work();
    done = true;
    sampler.join();
    return std::max(0.0, std::max(peak, statusMegabytes("VmRSS")) - before);
}

// The process's processor time so far, in milliseconds.
double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The mean wall and processor time of one write a iteration.
Timing timeLoop(benchmark::State &state, const std::function<void()> &write)
{
    QElapsedTimer clock;
    const double cpuStart = cpuMilliseconds();
    clock.start();
    for (auto _ : state)
        write();
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    return {double(clock.nsecsElapsed()) / 1e6 / n, (cpuMilliseconds() - cpuStart) / n};
}

// Times one export a iteration (its processor time as cpu_ms, the steadier side on a loaded
// machine) into *timing, then runs it once more outside the clock for its own memory rise
// (peak_rise_MB, to hold under 50 MB above the grid's).
void timeExport(benchmark::State &state, Timing *timing, const std::function<void()> &write)
{
    *timing = timeLoop(state, write);
    state.counters["cpu_ms"] = timing->cpuMs;
    state.counters["peak_rise_MB"] = ownRiseMegabytes(write);
}

// Times the bare equivalent of an export: the ratios of medians set the two against each other.
void timeBare(benchmark::State &state, const std::function<void()> &write)
{
    state.counters["cpu_ms"] = timeLoop(state, write).cpuMs;
}

#define EXPORT_SETUP()                                                                                          \
    ExportData &data = exportData();                                                                            \
    if (!data.ready) {                                                                                          \
        state.SkipWithError("no back end");                                                                     \
        return;                                                                                                 \
    }                                                                                                           \
    [[maybe_unused]] const Pivot::Cube &cube = regroupData().grid->cube();

void BM_ExportCsv(benchmark::State &state)
{
    EXPORT_SETUP();
    const QString path = data.dir.filePath(QStringLiteral("grid.csv"));
    Timing timing;
    timeExport(state, &timing, [&] { Pivot::writeGridCsv(Pivot::LaidOutGrid(cube), path); });
    state.counters["grid_rows"] = double(cube.rowCount());
    state.counters["grid_columns"] = double(cube.columnCount());
    state.counters["bytes"] = double(QFileInfo(path).size());
}

// One buffered write of the same bytes into the same kind of file as the export's (and as the
// writers' baselines in bench_writers, bench_layouts and bench_prosoft): a QSaveFile committed
// (written to a temporary file, synced to disk, renamed over the old one), so the file appears
// whole or not at all. The same bytes in one plain write (no sync, no rename) are timed too and
// shown for information (plain_write_ms).
void BM_BareCsv(benchmark::State &state)
{
    EXPORT_SETUP();
    QFile done(data.dir.filePath(QStringLiteral("grid.csv")));
    const QByteArray bytes = done.open(QIODevice::ReadOnly) ? done.readAll() : QByteArray();
    const QString path = data.dir.filePath(QStringLiteral("bare.csv"));
    timeBare(state, [&] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            state.SkipWithError("write failed");
    });
    const QString plainPath = data.dir.filePath(QStringLiteral("plain.csv"));
    QElapsedTimer clock;
    constexpr int kPlainWrites = 200;
    clock.start();
    for (int i = 0; i < kPlainWrites; ++i) {
        QFile file(plainPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    const double plainMs = double(clock.nsecsElapsed()) / 1e6 / kPlainWrites;
    state.counters["plain_write_ms"] = plainMs;
}

void BM_ExportXlsx(benchmark::State &state)
{
    EXPORT_SETUP();
    const QString path = data.dir.filePath(QStringLiteral("grid.xlsx"));
    Timing timing;
    timeExport(state, &timing, [&] { Pivot::writeGridWorkbook(Pivot::LaidOutGrid(cube), path); });
}

// A bare libxlsxwriter constant-memory write of the same sheet: the same cells (texts and numbers
// collected first), the same formats (bold captions; each fact's number format, bold in totals,
// in its colour) and the same column widths (measured before the clock: the measuring is the
// export's own work), written into a file beside the target, synced to disk and renamed over
// it, as the export's workbook is.
void BM_BareXlsx(benchmark::State &state)
{
    EXPORT_SETUP();
    struct Cell {
        int row, column;
        int format; // -1 the captions' bold; else a fact's, 2 × fact (+1 bold)
        double value;
        QByteArray text;
    };
    std::vector<Cell> cells;
    const Pivot::LaidOutGrid grid(cube);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c) {
            const Pivot::LaidOutGrid::Cell cell = grid.cell(r, c, false);
            if (cell.kind == Pivot::LaidOutGrid::Kind::Value) {
                if (cell.value.present)
                    cells.push_back({r, c, 2 * cell.fact + (cell.total ? 1 : 0), cell.value.toDouble(), {}});
            } else if (!cell.covered && !cell.text.isEmpty()) {
                cells.push_back({r, c, -1, 0, cell.text.toUtf8()});
            }
        }
    const std::vector<double> widths = Pivot::workbookColumnWidths(grid);
    struct FactFormat {
        QByteArray picture;
        bool bold = false;
        bool coloured = false;
        quint32 colour = 0;
    };
    std::vector<FactFormat> factFormats;
    for (int f = 0; f < cube.factCount(); ++f) {
        const Pivot::Fact &fact = cube.fact(f);
        factFormats.push_back({grid.numberFormat(f).toUtf8(), fact.bold, fact.hasColour,
                               Pivot::rgbFromWindowsColour(fact.colour) & 0xffffffu});
    }
    const QByteArray path = QFile::encodeName(data.dir.filePath(QStringLiteral("bare.xlsx")));
    const QByteArray written = QFile::encodeName(data.dir.filePath(QStringLiteral(".bare-writing.xlsx")));
    timeBare(state, [&] {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *workbook = workbook_new_opt(written.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
        for (size_t c = 0; c < widths.size(); ++c)
            if (widths[c] > 0)
                worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
        lxw_format *caption = workbook_add_format(workbook);
        format_set_bold(caption);
        std::vector<lxw_format *> formats;
        for (const FactFormat &f : factFormats)
            for (const bool total : {false, true}) {
                lxw_format *format = workbook_add_format(workbook);
                format_set_num_format(format, f.picture.constData());
                if (total || f.bold)
                    format_set_bold(format);
                if (f.coloured)
                    format_set_font_color(format, lxw_color_t(f.colour));
                formats.push_back(format);
            }
        for (const Cell &cell : cells) {
            if (cell.format >= 0)
                worksheet_write_number(sheet, lxw_row_t(cell.row), lxw_col_t(cell.column), cell.value,
                                       formats[size_t(cell.format)]);
            else
                worksheet_write_string(sheet, lxw_row_t(cell.row), lxw_col_t(cell.column), cell.text.constData(),
                                       caption);
        }
        if (workbook_close(workbook) != LXW_NO_ERROR || !benchsuite::syncAndReplace(written, path))
            state.SkipWithError("write failed");
    });
}

void BM_ExportPdf(benchmark::State &state)
{
    EXPORT_SETUP();
    const QString path = data.dir.filePath(QStringLiteral("grid.pdf"));
    timeExport(state, &data.pdf, [&] { Pivot::writeGridPdf(Pivot::LaidOutGrid(cube), path); });
    ReportDocument document;
    Pivot::layGridPages(Pivot::LaidOutGrid(cube), Pivot::GridPageSetup(), document);
    data.pdfPages = document.pageCount();
    state.counters["pages"] = double(data.pdfPages);
    state.counters["pages_per_minute"] = data.pdf.wallMs > 0 ? double(data.pdfPages) * 60000.0 / data.pdf.wallMs : 0;
}

// The same page contents painted straight onto a QPdfWriter: the fills, the rules and the texts
// at the same places, in the fonts the reports' painter uses (family, size, weight and the rest),
// each text already cut to its box as the painter prints it. The pages are laid out and the texts
// cut before the clock; the fonts are set up once and set only when they change.
void BM_BarePdf(benchmark::State &state)
{
    EXPORT_SETUP();
    ReportDocument document;
    Pivot::layGridPages(Pivot::LaidOutGrid(cube), Pivot::GridPageSetup(), document);
    std::map<int, QFont> fonts;
    auto fontOf = [&fonts](const ReportDrawOp &op) -> const QFont & {
        const int key = op.halfPoints * 2 + (op.bold() ? 1 : 0);
        auto it = fonts.find(key);
        if (it == fonts.end())
            it = fonts.emplace(key, ReportPainter::fontFor(op.halfPoints, op.bold())).first;
        return it->second;
    };
    std::vector<ReportPage> pages;
    for (int p = 0; p < document.pageCount(); ++p) {
        pages.push_back(document.page(p));
        for (ReportDrawOp &op : pages.back().ops) {
            if (op.kind != ReportDrawOp::Text)
                continue;
            const QFontMetrics metrics(fontOf(op));
            while (!op.text.isEmpty() && metrics.horizontalAdvance(op.text) > op.w)
                op.text.chop(1);
        }
    }
    const QString path = data.dir.filePath(QStringLiteral("bare.pdf"));
    timeBare(state, [&] {
        // Committed as the export's file is: whole or not at all.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("open failed");
            return;
        }
        QPdfWriter writer(&file);
        writer.setResolution(1440);
        writer.setPageLayout(document.pageLayout());
        QPainter painter(&writer);
        QPen rule;
        rule.setWidth(15);
        const QFont *current = nullptr;
        for (size_t p = 0; p < pages.size(); ++p) {
            if (p > 0)
                writer.newPage();
            for (const ReportDrawOp &op : pages[p].ops)
                if (op.kind == ReportDrawOp::Fill)
                    painter.fillRect(QRect(op.x, op.y, op.w, op.h), QColor::fromRgba(op.color));
            for (const ReportDrawOp &op : pages[p].ops) {
                if (op.kind == ReportDrawOp::Line) {
                    rule.setColor(QColor::fromRgba(op.color));
                    painter.setPen(rule);
                    painter.drawLine(op.x, op.y, op.x + op.w, op.y + op.h);
                } else if (op.kind == ReportDrawOp::Text) {
                    if (const QFont &font = fontOf(op); &font != current) {
                        painter.setFont(font);
                        current = &font;
                    }
                    painter.setPen(Qt::black);
                    const int align = op.flags & ReportDrawOp::AlignRight    ? Qt::AlignRight
                                      : op.flags & ReportDrawOp::AlignCenter ? Qt::AlignHCenter
                                                                             : Qt::AlignLeft;
                    painter.drawText(QRect(op.x, op.y, op.w, op.h),
                                     Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip | align, op.text);
                }
            }
        }
        painter.end();
        if (!file.commit())
            state.SkipWithError("commit failed");
    });
}

// The query file of the whole cube: written, then read back into a new cube; the load against the
// cube's load from the database (BM_Load of the first back end), the file against the recordset.
void BM_QueryFile(benchmark::State &state)
{
    EXPORT_SETUP();
    const QString path = data.dir.filePath(QStringLiteral("cube.qcv"));
    Pivot::writeQueryFile(cube, path);
    Timing load;
    timeExport(state, &load, [&] { benchmark::DoNotOptimize(Pivot::readQueryFile(path).rowCount()); });
    const RegroupData &regroup = regroupData();
    benchmark::DoNotOptimize(load);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["file_x_recordset"] = double(QFileInfo(path).size()) / double(std::max<size_t>(1, regroup.rs.storageBytes()));
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});

    QTemporaryDir dir;
    addSqlite(dir);
    addPostgres(dir);
    for (const auto &backend : backends()) {
        Backend *b = backend.get();
        const std::string bare = (QStringLiteral("BM_BareFetch/") + b->name).toStdString();
        const std::string load = (QStringLiteral("BM_Load/") + b->name).toStdString();
        benchmark::RegisterBenchmark(bare.c_str(), BM_BareFetch, b)->Unit(benchmark::kMillisecond);
        if (b->name == QLatin1String("Postgres")) {
            const std::string copy = (QStringLiteral("BM_PsqlCopy/") + b->name).toStdString();
            benchmark::RegisterBenchmark(copy.c_str(), BM_PsqlCopy, b)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(load.c_str(), BM_Load, b)->Unit(benchmark::kMillisecond);
        bench.ratio("x_bare_fetch/" + b->name.toStdString(), load, bare);
        if (b->name == QLatin1String("Postgres"))
            bench.ratio("x_psql_copy/Postgres", load, "BM_PsqlCopy/Postgres");
    }
    bench.ratio("regroup_x_bare_group_by", "BM_Regroup", "BM_BareGroupBy");
    bench.ratio("recompute_x_bare_group_by", "BM_RecomputeSameLayout", "BM_BareGroupBy");
    for (const char *format : {"Csv", "Xlsx", "Pdf"}) {
        const std::string exported = std::string("BM_Export") + format, bare = std::string("BM_Bare") + format;
        bench.ratio(std::string("export_x_bare/") + format, exported, bare);
        bench.ratio(std::string("export_x_bare_cpu/") + format, exported, bare, "cpu_ms");
    }
    bench.ratio("export_x_plain/Csv", "BM_ExportCsv", "", "BM_BareCsv", "plain_write_ms");
    if (!backends().empty())
        bench.ratio("query_file_load_x_db_load", "BM_QueryFile",
                    "BM_Load/" + backends().front()->name.toStdString());
    benchmark::RegisterBenchmark("BM_Regroup", BM_Regroup)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RecomputeSameLayout", BM_RecomputeSameLayout)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareGroupBy", BM_BareGroupBy)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OpenScenario", BM_OpenScenario)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ExportCsv", BM_ExportCsv)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareCsv", BM_BareCsv)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ExportXlsx", BM_ExportXlsx)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareXlsx", BM_BareXlsx)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ExportPdf", BM_ExportPdf)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BarePdf", BM_BarePdf)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_QueryFile", BM_QueryFile)->Unit(benchmark::kMillisecond);
    const int exitCode = bench.run();

    regroupData().grid.reset();
    benchsuite::dropPostgresSchema(pgSchema());
    backends().clear();
    return exitCode;
}
