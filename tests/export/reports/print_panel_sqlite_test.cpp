/*
 * Seeds the suite database with export entries and entry/exit invoices, then runs the print
 * panel's balances and returns options through the SQL routines. The fixture is parameterised by
 * backend and instantiated for SQLite only. capture() returns a preview callback that records each
 * title and mode, lays the report out, and joins every text draw operation of every page with '|'.
 * This lets the tests match a printed row as pipe-separated cells. SetUp also ticks branches 1 and
 * 2 and kinds 2 and 4 for the month, and pins the server date.
 */
#include "../../common/suite_database_fixture.h"

#include "common/hourglass.h"
#include "export/reports/print_panel.h"
#include "export/reports/report_layouts.h"
#include "platform/report/report_run.h"
#include "platform/text/regional.h"

#include <QRegularExpression>

namespace {

// The balances and returns reports read from the suite database through the SQL routines and
// handed to the preview with their rows.
class PrintPanelOnSuite : public SuiteDatabaseTest {
protected:
    void SetUp() override
    {
        SuiteDatabaseTest::SetUp();
        // The base fixture can skip the test, for example when the backend is unavailable; seeding
        // is then left out.
        if (IsSkipped())
            return;
        Regional::setCurrent(RegionalSettings::brazilian());
        // Expected balances: branch 1 day 1 has debit 100 and credit 100, so balance 0; branch 1
        // day 2 has credit 30.25; branch 2 has debit 10, so balance -10. The entry of kind 7 and
        // the entry dated after the month fall outside the selection.
        execAll({
            "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_FILIAL_EXPORT, CD_MOVIMENTO, MOVIMENTO, CD_LANC, TP_TRANSA, DT_MOV, VLR_LANC)"
            " VALUES (1, 1, 1, 2, 'MOVIMENTO DE VENDAS', 1, 'D', '2026-03-01', 100)",
            "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_FILIAL_EXPORT, CD_MOVIMENTO, MOVIMENTO, CD_LANC, TP_TRANSA, DT_MOV, VLR_LANC)"
            " VALUES (1, 1, 1, 2, 'MOVIMENTO DE VENDAS', 11, 'C', '2026-03-01', 100)",
            "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_FILIAL_EXPORT, CD_MOVIMENTO, MOVIMENTO, CD_LANC, TP_TRANSA, DT_MOV, VLR_LANC)"
            " VALUES (1, 1, 1, 2, 'MOVIMENTO DE VENDAS', 2, 'C', '2026-03-02', 30.25)",
            "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_FILIAL_EXPORT, CD_MOVIMENTO, MOVIMENTO, CD_LANC, TP_TRANSA, DT_MOV, VLR_LANC)"
            " VALUES (1, 2, 2, 4, 'RECBTO DIVERSOS - CARTAO', 3, 'D', '2026-03-01', 10)",
            // A kind that is not ticked and a date outside the period.
            "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_FILIAL_EXPORT, CD_MOVIMENTO, MOVIMENTO, CD_LANC, TP_TRANSA, DT_MOV, VLR_LANC)"
            " VALUES (1, 1, 1, 7, 'DEVOLUCAO DE VENDAS', 4, 'D', '2026-03-01', 5)",
            "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_FILIAL_EXPORT, CD_MOVIMENTO, MOVIMENTO, CD_LANC, TP_TRANSA, DT_MOV, VLR_LANC)"
            " VALUES (1, 1, 1, 2, 'MOVIMENTO DE VENDAS', 5, 'D', '2026-04-01', 7)",
            "INSERT INTO GLB_MOV_OP (CD_MOV_OP, DS_MOV_OP, TP_MOV_OP_TRANSA, TP_MOV) VALUES (5, 'DEVOLUCAO', 0, 11)",
            "INSERT INTO EST_NF_ENT (CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_ENT, DT_CONTABILIZAR, VLR_NF, STS_NF, CD_NT_MOV)"
            " VALUES (1, 1, 1, 10, '2026-03-01', '2026-03-01', 40.5, 0, 5)",
            "INSERT INTO EST_NF_ENT (CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_ENT, DT_CONTABILIZAR, VLR_NF, STS_NF, CD_NT_MOV)"
            " VALUES (2, 1, 1, 20, '2026-03-01', '2026-03-01', 25, 0, 5)",
            "INSERT INTO EST_NF_ENT (CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_ENT, DT_CONTABILIZAR, VLR_NF, STS_NF, CD_NT_MOV)"
            " VALUES (3, 1, 1, 30, '2026-03-02', '2026-03-02', 9, 0, 5)",
            "INSERT INTO EST_NF_SAI (CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_EMI, VLR_NF, VLR_LIQ) VALUES (9, 1, 1, 900, '2026-02-20', 25, 24)",
            "INSERT INTO EST_NF_SAI_NF_ENT (CD_EMP, CD_FILIAL, CD_NF_ENT, CD_NF_SAI) VALUES (1, 1, 2, 9)",
        });
        // The SQL IN lists are passed straight into the statements: branches 1 and 2, and movement
        // kinds 2 and 4.
        selection.filiais = "(1,2)";
        selection.movimentos = "(2,4)";
        selection.dataInicial = "01/03/2026";
        selection.dataFinal = "31/03/2026";
        // The server date is pinned; it appears in the issue-date label and the returns header.
        mPrevDate = setServerDateSource([] { return QStringLiteral("14/12/2026"); });
    }
    void TearDown() override
    {
        setServerDateSource(mPrevDate);
        SuiteDatabaseTest::TearDown();
    }

