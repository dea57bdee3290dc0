/*
 * Runs the donation-entity, agreement, bank-account and card-administrator save routines through
 * GravaParametrosAba. Each test fills GridArray grids the way a page lists them and reads the
 * stored tables back through rowsOf, which joins columns with "|" and rows with ";". The fixture
 * adds rows for two companies to the parameters fixture's branch rows. The expected texts show
 * that company 2's rows come through every save unchanged. The tests cover rows without a code,
 * refused cells that leave nothing written, each kind updated or inserted, and a trigger refusal
 * in the middle that is undone with no transaction left open.
 */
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
        // Entity 3 and agreement 5 already hold accounts, so the results show whether a row after
        // an empty code was written. Entity 2 and agreement 5 start with NULL accounts.
        execAll({QStringLiteral("INSERT INTO EST_ENTID_DOACAO VALUES (1, 1, 'LAR', '4.1', 41)"),
                 QStringLiteral("INSERT INTO EST_ENTID_DOACAO VALUES (1, 2, 'CRECHE', NULL, NULL)"),
                 QStringLiteral("INSERT INTO EST_ENTID_DOACAO VALUES (1, 3, 'APAE', '4.3', 43)"),
                 QStringLiteral("INSERT INTO EST_ENTID_DOACAO VALUES (2, 1, 'OUTRA', '9.9', 99)"),
                 QStringLiteral("INSERT INTO RC_CLI_CONV VALUES (1, 4, 'PBM', 1021, '1.1', 2)"),
                 QStringLiteral("INSERT INTO RC_CLI_CONV VALUES (1, 5, 'CONV', NULL, NULL, 0)"),
                 // Card administrators 900 (both kinds), 901 (kind 0 only), 902 (none); another company's row.
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 900, 0, '1.1.03.002', 1022)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 900, 1, '4.1.02.003', 4013)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 901, 0, '1.1.03.002', 1022)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (2, 902, 0, '7.7', 77)")});
    }

    // The grid as the page lists it: code, name, reduced, analytic.
    static void fill(GridArray &grid, const QList<QStringList> &rows, int extra = 3)
    {
        // Grid cells are 1-based, so list row r goes to grid row r + 1 and column c to column c +
        // 1. The grid gets `extra` empty rows at the bottom; four rows give redim(7, 4). A null
        // QString (QString() or a missing column) leaves its cell unset, while "" is written as an
        // empty text.
        grid.redim(rows.size() + extra, 4);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c)
                if (!rows[r].value(c).isNull())
                    grid.setValue(r + 1, c + 1, rows[r].value(c));
    }

    // Each call builds its own host on the given page, so no loaded rows carry over from one save
    // to the next. The routine ignores the second-pass flag and counts any nonzero qint16 as
    // success. The host only lives during the call, which is why capturing `routine` by reference
    // is enough.
    bool save(int page, const std::function<qint16()> &routine)
    {
        ScriptedHost host;
        host.page = page;
        host.routine = [&](bool) { return routine() != 0; };
        return GravaParametrosAba(host);
    }

    QString entities() { return rowsOf(QStringLiteral("SELECT * FROM EST_ENTID_DOACAO ORDER BY 1, 2")); }
    QString clientAccounts() { return rowsOf(QStringLiteral("SELECT * FROM RC_CLI_CNT_CTB ORDER BY 1, 2, 3")); }
};

// The grid's code "001" lands on CD_ENTID 1, so codes are matched as numbers, not as text with
// zeros.
TEST_P(PartyAccountsOnDatabase, DonationEntitiesAreSavedUpToTheFirstRowWithoutCode)
{
    GridArray grid;
    fill(grid, {{"001", "LAR", "", "4.1.02.001"}, {"002", "CRECHE", "0", "0"}, {QString(), QString(), "7", "x"},
                {"003", "APAE", "5", "z"}});
    ASSERT_TRUE(save(ParameterPage::EntidadesDoacao, [&] { return GravaContasEntidadeDoacao(grid); }));
    EXPECT_EQ(entities(), QStringLiteral("1|1|LAR|4.1.02.001|0;1|2|CRECHE|0|0;1|3|APAE|4.3|43;2|1|OUTRA|9.9|99"))
        << "a cleared reduced cell is stored as 0; entity 3 comes after the first empty code";
}

// The null-code row here sits between two agreements, and agreement 5 after it is still written.
// Unlike the entities page, this page skips such a row instead of stopping at it.
TEST_P(PartyAccountsOnDatabase, AgreementsAndBankAccountsSkipRowsWithoutCode)
{
    exec(QStringLiteral("INSERT INTO BC_CONTAS VALUES (1, 1, 'BANCO', '1-0', NULL, NULL, 0)"));
    GridArray agreements;
    fill(agreements, {{"00000004", "PBM", "", ""}, {QString(), QString(), "1", "1"}, {"00000005", "CONV", "1012", "1.1.02.002"}});
    ASSERT_TRUE(save(ParameterPage::ConveniosPbm, [&] { return GravaContasConvenios(agreements); }));
    // Agreement 4's empty cells give a reduced account of 0 and an empty account column.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CONV, CD_CTB_CNT_RED, CD_CTB_CNT FROM RC_CLI_CONV ORDER BY 1")),
              QStringLiteral("4|0|;5|1012|1.1.02.002"));
    GridArray banks;
    // Code "001" matches bank account 1 inserted above; the name column is only display text.
    fill(banks, {{"001", "BANCO - 1-0", "1011", "1.1.02.001"}});
    ASSERT_TRUE(save(ParameterPage::ContasBancarias, [&] { return GravaContasBancarias(banks); }));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT, CD_CTB_CNT_RED FROM BC_CONTAS")), QStringLiteral("1.1.02.001|1011"));
}

