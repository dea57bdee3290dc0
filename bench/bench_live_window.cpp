// The export window at month-end: how long it goes without repainting while "Gerar" and the
// search ("Pes&quisar") run on the generated month. The real window is opened as the program opens
// it (VELMO2.INI, ConectaBanco), GRUPO SUL is chosen with a click (all its branches ticked), the
// period is the month, and the buttons are pressed with clicks while the window is asked to repaint
// every 40 ms, as a window moved over it would ask. Figures: `gap_ms`, the longest time between
// two repaints from the press to the end of the handler (its bounds count); `handler_ms`, the
// handler's whole time; `repaints`, the repaints seen meanwhile.
//
// BM_LiveExport presses "Gerar arquivo de exportação" for Zembravel after the search (the clerk
// answers "Sim" to its question; the file goes to a drive C of its own). BM_LiveProsoft presses it
// for Prosoft after the temporary-table search (which no control of the window reaches; it is
// called as the tests call it), on a month of at most 150,000 work rows, the largest whose passes
// stay within the 99,999 lines a block of the Prosoft file can number (not run on a larger month).
//
// BM_LiveGerar, BM_LiveSearch and BM_LiveExport run on SQLite and, when QUENDRAL_PG_HOST names a server, on
// PostgreSQL through its ODBC data source. QUENDRAL_BENCH_SCALE=small builds a tiny month (3,000
// work rows) instead of 300,000; QUENDRAL_BENCH_MONTH_ROWS=n a month of n work rows.
#include "bench_main.h"
#include "bench_suite.h"
#include "common/globals.h"
#include "common/message_boxes.h"
#include "export/ctb_exp_lancto_cont.h"
#include "export/export_dispatch.h"
#include "layouts/layouts.h"
#include "platform/core/message_box.h"
#include "platform/system/paths.h"
#include "platform/text/regional.h"
#include "platform/ui/list_box.h"
#include "paint_watch.h"
#include "shell/mdi_menu.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QDate kMonth(2026, 3, 1);

DemoOptions options()
{
    DemoOptions o = DemoOptions::forTests();
    const int rows = qEnvironmentVariableIntValue("QUENDRAL_BENCH_MONTH_ROWS");
    o.workRows = rows > 0 ? rows : qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small") ? 3000 : 300000;
    o.month = kMonth;
    return o;
}

struct Backend {
    QString name;
    bool postgres = false;
    QString sqliteFile;
    QString schema;
};

QString pgSchema()
{
    return QStringLiteral("quendral_live_%1").arg(QCoreApplication::applicationPid());
}

// The program's connection and the export window on the backend's month, GRUPO SUL chosen and
// the month's dates typed. Null when something did not open.
CTB_EXP_LANCTO_CONT *openWindow(const Backend &backend, QTemporaryDir &windows)
{
    MDI_MENU::unload();
    if (!benchsuite::openProgramConnection(windows.path(), backend.postgres, backend.sqliteFile,
                                           QStringLiteral("QuendralLiveProgram"),
                                           QStringLiteral("UseDeclareFetch=1\nFetch=4096\nUnknownsAsLongVarchar=0\n")))
        return nullptr;
    if (backend.postgres)
        gConexao->execute(QStringLiteral("SET search_path TO %1, public").arg(backend.schema));
    gCdEmp = 1;
    gCdFilial = 1;
    gCdUsuario = 1;
    MDI_MENU::instance().resize(1366, 768);
    MDI_MENU::instance().show();
    CTB_EXP_LANCTO_CONT *w = CTB_EXP_LANCTO_CONT::showWindow();
    if (!w)
        return nullptr;
    QApplication::setActiveWindow(w->window());
    for (int i = 0; i < w->LST_GRP_ECO->count(); ++i) {
        if (w->LST_GRP_ECO->entryText(i) != QLatin1String("GRUPO SUL"))
            continue;
        QListWidgetItem *item = w->LST_GRP_ECO->item(i);
        w->LST_GRP_ECO->scrollToItem(item);
        QTest::mouseClick(w->LST_GRP_ECO->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w->LST_GRP_ECO->visualItemRect(item).center());
    }
    w->MskDtInicial->setText(QStringLiteral("01/03/2026"));
    w->MskFim->setText(QStringLiteral("31/03/2026"));
    if (w->LST_FILIAL->count() == 0)
        return nullptr;
    return w;
}

// Presses `button` and reports the handler's longest repaint gap.
bool pressAndMeasure(benchmark::State &state, CTB_EXP_LANCTO_CONT *w, QPushButton *button)
{
    PaintWatch watch(w);
    const qint64 start = watch.now();
    QTest::mouseClick(button, Qt::LeftButton);
    const qint64 end = watch.now();
    state.SetIterationTime(double(end - start) / 1000.0);
    state.counters["gap_ms"] = double(watch.longestGap(start, end));
    state.counters["handler_ms"] = double(end - start);
    state.counters["repaints"] = double(watch.paintsBetween(start, end));
    return true;
}

void BM_LiveGerar(benchmark::State &state, Backend *backend)
{
    for (auto _ : state) {
        QTemporaryDir windows;
        CTB_EXP_LANCTO_CONT *w = openWindow(*backend, windows);
        if (!w) {
            state.SkipWithError("the export window did not open on the month");
            break;
        }
        pressAndMeasure(state, w, w->CMD_GERAR);
        if (w->LstMovimento->count() == 0)
            state.SkipWithError("the generation listed no kinds");
        MDI_MENU::unload();
        gConexao.reset();
    }
}

