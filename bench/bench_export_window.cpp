// The export window as a clerk runs it at month-end: the real window CTB_EXP_LANCTO_CONT in the
// main frame at 1366 x 768, the group GRUPO SUL chosen with every movement kind, "Pes&quisar"
// clicked, then "Gerar arquivo de exportação" clicked for each layout, its progress bar moving
// and the window painting as it works. On a generated demo month (300,000 work rows; 3,000 at
// QUENDRAL_BENCH_SCALE=small; QUENDRAL_BENCH_MONTH_ROWS=n for n), on SQLite and, when QUENDRAL_PG_*
// name a server, on PostgreSQL through an ODBC data source set as the README tells users to set
// theirs (UseDeclareFetch=1, Fetch=4096; QUENDRAL_BENCH_ODBC_FETCH=n sets another Fetch).
//
// BM_WindowSearch/<back end>: the search click until the window has painted its result; counters
// rows, and peak_MB, the process's peak resident memory (VmHWM) from before the first search to
// after it (the generation's memory given back first), rss_before_MB what the process held before
// the search (the growth is what the search adds), peak_all_MB after every search, and
// clerk_peak_MB, the peak (VmHWM) of a process of its own that does only what a clerk does: the
// window opened, "Gerar" and "Pes&quisar" (this program started again on the same database), and
// clerk_gerar_peak_MB, that process's peak before the search.
// BM_WindowExport/<layout>/<back end>: the export click of that layout (its file, its locks, the
// Zembravel share statements, the simplified layout's procedure calls, one a kind and branch),
// clicked again and again on one searched window (the simplified click set against the search
// too), and
// BM_WindowFirstExport/<layout>/<back end>, the first click after a search in this process (one a
// repetition, the search made again outside the clock: its pool threads and buffers are warm from
// the clicks before), and BM_ColdFirstExport/<layout>/<back end>, the clerk's click as the clerk
// meets it: the first export click of a process of its own started for it ("Gerar" and
// "Pes&quisar" in that process, outside the clock; one process a repetition), with the window's
// thread's own page faults (`window_thread_faults`) and processor time (`window_thread_cpu_ms`)
// during the click, which the machine's load moves less than the clock. Each set against
// BM_OneDurableWrite/<layout>/<back end>, one buffered write of the same bytes into a committed
// QSaveFile over the file it wrote before, whose handle is held until the clock has stopped (as
// the click holds the file it replaced and frees it after its end), so that neither side pays
// inside its clock for the file system freeing the replaced file; ratios of medians printed after
// the run. The layouts whose click commits the export lock's rows (pipe-delimited, FORTES, Mult,
// RADAR) are set instead against BM_OneDurableWriteAndLock/<layout>/<back end>: the same write and
// the same lock rows committed through the driver alone, so that each ratio compares equal work.
// The lock rows an export leaves are cleared, and a search a writer released is made again,
// outside the timing. BM_PsqlCopy/Postgres: `psql
// \copy` of the window's search statement, the search's bare side on PostgreSQL.
// BM_WindowSearchRepainted/<back end>, BM_WindowExportRepainted/<layout>/<back end> and
// BM_WindowFirstExportRepainted/<layout>/<back end>: the same clicks while the window is asked to
// repaint every 40 ms, as a window moved over it would ask (tests/support/paint_watch.h), with
// `gap_ms`, the longest time between two repaints of the window during a click (the click's ends
// count as repaints; the largest of the repetition's clicks), and `repaints`; Zembravel's clicks
// against the search's (`zembravel_*_x_search`), both repainted, as the clerk's window is.
//
// Without a display (no DISPLAY, no QT_QPA_PLATFORM) the program starts itself again under
// xvfb-run with a 1366 x 768 screen; the smoke run of CTest runs offscreen.
#include "bench_main.h"
#include "common/connection.h"
#include "common/date_literals.h"
#include "common/sql_routines.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/message_boxes.h"
#include "export/ctb_exp_lancto_cont.h"
#include "export/export_dispatch.h"
#include "layouts/layouts.h"
#include "platform/core/message_box.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/system/paths.h"
#include "platform/text/regional.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/list_box.h"
#include "shell/mdi_menu.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"

#include "bench_clicks.h"
#include "bench_psql_copy.h"
#include "paint_watch.h"
#include "bench_suite.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <time.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr QSize kScreen(1366, 768);

bool smallScale()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

