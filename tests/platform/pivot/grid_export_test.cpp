// The grid as laid out (spans, covered cells, tree display) and its exports: CSV and HTML
// against golden files, the workbook through its sheet XML, PDF through its text, and the
// failures that leave no file.
#include "pivot_fixture.h"

#include "platform/core/run_time_error.h"
#include "platform/pivot/export/grid_export.h"
#include "platform/pivot/export/grid_export_support.h"
#include "platform/pivot/laid_out_grid.h"
#include "platform/report/report_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <random>
#include <vector>

using Pivot::Axis;
using Pivot::Cube;
using Pivot::LaidOutGrid;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString golden(const char *name)
{
    return QDir(qEnvironmentVariable("QUENDRAL_TEST_DATA")).filePath(QString::fromLatin1(name));
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class GridExportTest : public PivotTest {
protected:
    // Branch and movement kind on rows, the side on columns; the value and the count.
    void SetUp() override
    {
        PivotTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        cube.addDimension("Filial", "CD_FILIAL", 0);
        cube.addDimension("Tipo", "DS_TIPO", 0);
        cube.addDimension("Lado", "TP_TRANSA", 1);
        cube.addSourceField("VL_MOV", "");
        cube.addFact("Valor", "VL_MOV");
        cube.addSourceField("Cbqtde_count", "TP_TRANSA");
        cube.setAggregation("Cbqtde_count", 1);
        cube.addFact("Cbqtde_count", "");
        cube.settings().title = QStringLiteral("Movimento <março>");
        cube.open(movementRows());
    }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    Cube cube;
};

TEST_F(GridExportTest, HeadersSpanTheirPositionsAndTreeDisplayDoesNotSpanRows)
{
    const LaidOutGrid grid(cube);
    ASSERT_EQ(grid.headerRows(), 2);    // the side, then the facts
    ASSERT_EQ(grid.headerColumns(), 2); // branch, kind
    EXPECT_EQ(grid.columnCount(), 2 + cube.columnCount());
    EXPECT_EQ(grid.rowCount(), 2 + cube.rowCount());

    // The side "C" spans its two facts; the fact row below does not span.
    const LaidOutGrid::Cell side = grid.cell(0, 2);
    EXPECT_EQ(side.kind, LaidOutGrid::Kind::ColumnHeader);
    EXPECT_EQ(side.text, "C");
    EXPECT_EQ(side.columnSpan, 2);
    EXPECT_TRUE(grid.cell(0, 3).covered);
    EXPECT_EQ(grid.cell(1, 2).text, "Valor");
    EXPECT_EQ(grid.cell(1, 3).text, "Cbqtde_count");

    // Branch 1 spans its kinds and its subtotal row.
    const int first = cube.findRow({"1", "Compra"});
    ASSERT_GE(first, 0);
    const LaidOutGrid::Cell branch = grid.cell(2 + first, 0);
    EXPECT_EQ(branch.text, "1");
    EXPECT_EQ(branch.rowSpan, 2);
    EXPECT_TRUE(grid.cell(3 + first, 0).covered);
    EXPECT_EQ(grid.cell(2 + cube.findRow({"1"}, true), 0).text, "Total 1");

    const LaidOutGrid::Cell value = grid.cell(2 + first, 2 + cube.findColumn({"D"}, "Valor"));
    EXPECT_EQ(value.kind, LaidOutGrid::Kind::Value);
    EXPECT_EQ(value.text, "50,10");
    EXPECT_TRUE(value.value.exact);
    EXPECT_EQ(value.value.units, 501000);

    cube.setTreeDisplay(true);
    const LaidOutGrid tree(cube);
    EXPECT_EQ(tree.cell(2 + first, 0).rowSpan, 1);
    EXPECT_FALSE(tree.cell(3 + first, 0).covered);
    EXPECT_EQ(tree.cell(1, 0).kind, LaidOutGrid::Kind::Corner);
}

TEST_F(GridExportTest, CsvAndHtmlMatchTheirGoldenFiles)
{
    const LaidOutGrid grid(cube);
    Pivot::writeGridCsv(grid, path("grid.csv"));
    Pivot::writeGridHtml(grid, path("grid.html"));
    EXPECT_EQ(readAll(path("grid.csv")), readAll(golden("pivot_branch_by_kind.csv")));
    EXPECT_EQ(readAll(path("grid.html")), readAll(golden("pivot_branch_by_kind.html")));
}

// A grid of many rows is written in blocks, over several windows of rows; the file holds every
// row in order, each cell as the laid-out grid gives it (calculated facts, totals and percentages
// of the total included).
TEST_F(GridExportTest, CsvOfManyRowsHoldsEveryCellOfTheGridInOrder)
{
    Cube big;
    big.addDimension("Linha", "L", 0);
    big.addDimension("Coluna", "C", 1);
    big.addSourceField("V", "");
    big.addSourceField("W", "");
    big.addFact("V", "");
    big.addFact("W", "");
    big.addCalculatedFact("Dobro", "V * 2 + 0.005");
    big.addCalculatedFact("Pct", "PercentsToTotal(V)");
    big.addCalculatedFact("Razao", "(V / W)"); // blank where W sums to 0
    big.fact(3).format = QStringLiteral("##0.00%");
    QList<QVariantList> rows;
    for (int l = 0; l < 17000; ++l)
        for (int k = 0; k < 5; ++k)
            if ((l + k) % 7 != 0) // some cells left empty
                rows << QVariantList{QStringLiteral("L%1").arg(l, 5, 10, QLatin1Char('0')), QStringLiteral("K%1").arg(k),
                                     double(l * 100 + k) / 8.0 - 900.0, double((l * 3 + k) % 5) - 2.0};
    big.open(Pivot::TableSource({{"L", Pivot::SourceKind::Text}, {"C", Pivot::SourceKind::Text}, {"V", Pivot::SourceKind::Money},
                                 {"W", Pivot::SourceKind::Money}},
                                rows));
    const LaidOutGrid grid(big);
    Pivot::writeGridCsv(grid, path("big.csv"));

    QByteArray expected;
    for (int r = 0; r < grid.rowCount(); ++r) {
        ExportBytes line;
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (c > 0)
                line.append(';');
            const LaidOutGrid::Cell cell = grid.cell(r, c, false);
            if (cell.kind == LaidOutGrid::Kind::Value)
                Pivot::appendPlainNumber(line, cell.value, Pivot::numberPicture(grid.numberFormat(cell.fact)), QLatin1Char(','));
            else
                line.append(QStringView(cell.text));
        }
        expected += line.bytes().toByteArray() + "\r\n";
    }
    const QByteArray written = readAll(path("big.csv"));
    EXPECT_EQ(written.count("\r\n"), grid.rowCount());
    EXPECT_EQ(written, expected);
}

