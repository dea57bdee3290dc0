#pragma once
// The card administrators' save when its look-up of an administrator's stored row fails while
// writes to the table would still go through. Instantiated for SQLite here and for PostgreSQL in
// postgres/.
#include "parameters/party_accounts.h"
#include "parameters_fixture.h"
#include "platform/ui/array_grid.h"

namespace paramtest {

class CardAdministratorLookup : public ParametersOnDatabase {
protected:
    void SetUp() override
    {
        ParametersOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Administrator 900 has both kinds, 902 none in company 1 (a row of company 2 only).
        execAll({QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 900, 0, '1.1.03.002', 1022)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 900, 1, '4.1.02.003', 4013)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (2, 902, 0, '7.7', 77)")});
    }

    // From now on every read of RC_CLI_CNT_CTB fails on the database, whatever it would find,
    // while inserts into it still store their rows. PostgreSQL: the test's user loses its right
    // to read the table. SQLite, which has no rights: the table moves behind a view of its name
    // whose every read fails and whose inserts go to the table.
    void refuseReads()
    {
        // Straight to the driver: the connection would split the trigger's body at its ";".
        QSqlQuery query(gConexao->database());
        if (postgres()) {
            ASSERT_TRUE(query.exec(QStringLiteral("REVOKE SELECT ON RC_CLI_CNT_CTB FROM CURRENT_USER")));
            return;
        }
        ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE RC_CLI_CNT_CTB RENAME TO RC_CLI_CNT_CTB_STORED")));
        // abs() of the smallest whole number raises an overflow before the first row is read.
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE VIEW RC_CLI_CNT_CTB AS SELECT * FROM RC_CLI_CNT_CTB_STORED"
                                              " WHERE abs(-9223372036854775807 - 1) >= 0")));
        ASSERT_TRUE(query.exec(QStringLiteral(
            "CREATE TRIGGER store_row INSTEAD OF INSERT ON RC_CLI_CNT_CTB BEGIN INSERT INTO RC_CLI_CNT_CTB_STORED"
            " VALUES (NEW.CD_EMP, NEW.CD_CLI, NEW.TP_CNT_CTB, NEW.CD_CTB_CNT, NEW.CD_CTB_CNT_RED); END")));
    }

    // The rows stored, readable again.
    QString storedAfterwards()
    {
        if (postgres()) {
            QSqlQuery query(gConexao->database());
            EXPECT_TRUE(query.exec(QStringLiteral("GRANT SELECT ON RC_CLI_CNT_CTB TO CURRENT_USER")));
            return clientAccounts();
        }
        return rowsOf(QStringLiteral("SELECT * FROM RC_CLI_CNT_CTB_STORED ORDER BY 1, 2, 3"));
    }

    QString clientAccounts() { return rowsOf(QStringLiteral("SELECT * FROM RC_CLI_CNT_CTB ORDER BY 1, 2, 3")); }
};

TEST_P(CardAdministratorLookup, AFailedLookUpWritesNothingAndTheSaveReportsFailure)
{
    const QString before = clientAccounts();
    refuseReads();
    ASSERT_FALSE(HasFatalFailure());
    // The set-up is what it claims: a read that finds no row fails, an insert is stored.
    QSqlQuery probe(gConexao->database());
    EXPECT_FALSE(probe.exec(QStringLiteral("SELECT CD_CTB_CNT FROM RC_CLI_CNT_CTB WHERE CD_EMP = 9")));
    exec(QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (3, 1, 0, '3.3', 33)"));
    const QString withProbe = before + QStringLiteral(";3|1|0|3.3|33");

    // Administrator 902 has no row of either kind: an unanswered look-up taken for "no row"
    // would insert both and report success.
    GridArray own, commission;
    own.redim(3, 4);
    commission.redim(3, 4);
    for (GridArray *grid : {&own, &commission}) {
        grid->setValue(1, 1, QStringLiteral("902"));
        grid->setValue(1, 2, QStringLiteral("ADM"));
        grid->setValue(1, 3, QStringLiteral("5"));
        grid->setValue(1, 4, QStringLiteral("5.5"));
    }
    errorDialogs.clear();
    boxes.clear();
    ScriptedHost host;
    host.page = ParameterPage::AdmCartao;
    host.routine = [&](bool) { return GravaContasAdministradoras(own, commission) != 0; };
    EXPECT_FALSE(GravaParametrosAba(host));

    EXPECT_EQ(errorDialogs.size(), 1) << "the failed read is shown once";
    EXPECT_TRUE(gSQL.startsWith(QStringLiteral("Select CD_CTB_CNT From RC_CLI_CNT_CTB"))) << gSQL.toStdString();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Transação não efetuada."));
    EXPECT_FALSE(boxes.texts().contains(QStringLiteral("Informações atualizadas com sucesso.")));
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(storedAfterwards(), withProbe);
}

} // namespace paramtest
