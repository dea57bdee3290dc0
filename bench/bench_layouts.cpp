// The further layouts' writers at month-end scale: each writer on a 300,000-row month (the search
// recordset for Dominio, Mult, RADAR; the review grid, in the grid model the window holds, for the
// pipe-delimited, MM and FORTES writers; Cordilheira and EBS on 45,000 rows, the largest month whose records their five-digit
// record number still counts). Each is set against writing the same bytes with one buffered write
// into a committed QSaveFile (BM_*OneWrite); for Mult and RADAR that baseline also runs the same
// branch accounting-code reads the writer runs (one a branch, the same statement through the
// driver), and for the writers that lock it writes the same lock rows with plain driver
// statements (each branch's read and insert, one transaction). Counters: lines per second of real time (the
// writers format on the thread pool). The lock rows a run leaves are cleared and its file read
// back (for the line count) outside the timing.
// QUENDRAL_BENCH_SCALE=small runs 3,000 rows; QUENDRAL_BENCH_OUTPUT=<folder> keeps each layout's file
// of its last run there (<name>.txt), to compare two versions of the writers byte for byte.
#include "bench_main.h"
#include "common/connection.h"
#include "common/date_literals.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "export/export_dispatch.h"
#include "export/export_lock.h"
#include "export/review_columns.h"
#include "layouts/dominio_writer.h"
#include "layouts/fixed_records_writer.h"
#include "layouts/fortes_writer.h"
#include "layouts/layout_common.h"
#include "layouts/mm_writer.h"
#include "layouts/mult_writer.h"
#include "layouts/pipe_writer.h"
#include "layouts/radar_writer.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_dialect.h"
#include "platform/system/paths.h"
#include "platform/text/regional.h"
#include "platform/core/message_box.h"
#include "suite/suite_procedures.h"
#include "suite/suite_schema.h"

#include "bench_grid_model.h"
#include "bench_progress.h"
#include "bench_suite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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

int fixedRecordRows()
{
    return smallScale() ? 3000 : 45000;
}

const QString kFile = QStringLiteral("C:\\ExportacaoContabil\\Mov_bench.txt");

// A drive C and a Windows directory of the benchmark's own, the export folder, and a suite
// database (SQLite) with forty branches and their accounting codes, open as the program opens it.
void setUp()
{
    static QTemporaryDir dir;
    static const bool once = [] {
        qputenv("QUENDRAL_DRIVE_C", (dir.path() + QStringLiteral("/C")).toLocal8Bit());
        QDir().mkpath(dir.path() + QStringLiteral("/windows"));
        QDir().mkpath(Paths::localPath(exportFolder()));
        const QString file = dir.path() + QStringLiteral("/suite.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-layouts"));
            db.setDatabaseName(file);
            QString error;
            if (!db.open() || !createSuiteSchema(db, SuiteDialect::Sqlite, &error))
                std::fprintf(stderr, "bench_layouts: no suite database: %s\n", qPrintable(error));
            QSqlQuery q(db);
            for (int b = 1; b <= 40; ++b)
                q.exec(QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CD_FILIAL_CONTAB) VALUES (1, %1, %2)")
                           .arg(b)
                           .arg(b + 100));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-layouts"));
        if (!benchsuite::openProgramConnection(dir.path() + QStringLiteral("/windows"), false, file, QString()))
            std::fprintf(stderr, "bench_layouts: the suite database did not open\n");
        gCdEmp = 1;
        // The locks' commits are not what is measured here.
        gConexao->execute(QStringLiteral("PRAGMA synchronous = OFF"));
        setMessageBoxHandler([](const MessageBoxRequest &) { return MessageBoxAnswer::Ok; });
        return true;
    }();
    Q_UNUSED(once);
}

