#include "shell/glb_relaprev.h"

#include "../export/immutable_file.h"
#include "file_size_limit.h"
#include "paint_watch.h"
#include "common/text_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/report/print_dialog.h"
#include "platform/system/paths.h"
#include "platform/text/regional.h"
#include "private_print_queue.h"
#include "test_support.h"
#include "user_input.h"
#include "window_system_input.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QWindow>
#include <QPrinter>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

// A report of many tall rows that counts the two operations around a preview.
class CountingReport : public Report {
public:
    explicit CountingReport(int rows = 3)
    {
        pageHeader().setHeight(240);
        pageHeader().addLabel("t", "CABECALHO", 0, 0, 3000);
        detail().setHeight(3000);
        detail().addField("n", "NOME", QString(), 0, 0, 3000);
        ReportRows r({"NOME"});
        for (int i = 0; i < rows; ++i)
            r.addRow({QStringLiteral("linha %1").arg(i)});
        setRows(std::move(r));
    }
    void beforePreview() override { ++before; Report::beforePreview(); }
    void afterPreview() override { ++after; Report::afterPreview(); }
    int before = 0, after = 0;
};

// Scripts the save dialog and the desktop viewer for one test.
class Seams {
public:
    Seams()
    {
        mPrevChooser = setSaveFileChooser([this](QWidget *, const SaveFileRequest &r) {
            requests.append(r);
            return answer;
        });
        mPrevOpener = setFileViewerOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    ~Seams()
    {
        setSaveFileChooser(mPrevChooser);
        setFileViewerOpener(mPrevOpener);
    }
    QString answer;
    QList<SaveFileRequest> requests;
    QList<QUrl> opened;

private:
    SaveFileChooser mPrevChooser;
    FileViewerOpener mPrevOpener;
};

// Installs a print dialog of the test's own for as long as it lives, then puts the previous back.
class ScriptedPrintDialog {
public:
    explicit ScriptedPrintDialog(PrintDialogRunner runner) : mPrevious(setPrintDialogRunner(std::move(runner))) {}
    ~ScriptedPrintDialog() { setPrintDialogRunner(std::move(mPrevious)); }
    ScriptedPrintDialog(const ScriptedPrintDialog &) = delete;
    ScriptedPrintDialog &operator=(const ScriptedPrintDialog &) = delete;

private:
    PrintDialogRunner mPrevious;
};

// The printer a print dialog answers with: one into the PDF file `file`.
void printIntoFile(QPrinter &printer, const QString &file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

// A case of a table of the preview's cases, run in the Brazilian regional settings.
template <class Case>
class PreviewCaseTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { Regional::setCurrent(RegionalSettings::brazilian()); }
};

QAction *toolCaptioned(GLB_RELAPREV &w, const QString &caption)
{
    for (int i = 0; i < w.Arv->toolCount(); ++i)
        if (w.Arv->tool(i)->text() == caption)
            return w.Arv->tool(i);
    return nullptr;
}

// The toolbar button of the tool captioned `caption`.
QWidget *toolButton(GLB_RELAPREV &w, const QString &caption)
{
    QAction *tool = toolCaptioned(w, caption);
    auto *toolbar = w.Arv->findChild<QToolBar *>();
    return tool && toolbar ? toolbar->widgetForAction(tool) : nullptr;
}

// The text of a PDF file, as pdftotext reads it.
QString pdfText(const QString &file)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    return pdftotext.waitForFinished(30000) ? QString::fromUtf8(pdftotext.readAllStandardOutput()) : QString();
}

// Shows the preview as on a clerk's 1366×768 screen, where its toolbar shows every tool.
void showAtScreenSize(GLB_RELAPREV &w)
{
    w.showNormal();
    w.setGeometry(QRect(0, 0, 1366, 768));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

TEST(GLB_RELAPREV, ToolbarHasAddedToolsCaptionsAndTooltipsByPosition)
{
    GLB_RELAPREV w;
    EXPECT_EQ(w.objectName(), "GLB_RELAPREV");
    ASSERT_NE(w.findChild<ReportViewer *>("Arv"), nullptr);
    EXPECT_EQ(w.Arv->tool(1)->text(), "Exportar");
    EXPECT_EQ(w.Arv->tool(2)->text(), "Exportar PDF");
    EXPECT_EQ(w.Arv->tool(22)->text(), "Parar");
    EXPECT_EQ(w.Arv->tool(3)->text(), "Imprimir");
    EXPECT_EQ(w.Arv->tool(20)->text(), "Voltar");
    EXPECT_EQ(w.Arv->tool(21)->text(), "Avançar");
    const std::pair<int, QString> tips[] = {
        {0, "Conteúdo"}, {1, "Exportar para excel"}, {2, "Exportar para PDF"}, {3, "Imprimir"},
        {5, "Copiar"}, {7, "Localizar"}, {9, "Visualizar única página"}, {10, "Visualizar varias páginas"},
        {12, "Aumentar Zoom"}, {13, "Diminuir Zoom"}, {16, "Voltar"}, {17, "Avançar"},
        {18, "Número da página"}, {20, "Voltar página"}, {21, "Avançar para proxima página"},
        {22, "Parar Visualização"}};
    for (const auto &[pos, tip] : tips)
        EXPECT_EQ(w.Arv->tool(pos)->toolTip(), tip) << pos;
    EXPECT_FALSE(w.Arv->tool(1)->icon().isNull());
    EXPECT_EQ(w.Arv->zoom(), 100);
}

TEST(GLB_RELAPREV, LoadingWritesNoPictureFileIntoTheProgramFolder)
{
    TestEnvironment env;
    GLB_RELAPREV w;
    EXPECT_FALSE(QFile::exists(QDir(Paths::programDirectory()).filePath("icone.bmp")));
    EXPECT_FALSE(QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath("icone.bmp")));
}

TEST(VisualizaRelatorio, EachReportOpensInANewMaximisedModalWindowWithTheTitle)
{
    CountingReport report;
    QList<QPointer<GLB_RELAPREV>> seen;
    QStringList captions;
    QList<bool> maximised;
    QList<int> pages;
    for (int i = 0; i < 2; ++i) {
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<GLB_RELAPREV *>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            seen.append(w);
            captions << w->windowTitle();
            maximised << w->isMaximized();
            EXPECT_EQ(w->Arv->reportSource(), &report);
            w->Arv->completeLayout();
            pages << w->Arv->pages().pageCount();
            w->close();
        });
        VisualizaRelatorio(report, QStringLiteral("Movimentos com saldo %1").arg(i), 1);
    }
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(captions, QStringList({"Movimentos com saldo 0", "Movimentos com saldo 1"}));
    EXPECT_EQ(maximised, QList<bool>({true, true}));
    EXPECT_EQ(pages.at(0), pages.at(1));
    // Each window is gone when its preview returns.
    EXPECT_TRUE(seen.at(0).isNull());
    EXPECT_TRUE(seen.at(1).isNull());
    EXPECT_EQ(report.before, 2);
    EXPECT_EQ(report.after, 2);
}

