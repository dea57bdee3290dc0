/*
 * Drives the parameters window through the fixture's open(), which gives a fresh window for each
 * test, and checks three things: its arrays (the mArr members), its list boxes and grids, and what
 * it says and writes. Every message box is recorded in boxes and every error dialog in errors, so
 * a test can compare the exact sequence of messages. Database effects are read back with rowsOf
 * and compared as strings taken before and after an action. A test first picks a page through
 * SSTab1, and only then clicks a branch or saves, because the save acts on whichever page is
 * current.
 */
#pragma once
// The parameters window headless, through its controls' object names: the opening, the keys, the
// reset buttons, the copy buttons, closing and reopening, and the pages of the frame (branches
// with their copy panel, donation entities, bank accounts, card administrators, agreements) saved
// through the save road. Instantiated for SQLite here and for PostgreSQL in postgres/.
#include "window_fixture.h"

#include "common/widgets/lists.h"
#include "parameters/branch_accounts.h"
#include "parameters/export_locks_page.h"
#include "platform/ui/flex_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace paramtest {

// Adds helpers for reading the branch account table, clicking a branch, and saving with a clean
// record of messages.
class ParametersWindow : public ParametersWindowOnDemo {
protected:
    QString branchTable(int branch)
    {
        return rowsOf(QStringLiteral("SELECT TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED, CD_CENTRO_CTB FROM PRC_FILIAL_CNT_CTB"
                                     " WHERE CD_EMP = 1 AND CD_FILIAL = %1 ORDER BY TP_CNT_CTB")
                           .arg(branch));
    }

    // Clicks the branch of page 1 (with Ctrl: adds it to the selection, or takes it out).
    static void clickBranch(CTB_CONF *w, qint32 code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // This is a fatal assertion inside a helper, so on a missing branch it leaves only this
        // helper and the calling test goes on running.
        const int index = indexOf(w->LST_FILIAIS, code);
        ASSERT_GE(index, 0) << "no branch " << code;
        clickListItem(w->LST_FILIAIS, index, ListSpot::Text, modifiers);
    }

    // Saves the page shown, answering yes to every question.
    void save(CTB_CONF *w)
    {
        // Both records are emptied first, so that boxes.texts() afterwards holds exactly this
        // save's questions and answers; several tests compare the whole list.
        boxes.clear();
        errors.clear();
        w->Valida();
    }
};