DemoOptions monthOptions()
{
    DemoOptions o = DemoOptions::forTests();
    const int rows = qEnvironmentVariableIntValue("QUENDRAL_BENCH_MONTH_ROWS");
    o.workRows = rows > 0 ? rows : smallScale() ? 3000 : 300000;
    o.month = QDate(2026, 3, 1);
    return o;
}

using benchsuite::statusMegabytes;

// Sets the process's peak resident memory back to what it holds now, after giving the heap that
// earlier work freed back to the system.
void resetPeakMemory()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Layout {
    const char *name;
    const char *key; // the layout key of the export dispatch
    bool locks;      // a further layout whose click commits the export lock's rows
};

const Layout kLayouts[] = {{"Zembravel", "ZEMBRAVEL", false}, {"Dominio", "Dominio", false}, {"Pipe", "QUIVRA", true},
                           {"MM", "MM", false},               {"Fortes", "FORTES", true},    {"Mult", "Mult", true},
                           {"Radar", "RADAR", true},
                           // One call of the simplified layout's procedure for each ticked kind and branch.
                           {"Simplified", "LayoutSimplificado", false}};

// The day the clicks lock: the end of the searched month.
const QString kLockDay = QStringLiteral("31/03/2026");

struct Backend {
    QString name;
    bool pg = false;
    QString folder;     // VELMO2.INI and the data source of the connection
    QString sqliteFile; // SQLite: the database file
    QString schema;     // PostgreSQL: the month's schema
    QString search;     // the window's search statement, as the program writes it
    qint64 workRows = 0;
    bool searched = false;
    std::vector<QByteArray> files = std::vector<QByteArray>(std::size(kLayouts)); // each layout's last file
    // The branches each layout's last click locked.
    std::vector<QList<qint64>> lockedBranches = std::vector<QList<qint64>>(std::size(kLayouts));
};

std::vector<std::unique_ptr<Backend>> &backends()
{
    static std::vector<std::unique_ptr<Backend>> list;
    return list;
}

const QString kDsn = QStringLiteral("QuendralBenchWindow");

// The data source's options as the README tells users to set them; QUENDRAL_BENCH_ODBC_FETCH=n
// tries another block size. The suite's own connection is set the same: the driver manager keeps
// reading the data source from the first file it was given for the rest of the process. Every
// session of the data source starts in the month's schema, so that the connection routine's own
// reads, right after the open, and a connection opened again read the month's tables.
QString odbcOptions(const QString &schema)
{
    const int fetch = qEnvironmentVariableIntValue("QUENDRAL_BENCH_ODBC_FETCH");
    return QStringLiteral("UseDeclareFetch=1\nFetch=%1\nUnknownsAsLongVarchar=0\nConnSettings=SET search_path TO %2, public\n")
        .arg(fetch > 0 ? fetch : 4096)
        .arg(schema);
}

// What went wrong, in order: the error dialog's texts and the failure boxes' (a critical icon).
// The set-up stops at the first; a click that meets one fails its benchmark.
QStringList &failures()
{
    static QStringList list;
    return list;
}

// Fails the benchmark with what went wrong since `before` failures were counted; true when it did.
bool failedSince(benchmark::State &state, qsizetype before)
{
    if (failures().size() <= before)
        return false;
    state.SkipWithError(("the window failed: " + failures().at(before).simplified()).toStdString().c_str());
    return true;
}

// The main frame at the screen's size and the export window in it, open on `b`'s database.
CTB_EXP_LANCTO_CONT *useBackend(Backend &b)
{
    static Backend *current = nullptr;
    if (current == &b && gConexao && gConexao->isOpen() && CTB_EXP_LANCTO_CONT::showWindow())
        return CTB_EXP_LANCTO_CONT::showWindow();
    MDI_MENU::unload();
    if (gConexao)
        gConexao->close();
    current = nullptr;
    const QString folder = b.folder + QLatin1Char('/') + b.name;
    QDir().mkpath(folder);
    if (!benchsuite::openProgramConnection(folder, b.pg, b.sqliteFile, kDsn, odbcOptions(b.schema)))
        return nullptr;
    gCdEmp = 1;
    gCdFilial = 1;
    gCdUsuario = 1;
    MDI_MENU &frame = MDI_MENU::instance();
    frame.setGeometry(QRect(QPoint(0, 0), kScreen));
    frame.show();
    QApplication::processEvents();
    CTB_EXP_LANCTO_CONT *w = CTB_EXP_LANCTO_CONT::showWindow();
    if (w)
        current = &b;
    b.searched = false;
    return w;
}

void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Sets a check box as a clerk does: a click when it must change.
void setTicked(QCheckBox *box, bool ticked)
{
    if (box->isChecked() != ticked)
        click(box);
}

