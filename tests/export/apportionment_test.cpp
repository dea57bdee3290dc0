/*
 * Tests the cost-centre apportionment of an exported entry. Tests read a key from a review-grid
 * row and check that the key drives a two-part SQL statement. Further tests check how share lines
 * and their total are formatted and load the panel from the demo suite's tables. Others check the
 * clipboard text of the review grid and the apportionment grid's captions, colours, alignments and
 * column widths.
 */
#include "common/widgets/grid_routines.h"
#include "export/apportionment.h"
#include "export/apportionment_panel.h"
#include "apportionment_grid_checks.h"
#include "export/review_grid.h"
#include "writers_test_support.h"

#include <QCoreApplication>
#include <QHeaderView>

namespace {

TEST(Apportionment, KeyOfTheCurrentRowAndTheMenu)
{
    GridRow r = gridEntry("001", "D", "05/03/2026", "1,00", "9", "9", "A");
    r.set(ReviewCol::CdLanc, "41").set(ReviewCol::NumControleDuplicatas, "991234567x").set(ReviewCol::AnoDp, "")
        .set(ReviewCol::CdBcLanc, "77").set(ReviewCol::CodConta, "40000").set(ReviewCol::CentroCusto, "Sim");
    // Only the exact text "Sim" in the cost-centre column marks a row as apportioned: "sim" and
    // "Não" do not.
    EXPECT_TRUE(isApportionedRow(r.row.cells));
    EXPECT_FALSE(isApportionedRow(GridRow(r).set(ReviewCol::CentroCusto, "sim").row.cells));
    EXPECT_FALSE(isApportionedRow(GridRow(r).set(ReviewCol::CentroCusto, "Não").row.cells));
    const ApportionmentKey key = apportionmentKeyOfRow(r.row.cells);
    EXPECT_EQ(key.cdLanc, 41);
    // The leading digits of "991234567x" are kept and the trailing letter is dropped. An empty
    // year gives 0, and a text that starts with letters, such as "PG77", gives 0.
    EXPECT_EQ(key.nrDp, 991234567);
    EXPECT_EQ(key.ano, 0);
    EXPECT_EQ(key.cdBcLanc, 77);
    EXPECT_EQ(key.cdDespRec, 40000); // above 16 bits, kept whole
    EXPECT_EQ(apportionmentKeyOfRow(GridRow(r).set(ReviewCol::NumControleDuplicatas, "PG77").row.cells).nrDp, 0);
}

TEST(Apportionment, StatementOfBothParts)
{
    // The key fields go in the order cdLanc, nrDp, ano, cdBcLanc, cdDespRec. With {41, 1234567,
    // 2026, 0, 5}, the first part filters on NR_DP, ANO, CD_LANC and CD_DESP_REC. The part after
    // UNION ALL filters on CD_LANC and CD_BC_LANC = 0.
    const QString sql = apportionmentStatement({41, 1234567, 2026, 0, 5}).text();
    EXPECT_TRUE(sql.startsWith(" SELECT CD_DESP_REC, V.CD_CENTRO_CTB, DS_CENTRO_CTB, CNT_CENTRO_CTB, VLR_RAT_CENTRO_CUSTO VLR_RAT"
                               " FROM  CTB_EXP_MOV INNER JOIN CTB_EXP_MOV_CENTRO_CUSTO ON"));
    EXPECT_TRUE(sql.contains(" WHERE  CTB_EXP_MOV.NR_DP =1234567 AND CTB_EXP_MOV.ANO = 2026 AND CTB_EXP_MOV.CD_LANC = 41"
                             " AND V.CD_DESP_REC = 5 UNION ALL  SELECT CD_DESP_REC,   CTB_EXP_MOV_CENTRO_CUSTO.CD_CENTRO_CTB,"));
    EXPECT_TRUE(sql.endsWith(" WHERE  CTB_EXP_MOV.CD_LANC = 41 AND CTB_EXP_MOV.CD_BC_LANC = 0"));
    EXPECT_EQ(apportionmentHeaderTexts().value(0), QStringLiteral("Despesa     "));
    // The fourth caption is padded to exactly 90 characters.
    EXPECT_EQ(apportionmentHeaderTexts().value(3).size(), 90);
}

TEST(Apportionment, LinesAndTotal)
{
    const RegionalSettings br = RegionalSettings::brazilian();
    // Codes are zero-padded to six digits. A null QVariant gives an empty cell, and dot-decimal
    // amounts come out in Brazilian form: "1200.25" becomes "1.200,25".
    const QList<QStringList> lines{apportionmentLine(5, 10, "3.1", "LOJA", QStringLiteral("100.5000"), br),
                                   apportionmentLine(5, QVariant(), QVariant(), "ADM", QStringLiteral("1200.25"), br)};
    EXPECT_EQ(lines[0], (QStringList{"000005", "000010", "3.1", "LOJA", "100,50"}));
    EXPECT_EQ(lines[1], (QStringList{"000005", "", "", "ADM", "1.200,25"}));
    // The total is summed from the formatted amounts: 100,50 + 1.200,25 = 1.300,75.
    EXPECT_EQ(apportionmentTotal(lines, br), QStringLiteral("1.300,75"));
}

// The panel's content on the suite's views: a payable's shares, a bank movement's shares, and
// nothing for an entry without any.
TEST(ApportionmentOnSuite, PanelOfPayableAndBankEntries)
{
    SuiteDatabase db;
    ScriptedMessageBoxes boxes;
    // Entry 41 carries title 1234567/2026 and expense 5, which has two shares, 100.50 and 200.25.
    // Entry 43 carries bank movement 77, which has one 12.5 share for expense 6.
    db.exec({
        "INSERT INTO CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_CENTRO_CTB)"
        " VALUES (1, 10, 110, 'LOJA', '3.1'), (1, 20, 120, 'ADM', '3.2')",
        "INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, CD_CNT_CTB_RED) VALUES (1, 5, 'ALUGUEL', 5005), (1, 6, 'LUZ', 5006)",
        "INSERT INTO PG_CRED VALUES (900, 1, 1, 1234567, 2026, 1, '2026-03-01', 55, 8, '2026-03-10', 300.75)",
        "INSERT INTO PG_DESP_RAT_CENTRO_CUSTO VALUES (900, 5, 10, 100.50), (900, 5, 20, 200.25)",
        "INSERT INTO BC_LANC VALUES (77, 1, 1, '2026-03-02', 30, 'TARIFA')",
        "INSERT INTO BC_LANC_RAT_CENTRO_CUSTO VALUES (77, 6, 10, 12.5)",
        "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_LANC, TP_TRANSA, COD_CONTA, CD_BC_LANC, NR_DP, ANO)"
        " VALUES (1, 1, 41, 'D', 5, NULL, '1234567', 2026), (1, 1, 43, 'D', 6, 77, NULL, NULL)",
        "INSERT INTO CTB_EXP_MOV_CENTRO_CUSTO VALUES (41, 10), (41, 20), (43, 10)",
    });
    const RegionalSettings br = RegionalSettings::brazilian();
    ApportionmentPanel panel = loadApportionment({41, 1234567, 2026, 0, 5}, br);
    ASSERT_TRUE(panel.hasRows);
    EXPECT_EQ(panel.lines, (QList<QStringList>{{"000005", "000010", "3.1", "LOJA", "100,50"},
                                               {"000005", "000020", "3.2", "ADM", "200,25"}}));
    // 100,50 + 200,25 = 300,75.
    EXPECT_EQ(panel.total, QStringLiteral("300,75"));

    panel = loadApportionment({43, 0, 0, 77, 6}, br);
    EXPECT_EQ(panel.lines, (QList<QStringList>{{"000006", "000010", "3.1", "LOJA", "12,50"}}));

    // Key 99 matches no movement, so the panel reports no rows rather than an error.
    EXPECT_FALSE(loadApportionment({99, 0, 0, 0, 0}, br).hasRows);
    EXPECT_TRUE(db.errors.isEmpty());
}

// The copy of the review grid: the header and every row, subtotal rows included, with the 16
// visible columns.
TEST(ApportionmentCopy, ReviewGridClipboardText)
{
    FlexGridModel grid;
    setUpReviewGrid(grid);
    // setRows(1) keeps only the header row, so the two added rows become rows 1 and 2.
    grid.setRows(1);
    grid.addRow(GridRow(gridEntry("001", "C", "05/03/2026", "1,00", "9", "1.1", "A")).row.cells);
    grid.addRow(subtotalRow("05/03/2026", "1,00").cells);
    const std::optional<QString> text = flexGridCopyText(grid, false);
    ASSERT_TRUE(text.has_value());
    // Rows are separated by CRLF. SkipEmptyParts drops the empty piece after a trailing separator,
    // which leaves the header, the entry and the subtotal.
    const QStringList lines = text->split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (const QString &line : lines)
        EXPECT_EQ(line.split(QLatin1Char('\t')).size(), 16) << line.toStdString();
    // The subtotal's caption sits in the seventh visible column.
    EXPECT_TRUE(lines[2].split(QLatin1Char('\t')).value(6).startsWith(QStringLiteral(" Valor total do dia: ")));
}

// The panel's grid at its smallest: its captions, colours and alignments, and a line with a
// seven-digit code and an amount in the millions read whole.
TEST(ApportionmentGrid, CaptionsColoursAndAlignments)
{
    FlexGrid view;
    setUpApportionmentGrid(view);
    FlexGridModel &grid = *view.grid();
    ASSERT_EQ(grid.cols(), 5);
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("Código      "));
    using Align = FlexGridModel::ColumnAlignment;
    // Both codes are centred, the account and the description are left-aligned and the value is
    // right-aligned.
    const Align expected[] = {Align::Center, Align::Center, Align::Left, Align::Left, Align::Right};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid.colAlignment(c), expected[c]) << c;

    const QColor blue(0, 0, 192);
    EXPECT_EQ(view.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(view.palette().color(QPalette::Text), blue);
    EXPECT_EQ(view.horizontalHeader()->palette().color(QPalette::ButtonText), blue);

    grid.setRows(1);
    grid.addRow({QStringLiteral("123456"), QStringLiteral("9876543"), QStringLiteral("3.01.0004"),
                 QStringLiteral("CENTRO DE CUSTO DA ADMINISTRACAO CENTRAL"), QStringLiteral("1.234.567,89")});
    // The grid is sized at its minimum, so the width check proves that even the smallest grid
    // shows a seven-digit code and a value in the millions whole.
    view.resize(view.minimumSize());
    view.show();
    // Lets the show and the resize take effect so header sections and the viewport have their real
    // sizes before they are measured.
    QCoreApplication::processEvents();
    expectGridReadsWhole(view);
    // The model's own alignment role must also put the value to the right, not only the column
    // setting.
    const QVariant valor = grid.data(grid.index(0, 4), Qt::TextAlignmentRole);
    EXPECT_EQ(Qt::Alignment(valor.toInt()) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

} // namespace