TEST_P(ParametersWindow, OpensOnItsFirstPageWithEveryListFilled)
{
    CTB_CONF *w = open();
    // The count of tabs is asserted before the captions are read, so a window with a different
    // frame fails here rather than on a list mismatch.
    ASSERT_EQ(w->SSTab1->count(), 12);
    QStringList captions;
    for (int i = 0; i < w->SSTab1->count(); ++i)
        captions << w->SSTab1->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Entidade para doação", "Filiais", "Contas bancárias", "Adm. de cartão", "Convênios",
                                     "PBM", "Clientes", "Bloqueios", "Contas contábeis", "Fornecedores",
                                     "Fechamento de caixa\\Centro de custo", "Natureza de movimentação"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Contabilidade - Parâmetros para exportação"));
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
    EXPECT_EQ(w->CboTipoBloqueio->currentText(), QStringLiteral("0 - Movimento contábil"));
    EXPECT_EQ(w->CboTipoBlqConta->currentText(), QStringLiteral("0 - Movimento contábil"));
    EXPECT_EQ(w->CboTipoConta->currentText(), QStringLiteral("0 - Estoque"));
    EXPECT_EQ(w->CboTipoConta->count(), 8);
    // The copy panel, the date panel and the third frame all start hidden; isVisibleTo is used
    // because the window itself is never shown in this test.
    EXPECT_FALSE(w->pformReplica->isVisibleTo(w));
    EXPECT_FALSE(w->PFDataControle->isVisibleTo(w));
    EXPECT_FALSE(w->FrameProsoft->isVisibleTo(w));

    // Both copies of the branch list hold its entries, none selected.
    ASSERT_GT(w->LST_FILIAIS->listCount(), 0);
    // The closing and lock pages must hold the same entries as the branch list of page 1, in the
    // same order.
    EXPECT_EQ(entries(w->LST_FILIAIS_FECH_CAIXA), entries(w->LST_FILIAIS));
    EXPECT_EQ(entries(w->LST_FILIAIS_BLOQ), entries(w->LST_FILIAIS));
    for (const ListBox *list : {w->LST_FILIAIS_FECH_CAIXA, w->LST_FILIAIS_BLOQ})
        for (int i = 0; i < list->listCount(); ++i)
            EXPECT_FALSE(list->selected(i));
    // Both group copies must have exactly as many entries as the first group list.
    EXPECT_GT(w->LST_GRP_ECON->listCount(), 0);
    EXPECT_EQ(w->LST_GRP_ECO->listCount(), w->LST_GRP_ECON->listCount());
    EXPECT_EQ(w->LST_GRP_ECO_BLQ->listCount(), w->LST_GRP_ECON->listCount());
    EXPECT_GT(w->LstGlbMovOp->listCount(), 0);

    // The bank accounts and the card administrators are listed; the account in two groups twice.
    EXPECT_EQ(column(w->mArrContasBancarias, 1).count(QStringLiteral("001")), 2);
    // Ordered by analytic account, the account without one first on both back ends.
    EXPECT_EQ(column(w->mArrContasBancarias, 1).value(0), QStringLiteral("005"));
    // The streamed messages name which demo rule keeps each account out, so a failure shows
    // whether it was the inactive one or the one without a group.
    EXPECT_FALSE(column(w->mArrContasBancarias, 1).contains(QStringLiteral("004"))) << "inactive";
    EXPECT_FALSE(column(w->mArrContasBancarias, 1).contains(QStringLiteral("006"))) << "in no group";
    // The order of the administrators is fixed, so it is compared in full; the commission grid
    // must list the same codes in the same order.
    EXPECT_EQ(column(w->mArrAdmCartao, 1), (QStringList{"003", "902", "903", "901", "900"}));
    EXPECT_EQ(column(w->mArrAdmComissao, 1), column(w->mArrAdmCartao, 1));
    // The first three administrators read "0" in column 4 and the last two hold an account.
    EXPECT_EQ(column(w->mArrAdmComissao, 4), (QStringList{"0", "0", "0", "4.1.02.003", "4.1.02.003"}));

    // The arrays' sizes: fixed ones, and the counts of the company plus one.
    EXPECT_EQ(w->mArrContasFilial.rowCount(), 100);
    EXPECT_EQ(w->mArrContasFilial.columnCount(), 7);
    EXPECT_EQ(w->mArrEntidadesDoacao.rowCount(), 25);
    EXPECT_EQ(w->mArrDespesasCaixa.columnCount(), 6);
    EXPECT_EQ(w->mArrClientes.rowCount(), 50);
    EXPECT_EQ(w->mArrFornecedores.rowCount(), 50);
    // The agreement array has one row more than the company's non-PBM agreements, and the PBM
    // array one more than its type 2 agreements.
    EXPECT_EQ(QString::number(w->mArrConvenios.rowCount() - 1),
              rowsOf(QStringLiteral("SELECT COUNT(*) FROM RC_CLI_CONV WHERE CD_EMP = 1 AND TP_CONV <> 2")));
    EXPECT_EQ(QString::number(w->mArrConveniosPbm.rowCount() - 1),
              rowsOf(QStringLiteral("SELECT COUNT(*) FROM RC_CLI_CONV WHERE CD_EMP = 1 AND TP_CONV = 2")));
    // Each error raised while opening is reported with its details, so a silent failure of one
    // list cannot pass unnoticed.
    for (const ErrorDialogContent &e : errors)
        ADD_FAILURE() << qPrintable(e.details);
    EXPECT_FALSE(hourglassShown());
    // Opening must leave no new customer account pending.
    EXPECT_FALSE(w->mNovaContaCliente);
}

TEST_P(ParametersWindow, AUserWithoutTheRightDoesNotSeeIt)
{
    // The user is changed before the window is built, so that Form_Load sees the user without the
    // right.
    gCdUsuario = 2;  // may open the export window only
    auto *w = new CTB_CONF;
    QPointer<CTB_CONF> guard(w);
    // A false result from Form_Load, together with the message, is what keeps the window from
    // appearing.
    EXPECT_FALSE(w->Form_Load());
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("Usuário não autorizado!")));
    EXPECT_FALSE(w->isVisible());
    // The window is deleted by hand because open() is not used here, so the fixture does not own
    // it.
    delete w;
}

TEST_P(ParametersWindow, KeysArriveUpperCaseAndEnterMovesOn)
{
    CTB_CONF *w = open();
    w->show();
    // Key clicks only reach a widget in the active window, so activation is awaited before any
    // typing.
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->SSTab1->setCurrentIndex(ParameterPage::AdmCartao);
    w->TxtNrCntCart->setFocus();
    QTest::keyClicks(w->TxtNrCntCart, QStringLiteral("1.a.b"));
    // Lower-case letters typed into the account box are stored upper-case, while the digits and
    // dots are left as typed.
    EXPECT_EQ(w->TxtNrCntCart->text(), QStringLiteral("1.A.B"));

    // Enter in a grid moves the focus on and puts nothing into the cell.
    w->TDBGCartao->setFocus();
    // A current cell is set so that Return acts on the grid; the array value behind that cell is
    // captured to prove the key changed nothing.
    w->TDBGCartao->setCurrentIndex(w->TDBGCartao->model()->index(0, 3));
    const QVariant before = w->mArrAdmCartao.value(1, 4);
    QTest::keyClick(w->TDBGCartao, Qt::Key_Return);
    // Processing events lets the focus move that Return queues take effect before it is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->TDBGCartao->hasFocus());
    EXPECT_EQ(w->mArrAdmCartao.value(1, 4), before);
}

