// The export writers at month-end scale: the Zembravel file of a 300,000-row review grid (entry
// rows without apportionment, so no share statement runs; a day-subtotal row every 50 rows), read
// through the window's grid model (FlexGridCells) and through a plain row table
// (ReviewTableCells), and the simplified file of 300,000 procedure rows. Each is set against
// writing the same bytes with one buffered write into the same kind of file, a committed QSaveFile
// (BM_*OneWrite): the ratio is the writers' own cost. BM_*OnePlainWrite writes the bytes into a
// plain QFile (no sync to disk), for information. Counters: lines per second.
// QUENDRAL_BENCH_SCALE=small runs 3,000 rows; QUENDRAL_BENCH_OUTPUT=<folder> keeps the written
// files there, to compare two versions of the writers byte for byte.
//
// The export as the window runs it (BM_ZembravelExportFromSearch/<back end>): a generated demo
// month (300,000 work rows, its apportioned payables and bank movements included) on SQLite and,
// when QUENDRAL_PG_* name a server, on PostgreSQL through an ODBC data source set as the README
// says; the window's search of one group (GRUPO SUL) through AbreRecordset into the review grid
// (BM_WindowSearch, the yardstick of the same run), then the Zembravel file from that grid with
// every share statement run through the program's own share reader on the same connection
// (gConexao, opened from VELMO2.INI as the program opens it), the shares of all apportioned rows
// read together as the window reads them; BM_ZembravelExportOneByOne the same file with each
// apportioned row's own share statement run as the writer comes to it. BM_ZembravelBareEquivalent
// runs the export's share statements straight through the driver (on PostgreSQL a libpq session,
// the road of the export's bulk reads; every value read) and writes the file's bytes in one
// durable write. Counters: the share statements run (and, one by one, their mean time). Ratios of
// medians: the export against the search, against the one-by-one road and against the bare side.
#include "bench_main.h"
#include "bench_grid_model.h"
#include "bench_progress.h"
#include "bench_suite.h"
#include "export/review_grid.h"
#include "export/search_statement.h"
#include "export/simplified_writer.h"
#include "export/zembravel_writer.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_dialect.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"
#include "platform/system/paths.h"
#include "platform/text/win1252.h"
#include "platform/ui/flex_grid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <vector>

