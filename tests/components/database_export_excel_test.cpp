// The recordset export's workbooks, read back from the .xlsx package: header row, typed cells,
// column widths, the read-only advice, the fixed headers, refused passwords, the viewer, and the
// call the supplier list makes.
#include "components/database_export.h"
#include "platform/files/excel_workbook.h"
#include "platform/core/run_time_error.h"

#include "database_export_test_support.h"
#include "platform/system/paths.h"
#include "platform/text/regional.h"
#include "shell/glb_relaprev.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Each test gets an exporter already bound to the three-record sample, the progress bar and the
// event recorder. The viewer hook installed in SetUp only collects URLs in opened, so no workbook
// is ever shown.
class DatabaseExportExcelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        rs = sampleRecordset();
        exporter.setADORecordset(&rs);
        exporter.setProgressBar(&bar);
        events.listen(exporter);
        // The hook that was in place is kept so TearDown can put it back; otherwise later tests
        // would call a lambda bound to a fixture that no longer exists.
        previousOpener = setFileViewerOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override { setFileViewerOpener(previousOpener); }

    // Options for a workbook written to FilePath and never handed to the viewer; tests that want
    // the viewer turn VisibleInstance back on.
    static ExcelExportOptions saved()
    {
        ExcelExportOptions options;
        options.SaveFile = true;
        options.VisibleInstance = false;
        return options;
    }
    // The cell element of one reference ("B2") in the sheet's XML.
    static QString cell(const QString &sheet, const QString &ref)
    {
        // Matches either a self-closing cell or one running to its closing tag, and the quote
        // after the reference keeps "A1" from matching "A10". No match gives an empty string,
        // which the tests read as a cell that was never written, as for null fields.
        const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref));
        return re.match(sheet).captured(0);
    }
    // The style index of a cell, and the font of that style in styles.xml.
    static int styleOf(const QString &cellXml)
    {
        const QRegularExpression re(QStringLiteral(" s=\"(\\d+)\""));
        const auto m = re.match(cellXml);
        // A cell without an s attribute uses style 0, the workbook's default.
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    static QString fontOfStyle(const QString &styles, int style)
    {
        const QString xfs = QRegularExpression(QStringLiteral("<cellXfs[^>]*>(.*?)</cellXfs>"),
                                               QRegularExpression::DotMatchesEverythingOption)
                                .match(styles)
                                .captured(1);
        // The position of each <xf> opening tag inside cellXfs is its style index. For style 2 the
        // third tag is read, and a fontId of "1" there then selects the second <font> element.
        const auto xfList = QRegularExpression(QStringLiteral("<xf [^>]*>")).globalMatch(xfs);
        QStringList xf;
        for (auto it = xfList; it.hasNext();)
            xf << it.next().captured(0);
        // xf.value gives an empty string for an index past the list, which leaves fontId at 0.
        const int fontId = QRegularExpression(QStringLiteral("fontId=\"(\\d+)\"")).match(xf.value(style)).captured(1).toInt();
        const QString fonts = QRegularExpression(QStringLiteral("<fonts[^>]*>(.*?)</fonts>"),
                                                 QRegularExpression::DotMatchesEverythingOption)
                                  .match(styles)
                                  .captured(1);
        QStringList fontList;
        // Only <font> elements without attributes are collected, in document order, so a list
        // index equals a fontId.
        for (auto it = QRegularExpression(QStringLiteral("<font>.*?</font>")).globalMatch(fonts); it.hasNext();)
            fontList << it.next().captured(0);
        return fontList.value(fontId);
    }

    TestEnvironment env;
    // Each test writes into its own temporary folder, removed together with the fixture.
    QTemporaryDir dir;
    Recordset rs;
    QProgressBar bar;
    DatabaseExport exporter;
    ExportEvents events;
    QList<QUrl> opened;
    FileViewerOpener previousOpener;
};