TEST_P(ParametersWindow, LimparEmptiesEveryGridAndKeepsTheirSizes)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    // A branch is loaded first so that the clear has filled arrays to empty; the two ASSERTs prove
    // there was data to remove.
    clickBranch(w, 1);
    ASSERT_FALSE(column(w->mArrContasFilial, 1).isEmpty());
    ASSERT_FALSE(column(w->mArrAdmCartao, 1).isEmpty());
    const QList<const GridArray *> arrays{&w->mArrEntidadesDoacao, &w->mArrContasFilial, &w->mArrContasBancarias,
                                          &w->mArrAdmCartao,       &w->mArrAdmComissao,   &w->mArrConvenios,
                                          &w->mArrConveniosPbm,    &w->mArrClientes,      &w->mArrFornecedores,
                                          &w->mArrDespesasCaixa};
    // Each array's row and column counts are recorded so that the clear can be shown to empty the
    // cells without resizing the arrays.
    QList<QPair<int, int>> sizes;
    for (const GridArray *a : arrays)
        sizes << qMakePair(a->rowCount(), a->columnCount());
    QTest::mouseClick(w->CMD_LIMPAR_FILIAIS, Qt::LeftButton);
    for (int i = 0; i < arrays.size(); ++i) {
        EXPECT_EQ(qMakePair(arrays[i]->rowCount(), arrays[i]->columnCount()), sizes[i]) << "array " << i;
        // The arrays are 1-based, so the loops run from 1 up to and including each count.
        for (int r = 1; r <= arrays[i]->rowCount(); ++r)
            for (int c = 1; c <= arrays[i]->columnCount(); ++c)
                ASSERT_TRUE(arrays[i]->isEmpty(r, c)) << "array " << i << " cell " << r << "," << c;
    }
}

TEST_P(ParametersWindow, CopyButtonsCopyTheVisibleColumnsOnly)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    clickBranch(w, 1);
    // Clearing the clipboard first makes sure the lines read afterwards come from the copy button
    // and not from an earlier copy.
    QApplication::clipboard()->clear();
    QTest::mouseClick(w->CmdCopiarFiliais, Qt::LeftButton);
    // Copied lines end in CRLF, so splitting on it gives the header, then one line per row, then a
    // trailing remainder.
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("Tipo\tReduzida\tConta Analitica\tCódigo\tCentro de custo"));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("00 - CONTA CAIXA\t1002\t1.1.01.002\t"))) << qPrintable(lines.at(1));
    // Four tabs means five cells with no trailing tab, which matches the five visible captions of
    // the header.
    EXPECT_EQ(lines.at(1).count(QLatin1Char('\t')), 4);

    // The cash-account list leaves its hidden item column out.
    w->SSTab1->setCurrentIndex(ParameterPage::ContasCaixa);
    // Only the confirmation of this copy may be recorded, so the earlier records are dropped.
    boxes.clear();
    QTest::mouseClick(w->CmdCopiarCtb, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Os dados foram copiados para memória.")});
    const QStringList cash = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_GT(cash.size(), 2);
    EXPECT_TRUE(cash.at(0).startsWith(QStringLiteral("Código"))) << qPrintable(cash.at(0));
    // Three cells, each followed by its tab: the item code is not among them.
    for (const QString &line : cash.mid(0, 2)) {
        EXPECT_EQ(line.count(QLatin1Char('\t')), 3) << qPrintable(line);
        EXPECT_TRUE(line.endsWith(QLatin1Char('\t'))) << qPrintable(line);
    }
}

TEST_P(ParametersWindow, ClosingAndReopeningStartsFresh)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    clickBranch(w, 1);
    // A filter box is ticked and a branch loaded, so that reopening can be shown to reset both.
    w->CHK_AdmSemConta->setChecked(true);
    const int agreements = w->mArrConvenios.rowCount();
    w->close();
    // The agreement is inserted while the window is closed; a reopened window that counts one more
    // agreement must have read the table again rather than kept its old arrays.
    gConexao->execute(QStringLiteral("INSERT INTO RC_CLI_CONV (CD_EMP, CD_CONV, DS_CONV, TP_CONV) VALUES (1, 90, 'NOVO', 0)"));
    w = open();
    EXPECT_EQ(w->mArrConvenios.rowCount(), agreements + 1);
    EXPECT_FALSE(w->CHK_AdmSemConta->isChecked());
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
}

TEST_P(ParametersWindow, RefusesToCloseWhileBusy)
{
    CTB_CONF *w = open();
    w->show();
    // While busy, close() must be refused and the window must stay visible.
    w->setBusy(true);
    w->close();
    EXPECT_TRUE(w->isVisible());
    // Busy, the window takes no input but is not greyed for it.
    EXPECT_TRUE(w->SSTab1->isEnabled());
    // Once busy is turned off, the same close() succeeds.
    w->setBusy(false);
    w->close();
    EXPECT_FALSE(w->isVisible());
}

// ---- page 1 --------------------------------------------------------------------------------