TEST_F(GridExportTest, CsvQuotesFieldsAndWritesPlainNumbers)
{
    Cube c;
    c.addDimension("Nome", "NM", 0);
    c.addSourceField("VL", "");
    c.addFact("VL", "");
    c.addCalculatedFact("Pct", "PercentsToTotal(VL)");
    c.fact(1).format = QStringLiteral("##0.00%");
    c.open(Pivot::TableSource({{"NM", Pivot::SourceKind::Text}, {"VL", Pivot::SourceKind::Money}},
                              {{QStringLiteral("a;b"), 1234567.891}, {QStringLiteral("diz \"oi\""), -0.004},
                               {QStringLiteral("linha\r\nquebra"), 10.0}, {QStringLiteral("ação"), 2.5}}));
    Pivot::writeGridCsv(LaidOutGrid(c), path("q.csv"));
    const QByteArray bytes = readAll(path("q.csv"));
    EXPECT_TRUE(bytes.contains("\"a;b\";1234567,89;100,00%\r\n")) << bytes.constData();
    // A negative amount that rounds to zero shows no sign.
    EXPECT_TRUE(bytes.contains("\"diz \"\"oi\"\"\";0,00;0,00%\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("Total;1234580,39;100,00%\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\"linha\r\nquebra\";10,00;0,00%\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("a\xe7\xe3o;2,50;0,00%\r\n")) << bytes.constData(); // Windows-1252
    EXPECT_TRUE(bytes.startsWith(";VL;Pct\r\n")) << bytes.constData();
}

// A calculated value is written as QString::number writes it in fixed notation (halves rounded
// away from zero, no sign on a value that rounds to zero), with the regional decimal separator.
TEST(GridPlainNumber, CalculatedValuesRoundAsQtFixedNotation)
{
    const double values[] = {0.125,  -0.125,   0.5,    1.5,       2.5,     -2.5,     0.15,     0.145,
                             9.995,  99.995,   9.5,    99.5,      -99.5,   0.95,     999999.5, 0.03125,
                             -0.03125, -0.004, -0.0,   0.0,       1e-300,  1.0 / 3, -2.0 / 3, 0.005,
                             0.0049999, 123456789.123456, 1e15 + 0.5, 4503599627370495.5, 0.9999, 1e20,
                             -1e20,  12345.67891};
    // And many more: halves of the last decimal shown and their neighbours (the values a fast
    // road most easily rounds the wrong way), and values of every size.
    std::vector<double> many(std::begin(values), std::end(values));
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 4000; ++i) {
        const int decimals = int(random() % 6);
        const double half = (double(random() % 2000000000) + 0.5) / std::pow(10.0, decimals);
        const double sign = random() % 2 ? -1.0 : 1.0;
        many.push_back(sign * half);
        many.push_back(sign * std::nextafter(half, 0.0));
        many.push_back(sign * std::nextafter(half, 1e300));
        many.push_back(sign * std::pow(10.0, double(random() % 2000) / 100.0 - 6.0) * (1.0 + double(random() % 1000) / 1000.0));
    }
    for (const bool percent : {false, true})
        for (int decimals = 0; decimals <= 5; ++decimals)
            for (const double value : many) {
                const double shown = percent ? value * 100.0 : value;
                QString expected = QString::number(shown, 'f', decimals);
                if (expected.startsWith(QLatin1Char('-'))
                    && expected.mid(1).count(QLatin1Char('0')) + (decimals > 0 ? 1 : 0) == expected.size() - 1)
                    expected.remove(0, 1);
                expected.replace(QLatin1Char('.'), QLatin1Char(','));
                if (percent)
                    expected += QLatin1Char('%');
                Pivot::CellValue cell;
                cell.present = true;
                cell.real = value;
                ExportBytes out;
                Pivot::appendPlainNumber(out, cell, Pivot::NumberPicture{decimals, percent}, QLatin1Char(','));
                EXPECT_EQ(out.bytes().toByteArray(), expected.toLatin1())
                    << QByteArray::number(value, 'g', 17).constData() << " decimals " << decimals << " percent " << percent;
            }
}

TEST_F(GridExportTest, WorkbookHoldsNumbersWithTheirFormatsAndCaptionsAtSpanStarts)
{
    Pivot::writeGridWorkbook(LaidOutGrid(cube), path("grid.xlsx"));
    const QString sheet = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("grid.xlsx"),
                                                        QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString styles = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("grid.xlsx"),
                                                         QStringLiteral("xl/styles.xml")});
    ASSERT_FALSE(sheet.isEmpty());
    // Row 1: the side "C" in the first cell of its span (C1), the next cell empty.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C1\" s=\"1\" t=\"inlineStr\"><is><t>C</t></is></c>"))) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QStringLiteral("<c r=\"D1\"")));
    // Branch 1, kind "Compra", side D, Valor: 50.1 as a number.
    const int r = cube.findRow({"1", "Compra"}) + 3;
    const int c = cube.findColumn({"D"}, "Valor") + 2;
    const QString ref = QString(QChar('A' + c)) + QString::number(r);
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"%1\" s=\"").arg(ref))) << ref.toStdString();
    const qsizetype at = sheet.indexOf(QStringLiteral("<c r=\"%1\"").arg(ref));
    EXPECT_TRUE(sheet.mid(at, 40).contains(QStringLiteral("<v>50.1</v>"))) << sheet.mid(at, 40).toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0\"")));
    EXPECT_FALSE(styles.contains(QStringLiteral("FFFF0000")));
}