TEST(GLB_RELAPREV, ExportCancelledWritesNothingAndOpensNothing)
{
    Seams seams;
    QTemporaryDir dir;
    CountingReport report;
    GLB_RELAPREV w;
    showAtScreenSize(w);
    w.setWindowTitle("Movimentos com saldo");
    w.Arv->setReportSource(&report);
    seams.answer = QString();
    clickToolAction(toolCaptioned(w, "Exportar"));
    ASSERT_EQ(seams.requests.size(), 1);
    EXPECT_TRUE(seams.opened.isEmpty());
    EXPECT_TRUE(w.cdlgFileName().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(GLB_RELAPREV, ExportsWorkbookAndPdfAndOpensEachOnceWithTheViewer)
{
    Regional::setCurrent(RegionalSettings::brazilian());
    Seams seams;
    QTemporaryDir dir;
    CountingReport report(30);
    GLB_RELAPREV w;
    showAtScreenSize(w);
    const QString caption = QStringLiteral("Contabilidade - Exportar movimento contábil - Zembravel");
    w.setWindowTitle(caption);
    w.Arv->setReportSource(&report);

    seams.answer = dir.filePath("saldo");  // no extension: the default one is added
    clickToolAction(toolCaptioned(w, "Exportar"));
    ASSERT_EQ(seams.requests.size(), 1);
    EXPECT_EQ(seams.requests.at(0).defaultSuffix, "xlsx");
    EXPECT_TRUE(seams.requests.at(0).filter.startsWith(QLatin1String("Pasta de trabalho do Excel (*.xlsx)")));
    EXPECT_EQ(seams.requests.at(0).proposedName, RetiraCaracteresEspeciais(caption));
    const QString xlsx = dir.filePath("saldo.xlsx");
    ASSERT_TRUE(QFile::exists(xlsx));
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == "PK");  // a zip package
    ASSERT_EQ(seams.opened.size(), 1);
    EXPECT_EQ(seams.opened.at(0), QUrl::fromLocalFile(xlsx));
    // The whole report went out, not only the pages laid out so far.
    EXPECT_FALSE(w.Arv->isRunning());

    // Other tools do not open the file again.
    clickToolAction(w.Arv->tool(13));
    clickToolAction(w.Arv->tool(21));
    EXPECT_EQ(seams.opened.size(), 1);

    seams.answer = dir.filePath("saldo.pdf");
    clickToolAction(toolCaptioned(w, "Exportar PDF"));
    EXPECT_EQ(seams.requests.at(1).defaultSuffix, "pdf");
    QFile pdf(dir.filePath("saldo.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    EXPECT_EQ(seams.opened.size(), 2);
}

TEST(GLB_RELAPREV, PararStopsARunningReportAndDoesNothingWithoutOne)
{
    GLB_RELAPREV w;
    showAtScreenSize(w);
    clickToolAction(toolCaptioned(w, "Parar"));  // no report: nothing happens
    EXPECT_EQ(w.Arv->pages().pageCount(), 0);

    CountingReport report(400);
    w.Arv->setReportSource(&report);
    ASSERT_TRUE(w.Arv->isRunning());
    const int before = w.Arv->pages().pageCount();
    clickToolAction(toolCaptioned(w, "Parar"));
    EXPECT_FALSE(w.Arv->isRunning());
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Arv->pages().pageCount(), before);
    EXPECT_LT(before, 80);
}

// The save dialog of each export opens in the clerk's export folder on drive C: when it exists, else
// in the home folder; never in the process's working folder.
TEST(GLB_RELAPREV, ExportDialogsOpenInTheExportFolderOrTheHomeFolder)
{
    TestEnvironment env;
    QTemporaryDir elsewhere;
    const QString working = QDir::currentPath();
    struct BackTo {
        QString folder;
        ~BackTo() { QDir::setCurrent(folder); }
    } backTo{working};
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QString exports = env.driveC() + QStringLiteral("/ExportacaoContabil");
    CountingReport report;
    GLB_RELAPREV w;
    showAtScreenSize(w);
    w.Arv->setReportSource(&report);
    for (const bool folderExists : {false, true}) {
        if (folderExists) {
            ASSERT_TRUE(QDir().mkpath(exports));
        }
        for (const char *tool : {"Exportar PDF", "Exportar"}) {
            QString opened;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                watch.stop();
                opened = dialog->directory().absolutePath();
                dialog->reject();
            });
            watch.start(10);
            clickToolAction(toolCaptioned(w, QString::fromLatin1(tool)));
            EXPECT_EQ(opened.toStdString(), QDir(folderExists ? exports : QDir::homePath()).absolutePath().toStdString())
                << tool << (folderExists ? " with the export folder" : " without the export folder");
        }
    }
    EXPECT_TRUE(w.cdlgFileName().isEmpty());
}

// ---- "Parar" while a print or an export lays the report out ------------------------------------------

// How the clerk stops the layout: a click on "Parar" or the Esc key, given to the widget at the
// moment a paint turn of the layout runs, or queued by the window system for the turn after.
enum class StopBy { ClickOnParar, EscKey };
struct StopDuringLayoutCase {
    const char *name;
    const char *tool;  // "Imprimir", "Exportar" or "Exportar PDF"
    const char *file;  // the export's file (none for a print)
    StopBy by;
    bool windowSystem;
};

