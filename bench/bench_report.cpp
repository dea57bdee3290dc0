// The entries report EST100 over the month's real search, as the print panel previews it and the
// preview writes it to PDF: the generated month (SQLite stand-in), the export window's search of
// one group (GRUPO SUL) fetched into the program's recordset, then EST100 reading it in place,
// laid out to its end (pages spooled as they are finished) and written to a PDF file.
//
// Then the preview's writing of a PDF file after the layout, as the window runs it (the viewer's
// work on the pages: its gate with "Parar" let through, the wait pointer, a paint turn every 40 ms
// with the page number tool showing the pages done, the stop asked at every page) against the
// plain write of the same pages (ReportPainter::writePdf alone), on a document of 2,000 pages laid
// out once (200 with QUENDRAL_BENCH_SCALE=small); the ratio of the medians is printed at the end.
//
// Counters: the search's rows, its fetch time and the process's peak memory right after it
// (peak_search_MB); then pages, pages per minute (layout and PDF together), the layout and the
// PDF times, and the process's peak memory after the report (peak_MB). The search runs once, in
// the same process, before the report. The month has QUENDRAL_BENCH_MONTH_ROWS work rows when
// set, else 300,000 (a chain's month), or 3,000 with QUENDRAL_BENCH_SCALE=small.
#include "bench_main.h"
#include "bench_suite.h"
#include "export/reports/report_layouts.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_run.h"
#include "platform/report/report_viewer.h"
#include "platform/text/regional.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The month's search as the export window runs it, kept for the report.
struct MonthSearch {
    std::unique_ptr<DbConnection> connection;
    Recordset rows;
    double fetchMs = 0;
    double peakMB = 0;
};

bool searchMonth(const QString &file, MonthSearch &search, QString *error)
{
    DemoOptions options = DemoOptions::forTests();
    const int monthRows = qEnvironmentVariableIntValue("QUENDRAL_BENCH_MONTH_ROWS");
    const bool small = qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
    options.workRows = monthRows > 0 ? monthRows : small ? 3000 : 300000;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-report-build"));
        db.setDatabaseName(file);
        const bool built = db.open() && createSuiteDatabase(db, options, error);
        db.close();
        if (!built)
            return false;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-report-build"));

    search.connection = std::make_unique<DbConnection>();
    ConnectionTarget target;
    target.provider = DbProvider::Sqlite;
    target.kind = QStringLiteral("SQLITE");
    target.database = file;
    search.connection->open(target);
    search.connection->setCommandTimeout(0);
    const QDate start = options.month.addDays(1 - options.month.day());
    const QDate end = start.addMonths(1).addDays(-1);
    search.connection->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                               {qint32(1), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), start, end});

    // The window's search of the group with the most rows: its branches, every kind, the month.
    const QString statement =
        benchsuite::groupSearchStatement(*search.connection, QStringLiteral("GRUPO SUL"),
                                         start.toString(QStringLiteral("''yyyy-MM-dd''")),
                                         end.toString(QStringLiteral("''yyyy-MM-dd''")));
    if (statement.isEmpty()) {
        *error = QStringLiteral("no group GRUPO SUL");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    search.rows = search.connection->openRecordset(statement);
    search.fetchMs = double(clock.nsecsElapsed()) / 1e6;
    search.peakMB = peakMegabytes();
    return true;
}

