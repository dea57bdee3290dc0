// The recordset export's CSV and HTML files against golden files, its error road, its progress
// bar and its save dialog.
#include "components/database_export.h"

#include "database_export_test_support.h"
#include "../export/immutable_file.h"
#include "common/message_boxes.h"
#include "platform/text/regional.h"
#include "shell/glb_relaprev.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Same setup as the Excel tests, without the viewer hook: the three-record sample in the Brazilian
// regional settings, the bar and the event recorder.
class DatabaseExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        rs = sampleRecordset();
        exporter.setADORecordset(&rs);
        exporter.setProgressBar(&bar);
        events.listen(exporter);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // The golden page names the program's version where the page does.
    static QByteArray goldenHtml()
    {
        // The golden file holds @VERSION@ where the page names the version, so the comparison
        // holds for any value of VersaoPrograma.
        return readBytes(testDataPath("database_export_sample.html")).replace("@VERSION@", VersaoPrograma().toLatin1());
    }

    TestEnvironment env;
    QTemporaryDir dir;
    Recordset rs;
    QProgressBar bar;
    DatabaseExport exporter;
    ExportEvents events;
};

// CSV is format 0 in both the started and the completed events, and the bar's maximum and value
// are 3, one per record.
TEST_F(DatabaseExportTest, CsvMatchesTheGoldenFile)
{
    exporter.setFilePath(path("out.csv"));
    EXPECT_TRUE(exporter.ExportToCSV());
    EXPECT_EQ(readBytes(path("out.csv")), readBytes(testDataPath("database_export_sample.csv")));
    EXPECT_EQ(events.started, QList<qint32>{0});
    EXPECT_TRUE(events.errors.isEmpty());
    ASSERT_EQ(events.completed.size(), 1);
    EXPECT_EQ(events.completed.first(), std::make_pair(0, true));
    EXPECT_EQ(bar.maximum(), 3);
    EXPECT_EQ(bar.value(), 3);
    EXPECT_TRUE(rs.eof()) << "the cursor is left at the end";
}

TEST_F(DatabaseExportTest, CsvWithoutHeaderStartsWithTheFirstRecord)
{
    exporter.setFilePath(path("out.csv"));
    EXPECT_TRUE(exporter.ExportToCSV(false));
    QByteArray golden = readBytes(testDataPath("database_export_sample.csv"));
    // Removing everything up to and including the first CRLF drops the header line and leaves the
    // golden records byte for byte.
    golden.remove(0, golden.indexOf("\r\n") + 2);
    EXPECT_EQ(readBytes(path("out.csv")), golden);
}

TEST_F(DatabaseExportTest, HtmlMatchesTheGoldenFile)
{
    exporter.setFilePath(path("out.html"));
    // HTML is format 1 in the completed event.
    EXPECT_TRUE(exporter.ExportToHTML(QStringLiteral("Clientes & contas")));
    EXPECT_EQ(readBytes(path("out.html")), goldenHtml());
    ASSERT_EQ(events.completed.size(), 1);
    EXPECT_EQ(events.completed.first(), std::make_pair(1, true));
    EXPECT_EQ(bar.value(), 3);
}

TEST_F(DatabaseExportTest, HtmlHeaderColoursFollowTheTableForegroundOnly)
{
    HtmlExportOptions options;
    // A header foreground alone changes nothing: the page is byte for byte the default golden
    // page.
    options.hexHeaderForeground = QStringLiteral("ABCDEF");
    exporter.setFilePath(path("header.html"));
    ASSERT_TRUE(exporter.ExportToHTML(QStringLiteral("Clientes & contas"), options));
    EXPECT_EQ(readBytes(path("header.html")), goldenHtml());

    // The first export left the cursor at the end, so it is rewound before the second.
    rs.moveFirst();
    options.hexTableForeground = QStringLiteral("00FF00");
    exporter.setFilePath(path("table.html"));
    ASSERT_TRUE(exporter.ExportToHTML(QStringLiteral("Clientes & contas"), options));
    const QByteArray page = readBytes(path("table.html"));
    // The table foreground appears in five font tags, one per field, and no Tahoma font tag
    // carries 111111.
    EXPECT_EQ(page.count("<FONT COLOR=\"00FF00\" FACE=\"Tahoma\" SIZE=\"3\">"), 5);
    EXPECT_FALSE(page.contains("111111\" FACE=\"Tahoma\""));
}

// ---- the error road, for the three formats -------------------------------------------------------

