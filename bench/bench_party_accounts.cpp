// The client and supplier pages of the parameters window over a demo suite of 50,000 clients and
// 20,000 suppliers, on SQLite and (when QUENDRAL_PG_HOST names a server) PostgreSQL:
// - BM_ListaClientes: the list of type "7 - TODOS" (filter unticked) into its grid with its
//   progress bar, against BM_BareClientFetch, the same statement walked through the driver of the
//   same connection, every value read, and on PostgreSQL BM_PsqlClientCopy, `psql \copy` of the
//   same statement (as psql times it once connected) (target: at most 2x);
// - BM_SupplierGridSave: every supplier's row saved through the parameters window CTB_CONF, shown
//   at 1366 x 768 and repainted every 40 ms: "Gravar" of the page "Fornecedores" clicked on the
//   listed grid (every type, an account applied to every row), timed from the click to the
//   success message (the question answered at once; the save's locks of the listed suppliers'
//   own rows and of their account rows, the re-read of what the list loaded, the stored flags
//   read, each row's delete and insert, the re-read of what it wrote, the commit: one job of the
//   statements' thread), against BM_BareSupplierSave, the same locks, reads and statements run
//   by the back end's own client (the SQLite C API; libpq) in one transaction
//   (bench_native_client.h) (target: at most 2x).
//
// QUENDRAL_BENCH_SCALE=small builds 2,000 clients and 1,000 suppliers.
#include "bench_main.h"
#include "bench_native_client.h"
#include "bench_parameters_window.h"
#include "bench_psql_copy.h"
#include "bench_suite.h"
#include "common/connection.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/sql_routines.h"
#include "parameters/client_accounts.h"
#include "parameters/ctb_conf.h"
#include "parameters/loaded_rows.h"
#include "parameters/save_dispatcher.h"
#include "parameters/supplier_accounts.h"
#include "parameters/supplier_accounts_page.h"
#include "platform/db/db_connection.h"
#include "platform/text/regional.h"
#include "platform/ui/array_grid.h"
#include "platform/core/message_box.h"
#include "suite/suite_procedures.h"

#include <QApplication>
#include <QDateTime>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

bool smallScale()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

DemoOptions options()
{
    DemoOptions o = DemoOptions::forTests();
    o.workRows = 200;
    o.clients = smallScale() ? 2000 : 50000;
    o.suppliers = smallScale() ? 1000 : 20000;
    return o;
}

using benchsuite::parametersWorkDir;
using Backend = benchsuite::ParametersBackend;

Backend gBackends[2] = {{"Sqlite", nullptr, QStringLiteral("SQLITE"), {}},
                        {"Postgres", nullptr, QStringLiteral("POSTGRESQL"), {}}};

QString pgSchema()
{
    return QStringLiteral("quendral_bench_parties_%1").arg(QCoreApplication::applicationPid());
}

bool use(Backend &backend)
{
    return benchsuite::useParametersBackend(backend);
}

// The grid's columns, made once the application exists and gone before it.
ArrayGridModel *gModel = nullptr;

ArrayGridModel &gridModel()
{
    return *gModel;
}

void BM_ListaClientes(benchmark::State &state, Backend *backend)
{
    if (!use(*backend)) {
        benchsuite::skipUnavailable(state, backend->kind == QLatin1String("POSTGRESQL"), "no such back end");
        return;
    }
    GridArray array;
    QProgressBar bar;
    int rows = 0;
    for (auto _ : state)
        rows = ListaClientes(ClientType::Todos, false, gridModel(), array, &bar);
    state.counters["rows"] = rows;
}

void BM_BareClientFetch(benchmark::State &state, Backend *backend)
{
    if (!use(*backend)) {
        benchsuite::skipUnavailable(state, backend->kind == QLatin1String("POSTGRESQL"), "no such back end");
        return;
    }
    const QString sql = benchsuite::driverText(*gConexao, clientListStatement(1, ClientType::Todos, false));
    qint64 rows = 0;
    for (auto _ : state)
        rows = benchsuite::driverWalk(gConexao->database(), sql);
    state.counters["rows"] = rows;
}

