/*
 * Tests for the GLB_EMAIL message viewer against a database. Each test opens the window filled in
 * the way a caller fills it, then ticks or unticks CHK_EMAIL or calls Limpar. It then checks
 * whether the window went away, what the GLB_EMAIL table holds, whether a transaction was left
 * open and what message boxes were shown. The connection, the user code and the recorded boxes
 * come from LookupDatabaseTest and are shared by every test. The case list is parameterised by
 * backend and instantiated once per database.
 */
#pragma once
// The internal-message viewer GLB_EMAIL on a demo suite: marking a message as received and the
// roads that change nothing. Instantiated for SQLite here and for PostgreSQL in postgres/.
#include "glb_comum_fixture.h"
#include "components/glb_email.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

namespace glbemail {

class GlbEmailOnDatabase : public LookupDatabaseTest {
protected:
    // The window as a caller fills it.
    GLB_EMAIL *open(const QString &filial, const QString &controle)
    {
        // The window has no parent. A test whose window is expected to stay open deletes it itself
        // at the end.
        auto *w = new GLB_EMAIL;
        w->LBL_DE->setText(QStringLiteral("loja1@quendral"));
        w->LBL_PARA->setText(QStringLiteral("contabil@quendral"));
        w->LBL_ASSUNTO->setText(QStringLiteral("Fechamento"));
        w->txtMsg->setPlainText(QStringLiteral("Texto"));
        w->LBL_FILIAL_ORIG->setText(filial);
        w->LBL_NR_CTR->setText(controle);
        w->show();
        return w;
    }
    static bool closed(const QPointer<GLB_EMAIL> &w)
    {
        // A window that closes itself is only destroyed once its deferred-delete event is
        // delivered. Sending those events here lets the QPointer turn null, so isNull tells
        // whether the window went away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }
    // Rows are ordered by company, branch and control, so each expected string compares the rows
    // in a fixed order whatever order they were inserted in.
    QString statuses() { return rows("SELECT CD_EMP, CD_FILIAL, CD_CTR, STS_MSG FROM GLB_EMAIL ORDER BY 1, 2, 3"); }
};

TEST_P(GlbEmailOnDatabase, TickingMarksTheMessageAndCloses)
{
    QPointer<GLB_EMAIL> w = open(QStringLiteral("1"), QStringLiteral("2"));
    w->CHK_EMAIL->setChecked(true);
    EXPECT_TRUE(closed(w));
    // Opening with branch 1 and control 2 changes only the row 1|1|2: its STS_MSG goes from 0 to
    // 1. Every other row keeps 0.
    EXPECT_EQ(statuses(), QStringLiteral("1|1|1|0;1|1|2|1;1|3|1|0;2|101|1|0"));
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(GlbEmailOnDatabase, UntickingChangesNothing)
{
    // Branch 3 starts marked, so any write made by the untick would show in its STS_MSG.
    gConexao->execute(QStringLiteral("UPDATE GLB_EMAIL SET STS_MSG = 1 WHERE CD_FILIAL = 3"));
    QPointer<GLB_EMAIL> w = open(QStringLiteral("3"), QStringLiteral("1"));
    {
        // The tick is made with signals blocked, so the handler never runs. The later
        // setChecked(false) is then the only change the window reacts to.
        const QSignalBlocker quiet(w->CHK_EMAIL);
        w->CHK_EMAIL->setChecked(true);
    }
    w->CHK_EMAIL->setChecked(false);
    EXPECT_FALSE(closed(w));
    EXPECT_EQ(statuses(), QStringLiteral("1|1|1|0;1|1|2|0;1|3|1|1;2|101|1|0"));
    delete w.data();
}

TEST_P(GlbEmailOnDatabase, KeysMatchingNoRowCommitAndClose)
{
    // Branch 101 exists only under company 2, so these keys match no row. The update still
    // commits, and the window closes.
    QPointer<GLB_EMAIL> w = open(QStringLiteral("101"), QStringLiteral("1"));
    w->CHK_EMAIL->setChecked(true);
    EXPECT_TRUE(closed(w));
    EXPECT_EQ(statuses(), QStringLiteral("1|1|1|0;1|1|2|0;1|3|1|0;2|101|1|0")) << "company 2's message is not this one";
    EXPECT_FALSE(gConexao->inTransaction());
}

TEST_P(GlbEmailOnDatabase, AKeyThatIsNotANumberRollsBack)
{
    // This branch key is not a number. The window must roll back, leave the box ticked and stay
    // open.
    QPointer<GLB_EMAIL> w = open(QStringLiteral("1 OR 1=1"), QStringLiteral("1"));
    w->CHK_EMAIL->setChecked(true);
    EXPECT_FALSE(closed(w));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Transação não efetuada.")});
    EXPECT_TRUE(w->CHK_EMAIL->isChecked());
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(statuses(), QStringLiteral("1|1|1|0;1|1|2|0;1|3|1|0;2|101|1|0"));
    delete w.data();
}

TEST_P(GlbEmailOnDatabase, AUserWithoutTheRightIsTurnedAway)
{
    // User 2 lacks the right to mark messages. The window still closes, but the table stays
    // unchanged.
    gCdUsuario = 2;
    QPointer<GLB_EMAIL> w = open(QStringLiteral("1"), QStringLiteral("1"));
    w->CHK_EMAIL->setChecked(true);
    EXPECT_TRUE(closed(w));
    ASSERT_FALSE(boxes.texts().isEmpty());
    // Other boxes may come before the refusal, so only the last one is compared. The ASSERT above
    // guards last() against an empty list.
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Usuário não autorizado!"));
    EXPECT_EQ(statuses(), QStringLiteral("1|1|1|0;1|1|2|0;1|3|1|0;2|101|1|0"));
}

TEST_P(GlbEmailOnDatabase, ClearingEmptiesTheFieldsAndResetsTheKeys)
{
    QPointer<GLB_EMAIL> w = open(QStringLiteral("1"), QStringLiteral("2"));
    w->Limpar();
    EXPECT_TRUE(w->LBL_DE->text().isEmpty());
    EXPECT_TRUE(w->txtMsg->toPlainText().isEmpty());
    EXPECT_EQ(w->LBL_FILIAL_ORIG->text(), QStringLiteral("0"));
    EXPECT_EQ(w->LBL_NR_CTR->text(), QStringLiteral("0"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Email"));
    delete w.data();
}

} // namespace glbemail
