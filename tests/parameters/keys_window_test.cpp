// The parameters window driven by the keyboard and the mouse as a clerk drives it: Esc leaves the
// window and its edits alone, Enter in a cell editor moves on, a date box takes the date typed
// after a click anywhere in it (and a period that is not whole is told), the clipboard keys work
// in a digit box, letters never reach a reduced account through a box, the focus survives the
// busy actions, and the branch a group click loads is the highlighted one.
#include "window_fixture.h"
#include "window_system_input.h"

#include "parameters/client_accounts_page.h"
#include "parameters/export_locks_page.h"
#include "parameters/supplier_accounts_page.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace paramtest {

class ParametersKeys : public ParametersWindowOnDemo {
protected:
    // Clicks the grid's cell (array row from 1, grid column from 0) after bringing its page up.
    static void clickCell(EditableArrayGrid *grid, int row, int col)
    {
        showTabOf(grid);
        const QModelIndex cell = grid->grid()->index(row - 1, col);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }

    // Clicks into a box near its right end, past its text.
    static void clickRightOf(QLineEdit *box)
    {
        showTabOf(box);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    }
};

TEST_P(ParametersKeys, EscapeLeavesTheWindowAndItsEditsAlone)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    clickListItem(w->LST_FILIAIS, 0);
    clickCell(w->TDBGCnt, 1, 1);
    typeText(QStringLiteral("9999"));
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(w->mArrContasFilial.value(1, 2).toString(), QStringLiteral("9999"));
    for (int i = 0; i < 2; ++i)
        pressKey(Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->result(), 0);
    EXPECT_EQ(w->mArrContasFilial.value(1, 2).toString(), QStringLiteral("9999"));
    // In a box too.
    QTest::mouseClick(w->TXT_CdCentroCusto, Qt::LeftButton);
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
}

TEST_P(ParametersKeys, EnterInACellEditorCommitsAndMovesToTheNextControl)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    showTabOf(w->CmdListarDoacao);
    QTest::mouseClick(w->CmdListarDoacao, Qt::LeftButton);
    EditableArrayGrid *grid = w->TDBGDoacao;
    ASSERT_FALSE(w->mArrEntidadesDoacao.value(2, 1).toString().isEmpty());
    const QVariant secondCode = w->mArrEntidadesDoacao.value(2, 1);

    clickCell(grid, 1, 2);
    typeText(QStringLiteral("123"));
    ASSERT_TRUE(grid->editActive());
    pressKey(Qt::Key_Return);
    EXPECT_EQ(w->mArrEntidadesDoacao.value(1, 3).toString(), QStringLiteral("123"));
    EXPECT_FALSE(grid->editActive());
    EXPECT_NE(focusedWidget(), grid);
    EXPECT_FALSE(grid->isAncestorOf(focusedWidget()));

    // The entity's code opens no editor; keys typed on it change nothing.
    clickCell(grid, 2, 0);
    typeText(QStringLiteral("77"));
    EXPECT_FALSE(grid->editActive());
    EXPECT_EQ(w->mArrEntidadesDoacao.value(2, 1), secondCode);
}

TEST_P(ParametersKeys, EveryEditableColumnHoldsItsLengthAndCodesAreReadOnly)
{
    CTB_CONF *w = open();
    ASSERT_NE(w, nullptr);
    for (EditableArrayGrid *grid : w->findChildren<EditableArrayGrid *>()) {
        const ArrayGridModel &model = *grid->grid();
        for (int col = 0; col < model.columnCount(); ++col) {
            if (!model.isColumnVisible(col))
                continue;
            const QString where = grid->objectName() + QLatin1Char(' ') + model.caption(col);
            const bool editable = model.flags(model.index(0, col)) & Qt::ItemIsEditable;
            const bool chosen = !model.valueList(col).items.isEmpty() && model.valueList(col).presentation == 2;
            if (model.caption(col) == QStringLiteral("Código") && grid != w->TDBGCnt) {
                EXPECT_FALSE(editable) << qPrintable(where);
            }
            if (editable && !chosen) {
                EXPECT_GT(model.maxLength(col), 0) << qPrintable(where);
            }
        }
    }
    EXPECT_EQ(w->TDBGCnt->grid()->maxLength(3), 6);
    EXPECT_FALSE(w->TDBGCnt->grid()->flags(w->TDBGCnt->grid()->index(0, 4)) & Qt::ItemIsEditable);
}