// The search of a month in the window's search order (CD_MOVIMENTO, CD_LANC): entries of two
// sides sharing CD_LANC, every fifth entry of movement kind 3 and the rest of kind 1, the branch
// changing every eight entries, a cost centre on every third entry. As in a generated month, the
// entries of a kind do not come in date order: each entry's date differs from the one before
// (a day and the next, moving through the month).
std::unique_ptr<Recordset> searchMonth(int rows)
{
    const QList<DbColumn> columns = {
        {"TP_TRANSA", DbType::Text},      {"CNT_CONTABIL", DbType::Text},   {"CNT_REDUZIDA", DbType::Text},
        {"CD_CNT", DbType::Text},         {"CD_CNT_DEBITO", DbType::Text},  {"CD_CNT_RED", DbType::Text},
        {"CD_CNT_RED_DEBITO", DbType::Text}, {"VLR_LANC", DbType::Decimal}, {"HIST", DbType::Text},
        {"TIPO_LANCTO", DbType::Text},    {"CD_MOVIMENTO", DbType::Integer}, {"DT_MOV", DbType::Date},
        {"CD_LANC", DbType::Integer},     {"CD_FILIAL", DbType::Integer},   {"CD_FILIAL_CONTAB", DbType::Integer},
        {"NM_PROCEDURE", DbType::Text},   {"CD_GRP_ECON", DbType::Integer}, {"FILIAL_MTZ_GRP_ECON", DbType::Integer},
        {"CNT_CENTRO_CUSTO", DbType::Text}};
    // Built as the program's fetch builds a search (SQLite's direct read, the PostgreSQL block
    // fetch): each column in its own form, texts kept as their UTF-8 bytes, no value a heap block
    // of its own. A search of one QVariant a value left the heap in pieces each time it was freed,
    // which the program's own searches do not.
    std::vector<RecordsetColumn> data;
    for (const DbColumn &c : columns)
        data.emplace_back(c.type);
    enum Col { Transa, Cnt, Red, CdCnt, CdCntDeb, CdCntRed, CdCntRedDeb, Vlr, Hist, Tipo, Mov, Dt, Lanc, Filial,
               FilialContab, Proc, Grp, Mtz, Cc };
    const auto text = [&](int col, const QByteArray &bytes) { data[size_t(col)].appendUtf8(bytes.constData(), bytes.size()); };
    const int entries = rows / 2 + rows % 2;
    std::vector<int> order; // the sides in the search's order: kind 1, then kind 3, each by CD_LANC
    order.reserve(size_t(rows));
    for (const int kind : {1, 3})
        for (int i = 0; i < rows; ++i)
            if ((i / 2 % 5 == 0 ? 3 : 1) == kind)
                order.push_back(i);
    for (const int i : order) {
        const int entry = i / 2;
        const bool debit = i % 2 == 0;
        const qint64 filial = entry / 8 % 40 + 1;
        const QByteArray red = QByteArray::number(1000 + entry % 900);
        const QByteArray redC = QByteArray::number(2000 + entry % 700);
        text(Transa, debit ? "D" : "C");
        text(Cnt, debit ? "3.1.1.01" : "1.1.1.02");
        text(Red, debit ? red : redC);
        text(CdCnt, "1.1.1.02");
        text(CdCntDeb, "3.1.1.01");
        text(CdCntRed, redC);
        text(CdCntRedDeb, red);
        data[Vlr].appendMoneyUnits(Money::fromCents(123450 + entry * 325).units());
        text(Hist, QStringLiteral("VLR REF VENDA CARTAO LOJA %1 NF %2/2026").arg(filial).arg(100000 + entry).toUtf8());
        text(Tipo, entry % 5 == 0 ? "X" : "");
        data[Mov].appendInteger(entry % 5 == 0 ? 3 : 1);
        data[Dt].appendVariant(QDate(2026, 3, entry * 27 / std::max(entries, 1) + 1 + entry % 2));
        data[Lanc].appendInteger(entry + 1);
        data[Filial].appendInteger(filial);
        data[FilialContab].appendInteger(filial + 100);
        text(Proc, "P_EXP_CTB_VENDA_CARTAO");
        data[Grp].appendInteger(1);
        data[Mtz].appendInteger(filial == 1);
        if (entry % 3 == 0)
            text(Cc, "0101");
        else
            data[Cc].appendNull();
    }
    return std::make_unique<Recordset>(columns, std::move(data));
}

QList<ReviewRow> gridMonth(int rows)
{
    QList<ReviewRow> out;
    out.reserve(rows + rows / 50);
    const RegionalSettings br = RegionalSettings::brazilian();
    for (int i = 0; i < rows; ++i) {
        ReviewRow r;
        r.cells = QStringList(ReviewCol::Count, QString());
        QStringList &c = r.cells;
        const int day = i * 28 / rows + 1;
        c[ReviewCol::Filial] = QStringLiteral("%1").arg(i / 16 % 40 + 1, 3, 10, QLatin1Char('0'));
        c[ReviewCol::Transa] = i % 2 ? QStringLiteral("C") : QStringLiteral("D");
        c[ReviewCol::DataMov] = QStringLiteral("%1/03/2026").arg(day, 2, 10, QLatin1Char('0'));
        c[ReviewCol::ContaContabil] = QStringLiteral("1.1.01.02.%1").arg(i % 500, 4, 10, QLatin1Char('0'));
        c[ReviewCol::CntReduzida] = QString::number(10000 + i % 900);
        c[ReviewCol::Historico] = QStringLiteral("VLR REF VENDA CARTÃO CRÉDITO LOJA %1 NF %2/2026").arg(i % 40).arg(100000 + i);
        c[ReviewCol::Valor] = RegionalFormat::groupedTwoDecimals(Money::fromCents(123450 + i * 325), br);
        c[ReviewCol::CodConta] = QString::number(i % 90);
        c[ReviewCol::ContaCentroCusto] = QStringLiteral("0101");
        c[ReviewCol::DescricaoCentroCusto] = QStringLiteral("CENTRO DE CUSTO LOJA");
        c[ReviewCol::VlrCentroCusto] = i % 3 ? QStringLiteral("617,25") : QString();
        c[ReviewCol::CodFilialContab] = QString::number(i % 40 + 1);
        out << r;
        if (i % 50 == 49) {
            ReviewRow s;
            s.kind = ReviewRowKind::DaySubtotal;
            s.cells = QStringList(ReviewCol::Count, QString());
            out << s;
        }
    }
    return out;
}

