/*
 * Checks the report layouts EST114, EST_114_01, EST100 and EST107 with hand-built rows. Each
 * report is laid out by ReportRun, written to PDF, and read back as text with pdftotext; drawn
 * operations are also inspected for bold text and coloured fills. Further tests check the exact
 * SQL text the print panel builds for the balances and returns options, and how the panel behaves
 * with no search, with a search recordset, and with a preview that throws. LayoutTest pins the
 * Brazilian settings and the server date. Its render helper calls beforePreview, the run and
 * afterPreview in that order.
 */
#include "export/reports/print_panel.h"
#include "export/reports/report_layouts.h"
#include "platform/db/recordset.h"
#include "platform/report/report_excel.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_run.h"
#include "platform/text/regional.h"
#include "platform/core/run_time_error.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Runs an external tool and returns its standard output; the output is empty if the tool is
// missing or fails.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Removes every whitespace character, so spaced-out titles can be compared as one word.
QString squeezed(QString text)
{
    return text.remove(QRegularExpression("\\s"));
}

// Lays the report out, writes it to PDF and gives the text as pdftotext -layout reads it.
struct Rendered {
    // Owned here so the laid-out document, reached through the run, remains readable after render
    // returns.
    std::unique_ptr<ReportRun> run;
    QString text;
    QString pdf;
};

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        mPrevDate = setServerDateSource([] { return QStringLiteral("14/12/2026"); });
    }
    void TearDown() override { setServerDateSource(mPrevDate); }

    // The document stays inside the returned run. The PDF file is named after the report and
    // written to the fixture's temporary directory.
    Rendered render(Report &report, const QString &name)
    {
        Rendered r;
        report.beforePreview();
        r.run = std::make_unique<ReportRun>(report);
        r.run->runToEnd();
        report.afterPreview();
        r.pdf = mDir.filePath(name + ".pdf");
        EXPECT_TRUE(ReportPainter::writePdf(r.run->document(), r.pdf, name));
        r.text = runTool("pdftotext", {"-layout", r.pdf, "-"});
        return r;
    }

    // A copy: pages are read back from the document's spool, each read a new page.
    static std::optional<ReportDrawOp> op(const ReportDocument &doc, const QString &text, int nth = 0)
    {
        // nth counts matches from 0. With nth 1, the first match tests 1 == 0 and fails while nth
        // drops to 0, so the second match is returned. std::nullopt means no match was found.
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const ReportDrawOp &o : doc.page(p).ops)
                if (o.kind == ReportDrawOp::Text && o.text == text && nth-- == 0)
                    return o;
        return std::nullopt;
    }

    // Counts fill operations of exactly this colour on all pages; the comparison goes through
    // QColor::fromRgba, so alpha is part of the match.
    static int fills(const ReportDocument &doc, const QColor &color)
    {
        int n = 0;
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const ReportDrawOp &o : doc.page(p).ops)
                if (o.kind == ReportDrawOp::Fill && QColor::fromRgba(o.color) == color)
                    ++n;
        return n;
    }

    QTemporaryDir mDir;
    ServerDateSource mPrevDate;
};

// Mixes decimal strings and doubles so both kinds of value are formatted. Branch 1 totals 150, 180
// and 30; branch 2 totals 10, 0 and -10; the grand total is 160, 180 and 20.
ReportRows balanceRows()
{
    ReportRows rows({"CD_FILIAL", "DT_MOV", "DS_MOV", "DEBITO", "CREDITO", "SALDO"});
    rows.addRow({1, QDate(2026, 3, 1), "MOVIMENTO DE VENDAS", "100.0000", "100.0000", "0.0000"});
    rows.addRow({1, QDate(2026, 3, 2), "DESPESAS", "50.0000", "80.0000", "30.0000"});
    rows.addRow({2, QDate(2026, 3, 1), "DIFERENCA DE CAIXA", 10.0, 0.0, -10.0});
    return rows;
}

