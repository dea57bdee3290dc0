/*
 * Checks the fixed layout of the review export and how one search row becomes its text cells.
 * reviewHeaderTexts and reviewColumns describe 31 columns with space-padded headers, alignments
 * and a hidden set, beside 28 captions and a hidden set for the dominio grid. reviewCells turns a
 * TestRow into 31 strings that reviewRowKind and isCreditRow then classify, and daySubtotalCells
 * builds the subtotal row from a date and a Money total.
 */
#include "export/review_columns.h"
#include "export_test_rows.h"

#include <gtest/gtest.h>

namespace {

TEST(FlexMovGeral, HeaderTextsAndHiddenColumns)
{
    const QStringList headers = reviewHeaderTexts();
    // Headers carry their padding: "Valor" plus 27 spaces is 32 characters, and the loop below
    // ties each header's length to its column's headerWidth.
    ASSERT_EQ(headers.size(), 31);
    EXPECT_EQ(headers[0], QStringLiteral(" Filial  "));
    EXPECT_EQ(headers[1], QStringLiteral("Transa"));
    EXPECT_EQ(headers[3], QStringLiteral("Data  Mov.   "));
    EXPECT_EQ(headers[7], QStringLiteral("Valor") + QString(27, QLatin1Char(' ')));
    EXPECT_EQ(headers[9], QStringLiteral(" Movimento") + QString(11, QLatin1Char(' ')));
    EXPECT_EQ(headers[13], QStringLiteral("Descrição Centro Custo"));
    EXPECT_EQ(headers[25], QStringLiteral("Data Geração   "));
    EXPECT_EQ(headers[30], QStringLiteral("Tit Parcelado"));
    for (int c = 0; c < 31; ++c)
        EXPECT_EQ(headers[c].size(), reviewColumns()[c].headerWidth) << c;
    // The list is compared as a whole, so adding, dropping or reordering a hidden column index
    // fails here.
    EXPECT_EQ(hiddenReviewColumns(), (QList<int>{8, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 23, 27, 28, 29}));
    EXPECT_EQ(reviewColumns()[7].align, ColumnAlign::Right);
    EXPECT_EQ(reviewColumns()[3].align, ColumnAlign::Center);

    ASSERT_EQ(dominioGridCaptions().size(), 28);
    EXPECT_EQ(dominioGridCaptions()[2], QStringLiteral("Tipo"));
    EXPECT_EQ(dominioGridCaptions()[13], QStringLiteral("conta Centro custo"));
    EXPECT_EQ(hiddenDominioColumns(), (QList<int>{9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24}));
}

TEST(FlexMovGeral, CellsOfAFullEntryRow)
{
    namespace S = SearchField;
    TestRow r;
    r.set(S::CD_EMP, 1).set(S::CD_FILIAL, 7).set(S::MOVIMENTO, "MOVIMENTO DE VENDAS")
        .set(S::OPERACAO, "VENDA A VISTA").set(S::DT_MOV, QDateTime(QDate(2026, 3, 5), QTime(0, 0)))
        .set(S::CNT_CONTABIL, "1.1.01.001").set(S::CD_LANC, 4711).set(S::CNT_REDUZIDA, "15")
        .set(S::HIST, "VENDAS\tDO\r\nDIA").set(S::VLR_LANC, "1234.5000").set(S::TP_TRANSA, "C")
        .set(S::DS_CENTRO_CUSTO, "LOJA").set(S::CNT_CENTRO_CUSTO, "3.01").set(S::VLR_CENTRO_CUSTO, "12.5000")
        .set(S::RATEIO_CENTRO_CUSTO, 1).set(S::COD_CONTA, 33).set(S::NM_PROCEDURE, "P_VENDAS")
        .set(S::CD_FILIAL_CONTAB, 0).set(S::CD_MOVIMENTO, 2).set(S::CD_GRP_ECON, 3)
        .set(S::FILIAL_MTZ_GRP_ECON, 1).set(S::NR_DOC, "NF 10").set(S::RATEIO_CENTRO_CUSTO_2, 1)
        .set(S::NR_DP, "PG1234").set(S::ANO, 2026).set(S::CD_BC_LANC, QVariant())
        .set(S::DT_GERACAO, "2026-03-31").set(S::CD_CENTRO_CTB_REDU, 0).set(S::COD_INTERNO, 99)
        .set(S::LOTE, 0).set(S::TIT_PARCELADO, 1).set(S::CD_EVENTO, 5);
    const QStringList cells = reviewCells(r);
    // Traced formats: branch 7 is padded to "007"; the date-time is shown as dd/MM/yyyy; in the
    // history \t, \r and \n each become one space, so "\r\n" leaves two; "1234.5000" is grouped
    // with two decimals as "1.234,50", while the cost-centre "12.5000" is ungrouped with its
    // trailing zeros dropped as "12,5"; rateio 1 reads "Sim".
    const QStringList expected = {
        "007", "C", "VENDA A VISTA", "05/03/2026", "1.1.01.001", "15", "VENDAS DO  DIA", "1.234,50", "4711",
        "MOVIMENTO DE VENDAS", "P_VENDAS", "33", "3.01", "LOJA", "12,5", "0", "5", "3", "1", "NF 10", "1",
        "PG1234", "2026", "", "Sim", "31/03/2026", "0", "2", "99", "0", "1"};
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(reviewRowKind(cells), ReviewRowKind::Entry);
    EXPECT_TRUE(isCreditRow(cells));
}

TEST(FlexMovGeral, SingleCells)
{
    namespace S = SearchField;
    struct Case {
        const char *name;
        int field;
        QVariant value;
        int column;
        QString shown;
    };
    // Each case sets one field over a row holding only CD_FILIAL 1. "branch 1234" shows that the
    // padding to three digits is a minimum, not a cut; "0.0050" rounds half away from zero to
    // "0,01"; column 24 reads "Sim" only for the value 1, with null, 0 and 2 all giving "Não".
    const QList<Case> cases = {
        {"branch 1", S::CD_FILIAL, 1, 0, "001"},
        {"branch 1234", S::CD_FILIAL, 1234, 0, "1234"},
        {"branch as text", S::CD_FILIAL, "12", 0, "012"},
        {"rateio null", S::RATEIO_CENTRO_CUSTO, QVariant(), 24, "Não"},
        {"rateio 0", S::RATEIO_CENTRO_CUSTO, 0, 24, "Não"},
        {"rateio 2", S::RATEIO_CENTRO_CUSTO, 2, 24, "Não"},
        {"rateio 1", S::RATEIO_CENTRO_CUSTO, 1, 24, "Sim"},
        {"rateio null column 20", S::RATEIO_CENTRO_CUSTO, QVariant(), 20, ""},
        {"value grouped", S::VLR_LANC, "1234567.8912", 7, "1.234.567,89"},
        {"value as double", S::VLR_LANC, 0.1, 7, "0,10"},
        {"value rounds half away", S::VLR_LANC, "0.0050", 7, "0,01"},
        {"value integer", S::VLR_LANC, 100, 7, "100,00"},
        {"cost centre plain", S::VLR_CENTRO_CUSTO, "1234.5000", 14, "1234,5"},
        {"cost centre null", S::VLR_CENTRO_CUSTO, QVariant(), 14, ""},
        {"date iso with time", S::DT_MOV, "2026-03-05 00:00:00", 3, "05/03/2026"},
        {"date as QDate", S::DT_MOV, QDate(2026, 12, 25), 3, "25/12/2026"},
        {"generation date regional", S::DT_GERACAO, "31/03/2026", 25, "31/03/2026"},
        {"generation date no date", S::DT_GERACAO, "LOTE 7", 25, "LOTE 7"},
        {"history line breaks", S::HIST, "A\nB\rC\tD", 6, "A B C D"},
        {"history null", S::HIST, QVariant(), 6, ""},
        {"reduced account number", S::CNT_REDUZIDA, 0, 5, "0"},
        {"document kept", S::NR_DOC, "12'3", 19, "12'3"},
    };
    for (const Case &c : cases) {
        TestRow r;
        r.set(S::CD_FILIAL, 1).set(c.field, c.value);
        const QStringList cells = reviewCells(r);
        ASSERT_EQ(cells.size(), 31) << c.name;
        EXPECT_EQ(cells[c.column], c.shown) << c.name;
    }
}

TEST(FlexMovGeral, TabInsideATextCannotShiftCells)
{
    namespace S = SearchField;
    TestRow r;
    // Unlike the history, OPERACAO and NR_DOC keep their tabs, yet each stays at its own index
    // among the 31 cells, so a tab never splits a cell; a "D" side is no credit.
    r.set(S::CD_FILIAL, 1).set(S::OPERACAO, "A\tB").set(S::TP_TRANSA, "D").set(S::NR_DOC, "X\tY");
    const QStringList cells = reviewCells(r);
    ASSERT_EQ(cells.size(), 31);
    EXPECT_EQ(cells[2], QStringLiteral("A\tB"));
    EXPECT_EQ(cells[19], QStringLiteral("X\tY"));
    EXPECT_EQ(cells[21], QString());
    EXPECT_FALSE(isCreditRow(cells));
}

TEST(FlexMovGeral, SubtotalRowShape)
{
    // 10000 cents shows as "100,00"; the caption in cell 6 begins with a space, and every other
    // cell stays empty.
    const QStringList cells = daySubtotalCells(QStringLiteral("05/03/2026"), Money::fromCents(10000));
    ASSERT_EQ(cells.size(), 31);
    EXPECT_EQ(cells[6], QStringLiteral(" Valor total do dia: 05/03/2026"));
    EXPECT_EQ(cells[7], QStringLiteral("100,00"));
    for (int c = 0; c < 31; ++c)
        if (c != 6 && c != 7) {
            EXPECT_TRUE(cells[c].isEmpty()) << c;
        }
    EXPECT_EQ(reviewRowKind(cells), ReviewRowKind::DaySubtotal);
    EXPECT_FALSE(isCreditRow(cells));
}

} // namespace