void PrintTo(const StopDuringLayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class PararDuringLayout : public PreviewCaseTest<StopDuringLayoutCase> {};

// A long report's preview: the clerk presses the tool, and stops once the page count has been
// seen moving under the wait pointer. The print or the export ends there: nothing is printed or
// written, no success is told; the preview takes input again and closes.
TEST_P(PararDuringLayout, GivesUpThePrintOrExportNotTheReport)
{
    const StopDuringLayoutCase &c = GetParam();
    Seams seams;
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    int printDialogs = 0;
    const ScriptedPrintDialog printDialog([&](QWidget *, QPrinter &printer, int) {
        ++printDialogs;
        printIntoFile(printer, dir.filePath("impresso.pdf"));
        return true;
    });

    // Five rows a page: 1200 pages, slow enough to come that the layout lasts until it is stopped.
    CountingReport report(6000);
    report.detail().setFormatHandler([](ReportFormatContext &) { QThread::usleep(300); });
    GLB_RELAPREV w;
    showAtScreenSize(w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Arv->setReportSource(&report);
    QWidget *parar = toolButton(w, "Parar");
    QWidget *zoomIn = toolButton(w, "+");
    ASSERT_TRUE(parar && zoomIn);
    QAction *pageNumber = w.Arv->tool(18);
    ASSERT_TRUE(pageNumber && pageNumber->text().contains(QLatin1Char('/')));
    if (c.file)
        seams.answer = dir.filePath(QString::fromLatin1(c.file));

    // Paint turns of the layout: the pointer over "Parar" and the page count it shows; the stop
    // once the count has moved twice.
    QStringList counts;
    bool waitPointer = true, sawWork = false, stopGiven = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!w.Arv->isBusy() || !w.Arv->isRunning() || stopGiven)
            return;
        sawWork = true;
        waitPointer = waitPointer && parar->cursor().shape() == Qt::WaitCursor;
        if (counts.isEmpty() || counts.last() != pageNumber->text())
            counts << pageNumber->text();
        if (counts.size() < 3)
            return;
        stopGiven = true;
        if (c.windowSystem) {
            if (c.by == StopBy::ClickOnParar)
                queueWindowClick(parar);
            else
                queueWindowKey(&w, Qt::Key_Escape);
        } else if (c.by == StopBy::ClickOnParar) {
            QTest::mouseClick(parar, Qt::LeftButton);
        } else {
            QTest::keyClick(focusedWidget(), Qt::Key_Escape);
        }
    });
    probe.start(5);
    clickToolAction(toolCaptioned(w, QString::fromLatin1(c.tool)));
    probe.stop();
    QCoreApplication::processEvents();

    ASSERT_TRUE(sawWork) << "no paint turn ran while the report was laid out";
    EXPECT_TRUE(stopGiven) << "the page count did not move: " << counts.join(" | ").toStdString();
    EXPECT_TRUE(waitPointer) << "no wait pointer while the report was laid out";
    const auto laidOut = [](const QString &text) { return text.section(QLatin1Char('/'), 1).trimmed().toInt(); };
    for (qsizetype i = 1; i < counts.size(); ++i)
        EXPECT_GT(laidOut(counts[i]), laidOut(counts[i - 1])) << counts.join(" | ").toStdString();
    // The stop ended the print or the export, not the report: it goes on being laid out in the
    // background, as it was when the tool was pressed.
    EXPECT_TRUE(w.Arv->isRunning());
    EXPECT_LT(w.Arv->pages().pageCount(), 1200);
    // Nothing printed or written, no success told.
    EXPECT_EQ(printDialogs, 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(seams.opened.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(" | ").toStdString();
    // The preview takes input again, with its own pointer, and closes.
    EXPECT_FALSE(w.isBusy());
    EXPECT_FALSE(w.Arv->isBusy());
    EXPECT_NE(parar->cursor().shape(), Qt::WaitCursor);
    clickButton(static_cast<QToolButton *>(zoomIn));
    EXPECT_EQ(w.Arv->zoom(), 125);
    w.close();
    EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Stops, PararDuringLayout,
    ::testing::Values(
        StopDuringLayoutCase{"PrintClickOnParar", "Imprimir", nullptr, StopBy::ClickOnParar, false},
        StopDuringLayoutCase{"PrintEsc", "Imprimir", nullptr, StopBy::EscKey, false},
        StopDuringLayoutCase{"PrintWindowSystemClickOnParar", "Imprimir", nullptr, StopBy::ClickOnParar, true},
        StopDuringLayoutCase{"PrintWindowSystemEsc", "Imprimir", nullptr, StopBy::EscKey, true},
        StopDuringLayoutCase{"PdfClickOnParar", "Exportar PDF", "movimento.pdf", StopBy::ClickOnParar, false},
        StopDuringLayoutCase{"PdfEsc", "Exportar PDF", "movimento.pdf", StopBy::EscKey, false},
        StopDuringLayoutCase{"PdfWindowSystemClickOnParar", "Exportar PDF", "movimento.pdf", StopBy::ClickOnParar, true},
        StopDuringLayoutCase{"PdfWindowSystemEsc", "Exportar PDF", "movimento.pdf", StopBy::EscKey, true},
        StopDuringLayoutCase{"WorkbookClickOnParar", "Exportar", "movimento.xlsx", StopBy::ClickOnParar, false},
        StopDuringLayoutCase{"WorkbookWindowSystemClickOnParar", "Exportar", "movimento.xlsx", StopBy::ClickOnParar, true},
        StopDuringLayoutCase{"WorkbookWindowSystemEsc", "Exportar", "movimento.xlsx", StopBy::EscKey, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the print or export that follows a stop --------------------------------------------------------

// The text of a workbook's sheet, as its file holds it.
QString workbookText(const QString &file)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    return unzip.waitForFinished(30000) ? QString::fromUtf8(unzip.readAllStandardOutput()) : QString();
}

struct AfterAStopCase {
    const char *name;
    const char *tool;  // "Imprimir" (into a PDF file), "Exportar" or "Exportar PDF"
    const char *file;
    // "Parar" stopped the print or the export while it laid the report out; else it held the
    // preview's own layout before the tool was pressed.
    bool duringTheAction;
};

void PrintTo(const AfterAStopCase &c, std::ostream *os)
{
    *os << c.name;
}

class AfterAStop : public PreviewCaseTest<AfterAStopCase> {};

// A long report whose layout "Parar" stopped, the preview's own or that of a print or an export
// (which wrote nothing): the next print or export lays the rest out first and takes the whole
// report, to its last line and its closing band, and nothing is said.
TEST_P(AfterAStop, TheNextPrintOrExportTakesTheWholeReport)
{
    const AfterAStopCase &c = GetParam();
    Seams seams;
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    const QString target = dir.filePath(QString::fromLatin1(c.file));
    const ScriptedPrintDialog printDialog([&](QWidget *, QPrinter &printer, int) {
        printIntoFile(printer, target);
        return true;
    });
    seams.answer = target;

    // Five rows a page: 400 pages, slow enough to come that the layout is far from its end when
    // it is stopped.
    CountingReport report(2000);
    report.reportFooter().setHeight(240);
    report.reportFooter().addLabel("fim", "FIM DO RELATORIO", 0, 0, 3000);
    report.detail().setFormatHandler([](ReportFormatContext &) { QThread::usleep(300); });
    GLB_RELAPREV w;
    showAtScreenSize(w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Arv->setReportSource(&report);
    QWidget *parar = toolButton(w, "Parar");
    ASSERT_NE(parar, nullptr);
    if (c.duringTheAction) {
        bool stopGiven = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (stopGiven || !w.Arv->isBusy() || !w.Arv->isRunning())
                return;
            stopGiven = true;
            QTest::mouseClick(parar, Qt::LeftButton);
        });
        probe.start(5);
        clickToolAction(toolCaptioned(w, QString::fromLatin1(c.tool)));
        probe.stop();
        ASSERT_TRUE(stopGiven) << "no paint turn ran while the report was laid out";
        EXPECT_FALSE(QFile::exists(target));
    } else {
        QTest::mouseClick(parar, Qt::LeftButton);
        EXPECT_FALSE(w.Arv->isRunning());
    }
    ASSERT_LT(w.Arv->pages().pageCount(), 400) << "the layout ended before it was stopped";

    clickToolAction(toolCaptioned(w, QString::fromLatin1(c.tool)));
    EXPECT_TRUE(w.Arv->pages().pageCount() > 400 && !w.Arv->isRunning()) << "the report is not laid out whole";
    const QString text = QLatin1String(c.tool) == QLatin1String("Exportar") ? workbookText(target) : pdfText(target);
    EXPECT_TRUE(text.contains(QStringLiteral("linha 1999"))) << "the report's last line is missing";
    EXPECT_TRUE(text.contains(QStringLiteral("FIM DO RELATORIO"))) << "the report's closing band is missing";
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Stops, AfterAStop,
    ::testing::Values(AfterAStopCase{"PrintAfterTheLayoutWasHeld", "Imprimir", "impresso.pdf", false},
                      AfterAStopCase{"PrintAfterAStoppedPrint", "Imprimir", "impresso.pdf", true},
                      AfterAStopCase{"PdfAfterTheLayoutWasHeld", "Exportar PDF", "movimento.pdf", false},
                      AfterAStopCase{"PdfAfterAStoppedExport", "Exportar PDF", "movimento.pdf", true},
                      AfterAStopCase{"WorkbookAfterTheLayoutWasHeld", "Exportar", "movimento.xlsx", false},
                      AfterAStopCase{"WorkbookAfterAStoppedExport", "Exportar", "movimento.xlsx", true}),
    [](const auto &info) { return std::string(info.param.name); });

// "Parar" stays where it is while the page number tool's text widens: from the first page of a
// long report to its thousands while a workbook export lays it out, and through the workbook's two
// passes. The toolbar at its narrowest and its widest count is pictured.
TEST(GLB_RELAPREV, PararStaysInPlaceWhileThePageCountWidens)
{
    Regional::setCurrent(RegionalSettings::brazilian());
    Seams seams;
    QTemporaryDir dir;
    seams.answer = dir.filePath("movimento.xlsx");
    // Five rows a page: 1200 pages.
    CountingReport report(6000);
    GLB_RELAPREV w;
    showAtScreenSize(w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Arv->setReportSource(&report);
    // A paint turn after every page, whatever the machine's speed: every count is seen.
    w.Arv->setPaintTurnInterval(0);
    auto *toolbar = w.Arv->findChild<QToolBar *>();
    QWidget *parar = toolButton(w, "Parar");
    QAction *pageNumber = w.Arv->tool(18);
    ASSERT_TRUE(toolbar && parar && pageNumber);
    // Where "Parar" stands for each text the page number tool shows, once the toolbar has laid
    // its tools out for that text.
    QMap<QString, int> placeOf;
    QImage narrowest, widest;
    QString widestText;
    const auto look = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString text = pageNumber->text();
        if (placeOf.contains(text))
            return;
        placeOf.insert(text, parar->mapTo(toolbar, QPoint(0, 0)).x());
        if (narrowest.isNull())
            narrowest = toolbar->grab().toImage();
        if (text.size() > widestText.size()) {
            widestText = text;
            widest = toolbar->grab().toImage();
        }
    };
    look();
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, look);
    probe.start(0);
    clickToolAction(toolCaptioned(w, "Exportar"));
    probe.stop();
    look();

    ASSERT_TRUE(QFile::exists(seams.answer));
    const QStringList texts = placeOf.keys();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.endsWith(QLatin1String(" / 1")); }))
        << texts.join(" | ").toStdString();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.startsWith(QLatin1String("Etapa 2 de 2: ")) && t.endsWith(QLatin1String(" / 1200")); }))
        << texts.join(" | ").toStdString();
    const QList<int> places = placeOf.values();
    for (auto it = placeOf.cbegin(); it != placeOf.cend(); ++it)
        EXPECT_EQ(it.value(), places.first()) << "with the count \"" << it.key().toStdString() << "\"";
    EXPECT_LE(parar->mapTo(&w, QPoint(parar->width(), 0)).x(), w.width()) << "\"Parar\" leaves the window";

    // The toolbar with its narrowest count above the one with its widest.
    QImage picture(qMax(narrowest.width(), widest.width()), narrowest.height() + widest.height(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, narrowest);
    painter.drawImage(0, narrowest.height(), widest);
    painter.end();
    QDir().mkpath(QStringLiteral(QUENDRAL_PICTURES_DIR));
    EXPECT_TRUE(picture.save(QStringLiteral(QUENDRAL_PICTURES_DIR "/report_preview_page_count.png")));
}