TEST_P(ParametersWindow, OneGroupAtATimeListsItsBranchesAndLoadsTheFirst)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    ListBox *groups = w->LST_GRP_ECON;
    ASSERT_GE(groups->listCount(), 2);
    const QStringList everyBranch = entries(w->LST_FILIAIS);
    // The ticked groups come back as a list of their codes, so with one group ticked the result is
    // that group's code as a number.
    const auto ticked = [&] { return MontaListaSelecionados(*groups, true); };

    // The box of one group, then the text of another: only the last one stays ticked, its
    // branches are listed and the first of them is loaded.
    for (const auto &[index, spot] : {std::pair{0, ListSpot::CheckBox}, std::pair{1, ListSpot::Text}}) {
        SCOPED_TRACE(index);
        clickListItem(groups, index, spot);
        EXPECT_EQ(ticked(), QString::number(groups->itemData(index)));
        ASSERT_GT(w->LST_FILIAIS->listCount(), 0);
        // Listing only one group's branches must give fewer branches than the full list.
        EXPECT_LT(w->LST_FILIAIS->listCount(), everyBranch.size());
        EXPECT_EQ(w->LST_FILIAIS->listIndex(), 0);
        // The first listed branch is loaded with all 62 account kinds.
        EXPECT_EQ(column(w->mArrContasFilial, 1).size(), 62);
    }
    // The branches of group 1 are kept, to check that the space bar later restores the same list.
    const QStringList secondGroup = entries(w->LST_FILIAIS);

    // An arrow key ticks nothing: no group is left ticked, every branch is listed.
    pressKey(Qt::Key_Up);
    EXPECT_EQ(groups->listIndex(), 0);
    EXPECT_EQ(ticked(), QString());
    EXPECT_EQ(entries(w->LST_FILIAIS), everyBranch);
    // The space bar ticks the current group; a click on a ticked box unticks it.
    pressKey(Qt::Key_Down);
    // The space bar ticks the current group, which Down has made group 1.
    pressKey(Qt::Key_Space);
    EXPECT_EQ(ticked(), QString::number(groups->itemData(1)));
    EXPECT_EQ(entries(w->LST_FILIAIS), secondGroup);
    clickListItem(groups, 1, ListSpot::CheckBox);
    EXPECT_EQ(ticked(), QString());
    EXPECT_EQ(entries(w->LST_FILIAIS), everyBranch);
}

TEST_P(ParametersWindow, BranchLoadsEveryKindOrOnlyTheUnmappedOnes)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    clickBranch(w, 1);
    // Branch 1 has a row for every one of the 62 kinds, and its first row holds the analytic
    // account 1.1.01.002.
    EXPECT_EQ(column(w->mArrContasFilial, 1).size(), 62);
    EXPECT_EQ(w->mArrContasFilial.value(1, 3).toString(), QStringLiteral("1.1.01.002"));
    // Grid row 8, column 0 shows the kind's caption with its two-digit number.
    EXPECT_EQ(w->TDBGCnt->grid()->cellText(8, 0), QStringLiteral("07 - ENVIO DE NUMER. A MAIOR"));

    // A branch with no stored rows still gets all 62 kinds, each with an empty column 2.
    clickBranch(w, DemoParameters::kBranchWithoutRows);
    EXPECT_EQ(column(w->mArrContasFilial, 1).size(), 62);
    EXPECT_EQ(column(w->mArrContasFilial, 2), QStringList(62, QString()));

    // With the filter on, mapped kinds are left out. Kinds 0, 1 and 10 are mapped, so 62 − 3 = 59
    // rows remain: the first is kind 2, kind 10 is absent, and the last is kind 61.
    w->CHK_FiliaisSemConta->setChecked(true);
    clickBranch(w, DemoParameters::kBranchWithFewRows);  // kinds 0, 1 and 10 mapped
    const QStringList kinds = column(w->mArrContasFilial, 1);
    ASSERT_EQ(kinds.size(), 59);
    EXPECT_EQ(kinds.first(), QStringLiteral("2"));
    EXPECT_FALSE(kinds.contains(QStringLiteral("10")));
    EXPECT_EQ(kinds.last(), QStringLiteral("61"));
}

