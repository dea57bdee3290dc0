/*
 * Tests that open each search the way the program does, through PesquisaCentroCusto,
 * PesquisaCliente, PesquisaFornecedor or PesquisaDespesaReceita, and drive the modal dialog from
 * the timer in drive. Each body picks a field, types text and presses search through search(),
 * then reads the grid through column() and rowOf(). Column() skips grid row 0, the header. A pick
 * or confirm closes the dialog and leaves its results in gPesqRetorno1 to gPesqRetorno5 and
 * gPesqSelecionados, which are checked after drive returns, together with the message boxes caught
 * in boxes. The expected rows are those of the demo suite built with lookuptest::demoOptions.
 */
#pragma once
// The four set-ups over the demo suite, searched and picked through the dialog; the same bodies
// run on SQLite (main connection) and on PostgreSQL (the point-of-sale road).
#include "lookup_fixture.h"
#include "suite/demo_lookup_rows.h"

TEST_P(LookupOnSuite, CostCentreSearchReturnsThePickedCode)
{
    // Mode 0 is the single-pick search over centres of company gCdEmp, which the fixture sets to
    // 1.
    drive([] { PesquisaCentroCusto(0); },
          [&](GLB_CONSULTA &d) {
              EXPECT_EQ(d.windowTitle(), QStringLiteral("Consulta do Centro de Custo"));
              search(d, 0, QStringLiteral("OPERACAO"));
              // Only one demo centre has OPERACAO in its description, so the grid holds exactly
              // one data row.
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("6")});
              EXPECT_EQ(column(d, 3), QStringList{QStringLiteral("LOJAS - OPERACAO")});
              // The count label pads the number of rows found to six digits.
              EXPECT_EQ(d.LBL_QT_REG->text(), QStringLiteral("Números de registros encontrados..: 000001"));
              // Only the prefix is fixed because the elapsed time changes from run to run, so this
              // passes only while the search takes under ten seconds.
              EXPECT_TRUE(d.LBL_TMP->text().startsWith(QStringLiteral("Tempo do processo: 00:00:0")));
              // The header row keeps the layout's widths and shows the captions without marks.
              EXPECT_EQ(d.Grid1->grid()->textMatrix(0, 3), QStringLiteral(" Descrição"));
              // A double click on row 1 picks it and closes the dialog, so the results are read
              // after drive returns.
              pick(d, 1);
          });
    EXPECT_EQ(gPesqRetorno1.toString(), QStringLiteral("6"));
    EXPECT_EQ(gPesqSelecionados.rows, 1);
    EXPECT_EQ(gPesqSelecionados.at(0, 0).toInt(), 0);
    // The text of gSQL is fixed only on SQLite; the point-of-sale road builds its own statement
    // with Limit instead of TOP.
    if (!postgres()) {
        // TOP 1000 comes from withRowLimit, the LIKE wraps the text in % because the search is not
        // "starts with", and the order is the chosen field.
        EXPECT_EQ(gSQL, QStringLiteral("Select TOP 1000 CD_CENTRO_CTB,CD_CENTRO_CTB_REDU,CNT_CENTRO_CTB, DS_CENTRO_CTB"
                                       " From CTB_CENTRO_CUSTO Where CD_EMP=1 And DS_CENTRO_CTB LIKE '%OPERACAO%'"
                                       " Order By DS_CENTRO_CTB"));
    }
    // One row found means no message box, not even the "not found" one.
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
}

TEST_P(LookupOnSuite, CostCentresThatTakeEntriesInMultiPick)
{
    // Mode 1 narrows the list to centres with CNT_LANCTO=1 and lets the user mark several.
    drive([] { PesquisaCentroCusto(1); },
          [&](GLB_CONSULTA &d) {
              // The frame is checked relative to the dialog, so the result does not depend on
              // whether the dialog window itself is on screen yet.
              EXPECT_TRUE(d.Frame3->isVisibleTo(&d));
              // Three percent signs pass the three-character rule, and wrapped in more % they
              // match every description, so all centres that take entries come back.
              search(d, 0, QStringLiteral("%%%"));
              QStringList codes = column(d, 0);
              // Sorted first, because the grid is ordered by description, not by code.
              codes.sort();
              EXPECT_EQ(codes, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                            QStringLiteral("9")}));
              // Confirm all marks every listed row; confirm then closes the dialog with the marked
              // rows copied out.
              clickButton(d.CMD_CONFIRMA_TODOS);
              clickButton(d.CMD_CONFIRMA);
          });
    ASSERT_EQ(gPesqSelecionados.rows, 8);
    EXPECT_EQ(gPesqSelecionados.cols, 7);
    // Confirming discards the dialog instance, so the next search builds a fresh one.
    EXPECT_FALSE(GLB_CONSULTA::hasInstance());
}