// The choices of the search: GRUPO SUL (its branches) and the month, its movement generated
// ("Gerar", which lists the kinds generated), every kind ticked.
bool chooseSearch(CTB_EXP_LANCTO_CONT *w)
{
    if (!benchsuite::clickListEntry(w->LST_GRP_ECO, QStringLiteral("GRUPO SUL")))
        return false;
    w->MskDtInicial->setText(QStringLiteral("01/03/2026"));
    w->MskFim->setText(QStringLiteral("31/03/2026"));
    click(w->CMD_GERAR);
    QApplication::processEvents();
    setTicked(w->ChkTodosMovimentos, true);
    return w->CmdRealizarPesquisa->isEnabled();
}

// The search click, until the window has painted what it found.
void runSearch(CTB_EXP_LANCTO_CONT *w)
{
    click(w->CmdRealizarPesquisa);
    QApplication::processEvents();
}

int reviewRows(CTB_EXP_LANCTO_CONT *w)
{
    return std::max(0, w->reviewGrid().rows() - 1);
}

// A window searched, ready for an export.
CTB_EXP_LANCTO_CONT *searchedWindow(Backend &b)
{
    CTB_EXP_LANCTO_CONT *w = useBackend(b);
    if (!w)
        return nullptr;
    if (!b.searched || !w->mRsMovimento || !w->CMDEXPORTAR->isEnabled()) {
        if (!chooseSearch(w))
            return nullptr;
        runSearch(w);
        b.searched = reviewRows(w) > 0;
    }
    return b.searched ? w : nullptr;
}

void clearLocks()
{
    gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO"));
}

// The clerk's process: this program started again on the month's database, doing only what a
// clerk does (open the window, "Gerar" and "Pes&quisar" for GRUPO SUL); it prints its peak
// resident memory (VmHWM) after the search and before it. -1 when it could not run.
struct ClerkPeaks {
    double afterSearch = -1;
    double afterGerar = -1;
};

// Runs the clerk's process on `b`'s database to its end (with `layout`, its first export click of
// that layout timed); false when it did not end well.
bool runClerkProcess(const Backend &b, QProcess &child, const QString &layout = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENDRAL_BENCH_CLERK"), b.name);
    environment.insert(QStringLiteral("QUENDRAL_BENCH_CLERK_FOLDER"), b.folder);
    environment.insert(QStringLiteral("QUENDRAL_BENCH_CLERK_SQLITE"), b.sqliteFile);
    environment.insert(QStringLiteral("QUENDRAL_BENCH_CLERK_SCHEMA"), b.schema);
    if (!layout.isEmpty())
        environment.insert(QStringLiteral("QUENDRAL_BENCH_CLERK_LAYOUT"), layout);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    return child.waitForFinished(-1) && child.exitCode() == 0;
}

ClerkPeaks clerkProcessPeak(const Backend &b)
{
    QProcess child;
    if (!runClerkProcess(b, child))
        return {};
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (figures.size() != 2)
        return {};
    return {figures.at(0).toDouble(), figures.at(1).toDouble()};
}

// The first export click of a process of its own: its time, and the window's thread's own page
// faults and processor time during it.
struct ColdClick {
    double ms = -1; // -1: it could not run
    double threadFaults = 0;
    double threadCpuMs = 0;
};

// The first export click of `layout` in a process of its own (the clerk's process, see
// runClerk, with QUENDRAL_BENCH_CLERK_LAYOUT).
ColdClick coldClick(const Backend &b, const Layout &layout)
{
    QProcess child;
    if (!runClerkProcess(b, child, QString::fromLatin1(layout.key)))
        return {};
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (figures.size() != 3)
        return {};
    return {figures.at(0).toDouble(), figures.at(1).toDouble(), figures.at(2).toDouble()};
}

// The calling thread's minor page faults and processor time in milliseconds.
std::pair<long, double> threadFaultsAndCpu()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    timespec cpu{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return {usage.ru_minflt, double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6};
}

void prepareExportClick(CTB_EXP_LANCTO_CONT *w);