TEST_P(ParametersKeys, DateBoxTakesTheDigitsTypedAfterAClickAndAPeriodNotWholeIsTold)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    clickRightOf(w->MSK_DT_INI);
    ASSERT_EQ(focusedWidget(), w->MSK_DT_INI);
    typeText(QStringLiteral("01092026"));
    EXPECT_EQ(w->MSK_DT_INI->text(), QStringLiteral("01/09/2026"));
    clickRightOf(w->pageBloqueios->MSK_DT_FIM);
    typeText(QStringLiteral("3009202"));

    boxes.clear();
    clickListItem(w->LST_GRP_ECO, 0, ListSpot::CheckBox);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Data final inválida.")});

    // The same box clicked again and typed whole: the group click builds the tree, silently.
    clickRightOf(w->pageBloqueios->MSK_DT_FIM);
    typeText(QStringLiteral("30092026"));
    EXPECT_EQ(w->pageBloqueios->MSK_DT_FIM->text(), QStringLiteral("30/09/2026"));
    boxes.clear();
    clickListItem(w->LST_GRP_ECO, 0, ListSpot::CheckBox);
    clickListItem(w->LST_GRP_ECO, 0, ListSpot::CheckBox);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_GT(w->pageBloqueios->trvParametroCont->topLevelItemCount(), 0);
}

TEST_P(ParametersKeys, ClipboardKeysWorkInADigitBox)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    QLineEdit *box = w->TXT_CdCentroCusto;
    showTabOf(box);
    QTest::mouseClick(box, Qt::LeftButton);
    typeText(QStringLiteral("4001"));
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("4444"));
    EXPECT_EQ(box->text(), QStringLiteral("4444"));
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4444"));
    QGuiApplication::clipboard()->setText(QStringLiteral("1a2-3\r\n"));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("123"));
}

TEST_P(ParametersKeys, LettersNeverReachAReducedAccountThroughABox)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    struct Case {
        QLineEdit *box;
        QPushButton *list;
        QPushButton *apply;
        GridArray *array;
        QString name;
    };
    const QList<Case> cases{
        {w->TxtNrCntRedCart, w->CMD_LISTAR_CARTAO, w->CmdReplicaCatao, &w->mArrAdmCartao,
         QStringLiteral("Reduzida (Conta da administradora)")},
        {w->TxtNrCntRedCartAdm, w->CMD_LISTAR_CARTAO, w->CmdReplicaCartAdm, &w->mArrAdmComissao,
         QStringLiteral("Reduzida (Conta de comissão da administradora)")},
        {w->TxtNrCntRedConv, w->CMD_LISTAR_CONV, w->CmdReplicaConta, &w->mArrConvenios, QStringLiteral("Reduzida")},
        {w->TxtNrCntRedPbm, w->CMD_LISTA_CONV_PBM, w->CmdReplicPbm, &w->mArrConveniosPbm, QStringLiteral("Reduzida")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        showTabOf(c.list);
        QTest::mouseClick(c.list, Qt::LeftButton);
        ASSERT_FALSE(c.array->value(1, 1).toString().isEmpty());
        const QVariant before = c.array->value(1, 3);
        QTest::mouseClick(c.box, Qt::LeftButton);
        typeText(QStringLiteral("12ab"));
        boxes.clear();
        QTest::mouseClick(c.apply, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Campo \"%1\": \"12AB\" não é uma conta reduzida válida."
                                                            " Digite somente números (até 9 dígitos).")
                                                 .arg(c.name)});
        EXPECT_EQ(c.array->value(1, 3), before);
        EXPECT_EQ(focusedWidget(), c.box);
        // Digits are applied.
        typeText(QStringLiteral("321"));
        boxes.clear();
        QTest::mouseClick(c.apply, Qt::LeftButton);
        EXPECT_TRUE(boxes.texts().isEmpty());
        EXPECT_EQ(c.array->value(1, 3).toString(), QStringLiteral("321"));
    }

    // The individual supplier's box takes any key: letters are refused before the save asks.
    SupplierAccountsPage *page = w->pageFornecedores;
    showTabOf(page->TXT_CONTA_REDUZIDA_FORN);  // a click on its tab
    QTest::mouseClick(page->TXT_CONTA_REDUZIDA_FORN, Qt::LeftButton);
    typeText(QStringLiteral("4x"));
    boxes.clear();
    errors.clear();
    QTest::mouseClick(page->cmd_gravar_forn_cnt, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Campo \"Reduzida\": \"4X\" não é uma conta reduzida válida."
                                                        " Digite somente números (até 9 dígitos).")});
    EXPECT_TRUE(errors.isEmpty());
}