TEST_F(LayoutTest, Est114PrintsBalancesBoldOnGreyAndZeroBalancesPlain)
{
    EST114 &report = est114();
    report.item("LBL_DATA")->text = "Data de Emissão: 14/12/2026";
    report.setRows(balanceRows());
    const Rendered r = render(report, "est114");
    const QString &t = r.text;
    // pdftotext closes up the letter-spaced titles, so titles are compared without blanks.
    EXPECT_TRUE(squeezed(t).contains("CONFERÊNCIACONTÁBIL-MOVIMENTOSCOMSALDO")) << t.toStdString();
    EXPECT_TRUE(t.contains("Data de Emissão: 14/12/2026"));
    EXPECT_TRUE(t.contains(QRegularExpression("Dt\\. Mov\\. +Movimento +Débito +Crédito +Saldo")));
    // The branch code prints with two digits, so 1 becomes 01.
    EXPECT_TRUE(t.contains(QRegularExpression("Filial\\.\\.\\.\\.: +01")));
    EXPECT_TRUE(t.contains(QRegularExpression("01/03/26 +MOVIMENTO DE VENDAS +100,00 +100,00 +0,00")));
    EXPECT_TRUE(t.contains(QRegularExpression("TOTAL FILIAL: +150,00 +180,00 +30,00")));
    EXPECT_TRUE(t.contains(QRegularExpression("TOTAL FILIAL: +10,00 +0,00 +-10,00")));
    EXPECT_TRUE(t.contains(QRegularExpression("TOTAL\\.\\.\\.\\.\\.\\.: +160,00 +180,00 +20,00")));
    EXPECT_TRUE(t.contains(QRegularExpression("Página +1 +de +1")));

    const ReportDocument &doc = r.run->document();
    // A row whose balance is zero prints in plain type; rows with a balance print in bold.
    EXPECT_FALSE(op(doc, "MOVIMENTO DE VENDAS")->bold());
    EXPECT_TRUE(op(doc, "DESPESAS")->bold());
    EXPECT_TRUE(op(doc, "DIFERENCA DE CAIXA")->bold());
    EXPECT_TRUE(op(doc, "-10,00")->bold());
    EXPECT_EQ(fills(doc, QColor(224, 224, 224)), 2);  // the two rows with a balance
    // The footer text as the layout writes it: two blanks before the number.
    EXPECT_TRUE(op(doc, "Página  1").has_value());
}

