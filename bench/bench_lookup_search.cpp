// The client search of the search dialog over a suite of 200,000 clients: a "LIKE" on RZ_CLI that
// matches nearly every client, end to end from CMD_PESQ_Click to the filled grid, against a bare
// fetch of the same statement through the same connection (every value of every row read,
// nothing kept). On PostgreSQL the configured kind "POSTGRESQL" takes the point-of-sale road,
// which opens its link at every search: the bare equivalent opens the same data source and then
// fetches. BM_BareFetchWithoutLimit fetches every matching row of the same statement without the
// row limit: the gap shows that the limit reaches the database. On PostgreSQL BM_PsqlCopy is the
// floor of the server and a plain client: `psql \copy` of the same limited statement, timed by psql
// once connected (psql's start and link left out; the point-of-sale road's link is in the
// search's time and in BM_BareFetch's).
//
// QUENDRAL_BENCH_SCALE=small builds 3,000 clients instead of 200,000. PostgreSQL runs when
// QUENDRAL_PG_HOST names a server.
#include "bench_main.h"
#include "bench_psql_copy.h"
#include "bench_suite.h"
#include "common/connection.h"
#include "common/globals.h"
#include "common/pos_link.h"
#include "lookup/glb_consulta.h"
#include "lookup/lookup_setups.h"
#include "platform/db/db_connection.h"
#include "platform/db/sql_dialect.h"
#include "platform/ini/private_profile.h"
#include "platform/text/regional.h"
#include "platform/ui/flex_grid.h"
#include "platform/core/message_box.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kTyped = QStringLiteral("%A%");

bool smallScale()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

DemoOptions options()
{
    DemoOptions o = DemoOptions::forTests();
    o.workRows = 200;
    o.clients = smallScale() ? 3000 : 200000;
    return o;
}

struct Backend {
    QString name;
    std::function<void()> connect; // writes VELMO2.INI and opens gConexao the program's way
    QString pointOfSale;           // data source of the point-of-sale road, empty for the main road
    qint64 clients = 0;
};

std::vector<std::unique_ptr<Backend>> &backends()
{
    static std::vector<std::unique_ptr<Backend>> list;
    return list;
}

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString iniPath()
{
    return workDir().path() + QStringLiteral("/VELMO2.INI");
}

void writeIni(const QString &kind, const QString &server, const QString &data, const QString &user)
{
    QFile::remove(iniPath());
    auto put = [&](const char *key, const QString &value) {
        PrivateProfile::writeString(QStringLiteral("Banco de Dados"), QString::fromUtf8(key), value, iniPath());
    };
    put("Nome", kind);
    put("Servidor", server);
    put("Arquivo Dados", data);
    if (!user.isEmpty()) {
        put("User Name", user);
        PrivateProfile::writeString(QStringLiteral("PDV"), QStringLiteral("Usuario"), user, iniPath());
    }
    put("Ambiente", QStringLiteral("TESTE"));
    put("Conexao", QStringLiteral("0"));
    put("Security", QStringLiteral("0"));
}

void openMain()
{
    if (gConexao)
        gConexao->close();
    // The program loads its configuration's entry once a process: each back end of the run is a
    // start of its own, with its own entry.
    gTipoBanco.clear();
    gConexao = std::make_shared<DbConnection>();
    ConectaBanco(*gConexao);
    gCdEmp = 1;
    gCdFilial = 1;
    gCdUsuario = 1;
}

void addSqlite()
{
    const QString file = workDir().path() + QStringLiteral("/bench-lookup.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-build"));
        db.setDatabaseName(file);
        QString error;
        if (!db.open() || !createSuiteDatabase(db, options(), &error)) {
            std::fprintf(stderr, "bench_lookup_search: SQLite suite not built: %s\n", qPrintable(error));
            return;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-build"));
    auto backend = std::make_unique<Backend>();
    backend->name = QStringLiteral("Sqlite");
    backend->connect = [file] {
        writeIni(QStringLiteral("SQLITE"), QStringLiteral("local"), file, QString());
        openMain();
    };
    backends().push_back(std::move(backend));
}

QString pgSchema()
{
    return QStringLiteral("quendral_bench_lookup_%1").arg(QCoreApplication::applicationPid());
}

