/*
 * Tests export-date locks on a suite database. They load the tree of a group's locked dates, fill
 * the grid of one branch and date, run block and release over ranges of days, and drive the page
 * and its panel by clicks. LocksOnDatabase seeds one company with branches 1, 2 and 5, and three
 * groups that each hold all three branches. It also seeds users 7 and 8; the runs record user 7 as
 * closer or releaser. RecordingLockHost stands in for the panel: it records each label, progress
 * value, focus request and event turn. Its hooks let a test act in the middle of a run. Tests
 * compare the lock tables as text, and check that no transaction or run is left open.
 */
#pragma once
// The export-date locks on a suite database: the tree of a group's locked dates, the grid of one
// branch and date, and the block and release run with its whole-or-nothing transaction. The
// bodies run on SQLite and PostgreSQL; each test program instantiates them for its back end.
#include "../common/suite_database_fixture.h"
#include "common/date_validation.h"
#include "common/hourglass.h"
#include "common/widgets/grid_routines.h"
#include "parameters/export_locks.h"
#include "parameters/save_dispatcher.h"
#include "other_clerk.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "parameters/export_locks_page.h"
#include "platform/ui/list_box.h"
#include "user_input.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include "platform/ui/flex_grid.h"

#include <QSqlQuery>
#include <functional>
#include <memory>

namespace locktest {

// The panel's side of a run, recorded.
class RecordingLockHost : public LockRunHost {
public:
    // Every label shown, in order, including the empty ones that clear it before and after the
    // branches.
    QStringList labels;
    // Stays -1 unless the run sets a maximum, which lets cases tell refused runs from started
    // ones.
    int maximum = -1;
    QList<int> values;
    bool running = false;
    int focusCount = 0;
    // Counts processEvents calls. onEvents gets the running count, so a test can act on a chosen
    // turn, such as the fifth.
    int events = 0;
    std::function<void(int event)> onEvents;

    // Runs at each label the panel shows (meanwhile the run may wait for another session).
    std::function<void(const QString &text)> onLabel;

    void setBranchLabel(const QString &text) override
    {
        // The text is recorded before the hook runs, so a hook that ends the wait can rely on
        // labels already holding it.
        labels << text;
        if (onLabel)
            onLabel(text);
    }
    void setProgressMaximum(int m) override { maximum = m; }
    void setProgressValue(int v) override { values << v; }
    void focusBranchList() override { ++focusCount; }
    void setRunning(bool r) override { running = r; }
    void processEvents() override
    {
        // Counting comes before the hook, so the first turn passes 1.
        ++events;
        if (onEvents)
            onEvents(events);
    }
};

class LocksOnDatabase : public SuiteDatabaseTest {
protected:
    void SetUp() override
    {
        SuiteDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Branches 1, 2 and 5; three groups, one with an apostrophe and one with the tree's
        // separator in its name; two users.
        execAll({QStringLiteral("INSERT INTO PRC_EMP (CD_EMP, RZ_EMP) VALUES (1, 'EMPRESA')"),
                 QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, STS_FILIAL) VALUES (1, 1, 'LOJA CENTRO', 0)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, STS_FILIAL) VALUES (1, 2, 'LOJA NORTE', 0)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, STS_FILIAL) VALUES (1, 5, 'LOJA SUL', 0)"),
                 QStringLiteral("INSERT INTO PRC_GRP_ECON (CD_GRP_ECON, NM_GRP_ECON) VALUES (1, 'GRUPO A')"),
                 QStringLiteral("INSERT INTO PRC_GRP_ECON (CD_GRP_ECON, NM_GRP_ECON) VALUES (2, 'D''AVILA')"),
                 QStringLiteral("INSERT INTO PRC_GRP_ECON (CD_GRP_ECON, NM_GRP_ECON) VALUES (3, 'NORTE -%- SUL')"),
                 QStringLiteral("INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (7, '  ANA MARIA DOS SANTOS PEREIRA ')"),
                 QStringLiteral("INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (8, 'BRUNO')")});
        // Inserts nine rows into PRC_GRP_ECON_PRC_FILIAL: company 1 with each of branches 1, 2 and
        // 5 in each of groups 1–3.
        for (int group = 1; group <= 3; ++group)
            for (int branch : {1, 2, 5})
                exec(QStringLiteral("INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, %1, %2)").arg(branch).arg(group));
        boxes.clear();
        gSQL.clear();
    }

    QString accountingRows()
    {
        return rowsOf(QStringLiteral("SELECT CD_FILIAL, DT_EXPORT, LIBERADO, CD_USU_FECHAMENTO, CD_USU_LIBERACAO"
                                     " FROM CTB_CONTROLE_EXPORTACAO ORDER BY CD_FILIAL, DT_EXPORT"));
    }
    QString fiscalRows()
    {
        return rowsOf(QStringLiteral("SELECT CD_FILIAL, DT_EXP, TP_EXP, LIBERADO, CD_USU, CD_USU_LIBERACAO, DT_CAD_LIBERACAO"
                                     " FROM CTB_EXP_CTR ORDER BY CD_FILIAL, DT_EXP, TP_EXP"));
    }
    // Both tables are joined with " / " so that one string comparison shows a failed run left
    // every lock row as it was.
    QString everyLockRow()
    {
        return rowsOf(QStringLiteral("SELECT * FROM CTB_CONTROLE_EXPORTACAO ORDER BY 1, 2, 3")) + QStringLiteral(" / ")
               + rowsOf(QStringLiteral("SELECT * FROM CTB_EXP_CTR ORDER BY 1, 2, 3, 4"));
    }

    // From now on inserting an accounting lock of `branch` on `isoDay` fails on the database.
    void refuseLock(int branch, const QString &isoDay)
    {
        // PostgreSQL needs a plpgsql function plus a trigger, while SQLite takes a WHEN clause and
        // RAISE(ABORT). The function's lower-case column names match because PostgreSQL folds
        // unquoted names to lower case. The trigger stays until a test drops it.
        QSqlQuery query(gConexao->database());
        if (postgres()) {
            ASSERT_TRUE(query.exec(QStringLiteral("CREATE FUNCTION refuse_lock() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                                  " IF NEW.cd_filial = %1 AND NEW.dt_export = DATE '%2' THEN"
                                                  " RAISE EXCEPTION 'lock refused'; END IF; RETURN NEW; END $$")
                                       .arg(branch)
                                       .arg(isoDay)));
            ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER refuse_lock BEFORE INSERT ON CTB_CONTROLE_EXPORTACAO"
                                                  " FOR EACH ROW EXECUTE FUNCTION refuse_lock()")));
        } else {
            ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER refuse_lock BEFORE INSERT ON CTB_CONTROLE_EXPORTACAO"
                                                  " WHEN NEW.CD_FILIAL = %1 AND NEW.DT_EXPORT = '%2'"
                                                  " BEGIN SELECT RAISE(ABORT, 'lock refused'); END")
                                       .arg(branch)
                                       .arg(isoDay)));
        }
    }

    // Kind 0 writes CTB_CONTROLE_EXPORTACAO and kind 1 writes CTB_EXP_CTR, as the cases' expected
    // rows show. Start and end are passed as typed text, so unparsable dates reach the run's own
    // checks.
    static LockRunRequest request(bool block, int kind, const QString &start, const QString &end,
                                  const QList<qint32> &branches)
    {
        LockRunRequest r;
        r.block = block;
        r.kindIndex = kind;
        r.start = start;
        r.end = end;
        r.branches = branches;
        return r;
    }

    // The server's day in the form the date boxes take, not the form the tables store.
    QString today() { return dataServidor().toString(QStringLiteral("dd/MM/yyyy")); }
};