// The clerk's process itself (see clerkProcessPeak and coldClick).
int runClerk()
{
    Backend b;
    b.name = qEnvironmentVariable("QUENDRAL_BENCH_CLERK");
    b.pg = b.name == QLatin1String("Postgres");
    b.folder = qEnvironmentVariable("QUENDRAL_BENCH_CLERK_FOLDER");
    b.sqliteFile = qEnvironmentVariable("QUENDRAL_BENCH_CLERK_SQLITE");
    b.schema = qEnvironmentVariable("QUENDRAL_BENCH_CLERK_SCHEMA");
    CTB_EXP_LANCTO_CONT *w = useBackend(b);
    if (!w || !chooseSearch(w) || !failures().isEmpty())
        return 1;
    // The peak so far: on SQLite the generation's stand-in of the server's procedure runs in this
    // process, with a page cache of its own.
    const double afterGerar = statusMegabytes("VmHWM:");
    runSearch(w);
    if (reviewRows(w) == 0)
        return 1;
    const QString layout = qEnvironmentVariable("QUENDRAL_BENCH_CLERK_LAYOUT");
    if (!layout.isEmpty()) {
        // The first export click of this process, timed alone.
        clearLocks();
        prepareExportClick(w);
        const QString previous = setExportLayoutKeyOverride(layout);
        const auto [faultsBefore, cpuBefore] = threadFaultsAndCpu();
        QElapsedTimer clock;
        clock.start();
        click(w->CMDEXPORTAR);
        QApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const auto [faultsAfter, cpuAfter] = threadFaultsAndCpu();
        setExportLayoutKeyOverride(previous);
        if (!QFileInfo::exists(Paths::localPath(w->LBL_CAMINHO->text())))
            return 1;
        if (!failures().isEmpty())
            return 1;
        std::printf("%.3f %ld %.3f\n", ms, faultsAfter - faultsBefore, cpuAfter - cpuBefore);
    } else {
        if (!failures().isEmpty())
            return 1;
        std::printf("%.1f %.1f\n", statusMegabytes("VmHWM:"), afterGerar);
    }
    std::fflush(stdout);
    MDI_MENU::unload();
    gConexao->close();
    gConexao.reset();
    return 0;
}

// The longest stretch without a repaint over a run's clicks, and the repaints of its last click.
struct Repaints {
    qint64 longestGap = 0;
    int lastClick = 0;
    void report(benchmark::State &state) const
    {
        state.counters["gap_ms"] = double(longestGap);
        state.counters["repaints"] = double(lastClick);
    }
};

// Clicks `button` and waits until the window has painted what the click left; with `repaints`,
// the window is asked to repaint every 40 ms meanwhile and the click's longest gap is kept.
void clickWatched(QWidget *w, QWidget *button, Repaints *repaints)
{
    if (!repaints) {
        click(button);
        QApplication::processEvents();
        return;
    }
    PaintWatch watch(w);
    const qint64 start = watch.now();
    click(button);
    const qint64 end = watch.now();
    QApplication::processEvents();
    repaints->longestGap = std::max(repaints->longestGap, watch.longestGap(start, end));
    repaints->lastClick = watch.paintsBetween(start, end);
}

void windowSearch(benchmark::State &state, Backend *b, bool repainted)
{
    CTB_EXP_LANCTO_CONT *w = useBackend(*b);
    if (!w || !chooseSearch(w)) {
        state.SkipWithError("the window did not open");
        return;
    }
    resetPeakMemory();
    // What the process holds before the search: the month's set-up (demo suites, generation) in
    // this process leaves memory behind that a clerk's process would not hold.
    const double before = statusMegabytes("VmRSS:");
    double peakFirst = -1;
    int rows = 0;
    Repaints repaints;
    const qsizetype failedBefore = failures().size();
    for (auto _ : state) {
        clickWatched(w, w->CmdRealizarPesquisa, repainted ? &repaints : nullptr);
        if (failedSince(state, failedBefore))
            return;
        rows = reviewRows(w);
        if (peakFirst < 0)
            peakFirst = statusMegabytes("VmHWM:");
    }
    b->searched = rows > 0;
    if (rows == 0)
        state.SkipWithError("the search found nothing");
    if (repainted) {
        repaints.report(state);
        return;
    }
    state.counters["rows"] = double(rows);
    state.counters["work_rows"] = double(b->workRows);
    state.counters["rss_before_MB"] = before;
    state.counters["peak_MB"] = peakFirst;
    state.counters["peak_all_MB"] = statusMegabytes("VmHWM:");
    const ClerkPeaks clerk = clerkProcessPeak(*b);
    state.counters["clerk_peak_MB"] = clerk.afterSearch;
    state.counters["clerk_gerar_peak_MB"] = clerk.afterGerar;
}

void BM_WindowSearch(benchmark::State &state, Backend *b)
{
    windowSearch(state, b, false);
}