    ReportPreview capture()
    {
        // The lambda captures this, so it must only run while the fixture is alive, which holds
        // inside each test.
        return [this](Report &report, const QString &title, qint16 mode) {
            titles << title;
            modes << mode;
            ReportRun run(report);
            run.runToEnd();
            QStringList texts;
            // Pages are walked in order and draw operations in drawing order, so cells of one row
            // appear next to each other in the joined string.
            for (int p = 0; p < run.document().pageCount(); ++p)
                for (const ReportDrawOp &op : run.document().page(p).ops)
                    if (op.kind == ReportDrawOp::Text)
                        texts << op.text;
            printed << texts.join('|');
        };
    }

    PrintSelection selection;
    QStringList titles, printed;
    QList<qint16> modes;
    ServerDateSource mPrevDate;
};

TEST_P(PrintPanelOnSuite, BalancesPerBranchDateAndMovementOfTheTickedKinds)
{
    ImprimirOpcao(1, selection, nullptr, "caption", capture());
    ASSERT_EQ(titles, QStringList({"Movimentos com saldo"})) << boxes.texts().join('|').toStdString();
    // The panel opens the preview in mode 1.
    EXPECT_EQ(modes.at(0), 1);
    // The panel writes the server date into the layout's label with the "Data de Emissão: "
    // prefix.
    EXPECT_EQ(est114().item("LBL_DATA")->text, "Data de Emissão: 14/12/2026");
    const QString &t = printed.at(0);
    // Dates print as dd/MM/yy and amounts with two comma decimals.
    EXPECT_TRUE(t.contains("01/03/26|MOVIMENTO DE VENDAS|100,00|100,00|0,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("02/03/26|MOVIMENTO DE VENDAS|0,00|30,25|30,25"));
    EXPECT_TRUE(t.contains("01/03/26|RECBTO DIVERSOS - CARTAO|10,00|0,00|-10,00"));
    EXPECT_FALSE(t.contains("DEVOLUCAO DE VENDAS"));
    // 100 + 10 = 110 debit and 100 + 30.25 = 130.25 credit, so the balance is 130.25 - 110 =
    // 20.25.
    EXPECT_TRUE(t.contains("TOTAL......:|110,00|130,25|20,25"));
    // No hourglass may stay on after the report.
    EXPECT_FALSE(hourglassShown());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Option 2 takes returns of the start date only. Invoice 2 is linked to exit invoice 9 and is
// expected as a CRÉDITO with the sale's 25,00 and 24,00. Invoice 1 is unlinked and becomes a
// DÉBITO with 40,50 and 0,00. Invoice 3, dated on the second day, is left out.
TEST_P(PrintPanelOnSuite, ReturnsOfTheStartDateUnlinkedAsDebitAndReturnedSalesAsCredit)
{
    ImprimirOpcao(2, selection, nullptr, "caption", capture());
    ASSERT_EQ(titles, QStringList({"Movimentos de devolução de vendas"})) << boxes.texts().join('|').toStdString();
    const QString &t = printed.at(0);
    EXPECT_TRUE(t.contains(QRegularExpression("CRÉDITO\\|000020\\|01/03/26\\|01/03/26\\|01/03/26\\|25,00\\|24,00")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression("DÉBITO\\|000010\\|01/03/26\\|01/03/26\\|40,50\\|0,00")));
    EXPECT_FALSE(t.contains("000030"));
    // The statement orders by OPERACAO, and 'CRÉDITO' sorts before 'DÉBITO'.
    EXPECT_LT(t.indexOf("CRÉDITO"), t.indexOf("DÉBITO"));
    // The page header shows the bare date, not what the panel put into the label.
    EXPECT_TRUE(t.startsWith("14/12/2026|"));
}

TEST_P(PrintPanelOnSuite, NothingFoundSaysSoAndShowsNoPreview)
{
    // Branch 9 has no entries or invoices, so both options find nothing.
    selection.filiais = "(9)";
    ImprimirOpcao(1, selection, nullptr, "caption", capture());
    ImprimirOpcao(2, selection, nullptr, "caption", capture());
    EXPECT_TRUE(titles.isEmpty());
    // Each option shows one message box instead of a preview.
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_FALSE(hourglassShown());
}

// Test names carry the backend name given by testBackendName.
INSTANTIATE_TEST_SUITE_P(Sqlite, PrintPanelOnSuite, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace
