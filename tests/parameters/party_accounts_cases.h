#pragma once
// The saves of the donation-entity, bank-account and agreement pages through the save road.
#include "parameters/party_accounts.h"
#include "parameters_fixture.h"
#include "platform/ui/array_grid.h"

namespace paramtest {

class PartyAccountsOnDatabase : public ParametersOnDatabase {
protected:
    void SetUp() override
    {
        ParametersOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        execAll({QStringLiteral("INSERT INTO EST_ENTID_DOACAO VALUES (1, 1, 'LAR', '4.1', 41)"),
                 QStringLiteral("INSERT INTO EST_ENTID_DOACAO VALUES (1, 2, 'CRECHE', NULL, NULL)"),
                 QStringLiteral("INSERT INTO EST_ENTID_DOACAO VALUES (1, 3, 'APAE', '4.3', 43)"),
                 QStringLiteral("INSERT INTO EST_ENTID_DOACAO VALUES (2, 1, 'OUTRA', '9.9', 99)"),
                 QStringLiteral("INSERT INTO RC_CLI_CONV VALUES (1, 4, 'PBM', 1021, '1.1', 2)"),
                 QStringLiteral("INSERT INTO RC_CLI_CONV VALUES (1, 5, 'CONV', NULL, NULL, 0)")});
    }

    // The grid as the page lists it: code, name, reduced, analytic.
    static void fill(GridArray &grid, const QList<QStringList> &rows, int extra = 3)
    {
        grid.redim(rows.size() + extra, 4);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c)
                if (!rows[r].value(c).isNull())
                    grid.setValue(r + 1, c + 1, rows[r].value(c));
    }

    bool save(int page, const std::function<qint16()> &routine)
    {
        ScriptedHost host;
        host.page = page;
        host.routine = [&](bool) { return routine() != 0; };
        return GravaParametrosAba(host);
    }

    QString entities() { return rowsOf(QStringLiteral("SELECT * FROM EST_ENTID_DOACAO ORDER BY 1, 2")); }
};

TEST_P(PartyAccountsOnDatabase, DonationEntitiesAreSavedUpToTheFirstRowWithoutCode)
{
    GridArray grid;
    fill(grid, {{"001", "LAR", "", "4.1.02.001"}, {"002", "CRECHE", "0", "0"}, {QString(), QString(), "7", "x"},
                {"003", "APAE", "5", "z"}});
    ASSERT_TRUE(save(ParameterPage::EntidadesDoacao, [&] { return GravaContasEntidadeDoacao(grid); }));
    EXPECT_EQ(entities(), QStringLiteral("1|1|LAR|4.1.02.001|0;1|2|CRECHE|0|0;1|3|APAE|4.3|43;2|1|OUTRA|9.9|99"))
        << "a cleared reduced cell is stored as 0; entity 3 comes after the first empty code";
}

TEST_P(PartyAccountsOnDatabase, AgreementsAndBankAccountsSkipRowsWithoutCode)
{
    exec(QStringLiteral("INSERT INTO BC_CONTAS VALUES (1, 1, 'BANCO', '1-0', NULL, NULL, 0)"));
    GridArray agreements;
    fill(agreements, {{"00000004", "PBM", "", ""}, {QString(), QString(), "1", "1"}, {"00000005", "CONV", "1012", "1.1.02.002"}});
    ASSERT_TRUE(save(ParameterPage::ConveniosPbm, [&] { return GravaContasConvenios(agreements); }));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CONV, CD_CTB_CNT_RED, CD_CTB_CNT FROM RC_CLI_CONV ORDER BY 1")),
              QStringLiteral("4|0|;5|1012|1.1.02.002"));
    GridArray banks;
    fill(banks, {{"001", "BANCO - 1-0", "1011", "1.1.02.001"}});
    ASSERT_TRUE(save(ParameterPage::ContasBancarias, [&] { return GravaContasBancarias(banks); }));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT, CD_CTB_CNT_RED FROM BC_CONTAS")), QStringLiteral("1.1.02.001|1011"));
}

TEST_P(PartyAccountsOnDatabase, HostileCellsAreRefusedAndNothingIsWritten)
{
    struct Case {
        const char *name;
        QStringList row;
    };
    const Case cases[] = {
        {"CodeWithCondition", {"5 OR 1=1", "X", "1", "1"}},
        {"CodeWithStatement", {"1;DELETE FROM RC_CLI_CNT_CTB", "X", "1", "1"}},
        {"ReducedWithThousands", {"001", "X", "1.000", "1"}},
        {"ReducedWithComma", {"001", "X", "12,5", "1"}},
        {"ReducedWithLetter", {"001", "X", "12a", "1"}},
        {"ReducedWithApostrophe", {"001", "X", "O'BRIEN", "1"}},
    };
    const QString before = entities();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        errorDialogs.clear();
        GridArray grid;
        // A good row first: the refused one must take it back with it.
        fill(grid, {{"003", "APAE", "8", "8.8"}, c.row});
        EXPECT_FALSE(save(ParameterPage::EntidadesDoacao, [&] { return GravaContasEntidadeDoacao(grid); }));
        ASSERT_EQ(errorDialogs.size(), 1);
        EXPECT_EQ(errorDialogs.first().number, RunTimeErrorNumber::TypeMismatch);
        EXPECT_EQ(entities(), before);
    }
    GridArray quoted;
    fill(quoted, {{"001", "LAR", "1", "O'BRIEN"}});
    ASSERT_TRUE(save(ParameterPage::EntidadesDoacao, [&] { return GravaContasEntidadeDoacao(quoted); }));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT FROM EST_ENTID_DOACAO WHERE CD_EMP = 1 AND CD_ENTID = 1")),
              QStringLiteral("O'BRIEN"));
}

} // namespace paramtest
