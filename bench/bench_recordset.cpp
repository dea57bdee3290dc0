// Fetch of the month-end work-table size (300,000 rows) through AbreRecordset against a bare
// QSqlQuery walk of the same statement, on SQLite and (when the environment names a server) on
// PostgreSQL through ODBC, where `psql \copy` of the statement is the bare side too. Counters:
// rows, and the heap the open recordset holds (MB).
// QUENDRAL_BENCH_SCALE=small runs 2,000 rows for the CI smoke run.
#include "bench_main.h"
#include "bench_suite.h"
#include "common/connection.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "platform/db/db_connection.h"
#include "platform/ini/private_profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {
int rowCount()
{
    // Only the exact value "small" picks the 2,000-row table; an unset variable or any other value
    // gives 300,000.
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small") ? 2000 : 300000;
}

// Both sides run this same text, and ORDER BY CD makes them walk the rows in the same order.
const QString kStatement = QStringLiteral("SELECT CD, DS, VLR, DT, N FROM W_BENCH ORDER BY CD");

// Heap in use (bytes held by malloc, small blocks and mapped ones), in MB.
double heapInUseMegabytes()
{
    // uordblks counts bytes in use in malloc's arenas and hblkhd bytes in mapped blocks, so large
    // blocks count too; for example, 3 MB plus 1 MB reads as 4.0.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// One database per back end, filled once, with the program's main connection opened on it the
// way the program opens it.
struct BenchDatabase {
    // The directory and the SQLite file in it are removed when the struct goes out of scope, so
    // each benchmark fills a fresh database.
    QTemporaryDir dir;
    bool postgres = false;
    // Stays false when the program connection cannot be opened; callers check it and skip rather
    // than query a missing table.
    bool ready = false;

    void open(bool pg)
    {
        postgres = pg;
        QString file;
        if (!pg) {
            // The SQLite file is written empty first so that the path exists when the program
            // connection opens it.
            file = dir.path() + QStringLiteral("/bench.db");
            QFile f(file);
            if (f.open(QIODevice::WriteOnly))
                f.close();
        }
        // On PostgreSQL the driver settings make psqlODBC read the result through a cursor in
        // batches of 4,096 rows instead of whole.
        if (!benchsuite::openProgramConnection(dir.path(), pg, file, QStringLiteral("QuendralBench"),
                                               QStringLiteral("UseDeclareFetch=1\nFetch=4096\n")))
            return;
        const int rows = rowCount();
        if (pg) {
            // The schema is named after the process id, so runs on the same server do not share
            // tables, and close() rebuilds the same name to drop it.
            const QString schema = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
            gConexao->execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
            gConexao->execute(QStringLiteral("CREATE SCHEMA %1").arg(schema));
            // Makes the unqualified W_BENCH of both the CREATE and kStatement resolve in the new
            // schema.
            gConexao->execute(QStringLiteral("SET search_path TO %1").arg(schema));
            gConexao->execute(QStringLiteral("CREATE TABLE W_BENCH (CD INT, DS VARCHAR(40), VLR MONEY, DT DATETIME, N INT)"));
            // Row g gets CD=g, a day of December offset by g % 31, and N = g % 97; for g = 100
            // that is day 8 and N = 3.
            gConexao->execute(QStringLiteral("INSERT INTO W_BENCH SELECT g, 'HISTORICO DO LANCAMENTO ' || g, g * 1.25, "
                                             "DATE '2023-12-01' + (g % 31), g % 97 FROM generate_series(1, %1) g")
                                  .arg(rows));
        } else {
            gConexao->execute(QStringLiteral("CREATE TABLE W_BENCH (CD INT, DS VARCHAR(40), VLR MONEY, DT DATETIME, N INT)"));
            // The recursive CTE counts X from 1 up to rows, giving the same values as the
            // PostgreSQL branch.
            gConexao->execute(QStringLiteral(
                                  "WITH RECURSIVE G(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM G WHERE X < %1) "
                                  "INSERT INTO W_BENCH SELECT X, 'HISTORICO DO LANCAMENTO ' || X, X * 1.25, "
                                  "date('2023-12-01', '+' || (X % 31) || ' days'), X % 97 FROM G")
                                  .arg(rows));
        }
        ready = true;
    }

    void close()
    {
        // The schema is dropped only while the connection is still open, and before reset()
        // releases the global connection.
        if (postgres && gConexao && gConexao->isOpen())
            gConexao->execute(QStringLiteral("DROP SCHEMA IF EXISTS bench_%1 CASCADE").arg(QCoreApplication::applicationPid()));
        gConexao.reset();
    }
};

void fetchThroughAbreRecordset(benchmark::State &state, bool pg)
{
    BenchDatabase db;
    db.open(pg);
    if (!db.ready) {
        benchsuite::skipUnavailable(state, pg, "database not available");
        return;
    }
    double heldMb = 0;
    for (auto _ : state) {
        // Only the growth across AbreRecordset is taken; the counter keeps the last iteration's
        // value.
        const double before = heapInUseMegabytes();
        Recordset rs;
        AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, kStatement, false);
        heldMb = heapInUseMegabytes() - before;
        qint64 sum = 0;
        // Every row is visited and column 4 summed so the fetch work cannot be optimised away.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            sum += rs.value(4).toLongLong();
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = rs.recordCount();
    }
    state.counters["held_MB"] = heldMb;
    db.close();
}