TEST_P(ParametersWindow, FilteredSaveKeepsTheHiddenKindsOfEverySelectedBranch)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    // Branch 1 is never selected here, so its rows must come through the save unchanged.
    const QString branch1Before = branchTable(1);
    w->CHK_FiliaisSemConta->setChecked(true);
    clickBranch(w, DemoParameters::kBranchWithoutRows);
    // Ctrl adds the second branch to the selection, so the save applies to both branches.
    clickBranch(w, DemoParameters::kBranchWithFewRows, Qt::ControlModifier);
    const QString before = branchTable(DemoParameters::kBranchWithFewRows);
    // With the filter on, the first visible row is kind 2, the first unmapped kind of the branch
    // with few rows.
    ASSERT_EQ(w->mArrContasFilial.value(1, 1).toString(), QStringLiteral("2"));
    w->mArrContasFilial.setValue(1, 2, QStringLiteral("1012"));
    w->mArrContasFilial.setValue(1, 3, QStringLiteral("1.1.02.002"));
    save(w);
    // The save asks first, then confirms the branches it will change as codes joined by a comma,
    // then reports success.
    EXPECT_EQ(boxes.texts(), (QStringList{"Deseja Salvar o Registro Atual?",
                                          QStringLiteral("Serão alterados os dados das filiais %1,%2\r\n deseja prosseguir?")
                                              .arg(DemoParameters::kBranchWithoutRows)
                                              .arg(DemoParameters::kBranchWithFewRows),
                                          "Informações atualizadas com sucesso."}));
    EXPECT_EQ(branchTable(DemoParameters::kBranchWithFewRows),
              before.left(before.indexOf(QLatin1Char(';'), before.indexOf(QLatin1Char(';')) + 1)) + QStringLiteral(";2|1.1.02.002|1012|NULL")
                  + before.mid(before.indexOf(QLatin1Char(';'), before.indexOf(QLatin1Char(';')) + 1)));
    // The branch that had no rows gets only the row typed; the empty kinds are not written as
    // rows.
    EXPECT_EQ(branchTable(DemoParameters::kBranchWithoutRows), QStringLiteral("2|1.1.02.002|1012|NULL"));
    EXPECT_EQ(branchTable(1), branch1Before);
}

TEST_P(ParametersWindow, SaveWithNoBranchSelectedWritesNothing)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    clickBranch(w, 1);
    const QString before = rowsOf(QStringLiteral("SELECT * FROM PRC_FILIAL_CNT_CTB ORDER BY 1, 2, 3"));
    // The Ctrl click takes out the only selected branch, which leaves the selection empty.
    clickBranch(w, 1, Qt::ControlModifier);  // the only selected branch taken out
    ASSERT_EQ(MontaListaSelecionados(*w->LST_FILIAIS), QString());
    save(w);
    // With no branch selected, the save asks and then reports that nothing was done, without
    // raising an error.
    EXPECT_EQ(boxes.texts(), (QStringList{"Deseja Salvar o Registro Atual?", "Transação não efetuada."}));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM PRC_FILIAL_CNT_CTB ORDER BY 1, 2, 3")), before);
    // The loaded array keeps what branch 1 showed even though the save was refused.
    EXPECT_EQ(w->mArrContasFilial.value(1, 3).toString(), QStringLiteral("1.1.01.002"));
    // The tab frame must be usable again after the refused save.
    EXPECT_TRUE(w->SSTab1->isEnabled());
}

TEST_P(ParametersWindow, GridCostCentreCodeIsLookedUp)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    clickBranch(w, DemoParameters::kBranchWithoutRows);
    // Two demo codes are looked up: one for a cost centre that takes entries (CNT_LANCTO = 1) and
    // one for a cost centre that does not.
    const QString takesEntries = rowsOf(QStringLiteral("SELECT MIN(CD_CENTRO_CTB_REDU) FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CNT_LANCTO = 1"));
    const QString noEntries = rowsOf(QStringLiteral("SELECT MIN(CD_CENTRO_CTB_REDU) FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CNT_LANCTO <> 1"));
    ArrayGridModel *grid = w->TDBGCnt->grid();
    EXPECT_TRUE(grid->applyEdit(1, 3, takesEntries));
    // The code typed is stored as six digits in array column 4, and columns 5 and 7 are filled by
    // the look-up.
    EXPECT_EQ(w->mArrContasFilial.value(1, 4).toString(), sixDigitCode(takesEntries.toLongLong()));
    EXPECT_FALSE(w->mArrContasFilial.value(1, 5).toString().isEmpty());
    EXPECT_FALSE(w->mArrContasFilial.value(1, 7).toString().isEmpty());
    // A code of zero is accepted, shown as "000000", and clears the description in column 5.
    EXPECT_TRUE(grid->applyEdit(1, 3, QStringLiteral("0")));
    EXPECT_EQ(w->mArrContasFilial.value(1, 4).toString(), QStringLiteral("000000"));
    EXPECT_TRUE(w->mArrContasFilial.value(1, 5).toString().isEmpty());
    boxes.clear();
    // A cost centre that takes no entries is refused: applyEdit returns false, the not-found
    // message is shown, and the cell stays empty.
    EXPECT_FALSE(grid->applyEdit(2, 3, noEntries));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Registro solicitado não localizado.")});
    EXPECT_TRUE(w->mArrContasFilial.value(2, 4).toString().isEmpty());
}

