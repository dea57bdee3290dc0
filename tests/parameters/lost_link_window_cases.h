#pragma once
// The parameters window after the link to the database was lost while it stood idle: a page whose
// rows could not be read is not saved over the stored rows, and the next load and save work without
// closing the window. Instantiated for SQLite here and for PostgreSQL in postgres/.
#include "window_fixture.h"
#include "platform/db/provider.h"

#include "parameters/branch_accounts.h"
#include "parameters/client_accounts_page.h"
#include "parameters/save_dispatcher.h"
#include "common/error_road.h"
#include "platform/ui/list_box.h"
#include "parameters/nature_accounts_page.h"
#include "parameters/supplier_accounts_page.h"

#include <QLabel>
#include <QLineEdit>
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

    // The one box a read on the lost link shows: `text` (and, on a server, that the link to it was
    // lost), the driver's words under its details, and no error dialog.
    void expectCouldNotRead(const QString &text)
    {
        ASSERT_EQ(boxes.shown().size(), 1) << qPrintable(boxes.texts().join('|'));
        EXPECT_EQ(boxes.shown()[0].text,
                  postgres() ? text + QStringLiteral("\r\n\r\n") + msgConexaoServidorPerdida() : text);
        EXPECT_FALSE(boxes.shown()[0].details.isEmpty());
        EXPECT_TRUE(errors.isEmpty());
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

namespace paramtest {

// A code typed into a box after the link was lost: the read fails, and the box says it could not
// read (the driver's words under the details), not that the code names nothing. Left again, the
// box reads on the reopened connection.
TEST_P(ParametersWindowLostLink, CostCentreCodeReadOnALostLinkSaysItCouldNotRead)
{
    CTB_CONF *w = open();
    showActive(w);
    showTabOf(w->TXT_CdCentroCusto);
    clickBranch(w, DemoParameters::kBranchWithoutRows);
    const QString code = rowsOf(QStringLiteral("SELECT MIN(CD_CENTRO_CTB_REDU) FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CNT_LANCTO = 1"));
    ASSERT_FALSE(code.isEmpty());

    // The box above the grid, left by Tab.
    dropLink();
    boxes.clear();
    QTest::mouseClick(w->TXT_CdCentroCusto, Qt::LeftButton);
    typeText(code);
    pressKey(Qt::Key_Tab);
    expectCouldNotRead(msgLeituraCentroCustoFalhou());
    EXPECT_TRUE(w->TXT_DsCentroCusto->text().isEmpty());
    EXPECT_TRUE(w->TXT_CdCentroCusto->hasFocus());
    boxes.clear();
    pressKey(Qt::Key_Tab);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_FALSE(w->TXT_DsCentroCusto->text().isEmpty());

    // A cell of the grid's cost-centre column: the edit is refused, the row keeps no centre.
    dropLink();
    boxes.clear();
    clickCell(w->TDBGCnt, 1, 3);
    typeText(code);
    pressKey(Qt::Key_Tab);
    expectCouldNotRead(msgLeituraCentroCustoFalhou());
    EXPECT_TRUE(w->mArrContasFilial.value(1, 4).toString().isEmpty());
    EXPECT_TRUE(w->mArrContasFilial.value(1, 7).toString().isEmpty());
}

// The client and supplier code boxes the same way: the typed code stays, the labels stay empty,
// and leaving the box again shows the party read on the reopened connection.
TEST_P(ParametersWindowLostLink, PartyCodeReadOnALostLinkSaysItCouldNotRead)
{
    CTB_CONF *w = open();
    showActive(w);
    struct Party {
        const char *name;
        QLineEdit *box;
        QLabel *nameLabel;
        QString codeQuery;
        QString nameQuery;
        QString failure;
    };
    const Party parties[] = {
        {"client", w->pageClientes->TXT_CD_CLIENTE, w->pageClientes->LBL_NOME_CLIENTE,
         QStringLiteral("SELECT MIN(CD_CLI) FROM RC_CLI WHERE CD_EMP = 1"),
         QStringLiteral("SELECT RZ_CLI FROM RC_CLI WHERE CD_EMP = 1 AND CD_CLI = %1"),
         QStringLiteral("Não foi possível ler o cliente no banco de dados.")},
        {"supplier", w->pageFornecedores->TXT_CD_FORN, w->pageFornecedores->LBL_NOME_FORN,
         QStringLiteral("SELECT MIN(CD_FORN) FROM PG_FORN WHERE CD_EMP = 1 AND STS_FORN = 0"),
         QStringLiteral("SELECT RZ_FORN FROM PG_FORN WHERE CD_EMP = 1 AND CD_FORN = %1"),
         QStringLiteral("Não foi possível ler o fornecedor no banco de dados.")},
    };
    for (const Party &party : parties) {
        SCOPED_TRACE(party.name);
        const QString code = rowsOf(party.codeQuery);
        ASSERT_FALSE(code.isEmpty());
        const QString name = rowsOf(party.nameQuery.arg(code));
        showTabOf(party.box);
        dropLink();
        boxes.clear();
        QTest::mouseClick(party.box, Qt::LeftButton);
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(code);
        pressKey(Qt::Key_Tab);
        expectCouldNotRead(party.failure);
        EXPECT_EQ(party.box->text(), code);
        EXPECT_TRUE(party.nameLabel->text().isEmpty());

        boxes.clear();
        QTest::mouseClick(party.box, Qt::LeftButton);
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
        EXPECT_EQ(party.nameLabel->text(), name);
    }
}

// A nature clicked after the link was lost: its read goes to the error dialog, as a read's other
// failures do, whose "Repetir" loads it on the reopened link; cancelled, the page shows nothing of
// the nature (and its save is refused as not loaded).
TEST_P(ParametersWindowLostLink, ANatureReadOnALostLinkGoesToTheErrorDialog)
{
    CTB_CONF *w = open();
    showActive(w);
    showTabOf(w->LstGlbMovOp);
    ASSERT_GE(w->LstGlbMovOp->listCount(), 2);
    QStringList answers;
    const ErrorDialogRunner fixtureRunner = setErrorDialogRunner([&](const ErrorDialogContent &content) {
        errors << content;
        gAcaoErro = answers.isEmpty() ? AcaoErro::cancelar() : answers.takeFirst();
    });
    const auto natureLabel = [&](int index) {
        return QString::number(w->LstGlbMovOp->itemData(index)).rightJustified(5, QLatin1Char('0')) + QStringLiteral(" - ");
    };

    dropLink();
    errors.clear();
    boxes.clear();
    answers = {AcaoErro::repetir()};
    clickListItem(w->LstGlbMovOp, 1);
    EXPECT_EQ(errors.size(), 1) << "the failed read is told";
    EXPECT_TRUE(w->LBL_DS_MOV_OP->text().startsWith(natureLabel(1))) << qPrintable(w->LBL_DS_MOV_OP->text());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));

    dropLink();
    errors.clear();
    clickListItem(w->LstGlbMovOp, 0);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(w->LBL_DS_MOV_OP->text().isEmpty()) << qPrintable(w->LBL_DS_MOV_OP->text());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    setErrorDialogRunner(fixtureRunner);
}

