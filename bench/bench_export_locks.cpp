// The block run of the page "Bloqueios" of the parameters window CTB_CONF: a year for ten branches
// of one group (3,650 branch-days, accounting kind), on SQLite and (when QUENDRAL_PG_HOST names a
// server) PostgreSQL, over the demo suite with a group of ten branches added.
// - BM_BlockRun: the window shown at 1366 x 768 and repainted every 40 ms, the panel "Controle de
//   datas" opened by "Efetuar bloqueio", the group ticked, "Marcar Todas" ticked, the range typed;
//   then "Efetuar bloqueio" of the panel clicked, timed from the click to its success message (the
//   lock rows emptied before each click, outside the clock);
// - BM_BareStatements: the same lock, reads and inserts run by the back end's own client (the
//   SQLite C API; libpq, bench_native_client.h) in one transaction: the run's write locks (the
//   branches' own rows, then the lock rows of the range), per branch the read of its stored lock
//   days of the range walked and the inserts of the days that had no row (the rows of up to 500
//   days a statement); the texts built before the clock by the same text builders, as the
//   window's connection hands them to its driver.
// The run prints the ratios of medians (`block_run/...`). QUENDRAL_BENCH_SCALE=small runs ten days.
#include "bench_main.h"
#include "bench_native_client.h"
#include "bench_parameters_window.h"
#include "bench_suite.h"
#include "common/date_literals.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "parameters/export_locks.h"
#include "parameters/export_locks_page.h"
#include "parameters/save_dispatcher.h"
#include "platform/core/message_box.h"
#include "platform/db/db_connection.h"
#include "platform/ui/list_box.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QTabBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

