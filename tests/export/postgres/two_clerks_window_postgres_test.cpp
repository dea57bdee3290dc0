// Two clerks on the same group and period, in the export window on PostgreSQL. Pressing "Gerar"
// while the other clerk's generation runs: it waits for that one to commit and then generates the
// period again; the user sees the kinds of the period and no message, the work table holds each
// side of each entry once, and the next "Gerar" works. Exporting while the other clerk's lock run
// holds the period: the file is written, the wait is bounded, nothing is locked, the user is told
// so and the window takes clicks again; the next export locks.
#include "db_test_support.h"
#include "export/export_lock.h"
#include "export/zembravel_writer.h"
#include "export_window_fixture.h"
#include "other_session.h"
#include "platform/system/paths.h"

#include <QCheckBox>
#include <QFile>
#include <QTest>

namespace {

class TwoClerksOnTheWindow : public ExportWindowOnDatabase {
protected:
    OtherSession::Plan otherClerk(const QStringList &statements)
    {
        OtherSession::Plan plan;
        plan.target = dbtest::postgresTarget();
        plan.searchPath = exporttest::postgresSchema();
        plan.statements = statements;
        return plan;
    }

    static QString periodRows(const QString &what)
    {
        return QStringLiteral("SELECT %1 FROM CTB_EXP_MOV WHERE CD_EMP = 1 AND CD_FILIAL IN (1, 2)"
                              " AND DT_MOV BETWEEN '2026-03-01' AND '2026-03-31'")
            .arg(what);
    }
};

TEST_P(TwoClerksOnTheWindow, TheSecondGenerationWaitsAndGeneratesAgain)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    chooseGroup(w, QStringLiteral("GRUPO SUL"));
    tickBranches(w, {1, 2});
    setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));

    // The other clerk's generation of the same branches and period, not yet committed.
    OtherSession::Plan plan = otherClerk({QStringLiteral(
        "CALL P_EXP_CTB_EXP_MOV_PROC_ALL(1, '1,2', DATE '2026-03-01', DATE '2026-03-31')")});
    plan.endWhenWaiting = scalar(QStringLiteral("SELECT pg_backend_pid()"));
    OtherSession other(plan);
    ASSERT_TRUE(other.waitUntilHeld()) << qPrintable(other.error());

    boxes.clear();
    QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
    other.finish();
    EXPECT_TRUE(other.error().isEmpty()) << qPrintable(other.error());
    EXPECT_TRUE(other.sawWaiting());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_GT(w->LstMovimento->listCount(), 0);

    // One row per side of each entry, as one generation writes them.
    const qint64 rows = scalar(periodRows(QStringLiteral("COUNT(*)")));
    EXPECT_GT(rows, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) AS sides")
                           .arg(periodRows(QStringLiteral("DISTINCT CD_LANC, TP_TRANSA")))),
              rows);

    // The next "Gerar", alone, writes the same rows.
    QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_EQ(scalar(periodRows(QStringLiteral("COUNT(*)"))), rows);
}

TEST_P(TwoClerksOnTheWindow, AnExportWhileTheOtherHoldsThePeriodWritesTheFileAndSaysItIsNotLocked)
{
    const ExportLockWait previousWait = setExportLockWait({1500});
    exec(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT >= '2026-03-31'"));
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    chooseGroup(w, QStringLiteral("GRUPO SUL"));
    tickBranches(w, {1, 2});
    setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
    w->ChkTodosMovimentos->setChecked(true);
    QTest::mouseClick(w->CmdRealizarPesquisa, Qt::LeftButton);
    w->CHK_LAYOUT_SIMPL->setChecked(false);
    w->CHK_MSG->setChecked(true);
    ASSERT_TRUE(w->CMDEXPORTAR->isEnabled());

    // The other clerk's lock run has written branch 1's row at the end of March, not committed.
    OtherSession::Plan plan = otherClerk({QStringLiteral(
        "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 1, '2026-03-31', 'N')")});
    plan.commit = false;
    OtherSession other(plan);
    ASSERT_TRUE(other.waitUntilHeld()) << qPrintable(other.error());

    const QString file = QStringLiteral("C:\\ExportacaoContabil\\ZembravelGrupoSul010326.txt");
    QFile::remove(Paths::localPath(file));
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);
    QTest::mouseClick(w->CMDEXPORTAR, Qt::LeftButton);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text, msgMovimentoNaoBloqueado(msgBloqueioEmUso()));
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(w->CMDEXPORTAR->isEnabled());
    EXPECT_TRUE(w->CMD_GERAR->isEnabled());
    QFile written(Paths::localPath(file));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_GT(written.size(), 0);
    other.release();
    other.finish();
    EXPECT_TRUE(other.error().isEmpty()) << qPrintable(other.error());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT = '2026-03-31'")), 0);

    // The other clerk gave up: the next export locks the file's branches and closes as usual.
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);
    QTest::mouseClick(w->CMDEXPORTAR, Qt::LeftButton);
    ASSERT_FALSE(boxes.shown().isEmpty());
    const QString closing = boxes.shown().last().text;
    EXPECT_TRUE(closing == zembravelClosingMessage(false) || closing == zembravelClosingMessage(true)) << qPrintable(closing);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT = '2026-03-31'"
                                    " AND LIBERADO = 'N'")),
              scalar(periodRows(QStringLiteral("COUNT(DISTINCT CD_FILIAL)"))));
    setExportLockWait(previousWait);
}

INSTANTIATE_TEST_SUITE_P(Postgres, TwoClerksOnTheWindow, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