namespace {

bool smallScale()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

int monthRows()
{
    return smallScale() ? 3000 : 300000;
}

// A drive C of the benchmark's own, holding the export folder.
QString driveC()
{
    static QTemporaryDir dir;
    static const bool once = [] {
        qputenv("QUENDRAL_DRIVE_C", dir.path().toLocal8Bit());
        QDir().mkpath(Paths::localPath(exportFolder()));
        return true;
    }();
    Q_UNUSED(once);
    return dir.path();
}

const QString kZembravel = QStringLiteral("C:\\ExportacaoContabil\\ZembravelBench.txt");
const QString kSimplified = QStringLiteral("C:\\ExportacaoContabil\\Mov_bench.txt");

QList<ReviewRow> reviewRows(int count)
{
    QList<ReviewRow> rows;
    rows.reserve(count + count / 50);
    const RegionalSettings br = RegionalSettings::brazilian();
    for (int i = 0; i < count; ++i) {
        ReviewRow r;
        QStringList &c = r.cells;
        c.reserve(ReviewCol::Count);
        const int day = i * 28 / count + 1;
        c << QStringLiteral("%1").arg(i % 40 + 1, 3, 10, QLatin1Char('0')) << (i % 2 ? QStringLiteral("D") : QStringLiteral("C"))
          << QStringLiteral("VENDA A VISTA CARTAO") << QStringLiteral("%1/03/2026").arg(day, 2, 10, QLatin1Char('0'))
          << QStringLiteral("1.1.01.02.%1").arg(i % 500, 4, 10, QLatin1Char('0')) << QString::number(10000 + i % 900)
          << QStringLiteral("VLR REF VENDA CARTÃO CRÉDITO LOJA %1 NF %2/2026").arg(i % 40).arg(100000 + i)
          << RegionalFormat::groupedTwoDecimals(Money::fromCents(123450 + i * 325), br) << QString::number(500000 + i / 2)
          << QStringLiteral("VENDAS CARTAO") << QStringLiteral("P_EXP_CTB_VENDA_CARTAO") << QString::number(i % 90)
          << QStringLiteral("3.01.%1").arg(i % 60) << QStringLiteral("CENTRO DE CUSTO LOJA")
          << (i % 3 ? QStringLiteral("617,25") : QString()) << QString::number(i % 40 + 1) << QString::number(i % 12)
          << QStringLiteral("1") << QStringLiteral("1") << QStringLiteral("NF%1").arg(100000 + i) << QStringLiteral("0")
          << (i % 5 ? QString() : QStringLiteral("DP%1").arg(i)) << QStringLiteral("2026") << QStringLiteral("0")
          << QStringLiteral("Não") << QStringLiteral("01/04/2026") << QString::number(1000 + i % 50)
          << QString::number(i % 28 + 1) << QString::number(i) << QString::number(i % 3) << QStringLiteral("0");
        r.creditHighlight = c[1] == QLatin1String("C");
        rows << r;
        if (i % 50 == 49) {
            ReviewRow s;
            s.kind = ReviewRowKind::DaySubtotal;
            s.cells = QStringList(ReviewCol::Count, QString());
            s.cells[6] = QStringLiteral(" Valor total do dia: ") + c[3];
            s.cells[7] = QStringLiteral("1.000,00");
            rows << s;
        }
    }
    return rows;
}

const QList<ReviewRow> &month()
{
    static const QList<ReviewRow> rows = reviewRows(monthRows());
    return rows;
}

FlexGridModel &monthGrid()
{
    static const std::unique_ptr<FlexGridModel> grid = benchgrid::gridModelOf(month());
    return *grid;
}

std::optional<QList<ZembravelShare>> noShares(const BoundStatement &) { return QList<ZembravelShare>(); }

ZembravelOptions zembravelOptions()
{
    ZembravelOptions o;
    o.caminho = kZembravel;
    o.dataFinal = QStringLiteral("31/03/2026");
    o.contaReduzida = true;
    o.regional = RegionalSettings::brazilian();
    return o;
}

qint64 runZembravel(const ReviewGridCells &cells)
{
    ExportedItems items;
    const ZembravelOutcome out =
        writeZembravelFile(cells, zembravelOptions(), items, benchprogress::windowProgress(), noShares);
    return out.written ? out.lines : -1;
}

void BM_ZembravelFromGrid(benchmark::State &state)
{
    driveC();
    const FlexGridCells cells(monthGrid());
    qint64 lines = 0;
    for (auto _ : state)
        lines = runZembravel(cells);
    state.counters["lines"] = double(lines);
    state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ZembravelFromTable(benchmark::State &state)
{
    driveC();
    const ReviewTableCells cells(month());
    qint64 lines = 0;
    for (auto _ : state)
        lines = runZembravel(cells);
    state.counters["lines"] = double(lines);
    state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
}

// The same bytes with one buffered write into the same kind of file as the writers': a QSaveFile
// committed (written to a temporary file, synced to disk, renamed over the old one), so the file
// appears whole or not at all. This is the baseline of the writers' ratio.
void oneDurableWrite(benchmark::State &state, const QString &windowsPath, const QByteArray &bytes)
{
    const QString path = Paths::localPath(windowsPath) + QStringLiteral(".copy");
    for (auto _ : state) {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            state.SkipWithError("write failed");
    }
    state.counters["bytes"] = double(bytes.size());
}

// The same bytes with one plain buffered write (no sync, no rename): what the bytes alone cost,
// shown for information.
void onePlainWrite(benchmark::State &state, const QString &windowsPath, const QByteArray &bytes)
{
    const QString path = Paths::localPath(windowsPath) + QStringLiteral(".plain");
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            state.SkipWithError("write failed");
        f.close();
    }
    state.counters["bytes"] = double(bytes.size());
}

QByteArray fileBytes(const QString &windowsPath)
{
    QFile f(Paths::localPath(windowsPath));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The write path alone: the bytes of the Zembravel file appended line by line through the
// writers' export file (Windows-1252 encoding, buffering, QSaveFile and its commit).
void BM_ZembravelSameBytesThroughExportFile(benchmark::State &state)
{
    driveC();
    runZembravel(ReviewTableCells(month()));
    const QStringList lines = Win1252::decode(fileBytes(kZembravel)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (auto _ : state) {
        ExportFile file(kZembravel);
        if (!file.open())
            state.SkipWithError("open failed");
        for (const QString &line : lines) {
            file.append(line);
            file.endLine();
        }
        if (!file.commit())
            state.SkipWithError("commit failed");
    }
    state.counters["lines"] = double(lines.size());
}

void BM_ZembravelOneWrite(benchmark::State &state)
{
    driveC();
    runZembravel(ReviewTableCells(month()));
    oneDurableWrite(state, kZembravel, fileBytes(kZembravel));
}

void BM_ZembravelOnePlainWrite(benchmark::State &state)
{
    driveC();
    runZembravel(ReviewTableCells(month()));
    onePlainWrite(state, kZembravel, fileBytes(kZembravel));
}

// Procedure rows as the suite's procedure returns them, in recordsets of one kind and branch.
const std::vector<std::unique_ptr<Recordset>> &procedureRows()
{
    static const std::vector<std::unique_ptr<Recordset>> sets = [] {
        std::vector<std::unique_ptr<Recordset>> out;
        const QList<DbColumn> columns{{"Dt_Mov", DbType::Date},
                                      {"COD_CONTA_DEBITO", DbType::Integer},
                                      {"COD_CONTA_CREDITO", DbType::Integer},
                                      {"Valor", DbType::Decimal},
                                      {"COD_HISTORICO", DbType::Integer},
                                      {"COMPLEMENTO_HISTORICO", DbType::Text},
                                      {"INICIA_LOTE", DbType::Integer},
                                      {"CODIGO_FILIAL", DbType::Integer},
                                      {"CENTRO_DE_CUSTO_DEBITO", DbType::Integer},
                                      {"CENTRO_DE_CUSTO_CREDITO", DbType::Integer}};
        const int total = monthRows();
        const int perSet = 10000;
        for (int start = 0; start < total; start += perSet) {
            RecordsetValues values;
            for (int i = start; i < std::min(total, start + perSet); ++i) {
                values.push(QVariant(QDate(2026, 3, i * 28 / total + 1)));
                values.push(QVariant(qint64(1000 + i % 900)));
                values.push(QVariant(qint64(2000 + i % 700)));
                values.push(QVariant(Money::fromCents(123450 + i * 325).toInvariantText()));
                values.push(QVariant(qint64(i % 30)));
                values.push(QVariant(QStringLiteral("VENDA CARTÃO LOJA %1 NF %2").arg(i % 40).arg(100000 + i)));
                values.push(QVariant(qint64(i % 50 == 0)));
                values.push(QVariant(qint64(i % 40 + 1)));
                values.push(QVariant(qint64(i % 60)));
                values.push(QVariant(qint64(0)));
            }
            out.push_back(std::make_unique<Recordset>(columns, std::move(values)));
        }
        return out;
    }();
    return sets;
}

qint64 runSimplified()
{
    ExportFile file(kSimplified);
    if (!file.open())
        return -1;
    const RegionalSettings br = RegionalSettings::brazilian();
    // ProgressBar1 as the writer moves it: to 0 of the rows plus 1 for each call, then row by row.
    const auto progress = benchprogress::windowProgress();
    progress(0, 0);
    for (const auto &rs : procedureRows()) {
        const int rows = rs->recordCount();
        progress(0, rows + 1);
        appendSimplifiedLines(file, *rs, br, [&](int written) { progress(written, rows + 1); });
    }
    progress(0, 0);
    const qint64 lines = file.lines();
    return file.commit() ? lines : -1;
}

void BM_SimplifiedLines(benchmark::State &state)
{
    driveC();
    procedureRows();
    qint64 lines = 0;
    for (auto _ : state)
        lines = runSimplified();
    state.counters["lines"] = double(lines);
    state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SimplifiedOneWrite(benchmark::State &state)
{
    driveC();
    runSimplified();
    oneDurableWrite(state, kSimplified, fileBytes(kSimplified));
}

void BM_SimplifiedOnePlainWrite(benchmark::State &state)
{
    driveC();
    runSimplified();
    onePlainWrite(state, kSimplified, fileBytes(kSimplified));
}

// ---- the export from the window's search of a generated month ----------------------------------

struct SuiteMonth {
    QString name;
    bool pg = false;
    QString folder;                       // VELMO2.INI and the data source of the month's connection
    QString sqliteFile;                   // SQLite: the database file
    QString search;                       // the window's statement, as the program writes it
    Recordset recordset;                  // the window's recordset of the last search
    std::unique_ptr<FlexGridModel> grid;  // the review grid of the last search
    QStringList statements;               // the share statements of the last export, in order
    qint64 workRows = 0;
};

std::vector<std::unique_ptr<SuiteMonth>> &months()
{
    static std::vector<std::unique_ptr<SuiteMonth>> list;
    return list;
}

QString pgSchema();

// The program's main connection (gConexao) opened on the month's database the way the program
// opens it, unless it is open there already.
bool useMonth(SuiteMonth &m)
{
    static SuiteMonth *current = nullptr;
    if (current == &m && gConexao && gConexao->isOpen())
        return true;
    if (current) {
        current->grid.reset();
        current->recordset.close();
        current = nullptr;
    }
    if (gConexao)
        gConexao->close();
    const QString folder = m.folder + QLatin1Char('/') + m.name;
    QDir().mkpath(folder);
    if (!benchsuite::openProgramConnection(folder, m.pg, m.sqliteFile, QStringLiteral("QuendralBenchWriters"),
                                           QStringLiteral("UseDeclareFetch=1\nFetch=4096\nUnknownsAsLongVarchar=0\n")))
        return false;
    if (m.pg)
        gConexao->execute(QStringLiteral("SET search_path TO %1, public").arg(pgSchema()));
    driveC();
    current = &m;
    return true;
}

// The generated month's size: QUENDRAL_BENCH_MONTH_ROWS when set (to measure how the export grows
// with the month), else the scale's.
DemoOptions monthOptions()
{
    DemoOptions o = DemoOptions::forTests();
    const int rows = qEnvironmentVariableIntValue("QUENDRAL_BENCH_MONTH_ROWS");
    o.workRows = rows > 0 ? rows : monthRows();
    return o;
}

// The month generated for every branch of company 1, and the window's search of the group with
// the most rows.
bool prepareMonth(SuiteMonth &m)
{
    if (!useMonth(m))
        return false;
    gConexao->setCommandTimeout(0);
    gConexao->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                      {qint32(1), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), QDate(2026, 3, 1), QDate(2026, 3, 31)});
    m.workRows = gConexao->openRecordset(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")).value(0).toLongLong();
    m.search = benchsuite::groupSearchStatement(*gConexao, QStringLiteral("GRUPO SUL"), QStringLiteral("'2026-03-01'"),
                                                QStringLiteral("'2026-03-31'"));
    return !m.search.isEmpty();
}

void addSqliteMonth(const QString &folder)
{
    const QString file = folder + QStringLiteral("/bench-writers-suite.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-writers-build"));
        db.setDatabaseName(file);
        QString error;
        const bool built = db.open() && createSuiteDatabase(db, monthOptions(), &error);
        db.close();
        if (!built) {
            std::fprintf(stderr, "bench_writers: SQLite suite not built: %s\n", qPrintable(error));
            return;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-writers-build"));
    auto m = std::make_unique<SuiteMonth>();
    m->name = QStringLiteral("Sqlite");
    m->folder = folder;
    m->sqliteFile = file;
    if (prepareMonth(*m))
        months().push_back(std::move(m));
}

QString pgSchema()
{
    return QStringLiteral("quendral_bench_writers_%1").arg(QCoreApplication::applicationPid());
}

void onPostgres(const std::function<void(QSqlQuery &)> &work)
{
    benchsuite::withPostgres(QStringLiteral("bench-writers-pg"), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("SET client_min_messages TO warning"));
        query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pgSchema()));
        work(query);
    });
}