// ---- the run, by its cases -------------------------------------------------------------------

struct LockRunCase {
    // Passed to SCOPED_TRACE, so a failure names its case.
    const char *name;
    QStringList before;       // statements run first
    // True blocks and false releases.
    bool block;
    int kind;
    QString start;            // "{today}" and "{yesterday}" stand for the server's days
    QString end;
    // An empty list checks the "choose a branch" refusal.
    QList<qint32> branches;
    LockRunOutcome outcome;
    int maximum;              // the bar's maximum, -1 when the run never set it
    QString message;          // the one box shown, empty for none
    QString accounting;       // CD_FILIAL|DT_EXPORT|LIBERADO|closer|closed on|releaser|released on
    QString fiscal;           // CD_FILIAL|DT_EXP|TP_EXP|LIBERADO|closer|closed on|releaser|released on
};

// Turns a literal into a QString for a case's `before` list.
inline QString ins(const char *sql)
{
    return QString::fromUtf8(sql);
}

// BlockTwoBranchesThreeDays shows the count: two branches times three days gives six rows, all 'N'
// with closer 7 on the server day. The expected maximum is 2 for three-day ranges and 1 for one-
// and two-day ranges. Blocking a released day keeps its releaser and release date. A release
// writes only days that already have a row. A fiscal block leaves one type-0 row. A block may not
// end on the server day, but a release may.
inline QList<LockRunCase> lockRunCases()
{
    const QString none;
    return {
        {"BlockTwoBranchesThreeDays", {}, true, 0, "01/03/2024", "03/03/2024", {1, 2}, LockRunOutcome::Committed, 2,
         msgBloqueioEfetuado(),
         "1|2024-03-01|N|7|{today}|NULL|NULL;1|2024-03-02|N|7|{today}|NULL|NULL;1|2024-03-03|N|7|{today}|NULL|NULL;"
         "2|2024-03-01|N|7|{today}|NULL|NULL;2|2024-03-02|N|7|{today}|NULL|NULL;2|2024-03-03|N|7|{today}|NULL|NULL",
         none},
        {"BlockAgainKeepsOneRowAndTheRelease",
         {ins("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2024-03-01', 'S', 8, '2024-03-05', 8, '2024-03-06')")},
         true, 0, "01/03/2024", "01/03/2024", {1}, LockRunOutcome::Committed, 1, msgBloqueioEfetuado(),
         "1|2024-03-01|N|7|{today}|8|2024-03-06", none},
        {"ReleaseLeavesDaysWithoutRow",
         {ins("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2024-03-02', 'N', 8, '2024-03-05', NULL, NULL)")},
         false, 0, "01/03/2024", "03/03/2024", {1}, LockRunOutcome::Committed, 2, msgDesbloqueioEfetuado(),
         "1|2024-03-02|S|8|2024-03-05|7|{today}", none},
        {"FiscalBlockReplacesReleasedRow",
         {ins("INSERT INTO CTB_EXP_CTR VALUES (1, 1, '2024-03-01', 0, '2024-03-01', 8, 'S', 8, '2024-03-04')"),
          ins("INSERT INTO CTB_EXP_CTR VALUES (1, 1, '2024-03-01', 3, '2024-03-01', 8, 'N', NULL, NULL)")},
         true, 1, "01/03/2024", "01/03/2024", {1}, LockRunOutcome::Committed, 1, msgBloqueioEfetuado(), none,
         "1|2024-03-01|0|N|7|{today}|NULL|NULL"},
        {"FiscalReleaseOnlyWhereTypeZeroExists",
         {ins("INSERT INTO CTB_EXP_CTR VALUES (1, 1, '2024-03-01', 3, '2024-03-01', 8, 'N', NULL, NULL)"),
          ins("INSERT INTO CTB_EXP_CTR VALUES (1, 1, '2024-03-02', 0, '2024-03-02', 8, 'N', NULL, NULL)")},
         false, 1, "01/03/2024", "02/03/2024", {1}, LockRunOutcome::Committed, 1, msgDesbloqueioEfetuado(), none,
         "1|2024-03-01|3|N|8|2024-03-01|NULL|NULL;1|2024-03-02|0|S|8|2024-03-02|7|{today}"},
        {"BlockEndingOnServerDayRefused", {}, true, 0, "01/03/2024", "{today}", {1}, LockRunOutcome::NotRun, -1,
         msgBloqueioDataFutura(), none, none},
        {"BlockEndingDayBeforeAccepted", {}, true, 0, "{yesterday}", "{yesterday}", {5}, LockRunOutcome::Committed, 1,
         msgBloqueioEfetuado(), "5|{yesterday}|N|7|{today}|NULL|NULL", none},
        {"ReleaseEndingOnServerDayAllowed",
         {ins("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 2, '2024-03-02', 'N', 8, '2024-03-05', NULL, NULL)")},
         false, 0, "{yesterday}", "{today}", {2}, LockRunOutcome::Committed, 1, msgDesbloqueioEfetuado(),
         "2|2024-03-02|N|8|2024-03-05|NULL|NULL", none},
        {"NoBranchInBlockMode", {}, true, 0, "01/03/2024", "02/03/2024", {}, LockRunOutcome::NotRun, -1,
         msgEscolhaFilialBloqueio(), none, none},
        {"NoBranchInReleaseMode", {}, false, 1, "01/03/2024", "02/03/2024", {}, LockRunOutcome::NotRun, -1,
         msgEscolhaFilialBloqueio(), none, none},
        // A range that is no range is told, and nothing is written.
        {"EndBeforeStartTold", {}, true, 0, "03/03/2024", "01/03/2024", {1}, LockRunOutcome::NotRun, -1,
         QStringLiteral("Data inicial maior que a data final."), none, none},
        {"EmptyEndBoxTold", {}, true, 0, "01/03/2024", "  /  /    ", {1}, LockRunOutcome::NotRun, -1,
         QStringLiteral("Data final inválida."), none, none},
        {"EndTypedInPartTold", {}, true, 0, "01/03/2024", "03/03/202_", {1}, LockRunOutcome::NotRun, -1,
         QStringLiteral("Data final inválida."), none, none},
        {"ImpossibleDateTold", {}, false, 0, "31/02/2024", "03/03/2024", {1}, LockRunOutcome::NotRun, -1,
         QStringLiteral("Data inicial inválida!"), none, none},
    };
}