void withPostgres(const std::function<void(QSqlQuery &)> &work)
{
    benchsuite::withPostgres(QStringLiteral("bench-lookup-pg"), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("SET client_min_messages TO warning"));
        work(query);
    });
}

void addPostgres()
{
    if (qEnvironmentVariableIsEmpty("QUENDRAL_PG_HOST"))
        return;
    bool built = false;
    withPostgres([&](QSqlQuery &query) {
        query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pgSchema()));
        QString error;
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench-lookup-pg"));
        built = query.exec(QStringLiteral("CREATE SCHEMA %1").arg(pgSchema()))
                && query.exec(QStringLiteral("SET search_path TO %1").arg(pgSchema()))
                && createSuiteDatabase(db, options(), &error);
        if (!built)
            std::fprintf(stderr, "bench_lookup_search: PostgreSQL suite not built: %s %s\n", qPrintable(error),
                         qPrintable(query.lastError().text()));
    });
    if (!built)
        return;
    // The main data source and the branch's point-of-sale one, both on the benchmark's schema.
    const QString ini = workDir().path() + QStringLiteral("/odbc.ini");
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const char *name : {"QuendralBenchLookup", "PDV_LJ01"}) {
        file.write(QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\n"
                                  "Username=%5\nPassword=%6\nProtocol=7.4-2\nUseServerSidePrepare=1\n"
                                  "BoolsAsChar=0\nTextAsLongVarchar=1\nUnknownsAsLongVarchar=0\n"
                                  "ConnSettings=SET search_path TO %7, public\n\n")
                       .arg(QLatin1String(name), qEnvironmentVariable("QUENDRAL_PG_HOST"),
                            qEnvironmentVariable("QUENDRAL_PG_PORT"), qEnvironmentVariable("QUENDRAL_PG_DATABASE"),
                            qEnvironmentVariable("QUENDRAL_PG_USER"), qEnvironmentVariable("QUENDRAL_PG_PASSWORD"),
                            pgSchema())
                       .toUtf8());
    }
    file.close();
    qputenv("ODBCINI", ini.toLocal8Bit());
    auto backend = std::make_unique<Backend>();
    backend->name = QStringLiteral("Postgres");
    backend->pointOfSale = QStringLiteral("PDV_LJ01");
    backend->connect = [] {
        writeIni(QStringLiteral("POSTGRESQL"), QStringLiteral("127.0.0.1"), QStringLiteral("QuendralBenchLookup"),
                 qEnvironmentVariable("QUENDRAL_PG_USER"));
        openMain();
    };
    backends().push_back(std::move(backend));
}

// The client search's dialog, handed over and not shown: the search runs as the button runs it.
std::unique_ptr<GLB_CONSULTA> clientDialog()
{
    const SearchRequest request = clienteRequest(0, 0, QString(), false, 1);
    gPesqCriterios = request.criteria;
    gStrCampos = request.campos;
    gStrCriterio = request.criterio;
    auto dialog = std::make_unique<GLB_CONSULTA>(std::make_shared<GlbConsultaState>());
    dialog->InicializaVariaveis_Pesq(request.caption, request.header, request.col1, request.col2, gStrCampos,
                                     gStrCriterio, request.tpCons, request.tabelas);
    dialog->CBO_CAMPOS->setCurrentIndex(0);
    dialog->txt_Procura->setText(kTyped);
    return dialog;
}

// The statement the search sends, as the driver receives it.
QString sentStatement(Backend &backend, bool limited)
{
    const SearchRequest request = clienteRequest(0, 0, QString(), false, 1);
    const QString &campos = request.campos;
    const QString where = request.criterio + QStringLiteral(" And RZ_CLI LIKE '%") + kTyped + QStringLiteral("%'");
    if (!backend.pointOfSale.isEmpty()) {
        QString sql = SearchRules::posStatement(request.tabelas, QStringLiteral(" DISTINCT ") + campos, where,
                                                QStringLiteral("RZ_CLI"));
        if (!limited)
            sql.chop(QStringLiteral(" Limit 1000").size());
        return rewriteSql(sql, SqlDialect::PostgreSql).first().text;
    }
    const QString list = limited ? QStringLiteral("TOP 1000 ") + campos : campos;
    const QString sql = QStringLiteral("Select ") + list + QStringLiteral(" From ") + request.tabelas +
                        QStringLiteral(" Where ") + where + QStringLiteral(" Order By RZ_CLI");
    return rewriteSql(sql, gConexao->dialect()).first().text;
}