TEST_P(ParametersWindow, ApplyAndCopyServeOnlyTheCostCentreFound)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    clickBranch(w, 2);
    const QString code = rowsOf(QStringLiteral("SELECT MIN(CD_CENTRO_CTB_REDU) FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CNT_LANCTO = 1"));
    const QString internal = rowsOf(QStringLiteral("SELECT CD_CENTRO_CTB FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CD_CENTRO_CTB_REDU = %1").arg(code));

    // Empty code box: refused.
    boxes.clear();
    // The apply button refuses while no cost centre has been looked up.
    QTest::mouseClick(w->CMD_AplicaCentroCusto, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Informe o centro de custo corretamente.")});

    // A code typed and the box left by Enter: looked up, and applied to every row with a kind.
    showActive(w);
    QTest::mouseClick(w->TXT_CdCentroCusto, Qt::LeftButton);
    ASSERT_TRUE(w->TXT_CdCentroCusto->hasFocus());
    typeText(code);
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(w->TXT_CdCentroCusto->hasFocus());
    EXPECT_EQ(w->TXT_CdCentroCusto->text(), code);
    EXPECT_FALSE(w->TXT_DsCentroCusto->text().isEmpty());
    // A successful look-up stores the cost centre's internal code, not the reduced code that was
    // typed.
    EXPECT_EQ(QString::number(w->mCdCentroCusto), internal);
    boxes.clear();
    QTest::mouseClick(w->CMD_AplicaCentroCusto, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty());
    // Applying writes that internal code into column 7 of all 62 rows of the loaded branch.
    EXPECT_EQ(column(w->mArrContasFilial, 7), QStringList(62, internal));

    // Another code, left by Tab, whose look-up fails: the former internal code no longer serves.
    QTest::mouseClick(w->TXT_CdCentroCusto, Qt::LeftButton);
    // The code 99999 is expected to match no cost centre in the demo data.
    typeText(QStringLiteral("99999"));
    boxes.clear();
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Centro de custo não encontrado ou não recebe lançamentos.")});
    // After a failed look-up, focus stays in the code box.
    EXPECT_TRUE(w->TXT_CdCentroCusto->hasFocus());
    // Leaving it again for the button, the code untouched: the button refuses, and the box says
    // nothing more of the code it refused.
    boxes.clear();
    // The earlier successful look-up no longer counts, so applying is refused as if nothing had
    // been found.
    QTest::mouseClick(w->CMD_AplicaCentroCusto, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Informe o centro de custo corretamente.")});
}

// A code box that refused the code typed says so once per value typed: leaving it again, by Tab
// or for another control, says nothing more; the same code typed again is told again.
TEST_P(ParametersWindow, ACodeBoxSaysNotFoundOncePerValueTyped)
{
    // Each case names a page, a code box reached through a member pointer, and that box's
    // not-found message, so the same steps run for both boxes.
    struct Case {
        const char *name;
        int page;
        QLineEdit *CTB_CONF::*box;
        QString message;
    };
    const QList<Case> cases{
        {"costCentre", ParameterPage::Filiais, &CTB_CONF::TXT_CdCentroCusto,
         QStringLiteral("Centro de custo não encontrado ou não recebe lançamentos.")},
        {"cashAccount", ParameterPage::ContasCaixa, &CTB_CONF::TXT_CD_CNT,
         QStringLiteral("Registro solicitado não localizado.")},
    };
    CTB_CONF *w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showActive(w);
        QLineEdit *box = w->*c.box;
        showTabOf(box);
        ASSERT_EQ(w->SSTab1->currentIndex(), c.page);
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        // Selecting all makes the typed code replace whatever the box held before.
        box->selectAll();
        typeText(QStringLiteral("99999"));
        boxes.clear();
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        ASSERT_TRUE(box->hasFocus());
        // The refused text is kept, to prove later that leaving the box does not change or clear
        // it.
        const QString refused = box->text();

        // Left again by Tab, then again after a click back into it: nothing more is said.
        boxes.clear();
        pressKey(Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus());
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        pressKey(Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus());
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(box->text(), refused);

        // The same code typed again is a new value: told once more.
        QTest::mouseClick(box, Qt::LeftButton);
        // End, Backspace and the same last character leave the text as it was but count as a new
        // value typed, so the not-found message must appear again.
        pressKey(Qt::Key_End);
        pressKey(Qt::Key_Backspace);
        typeText(refused.right(1));
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        // The box is left empty.
        box->clear();
    }
}