TEST_P(LookupOnSuite, ClientSearchListsEachAgreementAndReturnsFiveValues)
{
    drive([] { PesquisaCliente(0, 0, QString()); },
          [&](GLB_CONSULTA &d) {
              EXPECT_EQ(d.CBO_CAMPOS->count(), 5);
              search(d, 0, QStringLiteral("MARIA DA SILVA"));
              // One client in two agreements shows as two rows with the same code, because the
              // FROM left-joins the agreements.
              EXPECT_EQ(column(d, 0), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
              QStringList cards = column(d, 2);
              cards.sort();
              // Each agreement row carries its own card number; sorted because both rows tie on
              // the name they are ordered by.
              EXPECT_EQ(cards, (QStringList{QStringLiteral("6001000000000011"), QStringLiteral("7001000000000001")}));
              // The row whose agreement code (column 3) is 2 is picked, whichever position the
              // order gave it.
              pick(d, rowOf(d, 3, QStringLiteral("2")));
          });
    // The five returns are taken from the picked row: client code, agreement code, agreement name,
    // CPF and city.
    EXPECT_EQ(gPesqRetorno1.toString(), QStringLiteral("1"));
    EXPECT_EQ(gPesqRetorno2.toString(), QStringLiteral("2"));
    EXPECT_EQ(gPesqRetorno3.toString(), QStringLiteral("CONVENIO SINDICATO DOS COMERCIARIOS"));
    EXPECT_EQ(gPesqRetorno4.toString(), QStringLiteral("123456789-01"));
    EXPECT_EQ(gPesqRetorno5.toString(), QStringLiteral("PORTO ALEGRE"));
}

TEST_P(LookupOnSuite, ClientFieldsFindTheirRows)
{
    // With the setting at 1 the search offers a sixth field, the SAP code read through GLB_DEPARA.
    setSetting(QStringLiteral("GLB_PESQUISA_CODIGO_SAP"), QStringLiteral("1"));
    drive([] { PesquisaCliente(0, 0, QString()); },
          [&](GLB_CONSULTA &d) {
              ASSERT_EQ(d.CBO_CAMPOS->count(), 6);
              // The apostrophe is doubled inside the LIKE literal, so the name is found instead of
              // breaking the statement.
              search(d, 0, QStringLiteral("D'AVILA"));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("2")});
              search(d, 1, QStringLiteral("CARTAO VERDE"));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("3")});
              // A CPF typed with dots is searched as the suite writes it.
              search(d, 2, QStringLiteral("123.456.789-01"));
              // The CPF typed with dots is rewritten in the box to the form it is searched in.
              EXPECT_EQ(d.txt_Procura->text(), QStringLiteral("123456789-01"));
              EXPECT_EQ(column(d, 0), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
              search(d, 3, QStringLiteral("7001000000000002"));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("2")});
              // The code field is searched with LIKE, so "100" matches every code that contains
              // it; only the first row and the presence of 1100 are fixed.
              search(d, 4, QStringLiteral("100"));
              EXPECT_EQ(column(d, 0).value(0), QStringLiteral("1000"));
              EXPECT_TRUE(column(d, 0).contains(QStringLiteral("1100")));
              // SAP codes starting with SAP-C belong to client 1, listed once per agreement, and
              // client 2.
              search(d, 5, QStringLiteral("SAP-C"));
              QStringList codes = column(d, 0);
              codes.sort();
              EXPECT_EQ(codes, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}));
              EXPECT_EQ(column(d, 6).value(0), QStringLiteral("PORTO ALEGRE"));
          });
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
}

// The second argument 1 adds the NOT EXISTS on RC_ADM_CARTAO_RC_CLI, so a client that is a card
// administrator is not found.
TEST_P(LookupOnSuite, CardAdministratorsLeftOutOnlyWhenAsked)
{
    drive([] { PesquisaCliente(0, 1, QString()); },
          [&](GLB_CONSULTA &d) {
              search(d, 0, QStringLiteral("ADMINISTRADORA"));
              // No match leaves the grid with one empty data row.
              EXPECT_EQ(column(d, 0), QStringList{QString()});
          });
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("Registro solicitado não localizado.")));
}

