#pragma once
// Pages "Bloqueios" (with the lock panel), "Contas contábeis", "Fechamento de caixa\Centro de
// custo" and "Natureza de movimentação" inside the parameters window on the demo suite, headless:
// what the opening leaves on them, the panel over the tab pages and a close refused during a lock
// run, days closed and reopened and seen again after a new group click, and a save of each page
// through its own save button and the window's save road. The pages' rules themselves are tested
// on their own (export_locks_cases.h, cash_nature_cases.h).
#include "window_fixture.h"
#include "window_system_input.h"

#include "common/date_validation.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "parameters/account_combos.h"
#include "parameters/cash_pages.h"
#include "parameters/export_locks.h"
#include "parameters/export_locks_page.h"
#include "parameters/nature_accounts_page.h"
#include "platform/ui/data_combo.h"
#include "platform/ui/flex_grid.h"
#include "suite/demo_locks_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace paramtest {

class LockCashNatureWindow : public ParametersWindowOnDemo {
protected:
    // Clicks the entry of `code` as a user does (on the text; `spot` for a check box).
    static void click(ListBox *list, qint32 code, ListSpot spot = ListSpot::Text)
    {
        const int index = indexOf(list, code);
        ASSERT_GE(index, 0) << "no entry " << code << " in " << qPrintable(list->objectName());
        clickListItem(list, index, spot);
    }

    static QString dmy(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

    // The first day of the demo's lock rows (the months before the demo month).
    QDate firstLockedDay()
    {
        return QDate::fromString(rowsOf(QStringLiteral("SELECT MIN(DT_EXPORT) FROM CTB_CONTROLE_EXPORTACAO")).left(10),
                                 QStringLiteral("yyyy-MM-dd"));
    }

    // Runs the lock panel over branches of group 1 for a range, in block or release mode (the
    // panel opened with its button unless it is open: its button is hidden while it is).
    void runPanel(CTB_CONF *w, bool block, const QList<qint32> &branches, const QDate &start, const QDate &end)
    {
        if (!w->PFDataControle->isVisible())
            clickButton(block ? w->Cmd_Eft_Bloq : w->Cmd_Eft_Desb);
        click(w->LST_GRP_ECO_BLQ, 1);
        for (qint32 branch : branches)
            click(w->LST_FILIAIS_BLOQ, branch, ListSpot::CheckBox);
        w->MSK_DATA_BLOQ_INI->setText(dmy(start));
        w->MSK_DATA_BLOQ_FIM->setText(dmy(end));
        boxes.clear();
        clickButton(w->CMD_EFETUAR_BLOQUEIO);
    }

    // The group click of page 7 for group 1 over a period; the tree's date nodes under its root.
    QStringList groupTree(CTB_CONF *w, const QDate &start, const QDate &end)
    {
        w->MSK_DT_INI->setText(dmy(start));
        w->MSK_DT_FIM->setText(dmy(end));
        click(w->LST_GRP_ECO, 1);
        QStringList dates;
        if (w->trvParametroCont->topLevelItemCount() != 1)
            return dates;
        QTreeWidgetItem *root = w->trvParametroCont->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            QStringList branches;
            for (int j = 0; j < root->child(i)->childCount(); ++j)
                branches << root->child(i)->child(j)->text(0);
            dates << root->child(i)->text(0) + QLatin1Char(':') + branches.join(QLatin1Char(','));
        }
        return dates;
    }

    // Clicks the branch node of a date in the tree and returns the grid's first line.
    QStringList gridLineOf(CTB_CONF *w, const QDate &date, const QString &branch)
    {
        QTreeWidgetItem *root = w->trvParametroCont->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            if (root->child(i)->text(0) == dmy(date))
                for (int j = 0; j < root->child(i)->childCount(); ++j)
                    if (root->child(i)->child(j)->text(0) == branch)
                        clickTreeItem(w->trvParametroCont, root->child(i)->child(j));
        QStringList line;
        const FlexGridModel &grid = *w->flxDatasBloqueio->grid();
        for (int c = 0; c < grid.cols(); ++c)
            line << grid.textMatrix(1, c);
        return line;
    }

