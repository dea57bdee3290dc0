// The grid toolbar of the dynamic-report window, headless: the percent twins, exchange, close and
// open, word wrap right after a load, the two sort codes, the exports through the file dialog,
// the print with the report description as title, and the query file without data.
#include "dynamic_report_fixture.h"

#include "platform/pivot/export/grid_export.h"
#include "platform/report/print_dialog.h"
#include "shell/glb_relaprev.h"
#include "file_size_limit.h"
#include "user_input.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>
#include <tuple>

namespace {

// Adds a temporary folder and a scripted file dialog to the loaded window, so every export or
// query file lands in a folder that is removed with its contents when the test ends.
class GridToolbar : public DynamicReportWindow {
protected:
    void SetUp() override
    {
        DynamicReportWindow::SetUp();
        // The folder must exist before any test builds a path in it, so a failure to create it
        // stops the test here rather than surfacing later as a confusing export error.
        ASSERT_TRUE(dir.isValid());
    }

    // Clicks a toolbar button as the user does (a two-state button changes its state).
    void click(const char *key) { clickToolAction(w->button(QString::fromLatin1(key))); }
    // Builds a path inside the temporary folder. For example, "grade.out" becomes the folder path
    // joined with "grade.out".
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Scans every row's position and stops at the first one at `depth`. The tests use this to tell
    // an expanded grid, which has rows at depth 2, from a collapsed one.
    bool anyRowAtDepth(int depth)
    {
        for (int r = 0; r < cube().rowCount(); ++r)
            if (cube().rowPosition(r).depth == depth)
                return true;
        return false;
    }

