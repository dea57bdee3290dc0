// The export lock on PostgreSQL while another clerk works on the same rows: a row the other
// session commits while this one waits is closed again, a transaction the other keeps open is
// waited for a bounded time and then nothing is locked, and a link lost in the middle locks no
// branch. Each case shows what the user is told, what the table holds after, and that the next
// run locks every branch.
#include "common/connection.h"
#include "common/globals.h"
#include "database_fixture.h"
#include "db_test_support.h"
#include "export/export_lock.h"
#include "other_session.h"
#include "platform/core/message_box.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>

namespace {

// A data source of the test server whose sessions start in this process's schema, so that a
// connection the program opens anew after a lost link works on the test's rows.
QString dataSourceInOwnSchema()
{
    PostgresTestServer::registerDataSource();
    const QString name = QStringLiteral("QuendralLockOwnSchema");
    static bool registered = false;
    if (!registered) {
        QFile file(qEnvironmentVariable("ODBCINI"));
        if (file.open(QIODevice::Append)) {
            file.write(QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\n"
                                      "Username=%5\nPassword=%6\nProtocol=7.4-2\nUseServerSidePrepare=1\n"
                                      "UseDeclareFetch=1\nFetch=4096\nBoolsAsChar=0\nTextAsLongVarchar=1\n"
                                      "UnknownsAsLongVarchar=0\nConnSettings=SET search_path TO %7,public\n\n")
                           .arg(name, PostgresTestServer::host())
                           .arg(PostgresTestServer::port())
                           .arg(PostgresTestServer::database(), PostgresTestServer::user(),
                                PostgresTestServer::password(), dbtest::postgresSchema())
                           .toUtf8());
            registered = true;
        }
    }
    return name;
}

const QStringList kBranches{"1", "2", "3", "4", "5"};
const QString kEnd = QStringLiteral("31/03/2026");

class ExportLockTwoClerks : public SuiteDatabaseFixture {
protected:
    void SetUp() override
    {
        SuiteDatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        connectSuite(QString(), dataSourceInOwnSchema());
        ASSERT_FALSE(HasFatalFailure());
        enterOwnSchema();
        createSuiteSchemaHere();
        ASSERT_FALSE(HasFatalFailure());
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 7;
        mPreviousWait = setExportLockWait({1500});
        boxes.clear();
    }

    void TearDown() override
    {
        setExportLockWait(mPreviousWait);
        SuiteDatabaseFixture::TearDown();
    }

    OtherSession::Plan otherClerk(const QStringList &statements) const
    {
        OtherSession::Plan plan;
        plan.target = dbtest::postgresTarget();
        plan.searchPath = dbtest::postgresSchema();
        plan.statements = statements;
        return plan;
    }

    // The lock rows as a session of its own sees them.
    static QString locks()
    {
        DbConnection check;
        check.open(dbtest::postgresTarget());
        dbtest::useOwnSchema(check);
        Recordset rs = check.openRecordset(QStringLiteral(
            "SELECT CD_FILIAL, LIBERADO, CD_USU_FECHAMENTO, DT_FECHAMENTO FROM CTB_CONTROLE_EXPORTACAO"
            " WHERE CD_EMP = 1 AND DT_EXPORT = '2026-03-31' ORDER BY CD_FILIAL"));
        return dbtest::rows(rs);
    }

    static QString closedByUs(const QStringList &branches)
    {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QStringList rows;
        for (const QString &branch : branches)
            rows << QStringLiteral("%1|N|7|%2").arg(branch, today);
        return rows.join(QLatin1Char(';'));
    }

    // The next run writes every branch and says nothing.
    void nextRunLocksEveryBranch()
    {
        boxes.clear();
        EXPECT_TRUE(bloqueiaMovimentoExportado(kBranches, kEnd));
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
        EXPECT_EQ(locks(), closedByUs(kBranches));
    }

private:
    ExportLockWait mPreviousWait;
};