void addPostgresMonth(const QString &folder)
{
    if (qEnvironmentVariableIsEmpty("QUENDRAL_PG_HOST"))
        return;
    bool built = false;
    onPostgres([&](QSqlQuery &query) {
        QString error;
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench-writers-pg"));
        built = query.exec(QStringLiteral("CREATE SCHEMA %1").arg(pgSchema()))
                && query.exec(QStringLiteral("SET search_path TO %1").arg(pgSchema())) && createSuiteDatabase(db, monthOptions(), &error);
        if (!built)
            std::fprintf(stderr, "bench_writers: PostgreSQL suite not built: %s\n", qPrintable(error));
    });
    if (!built)
        return;
    // Reached through a data source of the benchmark's own, holding the password, set as the
    // README tells users to set theirs (the month fetched in blocks).
    auto m = std::make_unique<SuiteMonth>();
    m->name = QStringLiteral("Postgres");
    m->pg = true;
    m->folder = folder;
    try {
        if (prepareMonth(*m))
            months().push_back(std::move(m));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_writers: PostgreSQL not opened: %s\n", e.what());
    }
}

// The window's search: the recordset opened through AbreRecordset and the review grid filled from
// it, both kept as the window keeps them.
void BM_WindowSearch(benchmark::State &state, SuiteMonth *m)
{
    if (!useMonth(*m)) {
        state.SkipWithError("no connection");
        return;
    }
    qint64 rows = 0;
    for (auto _ : state) {
        m->grid.reset();
        m->recordset.close();
        auto grid = std::make_unique<FlexGridModel>();
        if (!benchsuite::windowSearch(m->search, m->recordset, *grid))
            state.SkipWithError("the search found nothing");
        rows = m->recordset.recordCount();
        m->grid = std::move(grid);
    }
    state.counters["rows"] = double(rows);
    state.counters["work_rows"] = double(m->workRows);
}