    // Declared before `dialog`, so it is built first and destroyed last. The dialog's answers
    // always point into a folder that still exists.
    QTemporaryDir dir;
    // Replaces the program's file chooser for the whole fixture's life. Its destructor puts the
    // previous chooser back after TearDown has run.
    ScriptedFileDialog dialog;
    // References into `dialog`. They are only valid because `dialog` is declared above them and so
    // is initialised first.
    QString &chosen = dialog.chosen;
    QList<SaveFileRequest> &requests = dialog.requests;
};

TEST_F(GridToolbar, PercentTwinsShownHiddenAndCreatedAgain)
{
    // The name the percent-of-total twin of VLR_LANC carries; the button toggles this fact's
    // visibility.
    const QString twin = QStringLiteral("PERCENTTOTOTALVLR_LANC");
    click("tbPercentRows");
    EXPECT_TRUE(cube().factByName(twin).visible);
    EXPECT_TRUE(cube().factByName("VLR_LANC").visible);
    // In the total row the twin shows the total's share of itself, written in the Brazilian format
    // set by the fixture.
    EXPECT_EQ(shown({}, twin, {"D"}), "100,00%");
    click("tbPercentRows");
    EXPECT_FALSE(cube().factByName(twin).visible);
    // A hidden fact gets no column at all, so looking it up returns -1.
    EXPECT_EQ(cube().findColumn({"D"}, twin), -1);

    // A deleted twin is made again, in blue, and shown.
    cube().deleteFact(twin);
    // With the twin deleted, the same button builds it again from a formula instead of only
    // toggling it.
    click("tbPercentRows");
    const Pivot::Fact &made = cube().factByName(twin);
    EXPECT_TRUE(made.calculated);
    EXPECT_TRUE(made.calculatedOption);
    EXPECT_EQ(made.formula.text(), "PercentsToTotal({VLR_LANC})");
    EXPECT_EQ(made.caption, "% VLR_LANC");
    EXPECT_EQ(made.format, "#####0.00%");
    EXPECT_EQ(made.colour, 0xFF0000u);
    EXPECT_TRUE(made.visible);
    // Branch 2's debit side is 3000.55 + 99.99 = 3100.54. The debit total is 5560.64, and 3100.54
    // / 5560.64 ≈ 0.5576, shown as "55,76%".
    EXPECT_EQ(cube().cellText(cube().findRow({"2"}, true), cube().findColumn({"D"}, twin)), "55,76%");
    EXPECT_TRUE(boxes.shown().isEmpty());

    // ExisteFato compares captions, names and fields without regard to case.
    EXPECT_TRUE(w->ExisteFato("% vlr_lanc"));
    // Matches the twin's name in lower case.
    EXPECT_TRUE(w->ExisteFato("percenttototalvlr_lanc"));
    EXPECT_FALSE(w->ExisteFato("abc"));
    // Renaming the caption makes "abc" match, which shows that captions are checked as well as
    // names.
    cube().factByName("VLR_LANC").caption = QStringLiteral("ABC");
    EXPECT_TRUE(w->ExisteFato("abc"));
}

// A twin that cannot be created must not stop the grid from being recomputed, nor leave the
// toolbar unusable.
TEST_F(GridToolbar, FailingTwinIsShownAndTheGridKeepsRecomputing)
{
    // A fact captioned like the missing twin: the twin is not made, and setting it fails.
    cube().deleteFact("PERCENTTOTOTALVLR_LANC");
    // Gives another fact the twin's name as its caption, so that creating the twin clashes with
    // it.
    cube().factByName("Cbqtde_count").caption = QStringLiteral("PERCENTTOTOTALVLR_LANC");
    cube().factByName("Vlr_centro_custo").visible = false; // takes effect at the next recompute
    click("tbPercentRows");
    // The clash is reported in exactly one message box.
    ASSERT_EQ(boxes.shown().size(), 1);
    // The hidden fact has lost its column, so the recompute still ran after the failure.
    EXPECT_EQ(cube().findColumn({}, "Vlr_centro_custo"), -1);
    EXPECT_EQ(shown({}, "VLR_LANC", {"D"}), "5.560,64");
    // The exchange button still works after the failure.
    click("tbSwap");
    EXPECT_EQ(cube().dimensionsIn(Pivot::Placement::Columns).size(), 2);
}

TEST_F(GridToolbar, ExchangeCloseAndOpen)
{
    // Takes the axes' dimension lists before exchanging, so the exchange can be checked in both
    // directions.
    const QList<int> rows = cube().dimensionsIn(Pivot::Placement::Rows);
    const QList<int> columns = cube().dimensionsIn(Pivot::Placement::Columns);
    click("tbSwap");
    EXPECT_TRUE(w->button("tbSwap")->isChecked());
    EXPECT_EQ(cube().dimensionsIn(Pivot::Placement::Columns), rows);
    EXPECT_EQ(cube().dimensionsIn(Pivot::Placement::Rows), columns);
    // A second click turns the button back and restores the original axes.
    click("tbSwap");
    EXPECT_EQ(cube().dimensionsIn(Pivot::Placement::Rows), rows);

    click("tbExpand");
    ASSERT_TRUE(anyRowAtDepth(2));
    click("tbCollapse");
    EXPECT_FALSE(anyRowAtDepth(2));
    EXPECT_TRUE(anyRowAtDepth(1));
    // Expanding again after a collapse brings the inner rows back.
    click("tbExpand");
    EXPECT_TRUE(anyRowAtDepth(2));

    // An axis without dimensions: closing leaves it alone, opening opens nothing.
    for (int d : cube().dimensionsIn(Pivot::Placement::Columns))
        cube().setPlacement(d, Pivot::Placement::Filter);
    // A placement change only reaches the grid after a recompute, so this call is what leaves the
    // column axis empty.
    cube().recompute();
    click("tbCollapse");
    click("tbExpand");
    EXPECT_TRUE(boxes.shown().isEmpty());
    // With no column dimension, the total adds both sides: 2 × 5560.64 = 11121.28, shown as
    // "11.121,28".
    EXPECT_EQ(shown({}, "VLR_LANC"), "11.121,28");
}

TEST_F(GridToolbar, WrapTreeAndSortCodes)
{
    // Right after a load the button shows down while the cells do not wrap.
    EXPECT_TRUE(w->button("tbWrap")->isChecked());
    // The button's checked state and the setting disagree right after a load, so the first click
    // only lines up the button.
    EXPECT_FALSE(cube().settings().wordWrap);
    click("tbWrap");
    EXPECT_FALSE(w->button("tbWrap")->isChecked());
    EXPECT_FALSE(cube().settings().wordWrap);
    click("tbWrap");
    // Only the second click turns word wrap on.
    EXPECT_TRUE(cube().settings().wordWrap);

    click("tbTreeMode");
    EXPECT_TRUE(cube().treeDisplay());
    click("tbTreeMode");
    EXPECT_FALSE(cube().treeDisplay());

    // Sorting rows uses the active cell's column, here branch 2's debit value.
    const int branch2 = cube().findRow({"2"}, true);
    grid().setActiveCell(branch2, cube().findColumn({"D"}, "VLR_LANC"));
    click("tbSortRows");
    EXPECT_TRUE(cube().rowsSorted());
    EXPECT_FALSE(cube().columnsSorted());
    // The row is looked up again because the sort may have moved branch 2 to another index.
    grid().setActiveCell(cube().findRow({"2"}, true), cube().findColumn({"D"}, "VLR_LANC"));
    click("tbSortCols");
    EXPECT_TRUE(cube().columnsSorted());
    // Releasing the rows' sort leaves the columns' sort in place.
    click("tbSortRows"); // released: only the rows' sort goes
    EXPECT_FALSE(cube().rowsSorted());
    EXPECT_TRUE(cube().columnsSorted());
    click("tbSortCols");
    EXPECT_FALSE(cube().columnsSorted());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// One export format: the button that exports it, what the save dialog should offer, and how the
// written file must begin.
struct ExportCase {
    const char *name;
    const char *key;
    const char *filter;
    const char *suffix;
    const char *starts; // the file's first bytes
};

// Runs the same export test once for each ExportCase value.
class GridToolbarExport : public GridToolbar, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(GridToolbarExport, DialogOffersTheFormatAndTheFileIsWritten)
{
    const ExportCase &c = GetParam();
    // The dialog answers with this path. It is written through the chooser reference that the file
    // dialog returns.
    chosen = path("grade.out");
    click(c.key);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, "Salvar como");
    EXPECT_EQ(requests[0].filter, QString::fromLatin1(c.filter));
    EXPECT_EQ(requests[0].defaultSuffix, QString::fromLatin1(c.suffix));
    // The export proposes no file name and asks for a save, not an open.
    EXPECT_TRUE(requests[0].proposedName.isEmpty());
    EXPECT_FALSE(requests[0].open);
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each format is checked only by its leading bytes. An .xlsx file is a zip archive, so it
    // begins with "PK".
    EXPECT_TRUE(file.readAll().startsWith(c.starts));
    EXPECT_TRUE(boxes.shown().isEmpty());

    // Cancelled: nothing written; a folder that does not exist: the reason, and no file.
    QFile::remove(chosen);
    chosen.clear();
    click(c.key);
    // An empty answer stands for a cancelled dialog, so nothing is written.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    chosen = path("falta/grade.out");
    // The "falta" folder does not exist, so the write fails and a message box names the file.
    click(c.key);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("grade.out"))) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The test names come from each case's `name`, for example