// PostgreSQL: `psql \copy` of the same statement, its rows written to nowhere.
void BM_PsqlClientCopy(benchmark::State &state, Backend *backend)
{
    if (!use(*backend)) {
        benchsuite::skipUnavailable(state, backend->kind == QLatin1String("POSTGRESQL"), "no such back end");
        return;
    }
    const QString sql = benchsuite::driverText(*gConexao, clientListStatement(1, ClientType::Todos, false));
    benchsuite::timePsqlCopy(state, sql, pgSchema());
}

// Every supplier listed, with one account applied to each row.
void listSuppliers(GridArray &array, QProgressBar &bar, LoadedRows *listed = nullptr)
{
    ListaFornecedores({1, 2, 3, 4, 5}, false, false, QTime(), gridModel(), array, &bar, listed);
    applyAccountToRows(array, QStringLiteral("2001"), QStringLiteral("2.1.01.001"), nullptr);
}

// The message boxes of the run: a question answered "Sim", the last box's text kept.
QString gLastBox;

using benchsuite::clickButton;
using benchsuite::clickBox;
using benchsuite::typeInto;

// The page "Fornecedores", sub-page "Por tipo de fornecedor": every type ticked, every supplier
// listed (those with an account too), one account typed and applied to every row. False when the
// list came back empty.
bool listAndApply(CTB_CONF &w)
{
    SupplierAccountsPage *page = w.pageFornecedores;
    QTabBar *tabs = w.SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(ParameterPage::Fornecedores).center());
    QTabBar *sub = page->SSTab_forn->tabBar();
    QTest::mouseClick(sub, Qt::LeftButton, {}, sub->tabRect(1).center());
    if (!page->CHK_TODOS_TP_FORN->isChecked())
        clickBox(page->CHK_TODOS_TP_FORN);
    if (page->CHK_FornSemConta->isChecked())
        clickBox(page->CHK_FornSemConta);
    clickButton(page->CMD_ListaForn);
    typeInto(page->TXT_NR_CNT_RED_FORN, QStringLiteral("2001"));
    typeInto(page->TXT_NR_CNT_FORN, QStringLiteral("2.1.01.001"));
    clickButton(page->CMD_FornAplicar);
    return page->CMD_GravaForn->isEnabled() && !page->mArrFornecedores.value(1, 1).toString().isEmpty();
}

// The supplier grid's save as the clerk makes it: "Gravar" clicked on the listed grid, timed from
// the click to the success message (the question answered at once), the window shown and painted
// meanwhile. The list and the account applied before each click are outside the clock.
void BM_SupplierGridSave(benchmark::State &state, Backend *backend)
{
    benchsuite::ShownParametersWindow shown;
    if (!benchsuite::openParametersWindow(state, *backend, shown))
        return;
    CTB_CONF &w = *shown.window;
    quint64 jobs = 0;
    int rows = 0;
    for (auto _ : state) {
        if (!listAndApply(w)) {
            state.SkipWithError(qPrintable(QStringLiteral("no supplier was listed: ") + gLastBox));
            break;
        }
        rows = 0;
        for (int r = 1; r <= w.pageFornecedores->mArrFornecedores.rowCount(); ++r)
            rows += partyRowSaved(w.pageFornecedores->mArrFornecedores, r) ? 1 : 0;
        gLastBox.clear();
        const quint64 jobsBefore = gConexao->asideJobs();
        QElapsedTimer clock;
        clock.start();
        clickButton(w.pageFornecedores->CMD_GravaForn);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        jobs += gConexao->asideJobs() - jobsBefore;
        if (gLastBox != QStringLiteral("Informações atualizadas com sucesso.")) {
            state.SkipWithError(qPrintable(QStringLiteral("the save said: ") + gLastBox));
            break;
        }
    }
    state.counters["rows"] = rows;
    // Jobs handed to the statements' thread a click: the whole save is one.
    state.counters["jobs"] = double(jobs) / double(state.iterations());
}