// The other clerk's row of branch 3 is committed after this run looked for it: the insert that
// waited for it meets the key and closes that row again, and every branch ends locked by us.
TEST_P(ExportLockTwoClerks, ARowCommittedWhileTheInsertWaitsIsClosedAgain)
{
    setExportLockWait({20000});
    OtherSession::Plan plan = otherClerk({QStringLiteral(
        "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO, CD_USU_FECHAMENTO,"
        " DT_FECHAMENTO, CD_USU_LIBERACAO) VALUES (1, 3, '2026-03-31', 'S', 9, '2026-01-02', 9)")});
    plan.endWhenWaiting = backendPid(*gConexao);
    OtherSession other(plan);
    ASSERT_TRUE(other.waitUntilHeld()) << qPrintable(other.error());

    EXPECT_TRUE(bloqueiaMovimentoExportado(kBranches, kEnd));
    other.finish();
    EXPECT_TRUE(other.error().isEmpty()) << qPrintable(other.error());
    EXPECT_TRUE(other.sawWaiting());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(errorDialogs.isEmpty());
    EXPECT_EQ(locks(), closedByUs(kBranches));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_USU_LIBERACAO FROM CTB_CONTROLE_EXPORTACAO WHERE CD_FILIAL = 3")),
              QStringLiteral("9"));
}

// The other clerk keeps branch 4's row in an open transaction: the run waits a bounded time (not
// the statements' time-out), the windows paint meanwhile, then nothing of this export is locked
// and the user is told that the file stands and its period is open.
TEST_P(ExportLockTwoClerks, ARowHeldByAnOpenTransactionIsWaitedForABoundedTime)
{
    exec(QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO)"
                        " VALUES (1, 4, '2026-03-31', 'S')"));
    OtherSession::Plan plan = otherClerk({QStringLiteral(
        "UPDATE CTB_CONTROLE_EXPORTACAO SET LIBERADO = 'N', CD_USU_FECHAMENTO = 9 WHERE CD_FILIAL = 4")});
    plan.commit = false;
    OtherSession other(plan);
    ASSERT_TRUE(other.waitUntilHeld()) << qPrintable(other.error());

    bool painted = false;
    QTimer::singleShot(0, [&painted] { painted = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(bloqueiaMovimentoExportado(kBranches, kEnd));
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 1500);
    EXPECT_LT(waited, 10000);
    EXPECT_TRUE(painted);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, msgMovimentoNaoBloqueado(msgBloqueioEmUso()));
    EXPECT_EQ(boxes.shown().first().icon, MessageBoxIcon::Warning);
    EXPECT_TRUE(errorDialogs.isEmpty());
    EXPECT_FALSE(gConexao->inTransaction());

    other.release();
    other.finish();
    EXPECT_TRUE(other.error().isEmpty()) << qPrintable(other.error());
    EXPECT_EQ(locks(), QStringLiteral("4|S|NULL|NULL"));
    nextRunLocksEveryBranch();
}

// The server ends the program's session as it writes the third branch: the first two are not
// left locked, the user is told, and the next run (on a connection opened anew) locks them all.
TEST_P(ExportLockTwoClerks, ALinkLostAtTheThirdBranchLocksNoBranch)
{
    QSqlQuery query(gConexao->database());
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE FUNCTION end_link() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                          " IF NEW.cd_filial = 3 THEN PERFORM pg_terminate_backend(pg_backend_pid());"
                                          " END IF; RETURN NEW; END $$")));
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER end_link BEFORE INSERT ON CTB_CONTROLE_EXPORTACAO"
                                          " FOR EACH ROW EXECUTE FUNCTION end_link()")));

    EXPECT_FALSE(bloqueiaMovimentoExportado(kBranches, kEnd));
    EXPECT_EQ(boxes.texts(), QStringList{msgMovimentoNaoBloqueado(msgConexaoPerdidaBloqueio())});
    EXPECT_EQ(locks(), QString());

    {
        DbConnection other;
        other.open(dbtest::postgresTarget());
        dbtest::useOwnSchema(other);
        other.execute(QStringLiteral("DROP TRIGGER end_link ON CTB_CONTROLE_EXPORTACAO"));
    }
    nextRunLocksEveryBranch();
}

INSTANTIATE_TEST_SUITE_P(Postgres, ExportLockTwoClerks, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
