#include "platform/core/run_time_error.h"
#include "platform/report/print_dialog.h"
#include "platform/report/report.h"
#include "platform/report/report_excel.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_run.h"
#include "platform/report/report_value.h"
#include "platform/report/report_viewer.h"
#include "platform/text/regional.h"
#include "private_print_queue.h"
#include "window_system_input.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

namespace {

// Texts of a page in the order the engine placed them, page counts resolved.
QStringList texts(const ReportDocument &doc, int page)
{
    QStringList out;
    for (const ReportDrawOp &op : doc.page(page).ops)
        if (op.kind == ReportDrawOp::Text || op.kind == ReportDrawOp::PageCount)
            out << doc.textOf(op);
    return out;
}

// A copy: pages are read back from the document's spool, each read a new page.
std::optional<ReportDrawOp> findOp(const ReportDocument &doc, int page, const QString &text)
{
    for (const ReportDrawOp &op : doc.page(page).ops)
        if (op.kind == ReportDrawOp::Text && op.text == text)
            return op;
    return std::nullopt;
}

// Two group levels (region, branch), a detail with an amount, subtotals per branch and region,
// a grand total, page number and count in the footer.
class SmallReport : public Report {
public:
    explicit SmallReport(int detailHeight = 240)
    {
        reportHeader().setHeight(240);
        reportHeader().addLabel(QStringLiteral("RH"), QStringLiteral("INICIO"), 0, 0, 2000);
        pageHeader().setHeight(240);
        pageHeader().addLabel(QStringLiteral("PH"), QStringLiteral("CABECALHO"), 0, 0, 2000);
        ReportSection &region = addGroup(QStringLiteral("GH1"), QStringLiteral("REGIAO"), QStringLiteral("GF1"));
        region.addField(QStringLiteral("fRegiao"), QStringLiteral("regiao"), QString(), 0, 0, 2000);
        ReportSection &branch = addGroup(QStringLiteral("GH2"), QStringLiteral("FILIAL"), QStringLiteral("GF2"));
        branch.addField(QStringLiteral("fFilial"), QStringLiteral("FILIAL"), QStringLiteral("00"), 0, 0, 2000);
        detail().setHeight(detailHeight);
        detail().addField(QStringLiteral("fNome"), QStringLiteral("NOME"), QString(), 0, 0, 2000);
        detail().addField(QStringLiteral("fValor"), QStringLiteral("VALOR"), QStringLiteral("standard"), 3000, 0,
                          1500, ReportAlign::Right);
        groupFooter(1).setHeight(240);
        groupFooter(1).addLabel(QStringLiteral("lSub2"), QStringLiteral("SUB FILIAL"), 0, 0, 2000);
        groupFooter(1).addSummary(QStringLiteral("sSub2"), ReportSummary::GroupSum, QStringLiteral("VALOR"),
                                  QStringLiteral("standard"), 3000, 0, 1500);
        groupFooter(0).setHeight(240);
        groupFooter(0).addLabel(QStringLiteral("lSub1"), QStringLiteral("SUB REGIAO"), 0, 0, 2000);
        groupFooter(0).addSummary(QStringLiteral("sSub1"), ReportSummary::GroupSum, QStringLiteral("VALOR"),
                                  QStringLiteral("standard"), 3000, 0, 1500);
        pageFooter().setHeight(240);
        pageFooter().addLabel(QStringLiteral("LBL_PAG"), QString(), 0, 0, 1500);
        pageFooter().addLabel(QStringLiteral("lDe"), QStringLiteral("de"), 1600, 0, 300);
        pageFooter().addSummary(QStringLiteral("fPaginas"), ReportSummary::PageCount, QString(), QString(), 2000, 0,
                                500, ReportAlign::Left);
        pageFooter().setFormatHandler([this](ReportFormatContext &ctx) {
            item(QStringLiteral("LBL_PAG"))->text = QStringLiteral("Página ") + QStringLiteral(" %1").arg(ctx.pageNumber());
        });
        reportFooter().setHeight(240);
        reportFooter().addLabel(QStringLiteral("lTot"), QStringLiteral("TOTAL"), 0, 0, 2000);
        reportFooter().addSummary(QStringLiteral("sTot"), ReportSummary::ReportSum, QStringLiteral("VALOR"),
                                  QStringLiteral("standard"), 3000, 0, 1500);
    }
};

ReportRows sampleRows()
{
    ReportRows rows({QStringLiteral("REGIAO"), QStringLiteral("FILIAL"), QStringLiteral("NOME"), QStringLiteral("VALOR")});
    rows.addRow({QStringLiteral("SUL"), 1, QStringLiteral("a"), QStringLiteral("10.10")});
    rows.addRow({QStringLiteral("SUL"), 1, QStringLiteral("b"), QStringLiteral("0.20")});
    rows.addRow({QStringLiteral("SUL"), 2, QStringLiteral("c"), 1000.0});
    rows.addRow({QStringLiteral("NORTE"), 2, QStringLiteral("d"), QStringLiteral("-5.0000")});
    return rows;
}

class ReportEngineTest : public ::testing::Test {
protected:
    void SetUp() override { Regional::setCurrent(RegionalSettings::brazilian()); }
};

TEST_F(ReportEngineTest, SectionsComeInBandOrderWithGroupBreaksSubtotalsAndTotal)
{
    SmallReport report;
    report.setRows(sampleRows());
    ReportRun run(report);
    run.runToEnd();
    ASSERT_EQ(run.document().pageCount(), 1);
    const QStringList expected{
        "INICIO", "CABECALHO",
        "SUL", "01", "a", "10,10", "b", "0,20", "SUB FILIAL", "10,30",
        "02", "c", "1.000,00", "SUB FILIAL", "1.000,00", "SUB REGIAO", "1.010,30",
        "NORTE", "02", "d", "-5,00", "SUB FILIAL", "-5,00", "SUB REGIAO", "-5,00",
        "TOTAL", "1.005,30",
        "Página  1", "de", "1"};
    EXPECT_EQ(texts(run.document(), 0), expected);
}

TEST_F(ReportEngineTest, PageNumberAndCountOnFirstAndLastPageAndHeadersRepeat)
{
    SmallReport report(3000);  // a few detail rows fill an A4 page
    ReportRows rows({QStringLiteral("REGIAO"), QStringLiteral("FILIAL"), QStringLiteral("NOME"), QStringLiteral("VALOR")});
    for (int i = 0; i < 12; ++i)
        rows.addRow({QStringLiteral("SUL"), 1, QStringLiteral("n%1").arg(i), 1});
    report.setRows(std::move(rows));
    ReportRun run(report);
    run.runToEnd();
    const ReportDocument &doc = run.document();
    ASSERT_GE(doc.pageCount(), 3);
    const QString count = QString::number(doc.pageCount());
    const QStringList first = texts(doc, 0);
    const QStringList last = texts(doc, doc.pageCount() - 1);
    EXPECT_TRUE(first.contains("Página  1")) << first.join('|').toStdString();
    EXPECT_EQ(first.last(), count);
    EXPECT_TRUE(last.contains(QStringLiteral("Página  %1").arg(doc.pageCount())));
    EXPECT_EQ(last.last(), count);
    // The report header only on the first page; the page header on every page.
    EXPECT_EQ(first.count("INICIO"), 1);
    EXPECT_EQ(last.count("INICIO"), 0);
    for (int p = 0; p < doc.pageCount(); ++p)
        EXPECT_TRUE(texts(doc, p).contains("CABECALHO")) << p;
    // Every row printed exactly once, in order, and the total on the last page.
    QStringList names;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QString &t : texts(doc, p))
            if (t.startsWith('n'))
                names << t;
    ASSERT_EQ(names.size(), 12);
    EXPECT_EQ(names.first(), "n0");
    EXPECT_EQ(names.last(), "n11");
    EXPECT_TRUE(last.contains("TOTAL"));
    EXPECT_TRUE(last.contains("12,00"));
    // No band runs into the page footer.
    for (int p = 0; p < doc.pageCount(); ++p) {
        const ReportPage page = doc.page(p);
        const ReportDrawOp *footer = nullptr;
        for (const ReportDrawOp &op : page.ops)
            if (op.text.startsWith("Página"))
                footer = &op;
        ASSERT_NE(footer, nullptr);
        for (const ReportDrawOp &op : page.ops) {
            if (op.text.startsWith('n')) {
                EXPECT_LE(op.y + 3000, footer->y) << p;
            }
        }
    }
}

