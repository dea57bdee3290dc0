// The client and supplier pages of the parameters window over a demo suite of 50,000 clients and
// 20,000 suppliers, on SQLite and (when QUENDRAL_PG_HOST names a server) PostgreSQL:
// - BM_ListaClientes: the list of type "7 - TODOS" (filter unticked) into its grid with its
//   progress bar, against BM_BareClientFetch, the same statement walked through the driver of the
//   same connection, every value read, and on PostgreSQL BM_PsqlClientCopy, `psql \copy` of the
//   same statement (as psql times it once connected) (target: at most 2x);
// - BM_SupplierGridSave: every supplier's row saved through the window's save road (question, the
//   window's work with its gate and paints, the lock of the listed suppliers' rows and the re-read
//   of what the list loaded, the grid save with its progress bar, the re-read of what it wrote,
//   commit: one job of the statements' thread), against BM_BareSupplierSave, the same lock, reads
//   and statements sent through the driver of the same connection in one transaction on the
//   calling thread (target: at most 2x).
//
// QUENDRAL_BENCH_SCALE=small builds 2,000 clients and 1,000 suppliers.
#include "bench_main.h"
#include "bench_psql_copy.h"
#include "bench_suite.h"
#include "common/connection.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/sql_routines.h"
#include "parameters/client_accounts.h"
#include "parameters/loaded_rows.h"
#include "parameters/save_dispatcher.h"
#include "parameters/supplier_accounts.h"
#include "parameters/window_work.h"
#include "platform/db/db_connection.h"
#include "platform/text/regional.h"
#include "platform/ui/array_grid.h"
#include "platform/core/message_box.h"
#include "suite/suite_procedures.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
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

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

struct Backend {
    const char *name;
    std::shared_ptr<DbConnection> connection;
    QString kind;
};

Backend gBackends[2] = {{"Sqlite", nullptr, QStringLiteral("SQLITE")}, {"Postgres", nullptr, QStringLiteral("POSTGRESQL")}};

QString pgSchema()
{
    return QStringLiteral("quendral_bench_parties_%1").arg(QCoreApplication::applicationPid());
}

// Makes `backend` the program's connection, with a configuration file naming its kind (the SQL
// routines read it before every statement).
bool use(Backend &backend)
{
    if (!backend.connection)
        return false;
    QFile ini(workDir().path() + QStringLiteral("/windows/VELMO2.INI"));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(QStringLiteral("[Banco de Dados]\r\nNome=%1\r\nServidor=localhost\r\nArquivo Dados=bench\r\n"
                                 "Conexao=0\r\nAutentica Windows=0\r\n")
                      .arg(backend.kind)
                      .toLocal8Bit());
        ini.flush();
        // Stamped a minute back, as a workstation's file written long before: a file changed
        // within the last instant is read again at every look, which no user's run sees.
        ini.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    ini.close();
    gTipoBanco.clear();
    gConexao = backend.connection;
    gCdEmp = 1;
    gCdUsuario = 1;
    return true;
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

// The window's side of the supplier grid's save: the rows the list loaded (locked and read again by
// the save), the window's work (its gate, the statements aside, its paints) while the save runs,
// and the window painted meanwhile.
class SaveHost : public ParameterSaveHost {
public:
    std::function<bool()> routine;
    LoadedRows loaded;
    QWidget *window = nullptr;
    std::optional<WindowWork> work;
    int currentPage() const override { return ParameterPage::Fornecedores; }
    int currentSubPage() const override { return 1; }
    QStringList selectedBranchCodes() const override { return {}; }
    void setBranchCodes(const QStringList &) override {}
    bool saveAllowed() override { return true; }
    bool runSaveRoutine(int, int, bool) override { return routine(); }
    void resetPageAfterSave(int, int) override {}
    void setBusy(bool busy) override
    {
        if (busy)
            work.emplace(window);
        else
            work.reset();
    }
    LoadedRows loadedRows(int) const override { return loaded; }
    void keepLoadedRows(int, const LoadedRows &rows) override { loaded.fingerprint = rows.fingerprint; }
};

void BM_SupplierGridSave(benchmark::State &state, Backend *backend)
{
    if (!use(*backend)) {
        benchsuite::skipUnavailable(state, backend->kind == QLatin1String("POSTGRESQL"), "no such back end");
        return;
    }
    GridArray array;
    QWidget window;
    auto *bar = new QProgressBar(&window);
    window.resize(400, 60);
    window.show();
    SaveHost host;
    listSuppliers(array, *bar, &host.loaded);
    if (!host.loaded.kept())
        state.SkipWithError("the list kept no rows to compare");
    host.window = &window;
    host.routine = [&] { return GravaContasFornecedores(array, bar) != 0; };
    // The window repainted every paint interval, as one the clerk moves over it.
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, &window, [&window] { window.update(); });
    repaint.start(40);
    const quint64 jobsBefore = gConexao->asideJobs();
    const quint64 threadsBefore = gConexao->asideThreadsStarted();
    for (auto _ : state) {
        if (!GravaParametrosAba(host))
            state.SkipWithError("the save did not commit");
    }
    state.counters["rows"] = array.rowCount() - 10;
    // Threads the saves started for their statements, and jobs handed to them, a save.
    state.counters["threads"] = double(gConexao->asideThreadsStarted() - threadsBefore) / double(state.iterations());
    state.counters["jobs"] = double(gConexao->asideJobs() - jobsBefore) / double(state.iterations());
}

