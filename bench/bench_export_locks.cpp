// The block run of the page "Bloqueios": a year for ten branches of one group (3,650 branch-days,
// accounting kind: a read and an insert per day) through EfetuaBloqueioDatas, against the same
// lock and statements run by the back end's own client in one transaction. SQLite and
// (when the environment names a server) PostgreSQL through ODBC. QUENDRAL_BENCH_SCALE=small runs
// ten days for two branches for the CI smoke run.
#include "bench_main.h"
#include "bench_native_client.h"
#include "bench_suite.h"
#include "common/connection.h"
#include "common/date_literals.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "parameters/export_locks.h"
#include "platform/db/db_connection.h"
#include "platform/ini/private_profile.h"
#include "platform/core/message_box.h"
#include "suite/suite_procedures.h"
#include "suite/suite_schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

bool small()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

QList<qint32> branches()
{
    QList<qint32> codes;
    for (int b = 1; b <= (small() ? 2 : 10); ++b)
        codes << b;
    return codes;
}

QDate firstDay()
{
    return QDate(2025, 1, 1);
}

QDate lastDay()
{
    return small() ? QDate(2025, 1, 10) : QDate(2025, 12, 31);
}

class QuietHost : public LockRunHost {
public:
    void setBranchLabel(const QString &) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
};

// The suite schema with one group of ten branches, the program's main connection opened on it
// the way the program opens it.
struct LockBench {
    QTemporaryDir dir;
    bool postgres = false;
    bool ready = false;
    QString schema;