void BM_WindowSearchRepainted(benchmark::State &state, Backend *b)
{
    windowSearch(state, b, true);
}

// The window's choices before an export click: the Zembravel or further layout (not the simplified
// one), no question for the demo's accounts without a reduced number, the company's code.
void prepareExportClick(CTB_EXP_LANCTO_CONT *w)
{
    setTicked(w->CHK_LAYOUT_SIMPL, false);
    // The demo's accounts without a reduced number ask nothing.
    setTicked(w->CHK_MSG, true);
    // The company's code in the accounting system, which FORTES writes. The window opens the
    // box only where the layout of the installation asks for it; the layout here is chosen
    // through the dispatch's key, so the code is put in as the box would hold it.
    w->TXT_EMPRESA->setText(QStringLiteral("12"));
}

// The export click of `layout` timed, the window's preparation outside the clock; with
// `searchFirst` the search is made again before it, so that the click is the first after a
// search. False (the state told) when there was no search.
bool exportClick(benchmark::State &state, Backend *b, const Layout *layout, bool searchFirst, QString *file,
                 Repaints *repaints = nullptr)
{
    state.PauseTiming();
    if (searchFirst)
        b->searched = false;
    CTB_EXP_LANCTO_CONT *w = searchedWindow(*b);
    if (!w) {
        state.SkipWithError("no search");
        return false;
    }
    clearLocks();
    prepareExportClick(w);
    const QString previous = setExportLayoutKeyOverride(QString::fromLatin1(layout->key));
    const qsizetype failedBefore = failures().size();
    state.ResumeTiming();
    clickWatched(w, w->CMDEXPORTAR, repaints);
    state.PauseTiming();
    setExportLayoutKeyOverride(previous);
    *file = Paths::localPath(w->LBL_CAMINHO->text());
    state.ResumeTiming();
    return !failedSince(state, failedBefore);
}

// The clicks after the first on one searched window: the click a clerk repeats.
void windowExport(benchmark::State &state, Backend *b, const Layout *layout, bool repainted)
{
    const size_t index = size_t(layout - kLayouts);
    QString file;
    Repaints repaints;
    for (auto _ : state) {
        if (!exportClick(state, b, layout, false, &file, repainted ? &repaints : nullptr))
            return;
    }
    if (repainted) {
        repaints.report(state);
        if (!QFileInfo::exists(file))
            state.SkipWithError("no file written");
        return;
    }
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no file written");
        return;
    }
    b->files[index] = written.readAll();
    // The lock rows the last click committed.
    b->lockedBranches[index].clear();
    const Recordset locked = gConexao->openRecordset(
        QStringLiteral("SELECT CD_FILIAL FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT = %1 ORDER BY CD_FILIAL")
            .arg(FormataDataSQL(kLockDay)));
    for (int r = 0; r < locked.recordCount(); ++r)
        b->lockedBranches[index] << locked.valueAt(r, 0).toLongLong();
    state.counters["lines"] = double(b->files[index].count("\r\n"));
    state.counters["bytes"] = double(b->files[index].size());
}

void BM_WindowExport(benchmark::State &state, Backend *b, const Layout *layout)
{
    windowExport(state, b, layout, false);
}

void BM_WindowExportRepainted(benchmark::State &state, Backend *b, const Layout *layout)
{
    windowExport(state, b, layout, true);
}

// The clerk's click: the first export click after a search (one a repetition, the search made
// again before it outside the clock).
void windowFirstExport(benchmark::State &state, Backend *b, const Layout *layout, bool repainted)
{
    QString file;
    Repaints repaints;
    for (auto _ : state) {
        if (!exportClick(state, b, layout, true, &file, repainted ? &repaints : nullptr))
            return;
    }
    if (repainted)
        repaints.report(state);
    if (!QFileInfo::exists(file))
        state.SkipWithError("no file written");
}

void BM_WindowFirstExport(benchmark::State &state, Backend *b, const Layout *layout)
{
    windowFirstExport(state, b, layout, false);
}

void BM_WindowFirstExportRepainted(benchmark::State &state, Backend *b, const Layout *layout)
{
    windowFirstExport(state, b, layout, true);
}

// The clerk's click in a process of its own, one process a repetition (see coldClick).
void BM_ColdFirstExport(benchmark::State &state, Backend *b, const Layout *layout)
{
    for (auto _ : state) {
        const ColdClick cold = coldClick(*b, *layout);
        if (cold.ms < 0) {
            state.SkipWithError("the clerk's process did not export");
            return;
        }
        state.SetIterationTime(cold.ms / 1000.0);
        state.counters["window_thread_faults"] = cold.threadFaults;
        state.counters["window_thread_cpu_ms"] = cold.threadCpuMs;
    }
}