    static QString userName(int user) { return BuscaNomeUsuario(user); }
};

TEST_P(LockCashNatureWindow, OpeningLeavesThePagesAsTheResetSetsThem)
{
    CTB_CONF *w = open();
    // Page 7 and its panel: kind 0 in both lists, the tree and the grid empty, the panel a hidden
    // panel of the window itself, the groups listed with none chosen.
    EXPECT_EQ(w->CboTipoBlqConta->currentText(), QStringLiteral("0 - Movimento contábil"));
    EXPECT_EQ(w->CboTipoBloqueio->currentText(), QStringLiteral("0 - Movimento contábil"));
    EXPECT_EQ(w->pageBloqueios->tipoBloqueioAnterior(), 0);
    EXPECT_EQ(w->trvParametroCont->topLevelItemCount(), 0);
    EXPECT_EQ(w->flxDatasBloqueio->grid()->rows(), 2);
    EXPECT_EQ(w->PFDataControle->parentWidget(), w);
    EXPECT_FALSE(w->PFDataControle->isVisibleTo(w));
    EXPECT_FALSE(w->Cmd_Eft_Bloq->isHidden());
    EXPECT_FALSE(w->Cmd_Eft_Desb->isHidden());
    EXPECT_EQ(w->LST_GRP_ECO->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(MontaListaSelecionados(*w->LST_GRP_ECO, true), QString());
    EXPECT_EQ(w->LST_GRP_ECO_BLQ->listCount(), w->LST_GRP_ECON->listCount());
    EXPECT_EQ(w->findChildren<QPushButton *>(QStringLiteral("CmdBloqueio")).size(), 0);

    // Page 8: empty boxes, the hidden item column.
    EXPECT_TRUE(w->TXT_FILIAL->text().isEmpty());
    EXPECT_TRUE(w->LBL_CNT_HIST->text().isEmpty());
    EXPECT_EQ(w->MSHCNTPARAM->grid()->colWidth(3), 0);

    // Page 10: the window's array is the grid's, empty at its opening size; the cost centres in
    // the combo and in the grid's column.
    EXPECT_EQ(&w->pageFechamentoCaixa->items, &w->mArrDespesasCaixa);
    EXPECT_EQ(w->mArrDespesasCaixa.rowCount(), 25);
    EXPECT_TRUE(column(w->mArrDespesasCaixa, 1).isEmpty());
    EXPECT_EQ(QString::number(w->CBO_CENTRO_CUSTO->count()),
              rowsOf(QStringLiteral("SELECT COUNT(*) FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CNT_LANCTO = 1")));
    EXPECT_EQ(boundCode(*w->CBO_CENTRO_CUSTO), QString());

    // Page 11: "0 - Estoque", the active natures, the first one loaded with its stored plan
    // items chosen in the combos (filled after it was first loaded), the frame hidden.
    EXPECT_EQ(w->CboTipoConta->currentText(), QStringLiteral("0 - Estoque"));
    EXPECT_EQ(QString::number(w->LstGlbMovOp->listCount()),
              rowsOf(QStringLiteral("SELECT COUNT(*) FROM GLB_MOV_OP WHERE STS_MOV = 0")));
    const int nature = w->LstGlbMovOp->itemData(w->LstGlbMovOp->listIndex());
    EXPECT_TRUE(w->LST_GRP_ECON->listCount() > 0);
    EXPECT_TRUE(w->LBL_DS_MOV_OP->text().startsWith(QStringLiteral("%1 - ").arg(nature, 5, 10, QLatin1Char('0'))));
    QString stored = rowsOf(QStringLiteral("SELECT CD_CTA_DEB, CD_CTA_CRED FROM GLB_MOV_OP_CNT_CTB"
                                           " WHERE CD_MOV_OP = %1 AND TIPO_CONTA = 0").arg(nature));
    stored.replace(QStringLiteral("NULL"), QString());
    EXPECT_EQ(boundCode(*w->CboPlanoContasDeb) + QLatin1Char('|') + boundCode(*w->CboPlanoContasCred),
              stored.isEmpty() ? QStringLiteral("|") : stored);
    EXPECT_FALSE(w->FrameProsoft->isVisibleTo(w));
    EXPECT_FALSE(w->ChkCodTerceiroArqTexto->isVisibleTo(w));
    EXPECT_EQ(w->ChkVincFilial->text(), QStringLiteral("Gravar Vínculo"));
    EXPECT_EQ(w->pageNaturezas->vinculoPorFilial, 0);
    for (const ErrorDialogContent &e : errors)
        ADD_FAILURE() << qPrintable(e.details);
}

TEST_P(LockCashNatureWindow, PanelFloatsOverTheTabPagesAndARunKeepsTheWindowOpen)
{
    CTB_CONF *w = open();
    w->show();
    w->SSTab1->setCurrentIndex(ParameterPage::Bloqueios);
    clickButton(w->Cmd_Eft_Bloq);
    EXPECT_TRUE(w->PFDataControle->isVisible());
    EXPECT_FALSE(w->SSTab1->isEnabled());
    EXPECT_TRUE(w->PFDataControle->isEnabled());
    EXPECT_TRUE(w->Cmd_Eft_Bloq->isHidden());
    // The panel lies above the tab strip.
    const QObjectList children = w->children();
    EXPECT_GT(children.indexOf(w->PFDataControle), children.indexOf(w->SSTab1));

    // During the run: the panel keeps its look and takes no click, a second press starts
    // nothing, the window refuses to close.
    QList<bool> during;
    QTimer::singleShot(0, w, [&] {
        during << w->PFDataControle->isEnabled() << lockRunInProgress();
        w->close();
        during << w->isVisible();
        // The panel takes no click; its handler, should a press reach it, starts nothing.
        clickButton(w->PFDataControle->CMD_EFETUAR_BLOQUEIO);
        w->PFDataControle->CMD_EFETUAR_BLOQUEIO_Click();
    });
    const QDate start(2019, 5, 1);
    runPanel(w, true, {1}, start, start.addDays(2));
    EXPECT_EQ(during, (QList<bool>{true, true, true}));
    EXPECT_EQ(boxes.texts(), QStringList{msgBloqueioEfetuado()});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO WHERE CD_FILIAL = 1"
                                    " AND DT_EXPORT BETWEEN '2019-05-01' AND '2019-05-31'")),
              QStringLiteral("3"));
    EXPECT_TRUE(w->PFDataControle->isEnabled());

    // Its close picture gives the tab pages back; then the window closes.
    clickButton(w->Image1);
    EXPECT_FALSE(w->PFDataControle->isVisible());
    EXPECT_TRUE(w->SSTab1->isEnabled());
    EXPECT_TRUE(w->Cmd_Eft_Bloq->isVisible());
    w->close();
    EXPECT_FALSE(w->isVisible());
}