TEST_P(LocksOnDatabase, RunWritesTheLockRowsOfEveryCase)
{
    const QDate day = dataServidor();
    // text is taken by value, so the case's own strings stay unchanged. For example, on a server
    // day of 2024-03-02, "{yesterday}" becomes "01/03/2024" for the request and "2024-03-01" for
    // the expected rows.
    auto placeholders = [&](QString text, bool iso) {
        const QString form = iso ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("dd/MM/yyyy");
        text.replace(QStringLiteral("{today}"), day.toString(form));
        text.replace(QStringLiteral("{yesterday}"), day.addDays(-1).toString(form));
        return text;
    };
    const QString accountingColumns = QStringLiteral(
        "SELECT CD_FILIAL, DT_EXPORT, LIBERADO, CD_USU_FECHAMENTO, DT_FECHAMENTO, CD_USU_LIBERACAO, DT_LIBERACAO"
        " FROM CTB_CONTROLE_EXPORTACAO ORDER BY CD_FILIAL, DT_EXPORT");
    const QString fiscalColumns = QStringLiteral(
        "SELECT CD_FILIAL, DT_EXP, TP_EXP, LIBERADO, CD_USU, DT_CAD, CD_USU_LIBERACAO, DT_CAD_LIBERACAO"
        " FROM CTB_EXP_CTR ORDER BY CD_FILIAL, DT_EXP, TP_EXP");
    for (const LockRunCase &c : lockRunCases()) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied for each case, so no case sees rows left by an earlier one.
        execAll({QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO"), QStringLiteral("DELETE FROM CTB_EXP_CTR")});
        execAll(c.before);
        // Clearing here means the one expected box is this case's own.
        boxes.clear();
        RecordingLockHost host;
        const LockRunOutcome outcome = EfetuaBloqueioDatas(
            request(c.block, c.kind, placeholders(c.start, false), placeholders(c.end, false), c.branches), host);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(host.maximum, c.maximum);
        EXPECT_EQ(boxes.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(rowsOf(accountingColumns), placeholders(c.accounting, true));
        EXPECT_EQ(rowsOf(fiscalColumns), placeholders(c.fiscal, true));
        // Whatever the outcome, the run must leave no transaction, in-progress flag or running
        // state behind.
        EXPECT_FALSE(gConexao->inTransaction());
        EXPECT_FALSE(lockRunInProgress());
        EXPECT_FALSE(host.running);
        EXPECT_TRUE(errorDialogs.isEmpty());
        // Only the no-branch refusal moves focus to the branch list, and it does so once.
        EXPECT_EQ(host.focusCount, c.message == msgEscolhaFilialBloqueio() ? 1 : 0);
    }
}

// A range longer than one insert statement takes: every day written once, as a day alone is, the
// day that had a row closed again with its release kept, on either side of the statements' seam.
TEST_P(LocksOnDatabase, LongRunWritesEveryDayOnce)
{
    // Branch 2 already has a released row on 2023-05-15. It must come out closed by user 7, with
    // its release columns kept.
    exec(QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 2, '2023-05-15', 'S', 8, '2023-05-16', 8, '2023-05-17')"));
    RecordingLockHost host;
    // 01/01/2022-16/05/2023: 501 days.
    ASSERT_EQ(EfetuaBloqueioDatas(request(true, 0, "01/01/2022", "16/05/2023", {1, 2}), host), LockRunOutcome::Committed);
    const QString today = dataServidor().toString(QStringLiteral("yyyy-MM-dd"));
    for (const int branch : {1, 2}) {
        SCOPED_TRACE(branch);
        // 2022 has 365 days, and 1 January to 16 May 2023 has 31+28+31+30+16 = 136, giving 501.
        // Equal COUNT and COUNT(DISTINCT) shows that no day was written twice.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT DT_EXPORT), MIN(DT_EXPORT), MAX(DT_EXPORT)"
                                        " FROM CTB_CONTROLE_EXPORTACAO WHERE CD_FILIAL = %1")
                             .arg(branch)),
                  QStringLiteral("501|501|2022-01-01|2023-05-16"));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO WHERE CD_FILIAL = %1 AND"
                                        " LIBERADO = 'N' AND CD_USU_FECHAMENTO = 7 AND DT_FECHAMENTO = '%2'")
                             .arg(branch)
                             .arg(today)),
                  QStringLiteral("501"));
    }
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_USU_LIBERACAO, DT_LIBERACAO FROM CTB_CONTROLE_EXPORTACAO"
                                    " WHERE CD_FILIAL = 2 AND DT_EXPORT = '2023-05-15'")),
              QStringLiteral("8|2023-05-17"));
    // Only the row that was already there carries a releaser, so the run wrote none of its own.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO WHERE CD_USU_LIBERACAO IS NOT NULL")),
              QStringLiteral("1"));
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(LocksOnDatabase, RunShowsEachBranchAndMovesTheBarPerDay)
{
    RecordingLockHost host;
    ASSERT_EQ(EfetuaBloqueioDatas(request(true, 0, "01/03/2024", "03/03/2024", {2, 5}), host), LockRunOutcome::Committed);
    // An empty label opens the run, then one "Filial.: " label per branch with its fantasy name,
    // and an empty label closes it.
    EXPECT_EQ(host.labels, (QStringList{QString(), QStringLiteral("Filial.: LOJA NORTE"), QStringLiteral("Filial.: LOJA SUL"),
                                        QString()}));
    // Per branch: 1 and 2 over three days, the third wraps to 0 at the maximum, then the reset. The
    // days run on the statements' thread, whose steps wait for no turn of the window's: of those
    // not yet shown only the latest is, so the window sees some of them in order, and the reset.
    const QList<int> steps{0, 1, 2, 0, 0, 1, 2, 0, 0, 0};
    ASSERT_FALSE(host.values.isEmpty());
    EXPECT_EQ(host.values.last(), 0);
    qsizetype from = 0;
    // indexOf starts after the last match, so the values must appear in the order of steps.
    // Skipped steps are allowed, but a step that comes back earlier fails.
    for (const int value : std::as_const(host.values)) {
        from = steps.indexOf(value, from);
        ASSERT_GE(from, 0) << "a step out of order";
        ++from;
    }
    // The 6 matches two branches times three days.
    EXPECT_EQ(host.events, 2 + 6);
}

