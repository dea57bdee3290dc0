// The recordset export's workbook as the supplier list writes it (saved, not shown, header
// "Tahoma" 9, a progress bar attached), over a 300,000-row recordset of five typed columns shaped
// like the work table's (branch, date, history, value, account), set against writing the same
// cells, read out of the recordset before the clock, straight through libxlsxwriter in the same
// run, synced and renamed over its target as the export's workbook is. Counters: rows per second, the ratio of the export's time to the straight write's
// (ratio_to_direct), the recordset's own storage, and how far the process's peak resident memory
// rose during the export above what it held before (peak_growth_MB: the workbook must not grow
// with the rows). QUENDRAL_BENCH_SCALE=small runs 3,000 rows.
#include "bench_durable.h"
#include "bench_main.h"
#include "components/database_export.h"

#include "platform/db/recordset.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include <xlsxwriter.h>

namespace {

int rowCount()
{
    return qEnvironmentVariable("QUENDRAL_BENCH_SCALE") == QLatin1String("small") ? 3000 : 300000;
}

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS").
double statusMegabytes(const char *field)
{
    double kb = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t len = std::strlen(field);
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, field, len) == 0 && line[len] == ':') {
                kb = std::atof(line + len + 1);
                break;
            }
        }
        std::fclose(f);
    }
    return kb / 1024.0;
}

// Lets the peak resident memory start again from the current one (Linux: clear_refs 5).
void resetPeak()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

const Recordset &workRows()
{
    static const Recordset rs = [] {
        const QList<DbColumn> columns{{QStringLiteral("CD_FILIAL"), DbType::Integer},
                                      {QStringLiteral("DT_LANC"), DbType::Date},
                                      {QStringLiteral("HISTORICO"), DbType::Text},
                                      {QStringLiteral("VLR_LANC"), DbType::Decimal},
                                      {QStringLiteral("CD_CTB_CNT"), DbType::Text}};
        const QStringList histories{QStringLiteral("PAGTO TITULO FORNECEDOR NF "), QStringLiteral("RECEBIMENTO CARTAO "),
                                    QStringLiteral("VENDA A VISTA CUPOM "), QStringLiteral("TARIFA BANCARIA DOC "),
                                    QStringLiteral("DEVOLUCAO DE COMPRA NF ")};
        RecordsetValues values;
        const QDate first(2026, 3, 1);
        for (int i = 0; i < rowCount(); ++i) {
            values.push(QVariant(qlonglong(1 + i % 10)));
            values.push(QVariant(first.addDays(i % 31)));
            values.push(QVariant(histories.at(i % histories.size()) + QString::number(100000 + i)));
            values.push(QVariant(QStringLiteral("%1.%2").arg(1000 + (i * 37) % 90000).arg(i % 100, 2, 10, QLatin1Char('0'))));
            values.push(QVariant(QStringLiteral("1.1.2.%1.%2").arg(i % 9 + 1, 2, 10, QLatin1Char('0')).arg(i % 700 + 1, 4, 10, QLatin1Char('0'))));
        }
        return Recordset(columns, std::move(values));
    }();
    return rs;
}

// The same cells in plain form, read from the recordset once, before any clock: the straight
// write below only writes them.
struct PlainCells {
    std::vector<double> branches, values;
    std::vector<lxw_datetime> dates;
    std::vector<QByteArray> histories, accounts;
};

const PlainCells &plainCells(const Recordset &rs)
{
    static const PlainCells cells = [&rs] {
        PlainCells c;
        for (int r = 0; r < rs.recordCount(); ++r) {
            c.branches.push_back(rs.valueAt(r, 0).toDouble());
            const QDate d = rs.valueAt(r, 1).toDate();
            c.dates.push_back(lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0});
            c.histories.push_back(rs.valueAt(r, 2).toString().toUtf8());
            c.values.push_back(rs.valueAt(r, 3).toString().toDouble());
            c.accounts.push_back(rs.valueAt(r, 4).toString().toUtf8());
        }
        return c;
    }();
    return cells;
}

// The same cells written straight through libxlsxwriter (constant memory, as the export), into a
// file beside the target that is synced and renamed over it, as the export's workbook is. False
// when the write failed.
bool writeDirect(const Recordset &rs, const PlainCells &cells, const QString &path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray target = QFile::encodeName(path);
    const QByteArray name = target + ".writing";
    lxw_workbook *wb = workbook_new_opt(name.constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *header = workbook_add_format(wb);
    format_set_font_name(header, "Tahoma");
    format_set_font_size(header, 9);
    format_set_bold(header);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    for (int c = 0; c < rs.fieldCount(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), rs.columns().at(c).name.toUtf8().constData(), header);
    for (size_t r = 0; r < cells.branches.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        worksheet_write_number(ws, row, 0, cells.branches[r], nullptr);
        lxw_datetime dt = cells.dates[r];
        worksheet_write_datetime(ws, row, 1, &dt, date);
        worksheet_write_string(ws, row, 2, cells.histories[r].constData(), nullptr);
        worksheet_write_number(ws, row, 3, cells.values[r], nullptr);
        worksheet_write_string(ws, row, 4, cells.accounts[r].constData(), nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR && benchsuite::syncAndReplace(name, target);
}

void BM_ExportToExcel(benchmark::State &state)
{
    QTemporaryDir dir;
    // The recordset is built before the measure: the export reads it, it does not own it.
    Recordset &rs = const_cast<Recordset &>(workRows());
    const PlainCells &cells = plainCells(rs);
    QProgressBar bar;
    DatabaseExport exporter;
    exporter.setADORecordset(&rs);
    exporter.setProgressBar(&bar);
    exporter.setFilePath(dir.filePath(QStringLiteral("Cad_Forn_Conta_contabil.xlsx")));
    ExcelExportOptions options;
    options.SaveFile = true;
    options.VisibleInstance = false;
    double exportSeconds = 0;
    double directSeconds = 0;
    double peakGrowth = 0;
    for (auto _ : state) {
        const double before = statusMegabytes("VmRSS");
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        if (!exporter.ExportToExcel(options))
            state.SkipWithError("the export failed");
        exportSeconds += timer.nsecsElapsed() / 1e9;
        peakGrowth = std::max(peakGrowth, statusMegabytes("VmHWM") - before);
        state.PauseTiming();
        timer.restart();
        if (!writeDirect(rs, cells, dir.filePath(QStringLiteral("direct.xlsx"))))
            state.SkipWithError("the straight write failed");
        directSeconds += timer.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rs.recordCount()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ratio_to_direct"] = directSeconds > 0 ? exportSeconds / directSeconds : 0;
    state.counters["recordset_MB"] = double(rs.storageBytes()) / (1024.0 * 1024.0);
    state.counters["peak_growth_MB"] = peakGrowth;
}
BENCHMARK(BM_ExportToExcel)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchsuite::BenchMain bench(argc, argv, {});
    const int exitCode = bench.run();
    return exitCode;
}
