// The block run of the page "Bloqueios": a year for ten branches of one group (3,650 branch-days,
// accounting kind: a read and an insert per day) through EfetuaBloqueioDatas, against the same
// statements sent bare on the same connection in one transaction. SQLite and (when the
// environment names a server) PostgreSQL through ODBC. QUENDRAL_BENCH_SCALE=small runs ten days
// for two branches for the CI smoke run.
#include "common/connection.h"
#include "common/date_literals.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "parameters/export_locks.h"
#include "platform/db/db_connection.h"
#include "platform/ini/private_profile.h"
#include "platform/ui/message_box.h"
#include "suite/suite_procedures.h"
#include "suite/suite_schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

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
        qputenv("QUENDRAL_WINDOWS_DIR", dir.path().toLocal8Bit());
        qputenv("QUENDRAL_DATA_DIR", dir.path().toLocal8Bit());
        resetGlobals();
        setMessageBoxHandler([](const MessageBoxRequest &) { return MessageBoxAnswer::Ok; });
        const QString ini = dir.path() + QStringLiteral("/VELMO2.INI");
        auto put = [&](const char *key, const QString &value) {
            PrivateProfile::writeString(QStringLiteral("Banco de Dados"), QString::fromLatin1(key), value, ini);
        };
        if (!pg) {
            const QString file = dir.path() + QStringLiteral("/locks.db");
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
            put("Nome", QStringLiteral("SQLITE"));
            put("Servidor", QStringLiteral("local"));
            put("Arquivo Dados", file);
        } else {
            const QString odbcIni = dir.path() + QStringLiteral("/odbc.ini");
            QFile f(odbcIni);
            if (f.open(QIODevice::WriteOnly)) {
                f.write(QStringLiteral("[QuendralLocks]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\nDatabase=%3\n"
                                       "Username=%4\nPassword=%5\nProtocol=7.4-2\nUseServerSidePrepare=1\n"
                                       "BoolsAsChar=0\nTextAsLongVarchar=1\n")
                            .arg(qEnvironmentVariable("QUENDRAL_PG_HOST"), qEnvironmentVariable("QUENDRAL_PG_PORT"),
                                 qEnvironmentVariable("QUENDRAL_PG_DATABASE"), qEnvironmentVariable("QUENDRAL_PG_USER"),
                                 qEnvironmentVariable("QUENDRAL_PG_PASSWORD"))
                            .toUtf8());
                f.close();
            }
            qputenv("ODBCINI", odbcIni.toLocal8Bit());
            put("Nome", QStringLiteral("POSTGRESQL"));
            put("Servidor", qEnvironmentVariable("QUENDRAL_PG_HOST"));
            put("Arquivo Dados", QStringLiteral("QuendralLocks"));
            put("User Name", qEnvironmentVariable("QUENDRAL_PG_USER"));
        }
        put("Ambiente", QStringLiteral("BENCH"));
        put("Security", QStringLiteral("0"));
        gConexao = std::make_shared<DbConnection>();
        ConectaBanco(*gConexao);
        if (!gConexao->isOpen()) {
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
        state.SkipWithError("database not available");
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

// The run's statements, written by the same text builders, sent straight to the connection.
void bareStatements(benchmark::State &state, bool pg)
{
    LockBench bench;
    bench.open(pg);
    if (!bench.ready) {
        state.SkipWithError("database not available");
        return;
    }
    const QString today = FormataDataSQL();
    const QStringList columns{QStringLiteral("CD_EMP"),   QStringLiteral("CD_FILIAL"),         QStringLiteral("DT_EXPORT"),
                              QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"), QStringLiteral("DT_FECHAMENTO")};
    for (auto _ : state) {
        state.PauseTiming();
        emptyLocks();
        state.ResumeTiming();
        gConexao->beginTrans();
        for (const qint32 branch : branches()) {
            for (QDate day = firstDay(); day <= lastDay(); day = day.addDays(1)) {
                const QString literal = FormataDataSQL(day.toString(QStringLiteral("dd/MM/yyyy")));
                const QString condition = QStringLiteral("CD_EMP=1 AND CD_FILIAL=%1 AND DT_EXPORT=%2").arg(branch).arg(literal);
                Recordset rs = gConexao->openRecordset(
                    SqlText::abreRecordset(QStringLiteral("CTB_CONTROLE_EXPORTACAO"), QStringLiteral("LIBERADO"), condition,
                                           QString(), false));
                if (rs.eof())
                    gConexao->execute(SqlText::inclui(QStringLiteral("CTB_CONTROLE_EXPORTACAO"), columns,
                                                      {QStringLiteral("1"), QString::number(branch), literal,
                                                       QStringLiteral("'N'"), QStringLiteral("1"), today})
                                          .toUpper());
            }
        }
        gConexao->commitTrans();
    }
    state.counters["branch_days"] = double(branches().size() * (firstDay().daysTo(lastDay()) + 1));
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
    QCoreApplication app(argc, argv);
    registerSuiteProcedures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
