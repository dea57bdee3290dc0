// Two clerks pressing "Gerar" on the same group and period: the second generation waits for the
// first to commit and then generates the period again. The user sees the kinds of the period and
// no message, the work table holds each side of each entry once, and the next "Gerar" works.
#include "db_test_support.h"
#include "export_window_fixture.h"
#include "other_session.h"

#include <QTest>

namespace {

class GenerationTwoClerks : public ExportWindowOnDatabase {
protected:
    qint64 scalarOf(const QString &sql) { return scalar(sql); }

    static QString periodRows(const QString &what)
    {
        return QStringLiteral("SELECT %1 FROM CTB_EXP_MOV WHERE CD_EMP = 1 AND CD_FILIAL IN (1, 2)"
                              " AND DT_MOV BETWEEN '2026-03-01' AND '2026-03-31'")
            .arg(what);
    }
};

TEST_P(GenerationTwoClerks, TheSecondGenerationWaitsAndGeneratesAgain)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    chooseGroup(w, QStringLiteral("GRUPO SUL"));
    tickBranches(w, {1, 2});
    setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));

    // The other clerk's generation of the same branches and period, not yet committed.
    OtherSession::Plan plan;
    plan.target = dbtest::postgresTarget();
    plan.searchPath = exporttest::postgresSchema();
    plan.statements = {QStringLiteral(
        "CALL P_EXP_CTB_EXP_MOV_PROC_ALL(1, '1,2', DATE '2026-03-01', DATE '2026-03-31')")};
    plan.endWhenWaiting = scalarOf(QStringLiteral("SELECT pg_backend_pid()"));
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
    const qint64 rows = scalarOf(periodRows(QStringLiteral("COUNT(*)")));
    EXPECT_GT(rows, 0);
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT COUNT(*) FROM (%1) AS sides")
                           .arg(periodRows(QStringLiteral("DISTINCT CD_LANC, TP_TRANSA")))),
              rows);

    // The next "Gerar", alone, writes the same rows.
    QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_EQ(scalarOf(periodRows(QStringLiteral("COUNT(*)"))), rows);
}

INSTANTIATE_TEST_SUITE_P(Postgres, GenerationTwoClerks, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