// One durable write of the export's bytes over the file written before. The replaced file's handle
// is held until the clock has stopped, as the click holds the file it replaced, so that its blocks
// are freed outside the clock on both sides. With `withLock` (the bare side of a click that
// locks), the same lock rows are committed through the driver alone in one transaction: the look
// for the branches' rows at the day (walked) and an insert for each branch, committed once the
// file stands; the rows are cleared outside the clock.
void durableWrite(benchmark::State &state, Backend *b, const Layout *layout, bool withLock)
{
    const size_t index = size_t(layout - kLayouts);
    const QByteArray &bytes = b->files[index];
    const QList<qint64> &branches = b->lockedBranches[index];
    if (bytes.isEmpty() || (withLock && (branches.isEmpty() || !searchedWindow(*b)))) {
        state.SkipWithError("no file or no lock rows of the export");
        return;
    }
    QString look;
    QStringList inserts;
    if (withLock) {
        const QString dataExport = FormataDataSQL(kLockDay);
        const QString hoje = FormataDataSQL();
        QStringList codes;
        for (qint64 branch : branches)
            codes << QString::number(branch);
        look = benchsuite::driverText(*gConexao, SqlText::abreRecordset(QStringLiteral("CTB_CONTROLE_EXPORTACAO"),
                                                                         QStringLiteral("CD_FILIAL"),
                                                                         QStringLiteral("CD_EMP = %1 AND CD_FILIAL IN (%2) AND DT_EXPORT = %3 ")
                                                                             .arg(gCdEmp)
                                                                             .arg(codes.join(QLatin1Char(',')), dataExport),
                                                                         QString(), false));
        const QStringList columns{QStringLiteral("CD_EMP"),   QStringLiteral("CD_FILIAL"),         QStringLiteral("DT_EXPORT"),
                                  QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"), QStringLiteral("DT_FECHAMENTO")};
        for (const QString &branch : std::as_const(codes))
            inserts << benchsuite::driverText(*gConexao,
                                              SqlText::inclui(QStringLiteral("CTB_CONTROLE_EXPORTACAO"), columns,
                                                              {QString::number(gCdEmp), branch, dataExport, QStringLiteral("'N'"),
                                                               QString::number(gCdUsuario), hoje})
                                                  .toUpper());
    }
    const QByteArray path = QFile::encodeName(Paths::localPath(exportFolder()) + QStringLiteral("one_write.txt"));
    for (auto _ : state) {
        state.PauseTiming();
        if (withLock)
            clearLocks();
        const int replaced = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        state.ResumeTiming();
        QSqlDatabase db = withLock ? gConexao->database() : QSqlDatabase();
        bool locked = true;
        if (withLock) {
            db.transaction();
            locked = benchsuite::driverWalk(db, look) >= 0;
            for (const QString &insert : std::as_const(inserts)) {
                QSqlQuery query(db);
                locked = locked && query.exec(insert);
            }
        }
        QSaveFile f(QFile::decodeName(path));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            state.SkipWithError("write failed");
        if (withLock && (!locked || !db.commit()))
            state.SkipWithError("lock rows not committed");
        state.PauseTiming();
        if (replaced >= 0)
            ::close(replaced);
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes.size());
    if (withLock)
        state.counters["lock_rows"] = double(branches.size());
}

void BM_OneDurableWrite(benchmark::State &state, Backend *b, const Layout *layout)
{
    durableWrite(state, b, layout, false);
}

// The bare side of a click that locks: the same write and the same lock rows committed.
void BM_OneDurableWriteAndLock(benchmark::State &state, Backend *b, const Layout *layout)
{
    durableWrite(state, b, layout, true);
}

void BM_PsqlCopy(benchmark::State &state, Backend *b)
{
    if (!useBackend(*b)) {
        state.SkipWithError("no connection");
        return;
    }
    benchsuite::timePsqlCopy(state, benchsuite::driverText(*gConexao, b->search), b->schema);
}

// The month generated for every branch of company 1, and the statement of the window's search.
// False (said on the error output) when it could not be made.
bool prepareMonth(Backend &b)
{
    try {
        if (!useBackend(b)) {
            std::fprintf(stderr, "bench_export_window: the %s window did not open\n", qPrintable(b.name));
            return false;
        }
        gConexao->setCommandTimeout(0);
        gConexao->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                          {qint32(1), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), QDate(2026, 3, 1), QDate(2026, 3, 31)});
        gConexao->setCommandTimeout(30);
        b.workRows = gConexao->openRecordset(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")).value(0).toLongLong();
        b.search = benchsuite::groupSearchStatement(*gConexao, QStringLiteral("GRUPO SUL"), QStringLiteral("'2026-03-01'"),
                                                    QStringLiteral("'2026-03-31'"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_export_window: the %s month was not generated: %s\n", qPrintable(b.name), e.what());
        return false;
    }
    if (b.search.isEmpty())
        std::fprintf(stderr, "bench_export_window: the %s month has no GRUPO SUL to search\n", qPrintable(b.name));
    return !b.search.isEmpty();
}

// False when the SQLite month could not be set up.
bool addSqlite(const QString &folder)
{
    const QString file = folder + QStringLiteral("/bench-window-suite.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-window-build"));
        db.setDatabaseName(file);
        QString error;
        const bool built = db.open() && createSuiteDatabase(db, monthOptions(), &error);
        db.close();
        if (!built) {
            std::fprintf(stderr, "bench_export_window: SQLite suite not built: %s\n", qPrintable(error));
            return false;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-window-build"));
    auto b = std::make_unique<Backend>();
    b->name = QStringLiteral("Sqlite");
    b->folder = folder;
    b->sqliteFile = file;
    if (!prepareMonth(*b))
        return false;
    backends().push_back(std::move(b));
    return true;
}

// False when the PostgreSQL month could not be set up on the server named; true without one.
bool addPostgres(QTemporaryDir &folder)
{
    if (!benchsuite::postgresNamed())
        return true;
    auto b = std::make_unique<Backend>();
    b->name = QStringLiteral("Postgres");
    b->pg = true;
    b->folder = folder.path();
    b->schema = QStringLiteral("quendral_bench_window_%1").arg(QCoreApplication::applicationPid());
    // Built through a connection of its own, which is closed again.
    const QString schema = b->schema;
    if (!benchsuite::openPostgresSuite(folder, b->schema, kDsn, monthOptions(), odbcOptions(b->schema))) {
        benchsuite::dropPostgresSchema(schema);
        return false;
    }
    backends().push_back(std::move(b));
    return prepareMonth(*backends().back());
}

// Without a display, the program again under xvfb-run on a screen of the main frame's size.
void startUnderXvfb(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        || !qEnvironmentVariableIsEmpty("QUENDRAL_BENCH_UNDER_XVFB"))
        return;
    qputenv("QUENDRAL_BENCH_UNDER_XVFB", "1");
    std::vector<char *> args;
    static char xvfb[] = "xvfb-run", automatic[] = "-a", number[] = "-n", server[] = "-s", screen[] = "-screen 0 1366x768x24";
    // The search for a free display starts at a number of this run's own, not where every other
    // run beside it starts.
    static std::string first = std::to_string(100 + ::getpid() % 20000);
    args.insert(args.end(), {xvfb, automatic, number, first.data(), server, screen});
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp(xvfb, args.data());
    std::fprintf(stderr, "bench_export_window: xvfb-run did not start; running offscreen\n");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The window and the connection closed, the months' schemas dropped; `exitCode` back.
int endRun(int exitCode)
{
    MDI_MENU::unload();
    if (gConexao)
        gConexao->close();
    gConexao.reset();
    for (const auto &b : backends())
        if (b->pg)
            benchsuite::dropPostgresSchema(b->schema);
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    startUnderXvfb(argc, argv);
    benchsuite::BenchMain bench(argc, argv, {.offscreen = false, .suiteProcedures = true, .brazilian = true});
    installLayoutWriters();
    // The clerk answers "Yes" to the question that starts the export and closes every message.
    setMessageBoxHandler([](const MessageBoxRequest &request) {
        if (request.icon == MessageBoxIcon::Critical)
            failures() << request.text;
        // Each message once on the error output, to see what the clerk was told.
        static QSet<QString> told;
        if (!told.contains(request.text)) {
            told.insert(request.text);
            std::fprintf(stderr, "bench_export_window: message: %s\n", qPrintable(request.text));
        }
        const bool asks = request.buttons == MessageBoxButtons::YesNo || request.buttons == MessageBoxButtons::YesNoCancel;
        return asks ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
    });
    setErrorDialogRunner([](const ErrorDialogContent &content) {
        std::fprintf(stderr, "bench_export_window: error %d: %s\n", content.number, qPrintable(content.details));
        failures() << content.details;
        gAcaoErro = AcaoErro::cancelar();
    });
    if (!qEnvironmentVariableIsEmpty("QUENDRAL_BENCH_CLERK"))
        return runClerk();
    QTemporaryDir folder;
    qputenv("QUENDRAL_DRIVE_C", (folder.path() + QStringLiteral("/C")).toLocal8Bit());
    QDir().mkpath(Paths::localPath(exportFolder()));
    // A month that could not be set up, or a failure told while it was, stops the program: its
    // figures would not be those of the clicks it names.
    const bool prepared = addSqlite(folder.path()) && addPostgres(folder);
    if (!prepared || !failures().isEmpty()) {
        std::fprintf(stderr, "bench_export_window: the set-up failed%s%s; no benchmark run\n",
                     failures().isEmpty() ? "" : ": ", qPrintable(failures().value(0).simplified()));
        return endRun(1);
    }
    for (const auto &b : backends()) {
        Backend *backend = b.get();
        const auto name = [&](const QString &base) { return (base + QLatin1Char('/') + b->name).toStdString(); };
        benchmark::RegisterBenchmark(name(QStringLiteral("BM_WindowSearch")).c_str(), BM_WindowSearch, backend)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(name(QStringLiteral("BM_WindowSearchRepainted")).c_str(), BM_WindowSearchRepainted,
                                     backend)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        if (b->pg)
            benchmark::RegisterBenchmark(name(QStringLiteral("BM_PsqlCopy")).c_str(), BM_PsqlCopy, backend)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        for (const Layout &layout : kLayouts) {
            const QString base = QStringLiteral("/") + QString::fromLatin1(layout.name);
            benchmark::RegisterBenchmark(name(QStringLiteral("BM_WindowExport") + base).c_str(), BM_WindowExport, backend,
                                         &layout)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(name(QStringLiteral("BM_WindowFirstExport") + base).c_str(),
                                         BM_WindowFirstExport, backend, &layout)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(name(QStringLiteral("BM_WindowExportRepainted") + base).c_str(),
                                         BM_WindowExportRepainted, backend, &layout)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(name(QStringLiteral("BM_WindowFirstExportRepainted") + base).c_str(),
                                         BM_WindowFirstExportRepainted, backend, &layout)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(name(QStringLiteral("BM_ColdFirstExport") + base).c_str(),
                                         BM_ColdFirstExport, backend, &layout)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
            benchmark::RegisterBenchmark(name(QStringLiteral("BM_OneDurableWrite") + base).c_str(), BM_OneDurableWrite,
                                         backend, &layout)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            // A click that locks is set against the same write and the same lock rows committed.
            if (layout.locks)
                benchmark::RegisterBenchmark(name(QStringLiteral("BM_OneDurableWriteAndLock") + base).c_str(),
                                             BM_OneDurableWriteAndLock, backend, &layout)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            const std::string write = name(QString::fromLatin1(layout.locks ? "BM_OneDurableWriteAndLock" : "BM_OneDurableWrite") + base);
            const QString bare = QString::fromLatin1(layout.locks ? "_x_write_and_lock" : "_x_one_write");
            bench.ratio(name(QStringLiteral("first_click") + bare + base), name(QStringLiteral("BM_WindowFirstExport") + base),
                        write);
            bench.ratio(name(QStringLiteral("cold_click") + bare + base), name(QStringLiteral("BM_ColdFirstExport") + base),
                        write);
            bench.ratio(name(QStringLiteral("later_click") + bare + base), name(QStringLiteral("BM_WindowExport") + base),
                        write);
        }
        // The simplified layout's click against the search it exports (goal ≤ 0.5×).
        bench.ratio(name(QStringLiteral("simplified_x_search")), name(QStringLiteral("BM_WindowExport/Simplified")),
                    name(QStringLiteral("BM_WindowSearch")));
        // Zembravel's goal is against the search, each as the clerk's window runs it.
        bench.ratio(name(QStringLiteral("zembravel_first_x_search")), name(QStringLiteral("BM_WindowFirstExportRepainted/Zembravel")),
                    name(QStringLiteral("BM_WindowSearchRepainted")));
        bench.ratio(name(QStringLiteral("zembravel_later_x_search")), name(QStringLiteral("BM_WindowExportRepainted/Zembravel")),
                    name(QStringLiteral("BM_WindowSearchRepainted")));
        if (b->pg)
            bench.ratio("search_x_psql_copy/Postgres", "BM_WindowSearch/Postgres", "BM_PsqlCopy/Postgres");
    }
    return endRun(bench.run());
}
