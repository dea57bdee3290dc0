#include "live_window_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, LiveWindow, ::testing::Values(TestBackend::Postgres), testBackendName);

namespace {

class GenerationWaitsForAnotherClerk : public LiveWindow {};

// Another clerk's generation of the same branches holds them: the window says that it waits for
// it, painting meanwhile, and once that run has ended the message goes and the generation ends by
// itself.
TEST_P(GenerationWaitsForAnotherClerk, TheWindowSaysSoUntilTheOtherRunEnds)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    tickBranches(w, {1, 2});
    OtherSession::Plan plan;
    plan.target = dbtest::postgresTarget();
    plan.searchPath = exporttest::postgresSchema();
    plan.statements = {QStringLiteral("CALL P_EXP_CTB_EXP_MOV_PROC_ALL(1, '2', DATE '2026-03-01', DATE '2026-03-31')")};
    plan.giveUpMs = 8000;
    OtherSession other(plan);
    ASSERT_TRUE(other.waitUntilHeld()) << qPrintable(other.error());

    PaintWatch watch(w);
    QStringList statusTexts;
    int paintsWhileWaiting = 0;
    bool released = false;
    watch.onPaint = [&] {
        const QString status = w->LBL_STATUS->text();
        if (statusTexts.isEmpty() || statusTexts.last() != status)
            statusTexts << status;
        if (status != generationWaitingText() || released)
            return;
        // The message stays while the other run holds the branches.
        if (++paintsWhileWaiting < 10)
            return;
        released = true;
        other.release();
    };
    boxes.clear();
    QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
    watch.onPaint = nullptr;
    other.finish();
    EXPECT_TRUE(other.error().isEmpty()) << qPrintable(other.error());

    EXPECT_TRUE(released) << qPrintable(statusTexts.join('|'));
    // The work's own status first, then the wait, then no wait.
    const qsizetype waitingAt = statusTexts.indexOf(generationWaitingText());
    ASSERT_GE(waitingAt, 1) << qPrintable(statusTexts.join('|'));
    EXPECT_EQ(statusTexts.at(waitingAt - 1), generationStatusText());
    EXPECT_EQ(statusTexts.lastIndexOf(generationWaitingText()), waitingAt) << qPrintable(statusTexts.join('|'));
    EXPECT_TRUE(w->LBL_STATUS->text().isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_GT(w->LstMovimento->listCount(), 0);
    EXPECT_TRUE(w->isEnabled());

    // Alone, the next generation never says it waits.
    statusTexts.clear();
    watch.onPaint = [&] {
        if (statusTexts.isEmpty() || statusTexts.last() != w->LBL_STATUS->text())
            statusTexts << w->LBL_STATUS->text();
    };
    QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
    watch.onPaint = nullptr;
    EXPECT_FALSE(statusTexts.contains(generationWaitingText())) << qPrintable(statusTexts.join('|'));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
}

INSTANTIATE_TEST_SUITE_P(Postgres, GenerationWaitsForAnotherClerk, ::testing::Values(TestBackend::Postgres),
                         testBackendName);

} // namespace
