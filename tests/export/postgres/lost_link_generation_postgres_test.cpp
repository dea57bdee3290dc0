// "Gerar" after the server ended the window's session, on the PostgreSQL demo suite; and a
// generation that the end of the session cut off in the middle.
#include "lost_link_generation_cases.h"
#include "platform/db/provider.h"

INSTANTIATE_TEST_SUITE_P(Postgres, GenerationLostLink, ::testing::Values(TestBackend::Postgres), testBackendName);

namespace {

class GenerationCutOff : public GenerationLostLink {};

// The session ends while the procedure writes its first row: the call fails as the procedure's
// own errors do, the period keeps what it held, and the next press of "Gerar" generates it.
TEST_P(GenerationCutOff, TheNextPressGeneratesAndNothingHalfWrittenRemains)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    clickButton(w->CMD_GERAR);
    const qint64 generated = rowsOfMarch();
    ASSERT_GT(generated, 0);
    exec(QStringLiteral("UPDATE CTB_EXP_MOV SET NM_PROJETO = 'ANTES'"));
    {
        // Straight to the driver: the connection would split the body at its ";".
        QSqlQuery query(gConexao->database());
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE FUNCTION end_link() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                              " PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$")));
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER end_link BEFORE INSERT ON CTB_EXP_MOV"
                                              " FOR EACH ROW EXECUTE FUNCTION end_link()")));
    }
    boxes.clear();
    clickButton(w->CMD_GERAR);
    ASSERT_EQ(boxes.shown().size(), 1);
    // The driver's English ("terminating connection ...") only under the details; the box says
    // the link to the server was lost.
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Não foi possível gerar o movimento contábil.\r\n\r\n")
                                         + msgConexaoServidorPerdida());
    EXPECT_FALSE(boxes.shown()[0].details.isEmpty());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->LstMovimento->listCount(), 0);

    // The trigger goes (the next statement opens the session again), and nothing of the cut-off
    // run is there: the period holds what it held.
    exec(QStringLiteral("DROP TRIGGER end_link ON CTB_EXP_MOV"));
    exec(QStringLiteral("DROP FUNCTION end_link()"));
    EXPECT_EQ(rowsOfMarch(), generated);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NM_PROJETO <> 'ANTES'")), 0);

    boxes.clear();
    clickButton(w->CMD_GERAR);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_GT(w->LstMovimento->listCount(), 0);
    EXPECT_EQ(rowsOfMarch(), generated);
    // Every row of the generated branches is this run's (stamped by it).
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE NM_PROJETO = 'ANTES'"
                                    " AND DT_MOV BETWEEN '2026-03-01' AND '2026-03-31' AND CD_FILIAL_EXPORT IN (%1)")
                         .arg(branchList(ticked(w->LST_FILIAL)))),
              0);
}

INSTANTIATE_TEST_SUITE_P(Postgres, GenerationCutOff, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