TEST_F(GridExportTest, WorkbookColumnsAreWideEnoughForTheirAmounts)
{
    // A branch's amount in the hundreds of billions and its total: every column of the sheet is
    // given a width, and the value column's holds the grouped amount whole (else Excel shows "####").
    Cube large;
    large.addDimension("Filial", "CD_FILIAL", 0);
    large.addSourceField("VL_MOV", "");
    large.addFact("Valor", "VL_MOV");
    large.open(Pivot::TableSource({{"CD_FILIAL", Pivot::SourceKind::Integer}, {"VL_MOV", Pivot::SourceKind::Money}},
                                  {{qlonglong(1), 123456789012.34}, {qlonglong(2), 1.0}}));
    const LaidOutGrid grid(large);
    int longest = 0;
    for (int r = 0; r < grid.rowCount(); ++r)
        longest = std::max<int>(longest, int(grid.cell(r, grid.columnCount() - 1).text.size()));
    ASSERT_GE(longest, int(QStringLiteral("123.456.789.013,34").size()));
    Pivot::writeGridWorkbook(grid, path("large.xlsx"));
    const QString sheet = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("large.xlsx"),
                                                        QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_FALSE(sheet.isEmpty());
    const QRegularExpression column(QStringLiteral("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\""));
    std::map<int, double> widths;
    for (auto it = column.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (int c = m.captured(1).toInt(); c <= m.captured(2).toInt(); ++c)
            widths[c] = m.captured(3).toDouble();
    }
    ASSERT_EQ(int(widths.size()), grid.columnCount()) << sheet.left(600).toStdString();
    EXPECT_GE(widths[grid.columnCount()], longest + 1.0);
    // The caption column as wide as its longest caption ("Total" or a branch), not wider than it needs.
    EXPECT_LT(widths[1], double(longest));
}