// "Formats/GridToolbarExport.DialogOffersTheFormatAndTheFileIsWritten/Csv".
INSTANTIATE_TEST_SUITE_P(
    Formats, GridToolbarExport,
    ::testing::Values(ExportCase{"Csv", "tbCSV", "CSV files|*.csv", "csv", ";;C;"},
                      ExportCase{"Excel", "tbExcel", "XLSX files|*.xlsx", "xlsx", "PK"},
                      ExportCase{"Html", "tbHTML", "HTML files|*.html", "html", "<!DOCTYPE html>"},
                      ExportCase{"Pdf", "tbPDF", "PDF files|*.pdf", "pdf", "%PDF"}),
    [](const auto &info) { return std::string(info.param.name); });

// A file that cannot be written, for each cause that really fails here, in each written format:
// the clerk reads which file (in its Windows form) and why; the system's or library's own text
// goes only under the box's details, and no file is left behind.
struct WriteFailureCase {
    // Used as the second half of the generated test name.
    const char *name;
    // Lays out the failure under the folder of drive C: and gives the path to choose.
    QString (*prepare)(const QString &driveC);
    // The folder as the clerk sees it in the message, in Windows form with a trailing backslash.
    const char *windowsPath;
    // The reason expected after the colon in the message.
    const char *cause;
    // When true, a file-size limit is held while the export runs, so the write fails by growing
    // too large.
    bool sizeLimit = false;
};

// One of the three formats that are combined with every failure cause.
struct FailingExport {
    const char *key;
    const char *suffix;
};

class GridToolbarWriteFailure
    : public GridToolbar,
      public ::testing::WithParamInterface<std::tuple<FailingExport, WriteFailureCase>> {};