TEST_F(ReportEngineTest, FormattingEventHidesSectionAndSwitchesBoldRowByRow)
{
    SmallReport report;
    report.setRows(sampleRows());
    // Rows of a negative amount are hidden; amounts of 10 or more are bold, others normal.
    report.detail().setFormatHandler([&report](ReportFormatContext &ctx) {
        qint64 units = 0;
        ReportValue::toUnits(ctx.value("VALOR"), &units);
        ctx.section().setVisible(units >= 0);
        report.item("fNome")->bold = units >= 100000;
        report.item("fValor")->bold = units >= 100000;
    });
    report.beforePreview();
    ReportRun run(report);
    run.runToEnd();
    const ReportDocument &doc = run.document();
    const QStringList all = texts(doc, 0);
    EXPECT_FALSE(all.contains("d"));
    // The hidden row's amount shows only in its subtotals (branch, region), not as a line.
    EXPECT_EQ(all.count("-5,00"), 2);
    // The hidden row still counts in the sums.
    EXPECT_TRUE(all.contains("1.005,30"));
    ASSERT_TRUE(findOp(doc, 0, "a").has_value());
    EXPECT_TRUE(findOp(doc, 0, "a")->bold());
    EXPECT_FALSE(findOp(doc, 0, "b")->bold());
    EXPECT_TRUE(findOp(doc, 0, "c")->bold());
    // After the preview the design comes back: visible and not bold.
    report.afterPreview();
    EXPECT_TRUE(report.detail().isVisible());
    EXPECT_FALSE(report.item("fNome")->bold);
}