// The workbook's widths against every cell's own text (bold a tenth wider, two for the margins;
// captions spanning columns count for none): amounts of both signs and zero in formats that grow
// with the magnitude (some of them measured at their extremes only), one with a section of its
// own for zero, one whose decimals show only when they are not zero, a bold fact.
TEST_F(GridExportTest, WorkbookWidthsHoldEveryCellsText)
{
    Cube mixed;
    mixed.addDimension("Filial", "CD_FILIAL", 0);
    mixed.addDimension("Tipo", "DS_TIPO", 0);
    mixed.addDimension("Lado", "TP_TRANSA", 1);
    const char *formats[] = {"#,##0.00", "0.00;(0.00);\"nenhum valor aqui\"", "#,##0.####", "0.0%"};
    for (int f = 0; f < 4; ++f) {
        const QString name = QStringLiteral("V%1").arg(f);
        mixed.addSourceField(name, QStringLiteral("VL_MOV"));
        mixed.addFact(name, QString());
        mixed.factByName(name).format = QString::fromLatin1(formats[f]);
    }
    mixed.factByName(QStringLiteral("V3")).bold = true;
    QList<QVariantList> rows;
    const double amounts[] = {-98765.4321, 0.0, 1.5, -0.001, 12345678.9, 0.1234, -5.0, 7.25, 0.0, -123456789.5};
    for (int i = 0; i < 40; ++i)
        rows << QVariantList{qlonglong(i % 4), QStringLiteral("Tipo %1").arg(i % 3), i % 2 ? QStringLiteral("D") : QStringLiteral("C"),
                             amounts[i % 10] * (i % 7 == 0 ? 1 : 1.0 / (i + 1))};
    // A branch whose amounts are all zero.
    for (const char *side : {"C", "D"})
        rows << QVariantList{qlonglong(9), QStringLiteral("Tipo 0"), QString::fromLatin1(side), 0.0};
    mixed.open(Pivot::TableSource({{"CD_FILIAL", Pivot::SourceKind::Integer}, {"DS_TIPO", Pivot::SourceKind::Text},
                                   {"TP_TRANSA", Pivot::SourceKind::Text}, {"VL_MOV", Pivot::SourceKind::Money}},
                                  rows));
    auto everyCell = [](const LaidOutGrid &grid) {
        std::vector<double> widths(size_t(grid.columnCount()), 0.0);
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.columnCount(); ++c) {
                const LaidOutGrid::Cell cell = grid.cell(r, c);
                if (cell.covered || cell.text.isEmpty() || cell.columnSpan > 1)
                    continue;
                const bool bold = cell.kind != LaidOutGrid::Kind::Value || cell.total || grid.cube().fact(cell.fact).bold;
                widths[size_t(c)] = std::max(widths[size_t(c)], double(cell.text.size()) * (bold ? 1.1 : 1.0) + 2.0);
            }
        return widths;
    };
    const LaidOutGrid grid(mixed);
    const std::vector<double> expected = everyCell(grid);
    EXPECT_EQ(Pivot::workbookColumnWidths(grid), expected);
    // The zero section's text is among the texts measured.
    const int zeroColumn = grid.headerColumns() + mixed.findColumn({"C"}, "V1");
    EXPECT_GE(expected[size_t(zeroColumn)], double(QStringLiteral("nenhum valor aqui").size()) + 2.0);

    // Decimals shown only when they are not zero: an amount between the extremes has the longest text.
    Cube decimals;
    decimals.addDimension("Filial", "CD_FILIAL", 0);
    decimals.addDimension("Lado", "TP_TRANSA", 1);
    decimals.addSourceField("VL_MOV", "");
    decimals.addFact("Valor", "VL_MOV");
    decimals.factByName(QStringLiteral("Valor")).format = QStringLiteral("#,##0.####");
    decimals.open(Pivot::TableSource({{"CD_FILIAL", Pivot::SourceKind::Integer}, {"TP_TRANSA", Pivot::SourceKind::Text},
                                      {"VL_MOV", Pivot::SourceKind::Money}},
                                     {{qlonglong(1), QStringLiteral("D"), 1000000.0},
                                      {qlonglong(2), QStringLiteral("D"), 12345.6789},
                                      {qlonglong(3), QStringLiteral("D"), 1.0}}));
    decimals.setTotals(Axis::Rows, false);
    decimals.setTotals(Axis::Columns, false);
    const LaidOutGrid decimalGrid(decimals);
    EXPECT_EQ(Pivot::workbookColumnWidths(decimalGrid), everyCell(decimalGrid));
}

