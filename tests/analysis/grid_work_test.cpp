// The print and the exports of the dynamic report's grid as long works of the window: while they
// work, the clicks, keys and closes that the window system queues are dropped, the wait pointer
// shows, the window is painted with the pages or rows done beside "Parar", and "Parar" (or Esc)
// stops the work between two pages or blocks of rows, leaving no file (an earlier one kept) and
// printing nothing. Also the print of a range of pages chosen in the print dialog.
#include "dynamic_report_fixture.h"

#include "paint_watch.h"
#include "platform/report/print_dialog.h"
#include "user_input.h"
#include "window_system_input.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <optional>

namespace {

struct WorkCase {
    const char *name;
    const char *key;    // the toolbar button that starts the work
    const char *file;   // the file it makes (the print: the printer's file)
    int accounts;       // rows of the grid
    const char *unit;   // what its count counts
    bool inPrintPhase;  // the print: act while it prints (else while its pages are laid out)
    bool escape = false; // the stop: Esc, else a click on "Parar"
};

void PrintTo(const WorkCase &c, std::ostream *os)
{
    *os << c.name;
}

bool isPrint(const WorkCase &c)
{
    return QLatin1String(c.key) == QLatin1String("tbPrint");
}

// The dynamic report over a grid of many accounts, the save dialog answering with the case's file
// and the print dialog with a printer into a PDF file, both in `dir`. The count beside "Parar" is
// watched as it is painted: at its first paint past the start of the work the case acts (in the
// print's second work when the case says so), and the furthest count painted after that is kept.
// Paint turns come at every step of the work (a turn interval of 0), so the test acts between two
// steps whatever the machine's speed.
class GridWorkTest : public DynamicReportWindow, public ::testing::WithParamInterface<WorkCase> {
protected:
    void SetUp() override
    {
        DynamicReportWindow::SetUp();
        ASSERT_TRUE(dir.isValid());
        mPreviousDialog = setPrintDialogRunner([this](QWidget *, QPrinter &printer, int) {
            ++printDialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target());
            if (pageRange) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(pageRange->first, pageRange->second);
            }
            return true;
        });
        grid().resetCube();
        Pivot::Cube &c = cube();
        c.addDimension("Conta", "A", 0);
        c.addDimension("Lado", "S", 1);
        c.addSourceField("V", "");
        c.addFact("V", "");
        QList<QVariantList> rows;
        for (int a = 0; a < GetParam().accounts; ++a)
            for (const char *side : {"D", "C"})
                rows << QVariantList{qlonglong(a), QString::fromLatin1(side), double(a % 89) * 12.5};
        c.open(Pivot::TableSource(
            {{"A", Pivot::SourceKind::Integer}, {"S", Pivot::SourceKind::Text}, {"V", Pivot::SourceKind::Money}}, rows));
        grid().refresh();
        QCoreApplication::processEvents();
        w->setWorkTurnInterval(0);
        chosen = target();
        paints.emplace(w->workDone);
        watch.emplace(w->workDone, [this] { counted(); });
    }
    void TearDown() override
    {
        watch.reset();
        paints.reset();
        setPrintDialogRunner(mPreviousDialog);
        DynamicReportWindow::TearDown();
    }

    QString target() const { return dir.filePath(QString::fromLatin1(GetParam().file)); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    QWidget *toolButton(const char *key) const { return w->GridToolBar->widgetForAction(w->button(QString::fromLatin1(key))); }
    void start() { clickToolAction(w->button(QString::fromLatin1(GetParam().key))); }

    // Runs `onPaint` after every paint of a widget.
    class Painted : public QObject {
    public:
        Painted(QWidget *widget, std::function<void()> onPaint) : mWidget(widget), mOnPaint(std::move(onPaint))
        {
            widget->installEventFilter(this);
        }
        ~Painted() override { mWidget->removeEventFilter(this); }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == mWidget && event->type() == QEvent::Paint)
                mOnPaint();
            return false;
        }

    private:
        QWidget *mWidget;
        std::function<void()> mOnPaint;
    };

    // The count as painted: "2.048 de 10.002 linhas".
    void counted()
    {
        const QStringList parts = w->workDone->text().split(QLatin1Char(' '));
        if (parts.size() != 4)
            return;
        const int done = QString(parts[0]).remove(QLatin1Char('.')).toInt();
        total = QString(parts[2]).remove(QLatin1Char('.')).toInt();
        unit = parts[3];
        if (acted) {
            furthestAfterAct = std::max(furthestAfterAct, done);
            return;
        }
        if (done == 0 || (GetParam().inPrintPhase && printDialogs == 0))
            return;
        acted = true;
        doneAtAct = done;
        furthestAfterAct = done;
        paintsAtAct = paints->paints;
        waitPointer = w->cursor().shape() == Qt::WaitCursor;
        stopShown = w->stopButton->isVisible();
        if (act)
            act();
    }

    // The window as it was before the work: no count, no "Parar", its own pointer; and it takes
    // input again.
    void expectWindowAsBefore()
    {
        EXPECT_FALSE(w->workDone->isVisible());
        EXPECT_FALSE(w->stopButton->isVisible());
        EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
        const bool wrapped = w->button("tbWrap")->isChecked();
        queueWindowClick(toolButton("tbWrap"));
        QCoreApplication::processEvents();
        EXPECT_NE(w->button("tbWrap")->isChecked(), wrapped);
    }

    QTemporaryDir dir;
    ScriptedFileDialog dialog;
    QString &chosen = dialog.chosen;
    QList<SaveFileRequest> &requests = dialog.requests;
    int printDialogs = 0;
    std::optional<std::pair<int, int>> pageRange;
    std::optional<WidgetPaints> paints;
    std::optional<Painted> watch;
    std::function<void()> act;
    bool acted = false;
    int doneAtAct = -1;
    int furthestAfterAct = -1;
    int paintsAtAct = -1;
    int total = 0;
    QString unit;
    bool waitPointer = false;
    bool stopShown = false;