// The window opened on the month with every kind listed ("Carregar todas as movimentações") and
// ticked, ready for the search; null (the state told) when it is not.
CTB_EXP_LANCTO_CONT *readyToSearch(benchmark::State &state, const Backend &backend, QTemporaryDir &windows)
{
    CTB_EXP_LANCTO_CONT *w = openWindow(backend, windows);
    if (!w) {
        state.SkipWithError("the export window did not open on the month");
        return nullptr;
    }
    QTest::mouseClick(w->CHK_CARREGA_MOV, Qt::LeftButton);
    QTest::mouseClick(w->ChkTodosMovimentos, Qt::LeftButton);
    if (!w->CmdRealizarPesquisa->isEnabled()) {
        state.SkipWithError("no kinds to search");
        return nullptr;
    }
    return w;
}

bool searchFound(benchmark::State &state, CTB_EXP_LANCTO_CONT *w)
{
    state.counters["rows"] = double(w->Flex_Mov_Geral->grid()->rows());
    if (w->Flex_Mov_Geral->grid()->rows() > 2)
        return true;
    state.SkipWithError("the search found nothing");
    return false;
}

void BM_LiveSearch(benchmark::State &state, Backend *backend)
{
    for (auto _ : state) {
        QTemporaryDir windows;
        CTB_EXP_LANCTO_CONT *w = readyToSearch(state, *backend, windows);
        if (!w)
            break;
        pressAndMeasure(state, w, w->CmdRealizarPesquisa);
        searchFound(state, w);
        MDI_MENU::unload();
        gConexao.reset();
    }
}

// The export click of the layout `key` after the search (`temporary`: after the temporary-table
// search, which no control of the window reaches; it is called as the tests call it).
void liveExport(benchmark::State &state, Backend *backend, const QString &key, bool temporary)
{
    for (auto _ : state) {
        QTemporaryDir windows;
        CTB_EXP_LANCTO_CONT *w = readyToSearch(state, *backend, windows);
        if (!w)
            break;
        if (temporary)
            w->PesquisarLancamentosTemporaria();
        else
            QTest::mouseClick(w->CmdRealizarPesquisa, Qt::LeftButton);
        if (!searchFound(state, w) || !w->CMDEXPORTAR->isEnabled()) {
            state.SkipWithError("nothing to export");
            break;
        }
        const QString previous = setExportLayoutKeyOverride(key);
        pressAndMeasure(state, w, w->CMDEXPORTAR);
        setExportLayoutKeyOverride(previous);
        if (!QFileInfo::exists(Paths::localPath(w->LBL_CAMINHO->text())))
            state.SkipWithError("no file written");
        MDI_MENU::unload();
        gConexao.reset();
    }
}

void BM_LiveExport(benchmark::State &state, Backend *backend)
{
    liveExport(state, backend, QStringLiteral("ZEMBRAVEL"), false);
}

// The largest month whose Prosoft passes fit the lines a block can number.
constexpr int kProsoftMonthRows = 150000;

void BM_LiveProsoft(benchmark::State &state, Backend *backend)
{
    liveExport(state, backend, QStringLiteral("Prosoft"), true);
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});
    installLayoutWriters();
    // The clerk answers "Sim" to the export's question and closes every message.
    setMessageBoxHandler([](const MessageBoxRequest &request) {
        const bool asks = request.buttons == MessageBoxButtons::YesNo || request.buttons == MessageBoxButtons::YesNoCancel;
        return asks ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
    });

    QTemporaryDir dir;
    qputenv("QUENDRAL_DRIVE_C", (dir.path() + QStringLiteral("/C")).toLocal8Bit());
    QDir().mkpath(Paths::localPath(exportFolder()));
    std::vector<std::unique_ptr<Backend>> backends;
    {
        // The month, generated once so that the search has its rows (Gerar generates it again).
        std::unique_ptr<DbConnection> sqlite = benchsuite::openSqliteSuite(dir, QStringLiteral("live.sqlite"), options());
        if (sqlite) {
            sqlite->setCommandTimeout(0);
            sqlite->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                            {qint32(1), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), kMonth, kMonth.addMonths(1).addDays(-1)});
            auto b = std::make_unique<Backend>();
            b->name = QStringLiteral("Sqlite");
            b->sqliteFile = sqlite->target().database;
            backends.push_back(std::move(b));
        }
    }
    {
        std::unique_ptr<DbConnection> pg =
            benchsuite::openPostgresSuite(dir, pgSchema(), QStringLiteral("QuendralLiveBuild"), options());
        if (pg) {
            pg->setCommandTimeout(0);
            pg->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                        {qint32(1), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), kMonth, kMonth.addMonths(1).addDays(-1)});
            auto b = std::make_unique<Backend>();
            b->name = QStringLiteral("Postgres");
            b->postgres = true;
            b->schema = pgSchema();
            backends.push_back(std::move(b));
        }
    }
    for (const auto &backend : backends) {
        const std::string suffix = (QLatin1Char('/') + backend->name).toStdString();
        benchmark::RegisterBenchmark(("BM_LiveGerar" + suffix).c_str(), BM_LiveGerar, backend.get())
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LiveSearch" + suffix).c_str(), BM_LiveSearch, backend.get())
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LiveExport" + suffix).c_str(), BM_LiveExport, backend.get())
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        if (options().workRows <= kProsoftMonthRows)
            benchmark::RegisterBenchmark(("BM_LiveProsoft" + suffix).c_str(), BM_LiveProsoft, backend.get())
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    const int exitCode = bench.run();
    MDI_MENU::unload();
    gConexao.reset();
    benchsuite::dropPostgresSchema(pgSchema());
    return exitCode;
}
