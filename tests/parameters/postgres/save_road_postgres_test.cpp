// The save road and the branch-account saves on PostgreSQL through ODBC, the server ending the
// connection in the middle of a save, and two clerks saving the same branch's accounts: the
// other clerk's save commits while this one waits for its rows; this save is undone whole and
// the user is told so in Portuguese (not the server's duplicate-key text); the table holds the
// other clerk's rows; the next save works.
#include "../save_road_cases.h"
#include "../party_accounts_cases.h"
#include "other_session.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, SaveRoadOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);
INSTANTIATE_TEST_SUITE_P(Postgres, PartyAccountsOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);

namespace {

// From now on inserting into `table` a row for which `condition` holds ends the server process
// of the connection that inserts it, in the middle of its transaction.
void endLinkAtInsert(const QString &table, const QString &condition)
{
    QSqlQuery query(gConexao->database());
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE FUNCTION end_link() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                          " IF %1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF;"
                                          " RETURN NEW; END $$")
                               .arg(condition)));
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER end_link BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION end_link()")
                               .arg(table)));
}

// The rows of `sql` as a second connection sees them; the test's schema is dropped through it
// (the first connection is gone).
QString rowsSeenElsewhere(const QString &sql)
{
    DbConnection check;
    check.open(dbtest::postgresTarget());
    dbtest::useOwnSchema(check);
    Recordset rs = check.openRecordset(sql);
    const QString rows = dbtest::rows(rs);
    dbtest::dropOwnSchema(check);
    return rows;
}

} // namespace

TEST_P(SaveRoadOnDatabase, TheLinkEndedInsideABranchSaveWritesNothing)
{
    const QString before = table();
    endLinkAtInsert(QStringLiteral("PRC_FILIAL_CNT_CTB"), QStringLiteral("NEW.cd_filial = 2 AND NEW.tp_cnt_ctb = 5"));
    ScriptedHost host;
    useBranchPage(host, {"1", "2", "3"}, {row("0", "11", "1.1"), row("5", "15", "1.5")});
    EXPECT_FALSE(GravaParametrosAba(host));
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_FALSE(boxes.texts().contains(kDone));
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(rowsSeenElsewhere(QStringLiteral("SELECT * FROM PRC_FILIAL_CNT_CTB ORDER BY 1, 2, 3")), before);
}

TEST_P(PartyAccountsOnDatabase, TheLinkEndedInsideACardAdministratorSaveWritesNothing)
{
    const QString before = clientAccounts();
    endLinkAtInsert(QStringLiteral("RC_CLI_CNT_CTB"), QStringLiteral("NEW.cd_cli = 902 AND NEW.tp_cnt_ctb = 1"));
    GridArray own, commission;
    fill(own, {{"900", "A", "1", "1.1"}, {"902", "C", "2", "2.2"}});
    fill(commission, {{"901", "B", "3", "3.3"}, {"902", "C", "4", "4.4"}});
    EXPECT_FALSE(save(ParameterPage::AdmCartao, [&] { return GravaContasAdministradoras(own, commission); }));
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_EQ(rowsSeenElsewhere(QStringLiteral("SELECT * FROM RC_CLI_CNT_CTB ORDER BY 1, 2, 3")), before);
}

class SaveTwoClerks : public ParametersOnDatabase {};

TEST_P(SaveTwoClerks, TheLaterSaveOfTheSameRowsIsUndoneWithAWarning)
{
    OtherSession::Plan plan;
    plan.target = dbtest::postgresTarget();
    plan.searchPath = dbtest::postgresSchema();
    plan.statements = {QStringLiteral("DELETE FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 1"),
                       QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 1, 0, '7.0', 70, NULL)"),
                       QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 1, 5, '7.5', 75, NULL)")};
    plan.endWhenWaiting = backendPid(*gConexao);
    OtherSession other(plan);
    ASSERT_TRUE(other.waitUntilHeld()) << qPrintable(other.error());

    ScriptedHost host;
    useBranchPage(host, {"1"}, {row("0", "11", "1.1"), row("5", "15", "1.5")});
    EXPECT_FALSE(GravaParametrosAba(host));
    other.finish();
    EXPECT_TRUE(other.error().isEmpty()) << qPrintable(other.error());
    EXPECT_TRUE(other.sawWaiting());
    EXPECT_EQ(boxes.texts(), QStringList({kAsk, msgGravadoPorOutroUsuario()}));
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
    EXPECT_TRUE(errorDialogs.isEmpty());
    EXPECT_FALSE(host.busy);
    EXPECT_FALSE(hourglassShown());
    EXPECT_FALSE(gConexao->inTransaction());
    const QString othersRows = QStringLiteral("1|1|0|7.0|70|NULL;1|1|5|7.5|75|NULL;1|2|0|9.9|99|NULL;1|2|7|9.7|97|NULL;"
                                              "1|3|1|8.1|81|2;2|1|0|2.2|22|NULL");
    EXPECT_EQ(table(), othersRows);

    // Saved again, now that the other clerk is done: this clerk's rows replace them.
    boxes.clear();
    EXPECT_TRUE(GravaParametrosAba(host));
    EXPECT_EQ(boxes.texts(), QStringList({kAsk, kDone}));
    EXPECT_TRUE(table().startsWith(QStringLiteral("1|1|0|1.1|11|NULL;1|1|5|1.5|15|NULL;1|2|0|")));
}

INSTANTIATE_TEST_SUITE_P(Postgres, SaveTwoClerks, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace paramtest