// Two cases put statement fragments in the code cell; the others put a reduced cell that is not
// plain digits, because it has a point, a comma, a letter or an apostrophe. An apostrophe in the
// account cell is accepted (see the end of the test).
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
        // Exactly one dialog, of TypeMismatch, for the whole save, and the good row 003 is not
        // written either.
        ASSERT_EQ(errorDialogs.size(), 1);
        EXPECT_EQ(errorDialogs.first().number, RunTimeErrorNumber::TypeMismatch);
        EXPECT_EQ(entities(), before);
    }
    // The card administrators' save refuses the same cells in either grid.
    const QString accounts = clientAccounts();
    for (const Case &c : cases) {
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(std::string(c.name) + (kind ? " in the commission grid" : " in the administrator grid"));
            errorDialogs.clear();
            GridArray own, commission;
            fill(own, {{"902", "ADM", "5", "5.5"}});
            fill(commission, {{"901", "ADM", "6", "6.6"}});
            QStringList row = c.row;
            // The administrator grids need an administrator code, so the cases that use "001" take
            // 900, which already has rows of both kinds.
            if (row.at(0) == QLatin1String("001"))
                row[0] = QStringLiteral("900");
            // Refills the chosen grid so it holds its good row followed by the hostile one; the
            // other grid keeps its single good row.
            fill(kind ? commission : own, {kind ? QStringList{"901", "ADM", "6", "6.6"} : QStringList{"902", "ADM", "5", "5.5"}, row});
            EXPECT_FALSE(save(ParameterPage::AdmCartao, [&] { return GravaContasAdministradoras(own, commission); }));
            ASSERT_EQ(errorDialogs.size(), 1);
            EXPECT_EQ(errorDialogs.first().number, RunTimeErrorNumber::TypeMismatch);
            EXPECT_EQ(clientAccounts(), accounts);
        }
    }

    // An apostrophe in the account cell is stored as typed.
    GridArray quoted;
    fill(quoted, {{"001", "LAR", "1", "O'BRIEN"}});
    ASSERT_TRUE(save(ParameterPage::EntidadesDoacao, [&] { return GravaContasEntidadeDoacao(quoted); }));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT FROM EST_ENTID_DOACAO WHERE CD_EMP = 1 AND CD_ENTID = 1")),
              QStringLiteral("O'BRIEN"));
}

TEST_P(PartyAccountsOnDatabase, CardAdministratorsGetEachKindUpdatedOrInserted)
{
    GridArray own, commission;
    // Trace: 900 has both kinds, so both are updated. 901 had only kind 0, so kind 1 is inserted.
    // 902 had no company-1 row, so both kinds are inserted, with "x'y" stored as "X'Y" and the
    // empty reduced cell as 0. No row appears for "000", and the commission grid's null-code row
    // is skipped.
    fill(own, {{"900", "A", "1023", "1.1.03.003"}, {"000", "ZERO", "1", "1"}, {"901", "B", "0", "0"}, {"902", "C", "", "x'y"}});
    fill(commission, {{"900", "A", "4014", "4.1.02.004"}, {QString(), QString(), "9", "9"}, {"901", "B", "0", "0"}, {"902", "C", "0", "0"}});
    ASSERT_TRUE(save(ParameterPage::AdmCartao, [&] { return GravaContasAdministradoras(own, commission); }));
    const QString expected = QStringLiteral("1|900|0|1.1.03.003|1023;1|900|1|4.1.02.004|4014;1|901|0|0|0;1|901|1|0|0;"
                                            "1|902|0|X'Y|0;1|902|1|0|0;2|902|0|7.7|77");
    EXPECT_EQ(clientAccounts(), expected);
    // A second save of the same grids updates the rows it wrote: no second row of a kind.
    ASSERT_TRUE(save(ParameterPage::AdmCartao, [&] { return GravaContasAdministradoras(own, commission); }));
    EXPECT_EQ(clientAccounts(), expected);
}

TEST_P(PartyAccountsOnDatabase, ACardAdministratorRefusedInTheMiddleLeavesTheTableAsItWas)
{
    // The refused insert is 902's commission row. Before it, the save has updated 900, inserted
    // 902's kind 0 and inserted 901's kind 1, and all of that must be undone.
    refuseInsertWhen(QStringLiteral("RC_CLI_CNT_CTB"), QStringLiteral("NEW.CD_CLI = 902 AND NEW.TP_CNT_CTB = 1"));
    const QString before = clientAccounts();
    GridArray own, commission;
    fill(own, {{"900", "A", "1", "1.1"}, {"902", "C", "2", "2.2"}});
    fill(commission, {{"901", "B", "3", "3.3"}, {"902", "C", "4", "4.4"}});
    EXPECT_FALSE(save(ParameterPage::AdmCartao, [&] { return GravaContasAdministradoras(own, commission); }));
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_EQ(clientAccounts(), before);
    EXPECT_FALSE(gConexao->inTransaction());
}

} // namespace paramtest