TEST_P(LockCashNatureWindow, DaysClosedAndReopenedShowAfterANewGroupClick)
{
    CTB_CONF *w = open();
    w->show();
    w->SSTab1->setCurrentIndex(ParameterPage::Bloqueios);
    const QDate first = firstLockedDay();
    ASSERT_TRUE(first.isValid());

    // The demo's closed days of group 1: ten dates, newest first, each with its branches.
    const QStringList before = groupTree(w, first, first.addDays(9));
    ASSERT_EQ(before.size(), 10);
    EXPECT_EQ(before.first(), dmy(first.addDays(9)) + QStringLiteral(":01,02,03"));
    const QStringList line = gridLineOf(w, first, QStringLiteral("01"));
    const QString stored = rowsOf(QStringLiteral("SELECT LIBERADO FROM CTB_CONTROLE_EXPORTACAO"
                                                 " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND DT_EXPORT = '%1'")
                                      .arg(first.toString(Qt::ISODate)));
    ASSERT_EQ(line.size(), 7);
    EXPECT_EQ(line.mid(0, 3), (QStringList{dmy(first), QStringLiteral("01"),
                                           stored == QLatin1String("N") ? QStringLiteral("Sim") : QStringLiteral("Não")}));
    EXPECT_EQ(line.at(3), userName(2));

    // Close two following days for branches 1 and 2, then reopen the first of them for branch 1.
    runPanel(w, true, {1, 2}, first.addDays(10), first.addDays(11));
    EXPECT_EQ(boxes.texts(), QStringList{msgBloqueioEfetuado()});
    clickButton(w->Image1);
    runPanel(w, false, {1}, first.addDays(10), first.addDays(10));
    EXPECT_EQ(boxes.texts(), QStringList{msgDesbloqueioEfetuado()});
    clickButton(w->Image1);

    // The tree shows nothing new until the group is clicked again.
    EXPECT_EQ(w->trvParametroCont->topLevelItem(0)->childCount(), 10);
    const QStringList after = groupTree(w, first, first.addDays(11));
    ASSERT_EQ(after.size(), 12);
    EXPECT_EQ(after.mid(0, 2), (QStringList{dmy(first.addDays(11)) + QStringLiteral(":01,02"),
                                            dmy(first.addDays(10)) + QStringLiteral(":01,02")}));
    const QString today = dmy(dataServidor());
    EXPECT_EQ(gridLineOf(w, first.addDays(10), QStringLiteral("01")),
              (QStringList{dmy(first.addDays(10)), QStringLiteral("01"), QStringLiteral("Não"), userName(1), today,
                           userName(1), today}));
    EXPECT_EQ(gridLineOf(w, first.addDays(10), QStringLiteral("02")),
              (QStringList{dmy(first.addDays(10)), QStringLiteral("02"), QStringLiteral("Sim"), userName(1), today,
                           QString(), QString()}));
    EXPECT_TRUE(w->flxDatasBloqueio->grid()->fontBold(1, 2));
    for (const ErrorDialogContent &e : errors)
        ADD_FAILURE() << qPrintable(e.details);
}