TEST_P(LocksOnDatabase, RefusedInsertLeavesEveryTableAsItWas)
{
    exec(QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2024-03-02', 'S', 8, '2024-03-05', 8, '2024-03-06')"));
    exec(QStringLiteral("INSERT INTO CTB_EXP_CTR VALUES (1, 2, '2024-03-01', 0, '2024-03-01', 8, 'S', 8, '2024-03-04')"));
    const QString before = everyLockRow();
    // Branch 1's days are written before branch 2 reaches the refused day. Equal rows afterwards
    // show that branch 1's writes were undone too.
    refuseLock(2, QStringLiteral("2024-03-02"));
    RecordingLockHost host;
    EXPECT_EQ(EfetuaBloqueioDatas(request(true, 0, "01/03/2024", "03/03/2024", {1, 2}), host), LockRunOutcome::Failed);
    EXPECT_EQ(everyLockRow(), before);
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_FALSE(lockRunInProgress());
    // The run is done: the next one runs whole.
    exec(QStringLiteral("DROP TRIGGER refuse_lock") + (postgres() ? QStringLiteral(" ON CTB_CONTROLE_EXPORTACAO") : QString()));
    EXPECT_EQ(EfetuaBloqueioDatas(request(true, 0, "01/03/2024", "03/03/2024", {1, 2}), host), LockRunOutcome::Committed);
    // Six rows, not seven: branch 1's existing row on 2024-03-02 is reused.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO")), QStringLiteral("6"));
}

TEST_P(LocksOnDatabase, FailedReadEndsTheRunWithNothingKept)
{
    exec(QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 2, '2024-03-02', 'N', 8, '2024-03-05', NULL, NULL)"));
    const QString before = everyLockRow();
    RecordingLockHost host;
    // While the second branch is announced, the day's read is made to fail (inside the run's
    // transaction, so the roll-back puts the column back).
    host.onEvents = [&](int event) {
        // The fifth turn is the one the comments tie to the second branch. The column is renamed
        // inside the run's transaction, so the roll-back renames it back.
        if (event == 5) {
            QSqlQuery query(gConexao->database());
            ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE CTB_CONTROLE_EXPORTACAO RENAME COLUMN LIBERADO TO LIBERADO_X")));
        }
    };
    // A failed read ends as RolledBack, while the refused insert above ends as Failed.
    EXPECT_EQ(EfetuaBloqueioDatas(request(true, 0, "01/03/2024", "03/03/2024", {1, 2}), host), LockRunOutcome::RolledBack);
    EXPECT_EQ(everyLockRow(), before);
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_FALSE(gConexao->inTransaction());
}

TEST_P(LocksOnDatabase, LostLinkInsideTheRunKeepsNothing)
{
    RecordingLockHost host;
    // After the first branch's three days, the link to the server goes.
    host.onEvents = [&](int event) {
        if (event == 5)
            dropLink();
    };
    EXPECT_EQ(EfetuaBloqueioDatas(request(true, 0, "01/03/2024", "03/03/2024", {1, 2}), host), LockRunOutcome::Failed);
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_FALSE(boxes.texts().contains(msgBloqueioEfetuado()));
    EXPECT_FALSE(lockRunInProgress());

    // What another connection sees: nothing of the run.
    DbConnection check;
    // A second connection checks what was committed. On PostgreSQL it needs the test's own schema
    // to see the same tables.
    check.open(postgres() ? dbtest::postgresTarget() : gConexao->target());
    if (postgres())
        dbtest::useOwnSchema(check);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO");
    Recordset rs = check.openRecordset(count);
    EXPECT_EQ(dbtest::rows(rs), QStringLiteral("0"));

    // The next run needs no new window: the connection is opened again and the run is whole.
    host.onEvents = {};
    EXPECT_EQ(EfetuaBloqueioDatas(request(true, 0, "01/03/2024", "03/03/2024", {1, 2}), host), LockRunOutcome::Committed);
    // Still one dialog: the second run adds none.
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_TRUE(boxes.texts().contains(msgBloqueioEfetuado()));
    rs = check.openRecordset(count);
    EXPECT_EQ(dbtest::rows(rs), QStringLiteral("6"));
    if (postgres())
        dbtest::dropOwnSchema(check);
}

TEST_P(LocksOnDatabase, SecondPressDuringARunDoesNothing)
{
    RecordingLockHost host;
    QList<LockRunOutcome> inner;
    QList<bool> inProgress;
    host.onEvents = [&](int event) {
        // The nested call comes while the first run is at its second turn. It must be refused, and
        // the rows stay 'N', so the release never ran.
        if (event == 2) {
            inProgress << lockRunInProgress() << host.running;
            RecordingLockHost other;
            inner << EfetuaBloqueioDatas(request(false, 0, "01/03/2024", "03/03/2024", {1}), other);
        }
    };
    EXPECT_EQ(EfetuaBloqueioDatas(request(true, 0, "01/03/2024", "03/03/2024", {1}), host), LockRunOutcome::Committed);
    EXPECT_EQ(inner, QList<LockRunOutcome>{LockRunOutcome::NotRun});
    EXPECT_EQ(inProgress, (QList<bool>{true, true}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT LIBERADO FROM CTB_CONTROLE_EXPORTACAO ORDER BY DT_EXPORT")),
              QStringLiteral("N;N;N"));
    EXPECT_EQ(boxes.texts(), QStringList{msgBloqueioEfetuado()});
}

// The run waits for lock rows another session holds (an export locking the same days) as a save
// of the window waits for rows: the panel's label says so after a second or so; the run goes on
// once the other session ends, or ends with the clerk's message when the wait runs out, never
// with the error dialog (whose "Repetir" the run does not offer).
TEST_P(LocksOnDatabase, ARunWaitsABoundedTimeForLockRowsAnotherSessionHolds)
{
    exec(QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2024-03-02', 'S', 8, '2024-03-05', 8, '2024-03-06')"));
    struct Case {
        const char *name;
        bool otherEndsMeanwhile;
        LockRunOutcome outcome;
    };
    const Case cases[] = {{"TheOtherSessionEndsMeanwhile", true, LockRunOutcome::Committed},
                          {"TheWaitRunsOut", false, LockRunOutcome::Failed}};
    constexpr int kBoundMs = 3000;
    // The previous bound is returned so it can be put back at the end. Otherwise other tests would
    // wait only 3000 ms.
    const int previousBound = setParameterSaveLockWait(kBoundMs);
    const QString notice = msgAguardandoOutroUsuario(kBoundMs);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        errorDialogs.clear();
        const QString before = everyLockRow();
        auto other = std::make_unique<paramtest::OtherClerk>(postgres() ? dbtest::postgresTarget() : gConexao->target(),
                                                             postgres() ? dbtest::postgresSchema() : QString());
        // The other session updates branch 1's row on 2024-03-02, which is inside the run's range,
        // and keeps its transaction open.
        other->hold({QStringLiteral("UPDATE CTB_CONTROLE_EXPORTACAO SET CD_USU_LIBERACAO = 9 WHERE CD_EMP = 1"
                                    " AND CD_FILIAL = 1 AND DT_EXPORT = '2024-03-02'")});
        RecordingLockHost host;
        // The other session commits only once the run shows the wait notice. This proves the run
        // waits and then goes on.
        host.onLabel = [&](const QString &text) {
            if (text == notice && c.otherEndsMeanwhile)
                other->commit();
        };
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(EfetuaBloqueioDatas(request(true, 0, "01/03/2024", "03/03/2024", {1, 2}), host), c.outcome);
        const qint64 took = clock.elapsed();
        EXPECT_TRUE(host.labels.contains(notice)) << qPrintable(host.labels.join('|'));
        EXPECT_TRUE(errorDialogs.isEmpty());
        EXPECT_FALSE(gConexao->inTransaction());
        EXPECT_FALSE(lockRunInProgress());
        EXPECT_FALSE(hourglassShown());
        // The other session is closed before the tables are read, so its hold cannot affect the
        // checks.
        other.reset();
        if (c.outcome == LockRunOutcome::Committed) {
            EXPECT_EQ(boxes.texts(), QStringList{msgBloqueioEfetuado()});
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO WHERE LIBERADO = 'N'")),
                      QStringLiteral("6"));
        } else {
            // The run must wait at least the bound, less 100 ms of slack, and end within 5 s after
            // it.
            EXPECT_GE(took, kBoundMs - 100);
            EXPECT_LT(took, kBoundMs + 5000);
            EXPECT_EQ(boxes.texts(), QStringList{msgDadosEmUsoPorOutroUsuario()});
            EXPECT_EQ(everyLockRow(), before);
        }
    }
    setParameterSaveLockWait(previousBound);
}

// ---- the tree and the grid ---------------------------------------------------------------------

inline QStringList treeLines(const LockTree &tree)
{
    QStringList lines;
    for (const LockTreeNode &node : tree.nodes())
        lines << (node.parentKey.isEmpty() ? QString() : node.branch >= 0 ? QStringLiteral("    ") : QStringLiteral("  "))
                     + node.text;
    return lines;
}

TEST_P(LocksOnDatabase, TreeListsDatesNewestFirstWithTheirBranches)
{
    // Branches on 2024-03-01 are inserted as 2, 1, 5 and listed as 01, 02, 05. The released row
    // still lists its date. The two fiscal types on one day give one date node.
    execAll({QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 2, '2024-03-01', 'N', 7, '2024-03-05', NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2024-03-01', 'S', 7, '2024-03-05', 8, '2024-03-06')"),
             QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 5, '2024-03-01', 'N', 7, '2024-03-05', NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2024-03-08', 'N', 7, '2024-03-09', NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2024-01-10', 'N', 7, '2024-01-11', NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_EXP_CTR VALUES (1, 5, '2024-03-04', 0, '2024-03-05', 7, 'N', NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_EXP_CTR VALUES (1, 5, '2024-03-04', 3, '2024-03-05', 7, 'N', NULL, NULL)")});
    struct Case {
        const char *name;
        int kind;
        QString group;
        QString start;
        QString end;
        QStringList lines;
    };
    const QList<Case> cases{
        {"InPeriod", 0, "GRUPO A", "01/03/2024", "31/03/2024", {"DATA", "  08/03/2024", "    01", "  01/03/2024", "    01", "    02", "    05"}},
        {"GroupNameInOtherCase", 0, "grupo a", "01/03/2024", "05/03/2024", {"DATA", "  01/03/2024", "    01", "    02", "    05"}},
        {"WithoutStartDateEveryDate", 0, "GRUPO A", "  /  /    ", "  /  /    ",
         {"DATA", "  08/03/2024", "    01", "  01/03/2024", "    01", "    02", "    05", "  10/01/2024", "    01"}},
        {"Apostrophe", 0, "D'AVILA", "08/03/2024", "08/03/2024", {"DATA", "  08/03/2024", "    01"}},
        {"FiscalEveryType", 1, "GRUPO A", "01/03/2024", "31/03/2024", {"DATA", "  04/03/2024", "    05"}},
        {"NoRowsRootAlone", 0, "GRUPO A", "01/02/2024", "29/02/2024", {"DATA"}},
        {"UnknownGroup", 0, "OUTRO", "01/03/2024", "31/03/2024", {"DATA"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LockTree tree;
        // This node must be gone after the load, so each load starts from an empty tree.
        tree.add({QStringLiteral("OLD"), QStringLiteral("OLD"), QString(), -1, QString()});
        CarregaArvoreExportacoes(tree, c.kind, c.group, c.start, c.end);
        EXPECT_EQ(treeLines(tree), c.lines);
    }
    // The keys are the tree's own, and a branch node carries its branch and date.
    LockTree tree;
    CarregaArvoreExportacoes(tree, 0, QStringLiteral("GRUPO A"), QStringLiteral("01/03/2024"), QStringLiteral("01/03/2024"));
    // A key joins root, group, date and two-digit branch with " -%- ". The tests look nodes up by
    // that exact text.
    const LockTreeNode *node = tree.find(QStringLiteral("DATA -%- GRUPO A -%- 01/03/2024 -%- 05"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parentKey, QStringLiteral("DATA -%- GRUPO A -%- 01/03/2024"));
    EXPECT_EQ(node->branch, 5);
    EXPECT_EQ(node->date, QStringLiteral("01/03/2024"));
    EXPECT_EQ(tree.find(QStringLiteral("DATA -%- GRUPO A -%- 01/03/2024"))->branch, -1);
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(LocksOnDatabase, SeparatorInTheGroupNameStillListsItsOwnRows)
{
    execAll({QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 2, '2024-03-01', 'N', 7, '2024-03-05', NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 5, '2024-03-02', 'N', 8, '2024-03-05', NULL, NULL)")});
    LockTree tree;
    // The group name holds the key separator itself. The branch node must still be found through
    // lockBranchKey and list its own row.
    const QString group = QStringLiteral("NORTE -%- SUL");
    CarregaArvoreExportacoes(tree, 0, group, QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    const LockTreeNode *node = tree.find(lockBranchKey(group, QStringLiteral("01/03/2024"), 2));
    ASSERT_NE(node, nullptr);
    FlexGridModel grid;
    // Measures text at 100 per character.
    grid.setFormatString(lockGridLayout(), [](const QString &s) { return int(s.size()) * 100; });
    CarregaDatasBloqueio(grid, 0, node->branch, group, node->date);
    // The header plus one row: branch 5's row falls on another date.
    ASSERT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("01/03/2024"));
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("02"));
}

TEST_P(LocksOnDatabase, GridShowsTheLockRowsOfOneBranchAndDate)
{
    // Closer 99 has no user row, and closer 0 is stored for branch 5. The fiscal type-3 row holds
    // NULLs after its key.
    execAll({QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2024-03-01', 'N', 7, '2024-03-05', NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 2, '2024-03-01', 'S', 99, '2024-03-05', 8, '2024-03-06')"),
             QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 5, '2024-03-01', 'N', 0, '2024-03-05', NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_EXP_CTR VALUES (1, 1, '2024-03-04', 0, '2024-03-05', 7, 'N', NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_EXP_CTR VALUES (1, 1, '2024-03-04', 3, NULL, NULL, NULL, NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_EXP_CTR VALUES (1, 2, '2024-03-04', 0, '2024-03-05', 7, 'S', 8, '2024-03-07')")});
    struct Case {
        const char *name;
        int kind;
        qint32 branch;
        QString group;
        QString date;
        QStringList lines;  // cells joined by "|", "*" after a bold cell
        QList<QColor> shades;
    };
    const QColor yellow = lockShadeYellow();
    // A closed row ('N') shows "Sim" in bold and a released one shows "Não". User 7's padded name
    // appears trimmed to "ANA MARIA DOS SANTOS". Closer 99 shows "Não definido" and closer 0 an
    // empty cell. With no row, one blank white line stays under the header.
    const QList<Case> cases{
        {"ClosedRowBoldOnYellow", 0, 1, "GRUPO A", "01/03/2024",
         {"01/03/2024|01|Sim*|ANA MARIA DOS SANTOS|05/03/2024||"}, {yellow}},
        {"ReleasedRowWithUnknownCloser", 0, 2, "GRUPO A", "01/03/2024",
         {"01/03/2024|02|Não|Não definido|05/03/2024|BRUNO|06/03/2024"}, {yellow}},
        {"CloserZeroEmpty", 0, 5, "D'AVILA", "01/03/2024", {"01/03/2024|05|Sim*||05/03/2024||"}, {yellow}},
        {"FiscalTwoTypesNeverReleased", 1, 1, "GRUPO A", "04/03/2024",
         {"04/03/2024|01|Sim*|ANA MARIA DOS SANTOS|05/03/2024||", "04/03/2024|01|Sim*||||"}, {yellow, yellow}},
        {"FiscalReleased", 1, 2, "GRUPO A", "04/03/2024",
         {"04/03/2024|02|Não|ANA MARIA DOS SANTOS|05/03/2024|BRUNO|07/03/2024"}, {yellow}},
        {"NoRowHeaderAndBlank", 0, 1, "GRUPO A", "02/03/2024", {"||||||"}, {QColor(255, 255, 255)}},
        {"OtherGroupBlank", 0, 1, "OUTRO", "01/03/2024", {"||||||"}, {QColor(255, 255, 255)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlexGridModel grid;
        grid.setFormatString(lockGridLayout(), [](const QString &s) { return int(s.size()) * 100; });
        // This row must not survive the load.
        grid.addItem(QStringLiteral("old\trow"));
        CarregaDatasBloqueio(grid, c.kind, c.branch, c.group, c.date);
        QStringList lines;
        QList<QColor> shades;
        for (int r = 1; r < grid.rows(); ++r) {
            QStringList cells;
            for (int col = 0; col < grid.cols(); ++col)
                cells << grid.textMatrix(r, col) + (grid.fontBold(r, col) ? QStringLiteral("*") : QString());
            lines << cells.join(QLatin1Char('|'));
            shades << grid.backColor(r, 6);
            // Column 0 and column 6 must share the row's shade.
            EXPECT_EQ(grid.backColor(r, 0), grid.backColor(r, 6));
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(shades, c.shades);
    }
}

// ---- the page and the panel through their controls ----------------------------------------------

inline int entryIndex(const ListBox &list, const QString &text)
{
    // Returns -1 when no entry has that text.
    for (int i = 0; i < list.listCount(); ++i)
        if (list.entryText(i) == text)
            return i;
    return -1;
}

// A user's click on the entry, on its text or its check box.
inline void clickEntry(ListBox &list, int index, ListSpot spot = ListSpot::Text)
{
    clickListItem(&list, index, spot);
}

TEST_P(LocksOnDatabase, PageListsTheGroupsDatesAndRows)
{
    // User 7 is linked to groups 1 and 2 only, and the update sets STS_GRP_ECON to 0 on every
    // group. The list then holds two groups, without group 3.
    execAll({QStringLiteral("INSERT INTO GLB_USU_PRC_GRP_ECON VALUES (7, 1)"),
             QStringLiteral("INSERT INTO GLB_USU_PRC_GRP_ECON VALUES (7, 2)"),
             QStringLiteral("UPDATE PRC_GRP_ECON SET STS_GRP_ECON = 0"),
             QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 2, '2024-03-01', 'N', 7, '2024-03-05', NULL, NULL)"),
             QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 5, '2024-03-08', 'S', 7, '2024-03-09', 8, '2024-03-10')")});
    ExportLocksPage page;
    page.reset();
    page.loadGroups();
    EXPECT_EQ(page.CboTipoBlqConta->count(), 2);
    EXPECT_EQ(page.CboTipoBlqConta->itemText(0), QStringLiteral("0 - Movimento contábil"));
    EXPECT_EQ(page.tipoBloqueioAnterior(), 0);
    EXPECT_EQ(page.PFDataControle->CboTipoBloqueio->currentText(), QStringLiteral("0 - Movimento contábil"));
    EXPECT_FALSE(page.PFDataControle->isVisible());
    ASSERT_EQ(page.LST_GRP_ECO->listCount(), 2);
    EXPECT_EQ(page.trvParametroCont->topLevelItemCount(), 0);

    // A period the date check refuses changes nothing; a valid one builds the tree.
    const int group = entryIndex(*page.LST_GRP_ECO, QStringLiteral("GRUPO A"));
    ASSERT_GE(group, 0);
    page.MSK_DT_INI->setText(QStringLiteral("01/03/2024"));
    // 31/02 is no date, so clicking the group must leave the tree empty.
    page.MSK_DT_FIM->setText(QStringLiteral("31/02/2024"));
    clickEntry(*page.LST_GRP_ECO, group);
    EXPECT_EQ(page.trvParametroCont->topLevelItemCount(), 0);
    page.MSK_DT_FIM->setText(QStringLiteral("31/03/2024"));
    clickEntry(*page.LST_GRP_ECO, group);
    ASSERT_EQ(page.trvParametroCont->topLevelItemCount(), 1);
    QTreeWidgetItem *root = page.trvParametroCont->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("08/03/2024"));
    EXPECT_EQ(root->child(1)->child(0)->text(0), QStringLiteral("02"));

    // The root and a date node do nothing; a branch node lists its rows.
    FlexGridModel &grid = *page.flxDatasBloqueio->grid();
    clickTreeItem(page.trvParametroCont, root);
    clickTreeItem(page.trvParametroCont, root->child(0));
    // Clicks on the root or a date node leave the single blank row.
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.textMatrix(1, 0), QString());
    // Branch 5's row on 08/03 is released, so it shows "Não" and releaser 8, BRUNO.
    clickTreeItem(page.trvParametroCont, page.nodeOf(QStringLiteral("DATA -%- GRUPO A -%- 08/03/2024 -%- 05")));
    EXPECT_EQ(grid.textMatrix(1, 2), QStringLiteral("Não"));
    EXPECT_EQ(grid.textMatrix(1, 5), QStringLiteral("BRUNO"));

    // The same kind again does nothing; the other kind empties the tree and the grid.
    chooseComboItem(page.CboTipoBlqConta, 0);
    EXPECT_EQ(page.trvParametroCont->topLevelItemCount(), 1);
    chooseComboItem(page.CboTipoBlqConta, 1);
    EXPECT_EQ(page.trvParametroCont->topLevelItemCount(), 0);
    EXPECT_EQ(grid.textMatrix(1, 2), QString());
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(LocksOnDatabase, PanelOpensChoosesBranchesAndRuns)
{
    // GLB_USU_FILIAL links user 7 to branches 1 and 2. The panel's branch list below holds two
    // entries, not the group's three.
    execAll({QStringLiteral("INSERT INTO GLB_USU_PRC_GRP_ECON VALUES (7, 1)"),
             QStringLiteral("INSERT INTO GLB_USU_PRC_GRP_ECON VALUES (7, 2)"),
             QStringLiteral("UPDATE PRC_GRP_ECON SET STS_GRP_ECON = 0"),
             QStringLiteral("INSERT INTO GLB_USU_FILIAL VALUES (1, 1, 7)"),
             QStringLiteral("INSERT INTO GLB_USU_FILIAL VALUES (1, 2, 7)")});
    ExportLocksPage page;
    page.show();
    page.reset();
    page.loadGroups();
    LockPanel &panel = *page.PFDataControle;
    panel.resize(panel.sizeHint()); // the parameters window sizes the panel it takes over

    // The release button opens the panel in release mode, hides the block button and locks the
    // page's group list.
    clickButton(page.Cmd_Eft_Desb);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.keepsOnTop());
    EXPECT_EQ(panel.CMD_EFETUAR_BLOQUEIO->text(), QStringLiteral("E&fetuar desbloqueio"));
    EXPECT_EQ(panel.Label7->text(), QStringLiteral("Data inicial p/ desbloqueio"));
    EXPECT_EQ(panel.Label31->text(), QStringLiteral("Data final p/ desbloqueio"));
    EXPECT_FALSE(page.Cmd_Eft_Bloq->isVisible());
    EXPECT_FALSE(page.LST_GRP_ECO->isEnabled());

    // One group at a time; its branches listed unticked; "Marcar Todas" ticks them all.
    const int first = entryIndex(*panel.LST_GRP_ECO_BLQ, QStringLiteral("GRUPO A"));
    const int second = entryIndex(*panel.LST_GRP_ECO_BLQ, QStringLiteral("D'AVILA"));
    // Ticking a second group unselects the first and clears "Marcar Todas". The branches are then
    // listed unticked.
    clickEntry(*panel.LST_GRP_ECO_BLQ, second);
    setCheckedByClick(panel.CHK_TODAS, true);
    clickEntry(*panel.LST_GRP_ECO_BLQ, first, ListSpot::CheckBox);
    EXPECT_TRUE(panel.LST_GRP_ECO_BLQ->selected(first));
    EXPECT_FALSE(panel.LST_GRP_ECO_BLQ->selected(second));
    EXPECT_FALSE(panel.CHK_TODAS->isChecked());
    ASSERT_EQ(panel.LST_FILIAIS_BLOQ->listCount(), 2);
    EXPECT_FALSE(panel.LST_FILIAIS_BLOQ->selected(0));
    setCheckedByClick(panel.CHK_TODAS, true);
    EXPECT_TRUE(panel.LST_FILIAIS_BLOQ->selected(0) && panel.LST_FILIAIS_BLOQ->selected(1));
    // Unticking the only group keeps the branch list.
    clickEntry(*panel.LST_GRP_ECO_BLQ, first, ListSpot::CheckBox);
    ASSERT_FALSE(panel.LST_GRP_ECO_BLQ->selected(first));
    EXPECT_EQ(panel.LST_FILIAIS_BLOQ->listCount(), 2);

    // Closing and opening in block mode resets the panel.
    clickButton(panel.Image1);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(page.Cmd_Eft_Bloq->isVisible());
    EXPECT_TRUE(page.LST_GRP_ECO->isEnabled());
    clickButton(page.Cmd_Eft_Bloq);
    EXPECT_EQ(panel.CMD_EFETUAR_BLOQUEIO->text(), QStringLiteral("E&fetuar bloqueio"));
    EXPECT_EQ(panel.LST_FILIAIS_BLOQ->listCount(), 0);
    EXPECT_EQ(MontaListaSelecionados(*panel.LST_GRP_ECO_BLQ), QString());

    // A run: the panel keeps its look but takes no click, and the window may not close until it
    // ends.
    clickEntry(*panel.LST_GRP_ECO_BLQ, first);
    setCheckedByClick(panel.CHK_TODAS, true);
    panel.MSK_DATA_BLOQ_INI->setText(QStringLiteral("01/03/2024"));
    panel.MSK_DATA_BLOQ_FIM->setText(QStringLiteral("02/03/2024"));
    QList<bool> during;
    // The timer fires during the run's event turns. It records that the panel is still enabled
    // while the window may not close, and its second click must do nothing.
    QTimer::singleShot(0, &page, [&] {
        during << panel.isEnabled() << page.mayClose();
        clickButton(panel.CMD_EFETUAR_BLOQUEIO);
    });
    clickButton(panel.CMD_EFETUAR_BLOQUEIO);
    EXPECT_EQ(during, (QList<bool>{true, false}));
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_TRUE(page.mayClose());
    // Two ticked branches over two days give four rows, all 'N'. Afterwards the label is empty and
    // the bar is back at 0.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_FILIAL, DT_EXPORT, LIBERADO FROM CTB_CONTROLE_EXPORTACAO ORDER BY 1, 2")),
              QStringLiteral("1|2024-03-01|N;1|2024-03-02|N;2|2024-03-01|N;2|2024-03-02|N"));
    EXPECT_EQ(boxes.texts(), QStringList{msgBloqueioEfetuado()});
    EXPECT_EQ(panel.LblFiial->text(), QString());
    EXPECT_EQ(panel.ProgressBar1->value(), 0);
}

} // namespace locktest