// HeaderFont and HeaderFontSize must reach the header row's style. The completion event carries 2
// for this format, and the bar ends at 3, one step per record.
TEST_F(DatabaseExportExcelTest, WorkbookHoldsTheFieldsAndTypedRecords)
{
    const QString xlsx = dir.filePath("out.xlsx");
    exporter.setFilePath(xlsx);
    ExcelExportOptions options = saved();
    options.HeaderFont = QStringLiteral("Arial");
    options.HeaderFontSize = 14;
    ASSERT_TRUE(exporter.ExportToExcel(options));
    ASSERT_EQ(events.completed.size(), 1);
    EXPECT_EQ(events.completed.first(), std::make_pair(2, true));
    EXPECT_EQ(bar.maximum(), 3);
    EXPECT_EQ(bar.value(), 3);
    // VisibleInstance is off in saved(), so the viewer hook is never called.
    EXPECT_TRUE(opened.isEmpty());

    const QString sheet = workbookPart(xlsx, "xl/worksheets/sheet1.xml");
    const QString styles = workbookPart(xlsx, "xl/styles.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // Row 1 holds the field names: A1 the first field, CD, and E1 the last, OBS.
    EXPECT_TRUE(cell(sheet, "A1").contains(">CD<")) << cell(sheet, "A1").toStdString();
    EXPECT_TRUE(cell(sheet, "E1").contains(">OBS<"));
    const QString headerFont = fontOfStyle(styles, styleOf(cell(sheet, "A1")));
    EXPECT_TRUE(headerFont.contains("<b/>")) << headerFont.toStdString();
    EXPECT_TRUE(headerFont.contains("<sz val=\"14\"/>")) << headerFont.toStdString();
    EXPECT_TRUE(headerFont.contains("<name val=\"Arial\"/>")) << headerFont.toStdString();

    // The first record in row 2: a null first field is an empty cell, the text kept as given.
    EXPECT_TRUE(cell(sheet, "A2").isEmpty()) << cell(sheet, "A2").toStdString();
    EXPECT_TRUE(cell(sheet, "B2").contains(">  Ana Maria <"));
    // The decimal text "1234.50" is written as a number, so the trailing zero is dropped.
    EXPECT_TRUE(cell(sheet, "C2").contains("<v>1234.5</v>")) << cell(sheet, "C2").toStdString();
    // A date is a serial number under a date format.
    EXPECT_TRUE(cell(sheet, "D2").contains("<v>46086</v>")) << cell(sheet, "D2").toStdString();
    // The first record's date, 5 March 2026, is the 46086 checked above. The dd/mm/yyyy format
    // must exist in styles.xml, and D2 must point at a style other than the default 0.
    EXPECT_TRUE(styles.contains("formatCode=\"dd/mm/yyyy\""));
    EXPECT_NE(styleOf(cell(sheet, "D2")), 0);
    EXPECT_TRUE(cell(sheet, "A3").contains("<v>2</v>"));
    // The markup characters in the second record's OBS come back escaped in the sheet XML.
    EXPECT_TRUE(cell(sheet, "E3").contains("a&lt;b &amp; c&gt;d"));
    // The null date of the third record (row 4) and row 5, past the last record, both have no cell
    // element.
    EXPECT_TRUE(cell(sheet, "D4").isEmpty());
    EXPECT_TRUE(cell(sheet, "A5").isEmpty());
    // Column widths set from the contents.
    EXPECT_EQ(sheet.count("<col "), 5) << sheet.toStdString();
    // Without ReadOnlyRecommended the workbook element carries no such attribute.
    EXPECT_FALSE(workbookPart(xlsx, "xl/workbook.xml").contains("readOnlyRecommended"));
    // Only the requested file remains in the folder, hidden files included, so the export leaves
    // nothing else beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});
}

TEST_F(DatabaseExportExcelTest, ReadOnlyAdviceIsWrittenIntoTheWorkbook)
{
    const QString xlsx = dir.filePath("ro.xlsx");
    exporter.setFilePath(xlsx);
    ExcelExportOptions options = saved();
    options.ReadOnlyRecommended = true;
    ASSERT_TRUE(exporter.ExportToExcel(options));
    EXPECT_TRUE(workbookPart(xlsx, "xl/workbook.xml").contains("readOnlyRecommended=\"1\""));
}

// ExportarParaExcel writes the 27 names of cabecalhosBalanco instead of the recordset's field
// names. Column AA is therefore the 27th (A to Z are 26, then AA), and AB stays empty.
TEST_F(DatabaseExportExcelTest, FixedHeadersAreTheStockCountColumns)
{
    const QString xlsx = dir.filePath("balanco.xlsx");
    exporter.setFilePath(xlsx);
    ExcelExportOptions options = saved();
    options.HeaderFont = QStringLiteral("Arial");
    options.HeaderFontSize = 20;
    // A value set before the call must survive it, since this export leaves the bar alone.
    bar.setValue(7);
    ASSERT_TRUE(exporter.ExportarParaExcel(options));
    EXPECT_EQ(bar.value(), 7) << "the fixed-header export does not drive the progress bar";
    const QString sheet = workbookPart(xlsx, "xl/worksheets/sheet1.xml");
    const QString styles = workbookPart(xlsx, "xl/styles.xml");
    EXPECT_TRUE(cell(sheet, "A1").contains(">CdEmp<"));
    EXPECT_TRUE(cell(sheet, "G1").contains(">Descricao<"));
    EXPECT_TRUE(cell(sheet, "AA1").contains(">CodBarras<"));
    EXPECT_TRUE(cell(sheet, "AB1").isEmpty());
    // The header font is bold Tahoma 12 although the options ask for Arial 20, so this export does
    // not use HeaderFont or HeaderFontSize.
    const QString font = fontOfStyle(styles, styleOf(cell(sheet, "AA1")));
    EXPECT_TRUE(font.contains("<b/>") && font.contains("<sz val=\"12\"/>") && font.contains("<name val=\"Tahoma\"/>"))
        << font.toStdString();
    // Records from A2 under the fixed headers, the recordset's own names not written.
    EXPECT_TRUE(cell(sheet, "B2").contains(">  Ana Maria <"));
    EXPECT_TRUE(cell(sheet, "A4").contains("<v>3</v>"));
    EXPECT_FALSE(sheet.contains(">NOME<"));
    EXPECT_EQ(DatabaseExport::cabecalhosBalanco().size(), 27);
}

// Both password kinds take the same road: a false return, one error numbered 1004, no file, and no
// completion event in either round.
TEST_F(DatabaseExportExcelTest, APasswordIsRefusedAndNoFileIsWritten)
{
    for (const bool writeReservation : {false, true}) {
        const QString xlsx = dir.filePath(writeReservation ? "w.xlsx" : "p.xlsx");
        exporter.setFilePath(xlsx);
        // Each round rewinds the sample and clears the previous round's errors, so its counts
        // start from zero.
        rs.moveFirst();
        events.errors.clear();
        ExcelExportOptions options = saved();
        (writeReservation ? options.WriteResPassword : options.Password) = QStringLiteral("segredo");
        EXPECT_FALSE(exporter.ExportToExcel(options));
        ASSERT_EQ(events.errors.size(), 1);
        EXPECT_EQ(events.errors.first().Number, 1004);
        EXPECT_FALSE(QFileInfo::exists(xlsx));
    }
    EXPECT_TRUE(events.completed.isEmpty());
    // The folder is empty afterwards, hidden files included.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden));
}

// A saved and visible workbook reaches the viewer exactly once, as a file URL of FilePath.
TEST_F(DatabaseExportExcelTest, AVisibleWorkbookIsOpenedOnceWithTheViewer)
{
    const QString xlsx = dir.filePath("shown.xlsx");
    exporter.setFilePath(xlsx);
    ExcelExportOptions options = saved();
    options.VisibleInstance = true;
    ASSERT_TRUE(exporter.ExportToExcel(options));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(xlsx)});

    // Not saved: the workbook is still shown, from a file of its own, and FilePath stays untouched.
    opened.clear();
    // The previous export left the cursor at the end, so it is moved back before exporting again.
    rs.moveFirst();
    const QString other = dir.filePath("never.xlsx");
    exporter.setFilePath(other);
    // The default ExcelExportOptions give a workbook that is shown but not saved to FilePath.
    ASSERT_TRUE(exporter.ExportToExcel());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(opened.first().toLocalFile()));
    EXPECT_FALSE(QFileInfo::exists(other));
    // The test deletes the file handed to the viewer itself, since the exporter chose its path.
    QFile::remove(opened.first().toLocalFile());
}