TEST_P(LockCashNatureWindow, CashAccountOfABranchIsSavedThroughTheWindow)
{
    CTB_CONF *w = open();
    w->show();
    const QString listed = rowsOf(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_GLB_DESP_REC_PARAM WHERE CD_EMP = 1"));
    w->SSTab1->setCurrentIndex(ParameterPage::ContasCaixa);
    // Entering the page lists every cash account of the company.
    EXPECT_EQ(QString::number(w->MSHCNTPARAM->grid()->rows() - 1), listed);

    // The branch typed into the box that has the focus; Enter moves on and looks the branch up,
    // and what is typed next no longer goes into the box.
    showActive(w);
    ASSERT_TRUE(w->TXT_FILIAL->hasFocus());
    typeText(QStringLiteral("5"));
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(w->TXT_FILIAL->hasFocus());
    EXPECT_EQ(w->TXT_FILIAL->text(), QStringLiteral("005"));
    // The account by the mouse, left by Tab.
    QTest::mouseClick(w->TXT_CD_CNT, Qt::LeftButton);
    typeText(QStringLiteral("12"));
    pressKey(Qt::Key_Tab);
    EXPECT_FALSE(w->TXT_CD_CNT->hasFocus());
    EXPECT_EQ(w->TXT_FILIAL->text(), QStringLiteral("005"));
    EXPECT_EQ(w->TXT_CD_CNT->text(), QStringLiteral("000012"));
    EXPECT_FALSE(w->LBL_FILIAL->text().isEmpty());
    boxes.clear();
    QTest::mouseClick(w->cmd_Gravar_param_contas, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_DESP_REC, TP_LANC FROM PRC_FILIAL_GLB_DESP_REC_PARAM"
                                    " WHERE CD_EMP = 1 AND CD_FILIAL = 5 ORDER BY 1")),
              QStringLiteral("11|0;12|0"));
    // The boxes emptied and the list reloaded with the new row.
    EXPECT_TRUE(w->TXT_FILIAL->text().isEmpty());
    EXPECT_TRUE(w->LBL_CNT_HIST->text().isEmpty());
    EXPECT_EQ(w->MSHCNTPARAM->grid()->rows() - 1, listed.toInt() + 1);
    EXPECT_TRUE(errors.isEmpty());
}