// A stop holds the run after its page: the pages so far stay, and the run is not taken for a
// whole report. Resumed, it lays the rest out as a run never stopped does, up to the last totals.
// A run whose handler raised lays nothing more out, resumed or not.
TEST_F(ReportEngineTest, AStopHoldsTheRunUntilItIsResumed)
{
    SmallReport report(3000);
    ReportRows rows({QStringLiteral("REGIAO"), QStringLiteral("FILIAL"), QStringLiteral("NOME"), QStringLiteral("VALOR")});
    for (int i = 0; i < 40; ++i)
        rows.addRow({QStringLiteral("SUL"), 1, QStringLiteral("n%1").arg(i), 1});
    report.setRows(std::move(rows));
    ReportRun whole(report);
    whole.runToEnd();
    const int pages = whole.document().pageCount();
    ASSERT_GT(pages, 3);

    ReportRun run(report);
    ASSERT_TRUE(run.step());
    run.stop();
    EXPECT_FALSE(run.step());
    run.runToEnd();
    EXPECT_FALSE(run.isFinished());
    EXPECT_TRUE(run.wasStopped());
    EXPECT_EQ(run.document().pageCount(), 1);
    EXPECT_EQ(texts(run.document(), 0).last(), "1");

    run.resume();
    run.runToEnd();
    EXPECT_TRUE(run.isFinished());
    EXPECT_FALSE(run.wasStopped());
    ASSERT_EQ(run.document().pageCount(), pages);
    for (int p = 0; p < pages; ++p)
        EXPECT_EQ(texts(run.document(), p), texts(whole.document(), p)) << "page " << p + 1;
    EXPECT_TRUE(texts(run.document(), pages - 1).contains("40,00")) << texts(run.document(), pages - 1).join(" | ").toStdString();

    // A handler that raises on the eleventh row.
    report.detail().setFormatHandler([](ReportFormatContext &context) {
        if (context.row() == 10)
            throw RunTimeError(RunTimeErrorNumber::Fail, QStringLiteral("teste"), QStringLiteral("falhou"));
    });
    ReportRun failing(report);
    EXPECT_THROW(failing.runToEnd(), RunTimeError);
    const int laidOut = failing.document().pageCount();
    EXPECT_TRUE(failing.hasFailed());
    failing.resume();
    EXPECT_FALSE(failing.step());
    EXPECT_FALSE(failing.isFinished());
    EXPECT_EQ(failing.document().pageCount(), laidOut);
}

TEST_F(ReportEngineTest, NoRowsGivesOnePageWithHeadersAndZeroTotal)
{
    SmallReport report;
    report.setRows(ReportRows({QStringLiteral("REGIAO"), QStringLiteral("FILIAL"), QStringLiteral("NOME"), QStringLiteral("VALOR")}));
    ReportRun run(report);
    run.runToEnd();
    ASSERT_EQ(run.document().pageCount(), 1);
    const QStringList t = texts(run.document(), 0);
    EXPECT_FALSE(t.contains("SUB FILIAL"));
    EXPECT_TRUE(t.contains("TOTAL"));
    EXPECT_TRUE(t.contains("0,00"));
}

struct FormatCase {
    const char *name;
    QVariant value;
    const char *format;
    const char *expected;
};

class ReportValueFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override { Regional::setCurrent(RegionalSettings::brazilian()); }
};

