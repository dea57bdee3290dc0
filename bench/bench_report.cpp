// The entries report EST100 of a month-end search rendered to PDF: the rows laid out page by
// page and each page painted onto a QPdfWriter as soon as it is laid out.
//
// Rows are shaped as the search returns them: branches, movement kinds, operations, entries
// (CD_LANC) with one or two cost-centre rows each. Counters: pages, pages per minute, and the
// time per page (layout plus painting) over the first and the last 5 % of the document, whose
// ratio shows whether the cost per page grows with the document, and the process's peak resident
// memory (the laid-out pages are kept, as the preview keeps them). QUENDRAL_BENCH_SCALE=small runs
// 3,000 rows; otherwise 30,000 and 300,000.
#include "export/reports/report_layouts.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_run.h"
#include "platform/text/regional.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <vector>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

bool smallScale()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small");
}

ReportRows searchRows(int count)
{
    ReportRows rows({"CD_FILIAL_EXPORT", "MOVIMENTO", "OPERACAO", "CD_LANC", "CD_FILIAL", "DT_MOV", "CD_CNT_RED", "CD_CNT",
                     "CD_CNT_RED_DEBITO", "CD_CNT_DEBITO", "HIST", "VLR_LANC", "TP_TRANSA", "ORIG_CONTA", "COD_CONTA",
                     "CNT_CENTRO_CUSTO", "DS_CENTRO_CUSTO", "VLR_CENTRO_CUSTO"});
    rows.reserve(count);
    const int branches = 8;
    const int kinds = 12;
    const int perBranch = qMax(1, count / branches);
    int lanc = 0;
    for (int i = 0; i < count; ++i) {
        const int branch = 1 + i / perBranch;
        const int kind = (i % perBranch) * kinds / perBranch;
        const int operation = (i / 40) % 3;
        if (i % 2 == 0)
            ++lanc;
        const bool share = (i % 3) != 0;
        rows.addRow({branch, QStringLiteral("MOVIMENTO %1").arg(kind + 1), QStringLiteral("OPERACAO %1").arg(operation),
                     lanc, branch, QDate(2026, 3, 1 + (i / 1000) % 28), QString::number(100 + i % 700),
                     QStringLiteral("1.1.01.%1").arg(i % 90, 3, 10, QLatin1Char('0')), QString::number(200 + i % 500),
                     (i % 97 == 0) ? QStringLiteral("Sem conta") : QStringLiteral("2.1.01.%1").arg(i % 80),
                     QStringLiteral("HISTORICO DO LANCAMENTO %1 NF %2").arg(lanc).arg(i * 7), QStringLiteral("%1.%2").arg(10 + i % 5000).arg(i % 100, 2, 10, QLatin1Char('0')),
                     i % 2 ? QStringLiteral("D") : QStringLiteral("C"), QStringLiteral("CONTAS A PAGAR"), 1000 + i % 300,
                     share ? QStringLiteral("3.01.%1").arg(i % 20) : QString(),
                     share ? QStringLiteral("CENTRO DE CUSTO %1").arg(i % 20) : QString(),
                     share ? QStringLiteral("%1.00").arg(5 + i % 400) : QStringLiteral("0.00")});
    }
    return rows;
}

void BM_Est100ToPdf(benchmark::State &state)
{
    Regional::setCurrent(RegionalSettings::brazilian());
    setServerDateSource([] { return QStringLiteral("31/03/2026"); });
    const int count = static_cast<int>(state.range(0));
    EST100 &report = est100();
    report.setRows(searchRows(count));
    QTemporaryDir dir;
    std::vector<double> perPage, layoutPerPage;
    int pages = 0;
    double seconds = 0;
    for (auto _ : state) {
        perPage.clear();
        layoutPerPage.clear();
        report.beforePreview();
        ReportRun run(report);
        QPdfWriter writer(dir.filePath(QStringLiteral("est100.pdf")));
        writer.setResolution(1440);
        writer.setPageLayout(run.document().pageLayout());
        QPainter painter(&writer);
        QElapsedTimer total;
        total.start();
        QElapsedTimer clock;
        for (;;) {
            clock.start();
            if (!run.step())
                break;
            layoutPerPage.push_back(clock.nsecsElapsed() / 1e6);
            const int index = run.document().pageCount() - 1;
            if (index > 0)
                writer.newPage();
            ReportPainter::paintPage(painter, run.document(), index);
            perPage.push_back(clock.nsecsElapsed() / 1e6);
        }
        painter.end();
        seconds = total.nsecsElapsed() / 1e9;
        pages = run.document().pageCount();
        report.afterPreview();
    }
    const size_t slice = qMax<size_t>(1, perPage.size() / 20);
    auto average = [slice](const std::vector<double> &v, bool fromEnd) {
        double sum = 0;
        for (size_t i = 0; i < slice && i < v.size(); ++i)
            sum += fromEnd ? v[v.size() - 1 - i] : v[i];
        return sum / double(slice);
    };
    const double start = average(perPage, false);
    const double end = average(perPage, true);
    state.counters["layout_ms_start"] = average(layoutPerPage, false);
    state.counters["layout_ms_end"] = average(layoutPerPage, true);
    state.counters["pages"] = pages;
    state.counters["pages_per_min"] = seconds > 0 ? pages / seconds * 60.0 : 0;
    state.counters["ms_per_page_start"] = start;
    state.counters["ms_per_page_end"] = end;
    state.counters["end_over_start"] = start > 0 ? end / start : 0;
    state.counters["peak_MB"] = peakMegabytes();
    setServerDateSource(ServerDateSource());
}

void scales(benchmark::internal::Benchmark *b)
{
    if (smallScale()) {
        b->Arg(3000);
    } else {
        b->Arg(30000);
        b->Arg(300000);
    }
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Est100ToPdf)->Apply(scales);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