void fetchThroughBareQuery(benchmark::State &state, bool pg)
{
    BenchDatabase db;
    db.open(pg);
    if (!db.ready) {
        benchsuite::skipUnavailable(state, pg, "database not available");
        return;
    }
    const QString rewritten = pg ? QStringLiteral("SELECT CD, DS, VLR, DT, N FROM W_BENCH ORDER BY CD") : kStatement;
    for (auto _ : state) {
        QSqlQuery query(gConexao->database());
        // Forward-only lets the driver drop each row once next() moves past it.
        query.setForwardOnly(true);
        // HighPrecision keeps numeric columns such as VLR as exact text rather than doubles.
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        query.exec(rewritten);
        qint64 rows = 0;
        qint64 sum = 0;
        while (query.next()) {
            // Columns 0 to 3 are read and discarded, so every value of every row is touched as on
            // the recordset side.
            for (int i = 0; i < 4; ++i)
                benchmark::DoNotOptimize(query.value(i));
            sum += query.value(4).toLongLong();
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = double(rows);
    }
    db.close();
}

void BM_AbreRecordset_Sqlite(benchmark::State &state) { fetchThroughAbreRecordset(state, false); }
void BM_BareQuery_Sqlite(benchmark::State &state) { fetchThroughBareQuery(state, false); }
void BM_AbreRecordset_Postgres(benchmark::State &state)
{
    // skipWithoutServer reports kNoServer, which the counting reporter lists as skipped unless
    // services are required.
    if (benchsuite::skipWithoutServer(state))
        return;
    fetchThroughAbreRecordset(state, true);
}
void BM_BareQuery_Postgres(benchmark::State &state)
{
    if (benchsuite::skipWithoutServer(state))
        return;
    fetchThroughBareQuery(state, true);
}

// The bare side that counts on PostgreSQL: `psql \copy` of the same statement, its rows written to
// nowhere, as psql times it once connected.
void BM_PsqlCopy_Postgres(benchmark::State &state)
{
    if (benchsuite::skipWithoutServer(state))
        return;
    BenchDatabase db;
    db.open(true);
    if (!db.ready) {
        state.SkipWithError("database not available");
        return;
    }
    // The schema name matches the one open(true) created for this process.
    benchsuite::timePsqlCopy(state, QStringLiteral("SELECT CD, DS, VLR, DT, N FROM W_BENCH ORDER BY CD"),
                             QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid()));
    db.close();
}

// Benchmarks run in registration order, so each bare side runs just before its AbreRecordset side.
BENCHMARK(BM_BareQuery_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbreRecordset_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQuery_Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbreRecordset_Postgres)->Unit(benchmark::kMillisecond);
// With manual time, only the iteration times the benchmark sets are reported, not the wall clock
// around them.
BENCHMARK(BM_PsqlCopy_Postgres)->Unit(benchmark::kMillisecond)->UseManualTime();
} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.widgets = false});
    const int exitCode = bench.run();
    return exitCode;
}