struct Month {
    std::unique_ptr<Recordset> search;
    QList<ReviewRow> grid;
};

Month &month(bool fixedRecords)
{
    static Month big{searchMonth(monthRows()), gridMonth(monthRows())};
    static Month small{searchMonth(fixedRecordRows()), QList<ReviewRow>()};
    return fixedRecords ? small : big;
}

// The review grid as the window holds it (the grid model the search fills), over the month's
// grid rows.
FlexGridModel &windowGrid()
{
    static const std::unique_ptr<FlexGridModel> grid = benchgrid::gridModelOf(month(false).grid);
    return *grid;
}

using Writer = void (*)(LayoutRun &);

struct Layout {
    const char *name;
    Writer writer;
    bool fixedRecords; // on the smaller month
    bool lookups;      // the baseline runs the branch accounting-code reads
    bool locks;        // the writer locks the branches of its file (the baseline writes the same locks)
};

const Layout kLayouts[] = {
    {"Dominio", ExportarLayoutDominio, false, false, false},  {"Mult", ExportarLayoutMult, false, true, true},
    {"Pipe", ExportarLayoutQuivra, false, false, true},       {"Radar", ExportarLayoutRadar, false, true, true},
    {"MM", ExportarLayoutMM, false, false, false},            {"Fortes", ExportarLayoutFortes, false, false, true},
    {"Cordilheira", ExportarLayoutCordilheira, true, false, true}, {"Ebs", ExportarLayoutEbs, true, false, true},
};

// The lines of the file the last run wrote.
qint64 writtenLines()
{
    QFile f(Paths::localPath(kFile));
    return f.open(QIODevice::ReadOnly) ? f.readAll().count("\r\n") : -1;
}

// Before a run: no lock rows left by the one before, so every run writes the same locks.
void clearLocks()
{
    gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO"));
}

// One run of a writer over the month. The writers that release the search leave none: the next
// run's search is built again (outside the timing, by the caller).
void runLayout(const Layout &layout)
{
    Month &m = month(layout.fixedRecords);
    FlexGridCells cells(windowGrid());
    QStringList datas, filiais;
    LayoutRun run;
    run.caminho = kFile;
    run.movimento = &m.search;
    run.grid = &cells;
    run.contaReduzida = true;
    run.semAvisoContaZerada = true;
    run.empresaContabil = QStringLiteral("12");
    run.dataInicial = QStringLiteral("01/03/2026");
    run.dataFinal = QStringLiteral("31/03/2026");
    run.totalCredito = QStringLiteral("1.234,50");
    run.datasExportadas = &datas;
    run.filiaisExportadas = &filiais;
    run.regional = RegionalSettings::brazilian();
    run.progress = benchprogress::windowProgress();
    layout.writer(run);
}

// Builds the search again where a writer released it.
void restoreSearch(const Layout &layout)
{
    Month &m = month(layout.fixedRecords);
    if (!m.search)
        m.search = searchMonth(layout.fixedRecords ? fixedRecordRows() : monthRows());
}