private:
    PrintDialogRunner mPreviousDialog;
};

const WorkCase kWorks[] = {
    {"Csv", "tbCSV", "grade.csv", 20000, "linhas", false},
    {"Html", "tbHTML", "grade.html", 2000, "linhas", false},
    {"Workbook", "tbExcel", "grade.xlsx", 2000, "linhas", false},
    {"Pdf", "tbPDF", "grade.pdf", 600, "páginas", false},
    {"PrintLayout", "tbPrint", "impresso.pdf", 600, "páginas", false},
    {"Print", "tbPrint", "impresso.pdf", 600, "páginas", true},
};

class InputDuringGridWork : public GridWorkTest {};

// The window manager's close of the frame, a second click on the export button and a click on the
// exchange button, queued by the window system while the print or the export works, are dropped:
// the frame and the report stay, no second save dialog opens, the layout is not exchanged, and the
// work goes on to its whole file; the window is painted meanwhile and shows what is done.
TEST_P(InputDuringGridWork, DropsACloseASecondExportAndTheExchange)
{
    const WorkCase &c = GetParam();
    QPointer<CUBOAPRESENTACAO> report(w);
    act = [&] {
        queueWindowClose(w);
        queueWindowClick(toolButton("tbCSV"));
        queueWindowClick(toolButton("tbSwap"));
        // A second export, were it let through, would write here.
        chosen = dir.filePath(QStringLiteral("intruso.csv"));
    };
    start();
    QCoreApplication::processEvents();

    ASSERT_TRUE(acted) << "the count beside \"Parar\" was never painted";
    EXPECT_EQ(unit, QString::fromUtf8(c.unit));
    EXPECT_TRUE(waitPointer) << "no wait pointer while the grid was worked on";
    EXPECT_TRUE(stopShown);
    EXPECT_EQ(furthestAfterAct, total) << "the work did not go on to its end";
    EXPECT_GT(paints->paints, paintsAtAct) << "the window was not painted after the input came";
    ASSERT_TRUE(MDI_MENU::instance().isVisible()) << "the frame was closed under the work";
    ASSERT_TRUE(report && w->isVisible());
    EXPECT_EQ(requests.size(), isPrint(c) ? 0 : 1) << "a second export started";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("intruso.csv"))));
    EXPECT_FALSE(w->button("tbSwap")->isChecked());
    EXPECT_FALSE(cube().axesExchanged());
    EXPECT_EQ(files(), QStringList{QString::fromLatin1(c.file)});
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(" | ").toStdString();
    expectWindowAsBefore();
}