TEST_F(GridExportTest, HtmlAndWorkbookKeepTheFactsColour)
{
    cube.fact(0).hasColour = true;
    cube.fact(0).colour = 255; // red, as a Windows colour value
    Pivot::writeGridHtml(LaidOutGrid(cube), path("grid.html"));
    const QString html = QString::fromUtf8(readAll(path("grid.html")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"right\" style=\"color:#ff0000\">50,10</td>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("style=\"color:#ff0000;font-weight:bold\">381,27</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"right\">1</td>"))); // the count keeps the default
    Pivot::writeGridWorkbook(LaidOutGrid(cube), path("grid.xlsx"));
    const QString styles = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("grid.xlsx"),
                                                         QStringLiteral("xl/styles.xml")});
    EXPECT_TRUE(styles.contains(QStringLiteral("<color rgb=\"FFFF0000\"/>"))) << styles.toStdString();
}

TEST_F(GridExportTest, PdfPagesRepeatTheHeadersAcrossThenDown)
{
    // Enough rows for several pages down and enough members for two pages across.
    Cube big;
    big.addDimension("Linha", "L", 0);
    big.addDimension("Coluna", "C", 1);
    big.addSourceField("V", "");
    big.addFact("V", "");
    big.settings().title = QStringLiteral("Relatório grande");
    big.settings().header = QStringLiteral("Cabeçalho um\r\nCabeçalho dois");
    QList<QVariantList> rows;
    for (int l = 0; l < 90; ++l)
        for (int k = 0; k < 30; ++k)
            rows << QVariantList{QStringLiteral("L%1").arg(l, 3, 10, QLatin1Char('0')), QStringLiteral("K%1").arg(k, 2, 10, QLatin1Char('0')), double(l * 100 + k)};
    big.open(Pivot::TableSource({{"L", Pivot::SourceKind::Text}, {"C", Pivot::SourceKind::Text}, {"V", Pivot::SourceKind::Money}}, rows));
    // A long caption and a colour, as the grid shows them: the caption whole, the values red.
    const QString caption = QStringLiteral("Valor médio por lançamento");
    big.fact(0).caption = caption;
    big.fact(0).hasColour = true;
    big.fact(0).colour = 255;
    Pivot::writeGridPdf(LaidOutGrid(big), path("grid.pdf"));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("grid.pdf"), QStringLiteral("-")});
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 4);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Relatório grande")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Cabeçalho dois")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Relatório grande")));
    // Across first: page 2 holds the later columns of the first rows, headers repeated.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("K00")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("K00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("L000")));
    for (const QString &page : pages)
        EXPECT_TRUE(page.contains(caption)) << page.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1.203,00"))); // L012 K03
    EXPECT_TRUE(text.contains(QStringLiteral("L089")));

    // Without repeated headers only the first band of pages carries them.
    ReportDocument once;
    Pivot::GridPageSetup setup;
    setup.repeatHeaders = false;
    Pivot::layGridPages(LaidOutGrid(big), setup, once);
    ReportDocument repeated;
    Pivot::layGridPages(LaidOutGrid(big), Pivot::GridPageSetup(), repeated);
    ASSERT_GE(once.pageCount(), 4);
    auto hasText = [](const ReportDocument &doc, int page, const QString &text) {
        for (const ReportDrawOp &op : doc.page(page).ops)
            if (op.text == text)
                return true;
        return false;
    };
    const int last = once.pageCount() - 1;
    EXPECT_FALSE(hasText(once, last, caption));
    EXPECT_TRUE(hasText(repeated, repeated.pageCount() - 1, caption));
    for (const ReportDrawOp &op : repeated.page(0).ops) {
        if (op.text == QStringLiteral("1.203,00")) {
            EXPECT_EQ(op.color, qRgb(255, 0, 0));
        } else if (op.text == QStringLiteral("Total") || op.text == caption) {
            EXPECT_EQ(qAlpha(op.color), 0);
        }
    }
}

