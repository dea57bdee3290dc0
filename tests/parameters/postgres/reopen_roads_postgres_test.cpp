// The server stops answering (a relay of the test's own between the program and the server is
// cut), so that the connection's reopen fails and leaves it closed; once the server answers again,
// the next statement opens it, whatever road it takes: the statements the routines run directly on
// the connection (the generation's call, cash accounts, natures, the copy between branches, the
// temporary search, the lists, the date literals) and the export lock.
#include "../parameters_fixture.h"
#include "common/date_literals.h"
#include "common/lists.h"
#include "export/export_lock.h"
#include "export/generation_statements.h"
#include "export/search_statement.h"
#include "export/temporary_search.h"
#include "parameters/cash_accounts.h"
#include "parameters/nature_accounts.h"
#include "platform/ui/array_grid.h"
#include "tcp_relay.h"

#include <functional>
#include <memory>

namespace {

class ReopenAfterAFailedReopen : public SuiteDatabaseTest {
protected:
    void SetUp() override
    {
        SuiteDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        execAll({QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, STS_FILIAL) VALUES (1, 1, 'LOJA CENTRO', 0)"),
                 QStringLiteral("INSERT INTO GLB_MOV_OP (CD_MOV_OP, DS_MOV_OP, STS_MOV) VALUES (13, 'Compra', 0)")});
        relay = std::make_unique<TcpRelay>(PostgresTestServer::host(), PostgresTestServer::port());
        ASSERT_TRUE(reconnectThroughRelay(*relay, dbtest::postgresSchema() + QStringLiteral(",public")));
        errorDialogs.clear();
    }

    void TearDown() override
    {
        if (relay)
            relay->restore();
        SuiteDatabaseTest::TearDown();
        relay.reset();
    }

    // The server goes away under the open connection: the statement that meets it marks the link
    // lost, and the next one's reopen fails (its error dialog answered "cancel"), which leaves the
    // connection closed.
    void serverDown()
    {
        relay->cut();
        for (int i = 0; i < 2; ++i) {
            try {
                gConexao->execute(QStringLiteral("SELECT 1"));
                ADD_FAILURE() << "a statement ran with the server away";
            } catch (const RunTimeError &error) {
                EXPECT_EQ(error.number(), RunTimeErrorNumber::Fail);
            }
        }
        EXPECT_FALSE(gConexao->isOpen());
        EXPECT_EQ(errorDialogs.size(), 1) << "the failed reopen goes the connection routine's error road";
        errorDialogs.clear();
    }

    std::unique_ptr<TcpRelay> relay;
};

struct Road {
    const char *name;
    std::function<void()> run; // raises, or fails the test, when the road did not run
};

const Road kRoads[] = {
    {"GenerationCall",
     [] {
         const GenerationRun run = runGenerationCall(
             gConexao.get(), buildGenerationCall(1, {1}, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026")));
         EXPECT_TRUE(run.ran) << qPrintable(run.failure);
     }},
    {"CashAccountsExpenses",
     [] {
         GridArray items;
         CarregaDespesasCaixa(items, QStringLiteral("1"));
     }},
    {"NatureSave",
     [] {
         NaturePage page;
         page.description = QStringLiteral("compra");
         page.debitReduced = QStringLiteral("4102");
         page.debitItem = QStringLiteral("13");
         EXPECT_EQ(GravaContasNaturezaMov(page, 13, 0, 0), -1);
     }},
    {"CopyBetweenBranches", [] { EXPECT_TRUE(ReplicaContasFiliais(7, {QStringLiteral("3")}, 6)); }},
    {"TemporarySearch",
     [] {
         SearchSelection selection;
         selection.filiais = {1};
         selection.movimentos = {1};
         selection.dataInicialLiteral = QStringLiteral("'2026-03-01'");
         selection.dataFinalLiteral = QStringLiteral("'2026-03-31'");
         Recordset rs;
         preencheTabelaMov(rs, selection, QString());
     }},
    {"UserNameOfTheLists", [] { EXPECT_EQ(BuscaNomeUsuario(404), QStringLiteral("Não definido")); }},
    {"ServerDateLiteral", [] { EXPECT_FALSE(FormataDataSQL().isEmpty()); }},
    {"ExportLock", [] { GravarBloqueioMovimento({QStringLiteral("1")}, QStringLiteral("31/03/2026")); }},
};

TEST_P(ReopenAfterAFailedReopen, TheNextStatementOfEveryRoadOpensTheConnectionOnceTheServerAnswers)
{
    for (const Road &road : kRoads) {
        SCOPED_TRACE(road.name);
        serverDown();
        relay->restore();
        const int sessions = relay->accepted();
        EXPECT_NO_THROW(road.run());
        EXPECT_TRUE(gConexao->isOpen());
        EXPECT_EQ(relay->accepted(), sessions + 1);
        EXPECT_TRUE(errorDialogs.isEmpty()) << qPrintable(errorDialogs.isEmpty() ? QString() : errorDialogs.first().details);
        errorDialogs.clear();
    }
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_FILIAL, LIBERADO FROM CTB_CONTROLE_EXPORTACAO")), QStringLiteral("1|N"));
}

// Inside a transaction a failed reopen is not tried again behind the owner's back: the statements
// of the transaction fail until its owner ends it.
TEST_P(ReopenAfterAFailedReopen, AStatementOfALostTransactionDoesNotReopen)
{
    gConexao->beginTrans();
    gConexao->execute(QStringLiteral("INSERT INTO GLB_MOV_OP (CD_MOV_OP, DS_MOV_OP, STS_MOV) VALUES (14, 'Venda', 0)"));
    relay->cut();
    relay->restore();
    const int sessions = relay->accepted();
    EXPECT_THROW(gConexao->execute(QStringLiteral("SELECT 1")), RunTimeError);
    EXPECT_THROW(gConexao->execute(QStringLiteral("SELECT 1")), RunTimeError);
    EXPECT_EQ(relay->accepted(), sessions);
    EXPECT_NO_THROW(gConexao->rollbackTrans());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM GLB_MOV_OP")), QStringLiteral("1"));
    EXPECT_EQ(relay->accepted(), sessions + 1);
}

INSTANTIATE_TEST_SUITE_P(Postgres, ReopenAfterAFailedReopen, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
