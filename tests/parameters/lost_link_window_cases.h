#pragma once
// The parameters window after the link to the database was lost while it stood idle: a page whose
// rows could not be read is not saved over the stored rows, and the next load and save work without
// closing the window. Instantiated for SQLite here and for PostgreSQL in postgres/.
#include "window_fixture.h"

#include "parameters/save_dispatcher.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace paramtest {

class ParametersWindowLostLink : public ParametersWindowOnDemo {
protected:
    void SetUp() override
    {
        ParametersWindowOnDemo::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A session opened again starts where the test's tables are.
        if (postgres())
            gBancoDados = dbtest::postgresDataSourceWithSearchPath(
                QStringLiteral("QuendralWindowSchema"),
                QStringLiteral("%1_t,%1,public").arg(windowSchema()));
    }

    QString branchTable(int branch)
    {
        return rowsOf(QStringLiteral("SELECT TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED, CD_CENTRO_CTB FROM PRC_FILIAL_CNT_CTB"
                                     " WHERE CD_EMP = 1 AND CD_FILIAL = %1 ORDER BY TP_CNT_CTB")
                           .arg(branch));
    }

    // The server ends the window's session (SQLite: the file's handle is closed under it); the
    // connection does not know yet.
    void dropLink()
    {
        if (!postgres()) {
            QSqlDatabase db = gConexao->database();
            db.close();
            return;
        }
        const QString pid = rowsOf(QStringLiteral("SELECT pg_backend_pid()"));
        DbConnection other;
        other.open(dbtest::postgresTarget());
        other.execute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    }

    static void clickBranch(CTB_CONF *w, qint32 code)
    {
        const int index = indexOf(w->LST_FILIAIS, code);
        ASSERT_GE(index, 0) << "no branch " << code;
        const QRect rect = w->LST_FILIAIS->visualItemRect(w->LST_FILIAIS->item(index));
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(w->LST_FILIAIS->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST_P(ParametersWindowLostLink, ABranchWhoseRowsWereNotReadIsNotSavedOverThem)
{
    CTB_CONF *w = open();
    w->show();
    QTabBar *tabs = w->SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(ParameterPage::Filiais).center());
    ASSERT_EQ(w->SSTab1->currentIndex(), ParameterPage::Filiais);
    const QString stored = branchTable(1);
    ASSERT_FALSE(stored.isEmpty());

    dropLink();
    clickBranch(w, 1);
    EXPECT_TRUE(column(w->mArrContasFilial, 2).join(QString()).isEmpty()) << "the grid shows nothing of the branch";
    EXPECT_TRUE(errors.isEmpty()) << "the failed read is silent";

    boxes.clear();
    QTest::mouseClick(w->CMD_GRAVAR_FILIAIS, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{msgAbaNaoCarregada()});
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(branchTable(1), stored);
    EXPECT_FALSE(w->busy());

    // Clicked again, the branch loads on the reopened connection, and its save runs.
    clickBranch(w, 1);
    EXPECT_FALSE(column(w->mArrContasFilial, 2).join(QString()).isEmpty());
    boxes.clear();
    QTest::mouseClick(w->CMD_GRAVAR_FILIAIS, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("Informações atualizadas com sucesso."))) << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(branchTable(1), stored);
}

} // namespace paramtest