TEST_P(GridToolbarWriteFailure, NamesTheFileAndTheCause)
{
    const auto &[format, failure] = GetParam();
    const QString name = QStringLiteral("grade.") + QString::fromLatin1(format.suffix);
    // For example, the missing-folder case with CSV gives driveC + "/falta/" + "grade.csv".
    chosen = failure.prepare(env.driveC()) + name;
    // Hidden entries are listed too, so a temporary file left behind by the failed write would
    // show in the comparison below.
    const QStringList before = QDir(env.driveC()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    {
        // The limit lives only inside this block, so it ends right after the click and does not
        // affect the checks below.
        std::optional<FileSizeLimit> limit;
        if (failure.sizeLimit)
            limit.emplace(64);
        click(format.key);
    }
    // If no box or more than one appears, the size of the file at `chosen` is printed to help
    // explain why.
    ASSERT_EQ(boxes.shown().size(), 1) << QFileInfo(chosen).size();
    const MessageBoxRequest &box = boxes.shown()[0];
    // The message joins the Windows path, the file name and the cause. For example, the first case
    // reads "…arquivo "C:\falta\grade.csv": a pasta não existe.".
    EXPECT_EQ(box.text, QStringLiteral("Exportação não efetuada.\r\n\r\nNão foi possível gravar o arquivo \"%1%2\": %3.")
                            .arg(QString::fromLatin1(failure.windowsPath), name, QString::fromUtf8(failure.cause)));
    // The system's or library's own text goes in the box's details, not in its main text.
    EXPECT_FALSE(box.details.isEmpty());
    // Drive C: must hold exactly what it held before, so nothing is left behind.
    EXPECT_EQ(QDir(env.driveC()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_FALSE(QFileInfo(chosen).isFile());
}

QString missingFolder(const QString &driveC)
{
    return driveC + QStringLiteral("/falta/");
}

QString fileInPlaceOfFolder(const QString &driveC)
{
    // Creates an empty file named Relatorios where the export expects a folder.
    QFile file(driveC + QStringLiteral("/Relatorios"));
    file.open(QIODevice::WriteOnly);
    // The trailing slash makes the appended file name a path beneath that file.
    return file.fileName() + QLatin1Char('/');
}

QString folderInPlaceOfFile(const QString &driveC)
{
    // One folder is made for each format's target name, so whichever format runs finds a folder
    // where its file should go.
    QDir(driveC).mkpath(QStringLiteral("Relatorios/grade.csv"));
    QDir(driveC).mkpath(QStringLiteral("Relatorios/grade.html"));
    QDir(driveC).mkpath(QStringLiteral("Relatorios/grade.xlsx"));
    return driveC + QStringLiteral("/Relatorios/");
}

QString writableFolder(const QString &driveC)
{
    // A folder that can be written to, so that only the size limit makes the write fail.
    QDir(driveC).mkpath(QStringLiteral("Relatorios"));
    return driveC + QStringLiteral("/Relatorios/");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, GridToolbarWriteFailure,
    ::testing::Combine(
        ::testing::Values(FailingExport{"tbCSV", "csv"}, FailingExport{"tbHTML", "html"},
                          FailingExport{"tbExcel", "xlsx"}),
        ::testing::Values(WriteFailureCase{"MissingFolder", missingFolder, "C:\\falta\\", "a pasta não existe"},
                          WriteFailureCase{"FileInPlaceOfFolder", fileInPlaceOfFolder, "C:\\Relatorios\\",
                                           "uma parte do caminho é um arquivo, não uma pasta"},
                          WriteFailureCase{"FolderOfThatName", folderInPlaceOfFile, "C:\\Relatorios\\",
                                           "já existe uma pasta com esse nome"},
                          WriteFailureCase{"FileGrowsPastTheLimit", writableFolder, "C:\\Relatorios\\",
                                           "o arquivo passou do tamanho permitido", true})),
    [](const auto &info) {
        // Names each test by format and cause, for example "csv_MissingFolder".
        return std::string(std::get<0>(info.param).suffix) + "_" + std::get<1>(info.param).name;
    });

TEST_F(GridToolbar, WorkbookBeyondTheSheetGivesTheMessageAndNoFile)
{
    // Starts from an empty cube and builds one column dimension and one fact by hand.
    grid().resetCube();
    Pivot::Cube &c = cube();
    c.addDimension("Coluna", "C", 1);
    c.addSourceField("V", "");
    c.addFact("V", "");
    QList<QVariantList> rows;
    // One row for each k, so the column axis gets 16,384 members. That is as many columns as an
    // Excel worksheet holds, so the grid cannot fit on one sheet.
    for (int k = 0; k < 16384; ++k)
        rows << QVariantList{qlonglong(k), 1.0};
    cube().open(Pivot::TableSource({{"C", Pivot::SourceKind::Integer}, {"V", Pivot::SourceKind::Money}}, rows));
    chosen = path("grande.xlsx");
    click("tbExcel");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Arquivo muito extenso para exportação\r\n  Exportação não efetuada.")});
    // The refusal comes before any file is written.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(GridToolbar, PrintTakesTheDescriptionAsTitleAndPutsItBack)
{
    QStringList titles;
    // Records the title the cube carries while the print dialog is open, then sends the printout
    // to a PDF file instead of a printer.
    const PrintDialogRunner previous = setPrintDialogRunner([&](QWidget *, QPrinter &printer, int pages) {
        titles << cube().settings().title;
        EXPECT_GE(pages, 1);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path("impresso.pdf"));
        return true;
    });
    // A description with spaces around it becomes the title exactly as typed.
    w->TxtDsRelatorio->setText(QStringLiteral("  Relatório de março "));
    click("tbPrint");
    // A blank description falls back to "Movimento", the title given at load.
    w->TxtDsRelatorio->setText(QStringLiteral("   "));
    click("tbPrint");
    setPrintDialogRunner(previous);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("  Relatório de março "), QStringLiteral("Movimento")}));
    // After printing, the title goes back to the loaded one.
    EXPECT_EQ(cube().settings().title, "Movimento");
    EXPECT_TRUE(boxes.shown().isEmpty());
    QProcess text;
    // Reads the PDF back as text with the external pdftotext tool, waiting at most 60 seconds.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("impresso.pdf"), QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Movimento"))) << printed.toStdString();
    // 5560.64 is the debit total, so the printout holds the grid's data as well as its title.
    EXPECT_TRUE(printed.contains(QStringLiteral("5.560,64")));
}