// The client is read but its account row cannot be (a column of the account table renamed away):
// the error dialog shows why, and the page shows nothing of the client rather than a client
// without an account, whose save would add a second row beside the stored one.
TEST_P(ParametersWindowLostLink, AClientWhoseAccountRowWasNotReadIsNotShownWithoutOne)
{
    CTB_CONF *w = open();
    showActive(w);
    ClientAccountsPage *page = w->pageClientes;
    const QString code = rowsOf(QStringLiteral("SELECT MIN(CD_CLI) FROM RC_CLI_CNT_CTB WHERE CD_EMP = 1 AND TP_CNT_CTB = 0"
                                               " AND CD_CLI IN (SELECT CD_CLI FROM RC_CLI WHERE CD_EMP = 1)"));
    ASSERT_FALSE(code.isEmpty());
    showTabOf(page->TXT_CD_CLIENTE);
    ddl(QStringLiteral("ALTER TABLE RC_CLI_CNT_CTB RENAME COLUMN CD_CTB_CNT_RED TO CD_CTB_CNT_RED_FORA"));
    boxes.clear();
    QTest::mouseClick(page->TXT_CD_CLIENTE, Qt::LeftButton);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeText(code);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(page->LBL_NOME_CLIENTE->text().isEmpty());
    EXPECT_TRUE(page->TXT_CONTA_CONTABIL_CLIENTE->text().isEmpty());
    EXPECT_EQ(page->TXT_CD_CLIENTE->text(), code);

    ddl(QStringLiteral("ALTER TABLE RC_CLI_CNT_CTB RENAME COLUMN CD_CTB_CNT_RED_FORA TO CD_CTB_CNT_RED"));
    errors.clear();
    QTest::mouseClick(page->TXT_CD_CLIENTE, Qt::LeftButton);
    pressKey(Qt::Key_Tab);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(page->LBL_NOME_CLIENTE->text().isEmpty());
    EXPECT_FALSE(page->TXT_CONTA_CONTABIL_CLIENTE->text().isEmpty());
}

} // namespace paramtest