struct FormatCase {
    // The name becomes the test's suffix through the lambda given to INSTANTIATE_TEST_SUITE_P;
    // file is the target's name inside the temporary folder.
    const char *name;
    qint32 format;
    const char *file;
};

// Runs each error test against CSV, HTML and Excel. runExport picks the export call from the
// parameter, and Excel falls to the default branch with a saved, hidden workbook.
class ExportErrorRoad : public DatabaseExportTest, public ::testing::WithParamInterface<FormatCase> {
protected:
    bool runExport()
    {
        switch (GetParam().format) {
        case ExportFormat::Csv:
            return exporter.ExportToCSV();
        case ExportFormat::Html:
            return exporter.ExportToHTML(QStringLiteral("T"));
        default: {
            ExcelExportOptions options;
            options.SaveFile = true;
            options.VisibleInstance = false;
            return exporter.ExportToExcel(options);
        }
        }
    }
    QString target() const { return path(QString::fromLatin1(GetParam().file)); }
    // Puts a file holding "previous" at the target, so a test can see whether a failed export
    // replaced it. ASSERT_TRUE here only leaves this helper, not the test.
    void writePrevious() const
    {
        QFile previous(target());
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous");
    }
};

// An empty recordset raises error 3021. Because the listener clears it, the export goes on, writes
// the file and reports completion with false, and the bar's maximum stays 0 for zero records.
TEST_P(ExportErrorRoad, AClearedErrorRunsToTheEndAndKeepsTheFile)
{
    Recordset empty = emptyRecordset();
    exporter.setADORecordset(&empty);
    exporter.setFilePath(target());
    events.clearErrors = true;
    EXPECT_FALSE(runExport());
    ASSERT_EQ(events.errors.size(), 1);
    EXPECT_EQ(events.errors.first().Number, 3021);
    ASSERT_EQ(events.completed.size(), 1);
    EXPECT_EQ(events.completed.first(), std::make_pair(GetParam().format, false));
    EXPECT_TRUE(QFileInfo::exists(target()));
    EXPECT_EQ(bar.maximum(), 0);
}