TEST_F(GridToolbar, SavingAQueryWithoutDataAsksForAQueryFirst)
{
    // Once the cube is reset there is no query to save.
    grid().resetCube();
    chosen = path("consulta.qcv");
    click("cmd_salva");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, "Consulta");
    EXPECT_EQ(boxes.shown()[0].text, "É necessário realizar uma consulta primeiro");
    // The check happens before the file dialog is shown.
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(chosen));
}

TEST(FileDialogFilter, CommonDialogFormTurnsIntoQts)
{
    // Turns "name|pattern" pairs into Qt's "name (pattern)" form.
    EXPECT_EQ(qtNameFilter("Arquivos de Consulta Salvos|*.qcv"), "Arquivos de Consulta Salvos (*.qcv)");
    // Several pairs are joined with ";;".
    EXPECT_EQ(qtNameFilter("CSV files|*.csv|Todos|*.*"), "CSV files (*.csv);;Todos (*.*)");
    // A filter already in Qt's form passes through unchanged.
    EXPECT_EQ(qtNameFilter("PDF (*.pdf);;Todos os arquivos (*.*)"), "PDF (*.pdf);;Todos os arquivos (*.*)");
}

} // namespace

namespace {

// A query file saved through cmd_salva: its bytes.
QByteArray savedQuery(GridToolbar &, const QString &path)
{
    QFile file(path);
    // Returns empty bytes when the file cannot be opened, which the caller's assertion catches.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(GridToolbar, QueryFileRoundTripKeepsLayoutDataTitleAndSorts)
{
    // Arrange the grid: exchanged axes, a sort, a hidden fact, a calculated fact, a value filter.
    click("tbSwap");
    cube().factByName("Vlr_centro_custo").visible = false;
    // Adds a calculated fact whose formula doubles VLR_LANC.
    const int added = cube().addCalculatedFact("Dobro", "VLR_LANC*2");
    cube().fact(added).caption = QStringLiteral("Dobro do valor");
    cube().recompute();
    // With the axes exchanged, the columns are the branches. The sort uses branch 2's value column
    // from row 0.
    grid().setActiveCell(0, cube().findColumn({"2"}, "VLR_LANC", true));
    click("tbSortRows");
    ASSERT_TRUE(cube().rowsSorted());
    // Keeps every cell's text in row-major order, to compare with the grid after reopening.
    QStringList before;
    for (int r = 0; r < cube().rowCount(); ++r)
        for (int c = 0; c < cube().columnCount(); ++c)
            before << cube().cellText(r, c);
    const int rowsBefore = cube().rowCount();

    chosen = path("consulta.qcv");
    click("cmd_salva");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, "Salvar consulta para arquivo");
    EXPECT_EQ(requests[0].filter, "Arquivos de Consulta Salvos|*.qcv");
    EXPECT_TRUE(requests[0].defaultSuffix.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(chosen));
    EXPECT_TRUE(boxes.shown().isEmpty());

    // Another arrangement, then the file opened again.
    click("tbSwap");
    cube().settings().title = QStringLiteral("outro");
    click("cmd_abre");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].title, "Abrir Consulta Pré-salva");
    EXPECT_TRUE(requests[1].open);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(cube().settings().title, "Movimento");
    EXPECT_TRUE(cube().axesExchanged());
    EXPECT_TRUE(cube().rowsSorted());
    EXPECT_FALSE(cube().factByName("Vlr_centro_custo").visible);
    EXPECT_EQ(cube().factByName("Dobro").caption, "Dobro do valor");
    EXPECT_EQ(cube().rowCount(), rowsBefore);
    QStringList after;
    for (int r = 0; r < cube().rowCount(); ++r)
        for (int c = 0; c < cube().columnCount(); ++c)
            after << cube().cellText(r, c);
    EXPECT_EQ(after, before);
    // The window's table now lists the stored facts only: the twins are not made again.
    for (const CampoCubo &c : w->members().mCamposCubo)
        EXPECT_NE(c.Tipo, 3);

    // The same file through the loading's own parameter.
    gCamposCubo = DemoPivot::definitions();
    // Loads the same query file through the loading call's file parameter, with no recordset,
    // instead of through the open button.
    w->CarregaApresentacao(DemoPivot::callingWindow(), nullptr, QStringLiteral("Movimento"), QString(), chosen);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(cube().rowCount(), rowsBefore);
}