TEST_P(ParametersWindow, CopyPanelReplacesTheDestinationsRows)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    clickBranch(w, 2);
    // Opening the copy panel disables the branch list of page 1 and selects branch 2 as the
    // origin; the origin is not offered as a destination.
    QTest::mouseClick(w->CMD_Replica, Qt::LeftButton);
    ASSERT_TRUE(w->pformReplica->isVisibleTo(w));
    EXPECT_FALSE(w->LST_FILIAIS->isEnabled());
    ASSERT_EQ(w->LST_FILIAIS_ORIGEM->itemData(w->LST_FILIAIS_ORIGEM->listIndex()), 2);
    EXPECT_EQ(indexOf(w->LST_FILIAIS_DESTINO, 2), -1);

    const QString code = rowsOf(QStringLiteral("SELECT MIN(CD_CENTRO_CTB_REDU) FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CNT_LANCTO = 1"));
    const QString internal = rowsOf(QStringLiteral("SELECT CD_CENTRO_CTB FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CD_CENTRO_CTB_REDU = %1").arg(code));
    w->TXT_CdCentroCustoFiliais->setText(code);
    // The cost centre is validated directly, so that the panel has a looked-up internal code
    // before anything is written.
    w->ValidaCentroCusto(w->TXT_CdCentroCustoFiliais, w->TXT_DsCentroCustoFiliais, w->mCdCentroCusto);

    // No destination: nothing written, no message.
    const QString before = rowsOf(QStringLiteral("SELECT * FROM PRC_FILIAL_CNT_CTB ORDER BY 1, 2, 3"));
    boxes.clear();
    // With no destination selected, the write is silent and the table snapshot must stay equal.
    QTest::mouseClick(w->CMD_GravaReplicacao, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM PRC_FILIAL_CNT_CTB ORDER BY 1, 2, 3")), before);

    // One destination: no question, replaced at once, every row with the panel's cost centre.
    clickListItem(w->LST_FILIAIS_DESTINO, indexOf(w->LST_FILIAIS_DESTINO, DemoParameters::kBranchWithFewRows));
    // With a single destination there is no question: the destination gets as many rows as branch
    // 2, and every row carries the panel's internal cost centre, so the distinct query returns one
    // value.
    QTest::mouseClick(w->CMD_GravaReplicacao, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Transação efetuada com sucesso.")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = %1")
                         .arg(DemoParameters::kBranchWithFewRows)),
              rowsOf(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 2")));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT DISTINCT CD_CENTRO_CTB FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = %1")
                         .arg(DemoParameters::kBranchWithFewRows)),
              internal);

    // Two destinations: the question names them, and "no" changes nothing.
    const QString afterCopy = rowsOf(QStringLiteral("SELECT * FROM PRC_FILIAL_CNT_CTB ORDER BY 1, 2, 3"));
    // Ctrl adds branch 3 as a second destination; the question lists branch 3 before the branch
    // with few rows.
    clickListItem(w->LST_FILIAIS_DESTINO, indexOf(w->LST_FILIAIS_DESTINO, 3), ListSpot::Text, Qt::ControlModifier);
    boxes.clear();
    // The recorded answer makes the question return No, and after that the table must equal the
    // snapshot taken after the first copy.
    boxes.answerNext(MessageBoxAnswer::No);
    QTest::mouseClick(w->CMD_GravaReplicacao, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Os dados das filiais 3,%1 serão substituídos pelas novas informações.\r\n"
                                                        "Deseja prosseguir?")
                                             .arg(DemoParameters::kBranchWithFewRows)});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM PRC_FILIAL_CNT_CTB ORDER BY 1, 2, 3")), afterCopy);

    // Closing the panel hides it and enables the branch list again.
    QTest::mouseClick(w->CMD_Fecha, Qt::LeftButton);
    EXPECT_FALSE(w->pformReplica->isVisibleTo(w));
    EXPECT_TRUE(w->LST_FILIAIS->isEnabled());
}

// ---- pages 0, 2 to 5 ----------------------------------------------------------------------------

TEST_P(ParametersWindow, CardAdministratorsGetARowOfEachKindAndLeaveTheFilter)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::AdmCartao);
    // Saving the card page with nothing typed still writes rows: five administrators with two rows
    // each gives 10.
    save(w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));
    const QString administrators = QStringLiteral("SELECT COUNT(*) FROM RC_CLI_CNT_CTB WHERE CD_EMP = 1 AND CD_CLI IN (3, 900, 901, 902, 903)");
    EXPECT_EQ(rowsOf(administrators), QStringLiteral("10"));
    // Saving again writes no second row.
    save(w);
    EXPECT_EQ(rowsOf(administrators), QStringLiteral("10"));
    // Administrators stored with "0" still count as without an account.
    w->CHK_AdmSemConta->setChecked(true);
    QTest::mouseClick(w->CMD_LISTAR_CARTAO, Qt::LeftButton);
    EXPECT_EQ(column(w->mArrAdmCartao, 1), (QStringList{"003", "903"}));
    EXPECT_EQ(column(w->mArrAdmComissao, 1), (QStringList{"003", "902", "903"}));
}

TEST_P(ParametersWindow, ACardListLongerThanItsArraysShowsWhole)
{
    CTB_CONF *w = open();
    // The array's row count at opening decides how many administrators are added: five more than
    // fit.
    const int opening = w->mArrAdmCartao.rowCount();
    // The new administrators take codes starting at 950. If the array opened with 10 rows, codes
    // 950 to 964 are added, and the list holds 5 + 10 + 5 = 20 rows ending in 964.
    for (int code = 950; code < 950 + opening + 5; ++code) {
        gConexao->execute(QStringLiteral("INSERT INTO RC_CLI (CD_EMP, CD_CLI, RZ_CLI, ESP_CLI) VALUES (1, %1, 'ZZ ADM %1', 5)").arg(code));
        gConexao->execute(QStringLiteral("INSERT INTO RC_ADM_CARTAO_RC_CLI (CD_EMP, CD_CLI) VALUES (1, %1)").arg(code));
    }
    QTest::mouseClick(w->CMD_LISTAR_CARTAO, Qt::LeftButton);
    const QStringList codes = column(w->mArrAdmCartao, 1);
    EXPECT_EQ(codes.size(), 5 + opening + 5);
    EXPECT_EQ(codes.last(), QString::number(950 + opening + 4));
    EXPECT_EQ(column(w->mArrAdmComissao, 1), codes);
    // The grid's row count follows the array after the array has grown.
    EXPECT_EQ(w->TDBGCartao->grid()->rowCount(), w->mArrAdmCartao.rowCount());
}