TEST_P(LookupOnSuite, NothingFoundKeepsTheCountAndLeavesOneEmptyRow)
{
    drive([] { PesquisaCliente(0, 0, QString()); },
          [&](GLB_CONSULTA &d) {
              // The demo suite has 1200 clients; the 1000-row limit plus the header row gives 1001
              // grid rows.
              search(d, 0, QStringLiteral("%%%"));
              EXPECT_EQ(d.Grid1->grid()->rows(), 1001);
              EXPECT_EQ(d.LBL_QT_REG->text(), QStringLiteral("Números de registros encontrados..: 001000"));
              // A search that finds nothing keeps the previous count label, cuts the grid to the
              // header and one empty row, and leaves the dialog usable.
              search(d, 0, QStringLiteral("NINGUEM COM ESTE NOME"));
              EXPECT_EQ(d.Grid1->grid()->rows(), 2);
              EXPECT_TRUE(d.Grid1->grid()->textMatrix(1, 0).isEmpty());
              EXPECT_EQ(d.LBL_QT_REG->text(), QStringLiteral("Números de registros encontrados..: 001000"));
              EXPECT_FALSE(d.FRAM_AVISO->isVisible());
              EXPECT_TRUE(d.Frame1->isEnabled());
              // A double click on the empty row picks nothing.
              pick(d, 1);
          });
    // The only box is the one from the empty search; the double click on the empty row shows
    // nothing and returns nothing.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Registro solicitado não localizado.")});
    EXPECT_EQ(gPesqRetorno1.toString(), QString());
}

TEST_P(LookupOnSuite, SupplierSearchLeavesOutThoseWithoutCityAndInactiveOnes)
{
    setSetting(QStringLiteral("GLB_PESQUISA_CODIGO_SAP"), QStringLiteral("1"));
    drive([] { PesquisaFornecedor(false, false, QString()); },
          [&](GLB_CONSULTA &d) {
              // Four fields: three by name and document, plus the SAP code because of the setting.
              ASSERT_EQ(d.CBO_CAMPOS->count(), 4);
              // The supplier with a null status passes the filter through "IS NULL", yet the CASE
              // shows INATIVO because NULL=0 is not true.
              search(d, 0, QStringLiteral("FORNECEDOR"));
              EXPECT_EQ(column(d, 0), QStringList{QString::number(DemoLookup::kSupplierNullStatus)});
              EXPECT_EQ(column(d, 5), QStringList{QStringLiteral("INATIVO")});
              // The supplier with no city is dropped by the INNER JOIN to GLB_CID.
              search(d, 0, QStringLiteral("SEM CIDADE"));
              EXPECT_EQ(column(d, 0), QStringList{QString()});
              search(d, 1, QStringLiteral("D'OURO"));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("2")});
              // Field 3 is the SAP code, joined from GLB_DEPARA with TP_REG 'SAP_FOR'.
              search(d, 3, QStringLiteral("SAP-F"));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("1")});
              EXPECT_EQ(column(d, 5), QStringList{QStringLiteral("ATIVO")});
              pick(d, 1);
          });
    EXPECT_EQ(gPesqRetorno1.toString(), QStringLiteral("1"));
    // The single box comes from the search for the supplier without a city.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Registro solicitado não localizado.")});
}

TEST_P(LookupOnSuite, RevenueSearchReadsOnlyReleasedItemsOfItsKind)
{
    // Kind 1 is revenue: the caption and the condition TP_DESP_REC = 1 come from
    // despesaReceitaRequest.
    drive([] { PesquisaDespesaReceita(0, 1); },
          [&](GLB_CONSULTA &d) {
              EXPECT_EQ(d.windowTitle(), QStringLiteral("Consulta receita"));
              search(d, 0, QStringLiteral("RECEITA"));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("11")});
              // Field 1 is the account number; both revenues share this prefix.
              search(d, 1, QStringLiteral("3.1.02"));
              EXPECT_EQ(column(d, 0), (QStringList{QStringLiteral("11"), QStringLiteral("12")}));
              // D'AGUA is an expense, so the revenue search finds nothing.
              search(d, 2, QStringLiteral("D'AGUA"));
              EXPECT_EQ(column(d, 0), QStringList{QString()});
              search(d, 0, QStringLiteral("JUROS"));
              pick(d, 1);
          });
    EXPECT_EQ(gPesqRetorno1.toString(), QStringLiteral("12"));
    // Kind 0 is expense, so the same history text is now found as item 3.
    drive([] { PesquisaDespesaReceita(0, 0); },
          [&](GLB_CONSULTA &d) {
              search(d, 2, QStringLiteral("D'AGUA"));
              pick(d, 1);
          });
    EXPECT_EQ(gPesqRetorno1.toString(), QStringLiteral("3"));
}
