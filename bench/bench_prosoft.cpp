// The Prosoft export at month-end scale: the three passes and their writers over #MOV of a demo
// month of about 150,000 work-table rows (the largest whose passes stay within the 99,999 lines a
// block can number), with the lookups the writers ask read ahead a pass at a time, into a committed
// export file, through the window's road (the statements on a thread of their own, the progress
// bar fed through the click's paint pump) (BM_ProsoftPasses). Set against a bare equivalent in the
// same run (BM_ProsoftBare): a plain fetch of the three pass statements and of the same lookup
// statements, and one buffered write of the same bytes into a committed QSaveFile; on PostgreSQL
// also against BM_ProsoftPsqlCopy, `psql \copy` of the same statements (a plain client that reads
// rows in bulk, where Qt's ODBC walk reads them one at a time) and the same write. BM_ProsoftPerRow
// runs the export as it ran before the lookups were read ahead: one lookup statement a question,
// every statement on the calling thread; the bytes of both roads must be the same. Counters: lines per second, lookup
// statements. On SQLite and, when QUENDRAL_PG_* name a server, on PostgreSQL through an ODBC data
// source set as the README tells users to set theirs. QUENDRAL_BENCH_SCALE=small runs a month of
// 3,000 rows.
#include "bench_main.h"
#include "common/connection.h"
#include "common/globals.h"
#include "export/export_dispatch.h"
#include "export/search_statement.h"
#include "export/temporary_search.h"
#include "layouts/prosoft_driver.h"
#include "layouts/prosoft_lookups.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_dialect.h"
#include "platform/files/export_file.h"
#include "platform/system/paths.h"
#include "platform/text/regional.h"
#include "platform/core/message_box.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"

#include "bench_progress.h"
#include "bench_psql_copy.h"
#include "bench_suite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

bool smallScale()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

const QString kFile = QStringLiteral("C:\\ExportacaoContabil\\CTBLCTOS_bench.txt");

// The database form of the lookups without reading ahead: one statement a question.
class PerRowLookups final : public Prosoft::Lookups {
public:
    QString linkedAccount(bool debito, qint64 filial, qint64 codVincAnt) override
    {
        return mDatabase.linkedAccount(debito, filial, codVincAnt);
    }
    Prosoft::InvoiceParty invoice(int movimento, qint64 filial, const QString &numero, const QDate &data) override
    {
        return mDatabase.invoice(movimento, filial, numero, data);
    }
    Prosoft::TitleData title(qint64 filial, const QString &nrTit) override { return mDatabase.title(filial, nrTit); }
    qint64 statements() const { return mDatabase.statements().size(); }

private:
    Prosoft::DatabaseLookups mDatabase;
};

struct Month {
    QString name;       // the back end: Sqlite or Postgres
    bool pg = false;
    QString sqliteFile; // SQLite: the suite's file
    QString schema;     // PostgreSQL: the month's schema
    bool built = false; // the month generated and the bytes of both roads recorded
    bool ready = false;
    qint64 movRows = 0;
    LayoutRun run;
    QStringList passSql;
    QStringList lookupSql;
    QByteArray bytes;
    qint64 lines = 0;
    qint64 perRowLookups = 0;
    bool sameBytes = false;
};