    void open(bool pg)
    {
        postgres = pg;
        if (pg && qEnvironmentVariableIsEmpty("QUENDRAL_PG_HOST"))
            return;
        const QString file = dir.path() + QStringLiteral("/locks.db");
        if (!pg) {
            // The schema goes in through a plain connection (it brings the collations its
            // columns name), as the suite tool builds it.
            bool built = false;
            {
                QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-locks-schema"));
                plain.setDatabaseName(file);
                QString error;
                built = plain.open() && createSuiteSchema(plain, SuiteDialect::Sqlite, &error);
                if (!built)
                    std::fprintf(stderr, "suite schema not built: %s\n", qPrintable(error));
                plain.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bench-locks-schema"));
            if (!built)
                return;
        }
        setMessageBoxHandler([](const MessageBoxRequest &) { return MessageBoxAnswer::Ok; });
        if (!benchsuite::openProgramConnection(dir.path(), pg, file, QStringLiteral("QuendralLocks"))) {
            std::fprintf(stderr, "connection not opened\n");
            return;
        }
        QSqlDatabase db = gConexao->database();
        if (pg) {
            schema = QStringLiteral("bench_locks_%1").arg(QCoreApplication::applicationPid());
            gConexao->execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
            gConexao->execute(QStringLiteral("CREATE SCHEMA %1").arg(schema));
            gConexao->execute(QStringLiteral("SET search_path TO %1, public").arg(schema));
        }
        QString error;
        if (pg && !createSuiteSchema(db, SuiteDialect::Postgres, &error)) {
            std::fprintf(stderr, "suite schema not built: %s\n", qPrintable(error));
            return;
        }
        gConexao->execute(QStringLiteral("INSERT INTO PRC_GRP_ECON (CD_GRP_ECON, NM_GRP_ECON) VALUES (1, 'GRUPO DEZ')"));
        for (int b = 1; b <= 10; ++b) {
            gConexao->execute(QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT) VALUES (1, %1, 'LOJA %1')").arg(b));
            gConexao->execute(QStringLiteral("INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, %1, 1)").arg(b));
        }
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
        ready = true;
    }

    void close()
    {
        if (!schema.isEmpty() && gConexao && gConexao->isOpen())
            gConexao->execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        gConexao.reset();
    }
};

void emptyLocks()
{
    gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO"));
}

void blockRun(benchmark::State &state, bool pg)
{
    LockBench bench;
    bench.open(pg);
    if (!bench.ready) {
        benchsuite::skipUnavailable(state, pg, "database not available");
        return;
    }
    LockRunRequest request;
    request.block = true;
    request.kindIndex = 0;
    request.start = firstDay().toString(QStringLiteral("dd/MM/yyyy"));
    request.end = lastDay().toString(QStringLiteral("dd/MM/yyyy"));
    request.branches = branches();
    QuietHost host;
    for (auto _ : state) {
        state.PauseTiming();
        emptyLocks();
        state.ResumeTiming();
        if (EfetuaBloqueioDatas(request, host) != LockRunOutcome::Committed)
            state.SkipWithError("the run was not committed");
    }
    state.counters["branch_days"] = double(branches().size() * (firstDay().daysTo(lastDay()) + 1));
    bench.close();
}

// The run's statements, written by the same text builders before the clock and rewritten as the
// window's connection hands them to its driver, run by the back end's own client (the SQLite C
// API on the same file; libpq on the same schema, bench_native_client.h) in one transaction: the
// lock of the run's rows, then per day the day's read walked (every value read) and the insert
// where the day had no row.
void bareStatements(benchmark::State &state, bool pg)
{
    LockBench bench;
    bench.open(pg);
    if (!bench.ready) {
        benchsuite::skipUnavailable(state, pg, "database not available");
        return;
    }
    const QString today = FormataDataSQL();
    const QStringList columns{QStringLiteral("CD_EMP"),   QStringLiteral("CD_FILIAL"),         QStringLiteral("DT_EXPORT"),
                              QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"), QStringLiteral("DT_FECHAMENTO")};
    QStringList branchCodes;
    for (const qint32 branch : branches())
        branchCodes << QString::number(branch);
    const QString runRows = QStringLiteral("CD_EMP = 1 AND CD_FILIAL IN (%1) AND DT_EXPORT BETWEEN %2 AND %3")
                                .arg(branchCodes.join(QLatin1Char(',')),
                                     FormataDataSQL(firstDay().toString(QStringLiteral("dd/MM/yyyy"))),
                                     FormataDataSQL(lastDay().toString(QStringLiteral("dd/MM/yyyy"))));
    const QString lock = benchsuite::driverText(
        *gConexao, pg ? QStringLiteral("SELECT 1 FROM CTB_CONTROLE_EXPORTACAO WHERE %1 ORDER BY CD_FILIAL, DT_EXPORT FOR UPDATE")
                            .arg(runRows)
                      : QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE 0 = 1"));
    QStringList reads, inserts;
    for (const qint32 branch : branches()) {
        for (QDate day = firstDay(); day <= lastDay(); day = day.addDays(1)) {
            const QString literal = FormataDataSQL(day.toString(QStringLiteral("dd/MM/yyyy")));
            const QString condition = QStringLiteral("CD_EMP=1 AND CD_FILIAL=%1 AND DT_EXPORT=%2").arg(branch).arg(literal);
            reads << benchsuite::driverText(*gConexao, SqlText::abreRecordset(QStringLiteral("CTB_CONTROLE_EXPORTACAO"),
                                                                              QStringLiteral("LIBERADO"), condition,
                                                                              QString(), false));
            inserts << benchsuite::driverText(*gConexao, SqlText::inclui(QStringLiteral("CTB_CONTROLE_EXPORTACAO"), columns,
                                                                         {QStringLiteral("1"), QString::number(branch),
                                                                          literal, QStringLiteral("'N'"),
                                                                          QStringLiteral("1"), today})
                                                             .toUpper());
        }
    }
    benchsuite::NativeClient native;
    if (!(pg ? native.openPostgres(bench.schema) : native.openSqlite(bench.dir.path() + QStringLiteral("/locks.db")))) {
        state.SkipWithError("the back end's own client did not connect");
        bench.close();
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        emptyLocks();
        state.ResumeTiming();
        bool ok = native.execute(QStringLiteral("BEGIN")) && native.execute(lock);
        for (qsizetype i = 0; ok && i < reads.size(); ++i) {
            const qint64 rows = native.walk(reads.at(i));
            ok = rows >= 0 && (rows > 0 || native.execute(inserts.at(i)));
        }
        ok = ok && native.execute(QStringLiteral("COMMIT"));
        if (!ok) {
            native.execute(QStringLiteral("ROLLBACK"));
            state.SkipWithError("a statement failed");
            break;
        }
    }
    state.counters["branch_days"] = double(branches().size() * (firstDay().daysTo(lastDay()) + 1));
    native.close();
    bench.close();
}

void BM_BlockRun_Sqlite(benchmark::State &state) { blockRun(state, false); }
void BM_BareStatements_Sqlite(benchmark::State &state) { bareStatements(state, false); }
void BM_BlockRun_Postgres(benchmark::State &state) { blockRun(state, true); }
void BM_BareStatements_Postgres(benchmark::State &state) { bareStatements(state, true); }

} // namespace

BENCHMARK(BM_BareStatements_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockRun_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStatements_Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockRun_Postgres)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true});
    bench.ratio("block_run/Sqlite", "BM_BlockRun_Sqlite", "BM_BareStatements_Sqlite");
    bench.ratio("block_run/Postgres", "BM_BlockRun_Postgres", "BM_BareStatements_Postgres");
    const int exitCode = bench.run();
    return exitCode;
}