// The save's statements through the driver alone. With `savepoints` each statement is also
// wrapped in a savepoint, set before it and released after it, as the program's connection wraps
// every statement inside a transaction on PostgreSQL: what that wrapping alone costs.
void bareSupplierSave(benchmark::State &state, Backend *backend, bool savepoints)
{
    if (!use(*backend)) {
        benchsuite::skipUnavailable(state, backend->kind == QLatin1String("POSTGRESQL"), "no such back end");
        return;
    }
    GridArray array;
    QProgressBar bar;
    LoadedRows listed;
    listSuppliers(array, bar, &listed);
    // The statements the save sends, built once: the lock of the listed suppliers' rows, the
    // re-read of the rows the list loaded (before the rows are written and after), the rows.
    QString lock;
    if (gConexao->dialect() == SqlDialect::PostgreSql)
        lock = QStringLiteral("SELECT 1 FROM %1 WHERE %2%3 FOR UPDATE")
                   .arg(listed.lockTable, listed.lockCondition,
                        listed.lockOrder.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + listed.lockOrder);
    else
        lock = QStringLiteral("DELETE FROM %1 WHERE 0 = 1").arg(listed.lockTable);
    lock = benchsuite::driverText(*gConexao, lock);
    const QString reread = benchsuite::driverText(*gConexao, loadedRowsStatement(listed));
    QStringList reads, deletes, inserts;
    for (int r = 1; r <= array.rowCount(); ++r) {
        if (!partyRowSaved(array, r))
            continue;
        const QString code = QString::number(array.value(r, 1).toString().toInt());
        reads << QStringLiteral("SELECT FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT FROM PG_FORN_CNT_CTB WHERE CD_EMP = 1"
                                " AND CD_FORN = %1 AND TP_CNT_CTB = 0")
                     .arg(code);
        deletes << SqlText::exclui(QStringLiteral("PG_FORN_CNT_CTB"), QStringLiteral("CD_EMP = 1 AND CD_FORN = %1").arg(code));
        inserts << SqlText::inclui(QStringLiteral("PG_FORN_CNT_CTB"),
                                   {QStringLiteral("CD_EMP"), QStringLiteral("CD_FORN"), QStringLiteral("TP_CNT_CTB"),
                                    QStringLiteral("CD_CTB_CNT"), QStringLiteral("CD_CTB_CNT_RED"),
                                    QStringLiteral("FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT")},
                                   {QStringLiteral("1"), code, QStringLiteral("0"), QStringLiteral("'2.1.01.001'"),
                                    QStringLiteral("2001"), QStringLiteral("0")})
                       .toUpper();
    }
    // As the driver receives them, sent through the driver alone in one transaction.
    for (QStringList *list : {&reads, &deletes, &inserts})
        for (QString &sql : *list)
            sql = benchsuite::driverText(*gConexao, sql);
    QSqlDatabase db = gConexao->database();
    for (auto _ : state) {
        db.transaction();
        QSqlQuery locking(db);
        if (!locking.exec(lock))
            state.SkipWithError(qPrintable(locking.lastError().text()));
        benchmark::DoNotOptimize(benchsuite::driverWalk(db, reread));
        QSqlQuery mark(db);
        const auto begin = [&] { return !savepoints || mark.exec(QStringLiteral("SAVEPOINT bench_stmt")); };
        const auto end = [&] { return !savepoints || mark.exec(QStringLiteral("RELEASE SAVEPOINT bench_stmt")); };
        for (qsizetype i = 0; i < reads.size(); ++i) {
            if (!begin())
                state.SkipWithError("savepoint failed");
            benchmark::DoNotOptimize(benchsuite::driverWalk(db, reads.at(i)));
            QSqlQuery change(db);
            if (!end() || !begin() || !change.exec(deletes.at(i)) || !end() || !begin() || !change.exec(inserts.at(i))
                || !end())
                state.SkipWithError(qPrintable(change.lastError().text()));
        }
        benchmark::DoNotOptimize(benchsuite::driverWalk(db, reread));
        db.commit();
    }
    state.counters["rows"] = double(reads.size());
}