void BM_Layout(benchmark::State &state, const Layout *layout)
{
    setUp();
    month(layout->fixedRecords);
    windowGrid();
    qint64 lines = 0;
    clearLocks();
    for (auto _ : state) {
        runLayout(*layout);
        // Reading the file back and setting up the next run are not the writer's work; nor is
        // freeing the search a writer released, which goes on on the pool after it returned and
        // would otherwise run into the next timed run.
        state.PauseTiming();
        lines = writtenLines();
        QThreadPool::globalInstance()->waitForDone();
        restoreSearch(*layout);
        clearLocks();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
    state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
    const QString output = qEnvironmentVariable("QUENDRAL_BENCH_OUTPUT");
    if (!output.isEmpty()) {
        QDir().mkpath(output);
        const QString kept = output + u'/' + QString::fromLatin1(layout->name) + QStringLiteral(".txt");
        QFile::remove(kept);
        QFile::copy(Paths::localPath(kFile), kept);
    }
}

// The same bytes in one buffered write to a committed QSaveFile, after the branch reads the
// writer makes (each branch's code once, as the writer reads it) and the lock rows it writes (where
// it makes and writes them), each through the driver alone.
void BM_LayoutOneWrite(benchmark::State &state, const Layout *layout)
{
    setUp();
    clearLocks();
    runLayout(*layout);
    const qint64 lines = writtenLines();
    restoreSearch(*layout);
    QFile f(Paths::localPath(kFile));
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    const QString path = Paths::localPath(kFile) + QStringLiteral(".copy");
    const Recordset &search = *month(layout->fixedRecords).search;
    const int filialColumn = search.fieldIndex(QStringLiteral("CD_FILIAL"));
    // Every month here moves the forty branches, each locked by the writers that lock.
    QStringList branches;
    for (int b = 1; b <= 40; ++b)
        branches << QString::number(b);
    // The branch accounting codes the writer reads, each read once through the driver with the
    // statement the program sends (the branches in the order the rows meet them).
    QStringList codeStatements;
    if (layout->lookups) {
        QList<qint64> met;
        for (int r = 0; r < search.recordCount(); ++r) {
            const qint64 filial = search.valueAt(r, filialColumn).toLongLong();
            if (!met.contains(filial)) {
                met << filial;
                codeStatements << rewrittenText(QStringLiteral("SELECT CD_FILIAL_CONTAB FROM PRC_FILIAL WHERE CD_EMP=%1 AND CD_FILIAL=%2")
                                                    .arg(gCdEmp)
                                                    .arg(filial),
                                                gConexao->dialect());
            }
        }
    }
    // The lock rows the writers that lock write, as plain driver statements written before the
    // clock as the driver receives them: each branch's read of its row, walked, and the insert
    // where it had none, in one transaction of the driver's own.
    QStringList lockReads, lockInserts;
    if (layout->locks) {
        const QString dataExport = FormataDataSQL(QStringLiteral("31/03/2026"));
        const QString hoje = FormataDataSQL();
        const QStringList columns{QStringLiteral("CD_EMP"),   QStringLiteral("CD_FILIAL"),         QStringLiteral("DT_EXPORT"),
                                  QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"), QStringLiteral("DT_FECHAMENTO")};
        for (const QString &branch : std::as_const(branches)) {
            const QString condition = exportLockCondition(gCdEmp, branch.toLongLong(), dataExport);
            lockReads << benchsuite::driverText(*gConexao, SqlText::abreRecordset(QStringLiteral("CTB_CONTROLE_EXPORTACAO"),
                                                                                  QStringLiteral("LIBERADO"), condition,
                                                                                  QString(), false));
            lockInserts << benchsuite::driverText(*gConexao,
                                                  SqlText::inclui(QStringLiteral("CTB_CONTROLE_EXPORTACAO"), columns,
                                                                  {QString::number(gCdEmp), branch, dataExport,
                                                                   QStringLiteral("'N'"), QString::number(gCdUsuario), hoje})
                                                      .toUpper());
        }
    }
    double writeMs = 0;
    for (auto _ : state) {
        if (layout->locks) {
            state.PauseTiming();
            clearLocks();
            state.ResumeTiming();
            QSqlDatabase db = gConexao->database();
            db.transaction();
            for (qsizetype i = 0; i < lockReads.size(); ++i) {
                const qint64 rows = benchsuite::driverWalk(db, lockReads.at(i));
                QSqlQuery insert(db);
                if (rows < 0 || (rows == 0 && !insert.exec(lockInserts.at(i)))) {
                    state.SkipWithError("lock statement failed");
                    break;
                }
            }
            if (!db.commit())
                state.SkipWithError("lock commit failed");
        }
        for (const QString &sql : std::as_const(codeStatements)) {
            QSqlQuery query(gConexao->database());
            query.setForwardOnly(true);
            if (query.exec(sql) && query.next())
                benchmark::DoNotOptimize(query.value(0));
        }
        QElapsedTimer clock;
        clock.start();
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            state.SkipWithError("write failed");
        writeMs += double(clock.nsecsElapsed()) / 1e6;
    }
    // The durable write alone, without the database work beside it.
    state.counters["write_ms"] = benchmark::Counter(writeMs, benchmark::Counter::kAvgIterations);
    state.counters["lines"] = double(lines);
    state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});
    for (const Layout &layout : kLayouts) {
        benchmark::RegisterBenchmark((std::string("BM_Layout/") + layout.name).c_str(), BM_Layout, &layout)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_LayoutOneWrite/") + layout.name).c_str(), BM_LayoutOneWrite,
                                     &layout)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    const int exitCode = bench.run();
    if (gConexao)
        gConexao->close();
    gConexao.reset();
    return exitCode;
}