// Text dropped from another program, or pasted from the X selection by the middle button (on a
// display that has one), brings into a client's account box only what typing it would: its digits.
TEST_P(ParametersKeys, ADropOrTheXSelectionBringsOnlyDigitsIntoAnAccountBox)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    QLineEdit *box = w->pageClientes->TXT_CONTA_CONTABIL_CLIENTE;
    clickRightOf(box);
    const QPoint end(box->width() - 4, box->height() / 2);
    dropTextOnWindow(box, QStringLiteral("8.8.DROP.Z"), end);
    EXPECT_EQ(box->text(), QStringLiteral("88"));
    if (setXSelection(QStringLiteral("9.9.ABC.XY"))) {
        queueWindowMiddleClick(box, end);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->text(), QStringLiteral("8899"));
    }
}

TEST_P(ParametersKeys, FocusReturnsToTheControlAfterABusyAction)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    clickListItem(w->LST_GRP_ECON_CNTS_BANC, 0, ListSpot::CheckBox);
    EXPECT_EQ(focusedWidget(), w->LST_GRP_ECON_CNTS_BANC);
    for (QPushButton *button : {w->CMD_LISTAR_BANCOS, w->CmdListarDoacao, w->CMD_LISTAR_CARTAO}) {
        showTabOf(button);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(focusedWidget(), button) << qPrintable(button->objectName());
    }
    SupplierAccountsPage *page = w->pageFornecedores;
    clickListItem(page->LST_TP_FORN, 0, ListSpot::CheckBox); // its tab opened by a click first
    QTest::mouseClick(page->CMD_ListaForn, Qt::LeftButton);
    EXPECT_EQ(focusedWidget(), page->CMD_ListaForn);
}

TEST_P(ParametersKeys, TheBranchAGroupClickLoadsIsTheHighlightedOne)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    const auto highlighted = [w] { return w->selectedBranchCodes(); };
    ASSERT_GE(w->LST_FILIAIS->listIndex(), 0);
    EXPECT_EQ(highlighted(), QStringList{QString::number(w->LST_FILIAIS->itemData(w->LST_FILIAIS->listIndex()))});
    clickListItem(w->LST_GRP_ECON, 1, ListSpot::CheckBox);
    ASSERT_EQ(w->LST_FILIAIS->listIndex(), 0);
    const QString first = QString::number(w->LST_FILIAIS->itemData(0));
    EXPECT_EQ(highlighted(), QStringList{first});
    EXPECT_EQ(w->mArrContasFilial.value(1, 6).toString().isEmpty() ? first : w->mArrContasFilial.value(1, 6).toString(),
              first);

    // "Gravar" then stores the loaded branch's rows.
    clickCell(w->TDBGCnt, 1, 1);
    typeText(QStringLiteral("5151"));
    pressKey(Qt::Key_Tab);
    boxes.clear();
    errors.clear();
    QTest::mouseClick(w->CMD_GRAVAR_FILIAIS, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("Informações atualizadas com sucesso.")))
        << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT_RED FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = %1"
                                    " AND TP_CNT_CTB = 0")
                         .arg(first)),
              QStringLiteral("5151"));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ParametersKeys, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest
