// The server ends the program's session (pg_terminate_backend from a second connection): the
// statement that meets the loss fails, whatever road it takes, and the next one runs on a
// connection the connection routine opened again. Inside a transaction the loss reaches the
// transaction's owner, and nothing of the transaction is written.
#include "../suite_database_fixture.h"
#include "common/sql_routines.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class LostLinkOnDatabase : public SuiteDatabaseTest {
protected:
    void SetUp() override
    {
        SuiteDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("CREATE TABLE T (A INT PRIMARY KEY, B VARCHAR(20))"));
        errorDialogs.clear();
    }

    QString backend() { return rowsOf(QStringLiteral("SELECT pg_backend_pid()")); }
    // The table as a connection of its own sees it.
    QString committedRows()
    {
        DbConnection other;
        other.open(dbtest::postgresTarget());
        dbtest::useOwnSchema(other);
        Recordset rs = other.openRecordset(QStringLiteral("SELECT A, B FROM T ORDER BY A"));
        return dbtest::rows(rs);
    }
};

struct Road {
    const char *name;
    // Writes row (a, 'x') to T through one road of the program.
    std::function<void(int a)> write;
};

const Road kRoads[] = {
    {"IncluiRegistro",
     [](int a) {
         IncluiRegistro(QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")},
                        {QString::number(a), QStringLiteral("'x'")}, true, false, QString());
     }},
    {"IncluiRegistroReadyMade",
     [](int a) {
         IncluiRegistro(QString(), {}, {}, true, false, QStringLiteral("INSERT INTO T VALUES (%1, 'x')").arg(a));
     }},
    {"AlteraRegistroAfterAnInsert",
     [](int a) {
         gConexao->execute(QStringLiteral("INSERT INTO T VALUES (%1, 'y')").arg(a));
         qint32 changed = 0;
         AlteraRegistro(QStringLiteral("T"), {QStringLiteral("B")}, {QStringLiteral("'x'")},
                        QStringLiteral("A = %1").arg(a), changed, false, true);
     }},
    {"ExcluiRegistroThenInsert",
     [](int a) {
         qint16 kept = 0;
         ExcluiRegistro(QStringLiteral("T"), QStringLiteral("A = %1").arg(a), kept, false);
         gConexao->execute(QStringLiteral("INSERT INTO T VALUES (%1, 'x')").arg(a));
     }},
    {"StatementOnTheConnection",
     [](int a) { gConexao->execute(QStringLiteral("INSERT INTO T VALUES (%1, 'x')").arg(a)); }},
    {"TransactionOnTheConnection",
     [](int a) {
         gConexao->beginTrans();
         gConexao->execute(QStringLiteral("INSERT INTO T VALUES (%1, 'x')").arg(a));
         gConexao->commitTrans();
     }},
};

class LostLinkRoads : public LostLinkOnDatabase {};

