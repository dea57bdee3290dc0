#include "shell/glb_relaprev.h"

#include "../export/immutable_file.h"
#include "file_size_limit.h"
#include "common/text_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/report/print_dialog.h"
#include "platform/system/paths.h"
#include "platform/text/regional.h"
#include "test_support.h"
#include "user_input.h"
#include "window_system_input.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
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
#include <gtest/gtest.h>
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

// ---- exports that must not end short --------------------------------------------------------------

struct ExportCase {
    const char *name;
    const char *tool;
    const char *file;
};

class FailedExportTest : public ::testing::TestWithParam<ExportCase> {
protected:
    void SetUp() override { Regional::setCurrent(RegionalSettings::brazilian()); }
};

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

class UnwritableExportTest : public ::testing::TestWithParam<std::tuple<ExportCase, UnwritableCase>> {
protected:
    void SetUp() override { Regional::setCurrent(RegionalSettings::brazilian()); }
};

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

// The text of a PDF file, as pdftotext reads it.
QString pdfText(const QString &file)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    return pdftotext.waitForFinished(30000) ? QString::fromUtf8(pdftotext.readAllStandardOutput()) : QString();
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
    // The window manager's close, which the window takes with the input it kept out meanwhile
    // (once the layout has ended, while the print still runs); else a close posted to the window,
    // which a paint turn of the layout hands on.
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
    const PrintDialogRunner previousDialog = setPrintDialogRunner([&](QWidget *, QPrinter &printer, int pages) {
        askedPages << pages;
        closesBeforeDialog = watch->closes;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        // The last page is enough to see that the report was printed to its end.
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(pages, pages);
        return true;
    });
    struct PutBack {
        PrintDialogRunner dialog;
        ~PutBack() { setPrintDialogRunner(dialog); }
    } putBack{previousDialog};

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