// The Zembravel export from that grid as the window runs it: the shares of every apportioned row
// read together through the program's own reader. Counter: the share statements it runs.
void BM_ZembravelExportFromSearch(benchmark::State &state, SuiteMonth *m)
{
    if (!m->grid || !useMonth(*m)) {
        state.SkipWithError("no search");
        return;
    }
    qint64 lines = 0;
    for (auto _ : state) {
        ExportedItems items;
        ZembravelOptions options = zembravelOptions();
        options.semAvisoContaZerada = true;   // the demo's accounts without a reduced number ask nothing
        const ZembravelOutcome out =
            writeZembravelFile(FlexGridCells(*m->grid), options, items, benchprogress::windowProgress());
        if (!out.written)
            state.SkipWithError("export failed");
        lines = out.lines;
    }
    const FlexGridCells cells(*m->grid);
    const QList<int> apportioned = zembravelApportionedRows(cells, false);
    m->statements = zembravelShareStatementsOfRows(cells, apportioned);
    // The read of the shares alone, once more after the clock.
    QElapsedTimer clock;
    clock.start();
    {
        BulkReads bulk(gConexao.get());
        benchmark::DoNotOptimize(readZembravelSharesOfRows(cells, apportioned));
    }
    state.counters["shares_read_ms"] = double(clock.nsecsElapsed()) / 1e6;
    state.counters["apportioned_rows"] = double(apportioned.size());
    state.counters["lines"] = double(lines);
    state.counters["statements"] = double(m->statements.size());
}