TEST_P(LostLinkRoads, TheFirstStatementFailsAndTheNextRunsOnAReopenedConnection)
{
    QStringList written;
    int key = 0;
    for (const Road &road : kRoads) {
        SCOPED_TRACE(road.name);
        const QString before = backend();
        dropLink();
        EXPECT_EQ(errorNumberOf([&] { road.write(++key); }), RunTimeErrorNumber::Fail);
        EXPECT_FALSE(gConexao->isOpen());
        if (gConexao->inTransaction())
            gConexao->rollbackTrans();  // as the caller's error road does

        EXPECT_EQ(errorNumberOf([&] { road.write(++key); }), 0);
        EXPECT_TRUE(gConexao->isOpen());
        EXPECT_NE(backend(), before);
        written << QStringLiteral("%1|x").arg(key);
    }
    EXPECT_EQ(committedRows(), written.join(QLatin1Char(';')));
    EXPECT_TRUE(errorDialogs.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Postgres, LostLinkRoads, ::testing::Values(TestBackend::Postgres), testBackendName);

// The connection routine's own reads after it opened the connection again (the company's access
// settings) are this session's reads, even when the statement that reopens it runs inside a
// window's bulk reads; the bulk reads go on afterwards.
class LostLinkInBulkReads : public LostLinkOnDatabase {};

TEST_P(LostLinkInBulkReads, TheReopenReadsOnTheReopenedSession)
{
    exec(QStringLiteral("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                        "(1, 'ACESSO_USUARIO_BANCO_DE_DADOS', 'quendral'), (1, 'ACESSO_SERVIDOR_BANCO_DE_DADOS', '127.0.0.1')"));
    const QString settings = QStringLiteral("SELECT CD_CHAVE FROM PRC_EMP_CONFIG");
    const Road reopening[] = {kRoads[0], kRoads[4]}; // a routine, a statement on the connection
    int key = 0;
    for (const Road &road : reopening) {
        SCOPED_TRACE(road.name);
        dropLink();
        const BulkReads bulk(gConexao.get());
        EXPECT_EQ(errorNumberOf([&] { road.write(++key); }), RunTimeErrorNumber::Fail);
        const qint64 before = gConexao->rowsReadByCopy();
        EXPECT_EQ(errorNumberOf([&] { road.write(++key); }), 0);
        EXPECT_TRUE(gConexao->isOpen());
        EXPECT_EQ(gConexao->rowsReadByCopy(), before);
        EXPECT_TRUE(gConexao->bulkReads());
        EXPECT_EQ(gConexao->openRecordset(settings).recordCount(), 2);
        EXPECT_EQ(gConexao->rowsReadByCopy() - before, 2);
    }
    EXPECT_TRUE(errorDialogs.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Postgres, LostLinkInBulkReads, ::testing::Values(TestBackend::Postgres), testBackendName);

class LostLinkInTransaction : public LostLinkOnDatabase {};

TEST_P(LostLinkInTransaction, ReachesTheOwnerAndLeavesNothingOfTheTransaction)
{
    gConexao->beginTrans();
    IncluiRegistro(QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("1"), QStringLiteral("'x'")},
                   true, false, QString());
    dropLink();
    auto insert = [](int a) {
        return errorNumberOf([a] {
            IncluiRegistro(QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")},
                           {QString::number(a), QStringLiteral("'x'")}, true, false, QString());
        });
    };
    EXPECT_EQ(insert(2), RunTimeErrorNumber::Fail);
    // Not reopened behind the owner's back: a write now would land outside the transaction.
    EXPECT_FALSE(ConectaBanco(*gConexao));
    EXPECT_EQ(insert(3), RunTimeErrorNumber::Fail);
    EXPECT_TRUE(gConexao->inTransaction());
    // The owner ends it: nothing is left to undo and no error is raised.
    EXPECT_NO_THROW(gConexao->rollbackTrans());
    EXPECT_EQ(insert(4), 0);
    EXPECT_EQ(committedRows(), QStringLiteral("4|x"));
}

TEST_P(LostLinkInTransaction, ACommitAfterTheLossReportsItAndTheNextTransactionStartsClean)
{
    gConexao->beginTrans();
    gConexao->execute(QStringLiteral("INSERT INTO T VALUES (1, 'x')"));
    dropLink();
    EXPECT_EQ(errorNumberOf([] { gConexao->execute(QStringLiteral("INSERT INTO T VALUES (2, 'x')")); }),
              RunTimeErrorNumber::Fail);
    EXPECT_EQ(errorNumberOf([] { gConexao->commitTrans(); }), RunTimeErrorNumber::Fail);
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(errorNumberOf([] {
                  gConexao->beginTrans();
                  gConexao->execute(QStringLiteral("INSERT INTO T VALUES (3, 'x')"));
                  gConexao->commitTrans();
              }),
              0);
    EXPECT_EQ(committedRows(), QStringLiteral("3|x"));
}

INSTANTIATE_TEST_SUITE_P(Postgres, LostLinkInTransaction, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