struct FailCase {
    const char *name;
    void (*write)(const LaidOutGrid &, const QString &);
};

class GridExportFailure : public GridExportTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(GridExportFailure, UnwritableTargetRaisesAndLeavesNoFile)
{
    // A folder that does not exist.
    try {
        GetParam().write(LaidOutGrid(cube), path("missing/grid.out"));
        ADD_FAILURE() << "no error";
    } catch (const RunTimeError &error) {
        // The clerk's sentence names the file; the library's own text stays the description.
        EXPECT_TRUE(error.message().contains(QStringLiteral("grid.out"))) << error.message().toStdString();
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path("missing")));

    // A name taken by a folder: the folder stays as it was, and nothing is left beside it.
    QDir(dir.path()).mkpath(QStringLiteral("taken/inner"));
    EXPECT_THROW(GetParam().write(LaidOutGrid(cube), path("taken")), RunTimeError);
    EXPECT_TRUE(QFileInfo(path("taken/inner")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("taken")});
}

INSTANTIATE_TEST_SUITE_P(Formats, GridExportFailure,
                         ::testing::Values(FailCase{"Csv", [](const LaidOutGrid &g, const QString &p) { Pivot::writeGridCsv(g, p); }},
                                           FailCase{"Html", [](const LaidOutGrid &g, const QString &p) { Pivot::writeGridHtml(g, p); }},
                                           FailCase{"Workbook", [](const LaidOutGrid &g, const QString &p) { Pivot::writeGridWorkbook(g, p); }},
                                           FailCase{"Pdf", [](const LaidOutGrid &g, const QString &p) { Pivot::writeGridPdf(g, p); }}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GridExportTest, WorkbookBeyondTheSheetsColumnsIsRefusedWithoutAFile)
{
    Cube wide;
    wide.addDimension("Coluna", "C", 1);
    wide.addSourceField("V", "");
    wide.addFact("V", "");
    QList<QVariantList> rows;
    for (int k = 0; k < 16384; ++k)
        rows << QVariantList{qlonglong(k), 1.0};
    wide.open(Pivot::TableSource({{"C", Pivot::SourceKind::Integer}, {"V", Pivot::SourceKind::Money}}, rows));
    ASSERT_GT(LaidOutGrid(wide).columnCount(), 16384);
    try {
        Pivot::writeGridWorkbook(LaidOutGrid(wide), path("wide.xlsx"));
        ADD_FAILURE() << "no error";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), Pivot::kGridTooLargeError);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

// ---- a long write followed and stopped through its step ----------------------------------------

// A grid of `accounts` rows and a total (the side on the columns): several windows of the CSV's
// blocks, several pages.
void declareAccounts(Cube &cube, int accounts)
{
    cube.addDimension("Conta", "A", 0);
    cube.addDimension("Lado", "S", 1);
    cube.addSourceField("V", "");
    cube.addFact("V", "");
    QList<QVariantList> rows;
    for (int a = 0; a < accounts; ++a)
        for (const char *side : {"D", "C"})
            rows << QVariantList{qlonglong(a), QString::fromLatin1(side), double(a % 97) * 3.5};
    cube.open(Pivot::TableSource(
        {{"A", Pivot::SourceKind::Integer}, {"S", Pivot::SourceKind::Text}, {"V", Pivot::SourceKind::Money}}, rows));
}

struct StepCase {
    const char *name;
    bool (*write)(const LaidOutGrid &grid, const QString &fileName, const Pivot::WorkStep &step);
    int accounts;
    bool pages; // counted in pages, else in the grid's rows
    bool file = true;
};

void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.name;
}

