// The generation road at month-end scale: the demo generator writing a month of source movement,
// and P_EXP_CTB_EXP_MOV_PROC_ALL turning it into work-table rows, on SQLite and on PostgreSQL.
//
// BM_DemoChainSqlite builds schema and data into a new SQLite file; BM_GenerationSqlite and
// BM_GenerationPostgres run the procedure over the whole month for every branch of the company
// (replacing the rows the previous iteration wrote). The argument is the number of work-table
// rows the month produces: 30,000 to 300,000, or 1,000 and 3,000 with QUENDRAL_BENCH_SCALE=small,
// and QUENDRAL_BENCH_MONTH_ROWS when set.
// PostgreSQL runs when QUENDRAL_PG_* name a server (scripts/test), in a schema of its own.
#include "bench_main.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"
#include "suite/suite_schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QString kBranches = QStringLiteral("1,2,3,4,5,6,7,8,9");

bool smallScale()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

void scales(benchmark::internal::Benchmark *b)
{
    if (smallScale()) {
        b->Arg(1000)->Arg(3000);
    } else {
        b->Arg(30000)->Arg(100000)->Arg(300000);
    }
    // The month-end month of the other benchmarks, when named.
    const int month = qEnvironmentVariableIntValue("QUENDRAL_BENCH_MONTH_ROWS");
    if (month > 0)
        b->Arg(month);
    // The database does the work: wall-clock time is what the user waits.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

DemoOptions optionsFor(int rows)
{
    DemoOptions options;
    options.workRows = rows;
    options.month = QDate(2026, 3, 1);
    return options;
}

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

qint64 workRows(QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV")) && query.next() ? query.value(0).toLongLong() : 0;
}

void BM_DemoChainSqlite(benchmark::State &state)
{
    const int rows = int(state.range(0));
    int serial = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("bench-chain-%1-%2").arg(rows).arg(++serial);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(scratch().filePath(name));
            db.open();
            QString error;
            if (!createSuiteDatabase(db, optionsFor(rows), &error))
                state.SkipWithError(qPrintable(error));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        QFile::remove(scratch().filePath(name));
    }
    state.counters["work_rows"] = rows;
}

// One SQLite database per scale, built once.
QSqlDatabase sqliteFor(int rows, QString *error)
{
    const QString name = QStringLiteral("bench-sqlite-%1").arg(rows);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(scratch().filePath(name));
    if (!db.open() || !createSuiteDatabase(db, optionsFor(rows), error))
        return QSqlDatabase();
    // A first generation fills the work table, so every timed run replaces a month, as a
    // re-generation does (the first run into an empty table deletes nothing).
    runExpCtbExpMovProcAll(db, 1, kBranches, QDate(2026, 3, 1), QDate(2026, 3, 31));
    return db;
}

void BM_GenerationSqlite(benchmark::State &state)
{
    QString error;
    QSqlDatabase db = sqliteFor(int(state.range(0)), &error);
    if (!db.isOpen()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state)
        runExpCtbExpMovProcAll(db, 1, kBranches, QDate(2026, 3, 1), QDate(2026, 3, 31));
    const qint64 written = workRows(db);
    state.counters["work_rows"] = double(written);
    state.counters["rows_per_s"] = benchmark::Counter(double(written), benchmark::Counter::kIsIterationInvariantRate);
}

QString generationCall()
{
    return QStringLiteral("CALL P_EXP_CTB_EXP_MOV_PROC_ALL(1, '%1', DATE '2026-03-01', DATE '2026-03-31')").arg(kBranches);
}

QStringList &postgresSchemas()
{
    static QStringList schemas;
    return schemas;
}

QSqlDatabase postgresFor(int rows, QString *error)
{
    const QString name = QStringLiteral("bench-postgres-%1").arg(rows);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(qEnvironmentVariable("QUENDRAL_PG_HOST", QStringLiteral("127.0.0.1")));
    db.setPort(qEnvironmentVariable("QUENDRAL_PG_PORT", QStringLiteral("5432")).toInt());
    db.setUserName(qEnvironmentVariable("QUENDRAL_PG_USER"));
    db.setPassword(qEnvironmentVariable("QUENDRAL_PG_PASSWORD"));
    db.setDatabaseName(qEnvironmentVariable("QUENDRAL_PG_DATABASE"));
    if (!db.open()) {
        *error = db.lastError().text();
        return QSqlDatabase();
    }
    const QString schema = QStringLiteral("quendral_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(rows);
    QSqlQuery query(db);
    query.exec(QStringLiteral("SET client_min_messages TO warning"));
    if (!query.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema))
        || !query.exec(QStringLiteral("SET search_path TO %1").arg(schema))) {
        *error = query.lastError().text();
        return QSqlDatabase();
    }
    postgresSchemas() << schema;
    if (!createSuiteDatabase(db, optionsFor(rows), error))
        return QSqlDatabase();
    for (const char *table : {"CTB_MOV_ORIGEM", "PRC_FILIAL", "CTB_PLANO_CONTAS", "CTB_CENTRO_CUSTO", "PG_DESP_RAT_CENTRO_CUSTO",
                              "BC_LANC_RAT_CENTRO_CUSTO"})
        query.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(table)));
    // As on SQLite: every timed run replaces a month's rows.
    if (!query.exec(generationCall())) {
        *error = query.lastError().text();
        return QSqlDatabase();
    }
    query.exec(QStringLiteral("ANALYZE CTB_EXP_MOV"));
    return db;
}

void BM_GenerationPostgres(benchmark::State &state)
{
    if (benchsuite::skipWithoutServer(state))
        return;
    QString error;
    QSqlDatabase db = postgresFor(int(state.range(0)), &error);
    if (!db.isOpen()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QSqlQuery query(db);
    const QString call = generationCall();
    for (auto _ : state) {
        if (!query.exec(call)) {
            state.SkipWithError(qPrintable(query.lastError().text()));
            break;
        }
    }
    const qint64 written = workRows(db);
    state.counters["work_rows"] = double(written);
    state.counters["rows_per_s"] = benchmark::Counter(double(written), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_DemoChainSqlite)->Apply(scales);
BENCHMARK(BM_GenerationSqlite)->Apply(scales);
BENCHMARK(BM_GenerationPostgres)->Apply(scales);

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.widgets = false, .suiteProcedures = true});
    const int exitCode = bench.run();
    // Leave the test database as it was.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QLatin1String("bench-postgres-")))
            continue;
        QSqlDatabase db = QSqlDatabase::database(name);
        QSqlQuery query(db);
        for (const QString &schema : postgresSchemas())
            query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        break;
    }
    return exitCode;
}