// Left uncleared, the same error stops the export before any completion event. The previous file
// keeps its bytes, and the folder still holds one file, so no temporary file survives.
TEST_P(ExportErrorRoad, AnErrorLeftSetStopsAndLeavesThePreviousFile)
{
    writePrevious();
    Recordset empty = emptyRecordset();
    exporter.setADORecordset(&empty);
    exporter.setFilePath(target());
    EXPECT_FALSE(runExport());
    EXPECT_EQ(events.errors.size(), 1);
    EXPECT_TRUE(events.completed.isEmpty());
    EXPECT_EQ(readBytes(target()), QByteArray("previous"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

// quiet has no ExportError listener, so nothing can clear the error: the call returns false and no
// file appears at the target.
TEST_P(ExportErrorRoad, WithoutAListenerTheCallReturnsFalseAndWritesNothing)
{
    DatabaseExport quiet;
    Recordset empty = emptyRecordset();
    quiet.setADORecordset(&empty);
    quiet.setProgressBar(&bar);
    quiet.setFilePath(target());
    const bool ok = [&] {
        switch (GetParam().format) {
        case ExportFormat::Csv:
            return quiet.ExportToCSV();
        case ExportFormat::Html:
            return quiet.ExportToHTML(QStringLiteral("T"));
        default: {
            ExcelExportOptions options;
            options.SaveFile = true;
            options.VisibleInstance = false;
            return quiet.ExportToExcel(options);
        }
        }
    }();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(QFileInfo::exists(target()));
}

// A target inside a folder that does not exist reports error 76 first, and the export does not
// create the folder.
TEST_P(ExportErrorRoad, AMissingFolderIsReported)
{
    exporter.setFilePath(dir.filePath(QStringLiteral("missing/") + QString::fromLatin1(GetParam().file)));
    EXPECT_FALSE(runExport());
    ASSERT_FALSE(events.errors.isEmpty());
    EXPECT_EQ(events.errors.first().Number, 76);
    EXPECT_TRUE(events.completed.isEmpty());
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
}

TEST_P(ExportErrorRoad, AnUnwritableFolderIsReportedAndLeavesNoFile)
{
    // An immutable folder takes no file whoever writes, root included.
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // Repair is declared before the folder is locked, so its destructor unlocks it on every way
    // out of the test, the skip included, and the temporary folder can then be removed.
    struct Repair {
        QString folder;
        ~Repair() { setImmutable(folder, false); }
    } repair{locked};
    // When the file system or the rights cannot set the flag, the missing service is reported and
    // the test is skipped rather than failed.
    if (!setImmutable(locked, true)) {
        reportMissingService(QStringLiteral("a file system and rights that make a folder immutable"));
        GTEST_SKIP() << "this machine cannot make the folder immutable";
    }
    exporter.setFilePath(locked + QLatin1Char('/') + QString::fromLatin1(GetParam().file));
    EXPECT_FALSE(runExport());
    EXPECT_FALSE(events.errors.isEmpty());
    EXPECT_TRUE(events.completed.isEmpty());
    // The locked folder holds no file afterwards, hidden files included.
    EXPECT_TRUE(QDir(locked).isEmpty(QDir::Files | QDir::Hidden));
}

// The lambda turns each name into the test suffix, giving Formats/ExportErrorRoad.<test>/Csv and
// so on.
INSTANTIATE_TEST_SUITE_P(Formats, ExportErrorRoad,
                         ::testing::Values(FormatCase{"Csv", ExportFormat::Csv, "out.csv"},
                                           FormatCase{"Html", ExportFormat::Html, "out.html"},
                                           FormatCase{"Excel", ExportFormat::Excel, "out.xlsx"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Clearing the file error lets the CSV export end with a completion event whose flag is false,
// still without creating the missing folder.
TEST_F(DatabaseExportTest, AClearedFailureOfTheFileLeavesNoFileButEndsTheExport)
{
    exporter.setFilePath(dir.filePath("missing/out.csv"));
    events.clearErrors = true;
    EXPECT_FALSE(exporter.ExportToCSV());
    ASSERT_EQ(events.completed.size(), 1);
    EXPECT_FALSE(events.completed.first().second);
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
}

// ---- the save dialog -------------------------------------------------------------------------------

struct SaveCase {
    const char *name;
    qint32 mode;
    const char *filter;
};

// Each mode passes its filter to the save chooser; mode 5 is none of the three formats and gets
// only the all-files filter.
class ShowSaveFilters : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ShowSaveFilters, OffersTheFiltersOfTheFormat)
{
    SaveFileRequest asked;
    int calls = 0;
    // The chooser is replaced by a hook that records the request, counts calls and answers a fixed
    // path. The previous chooser is restored right after ShowSave.
    const SaveFileChooser previous = setSaveFileChooser([&](QWidget *, const SaveFileRequest &request) {
        asked = request;
        ++calls;
        return QStringLiteral("/tmp/chosen.file");
    });
    DatabaseExport exporter;
    exporter.setFilePath(QStringLiteral("old"));
    EXPECT_TRUE(exporter.ShowSave(nullptr, GetParam().mode));
    setSaveFileChooser(previous);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked.filter, QString::fromUtf8(GetParam().filter));
    EXPECT_EQ(asked.title, QStringLiteral("Export Recordset to..."));
    // The previous FilePath "old" is not proposed as the name, and the chosen path replaces it.
    EXPECT_TRUE(asked.proposedName.isEmpty());
    EXPECT_EQ(exporter.FilePath(), QStringLiteral("/tmp/chosen.file"));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ShowSaveFilters,
    ::testing::Values(SaveCase{"Csv", 0, "Arquivo CSV (*.csv);;Text Files (*.txt);;Todos os arquivos (*.*)"},
                      SaveCase{"Html", 1, "Arquivo HTML (*.htm *.html);;Todos os arquivos (*.*)"},
                      SaveCase{"Excel", 2, "Microsoft Excel (*.xlsx);;Todos os arquivos (*.*)"},
                      SaveCase{"Other", 5, "Todos os arquivos (*.*)"}),
    [](const auto &info) { return std::string(info.param.name); });

// An empty answer from the chooser means cancel: ShowSave returns false and FilePath is emptied. A
// title passed in replaces the default one.
TEST(ShowSave, ACancelledDialogEmptiesThePath)
{
    SaveFileRequest asked;
    const SaveFileChooser previous = setSaveFileChooser([&](QWidget *, const SaveFileRequest &request) {
        asked = request;
        return QString();
    });
    DatabaseExport exporter;
    exporter.setFilePath(QStringLiteral("old.csv"));
    EXPECT_FALSE(exporter.ShowSave(nullptr, 0, QStringLiteral("Salvar como")));
    setSaveFileChooser(previous);
    EXPECT_EQ(asked.title, QStringLiteral("Salvar como"));
    EXPECT_TRUE(exporter.FilePath().isEmpty());
}

} // namespace