// The same export with each apportioned row's own share statement run when the writer comes to
// it (the road the export took before its shares were read together). Counters: the statements
// run and their mean time.
void BM_ZembravelExportOneByOne(benchmark::State &state, SuiteMonth *m)
{
    if (!m->grid || !useMonth(*m)) {
        state.SkipWithError("no search");
        return;
    }
    qint64 lines = 0;
    int statements = 0;
    double statementMs = 0;
    for (auto _ : state) {
        statements = 0;
        statementMs = 0;
        const ZembravelShareReader reader = [&](const BoundStatement &statement) {
            ++statements;
            QElapsedTimer clock;
            clock.start();
            std::optional<QList<ZembravelShare>> shares = readZembravelShares(statement);
            statementMs += double(clock.nsecsElapsed()) / 1e6;
            return shares;
        };
        ExportedItems items;
        ZembravelOptions options = zembravelOptions();
        options.semAvisoContaZerada = true;
        const ZembravelOutcome out =
            writeZembravelFile(FlexGridCells(*m->grid), options, items, benchprogress::windowProgress(), reader);
        if (!out.written)
            state.SkipWithError("export failed");
        lines = out.lines;
    }
    state.counters["lines"] = double(lines);
    state.counters["statements"] = double(statements);
    state.counters["ms_per_statement"] = statements == 0 ? 0.0 : statementMs / double(statements);
}