// The buttons under the cash list (and the search button beside the account box) stay where they
// are when the branch's and the account's names fill in (they moved sideways under the pointer of
// a clerk about to click them).
TEST_P(LockCashNatureWindow, TheCashPageButtonsStayPutWhenTheNamesFillIn)
{
    CTB_CONF *w = open();
    showOnClerksScreen(w);
    showActive(w);
    showTabOf(w->TXT_FILIAL);
    const QList<QPushButton *> buttons{w->cmd_Gravar_param_contas, w->cmd_excluir_param_contas, w->CmdCopiarCtb,
                                       w->Cmd_Pesq_cnt_contab};
    auto places = [&] {
        QList<QRect> rects;
        for (QPushButton *button : buttons)
            rects << QRect(button->mapTo(w, QPoint()), button->size());
        return rects;
    };
    const QList<QRect> before = places();
    QTest::mouseClick(w->TXT_FILIAL, Qt::LeftButton);
    typeText(QStringLiteral("5"));
    pressKey(Qt::Key_Tab);
    QTest::mouseClick(w->TXT_CD_CNT, Qt::LeftButton);
    typeText(QStringLiteral("12"));
    pressKey(Qt::Key_Tab);
    ASSERT_FALSE(w->LBL_FILIAL->text().isEmpty());
    ASSERT_FALSE(w->LBL_CNT_HIST->text().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), before);
}