namespace {

using benchsuite::parametersWorkDir;
using Backend = benchsuite::ParametersBackend;

bool small()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

QDate firstDay()
{
    return QDate(2025, 1, 1);
}

QDate lastDay()
{
    return small() ? QDate(2025, 1, 10) : QDate(2025, 12, 31);
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

constexpr int kBranches = 10;
const QString kGroup = QStringLiteral("GRUPO DEZ");

DemoOptions options()
{
    DemoOptions o = DemoOptions::forTests();
    o.workRows = 200;
    return o;
}

Backend gBackends[2] = {{"Sqlite", nullptr, QStringLiteral("SQLITE"), {}},
                        {"Postgres", nullptr, QStringLiteral("POSTGRESQL"), {}}};

QString pgSchema()
{
    return QStringLiteral("quendral_bench_locks_%1").arg(QCoreApplication::applicationPid());
}

// The group of the run: branches 1 to 10 of company 1, all active, the user's.
void addGroup(DbConnection &connection)
{
    connection.execute(QStringLiteral("INSERT INTO PRC_GRP_ECON (CD_GRP_ECON, NM_GRP_ECON, STS_GRP_ECON, CD_EMP, "
                                      "CD_FILIAL_MTZ) VALUES (6, '%1', 0, 1, 1)")
                           .arg(kGroup));
    for (int b = 1; b <= kBranches; ++b)
        connection.execute(QStringLiteral("INSERT INTO PRC_GRP_ECON_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GRP_ECON) "
                                          "VALUES (1, %1, 6)")
                               .arg(b));
    connection.execute(QStringLiteral("INSERT INTO GLB_USU_PRC_GRP_ECON (CD_USU, CD_GRP_ECON) VALUES (1, 6)"));
    connection.execute(QStringLiteral("UPDATE PRC_FILIAL SET STS_FILIAL = 0 WHERE CD_EMP = 1 AND CD_FILIAL <= %1")
                           .arg(kBranches));
}

void emptyLocks()
{
    gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO"));
}

// The message boxes of the run: the last box's text, and when the success message came.
QString gLastBox;
QElapsedTimer *gClock = nullptr;
qint64 gSuccessAt = -1;

LockRunRequest runRequest()
{
    LockRunRequest request;
    request.block = true;
    request.kindIndex = 0;
    request.start = dayText(firstDay());
    request.end = dayText(lastDay());
    for (int b = 1; b <= kBranches; ++b)
        request.branches << b;
    return request;
}

double branchDays()
{
    return double(kBranches * (firstDay().daysTo(lastDay()) + 1));
}

// A masked date box typed from its start, digit by digit.
void typeDate(QLineEdit *box, const QDate &day)
{
    box->setFocus();
    box->setCursorPosition(0);
    QTest::keyClicks(box, day.toString(QStringLiteral("ddMMyyyy")));
}

// The page "Bloqueios": "Efetuar bloqueio" opens the panel; the group ticked, every branch ticked,
// the range typed. An empty text when the panel is ready, else what went wrong.
QString preparePanel(CTB_CONF &w)
{
    QTabBar *tabs = w.SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(ParameterPage::Bloqueios).center());
    ExportLocksPage *page = w.pageBloqueios;
    benchsuite::clickButton(page->Cmd_Eft_Bloq);
    LockPanel *panel = page->PFDataControle;
    if (!panel->isVisible())
        return QStringLiteral("the panel did not open");
    if (!benchsuite::clickListEntry(panel->LST_GRP_ECO_BLQ, kGroup))
        return QStringLiteral("the group is not listed");
    benchsuite::clickBox(panel->CHK_TODAS);
    typeDate(panel->MSK_DATA_BLOQ_INI, firstDay());
    typeDate(panel->MSK_DATA_BLOQ_FIM, lastDay());
    int ticked = 0;
    for (int i = 0; i < panel->LST_FILIAIS_BLOQ->listCount(); ++i)
        ticked += panel->LST_FILIAIS_BLOQ->selected(i) ? 1 : 0;
    if (ticked != kBranches)
        return QStringLiteral("%1 branches ticked").arg(ticked);
    if (panel->MSK_DATA_BLOQ_INI->text() != dayText(firstDay()) || panel->MSK_DATA_BLOQ_FIM->text() != dayText(lastDay()))
        return QStringLiteral("the range reads %1-%2").arg(panel->MSK_DATA_BLOQ_INI->text(), panel->MSK_DATA_BLOQ_FIM->text());
    return QString();
}

void BM_BlockRun(benchmark::State &state, Backend *backend)
{
    benchsuite::ShownParametersWindow shown;
    if (!benchsuite::openParametersWindow(state, *backend, shown))
        return;
    CTB_CONF &w = *shown.window;
    if (const QString wrong = preparePanel(w); !wrong.isEmpty()) {
        state.SkipWithError(qPrintable(wrong));
        return;
    }
    quint64 jobs = 0;
    for (auto _ : state) {
        emptyLocks();
        gLastBox.clear();
        gSuccessAt = -1;
        const quint64 jobsBefore = gConexao->asideJobs();
        QElapsedTimer clock;
        gClock = &clock;
        clock.start();
        benchsuite::clickButton(w.pageBloqueios->PFDataControle->CMD_EFETUAR_BLOQUEIO);
        gClock = nullptr;
        jobs += gConexao->asideJobs() - jobsBefore;
        if (gLastBox != msgBloqueioEfetuado() || gSuccessAt < 0) {
            state.SkipWithError(qPrintable(QStringLiteral("the run said: ") + gLastBox));
            break;
        }
        state.SetIterationTime(double(gSuccessAt) / 1e9);
    }
    state.counters["branch_days"] = branchDays();
    state.counters["jobs"] = double(jobs) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_BareStatements(benchmark::State &state, Backend *backend)
{
    if (!benchsuite::useParametersBackend(*backend)) {
        benchsuite::skipUnavailable(state, backend->kind == QLatin1String("POSTGRESQL"), "no such back end");
        return;
    }
    const bool pg = gConexao->dialect() == SqlDialect::PostgreSql;
    gTipoBanco = backend->kind;
    const LockRunRequest request = runRequest();
    const QString today = FormataDataSQL();
    const QStringList locks = benchsuite::writeLockStatements(*gConexao, lockRunRows(request));
    struct Branch {
        QString read;
        QStringList inserts;
    };
    QList<Branch> work;
    QList<QDate> days;
    for (QDate day = firstDay(); day <= lastDay(); day = day.addDays(1))
        days << day;
    const LockRunDays runDays = lockRunDays(request);
    for (const qint32 branch : request.branches) {
        Branch b;
        const LockQuery query = lockRunStoredDaysQuery(request, branch, runDays);
        b.read = benchsuite::driverText(*gConexao, SqlText::abreRecordset(query.tables, query.fields, query.condition,
                                                                          query.order, false));
        for (const QString &insert : lockRunInsertStatements(request, branch, days, today, runDays))
            b.inserts << benchsuite::driverText(*gConexao, insert);
        work << b;
    }
    benchsuite::NativeClient native;
    if (!(pg ? native.openPostgres(pgSchema()) : native.openSqlite(backend->sqliteFile))) {
        state.SkipWithError("the back end's own client did not connect");
        return;
    }
    for (auto _ : state) {
        emptyLocks();
        QElapsedTimer clock;
        clock.start();
        bool ok = native.execute(QStringLiteral("BEGIN"));
        for (const QString &lock : locks)
            ok = ok && native.execute(lock);
        for (const Branch &b : std::as_const(work)) {
            // The lock rows were emptied: the read finds none, and every day is inserted.
            ok = ok && native.walk(b.read) >= 0;
            for (const QString &insert : b.inserts)
                ok = ok && native.execute(insert);
        }
        ok = ok && native.execute(QStringLiteral("COMMIT"));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ok) {
            native.execute(QStringLiteral("ROLLBACK"));
            state.SkipWithError("a statement failed");
            break;
        }
    }
    state.counters["branch_days"] = branchDays();
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});
    benchsuite::useParametersWorkFolders();
    setMessageBoxHandler([](const MessageBoxRequest &request) {
        gLastBox = request.text;
        if (gClock && request.text == msgBloqueioEfetuado())
            gSuccessAt = gClock->nsecsElapsed();
        return request.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
    });
    benchsuite::openParametersBackends(gBackends, QStringLiteral("locks.sqlite"), pgSchema(),
                                       QStringLiteral("quendral_bench_locks"), options());
    for (Backend &backend : gBackends) {
        if (backend.connection)
            addGroup(*backend.connection);
        const std::string suffix = std::string("/") + backend.name;
        benchmark::RegisterBenchmark(("BM_BareStatements" + suffix).c_str(), BM_BareStatements, &backend)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("BM_BlockRun" + suffix).c_str(), BM_BlockRun, &backend)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        bench.ratio("block_run" + suffix, "BM_BlockRun" + suffix, "BM_BareStatements" + suffix);
    }
    const int exitCode = bench.run();
    benchsuite::closeParametersBackends(gBackends, pgSchema());
    return exitCode;
}