const StepCase kStepCases[] = {
    {"Csv", &Pivot::writeGridCsv, 20000, false},
    {"Html", &Pivot::writeGridHtml, 2000, false},
    {"Workbook", &Pivot::writeGridWorkbook, 2000, false},
    {"Pdf", [](const LaidOutGrid &g, const QString &p, const Pivot::WorkStep &step) {
         return Pivot::writeGridPdf(g, p, Pivot::GridPageSetup(), step);
     }, 200, true},
    {"PrintPages", [](const LaidOutGrid &g, const QString &, const Pivot::WorkStep &step) {
         ReportDocument document;
         return Pivot::layGridPages(g, Pivot::GridPageSetup(), document, step);
     }, 200, true, false},
};

class GridWorkSteps : public PivotTest, public ::testing::WithParamInterface<StepCase> {
protected:
    void SetUp() override
    {
        PivotTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        declareAccounts(cube, GetParam().accounts);
    }
    QString target() const { return dir.filePath(QStringLiteral("grade.out")); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    // What the work takes in all: the grid's rows or its pages.
    int whole() const
    {
        if (!GetParam().pages)
            return LaidOutGrid(cube).rowCount();
        ReportDocument document;
        Pivot::layGridPages(LaidOutGrid(cube), Pivot::GridPageSetup(), document);
        return document.pageCount();
    }

    struct Step {
        int done, total;
    };
    QTemporaryDir dir;
    Cube cube;
    std::vector<Step> steps;
};

// The steps count the work from its start to its whole, never back, in the unit the clerk reads.
TEST_P(GridWorkSteps, FollowTheWorkToItsWhole)
{
    const int all = whole();
    ASSERT_GE(all, 4);
    EXPECT_TRUE(GetParam().write(LaidOutGrid(cube), target(), [&](int done, int total) {
        steps.push_back({done, total});
        return true;
    }));
    ASSERT_GE(steps.size(), 3u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].total, all) << i;
        if (i > 0) {
            EXPECT_GE(steps[i].done, steps[i - 1].done) << i;
        }
    }
    EXPECT_LT(steps.front().done, all);
    EXPECT_EQ(steps.back().done, all);
    EXPECT_EQ(files().size(), GetParam().file ? 1u : 0u);
}

// Stopped midway, or at the very last step before the file would be put in place (the workbook
// while it is compressed): no file is left and the earlier one of that name stays as it was; the
// work goes no further than the step that stopped it.
TEST_P(GridWorkSteps, StoppedLeaveTheEarlierFile)
{
    const int all = whole();
    for (const bool atTheEnd : {false, true}) {
        SCOPED_TRACE(atTheEnd ? "at the end" : "midway");
        {
            QFile earlier(target());
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("arquivo anterior");
        }
        steps.clear();
        int stoppedAt = -1;
        EXPECT_FALSE(GetParam().write(LaidOutGrid(cube), target(), [&](int done, int total) {
            steps.push_back({done, total});
            if (stoppedAt < 0 && (atTheEnd ? done == total : done > 0))
                stoppedAt = done;
            return stoppedAt < 0;
        }));
        ASSERT_GE(stoppedAt, 0);
        if (!atTheEnd) {
            EXPECT_LT(stoppedAt, all);
        }
        EXPECT_EQ(steps.back().done, stoppedAt) << "the work went on past its stop";
        EXPECT_EQ(readAll(target()), QByteArray("arquivo anterior"));
        EXPECT_EQ(files(), QStringList{QStringLiteral("grade.out")});
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, GridWorkSteps, ::testing::ValuesIn(kStepCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