// The list of cash accounts drops its empty first line each time it is filled (on entering the
// page, after a save or a delete): a double click on line 1 then fills the boxes with line 1,
// the line under the pointer, never with the line below it.
TEST_P(LockCashNatureWindow, ADoubleClickOnTheCashListTakesTheLineUnderThePointer)
{
    CTB_CONF *w = open();
    showActive(w);
    FlexGridModel &list = *w->MSHCNTPARAM->grid();
    const auto doubleClickLineOne = [&] {
        ASSERT_GE(list.rows(), 3) << "two lines at least";
        ASSERT_NE(list.textMatrix(1, 0), list.textMatrix(2, 0));
        doubleClickGridCell(w->MSHCNTPARAM, 1);
        EXPECT_EQ(w->TXT_FILIAL->text(), list.textMatrix(1, 0));
        EXPECT_EQ(w->TXT_CD_CNT->text(), list.textMatrix(1, 3).rightJustified(6, QLatin1Char('0')));
        // The row the list reads as current is the line it shows as current.
        EXPECT_EQ(w->MSHCNTPARAM->currentIndex().row() + 1, list.row());
    };
    struct Step {
        const char *name;
        std::function<void()> run;
    };
    const QList<Step> steps{
        {"EnteringThePage", [&] { showTabOf(w->TXT_FILIAL); }},
        {"AfterAnotherPage",
         [&] {
             showTabOf(w->CmdListarDoacao);
             showTabOf(w->TXT_FILIAL);
         }},
        {"AfterASave",
         [&] {
             boxes.clear();
             QTest::mouseClick(w->cmd_Gravar_param_contas, Qt::LeftButton);
             ASSERT_EQ(boxes.texts().value(boxes.texts().size() - 1), QStringLiteral("Informações atualizadas com sucesso."));
         }},
        {"AfterLeavingAgain",
         [&] {
             showTabOf(w->CmdListarDoacao);
             showTabOf(w->TXT_FILIAL);
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        ASSERT_FALSE(HasFatalFailure());
        doubleClickLineOne();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(LockCashNatureWindow, CashClosingItemsOfABranchGetTheirCostCentres)
{
    CTB_CONF *w = open();
    w->show();
    w->SSTab1->setCurrentIndex(ParameterPage::FechamentoCaixa);
    click(w->LST_GRP_ECON_FECHA, 1);
    ASSERT_GE(indexOf(w->LST_FILIAIS_FECH_CAIXA, 2), 0);
    EXPECT_LT(indexOf(w->LST_FILIAIS_FECH_CAIXA, 6), 0) << "a branch of group 2";
    click(w->LST_FILIAIS_FECH_CAIXA, 2);
    EXPECT_EQ(MontaListaSelecionados(*w->LST_FILIAIS_FECH_CAIXA), QStringLiteral("(2)"));
    const QString items = rowsOf(QStringLiteral("SELECT COUNT(*) FROM PDV_VD_GLB_DESP_REC WHERE CD_EMP = 1"));
    ASSERT_EQ(QString::number(column(w->mArrDespesasCaixa, 1).size()), items);

    // One cost centre for every item, saved for the branch by the saving user.
    const QString centre = w->CBO_CENTRO_CUSTO->itemData(1).toString();
    chooseBound(*w->CBO_CENTRO_CUSTO, centre);
    clickButton(w->CmdDescAplicar);
    EXPECT_EQ(column(w->mArrDespesasCaixa, 5), QStringList(items.toInt(), centre));
    boxes.clear();
    QTest::mouseClick(w->CMD_GRAVAR_CENTRO_CUSTO, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*), MIN(CD_CENTRO_CTB), MAX(CD_CENTRO_CTB), MIN(CD_USU), MAX(CD_USU)"
                                    " FROM PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CD_FILIAL = 2")),
              QStringLiteral("%1|%2|%2|1|1").arg(items, centre));
    EXPECT_TRUE(column(w->mArrDespesasCaixa, 1).isEmpty());

    // Clicking the branch again shows what was saved.
    click(w->LST_FILIAIS_FECH_CAIXA, 2);
    EXPECT_EQ(column(w->mArrDespesasCaixa, 5), QStringList(items.toInt(), centre));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(LockCashNatureWindow, OneClickOnANatureLoadsItAndItsSaveKeepsItsOwnAccounts)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::NaturezasMovimentacao);
    const auto accounts = [&](int nature) {
        return rowsOf(QStringLiteral("SELECT CD_CTB_CNT_DEB, CD_CTB_CNT_RED_DEB, CD_CTB_CNT_CRED, CD_CTB_CNT_RED_CRED,"
                                     " DS_MOV_OP_CONTABIL, CD_CTA_DEB, CD_CTA_CRED FROM GLB_MOV_OP_CNT_CTB"
                                     " WHERE CD_MOV_OP = %1 AND TIPO_CONTA = 0")
                          .arg(nature));
    };
    const int first = w->LstGlbMovOp->itemData(w->LstGlbMovOp->listIndex());
    const int other = rowsOf(QStringLiteral("SELECT MAX(C.CD_MOV_OP) FROM GLB_MOV_OP_CNT_CTB C INNER JOIN GLB_MOV_OP O"
                                            " ON O.CD_MOV_OP = C.CD_MOV_OP WHERE O.STS_MOV = 0 AND C.TIPO_CONTA = 0"
                                            " AND C.DS_MOV_OP_CONTABIL <> '' AND C.CD_CTA_DEB IS NOT NULL"))
                          .toInt();
    ASSERT_NE(other, first);
    ASSERT_NE(accounts(other), accounts(first));
    const QString before = accounts(other);

    click(w->LstGlbMovOp, other);
    EXPECT_TRUE(w->LBL_DS_MOV_OP->text().startsWith(QStringLiteral("%1 - ").arg(other, 5, 10, QLatin1Char('0'))))
        << qPrintable(w->LBL_DS_MOV_OP->text());
    boxes.clear();
    QTest::mouseClick(w->CmdGravarMovOpContas, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), QStringLiteral("Informações atualizadas com sucesso."));
    EXPECT_EQ(accounts(other), before);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(LockCashNatureWindow, NatureAccountTypeIsMappedAndTheCounterpartFlagKept)
{
    CTB_CONF *w = open();
    w->show();
    w->SSTab1->setCurrentIndex(ParameterPage::NaturezasMovimentacao);
    auto naturesRow = [&](int nature, int type) {
        return rowsOf(QStringLiteral("SELECT CD_CTB_CNT_DEB, CD_CTB_CNT_RED_DEB, CD_CTB_CNT_CRED, CD_CTB_CNT_RED_CRED,"
                                     " DS_MOV_OP_CONTABIL, CD_CTA_DEB, CD_CTA_CRED, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT"
                                     " FROM GLB_MOV_OP_CNT_CTB WHERE CD_MOV_OP = %1 AND TIPO_CONTA = %2")
                          .arg(nature)
                          .arg(type));
    };

    // A nature without rows: type 2 mapped to a debit and a credit item through the plan combos.
    click(w->LstGlbMovOp, 5);
    chooseComboItem(w->CboTipoConta, 2);
    chooseComboItemWithData(w->CboPlanoContasDeb, QStringLiteral("1"));
    chooseComboItemWithData(w->CboPlanoContasCred, QStringLiteral("11"));
    EXPECT_FALSE(w->TXT_NR_CONTA_MOV_OP_DEB->text().isEmpty());
    const QString debit = rowsOf(QStringLiteral("SELECT NR_CNT, CD_CNT_CTB_RED FROM GLB_DESP_REC WHERE CD_EMP = 1 AND CD_DESP_REC = 1"));
    const QString credit = rowsOf(QStringLiteral("SELECT NR_CNT, CD_CNT_CTB_RED FROM GLB_DESP_REC WHERE CD_EMP = 1 AND CD_DESP_REC = 11"));
    w->TxtDsMovimentacaoContabil->setText(QStringLiteral("transferencia d'agua"));
    boxes.clear();
    QTest::mouseClick(w->CmdGravarMovOpContas, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));
    EXPECT_EQ(naturesRow(5, 2), debit + QLatin1Char('|') + credit + QStringLiteral("|TRANSFERENCIA D'AGUA|1|11|0"));
    EXPECT_TRUE(w->TXT_NR_CONTA_MOV_OP_DEB->text().isEmpty());

    // The nature with the counterpart flag: a new description keeps the flag and the items.
    const int nature = rowsOf(QStringLiteral("SELECT MIN(C.CD_MOV_OP) FROM GLB_MOV_OP_CNT_CTB C INNER JOIN GLB_MOV_OP O"
                                             " ON O.CD_MOV_OP = C.CD_MOV_OP WHERE O.STS_MOV = 0 AND C.TIPO_CONTA = 0"
                                             " AND C.FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT = 1"))
                           .toInt();
    ASSERT_GT(nature, 0);
    const QString flagged = naturesRow(nature, 0);
    chooseComboItem(w->CboTipoConta, 0);
    click(w->LstGlbMovOp, nature);
    QString stored = rowsOf(QStringLiteral("SELECT CD_CTA_DEB FROM GLB_MOV_OP_CNT_CTB WHERE CD_MOV_OP = %1 AND TIPO_CONTA = 0")
                                .arg(nature));
    if (stored == QLatin1String("NULL"))
        stored.clear();
    EXPECT_EQ(boundCode(*w->CboPlanoContasDeb), stored);
    // A plan item is all the check asks for.
    if (stored.isEmpty())
        chooseBound(*w->CboPlanoContasDeb, QStringLiteral("1"));
    w->TxtDsMovimentacaoContabil->setText(QStringLiteral("venda prosoft"));
    boxes.clear();
    QTest::mouseClick(w->CmdGravarMovOpContas, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));
    const QString saved = naturesRow(nature, 0);
    EXPECT_TRUE(saved.endsWith(QStringLiteral("|1"))) << qPrintable(saved);
    EXPECT_TRUE(saved.contains(QStringLiteral("|VENDA PROSOFT|"))) << qPrintable(saved);
    if (!stored.isEmpty()) {
        EXPECT_EQ(saved.section(QLatin1Char('|'), 5, 5), flagged.section(QLatin1Char('|'), 5, 5));
    }
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace paramtest