// Reads a statement's rows to their end, every value read; false when it failed.
bool walkRows(QSqlQuery &query)
{
    const int columns = query.record().count();
    while (query.next())
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(query.value(i));
    return query.lastError().type() == QSqlError::NoError;
}

// The bare equivalent: the export's own share statements (those that read the shares of all its
// apportioned rows together) sent through the driver alone (SQLite: a query; PostgreSQL: a libpq
// session, as the export's bulk reads send them), every value read, and the file's bytes in one
// durable write. The bytes come from one run of the export over the same grid before the clock,
// so the bare side depends on no file another benchmark left.
// A libpq session of the environment's server with the program connection's search path: the
// road of the export's share statements on PostgreSQL (its bulk reads' second session).
struct PlainSession {
    PGconn *connection = nullptr;
    ~PlainSession()
    {
        if (connection)
            PQfinish(connection);
    }
    bool open(const QString &searchPath)
    {
        const QByteArray host = qgetenv("QUENDRAL_PG_HOST"), port = qgetenv("QUENDRAL_PG_PORT"),
                         user = qgetenv("QUENDRAL_PG_USER"), password = qgetenv("QUENDRAL_PG_PASSWORD"),
                         database = qgetenv("QUENDRAL_PG_DATABASE"), path = searchPath.toUtf8();
        const char *keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char *values[] = {host.constData(), port.constData(), user.constData(), password.constData(),
                                database.constData(), nullptr};
        connection = PQconnectdbParams(keys, values, 0);
        if (PQstatus(connection) != CONNECTION_OK)
            return false;
        const char *parameters[] = {path.constData()};
        PGresult *set = PQexecParams(connection, "SELECT set_config('search_path', $1, false)", 1, nullptr, parameters,
                                     nullptr, nullptr, 0);
        const bool ok = PQresultStatus(set) == PGRES_TUPLES_OK;
        PQclear(set);
        return ok;
    }
    // Every value of a result read; false when the statement failed.
    static bool walk(PGresult *result)
    {
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
        for (int r = 0; ok && r < PQntuples(result); ++r)
            for (int c = 0; c < PQnfields(result); ++c)
                benchmark::DoNotOptimize(PQgetvalue(result, r, c));
        PQclear(result);
        return ok;
    }
};