struct CorruptCase {
    const char *name;
    QByteArray (*spoil)(const QByteArray &good);
};

class QueryFileCorrupt : public GridToolbar, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(QueryFileCorrupt, GivesAMessageAndLeavesTheGridAsItWas)
{
    chosen = path("boa.qcv");
    click("cmd_salva");
    // A query saved from the current grid, which each case spoils in its own way.
    const QByteArray good = savedQuery(*this, chosen);
    ASSERT_FALSE(good.isEmpty());
    // Makes the grid differ from the saved file, so a failed open can be seen leaving it
    // unchanged.
    click("tbSwap"); // the grid as it stands now
    const QString total = shown({}, "VLR_LANC", {"D"});
    const int rows = cube().rowCount();

    chosen = path("ruim.qcv");
    QFile bad(chosen);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(GetParam().spoil(good));
    bad.close();
    // The spoilt file is opened through the toolbar button, which reports the failure in a message
    // box.
    click("cmd_abre");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_FALSE(boxes.shown()[0].text.isEmpty());
    EXPECT_TRUE(cube().isOpen());
    EXPECT_EQ(cube().rowCount(), rows);
    EXPECT_TRUE(cube().axesExchanged());
    EXPECT_EQ(shown({}, "VLR_LANC", {"D"}), total);

    // Through the loading's parameter the error goes to the window's error dialog.
    errors.clear();
    // The fixture's error runner records the error and chooses to cancel.
    w->CarregaApresentacao(DemoPivot::callingWindow(), nullptr, QString(), QString(), chosen);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(cube().rowCount(), rows);
}

// Takes the bytes by value, so the caller's good file is not changed.
QByteArray withByte(QByteArray bytes, qsizetype at, char value)
{
    bytes[at] = value;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, QueryFileCorrupt,
    ::testing::Values(
        CorruptCase{"RandomBytes", [](const QByteArray &good) {
                        // A fixed pattern of the same length as the good file, so every run writes
                        // the same bytes.
                        QByteArray out(good.size(), 0);
                        for (qsizetype i = 0; i < out.size(); ++i)
                            out[i] = char((i * 7919 + 13) & 0xff);
                        return out;
                    }},
        CorruptCase{"Truncated", [](const QByteArray &good) { return good.left(good.size() / 2); }},
        CorruptCase{"Empty", [](const QByteArray &) { return QByteArray(); }},
        CorruptCase{"NewerVersion", [](const QByteArray &good) { return withByte(good, 7, char(2)); }},
        CorruptCase{"DataSpoilt", [](const QByteArray &good) { return withByte(good, good.size() - 10, char(good[good.size() - 10] ^ 0x5a)); }},
        CorruptCase{"TrailingBytes", [](const QByteArray &good) { return good + QByteArray("xx"); }},
        CorruptCase{"LayoutOfAnotherFormat", [](const QByteArray &good) {
                        QByteArray out = good;
                        const qsizetype at = out.indexOf("quendral-pivot-layout");
                        // Makes the first letter of the layout marker upper case, so the marker no
                        // longer matches.
                        out[at] = 'Q';
                        return out;
                    }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