TEST_P(ParametersWindow, BankAccountLinesOfOneAccountHoldWhatWasTypedLast)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::ContasBancarias);
    // find searches column 1 from the given row and returns a 1-based row; the second search
    // starts just below the first hit, so it finds the other line of the same account.
    const int upper = w->mArrContasBancarias.find(1, 1, QStringLiteral("001"));
    ASSERT_GE(upper, 1);
    const int lower = w->mArrContasBancarias.find(upper + 1, 1, QStringLiteral("001"));
    ASSERT_GT(lower, upper);
    // An edit to column 2 of the upper line must show up in column 3 of the lower line, and the
    // save must store that value for the account.
    ASSERT_TRUE(w->TDBGBancos->grid()->applyEdit(upper, 2, QStringLiteral("1099")));
    EXPECT_EQ(w->mArrContasBancarias.value(lower, 3).toString(), QStringLiteral("1099"));
    save(w);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT_RED FROM BC_CONTAS WHERE CD_EMP = 1 AND CD_CNT = 1")), QStringLiteral("1099"));
}

TEST_P(ParametersWindow, ListsOfTheFinancialPagesShowTheirColumns)
{
    CTB_CONF *w = open();
    QTest::mouseClick(w->CmdListarDoacao, Qt::LeftButton);
    // The donation entities are listed by name, which is why their codes are not in order.
    EXPECT_EQ(column(w->mArrEntidadesDoacao, 2),
              (QStringList{"APAE REGIONAL", "ASSOCIACAO D'AMPARO", "CRECHE PEQUENO PRINCIPE", "HOSPITAL DA CRIANCA",
                           "LAR DOS IDOSOS SAO JOSE"}));
    EXPECT_EQ(column(w->mArrEntidadesDoacao, 1), (QStringList{"005", "003", "002", "004", "001"}));
    EXPECT_EQ(column(w->mArrEntidadesDoacao, 3), (QStringList{"", "4012", "4011", "", "4011"}));
    // Column 4 can hold an empty string, a "0" or an analytic account.
    EXPECT_EQ(column(w->mArrEntidadesDoacao, 4), (QStringList{"", "4.1.02.002", "4.1.02.001", "0", "4.1.02.001"}));
    // Listing fills the grid without resizing the array of 15 rows.
    EXPECT_EQ(w->mArrEntidadesDoacao.rowCount(), 15);
    // The list emptied the other grids.
    EXPECT_TRUE(column(w->mArrAdmCartao, 1).isEmpty());

    // Listing the PBM agreements shows three of them, and only the first has accounts.
    QTest::mouseClick(w->CMD_LISTA_CONV_PBM, Qt::LeftButton);
    EXPECT_EQ(column(w->mArrConveniosPbm, 1), (QStringList{"00000004", "00000006", "00000005"}));
    EXPECT_EQ(column(w->mArrConveniosPbm, 3), (QStringList{"1021", "", ""}));
    EXPECT_EQ(column(w->mArrConveniosPbm, 4), (QStringList{"1.1.03.001", "", ""}));
    // With the filter on, the agreement that has accounts is dropped.
    w->CHK_PBMSemConta->setChecked(true);
    QTest::mouseClick(w->CMD_LISTA_CONV_PBM, Qt::LeftButton);
    EXPECT_EQ(column(w->mArrConveniosPbm, 1), (QStringList{"00000006", "00000005"}));

    // The plain agreement list leaves out an agreement with no type and pads every code to 8
    // characters.
    QTest::mouseClick(w->CMD_LISTAR_CONV, Qt::LeftButton);
    const QStringList names = column(w->mArrConvenios, 2);
    EXPECT_FALSE(names.isEmpty());
    EXPECT_FALSE(names.contains(QStringLiteral("CONVENIO SEM TIPO")));
    for (const QString &code : column(w->mArrConvenios, 1))
        EXPECT_EQ(code.size(), 8);
}

TEST_P(ParametersWindow, TheLockPageHasNoSaveOfItsOwn)
{
    CTB_CONF *w = open();
    w->SSTab1->setCurrentIndex(ParameterPage::Bloqueios);
    // Saving on the lock page reports that nothing was done, and that refusal must not raise an
    // error.
    save(w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Transação não efetuada."));
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace paramtest