void BM_BareSupplierSave(benchmark::State &state, Backend *backend)
{
    bareSupplierSave(state, backend, false);
}

void BM_BareSupplierSaveInSavepoints(benchmark::State &state, Backend *backend)
{
    bareSupplierSave(state, backend, true);
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});
    qputenv("QUENDRAL_DRIVE_C", (workDir().path() + QStringLiteral("/C")).toLocal8Bit());
    qputenv("QUENDRAL_WINDOWS_DIR", (workDir().path() + QStringLiteral("/windows")).toLocal8Bit());
    QDir().mkpath(workDir().path() + QStringLiteral("/windows"));
    setMessageBoxHandler([](const MessageBoxRequest &request) {
        return request.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
    });
    gBackends[0].connection = benchsuite::openSqliteSuite(workDir(), QStringLiteral("parties.sqlite"), options());
    gBackends[1].connection =
        benchsuite::openPostgresSuite(workDir(), pgSchema(), QStringLiteral("quendral_bench_parties"), options());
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
        benchmark::RegisterBenchmark(("BM_SupplierGridSave" + suffix).c_str(), BM_SupplierGridSave, &backend)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_BareSupplierSave" + suffix).c_str(), BM_BareSupplierSave, &backend)
            ->Unit(benchmark::kMillisecond);
        bench.ratio("supplier_save" + suffix, "BM_SupplierGridSave" + suffix, "BM_BareSupplierSave" + suffix);
        if (backend.kind == QLatin1String("POSTGRESQL"))
            benchmark::RegisterBenchmark(("BM_BareSupplierSaveInSavepoints" + suffix).c_str(), BM_BareSupplierSaveInSavepoints,
                                         &backend)
                ->Unit(benchmark::kMillisecond);
    }
    const int exitCode = bench.run();
    gConexao.reset();
    // The connections go before the application object does.
    for (Backend &backend : gBackends) {
        if (backend.connection)
            backend.connection->close();
        backend.connection.reset();
    }
    benchsuite::dropPostgresSchema(pgSchema());
    return exitCode;
}