void BM_ZembravelBareEquivalent(benchmark::State &state, SuiteMonth *m)
{
    driveC();
    if (!m->grid || !useMonth(*m)) {
        state.SkipWithError("no search");
        return;
    }
    // The statements and the bytes of one run of the export over the same grid.
    {
        ExportedItems items;
        ZembravelOptions options = zembravelOptions();
        options.semAvisoContaZerada = true;
        if (!writeZembravelFile(FlexGridCells(*m->grid), options, items).written) {
            state.SkipWithError("export failed");
            return;
        }
    }
    const FlexGridCells cells(*m->grid);
    const QStringList statements = zembravelShareStatementsOfRows(cells, zembravelApportionedRows(cells, false));
    const QByteArray bytes = fileBytes(kZembravel);
    QSqlDatabase db = gConexao->database();
    const bool pg = gConexao->dialect() == SqlDialect::PostgreSql;
    // Each statement as the driver receives it.
    QStringList sent;
    for (const QString &statement : statements)
        sent << benchsuite::driverText(*gConexao, statement);
    PlainSession plain;
    if (pg && !plain.open(gConexao->openRecordset(QStringLiteral("SHOW search_path")).value(0).toString())) {
        state.SkipWithError("no libpq session");
        return;
    }
    const QString path = Paths::localPath(kZembravel) + QStringLiteral(".bare");
    for (auto _ : state) {
        for (const QString &statement : std::as_const(sent)) {
            bool ok = false;
            if (pg) {
                ok = PlainSession::walk(PQexec(plain.connection, statement.toUtf8().constData()));
            } else {
                QSqlQuery query(db);
                query.setForwardOnly(true);
                query.setNumericalPrecisionPolicy(QSql::HighPrecision);
                ok = query.exec(statement) && walkRows(query);
            }
            if (!ok) {
                state.SkipWithError("a share statement failed");
                return;
            }
        }
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            state.SkipWithError("write failed");
    }
    state.counters["statements"] = double(sent.size());
}

void registerMonthBenchmarks(benchsuite::BenchMain &bench)
{
    static QTemporaryDir folder;
    addSqliteMonth(folder.path());
    addPostgresMonth(folder.path());
    for (const auto &m : months()) {
        SuiteMonth *month = m.get();
        const auto name = [&](const char *base) { return QStringLiteral("%1/%2").arg(QLatin1String(base), m->name).toStdString(); };
        benchmark::RegisterBenchmark(name("BM_WindowSearch").c_str(), BM_WindowSearch, month)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(name("BM_ZembravelExportFromSearch").c_str(), BM_ZembravelExportFromSearch, month)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(name("BM_ZembravelExportOneByOne").c_str(), BM_ZembravelExportOneByOne, month)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(name("BM_ZembravelBareEquivalent").c_str(), BM_ZembravelBareEquivalent, month)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        bench.ratio(name("export_x_search"), name("BM_ZembravelExportFromSearch"), name("BM_WindowSearch"));
        bench.ratio(name("one_by_one_x_search"), name("BM_ZembravelExportOneByOne"), name("BM_WindowSearch"));
        bench.ratio(name("export_x_one_by_one"), name("BM_ZembravelExportFromSearch"), name("BM_ZembravelExportOneByOne"));
        bench.ratio(name("export_x_bare"), name("BM_ZembravelExportFromSearch"), name("BM_ZembravelBareEquivalent"));
    }
}

BENCHMARK(BM_ZembravelFromGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZembravelFromTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZembravelSameBytesThroughExportFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZembravelOneWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZembravelOnePlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimplifiedLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimplifiedOneWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimplifiedOnePlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});
    registerMonthBenchmarks(bench);
    const int exitCode = bench.run();
    gConexao.reset();
    if (!months().empty() && !qEnvironmentVariableIsEmpty("QUENDRAL_PG_HOST"))
        onPostgres([](QSqlQuery &) {});
    months().clear();
    // QUENDRAL_BENCH_OUTPUT=<folder>: the files of the last runs are copied there (the Zembravel
    // file from the grid and from the row table, the simplified file), to compare the bytes that
    // two versions of the writers produce.
    const QString output = qEnvironmentVariable("QUENDRAL_BENCH_OUTPUT");
    if (!output.isEmpty()) {
        driveC();
        QDir().mkpath(output);
        const auto keep = [&](const QString &windowsPath, const QString &name) {
            QFile::remove(output + u'/' + name);
            QFile::copy(Paths::localPath(windowsPath), output + u'/' + name);
        };
        runZembravel(FlexGridCells(monthGrid()));
        keep(kZembravel, QStringLiteral("zembravel_grid.txt"));
        runZembravel(ReviewTableCells(month()));
        keep(kZembravel, QStringLiteral("zembravel_table.txt"));
        runSimplified();
        keep(kSimplified, QStringLiteral("simplified.txt"));
    }
    return exitCode;
}