std::vector<std::unique_ptr<Month>> &months()
{
    static std::vector<std::unique_ptr<Month>> list;
    return list;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString kDsn = QStringLiteral("QuendralBenchProsoft");

// The window's temporary search of the month: every branch and kind of company 1.
SearchSelection monthSelection()
{
    SearchSelection selection;
    selection.filiais = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (qint32 k = 1; k <= 28; ++k)
        selection.movimentos << k;
    selection.dataInicialLiteral = QStringLiteral("'2026-03-01'");
    selection.dataFinalLiteral = QStringLiteral("'2026-03-31'");
    return selection;
}

// #MOV filled by the window's temporary search on the program's connection to `m`'s database (a
// temporary table lives on its connection: opening another back end's connection drops it). On
// its first use the month is generated and one export of each road records the bytes and the
// statements the bare equivalent repeats.
bool useMonth(Month &m)
{
    static Month *current = nullptr;
    if (current == &m && gConexao && gConexao->isOpen())
        return m.ready;
    current = nullptr;
    if (gConexao)
        gConexao->close();
    const QString windows = folder().path() + QStringLiteral("/windows-") + m.name;
    QDir().mkpath(windows);
    if (!benchsuite::openProgramConnection(windows, m.pg, m.sqliteFile, kDsn, QStringLiteral("UseDeclareFetch=1\nFetch=4096\nUnknownsAsLongVarchar=0\n"))) {
        std::fprintf(stderr, "bench_prosoft: the %s suite did not open\n", qPrintable(m.name));
        return false;
    }
    if (m.pg)
        gConexao->execute(QStringLiteral("SET search_path TO %1, public").arg(m.schema));
    gCdEmp = 1;
    gConexao->setCommandTimeout(0);
    if (!m.built)
        gConexao->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                          {qint32(1), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), QDate(2026, 3, 1), QDate(2026, 3, 31)});
    Recordset rs;
    preencheTabelaMov(rs, monthSelection(), QString());
    m.movRows = rs.recordCount();
    current = &m;
    if (m.built)
        return m.ready;
    m.built = true;
    m.run.caminho = kFile;
    m.run.contaReduzida = true;
    static QStringList datas, filiais;
    m.run.datasExportadas = &datas;
    m.run.filiaisExportadas = &filiais;
    m.passSql = {Prosoft::pass1Sql(QString()), Prosoft::pass2Sql(QString()), Prosoft::pass3Sql(QString())};
    // The file of each road: one lookup statement a question, and the lookups read ahead.
    const auto exportBytes = [&](Prosoft::Lookups &lookups, Prosoft::PassLines &lines) {
        ExportFile out(kFile);
        if (!out.open())
            return QByteArray();
        lines = Prosoft::writePasses(out, m.run, lookups);
        if (!out.commit())
            return QByteArray();
        QFile written(Paths::localPath(kFile));
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };
    Prosoft::PassLines lines;
    PerRowLookups perRow;
    const QByteArray perRowBytes = exportBytes(perRow, lines);
    Prosoft::DatabaseLookups readAhead;
    m.bytes = exportBytes(readAhead, lines);
    m.lines = lines.lancamentos + lines.pagamentos + lines.recebimentos;
    m.lookupSql = readAhead.statements();
    m.perRowLookups = perRow.statements();
    m.sameBytes = !m.bytes.isEmpty() && m.bytes == perRowBytes;
    std::fprintf(stderr,
                 "bench_prosoft: %s: #MOV %lld rows; lines %d + %d + %d; %lld lookup statements read ahead, %lld one a"
                 " question; the same bytes: %s\n",
                 qPrintable(m.name), m.movRows, lines.lancamentos, lines.pagamentos, lines.recebimentos,
                 qint64(m.lookupSql.size()), m.perRowLookups, m.sameBytes ? "yes" : "no");
    m.ready = true;
    return true;
}

DemoOptions monthOptions()
{
    DemoOptions options = DemoOptions::forTests();
    options.workRows = smallScale() ? 3000 : 150000;
    return options;
}

void addSqlite()
{
    // Built through a connection of its own, which is closed again.
    const std::unique_ptr<DbConnection> built =
        benchsuite::openSqliteSuite(folder(), QStringLiteral("suite.sqlite"), monthOptions());
    if (!built)
        return;
    auto m = std::make_unique<Month>();
    m->name = QStringLiteral("Sqlite");
    m->sqliteFile = built->target().database;
    months().push_back(std::move(m));
}

void addPostgres()
{
    if (!benchsuite::postgresNamed())
        return;
    auto m = std::make_unique<Month>();
    m->name = QStringLiteral("Postgres");
    m->pg = true;
    m->schema = QStringLiteral("quendral_bench_prosoft_%1").arg(QCoreApplication::applicationPid());
    // Built through a connection of its own, which is closed again.
    if (!benchsuite::openPostgresSuite(folder(), m->schema, kDsn, monthOptions(),
                                       QStringLiteral("UseDeclareFetch=1\nFetch=4096\nUnknownsAsLongVarchar=0\n")))
        return;
    months().push_back(std::move(m));
}

void counters(benchmark::State &state, const Month &m, qint64 lookups)
{
    state.counters["lines"] = double(m.lines);
    state.counters["mov_rows"] = double(m.movRows);
    state.counters["lookups"] = double(lookups);
    state.counters["lines_per_s"] = benchmark::Counter(double(m.lines), benchmark::Counter::kIsIterationInvariantRate);
}

// The export as the window runs it: the three passes, their writers and lookups, the file
// committed; with `perRow`, one lookup statement a question. The file must hold the bytes of the
// single statements.
void runExport(benchmark::State &state, Month &m, bool perRow)
{
    if (!useMonth(m)) {
        state.SkipWithError("no month");
        return;
    }
    if (!m.sameBytes) {
        state.SkipWithError("the lookups read ahead wrote other bytes than one statement a question");
        return;
    }
    qint64 statements = 0;
    for (auto _ : state) {
        ExportFile file(kFile);
        file.open();
        m.run.progress = benchprogress::windowProgress();
        // The export's statements aside, as the export runs them; one a question, on this
        // thread, as they ran before.
        std::optional<StatementsAside> aside;
        if (!perRow)
            aside.emplace(gConexao.get());
        if (perRow) {
            PerRowLookups lookups;
            Prosoft::writePasses(file, m.run, lookups);
            statements = lookups.statements();
        } else {
            Prosoft::DatabaseLookups lookups;
            Prosoft::writePasses(file, m.run, lookups);
            statements = lookups.statements().size();
        }
        if (!file.commit())
            state.SkipWithError("not written");
    }
    QFile written(Paths::localPath(kFile));
    if (!written.open(QIODevice::ReadOnly) || written.readAll() != m.bytes)
        state.SkipWithError("other bytes written");
    counters(state, m, statements);
}

