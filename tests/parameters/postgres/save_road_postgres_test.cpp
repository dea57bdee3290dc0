// The save road and the branch-account saves on PostgreSQL through ODBC, the server ending the
// connection in the middle of a save, and two clerks saving the same branch's accounts: the
// other clerk's save commits while this one waits for its rows; this save is undone whole and
// the user is told so in Portuguese (not the server's duplicate-key text); the table holds the
// other clerk's rows; the next save works.
#include "../save_road_cases.h"
#include "../party_accounts_cases.h"
#include "other_session.h"
#include "parameters/branch_accounts.h"
#include "platform/db/recordset.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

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
    // A save whose locks miss the other clerk's rows (here the branch's own row, which this
    // schema lacks): its statements meet the key the other clerk still holds.
    host.named = [] { return rowsToLock(QStringLiteral("PRC_FILIAL"), QStringLiteral("CD_EMP = 1 AND CD_FILIAL = 1")); };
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

// ---- two clerks saving one branch at once, many rounds -----------------------------------------

namespace {

// The reduced account of `kind` in the rows of branchAccountsRows (CD_FILIAL, TP_CNT_CTB,
// CD_CTB_CNT, CD_CTB_CNT_RED, ...); empty when the branch has no row of that kind.
QString reducedOf(const Recordset &rs, int kind)
{
    for (int r = 0; r < rs.recordCount(); ++r)
        if (rs.valueAt(r, 1).toInt() == kind)
            return rs.valueAt(r, 3).toString();
    return QString();
}

// The other clerk, on a connection and a thread of its own: each round it loads branch 4's rows
// in one statement (the grid's and the compared ones alike), then saves its kind 5 twice from that
// grid, as the page's save does: the rows locked first and compared, the branch's rows replaced,
// what the grid then stands for read under the locks.
class BranchClerk {
public:
    std::atomic<int> go{0};
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    // Per round: the value of the last save reported done (empty: none), and what went wrong.
    QStringList lastDone;
    QString failure;

    void run(int rounds)
    {
        DbConnection connection;
        connection.open(dbtest::postgresTarget());
        connection.execute(QStringLiteral("SET search_path TO %1, public").arg(dbtest::postgresSchema()));
        lastDone = QStringList(rounds + 1);
        for (int round = 1; round <= rounds && !stop; ++round) {
            while (go < round && !stop)
                QThread::usleep(200);
            if (stop)
                break;
            try {
                LoadedRows rows = branchAccountsRows({QStringLiteral("4")});
                const Recordset rs = connection.openRecordset(loadedRowsStatement(rows));
                rows.fingerprint = loadedRowsFingerprint(rs, loadedRowsFieldCount(rows));
                const QString kindZero = reducedOf(rs, 0);
                for (int save = 1; save <= 2; ++save) {
                    const QString mine = QString::number(round * 10 + save);
                    connection.beginTrans();
                    try {
                        if (!loadedRowsUnchanged(connection, rows)) {
                            connection.rollbackTrans();
                            continue;
                        }
                        connection.execute(QStringLiteral("DELETE FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 4"));
                        if (!kindZero.isEmpty())
                            connection.execute(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 4, 0, 'A', %1, NULL)")
                                                   .arg(kindZero));
                        connection.execute(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 4, 5, 'B', %1, NULL)").arg(mine));
                        rows.fingerprint = storedRowsFingerprint(connection, rows);
                        connection.commitTrans();
                        lastDone[round] = mine;
                    } catch (const RunTimeError &) {
                        // A key the first clerk's save holds: undone, as the road undoes it.
                        if (connection.inTransaction())
                            connection.rollbackTrans();
                    }
                }
            } catch (const RunTimeError &error) {
                failure = error.description();
                stop = true;
            }
            done = round;
        }
        connection.close();
    }
};

} // namespace

// Two clerks save branch 4's accounts at once, round after round, each loading the branch and
// then saving twice from the grid it loaded without loading it again (the page keeps what its
// save wrote as loaded): this clerk types kind 0, the other kind 5. The branch starts each round
// without a row, so that no account row is there to lock when both begin. Whatever the order in
// which their statements meet, a save reported done is never lost: the branch ends each round
// with the value of each clerk's last save reported done. Bounded in rounds and in time.
TEST_P(SaveRoadOnDatabase, TwoClerksSavingOneBranchAtOnceNeverLoseASaveReportedDone)
{
    exec(QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, STS_FILIAL) VALUES (1, 4, 'LOJA 4', 0)"));
    constexpr int kRounds = 150;
    constexpr qint64 kBoundMs = 6000;
    BranchClerk other;
    std::thread clerk([&] { other.run(kRounds); });
    QElapsedTimer clock;
    clock.start();
    int rounds = 0;
    int bothDone = 0;
    QStringList lost;
    for (int round = 1; round <= kRounds && clock.elapsed() < kBoundMs && !other.stop; ++round) {
        exec(QStringLiteral("DELETE FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 4"));
        other.go = round;
        GridArray array;
        array.redim(100, 7);
        ScriptedHost host;
        host.page = ParameterPage::Filiais;
        host.branches = {QStringLiteral("4")};
        ASSERT_TRUE(CarregaContasFilial(array, 4, false, &host.loaded, host.branches));
        const QString kindFive = array.value(6, 2).toString();
        QString mine;
        QString lastMine;
        host.routine = [&](bool second) {
            QList<BranchAccountCells> rows{row("0", "0")};
            rows[0].reduced = mine;
            rows[0].analytic = QStringLiteral("A");
            if (!kindFive.isEmpty())
                rows << BranchAccountCells{QStringLiteral("5"), kindFive, QStringLiteral("B"), {}, {}};
            return second ? GravaContasFiliais(host.codes, rows) != 0 : ExcluiContasFiliais(host.codes) != 0;
        };
        for (int save = 1; save <= 2; ++save) {
            mine = QString::number(round * 10 + save);
            boxes.clear();
            if (GravaParametrosAba(host))
                lastMine = mine;
        }
        while (other.done < round && !other.stop)
            QThread::usleep(200);
        ++rounds;
        const QString stored = rowsOf(QStringLiteral("SELECT TP_CNT_CTB, CD_CTB_CNT_RED FROM PRC_FILIAL_CNT_CTB"
                                                     " WHERE CD_EMP = 1 AND CD_FILIAL = 4 ORDER BY 1"));
        QStringList expected;
        if (!lastMine.isEmpty())
            expected << QStringLiteral("0|") + lastMine;
        if (!other.lastDone.value(round).isEmpty())
            expected << QStringLiteral("5|") + other.lastDone.value(round);
        bothDone += !lastMine.isEmpty() && !other.lastDone.value(round).isEmpty();
        if (stored != expected.join(QLatin1Char(';')))
            lost << QStringLiteral("round %1: stored %2, done %3").arg(round).arg(stored, expected.join(QLatin1Char(';')));
        EXPECT_FALSE(gConexao->inTransaction());
    }
    other.stop = true;
    clerk.join();
    EXPECT_TRUE(other.failure.isEmpty()) << qPrintable(other.failure);
    EXPECT_TRUE(lost.isEmpty()) << qPrintable(lost.join(QLatin1Char('\n')));
    EXPECT_GE(rounds, 10);
    RecordProperty("rounds", rounds);
    RecordProperty("roundsWithBothDone", bothDone);
    std::printf("%d rounds, %d with both clerks' saves done, %d lost\n", rounds, bothDone, int(lost.size()));
}

} // namespace paramtest