INSTANTIATE_TEST_SUITE_P(Works, InputDuringGridWork, ::testing::ValuesIn(kWorks),
                         [](const auto &info) { return std::string(info.param.name); });

class PararDuringGridWork : public GridWorkTest {};

// "Parar" clicked, or Esc pressed, as the window system queues them: the work ends at its next
// step, far from its whole; no file is left (the earlier file of that name as it was), nothing is
// printed (stopped while the pages are laid out, the print dialog is not even shown), nothing is
// said, and the window takes input again.
TEST_P(PararDuringGridWork, StopsBetweenTwoStepsAndLeavesNoFile)
{
    const WorkCase &c = GetParam();
    const bool print = isPrint(c);
    if (!print) {
        QFile earlier(target());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("arquivo anterior");
    }
    act = [&] {
        if (c.escape)
            queueWindowKey(w, Qt::Key_Escape);
        else
            queueWindowClick(w->stopButton);
    };
    start();
    QCoreApplication::processEvents();

    ASSERT_TRUE(acted) << "the count beside \"Parar\" was never painted";
    EXPECT_LT(furthestAfterAct, total) << "the work ran to its end";
    EXPECT_EQ(printDialogs, c.inPrintPhase ? 1 : 0);
    if (print) {
        EXPECT_TRUE(files().isEmpty()) << files().join(" | ").toStdString();
    } else {
        QFile kept(target());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("arquivo anterior"));
        EXPECT_EQ(files(), QStringList{QString::fromLatin1(c.file)});
    }
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(errors.isEmpty());
    expectWindowAsBefore();
}

const WorkCase kStops[] = {
    {"CsvParar", "tbCSV", "grade.csv", 20000, "linhas", false},
    {"CsvEsc", "tbCSV", "grade.csv", 20000, "linhas", false, true},
    {"HtmlParar", "tbHTML", "grade.html", 2000, "linhas", false},
    {"WorkbookParar", "tbExcel", "grade.xlsx", 2000, "linhas", false},
    {"WorkbookEsc", "tbExcel", "grade.xlsx", 2000, "linhas", false, true},
    {"PdfParar", "tbPDF", "grade.pdf", 600, "páginas", false},
    {"PdfEsc", "tbPDF", "grade.pdf", 600, "páginas", false, true},
    {"PrintLayoutParar", "tbPrint", "impresso.pdf", 600, "páginas", false},
    {"PrintParar", "tbPrint", "impresso.pdf", 600, "páginas", true},
    {"PrintEsc", "tbPrint", "impresso.pdf", 600, "páginas", true, true},
};

INSTANTIATE_TEST_SUITE_P(Stops, PararDuringGridWork, ::testing::ValuesIn(kStops),
                         [](const auto &info) { return std::string(info.param.name); });

class PrintedRange : public GridWorkTest {};

// The pages chosen in the print dialog are the pages printed: pages 2 to 3 of the grid, without
// the title that only its first page carries.
TEST_P(PrintedRange, PrintsThePagesChosen)
{
    pageRange = std::pair(2, 3);
    w->TxtDsRelatorio->setText(QStringLiteral("Contas do mês"));
    start();
    QCoreApplication::processEvents();
    ASSERT_EQ(printDialogs, 1);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(" | ").toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), target(), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    for (const QString &page : pages) {
        EXPECT_FALSE(page.contains(QStringLiteral("Contas do mês"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Total"))) << page.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Print, PrintedRange,
                         ::testing::Values(WorkCase{"Print", "tbPrint", "impresso.pdf", 600, "páginas", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