void BM_Est100OfTheMonthToPdf(benchmark::State &state, MonthSearch *search)
{
    setServerDateSource([] { return QStringLiteral("31/03/2026"); });
    EST100 &report = est100();
    QTemporaryDir dir;
    int pages = 0;
    double layoutSeconds = 0, pdfSeconds = 0;
    for (auto _ : state) {
        ReportReadsRecordset rows(report, search->rows);
        report.beforePreview();
        ReportRun run(report);
        QElapsedTimer clock;
        clock.start();
        run.runToEnd();
        layoutSeconds = double(clock.nsecsElapsed()) / 1e9;
        clock.start();
        QString error;
        if (!ReportPainter::writePdf(run.document(), dir.filePath(QStringLiteral("est100.pdf")), report.name(),
                                     &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        pdfSeconds = double(clock.nsecsElapsed()) / 1e9;
        pages = run.document().pageCount();
        report.afterPreview();
    }
    const double seconds = layoutSeconds + pdfSeconds;
    state.counters["search_rows"] = double(search->rows.recordCount());
    state.counters["search_fetch_ms"] = search->fetchMs;
    state.counters["peak_search_MB"] = search->peakMB;
    state.counters["pages"] = pages;
    state.counters["pages_per_min"] = seconds > 0 ? pages / seconds * 60.0 : 0;
    state.counters["layout_s"] = layoutSeconds;
    state.counters["pdf_s"] = pdfSeconds;
    state.counters["peak_MB"] = peakMegabytes();
    setServerDateSource(ServerDateSource());
}

// A report of many short pages: a heading and forty detail lines each.
class PagesReport : public Report {
public:
    explicit PagesReport(int pages)
    {
        pageHeader().setHeight(480);
        pageHeader().addLabel(QStringLiteral("t"), QStringLiteral("RAZÃO ANALÍTICO"), 0, 0, 6000);
        detail().setHeight(360);
        detail().addField(QStringLiteral("c"), QStringLiteral("CONTA"), QString(), 0, 0, 2000);
        detail().addField(QStringLiteral("h"), QStringLiteral("HISTORICO"), QString(), 2100, 0, 6000);
        detail().addField(QStringLiteral("v"), QStringLiteral("VALOR"), QStringLiteral("standard"), 8200, 0, 1800,
                          ReportAlign::Right);
        ReportRows rows({QStringLiteral("CONTA"), QStringLiteral("HISTORICO"), QStringLiteral("VALOR")});
        for (int i = 0; i < pages * 40; ++i)
            rows.addRow({QStringLiteral("1.1.%1").arg(i % 997), QStringLiteral("Venda à vista, cupom %1").arg(i),
                         QStringLiteral("%1.%2").arg(i % 100000).arg(i % 100, 2, 10, QLatin1Char('0'))});
        setRows(std::move(rows));
    }
};

struct PreviewPages {
    std::unique_ptr<PagesReport> report;
    std::unique_ptr<ReportRun> run;
    QTemporaryDir dir;
};

void BM_PreviewPdfUnderItsGate(benchmark::State &state, PreviewPages *pages)
{
    ReportViewer viewer;
    viewer.setStopTool(viewer.insertTool(22, QStringLiteral("Parar")));
    viewer.resize(1366, 768);
    viewer.show();
    QApplication::processEvents();
    const QString file = pages->dir.filePath(QStringLiteral("gated.pdf"));
    for (auto _ : state) {
        bool written = false;
        viewer.runPageWork(pages->run->document().pageCount(), [&](const ReportViewer::PageStep &step) {
            written = ReportPainter::writePdf(pages->run->document(), file, QString(), nullptr, step);
        });
        if (!written) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
    state.counters["pages"] = pages->run->document().pageCount();
}

void BM_PlainPdf(benchmark::State &state, PreviewPages *pages)
{
    const QString file = pages->dir.filePath(QStringLiteral("plain.pdf"));
    for (auto _ : state) {
        if (!ReportPainter::writePdf(pages->run->document(), file)) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
    state.counters["pages"] = pages->run->document().pageCount();
}

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true, .brazilian = true});

    QTemporaryDir dir;
    MonthSearch search;
    QString error;
    if (!searchMonth(dir.filePath(QStringLiteral("bench-report.sqlite")), search, &error)) {
        std::fprintf(stderr, "bench_report: month not prepared: %s\n", qPrintable(error));
        return 1;
    }
    benchmark::RegisterBenchmark("BM_Est100OfTheMonthToPdf/Sqlite", BM_Est100OfTheMonthToPdf, &search)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    PreviewPages preview;
    preview.report = std::make_unique<PagesReport>(
        qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small") ? 200 : 2000);
    preview.report->beforePreview();
    preview.run = std::make_unique<ReportRun>(*preview.report);
    preview.run->runToEnd();
    benchmark::RegisterBenchmark("BM_PreviewPdfUnderItsGate", BM_PreviewPdfUnderItsGate, &preview)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainPdf", BM_PlainPdf, &preview)->Unit(benchmark::kMillisecond);
    bench.ratio("preview_pdf_x_plain", "BM_PreviewPdfUnderItsGate", "BM_PlainPdf");
    const int exitCode = bench.run();
    preview.run.reset();
    search.rows = Recordset();
    search.connection.reset();
    return exitCode;
}