TEST_F(DatabaseExportExcelTest, AnErrorOpensNothing)
{
    // An empty recordset makes the export fail, and the viewer is not called even with
    // VisibleInstance on.
    Recordset empty = emptyRecordset();
    exporter.setADORecordset(&empty);
    exporter.setFilePath(dir.filePath("x.xlsx"));
    ExcelExportOptions options = saved();
    options.VisibleInstance = true;
    EXPECT_FALSE(exporter.ExportToExcel(options));
    EXPECT_TRUE(opened.isEmpty());
}

// The supplier list's call: a Windows-shaped path, saved, not shown, every other default.
TEST_F(DatabaseExportExcelTest, SupplierListCallWritesTheWorkbookAtItsWindowsPath)
{
    // Paths::localPath maps the Windows-shaped folder into the test environment, under
    // env.driveC() as checked below. The folder must exist before the export.
    ASSERT_TRUE(QDir().mkpath(Paths::localPath(QStringLiteral("C:\\Fornecedores"))));
    const QString path = QStringLiteral("C:\\Fornecedores\\Cad_Forn_Conta_contabil103015.xlsx");
    exporter.setFilePath(path);
    ASSERT_TRUE(exporter.ExportToExcel(saved()));
    // FilePath keeps the Windows form, while the file lands at the mapped local path.
    EXPECT_EQ(exporter.FilePath(), path);
    const QString local = env.driveC() + QStringLiteral("/Fornecedores/Cad_Forn_Conta_contabil103015.xlsx");
    ASSERT_TRUE(QFileInfo::exists(local));
    const QString styles = workbookPart(local, "xl/styles.xml");
    const QString sheet = workbookPart(local, "xl/worksheets/sheet1.xml");
    const QString font = fontOfStyle(styles, styleOf(cell(sheet, "A1")));
    // With the default header options the header font is Tahoma 9.
    EXPECT_TRUE(font.contains("<sz val=\"9\"/>") && font.contains("<name val=\"Tahoma\"/>")) << font.toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

// MaxRows - 1 is the last row index writeValue accepts. MaxRows throws RunTimeError with number
// 1004, and any other exception escapes the catch and fails the test.
TEST(ExcelWorkbook, ARowBeyondTheSheetIsAFailure)
{
    QTemporaryDir dir;
    ExcelWorkbook book(dir.path());
    EXPECT_NO_THROW(book.writeValue(ExcelWorkbook::MaxRows - 1, 0, QVariant(qlonglong(1)), DbType::Integer));
    try {
        book.writeValue(ExcelWorkbook::MaxRows, 0, QVariant(qlonglong(1)), DbType::Integer);
        ADD_FAILURE() << "a row past the sheet's last was written";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), 1004);
    }
}

} // namespace