void BM_ProsoftPasses(benchmark::State &state, Month *m)
{
    runExport(state, *m, false);
}

void BM_ProsoftPerRow(benchmark::State &state, Month *m)
{
    runExport(state, *m, true);
}

// The bare equivalent: the same statements walked through the driver (every value read), the same
// bytes written at once.
void BM_ProsoftBare(benchmark::State &state, Month *month)
{
    Month &m = *month;
    if (!useMonth(m)) {
        state.SkipWithError("no month");
        return;
    }
    const QString path = Paths::localPath(kFile) + QStringLiteral(".copy");
    // The statements as the driver receives them, each walked through the driver alone.
    QStringList texts;
    for (const QStringList *list : {&m.passSql, &m.lookupSql})
        for (const QString &sql : *list)
            texts << benchsuite::driverText(*gConexao, sql);
    const QSqlDatabase db = gConexao->database();
    for (auto _ : state) {
        qint64 rows = 0;
        for (const QString &sql : std::as_const(texts))
            rows += benchsuite::driverWalk(db, sql);
        benchmark::DoNotOptimize(rows);
        QSaveFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(m.bytes);
        out.commit();
    }
    counters(state, m, m.lookupSql.size());
}

// The bare equivalent on PostgreSQL through a plain client: `psql \copy` of the same pass and
// lookup statements as the driver receives them, in turn on one psql session (its own #MOV filled
// first by the temporary search's statements, outside the timing; the time is psql's for the
// copies), then the same bytes in one committed QSaveFile write, timed here.
void BM_ProsoftPsqlCopy(benchmark::State &state, Month *month)
{
    Month &m = *month;
    if (!useMonth(m)) {
        state.SkipWithError("no month");
        return;
    }
    QStringList setup, texts;
    for (const QString &sql : {criaTabelaMovSql(), copiaMovSql(monthSelection(), QString())})
        for (const SqlStatement &statement : rewriteSql(sql, gConexao->dialect()))
            setup << statement.text;
    for (const QStringList *list : {&m.passSql, &m.lookupSql})
        for (const QString &sql : *list)
            texts << benchsuite::driverText(*gConexao, sql);
    const QString path = Paths::localPath(kFile) + QStringLiteral(".copy");
    for (auto _ : state) {
        const double copies = benchsuite::psqlCopiesMs(setup, texts, m.schema);
        if (copies < 0) {
            state.SkipWithError("psql \\copy failed");
            return;
        }
        QElapsedTimer write;
        write.start();
        QSaveFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(m.bytes);
        out.commit();
        state.SetIterationTime((copies + double(write.nsecsElapsed()) / 1e6) / 1000.0);
        state.counters["copy_ms"] = copies;
    }
    counters(state, m, m.lookupSql.size());
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});
    qputenv("QUENDRAL_DRIVE_C", (folder().path() + QStringLiteral("/C")).toLocal8Bit());
    QDir().mkpath(Paths::localPath(exportFolder()));
    setMessageBoxHandler([](const MessageBoxRequest &) { return MessageBoxAnswer::Ok; });
    addSqlite();
    addPostgres();
    for (const auto &month : months()) {
        const auto name = [&](const char *base) { return (QString::fromLatin1(base) + QLatin1Char('/') + month->name).toStdString(); };
        for (const auto &[base, function] : {std::pair{"BM_ProsoftPasses", &BM_ProsoftPasses},
                                             std::pair{"BM_ProsoftPerRow", &BM_ProsoftPerRow},
                                             std::pair{"BM_ProsoftBare", &BM_ProsoftBare}})
            benchmark::RegisterBenchmark(name(base).c_str(), function, month.get())
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        bench.ratio(name("passes_x_bare"), name("BM_ProsoftPasses"), name("BM_ProsoftBare"));
        if (month->pg) {
            benchmark::RegisterBenchmark(name("BM_ProsoftPsqlCopy").c_str(), BM_ProsoftPsqlCopy, month.get())
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
            bench.ratio(name("passes_x_psql_copy"), name("BM_ProsoftPasses"), name("BM_ProsoftPsqlCopy"));
        }
        bench.ratio(name("per_row_x_passes"), name("BM_ProsoftPerRow"), name("BM_ProsoftPasses"));
    }
    const int exitCode = bench.run();
    // The connection goes before the application and its SQL drivers.
    if (gConexao)
        gConexao->close();
    gConexao.reset();
    for (const auto &month : months())
        if (month->pg)
            benchsuite::dropPostgresSchema(month->schema);
    return exitCode;
}