TEST_P(ReportValueFormat, ShowsValueThroughFormat)
{
    EXPECT_EQ(ReportValue::format(GetParam().value, QString::fromUtf8(GetParam().format)).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportValueFormat,
    ::testing::Values(
        FormatCase{"DecimalTextStandard", QVariant(QStringLiteral("1234.5")), "standard", "1.234,50"},
        FormatCase{"NegativeDecimalText", QVariant(QStringLiteral("-0.5000")), "#,##0.00", "-0,50"},
        FormatCase{"IntegerTwoDigits", QVariant(3), "00", "03"},
        FormatCase{"SixDigits", QVariant(QStringLiteral("42")), "000000", "000042"},
        FormatCase{"DateShortYear", QVariant(QDate(2026, 1, 5)), "dd/mm/yy", "05/01/26"},
        FormatCase{"IsoDateText", QVariant(QStringLiteral("2026-01-31")), "dd/mm/yyyy", "31/01/2026"},
        FormatCase{"TextUnchanged", QVariant(QStringLiteral("MOVIMENTO DE VENDAS")), "", "MOVIMENTO DE VENDAS"},
        FormatCase{"NullEmpty", QVariant(), "standard", ""}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

TEST(ReportValueSums, DecimalTextAddsUpExactly)
{
    qint64 total = 0;
    for (int i = 0; i < 1000; ++i) {
        qint64 u = 0;
        ASSERT_TRUE(ReportValue::toUnits(QStringLiteral("0.10"), &u));
        total += u;
    }
    EXPECT_EQ(ReportValue::unitsToText(total), "100.0000");
    qint64 u = 0;
    EXPECT_FALSE(ReportValue::toUnits(QVariant(), &u));
    EXPECT_FALSE(ReportValue::toUnits(QStringLiteral("abc"), &u));
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(ReportEngineTest, PdfAndWorkbookCarryThePages)
{
    SmallReport report;
    report.setRows(sampleRows());
    ReportRun r(report);
    r.runToEnd();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("small.pdf");
    ASSERT_TRUE(ReportPainter::writePdf(r.document(), pdf, "Teste"));
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("CABECALHO")) << text.toStdString();
    EXPECT_TRUE(text.contains("1.005,30"));
    // pdftotext lays blanks out by position, so the two blanks may come back as one.
    EXPECT_TRUE(text.contains(QRegularExpression("Página +1 +de +1"))) << text.toStdString();

    const QString xlsx = dir.filePath("small.xlsx");
    ASSERT_TRUE(ReportExcel::writeWorkbook(r.document(), xlsx));
    const QString sheet = run("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    EXPECT_TRUE(sheet.contains("<t>CABECALHO</t>") || sheet.contains(">CABECALHO<")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<v>1005.3</v>")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("SUB REGIAO"));
    // No temporary file left next to the outputs.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A writer (or a print into a file) whose between-pages step answers false at the second page of
// its last pass: no further page is done, the answer is false with no error text, and the folder
// holds what it held before (an earlier file of the name stays, no temporary file is left; the
// file a print into a file had begun goes).
struct StoppedWriterCase {
    const char *name;
    const char *file;
    // The passes over the pages: the step stops at the second page of the last.
    int passes;
    bool (*write)(const ReportDocument &document, const QString &file, QString *error,
                  const std::function<bool(int)> &step);
    bool keepsEarlierFile;
};

void PrintTo(const StoppedWriterCase &c, std::ostream *os)
{
    *os << c.name;
}

// Pages that say their number ("pagina 1", ...), added to `document`.
void addNumberedPages(ReportDocument &document, int count)
{
    for (int i = 0; i < count; ++i) {
        ReportPage page;
        ReportDrawOp line;
        line.text = QStringLiteral("pagina %1").arg(i + 1);
        line.x = 1000;
        line.y = 1000;
        line.w = 4000;
        line.h = 300;
        page.ops.push_back(line);
        document.appendPage(page);
    }
}

class StoppedWriter : public ::testing::TestWithParam<StoppedWriterCase> {};

TEST_P(StoppedWriter, LeavesNoFileAndNoError)
{
    const StoppedWriterCase &c = GetParam();
    ReportDocument document;
    addNumberedPages(document, 5);
    QTemporaryDir dir;
    const QString target = dir.filePath(QString::fromLatin1(c.file));
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("arquivo anterior");
    }
    QList<int> steps;
    int pass = 1;
    const auto step = [&](int done) {
        steps << done;
        if (done == 5)
            ++pass;
        return !(pass == c.passes && done == 2);
    };
    QString error = QStringLiteral("não lido");
    EXPECT_FALSE(c.write(document, target, &error, step));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QList<int> expected;
    for (int p = 1; p < c.passes; ++p)
        expected << 1 << 2 << 3 << 4 << 5;
    expected << 1 << 2;
    EXPECT_EQ(steps, expected);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (c.keepsEarlierFile) {
        EXPECT_EQ(left, QStringList{QString::fromLatin1(c.file)});
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "arquivo anterior");
    } else {
        EXPECT_TRUE(left.isEmpty()) << left.join(" | ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, StoppedWriter,
    ::testing::Values(
        StoppedWriterCase{"Pdf", "relatorio.pdf", 1,
                          [](const ReportDocument &d, const QString &f, QString *e, const std::function<bool(int)> &s) {
                              int number = -1;
                              const bool written = ReportPainter::writePdf(d, f, QString(), e, s, &number);
                              EXPECT_EQ(number, 0);
                              return written;
                          },
                          true},
        StoppedWriterCase{"Workbook", "relatorio.xlsx", 2,
                          [](const ReportDocument &d, const QString &f, QString *e, const std::function<bool(int)> &s) {
                              int number = -1;
                              const bool written = ReportExcel::writeWorkbook(d, f, e, s, &number);
                              EXPECT_EQ(number, 0);
                              return written;
                          },
                          true},
        // A printer into a file: the file the clerk agreed to replace stays until the print is whole.
        StoppedWriterCase{"PrintIntoAFile", "impresso.pdf", 1,
                          [](const ReportDocument &d, const QString &f, QString *e, const std::function<bool(int)> &s) {
                              QPrinter printer(QPrinter::HighResolution);
                              printer.setOutputFormat(QPrinter::PdfFormat);
                              printer.setOutputFileName(f);
                              e->clear();
                              return ReportPainter::print(d, printer, 0, 0, s);
                          },
                          true}),
    [](const auto &info) { return std::string(info.param.name); });

// A print on a printer of the system's queue (the test's own): the queue is handed one job, and
// only once every page is in its file: the job holds every page, named and set as the print dialog
// left the printer. A print given up midway hands the queue nothing, and one the queue refuses
// fails. The file painted for the queue is gone in every case.
TEST_F(ReportEngineTest, APrintReachesTheQueueOnlyWholeWithTheDialogsOptions)
{
    PrivatePrintQueue queue;
    if (!queue.available())
        GTEST_SKIP() << "no print scheduler of the test's own: " << queue.log().toStdString();
    QTemporaryDir temporary;
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    struct PutBack {
        QByteArray temp;
        ~PutBack() { qputenv("TMPDIR", temp); }
    } putBack{previousTemp};

    ReportDocument document;
    addNumberedPages(document, 5);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(PrivatePrintQueue::printerName());
    ASSERT_EQ(printer.printerName(), PrivatePrintQueue::printerName()) << "the print support does not see the queue";
    printer.setCopyCount(2);
    printer.setCollateCopies(true);
    printer.setDocName(QStringLiteral("Razão analítico"));
    QList<int> jobsAtPage;
    ASSERT_TRUE(ReportPainter::print(document, printer, 0, 0, [&](int) {
        jobsAtPage << queue.jobs().size();
        return true;
    }));
    EXPECT_EQ(jobsAtPage, QList<int>(5, 0)) << "the queue was handed the print before it was whole";
    QList<PrivatePrintQueue::Job> jobs = queue.jobs();
    ASSERT_EQ(jobs.size(), 1);
    const PrivatePrintQueue::Job &job = jobs.first();
    EXPECT_EQ(job.name, QStringLiteral("Razão analítico"));
    EXPECT_EQ(job.copies, 2);
    EXPECT_TRUE(job.collate);
    EXPECT_TRUE(job.media.contains(QStringLiteral("a4"), Qt::CaseInsensitive)) << job.media.toStdString();
    EXPECT_EQ(job.sides, QStringLiteral("one-sided"));
    const QString printed = temporary.filePath(QStringLiteral("recebido.pdf"));
    {
        QFile file(printed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(job.document);
    }
    const QStringList pages = run("pdftotext", {"-layout", printed, "-"}).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 5);
    EXPECT_TRUE(pages[4].contains(QStringLiteral("pagina 5"))) << pages[4].toStdString();
    QFile::remove(printed);

    EXPECT_FALSE(ReportPainter::print(document, printer, 0, 0, [](int done) { return done < 2; }));
    EXPECT_EQ(queue.jobs().size(), 1) << "a print given up reached the queue";

    // A queue that refuses the job: the print fails, it is not taken for printed.
    QPrinter refusing(QPrinter::HighResolution);
    refusing.setPrinterName(PrivatePrintQueue::refusingPrinterName());
    ASSERT_EQ(refusing.printerName(), PrivatePrintQueue::refusingPrinterName());
    EXPECT_FALSE(ReportPainter::print(document, refusing));
    EXPECT_TRUE(QDir(temporary.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(temporary.path()).entryList(QDir::Files | QDir::Hidden).join(" | ").toStdString();
}

TEST_F(ReportEngineTest, WritersRefuseAFolderThatDoesNotExist)
{
    SmallReport report;
    report.setRows(sampleRows());
    ReportRun r(report);
    r.runToEnd();
    EXPECT_FALSE(ReportPainter::writePdf(r.document(), "/nonexistent-folder/x.pdf"));
    EXPECT_FALSE(ReportExcel::writeWorkbook(r.document(), "/nonexistent-folder/x.xlsx"));
}

TEST_F(ReportEngineTest, PdfFileWrittenPageByPageAppearsOnlyOnCommit)
{
    auto page = [](const QString &text) {
        ReportPage p;
        ReportDrawOp line;
        line.text = text;
        line.x = 1000;
        line.y = 1000;
        line.w = 4000;
        line.h = 240;
        p.ops.push_back(line);
        ReportDrawOp count = line;
        count.kind = ReportDrawOp::PageCount;
        count.text.clear();
        count.x = 6000;
        p.ops.push_back(count);
        return p;
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath("pages.pdf");
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // Given up before the commit: the earlier file stays as it was, and nothing is left beside it.
    {
        ReportPainter::PdfFile file(pdf, ReportDocument::paperLayout(QPageLayout::Portrait));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.addPage(page("PRIMEIRA"), 2));
    }
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    kept.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pages.pdf"});

    // Committed: both pages, each with the page count it was given.
    ReportPainter::PdfFile file(pdf, ReportDocument::paperLayout(QPageLayout::Portrait), "Teste");
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.addPage(page("PRIMEIRA"), 2));
    ASSERT_TRUE(file.addPage(page("SEGUNDA"), 2));
    QString error;
    ASSERT_TRUE(file.commit(&error)) << error.toStdString();
    const QStringList pages = run("pdftotext", {"-layout", pdf, "-"}).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QRegularExpression("PRIMEIRA +2"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QRegularExpression("SEGUNDA +2"))) << pages[1].toStdString();
    // A step after the commit fails instead of writing into a closed file.
    EXPECT_FALSE(file.addPage(page("TERCEIRA"), 3, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ReportEngineTest, ViewerLaysOutInTheBackgroundAndInsertsToolsByPosition)
{
    ReportViewer viewer;
    EXPECT_EQ(viewer.toolCount(), 20);
    QAction *first = viewer.insertTool(1, "Exportar");
    QAction *beyond = viewer.insertTool(22, "Parar");
    EXPECT_EQ(viewer.tool(1), first);
    EXPECT_EQ(viewer.tool(21), beyond);
    QSignalSpy clicks(&viewer, &ReportViewer::toolbarClick);
    first->trigger();
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<QAction *>(), first);

    SmallReport report(3000);
    ReportRows rows({QStringLiteral("REGIAO"), QStringLiteral("FILIAL"), QStringLiteral("NOME"), QStringLiteral("VALOR")});
    for (int i = 0; i < 40; ++i)
        rows.addRow({QStringLiteral("SUL"), 1, QStringLiteral("n%1").arg(i), 1});
    report.setRows(std::move(rows));
    QSignalSpy finished(&viewer, &ReportViewer::layoutFinished);
    viewer.setReportSource(&report);
    EXPECT_EQ(viewer.pages().pageCount(), 1);
    EXPECT_TRUE(viewer.isRunning());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_GT(viewer.pages().pageCount(), 5);
    viewer.setCurrentPage(1000);
    EXPECT_EQ(viewer.currentPage(), viewer.pages().pageCount() - 1);
    viewer.setReportSource(nullptr);
    EXPECT_EQ(viewer.pages().pageCount(), 0);
}

// A viewer filling `window`, shown as on a clerk's 1366×768 screen.
ReportViewer *showViewerIn(QWidget &window)
{
    auto *layout = new QVBoxLayout(&window);
    auto *viewer = new ReportViewer(&window);
    layout->addWidget(viewer);
    window.resize(1366, 768);
    window.show();
    return viewer;
}

// The toolbar button of the viewer's tool captioned `caption`.
QWidget *toolButtonOf(ReportViewer &viewer, const QString &caption)
{
    auto *toolbar = viewer.findChild<QToolBar *>();
    for (int i = 0; toolbar && i < viewer.toolCount(); ++i)
        if (viewer.tool(i)->text() == caption)
            return toolbar->widgetForAction(viewer.tool(i));
    return nullptr;
}

// The clicks the window system holds for the viewer while completeLayout lays out the rest (queued
// as the layout lets the screen paint) are dropped: neither the zoom nor the page moves. The
// viewer is not greyed meanwhile, keeps its focus, and takes the same clicks once it has ended.
TEST_F(ReportEngineTest, CompleteLayoutDropsTheClicksThatArriveMeanwhileWithoutGreyingTheViewer)
{
    QWidget window;
    ReportViewer *viewer = showViewerIn(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *scroll = viewer->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    scroll->setFocus();
    QWidget *zoomIn = toolButtonOf(*viewer, QStringLiteral("+"));
    QWidget *next = toolButtonOf(*viewer, QStringLiteral(">"));
    ASSERT_TRUE(zoomIn && zoomIn->isVisible());
    ASSERT_TRUE(next && next->isVisible());

    SmallReport report(3000);
    ReportRows rows({QStringLiteral("REGIAO"), QStringLiteral("FILIAL"), QStringLiteral("NOME"), QStringLiteral("VALOR")});
    for (int i = 0; i < 40; ++i)
        rows.addRow({QStringLiteral("SUL"), 1, QStringLiteral("n%1").arg(i), 1});
    report.setRows(std::move(rows));
    viewer->setReportSource(&report);
    ASSERT_TRUE(viewer->isRunning());
    bool queuedWhileRunning = false;
    bool greyed = false;
    QTimer::singleShot(0, viewer, [&] {
        queuedWhileRunning = viewer->isRunning();
        greyed = !viewer->isEnabled();
        queueWindowClick(zoomIn);
        queueWindowClick(next);
        queueWindowKeys(scroll, QStringLiteral("1 "));
    });
    viewer->completeLayout();
    // Whatever the window system still holds reaches the window now.
    QCoreApplication::processEvents();

    EXPECT_TRUE(queuedWhileRunning) << "no paint turn ran during the layout";
    EXPECT_FALSE(greyed);
    EXPECT_FALSE(viewer->isRunning());
    EXPECT_GT(viewer->pages().pageCount(), 5);
    EXPECT_EQ(viewer->zoom(), 100);
    EXPECT_EQ(viewer->currentPage(), 0);
    EXPECT_TRUE(viewer->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), scroll);

    queueWindowClick(zoomIn);
    queueWindowClick(next);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer->zoom(), 125);
    EXPECT_EQ(viewer->currentPage(), 1);
    viewer->setReportSource(nullptr);
}

// The report a viewer prints is dropped, or another takes its place, from an event the print lets
// run (as a window holding the viewer does when it is closed): while the rest of the report is laid
// out, or while the print dialog is open. The run under that work is kept until the work returns,
// nothing is printed, no failure is told, and the viewer shows what it was given last.
struct DroppedWhilePrintingCase {
    const char *name;
    bool inDialog;  // else while the rest is laid out
    bool replaced;  // another report takes its place, else none
};

class ReportDroppedWhilePrinting : public ReportEngineTest,
                                   public ::testing::WithParamInterface<DroppedWhilePrintingCase> {};

TEST_P(ReportDroppedWhilePrinting, NothingIsPrintedAndTheViewerShowsWhatItWasGivenLast)
{
    const DroppedWhilePrintingCase &c = GetParam();
    QWidget window;
    ReportViewer *viewer = showViewerIn(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget *print = toolButtonOf(*viewer, QStringLiteral("Imprimir"));
    ASSERT_TRUE(print && print->isVisible());

    const auto rowsNamed = [](const QString &name, int count) {
        ReportRows rows({QStringLiteral("REGIAO"), QStringLiteral("FILIAL"), QStringLiteral("NOME"), QStringLiteral("VALOR")});
        for (int i = 0; i < count; ++i)
            rows.addRow({QStringLiteral("SUL"), 1, QStringLiteral("%1 %2").arg(name).arg(i), 1});
        return rows;
    };
    SmallReport report(3000);
    report.setRows(rowsNamed(QStringLiteral("longo"), 3000));
    SmallReport other(3000);
    other.setRows(rowsNamed(QStringLiteral("outro"), 3));
    Report *const given = c.replaced ? &other : nullptr;

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("impresso.pdf"));
    int dialogs = 0;
    // The run dropped under the work must outlive it: none is destroyed until the print returns,
    // then the dropped one is (a run freed under the layout would be used after its end).
    int destroyedAtDrop = -1, destroyedAfterDrop = -1;
    const auto drop = [&] {
        destroyedAtDrop = ReportRun::destroyedCount();
        viewer->setReportSource(given);
        destroyedAfterDrop = ReportRun::destroyedCount();
    };
    const PrintDialogRunner previous = setPrintDialogRunner([&](QWidget *, QPrinter &printer, int) {
        ++dialogs;
        if (c.inDialog)
            drop();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    viewer->setReportSource(&report);
    ASSERT_TRUE(viewer->isRunning());
    bool droppedDuringLayout = false;
    if (!c.inDialog) {
        // The first paint turn of the layout comes after its first page.
        QTimer::singleShot(0, viewer, [&] {
            droppedDuringLayout = viewer->isBusy() && viewer->isRunning();
            drop();
        });
    }
    QSignalSpy failed(viewer, &ReportViewer::layoutFailed);
    QTest::mouseClick(print, Qt::LeftButton);
    setPrintDialogRunner(previous);

    if (c.inDialog)
        EXPECT_EQ(dialogs, 1);
    else {
        EXPECT_TRUE(droppedDuringLayout) << "no paint turn ran while the report was laid out";
        EXPECT_EQ(dialogs, 0);
    }
    EXPECT_FALSE(QFile::exists(printed));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_FALSE(viewer->isBusy());
    ASSERT_GE(destroyedAtDrop, 0);
    EXPECT_EQ(destroyedAfterDrop, destroyedAtDrop) << "the run was destroyed under the work";
    EXPECT_EQ(ReportRun::destroyedCount(), destroyedAtDrop + 1) << "the dropped run was not let go";
    EXPECT_EQ(viewer->reportSource(), given);
    if (c.replaced) {
        ASSERT_GE(viewer->pages().pageCount(), 1);
        EXPECT_TRUE(texts(viewer->pages(), 0).contains(QStringLiteral("outro 0")));
    } else {
        EXPECT_EQ(viewer->pages().pageCount(), 0);
    }
    viewer->setReportSource(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ReportDroppedWhilePrinting,
    ::testing::Values(DroppedWhilePrintingCase{"DroppedWhileLaidOut", false, false},
                      DroppedWhilePrintingCase{"ReplacedWhileLaidOut", false, true},
                      DroppedWhilePrintingCase{"DroppedWhileTheDialogIsOpen", true, false},
                      DroppedWhilePrintingCase{"ReplacedWhileTheDialogIsOpen", true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- reports at scale ----------------------------------------------------------------------------

// Rows made up from their number: a month of any size without holding it in memory, as a
// recordset read in place would be.
class GeneratedRows : public ReportRowSource {
public:
    explicit GeneratedRows(int count) : mCount(count) {}
    int columnIndex(const QString &name) const override
    {
        static const QStringList names{"FILIAL", "MOVIMENTO", "NOME", "VALOR"};
        return int(names.indexOf(name.toUpper()));
    }
    int rowCount() const override { return mCount; }
    QVariant value(int row, int column) const override
    {
        if (row < 0 || row >= mCount)
            return QVariant();
        switch (column) {
        case 0: return 1 + row / 5000;
        case 1: return QStringLiteral("MOVIMENTO %1").arg(row / 37);
        case 2: return QStringLiteral("LANCAMENTO %1 DO MES COM HISTORICO LONGO").arg(row);
        case 3: return QStringLiteral("%1.%2").arg(row % 9000).arg(row % 100, 2, 10, QLatin1Char('0'));
        default: return QVariant();
        }
    }

private:
    int mCount;
};

// Two group levels and a detail of several items, like the entries report.
class MonthReport : public Report {
public:
    MonthReport(int headerHeight, int detailHeight)
    {
        pageHeader().setHeight(600);
        pageHeader().addLabel("PH", "CABECALHO", 0, 0, 3000);
        pageHeader().addRule("lnPH", 0, 300, 10000);
        ReportSection &branch = addGroup("GH1", "FILIAL", "GF1");
        branch.setHeight(headerHeight);
        branch.addLabel("lFilial", "GH1 FILIAL", 0, 0, 1500);
        branch.addField("fFilial", "FILIAL", "00", 1600, 0, 600);
        ReportSection &kind = addGroup("GH2", "MOVIMENTO", "GF2");
        kind.setHeight(headerHeight);
        kind.addLabel("lMov", "GH2", 0, 0, 400);
        kind.addField("fMov", "MOVIMENTO", QString(), 500, 0, 4000);
        detail().setHeight(detailHeight);
        detail().addField("fNome", "NOME", QString(), 0, 0, 5000);
        for (int i = 0; i < 6; ++i)
            detail().addLabel(QStringLiteral("l%1").arg(i), QStringLiteral("D%1").arg(i), 5100 + i * 500, 0, 450);
        detail().addField("fValor", "VALOR", "standard", 8300, 0, 1500, ReportAlign::Right);
        groupFooter(1).setHeight(240);
        groupFooter(1).addSummary("sMov", ReportSummary::GroupSum, "VALOR", "standard", 8300, 0, 1500);
        pageFooter().setHeight(300);
        pageFooter().addSummary("pag", ReportSummary::PageNumber, QString(), QString(), 0, 0, 1000);
    }
};

// Resident memory of the process now, in megabytes.
double residentMegabytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

TEST_F(ReportEngineTest, MemoryStaysFlatFromAThousandToFiveThousandPages)
{
    MonthReport report(240, 240);
    GeneratedRows rows(5000 * 60);
    report.setRowSource(&rows);
    ReportRun run(report);
    while (run.document().pageCount() < 1000 && run.step()) {
    }
    ASSERT_EQ(run.document().pageCount(), 1000);
    const double atOneThousand = residentMegabytes();
    while (run.document().pageCount() < 5000 && run.step()) {
    }
    ASSERT_EQ(run.document().pageCount(), 5000);
    const double atFiveThousand = residentMegabytes();
    // Pages are spooled as they are finished; only their places stay (a few bytes a page).
    EXPECT_LT(atFiveThousand - atOneThousand, 8.0) << atOneThousand << " MB at 1,000 pages, " << atFiveThousand
                                                    << " MB at 5,000";
    // Pages read back whole, the last as the first.
    EXPECT_EQ(texts(run.document(), 0).first(), "CABECALHO");
    EXPECT_EQ(texts(run.document(), 4999).last(), "5000");
}

struct KeepWithNextCase {
    const char *name;
    int headerHeight;
    int detailHeight;
};

class GroupHeaderAtFootTest : public ReportEngineTest, public ::testing::WithParamInterface<KeepWithNextCase> {};

// However the bands fall, no page ends with a group header: a header that would stand alone at
// the foot of a page goes to the next page with the first row it leads. No row is lost.
TEST_P(GroupHeaderAtFootTest, AGroupHeaderNeverEndsAPage)
{
    MonthReport report(GetParam().headerHeight, GetParam().detailHeight);
    GeneratedRows rows(3000);
    report.setRowSource(&rows);
    ReportRun run(report);
    run.runToEnd();
    const ReportDocument &doc = run.document();
    ASSERT_GT(doc.pageCount(), 10);
    const int footerTop = report.pageHeightTwips() - report.marginTwips() - 300;
    int names = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const ReportPage page = doc.page(p);
        const ReportDrawOp *last = nullptr;
        for (const ReportDrawOp &op : page.ops) {
            if (op.kind != ReportDrawOp::Text || op.y >= footerTop)
                continue;
            if (op.text.startsWith("LANCAMENTO"))
                ++names;
            if (!last || op.y > last->y)
                last = &op;
        }
        ASSERT_NE(last, nullptr) << "page " << p + 1;
        EXPECT_FALSE(last->text.startsWith("GH") || last->text.startsWith("MOVIMENTO "))
            << "page " << p + 1 << " ends with the group header " << last->text.toStdString();
    }
    EXPECT_EQ(names, 3000);
}

INSTANTIATE_TEST_SUITE_P(BandHeights, GroupHeaderAtFootTest,
                         // Heights where, placed one by one, a header would be left at the foot of
                         // some page.
                         ::testing::Values(KeepWithNextCase{"ShortHeadersTallRows", 240, 890},
                                           KeepWithNextCase{"EvenHeadersAndRows", 420, 420},
                                           KeepWithNextCase{"TallHeadersShortRows", 610, 240},
                                           KeepWithNextCase{"NearlyEvenHeadersAndRows", 300, 240}),
                         [](const auto &info) { return std::string(info.param.name); });

// A rule of hyphens is drawn across its whole width in the font it is painted with, so the rules
// under a report's headings reach its last column.
TEST_F(ReportEngineTest, RuleReachesTheEndOfItsWidth)
{
    Report report;
    report.setOrientation(QPageLayout::Landscape);
    report.pageHeader().setHeight(600);
    report.pageHeader().addRule("lnCabecalho", 0, 0, 13920);
    report.pageHeader().addLabel("ultima", "Tipo", 12900, 300, 1020, ReportAlign::Right);
    ReportRun run(report);
    run.runToEnd();
    ASSERT_EQ(run.document().pageCount(), 1);

    // One pixel for ten twips.
    QImage image(report.pageWidthTwips() / 10, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(0.1, 0.1);
        ReportPainter::paintPage(painter, run.document(), 0);
    }
    const int ruleTop = report.marginTwips() / 10;
    int rightmost = -1;
    for (int y = ruleTop; y < ruleTop + 24; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                rightmost = qMax(rightmost, x);
    const int end = (report.marginTwips() + 13920) / 10;
    EXPECT_GE(rightmost, end - 12) << "the rule stops short of the last column";
    EXPECT_LE(rightmost, end + 2) << "the rule runs past its width";
}


// A text too wide for its box is cut to the longest start that fits, measured in the font it is
// painted in; one that fits is painted whole. Each case is painted by the painter and, beside it,
// straight with the text the case expects: the two pictures must be the same.
TEST_F(ReportEngineTest, TextsAreCutToTheLongestStartThatFitsTheirBox)
{
    const QFont font = ReportPainter::fontFor(16, false);
    const QFontMetrics metrics(font);
    const QString sentence = QStringLiteral("Movimento do mês de março, todas as filiais");
    const QString softHyphen = QStringLiteral("Contabi\u00ADlidade geral");
    const QString greek = QStringLiteral("Σύνολο της περιόδου και των υποκαταστημάτων");
    struct Case {
        const char *name;
        QString text;
        int width;
    };
    const Case cases[] = {
        {"roomy", QStringLiteral("Filial 0001"), 4000},
        {"exactWidth", sentence, metrics.horizontalAdvance(sentence)},
        {"oneTwipShort", sentence, metrics.horizontalAdvance(sentence) - 1},
        {"half", sentence, metrics.horizontalAdvance(sentence) / 2},
        {"softHyphenExact", softHyphen, metrics.horizontalAdvance(softHyphen)},
        {"softHyphenShort", softHyphen, metrics.horizontalAdvance(softHyphen) - 1},
        {"beyondLatin1", greek, metrics.horizontalAdvance(greek) / 2},
        {"nothingFits", QStringLiteral("W"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString expected = c.text;
        while (!expected.isEmpty() && metrics.horizontalAdvance(expected) > c.width)
            expected.chop(1);
        ReportDocument document;
        ReportPage page;
        ReportDrawOp op;
        op.text = c.text;
        op.x = 100;
        op.y = 100;
        op.w = c.width;
        op.h = 240;
        page.ops.push_back(op);
        document.appendPage(page);
        auto picture = [&](const std::function<void(QPainter &)> &paint) {
            QImage image(c.width + 2000, 500, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            paint(painter);
            return image;
        };
        const QImage painted = picture([&](QPainter &p) { ReportPainter::paintPage(p, document, 0); });
        const QImage straight = picture([&](QPainter &p) {
            p.setFont(font);
            p.drawText(QRect(op.x, op.y, op.w, std::max(op.h, metrics.height())),
                       Qt::AlignTop | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip, expected);
        });
        EXPECT_TRUE(painted == straight) << "expected \"" << expected.toStdString() << "\"";
    }
}

} // namespace