void BM_SearchIntoGrid(benchmark::State &state, Backend *backend)
{
    backend->connect();
    std::unique_ptr<GLB_CONSULTA> dialog = clientDialog();
    int rows = 0;
    for (auto _ : state) {
        dialog->CMD_PESQ_Click();
        rows = dialog->Grid1->grid()->rows() - 1;
    }
    if (rows != 1000)
        state.SkipWithError("the search did not fill 1000 rows");
    state.counters["rows"] = double(rows);
}

// Fetches `sql` on a connection, reading every value; the row count.
qint64 fetchAll(DbConnection &connection, const QString &sql, benchmark::State &state)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(sql)) {
        state.SkipWithError(qPrintable(query.lastError().text()));
        return 0;
    }
    qint64 rows = 0;
    const int fields = query.record().count();
    while (query.next()) {
        for (int i = 0; i < fields; ++i)
            benchmark::DoNotOptimize(query.value(i));
        ++rows;
    }
    return rows;
}

void bareFetch(benchmark::State &state, Backend *backend, bool limited)
{
    backend->connect();
    const QString sql = sentStatement(*backend, limited);
    qint64 rows = 0;
    for (auto _ : state) {
        if (backend->pointOfSale.isEmpty()) {
            rows = fetchAll(*gConexao, sql, state);
        } else {
            // The point-of-sale road opens its link at every search: so does its bare equivalent.
            qint16 loja = 0;
            if (!ConectaBancoPDV(loja)) {
                state.SkipWithError("point-of-sale link not opened");
                return;
            }
            rows = fetchAll(*gConexaoPDV, sql, state);
        }
    }
    state.counters["rows"] = double(rows);
}

void BM_BareFetch(benchmark::State &state, Backend *backend)
{
    bareFetch(state, backend, true);
}

void BM_BareFetchWithoutLimit(benchmark::State &state, Backend *backend)
{
    bareFetch(state, backend, false);
}

// PostgreSQL: `psql \copy` of the same statement, as psql times it once connected.
void BM_PsqlCopy(benchmark::State &state, Backend *backend)
{
    backend->connect();
    const QString sql = sentStatement(*backend, true);
    benchsuite::timePsqlCopy(state, sql, pgSchema());
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});
    qputenv("QUENDRAL_WINDOWS_DIR", workDir().path().toLocal8Bit());
    // No box may wait for an answer here.
    setMessageBoxHandler([](const MessageBoxRequest &request) {
        std::fprintf(stderr, "bench_lookup_search: %s\n", qPrintable(request.text));
        return MessageBoxAnswer::Ok;
    });

    addSqlite();
    addPostgres();
    for (const auto &backend : backends()) {
        Backend *b = backend.get();
        auto name = [b](const char *bench) { return (QLatin1String(bench) + QLatin1Char('/') + b->name).toStdString(); };
        benchmark::RegisterBenchmark(name("BM_SearchIntoGrid").c_str(), BM_SearchIntoGrid, b)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("BM_BareFetch").c_str(), BM_BareFetch, b)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("BM_BareFetchWithoutLimit").c_str(), BM_BareFetchWithoutLimit, b)
            ->Unit(benchmark::kMillisecond);
        if (!b->pointOfSale.isEmpty())
            benchmark::RegisterBenchmark(name("BM_PsqlCopy").c_str(), BM_PsqlCopy, b)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
    }
    const int exitCode = bench.run();

    // The connections go before the application does.
    gRecordset.reset();
    gConexaoPDV.reset();
    gConexao.reset();
    if (!qEnvironmentVariableIsEmpty("QUENDRAL_PG_HOST"))
        withPostgres([](QSqlQuery &query) {
            query.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pgSchema()));
        });
    backends().clear();
    return exitCode;
}