TEST_F(LayoutTest, Est114PageNumberOfCountOnFirstAndLastPage)
{
    ReportRows rows({"CD_FILIAL", "DT_MOV", "DS_MOV", "DEBITO", "CREDITO", "SALDO"});
    for (int i = 0; i < 150; ++i)
        rows.addRow({1 + i / 50, QDate(2026, 3, 1 + i % 28), QStringLiteral("MOV %1").arg(i), 1.0, 2.0, 1.0});
    EST114 &report = est114();
    report.setRows(std::move(rows));
    const Rendered r = render(report, "est114_pages");
    const int pages = r.run->document().pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_TRUE(r.text.contains(QRegularExpression(QStringLiteral("Página +1 +de +%1\\b").arg(pages))));
    EXPECT_TRUE(r.text.contains(QRegularExpression(QStringLiteral("Página +%1 +de +%1\\b").arg(pages))));
    EXPECT_TRUE(r.text.contains(QRegularExpression("TOTAL\\.\\.\\.\\.\\.\\.: +150,00 +300,00 +150,00")));
    // Page headers repeat.
    EXPECT_EQ(squeezed(r.text).count("MOVIMENTOSCOMSALDO"), pages);

    // The workbook holds the same rows.
    const QString xlsx = mDir.filePath("est114.xlsx");
    ASSERT_TRUE(ReportExcel::writeWorkbook(r.run->document(), xlsx));
    // unzip -p prints the first worksheet's XML without extracting the file.
    const QString sheet = runTool("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    // Samples rows 0, 37, 74, 111 and 148.
    for (int i = 0; i < 150; i += 37)
        EXPECT_TRUE(sheet.contains(QStringLiteral(">MOV %1<").arg(i))) << i;
    EXPECT_TRUE(sheet.contains("TOTAL FILIAL:"));
    // The credit total 300 is stored as a numeric cell, not as formatted text.
    EXPECT_TRUE(sheet.contains("<v>300</v>"));
}

TEST_F(LayoutTest, Est114_01ShowsBareServerDateOperationsAndTheirTotals)
{
    ReportRows rows({"CD_EMP", "CD_FILIAL", "NR_NF", "DT_ENT", "DT_CONTABILIZAR", "DT_DEVO", "VLR_NF", "VLR_LIQ_VD", "OPERACAO"});
    rows.addRow({1, 1, 123, "2026-03-05", "2026-03-05", QVariant(), "40.5000", 0, "DÉBITO"});
    rows.addRow({1, 1, 7, "2026-03-01", "2026-03-05", "2026-03-05", "25.0000", "24.0000", "CRÉDITO"});
    rows.addRow({1, 1, 8, "2026-03-02", "2026-03-05", "2026-03-05", "15.0000", "14.0000", "CRÉDITO"});
    EST_114_01 &report = est114_01();
    // The label is set with its prefix, but only the bare date may appear in the output.
    report.item("LBL_DATA")->text = "Data de Emissão: 14/12/2026";  // as the print panel leaves it
    report.setRows(std::move(rows));
    const Rendered r = render(report, "est114_01");
    const QString &t = r.text;
    EXPECT_TRUE(squeezed(t).contains("CONFERÊNCIACONTÁBIL-MOVIMENTODEDEVOLUÇÃODEVENDAS")) << t.toStdString();
    EXPECT_TRUE(t.contains("14/12/2026"));
    EXPECT_FALSE(t.contains("Data de Emissão"));
    EXPECT_TRUE(t.contains(QRegularExpression("Nota fiscal +Data Nota +Data devo +Data contabil +Valor +Valor venda")));
    // The invoice number is zero-padded to six digits, 123 giving 000123, and dates given as ISO
    // text print as dd/MM/yy.
    EXPECT_TRUE(t.contains(QRegularExpression("000123 +05/03/26 +05/03/26 +40,50 +0,00")));
    EXPECT_TRUE(t.contains(QRegularExpression("Total operação +40,50")));
    // The two CRÉDITO rows add up to 25 + 15 = 40,00; the DÉBITO total is the single 40,50.
    EXPECT_TRUE(t.contains(QRegularExpression("Total operação +40,00")));
    EXPECT_TRUE(t.contains(QRegularExpression("Página +1 +de +1")));
}

// All three entries share the operation VENDA A VISTA, so its total is 100 + 20.5 + 5 = 125.50.
ReportRows entryRows()
{
    ReportRows rows({"CD_FILIAL_EXPORT", "MOVIMENTO", "OPERACAO", "CD_LANC", "CD_FILIAL", "DT_MOV", "CD_CNT_RED", "CD_CNT",
                     "CD_CNT_RED_DEBITO", "CD_CNT_DEBITO", "HIST", "VLR_LANC", "TP_TRANSA", "ORIG_CONTA", "COD_CONTA",
                     "CNT_CENTRO_CUSTO", "DS_CENTRO_CUSTO", "VLR_CENTRO_CUSTO"});
    // Entry 1 apportioned to one cost centre; entry 2 without a cost centre and an account
    // "Sem conta"; entry 3 with a zero share on cost-centre account 1.
    rows.addRow({1, "MOVIMENTO DE VENDAS", "VENDA A VISTA", 1, 1, QDate(2026, 3, 1), "11", "1.1.01", "21", "2.1.01",
                 "VENDA DO DIA", "100.0000", "C", "CAIXA", 5, "3.01", "LOJA CENTRO", "100.0000"});
    rows.addRow({1, "MOVIMENTO DE VENDAS", "VENDA A VISTA", 2, 1, QDate(2026, 3, 1), "0", "Sem conta", "21", "2.1.01",
                 "VENDA SEM CONTA", "20.5000", "C", "CAIXA", 5, QVariant(), QVariant(), QVariant()});
    rows.addRow({1, "MOVIMENTO DE VENDAS", "VENDA A VISTA", 3, 1, QDate(2026, 3, 2), "11", "1.1.01", "21", "2.1.01",
                 "VENDA CC ZERO", "5.0000", "C", "CAIXA", 5, "1", "SEM RATEIO", "0.0000"});
    return rows;
}

TEST_F(LayoutTest, Est100PrintsEntriesCostCentresHighlightsAndFooter)
{
    EST100 &report = est100();
    report.setRows(entryRows());
    const Rendered r = render(report, "est100");
    const QString &t = r.text;
    EXPECT_TRUE(squeezed(t).contains("RELATÓRIODECONFERÊNCIACONTÁBIL")) << t.toStdString();
    // The EST100 header shows the server date set in SetUp.
    EXPECT_TRUE(t.contains(QRegularExpression("DATA: +14/12/2026")));
    EXPECT_TRUE(t.contains(QRegularExpression("FILIAL\\.: +01")));
    EXPECT_TRUE(t.contains(QRegularExpression("FORMA DE MOVIMENTAÇÃO: +MOVIMENTO DE VENDAS")));
    EXPECT_TRUE(t.contains(QRegularExpression("01/03/26 +11 +1\\.1\\.01 +21 +2\\.1\\.01 +VENDA DO DIA +100,00 +C +CAIXA +5")));
    // Only the share with a value prints its cost-centre line.
    EXPECT_EQ(t.count("Centro custo..:"), 1);
    EXPECT_TRUE(t.contains(QRegularExpression("Centro custo\\.\\.: +3\\.01 +LOJA CENTRO +100,00")));
    EXPECT_TRUE(t.contains(QRegularExpression("Total +VENDA A VISTA +===> +125,50")));
    EXPECT_TRUE(t.contains(QRegularExpression("Página +1 +EST100")));
    // EST100's footer has no page count, unlike EST114's.
    EXPECT_FALSE(t.contains(QRegularExpression("Página +1 +de")));

    // Highlights on the entry lines whose rows set them.
    const ReportDocument &doc = r.run->document();
    // One entry line gets a yellow highlight and one a cyan highlight.
    EXPECT_EQ(fills(doc, QColor(255, 255, 192)), 1);
    EXPECT_EQ(fills(doc, QColor(192, 255, 255)), 1);
    // Finds the y of the first yellow fill on the first page, or -1 if there is none.
    const int yellowY = [&] {
        for (const ReportDrawOp &o : doc.page(0).ops)
            if (o.kind == ReportDrawOp::Fill && QColor::fromRgba(o.color) == QColor(255, 255, 192))
                return o.y;
        return -1;
    }();
    ASSERT_TRUE(op(doc, "VENDA SEM CONTA").has_value());
    // The yellow fill sits 60 units above the "Sem conta" entry's text, which ties the highlight
    // to that entry.
    EXPECT_EQ(op(doc, "VENDA SEM CONTA")->y - 60, yellowY);
}

TEST_F(LayoutTest, Est107SheetShowsOrderNumberPageAndOnlyQuantities)
{
    ReportRows rows({"PEDIOFILIAL", "Cd_Ped", "DT_EMI_PED", "CD_CLI", "NM_FANT", "CD_PROD", "DS_PROD", "DS_MC", "QT_IT",
                     "NR_LOTE", "DT_VALID", "DT_FABR", "QTDE_PROD"});
    // The second row has QTDE_PROD 0, and its lot L2 must not print.
    rows.addRow({"1-77", 77, QDate(2026, 3, 1), 12, "CLIENTE A", 5, "ARROZ", "MARCA", "2.0000", "L1", QDate(2027, 1, 1),
                 QDate(2026, 1, 1), 2});
    rows.addRow({"1-77", 77, QDate(2026, 3, 1), 12, "CLIENTE A", 5, "ARROZ", "MARCA", "2.0000", "L2", QDate(2027, 1, 1),
                 QDate(2026, 1, 1), 0});
    EST107 &report = est107();
    report.setRows(std::move(rows));
    const Rendered r = render(report, "est107");
    EXPECT_TRUE(r.text.contains("PEDIDO DE VENDA PARA CONFERENCIA DE MERCADORIA"));
    // The page number prints with three digits, the order with six and the client with four.
    EXPECT_TRUE(r.text.contains(QRegularExpression("Pagina\\.\\.: +001")));
    EXPECT_TRUE(r.text.contains(QRegularExpression("Solicitação: +000077")));
    EXPECT_TRUE(r.text.contains(QRegularExpression("Cliente:\\.+ +0012 +CLIENTE A")));
    EXPECT_TRUE(r.text.contains("L1"));
    EXPECT_FALSE(r.text.contains("L2"));
    EXPECT_TRUE(r.text.contains("Solicite seu documento fiscal.")) << r.text.toStdString();
}

TEST(PrintPanelStatements, BalancesStatementPartsAsTheSystemWritesThem)
{
    // The dates are passed already quoted, as they go into the SQL unchanged.
    const SaldoStatementParts p = saldoStatementParts("(1,2)", "(2,4)", "'2026-03-01'", "'2026-03-31'");
    EXPECT_EQ(p.campos.toStdString(),
              "CD_FILIAL, DT_MOV, DS_MOV, SUM(VLR_LANC_DEBITO) AS DEBITO, SUM(VLR_LANC_CREDITO) AS CREDITO, "
              "SUM(VLR_LANC_CREDITO) - SUM(VLR_LANC_DEBITO) AS SALDO");
    // The inner select splits VLR_LANC into a debit or credit column according to TP_TRANSA. The
    // outer fields sum these per branch, date and movement, and SALDO is credits minus debits.
    EXPECT_EQ(p.tabelas.toStdString(),
              "(SELECT CD_FILIAL_EXPORT AS CD_FILIAL, DT_MOV, MOVIMENTO AS DS_MOV, "
              "CASE WHEN TP_TRANSA = 'C' THEN 0 ELSE VLR_LANC END AS VLR_LANC_DEBITO, "
              "CASE WHEN TP_TRANSA = 'D' THEN 0 ELSE VLR_LANC END AS VLR_LANC_CREDITO FROM CTB_EXP_MOV "
              "WHERE CD_FILIAL_EXPORT IN (1,2) AND CD_MOVIMENTO IN (2,4) AND DT_MOV BETWEEN '2026-03-01' AND "
              "'2026-03-31') RS GROUP BY CD_FILIAL, DT_MOV, DS_MOV");
    EXPECT_EQ(p.ordem, "CD_FILIAL,DT_MOV");
}

TEST(PrintPanelStatements, ReturnsStatementUnitesUnlinkedReturnsAndReturnedSalesOfTheStartDate)
{
    // Takes the company, the branch IN list and a single quoted date; no end date takes part.
    const QString s = devolucaoStatement(1, "(3)", "'2026-03-05'");
    EXPECT_TRUE(s.startsWith("SELECT EST_NF_ENT.CD_EMP, EST_NF_ENT.CD_FILIAL, EST_NF_ENT.NR_NF, EST_NF_ENT.DT_ENT, "
                             "EST_NF_ENT.DT_CONTABILIZAR, NULL AS DT_DEVO, EST_NF_ENT.VLR_NF, 0 AS VLR_LIQ_VD, "
                             "'DÉBITO' AS OPERACAO FROM EST_NF_ENT INNER JOIN GLB_MOV_OP ON "
                             "EST_NF_ENT.CD_NT_MOV = GLB_MOV_OP.CD_MOV_OP WHERE EST_NF_ENT.CD_EMP = 1 AND "
                             "EST_NF_ENT.CD_FILIAL IN (3) AND EST_NF_ENT.DT_ENT = '2026-03-05' AND"))
        << s.toStdString();
    EXPECT_TRUE(s.contains(" UNION ALL SELECT CD_EMP, CD_FILIAL, NR_NF, DT_ENT, DT_CONTABILIZAR, DT_DEVO, VLR_NF, "
                           "VLR_LIQ_VD, 'CRÉDITO' AS OPERACAO FROM V_EST_NF_ENT_EXPORT_CONTABIL WHERE CD_EMP = 1 AND "
                           "CD_FILIAL IN (3) AND DT_DEVO = '2026-03-05' ORDER BY CD_FILIAL, OPERACAO, NR_NF"));
    // The DÉBITO part keeps only entry invoices that no exit invoice is linked to through
    // EST_NF_SAI_NF_ENT.
    EXPECT_TRUE(s.contains("NOT EXISTS (SELECT 1 FROM EST_NF_SAI_NF_ENT WHERE EST_NF_SAI_NF_ENT.CD_EMP = "
                           "EST_NF_ENT.CD_EMP AND EST_NF_SAI_NF_ENT.CD_FILIAL = EST_NF_ENT.CD_FILIAL AND "
                           "EST_NF_SAI_NF_ENT.CD_NF_ENT = EST_NF_ENT.CD_NF)"));
    EXPECT_FALSE(s.contains("2026-03-31"));
}

Recordset makeRecordset(QList<DbColumn> columns, std::initializer_list<QVariant> values)
{
    // Values are laid out row by row and split by the column count; two columns with four values
    // give two rows.
    RecordsetValues v;
    for (const QVariant &x : values)
        v.push(QVariant(x));
    return Recordset(std::move(columns), std::move(v));
}

TEST(PrintPanel, NoSearchMeansNothingToPrint)
{
    ScriptedMessageBoxes boxes;
    int previews = 0;
    const ReportPreview preview = [&](Report &, const QString &, qint16) { ++previews; };
    // Option 0 prints the search. A null recordset and an empty one each give the same message and
    // no preview.
    ImprimirOpcao(0, PrintSelection{}, nullptr, "Contabilidade - Exportar movimento contábil - Zembravel", preview);
    Recordset empty = makeRecordset({DbColumn{"CD_LANC", DbType::Integer}}, {});
    ImprimirOpcao(0, PrintSelection{}, &empty, "x", preview);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(boxes.texts(), QStringList({"Não existe informação para imprimir !", "Não existe informação para imprimir !"}));
}

TEST(PrintPanel, MovementReportGetsTheSearchRowsAndTheWindowCaption)
{
    ScriptedMessageBoxes boxes;
    Recordset rs = makeRecordset({DbColumn{"CD_LANC", DbType::Integer}, DbColumn{"HIST", DbType::Text}},
                                 {QVariant(1), QVariant("A"), QVariant(2), QVariant("B")});
    // The recordset is moved to its last row before the call, and the test expects it back at
    // absolute position 1 afterwards.
    rs.moveLast();
    QString title;
    int rows = 0;
    qint16 mode = 0;
    ImprimirOpcao(0, PrintSelection{}, &rs, "Contabilidade - Exportar movimento contábil - Zembravel",
                  [&](Report &r, const QString &t, qint16 m) {
                      title = t;
                      rows = r.rows().rowCount();
                      mode = m;
                  });
    EXPECT_EQ(title, "Contabilidade - Exportar movimento contábil - Zembravel");
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(rs.absolutePosition(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(PrintPanel, AnErrorOfThePreviewIsShownNotSwallowed)
{
    ScriptedMessageBoxes boxes;
    Recordset rs = makeRecordset({DbColumn{"CD_LANC", DbType::Integer}}, {QVariant(1)});
    // The RunTimeError thrown by the preview must reach the user as a message box showing its
    // description.
    ImprimirOpcao(0, PrintSelection{}, &rs, "t", [](Report &, const QString &, qint16) {
        throw RunTimeError(RunTimeErrorNumber::Fail, "Provider", "Falha ao abrir a visualização");
    });
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, "Falha ao abrir a visualização");
}

} // namespace