// ---- "Parar" and the other input while a print or an export works through the pages --------------

// A print (into a PDF file, as a printer that prints to a file does) or an export of a short
// report, whose work on the pages is watched through the page number tool: the viewer's paint
// turns come after every page (a turn interval of 0), and at each the tool shows the pages done
// out of the pages the work takes, so the test acts between two pages whatever the machine's speed.
struct PageWorkCase {
    const char *name;
    const char *tool;  // "Imprimir", "Exportar" or "Exportar PDF"
    const char *file;  // the file the print or the export makes; none for a print to the queue
    // The passes the work makes over the pages (the workbook reads them for its columns first):
    // the test acts in the last.
    int passes;
    StopBy by = StopBy::ClickOnParar;
    bool windowSystem = false;
};

void PrintTo(const PageWorkCase &c, std::ostream *os)
{
    *os << c.name;
}

// The pages a work has done, from the page number tool's text ("3 / 12", or "Etapa 2 de 2: 3 / 12"
// in a work of two passes).
int pagesDone(const QString &text)
{
    return text.section(QLatin1Char(':'), -1).section(QLatin1Char('/'), 0, 0).trimmed().toInt();
}

// The preview of a 12-page report, with the print dialog answering with a printer into a PDF
// file of `dir` (or the test's own print queue when the case names no file), and the export's
// save dialog with the case's file in `dir`. A file of the clerk's is at that path already: the
// print or the export replaces it.
class PageWorkTest : public ::testing::TestWithParam<PageWorkCase> {
protected:
    static constexpr int Pages = 12;
    static constexpr const char *Earlier = "arquivo anterior";
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        if (!GetParam().file) {
            queue.emplace();
            if (!queue->available())
                GTEST_SKIP() << "no print scheduler of the test's own: " << queue->log().toStdString();
        }
        printDialog.emplace([this](QWidget *, QPrinter &printer, int) {
            if (queue) {
                printer.setPrinterName(PrivatePrintQueue::printerName());
                return printer.printerName() == PrivatePrintQueue::printerName();
            }
            printIntoFile(printer, target());
            return true;
        });
        if (GetParam().file) {
            QFile earlier(target());
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write(Earlier);
        }
        // Five rows a page.
        report.emplace(Pages * 5);
        showAtScreenSize(w);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.Arv->setReportSource(&*report);
        w.Arv->setPaintTurnInterval(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Arv->isRunning(); }, 10000));
        ASSERT_EQ(w.Arv->pages().pageCount(), Pages);
        seams.answer = target();
        pageNumber = w.Arv->tool(18);
        ASSERT_NE(pageNumber, nullptr);
        // The page number tool's texts while the work goes through the pages: from its first turn
        // ("0 / 12") to its end.
        QObject::connect(pageNumber, &QAction::changed, &w, [this] {
            const QString text = pageNumber->text();
            if (!w.Arv->isBusy() || w.Arv->isRunning())
                return;
            if (text.endsWith(QStringLiteral(": 0 / %1").arg(Pages)) || text == QStringLiteral("0 / %1").arg(Pages))
                working = true;
            if (!working || (!shown.isEmpty() && shown.last() == text))
                return;
            shown << text;
            const int done = pagesDone(text);
            if (acted) {
                furthestAfterAct = std::max(furthestAfterAct, done);
                if (done == Pages && atLastPage)
                    atLastPage();
            }
            if (done == 3 && ++thirdPageSeen == GetParam().passes && act) {
                acted = true;
                act();
            }
        });
    }
    QString target() const { return GetParam().file ? dir.filePath(QString::fromLatin1(GetParam().file)) : QString(); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QByteArray targetBytes() const
    {
        QFile file(target());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The print queue of the test's own, for a print to the queue.
    std::optional<PrivatePrintQueue> queue;
    Seams seams;
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    std::optional<CountingReport> report;
    GLB_RELAPREV w;
    QAction *pageNumber = nullptr;
    // Run at the third page of the work's last pass, and at its last page.
    std::function<void()> act;
    std::function<void()> atLastPage;
    bool working = false;
    int thirdPageSeen = 0;
    bool acted = false;
    // The furthest page the work was seen to have done after `act`.
    int furthestAfterAct = 0;
    QStringList shown;
    std::optional<ScriptedPrintDialog> printDialog;
};

class PararDuringPageWork : public PageWorkTest {};

// The clerk stops the print or the export at its third page: no further page is done, the queue
// receives nothing, the clerk's earlier file stays as it was and nothing is left beside it (the
// workbook's temporary file goes), nothing claims success; the preview takes input again.
TEST_P(PararDuringPageWork, AbandonsThePrintOrTheFileAndKeepsTheEarlierFile)
{
    const PageWorkCase &c = GetParam();
    QWidget *parar = toolButton(w, "Parar");
    QWidget *zoomIn = toolButton(w, "+");
    ASSERT_TRUE(parar && zoomIn);
    bool waitPointer = false;
    QStringList filesAtStop;
    act = [&] {
        waitPointer = parar->cursor().shape() == Qt::WaitCursor;
        filesAtStop = files();
        if (c.windowSystem) {
            if (c.by == StopBy::ClickOnParar)
                queueWindowClick(parar);
            else
                queueWindowKey(&w, Qt::Key_Escape);
        } else if (c.by == StopBy::ClickOnParar) {
            QTest::mouseClick(parar, Qt::LeftButton);
        } else {
            QTest::keyClick(focusedWidget(), Qt::Key_Escape);
        }
    };
    int printFailures = 0;
    QObject::connect(w.Arv, &ReportViewer::printFailed, &w, [&] { ++printFailures; });
    clickToolAction(toolCaptioned(w, QString::fromLatin1(c.tool)));
    QCoreApplication::processEvents();

    ASSERT_EQ(thirdPageSeen, c.passes) << "the page count did not move: " << shown.join(" | ").toStdString();
    EXPECT_TRUE(waitPointer) << "no wait pointer while the pages were worked through";
    // The workbook's temporary file is in the folder beside the clerk's file while it is written
    // (the save files of the PDF and of a print into a file may keep their bytes in a file without
    // a name until their commit).
    if (c.passes == 2) {
        EXPECT_GT(filesAtStop.size(), 1) << "nothing was being written when the work was stopped";
    }
    // The work ended at the page the stop came after (a click queued by the window system reaches
    // the window at the next page's turn).
    EXPECT_LE(furthestAfterAct, c.windowSystem ? 4 : 3) << shown.join(" | ").toStdString();
    if (c.file) {
        EXPECT_EQ(files(), QStringList{QString::fromLatin1(c.file)});
        EXPECT_EQ(targetBytes(), QByteArray(Earlier));
    } else {
        EXPECT_TRUE(files().isEmpty()) << files().join(" | ").toStdString();
        EXPECT_TRUE(queue->jobs().isEmpty()) << "the queue received the print that was stopped";
    }
    EXPECT_TRUE(seams.opened.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(printFailures, 0);
    // The preview takes input again, with its own pointer and its page number.
    EXPECT_FALSE(w.isBusy());
    EXPECT_FALSE(w.Arv->isBusy());
    EXPECT_NE(parar->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(pageNumber->text(), QStringLiteral("1 / %1").arg(Pages));
    clickButton(static_cast<QToolButton *>(zoomIn));
    EXPECT_EQ(w.Arv->zoom(), 125);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, PararDuringPageWork,
    ::testing::Values(
        PageWorkCase{"PrintClickOnParar", "Imprimir", "impresso.pdf", 1, StopBy::ClickOnParar, false},
        PageWorkCase{"PrintEsc", "Imprimir", "impresso.pdf", 1, StopBy::EscKey, false},
        PageWorkCase{"PrintWindowSystemClickOnParar", "Imprimir", "impresso.pdf", 1, StopBy::ClickOnParar, true},
        PageWorkCase{"PrintWindowSystemEsc", "Imprimir", "impresso.pdf", 1, StopBy::EscKey, true},
        PageWorkCase{"QueueClickOnParar", "Imprimir", nullptr, 1, StopBy::ClickOnParar, false},
        PageWorkCase{"QueueEsc", "Imprimir", nullptr, 1, StopBy::EscKey, false},
        PageWorkCase{"QueueWindowSystemClickOnParar", "Imprimir", nullptr, 1, StopBy::ClickOnParar, true},
        PageWorkCase{"QueueWindowSystemEsc", "Imprimir", nullptr, 1, StopBy::EscKey, true},
        PageWorkCase{"PdfClickOnParar", "Exportar PDF", "movimento.pdf", 1, StopBy::ClickOnParar, false},
        PageWorkCase{"PdfEsc", "Exportar PDF", "movimento.pdf", 1, StopBy::EscKey, false},
        PageWorkCase{"PdfWindowSystemClickOnParar", "Exportar PDF", "movimento.pdf", 1, StopBy::ClickOnParar, true},
        PageWorkCase{"PdfWindowSystemEsc", "Exportar PDF", "movimento.pdf", 1, StopBy::EscKey, true},
        PageWorkCase{"WorkbookClickOnParar", "Exportar", "movimento.xlsx", 2, StopBy::ClickOnParar, false},
        PageWorkCase{"WorkbookEsc", "Exportar", "movimento.xlsx", 2, StopBy::EscKey, false},
        PageWorkCase{"WorkbookWindowSystemClickOnParar", "Exportar", "movimento.xlsx", 2, StopBy::ClickOnParar, true},
        PageWorkCase{"WorkbookWindowSystemEsc", "Exportar", "movimento.xlsx", 2, StopBy::EscKey, true}),
    [](const auto &info) { return std::string(info.param.name); });

class InputDuringPageWork : public PageWorkTest {};

// The window manager's close and a click on "Exportar" queued by the window system at the third
// page of a print or an export are dropped: the preview stays open, no second export starts (no
// workbook is written from a closed preview), the work goes on to its end and replaces the clerk's
// earlier file (or hands the queue one job of every page); the window is painted meanwhile and
// shows the pages done, and the workbook which of its two passes it is in.
TEST_P(InputDuringPageWork, DropsACloseAndAnExportAndPaints)
{
    const PageWorkCase &c = GetParam();
    const bool print = QLatin1String(c.tool) == QLatin1String("Imprimir");
    QWidget *exportar = toolButton(w, "Exportar");
    QWidget *pageNumberButton = w.Arv->findChild<QToolBar *>()->widgetForAction(pageNumber);
    ASSERT_TRUE(exportar && pageNumberButton);
    WidgetPaints paints(pageNumberButton);
    int paintsBefore = -1, paintsAtLastPage = -1;
    atLastPage = [&] { paintsAtLastPage = paints.paints; };
    act = [&] {
        paintsBefore = paints.paints;
        queueWindowClose(&w);
        queueWindowClick(exportar);
        // A second export, were it let through, would write here.
        seams.answer = dir.filePath("intruso.xlsx");
    };
    int printFailures = 0;
    QObject::connect(w.Arv, &ReportViewer::printFailed, &w, [&] { ++printFailures; });
    clickToolAction(toolCaptioned(w, QString::fromLatin1(c.tool)));
    QCoreApplication::processEvents();

    ASSERT_EQ(thirdPageSeen, c.passes) << "the page count did not move: " << shown.join(" | ").toStdString();
    EXPECT_EQ(furthestAfterAct, Pages) << shown.join(" | ").toStdString();
    EXPECT_GT(paintsAtLastPage, paintsBefore) << "the window was not painted between the third and the last page";
    EXPECT_TRUE(w.isVisible()) << "the preview was closed under its work";
    EXPECT_EQ(seams.requests.size(), print ? 0 : 1) << "a second export started";
    EXPECT_FALSE(QFile::exists(dir.filePath("intruso.xlsx")));
    if (c.file) {
        EXPECT_EQ(files(), QStringList{QString::fromLatin1(c.file)});
        EXPECT_TRUE(targetBytes().startsWith(c.passes == 2 ? "PK" : "%PDF"));
    } else {
        EXPECT_TRUE(files().isEmpty()) << files().join(" | ").toStdString();
        const QList<PrivatePrintQueue::Job> jobs = queue->jobs();
        ASSERT_EQ(jobs.size(), 1);
        QFile printed(dir.filePath("recebido.pdf"));
        ASSERT_TRUE(printed.open(QIODevice::WriteOnly));
        printed.write(jobs.first().document);
        printed.close();
        const QString text = pdfText(printed.fileName());
        EXPECT_EQ(text.count(QLatin1Char('\f')), Pages);
        EXPECT_TRUE(text.contains(QStringLiteral("linha %1").arg(Pages * 5 - 1)));
        printed.remove();
    }
    // The page number tool counts each pass of the workbook from its first page again, saying which.
    QStringList passesShown;
    for (const QString &text : std::as_const(shown))
        if (pagesDone(text) == Pages)
            passesShown << text;
    if (c.passes == 2) {
        EXPECT_EQ(passesShown, QStringList({QStringLiteral("Etapa 1 de 2: 12 / 12"), QStringLiteral("Etapa 2 de 2: 12 / 12")}))
            << shown.join(" | ").toStdString();
    } else {
        EXPECT_EQ(passesShown, QStringList{QStringLiteral("12 / 12")}) << shown.join(" | ").toStdString();
    }
    EXPECT_EQ(seams.opened.size(), print ? 0 : 1);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(printFailures, 0);
    EXPECT_FALSE(w.Arv->isBusy());

    // Once the work has ended, the window manager's close closes the preview.
    queueWindowClose(&w);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Works, InputDuringPageWork,
                         ::testing::Values(PageWorkCase{"Print", "Imprimir", "impresso.pdf", 1},
                                           PageWorkCase{"Queue", "Imprimir", nullptr, 1},
                                           PageWorkCase{"Pdf", "Exportar PDF", "movimento.pdf", 1},
                                           PageWorkCase{"Workbook", "Exportar", "movimento.xlsx", 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- exports that must not end short --------------------------------------------------------------

struct ExportCase {
    const char *name;
    const char *tool;
    const char *file;
};

class FailedExportTest : public PreviewCaseTest<ExportCase> {};

// A layout whose handler fails on its third page: the error is shown with its text, nothing is
// written, and an earlier file of the same name stays as it was.
TEST_P(FailedExportTest, ALayoutErrorOnTheThirdPageWritesNothing)
{
    Seams seams;
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    const QString target = dir.filePath(QString::fromLatin1(GetParam().file));
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("relatorio anterior");
    }
    // Five rows of 3000 twips a page: row 12 stands on the third page.
    CountingReport report(40);
    report.detail().setFormatHandler([](ReportFormatContext &ctx) {
        if (ctx.row() == 12)
            throw RunTimeError(13, QStringLiteral("EST100"), QStringLiteral("Tipos incompatíveis na linha 10"));
    });
    GLB_RELAPREV w;
    showAtScreenSize(w);
    w.Arv->setReportSource(&report);
    seams.answer = target;
    clickToolAction(toolCaptioned(w, QString::fromLatin1(GetParam().tool)));

    ASSERT_EQ(boxes.shown().size(), 1) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes.shown().first().text.contains("Tipos incompatíveis na linha 10"));
    EXPECT_EQ(w.Arv->layoutError(), "Tipos incompatíveis na linha 10");
    EXPECT_EQ(w.Arv->pages().pageCount(), 2) << "the layout stopped at the failing page";
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "relatorio anterior");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
    EXPECT_TRUE(seams.opened.isEmpty());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(w.Arv->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Formats, FailedExportTest,
                         ::testing::Values(ExportCase{"Pdf", "Exportar PDF", "movimento.pdf"},
                                           ExportCase{"Workbook", "Exportar", "movimento.xlsx"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A file that cannot be written, for each cause that really fails here, in each format: the clerk
// reads which file (in its Windows form) and why, in Portuguese; the system's or library's own
// text goes only under the box's details. Nothing is left in the folder and no viewer opens.
struct UnwritableCase {
    const char *name;
    // Lays the failure out in the folder `reports` (under drive C:) for the file `file`, and
    // gives the folder to choose the file in; empty when this machine cannot lay it out.
    QString (*prepare)(const QString &reports, const QString &file);
    const char *windowsFolder;
    const char *cause;
    // No file of the process may grow past a few bytes while the file is written.
    bool sizeLimit = false;
};

QString missingFolder(const QString &reports, const QString &)
{
    return reports + QStringLiteral("/falta");
}

QString folderThatTakesNoFile(const QString &reports, const QString &)
{
    // Tests run as root, whom a folder's permissions do not stop: an immutable folder stops
    // everyone.
    if (!QDir().mkpath(reports) || !setImmutable(reports, true))
        return QString();
    return reports;
}

QString fileInPlaceOfFolder(const QString &reports, const QString &)
{
    QDir().mkpath(QFileInfo(reports).path());
    QFile file(reports);
    return file.open(QIODevice::WriteOnly) ? reports : QString();
}

QString folderOfThatName(const QString &reports, const QString &file)
{
    return QDir().mkpath(reports + QLatin1Char('/') + file) ? reports : QString();
}

QString writableFolder(const QString &reports, const QString &)
{
    return QDir().mkpath(reports) ? reports : QString();
}

class UnwritableExportTest : public PreviewCaseTest<std::tuple<ExportCase, UnwritableCase>> {};

TEST_P(UnwritableExportTest, NamesTheFileAndTheCause)
{
    const auto &[format, failure] = GetParam();
    TestEnvironment env;
    const QString reports = env.driveC() + QStringLiteral("/Relatorios");
    // An immutable folder is made writable again before the test's folders go.
    struct Repair {
        QString folder;
        ~Repair() { setImmutable(folder, false); }
    } repair{reports};
    Seams seams;
    ScriptedMessageBoxes boxes;
    const QString file = QString::fromLatin1(format.file);
    const QString folder = failure.prepare(reports, file);
    if (folder.isEmpty()) {
        reportMissingService(QStringLiteral("a file system and rights that lay out the failure ") + QString::fromLatin1(failure.name));
        GTEST_SKIP() << "this machine cannot lay the failure out";
    }
    const auto entries = [&] { return QDir(reports).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); };
    const QStringList before = entries();
    CountingReport report(10);
    GLB_RELAPREV w;
    showAtScreenSize(w);
    w.Arv->setReportSource(&report);
    seams.answer = folder + QLatin1Char('/') + file;
    {
        std::optional<FileSizeLimit> limit;
        if (failure.sizeLimit)
            limit.emplace(64);
        clickToolAction(toolCaptioned(w, QString::fromLatin1(format.tool)));
    }

    ASSERT_EQ(boxes.shown().size(), 1) << boxes.texts().join(" | ").toStdString();
    const MessageBoxRequest &box = boxes.shown().first();
    EXPECT_EQ(box.text.toStdString(),
              QStringLiteral("Exportação não efetuada.\r\n\r\nNão foi possível gravar o arquivo \"%1\\%2\": %3.")
                  .arg(QString::fromLatin1(failure.windowsFolder), file, QString::fromUtf8(failure.cause))
                  .toStdString());
    EXPECT_FALSE(box.details.isEmpty());
    EXPECT_FALSE(box.text.contains(box.details.section(QStringLiteral(" - "), 1)))
        << "the system's own text is kept under the details: " << box.details.toStdString();
    EXPECT_EQ(entries(), before);
    EXPECT_FALSE(QFileInfo(seams.answer).isFile());
    EXPECT_TRUE(seams.opened.isEmpty());
    EXPECT_TRUE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnwritableExportTest,
    ::testing::Combine(::testing::Values(ExportCase{"Pdf", "Exportar PDF", "movimento.pdf"},
                                         ExportCase{"Workbook", "Exportar", "movimento.xlsx"}),
                       ::testing::Values(UnwritableCase{"MissingFolder", missingFolder, "C:\\Relatorios\\falta",
                                                        "a pasta não existe"},
                                         UnwritableCase{"FolderThatTakesNoFile", folderThatTakesNoFile,
                                                        "C:\\Relatorios", "não há permissão para gravar na pasta"},
                                         UnwritableCase{"FileInPlaceOfFolder", fileInPlaceOfFolder, "C:\\Relatorios",
                                                        "uma parte do caminho é um arquivo, não uma pasta"},
                                         UnwritableCase{"FolderOfThatName", folderOfThatName, "C:\\Relatorios",
                                                        "já existe uma pasta com esse nome"},
                                         UnwritableCase{"FileGrowsPastTheLimit", writableFolder, "C:\\Relatorios",
                                                        "o arquivo passou do tamanho permitido", true})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// While an export lays the report out and writes it, the window cannot be closed (nor by Escape)
// and takes no input, without being greyed: the clicks the window system holds for it, queued
// while the layout and while the writing of the file let the screen paint, are dropped (no
// second export, no zoom, no page move), the focus stays where it was; paint events still run now
// and then. The same clicks reach it once the export has ended.
TEST(GLB_RELAPREV, TakesNoInputWhileItWritesButRepaints)
{
    Regional::setCurrent(RegionalSettings::brazilian());
    Seams seams;
    QTemporaryDir dir;
    // Enough pages that the layout and the file take a good fraction of a second.
    CountingReport report(6000);
    GLB_RELAPREV w;
    showAtScreenSize(w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Arv->setReportSource(&report);
    QWidget *focus = focusedWidget();
    QWidget *zoomIn = toolButton(w, "+");
    QWidget *next = toolButton(w, "Avançar");
    QWidget *exportPdf = toolButton(w, "Exportar PDF");
    ASSERT_TRUE(zoomIn && next && exportPdf);
    const auto queueInput = [&] {
        queueWindowClick(exportPdf);
        queueWindowClick(zoomIn);
        queueWindowClick(next);
    };
    bool sawBusy = false, greyedWhileBusy = false, closedWhileBusy = false;
    bool queuedWhileLaidOut = false, queuedWhileWritten = false;
    // The export's layout has ended (and with it the viewer's own keeping from input): the first
    // paint turn after it comes while the file is written.
    bool writingSeen = false;
    QObject::connect(w.Arv, &ReportViewer::layoutFinished, &w, [&] {
        if (!w.isBusy() || writingSeen)
            return;
        writingSeen = true;
        QTimer::singleShot(0, &w, [&] {
            queuedWhileWritten = w.isBusy() && !w.Arv->isRunning();
            queueInput();
        });
    });
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!w.isBusy())
            return;
        sawBusy = true;
        greyedWhileBusy = greyedWhileBusy || !w.isEnabled() || !w.Arv->isEnabled();
        w.close();
        static_cast<QDialog &>(w).reject();
        closedWhileBusy = closedWhileBusy || !w.isVisible();
    });
    probe.start(10);
    // The first paint turn of the export comes while the rest of the report is laid out.
    QTimer::singleShot(0, &w, [&] {
        queuedWhileLaidOut = w.isBusy() && w.Arv->isRunning();
        queueInput();
    });
    seams.answer = dir.filePath("grande.pdf");
    clickToolAction(toolCaptioned(w, "Exportar PDF"));
    probe.stop();
    // Whatever the window system still holds reaches the window now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sawBusy) << "no event ran while the export worked";
    EXPECT_TRUE(queuedWhileLaidOut) << "no paint turn ran while the report was laid out";
    EXPECT_TRUE(queuedWhileWritten) << "no paint turn ran while the file was written";
    EXPECT_FALSE(greyedWhileBusy);
    EXPECT_FALSE(closedWhileBusy);
    EXPECT_EQ(seams.requests.size(), 1) << "one export";
    EXPECT_EQ(w.Arv->zoom(), 100);
    EXPECT_EQ(w.Arv->currentPage(), 0);
    EXPECT_EQ(focusedWidget(), focus);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(w.Arv->isEnabled());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(QFile::exists(dir.filePath("grande.pdf")));

    // The window takes the same clicks once the export has ended.
    seams.answer.clear();
    queueWindowClick(zoomIn);
    queueWindowClick(next);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Arv->zoom(), 125);
    EXPECT_EQ(w.Arv->currentPage(), 1);
}


// Watches the closes asked of a window: how many came, and how many while its viewer was still
// laying the report out. The window manager's close is counted where the window system hands it
// in, at the window's QWindow (a long action's input gate keeps it from the widget); a close asked
// in the program, at the widget.
class CloseWatch : public QObject {
public:
    CloseWatch(GLB_RELAPREV &w, bool fromWindowManager)
        : mWindow(w), mWatched(fromWindowManager ? static_cast<QObject *>(w.windowHandle()) : &w)
    {
        if (mWatched)
            mWatched->installEventFilter(this);
    }
    int closes = 0;
    int closesDuringLayout = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWatched.data() && event->type() == QEvent::Close) {
            ++closes;
            if (mWindow.Arv->isRunning())
                ++closesDuringLayout;
        }
        return false;
    }

private:
    GLB_RELAPREV &mWindow;
    QPointer<QObject> mWatched;
};

// How a close reaches a preview while it lays the rest of the report out to print it.
struct CloseDuringPrintCase {
    const char *name;
    // The window manager's close, which a paint turn of the layout hands on with the input (the
    // layout lets input run for its stop tool) and the layout's gate refuses; else a close posted
    // to the window, which a paint turn of the layout hands on.
    bool fromWindowManager;
};

class PreviewClosedDuringPrint : public ::testing::TestWithParam<CloseDuringPrintCase> {};

// A clerk presses "Imprimir" on a long report's modeless preview, and the preview is closed while
// the rest of the report is laid out. The preview stays open, the whole report is printed, and the
// report is put back only when the preview is closed after the print.
TEST_P(PreviewClosedDuringPrint, StaysOpenAndPrintsTheWholeReport)
{
    const bool fromWindowManager = GetParam().fromWindowManager;
    QTemporaryDir dir;
    const QString printed = dir.filePath("impresso.pdf");
    // Five rows a page: 1200 pages.
    CountingReport report(6000);
    QPointer<GLB_RELAPREV> preview;
    std::unique_ptr<CloseWatch> watch;
    bool printing = false, closeSent = false;
    report.detail().setFormatHandler([&](ReportFormatContext &) {
        if (!printing || !preview) {
            // Rows slow to come until the print is asked: the background layout is far from the
            // end when "Imprimir" is pressed, however fast the machine lays pages out.
            QThread::usleep(200);
            return;
        }
        if (!closeSent) {
            closeSent = true;
            if (fromWindowManager)
                queueWindowClose(preview);
            else
                QMetaObject::invokeMethod(preview, &QWidget::close, Qt::QueuedConnection);
        } else if (!fromWindowManager && watch->closes == 0) {
            // The layout lasts until a paint turn has handed the close on, however fast the
            // machine lays pages out.
            QThread::msleep(1);
        }
    });
    QList<int> askedPages;
    int closesBeforeDialog = -1;
    const ScriptedPrintDialog printDialog([&](QWidget *, QPrinter &printer, int pages) {
        askedPages << pages;
        closesBeforeDialog = watch->closes;
        printIntoFile(printer, printed);
        // The last page is enough to see that the report was printed to its end.
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(pages, pages);
        return true;
    });

    VisualizaRelatorio(report, QStringLiteral("Razão analítico"), 0);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<GLB_RELAPREV *>(top); w && w->isVisible())
            preview = w;
    ASSERT_FALSE(preview.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    watch = std::make_unique<CloseWatch>(*preview, fromWindowManager);
    ASSERT_TRUE(preview->Arv->isRunning());

    printing = true;
    clickToolAction(toolCaptioned(*preview, "Imprimir"));
    printing = false;

    ASSERT_FALSE(preview.isNull()) << "the preview was closed under its print";
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(closesBeforeDialog, 1) << "the close did not come while the report was laid out";
    if (!fromWindowManager) {
        EXPECT_EQ(watch->closesDuringLayout, 1) << "no paint turn handed the close on";
    }
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(report.after, 0) << "the report was put back while it was printed";
    EXPECT_EQ(askedPages, QList<int>{1200});
    EXPECT_TRUE(pdfText(printed).contains("linha 5999"));

    // Once the print has ended, the window manager's close closes the preview and puts the report
    // back.
    queueWindowClose(preview);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.isNull(); }, 10000));
    EXPECT_EQ(report.after, 1);
}

INSTANTIATE_TEST_SUITE_P(Closes, PreviewClosedDuringPrint,
                         ::testing::Values(CloseDuringPrintCase{"FromTheWindowManager", true},
                                           CloseDuringPrintCase{"PostedToTheWindow", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