// The same save by the back end's own client (bench_native_client.h): in one transaction, the same
// lock statements (the listed suppliers' own rows, then their account rows), the re-read of the
// rows the list loaded, the read of the stored flags, each row's delete and insert, the re-read of
// what was written, the commit; the texts built before the clock by the same text builders, as
// the window's connection hands them to its driver.
void BM_BareSupplierSave(benchmark::State &state, Backend *backend)
{
    if (!use(*backend)) {
        benchsuite::skipUnavailable(state, backend->kind == QLatin1String("POSTGRESQL"), "no such back end");
        return;
    }
    GridArray array;
    QProgressBar bar;
    LoadedRows listed;
    listSuppliers(array, bar, &listed);
    const bool pg = gConexao->dialect() == SqlDialect::PostgreSql;
    // The suppliers' own rows (PG_FORN) first, then the account rows the save replaces.
    const QStringList statements = benchsuite::writeLockStatements(*gConexao, listed);
    const QString reread = benchsuite::driverText(*gConexao, loadedRowsStatement(listed));
    const QString flags = benchsuite::driverText(
        *gConexao, QStringLiteral("SELECT CD_FORN, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT FROM PG_FORN_CNT_CTB"
                                  " WHERE CD_EMP = 1 AND TP_CNT_CTB = 0 AND ISNULL(FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT,0) <> 0"));
    QStringList rows;
    for (int r = 1; r <= array.rowCount(); ++r) {
        if (!partyRowSaved(array, r))
            continue;
        const QString code = QString::number(array.value(r, 1).toString().toInt());
        rows << benchsuite::driverText(*gConexao, SqlText::exclui(QStringLiteral("PG_FORN_CNT_CTB"),
                                                                  QStringLiteral("CD_EMP = 1 AND CD_FORN = %1").arg(code)));
        rows << benchsuite::driverText(*gConexao,
                                       SqlText::inclui(QStringLiteral("PG_FORN_CNT_CTB"),
                                                       {QStringLiteral("CD_EMP"), QStringLiteral("CD_FORN"),
                                                        QStringLiteral("TP_CNT_CTB"), QStringLiteral("CD_CTB_CNT"),
                                                        QStringLiteral("CD_CTB_CNT_RED"),
                                                        QStringLiteral("FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT")},
                                                       {QStringLiteral("1"), code, QStringLiteral("0"),
                                                        QStringLiteral("'2.1.01.001'"), QStringLiteral("2001"),
                                                        QStringLiteral("0")})
                                           .toUpper());
    }
    benchsuite::NativeClient native;
    if (!(pg ? native.openPostgres(pgSchema()) : native.openSqlite(backend->sqliteFile))) {
        state.SkipWithError("the back end's own client did not connect");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bool ok = native.execute(QStringLiteral("BEGIN"));
        for (const QString &sql : std::as_const(statements))
            ok = ok && native.execute(sql);
        ok = ok && native.walk(reread) >= 0 && native.walk(flags) >= 0;
        for (const QString &sql : std::as_const(rows))
            ok = ok && native.execute(sql);
        ok = ok && native.walk(reread) >= 0 && native.execute(QStringLiteral("COMMIT"));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ok) {
            native.execute(QStringLiteral("ROLLBACK"));
            state.SkipWithError("a statement failed");
            break;
        }
    }
    state.counters["rows"] = double(rows.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});
    benchsuite::useParametersWorkFolders();
    setMessageBoxHandler([](const MessageBoxRequest &request) {
        gLastBox = request.text;
        return request.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
    });
    benchsuite::openParametersBackends(gBackends, QStringLiteral("parties.sqlite"), pgSchema(),
                                       QStringLiteral("quendral_bench_parties"), options());
    ArrayGridModel model;
    model.setColumns({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Reduzida"),
                      QStringLiteral("Conta Analítica")});
    gModel = &model;
    for (Backend &backend : gBackends) {
        const std::string suffix = std::string("/") + backend.name;
        benchmark::RegisterBenchmark(("BM_ListaClientes" + suffix).c_str(), BM_ListaClientes, &backend)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_BareClientFetch" + suffix).c_str(), BM_BareClientFetch, &backend)
            ->Unit(benchmark::kMillisecond);
        if (backend.kind == QLatin1String("POSTGRESQL"))
            benchmark::RegisterBenchmark(("BM_PsqlClientCopy" + suffix).c_str(), BM_PsqlClientCopy, &backend)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
        // The two sides in turn, each a process's first save after the list.
        benchmark::RegisterBenchmark(("BM_SupplierGridSave" + suffix).c_str(), BM_SupplierGridSave, &backend)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark(("BM_BareSupplierSave" + suffix).c_str(), BM_BareSupplierSave, &backend)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
        bench.ratio("supplier_save" + suffix, "BM_SupplierGridSave" + suffix, "BM_BareSupplierSave" + suffix);
    }
    const int exitCode = bench.run();
    benchsuite::closeParametersBackends(gBackends, pgSchema());
    return exitCode;
}
