// What the parameters window's cells and boxes take from a clerk: the branch grid's kind is the
// one its load gave each row, a cash-account save with a box not filled names the box and writes
// nothing, and the digit boxes take Delete and the right-click menu's paste as they take the keys.
#include "window_fixture.h"

#include "parameters/client_accounts_page.h"
#include "parameters/supplier_accounts_page.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

namespace paramtest {

class ParametersCellsAndBoxes : public ParametersWindowOnDemo {
protected:
    // A click into the box, which selects its text, and the text typed over it (Backspace
    // empties it first, so an empty `text` leaves the box empty).
    static void typeInto(QLineEdit *box, const QString &text)
    {
        bringIntoReach(box);
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_EQ(focusedWidget(), box) << qPrintable(box->objectName());
        pressKey(Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Backspace);
        typeText(text);
    }

    int cashRowCount() { return rowsOf(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_GLB_DESP_REC_PARAM")).toInt(); }
};

// Whatever is typed on the kind of a row (digits of another kind, letters, a text longer than any
// kind), the row keeps its kind and the save writes the branch's rows without an error.
TEST_P(ParametersCellsAndBoxes, AKindCellTakesNoTypingAndTheSaveKeepsTheLoadedKinds)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    clickListItem(w->LST_FILIAIS, 0);
    const QString branch = QString::number(w->LST_FILIAIS->itemData(0));
    EditableArrayGrid *grid = w->TDBGCnt;
    ASSERT_EQ(w->mArrContasFilial.value(1, 1).toString(), QStringLiteral("0"));
    clickCell(grid, 0, 1);
    typeText(QStringLiteral("5151"));
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(w->mArrContasFilial.value(1, 2).toString(), QStringLiteral("5151"));

    struct Typed {
        const char *name;
        QString text;
    };
    const QList<Typed> typed{{"another kind", QStringLiteral("99")},
                             {"letters", QStringLiteral("caixa")},
                             {"longer than any kind", QString(300, QLatin1Char('7'))}};
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.name);
        clickCell(grid, 0, 0);
        typeText(t.text);
        pressKey(Qt::Key_Tab);
        EXPECT_FALSE(grid->editActive());
        EXPECT_EQ(w->mArrContasFilial.value(1, 1).toString(), QStringLiteral("0"));
        EXPECT_EQ(grid->grid()->cellText(1, 0), QStringLiteral("00 - CONTA CAIXA"));
        // A row past the 62 kinds gets none either.
        clickCell(grid, 62, 0);
        typeText(t.text);
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(w->mArrContasFilial.value(63, 1).toString().isEmpty());
    }

    boxes.clear();
    errors.clear();
    clickButton(w->CMD_GRAVAR_FILIAIS);
    EXPECT_TRUE(errors.isEmpty()) << (errors.isEmpty() ? "" : qPrintable(errors.first().details));
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("Informações atualizadas com sucesso.")))
        << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT TP_CNT_CTB, CD_CTB_CNT_RED FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1"
                                    " AND CD_FILIAL = %1 AND (TP_CNT_CTB = 0 OR TP_CNT_CTB > 61)")
                         .arg(branch)),
              QStringLiteral("0|5151"));
}

// "Gravar" on page "Contas contábeis" with a box the clerk did not fill (left empty, or 0): the
// error dialog names the box, and nothing is written.
TEST_P(ParametersCellsAndBoxes, ACashAccountSaveWithABoxNotFilledNamesTheBoxAndWritesNothing)
{
    const QString item = rowsOf(QStringLiteral("SELECT MIN(CD_DESP_REC) FROM GLB_DESP_REC WHERE CD_EMP = 1"));
    ASSERT_FALSE(item.isEmpty());
    struct Case {
        const char *name;
        std::optional<QString> branch;  // nullopt: the box is not typed into
        std::optional<QString> account;
        QString message;
    };
    const QList<Case> cases{
        {"nothing typed", std::nullopt, std::nullopt, QStringLiteral("Informe o código da filial.")},
        {"branch only", QStringLiteral("1"), std::nullopt, QStringLiteral("Informe o código da conta.")},
        {"account only", std::nullopt, item, QStringLiteral("Informe o código da filial.")},
        {"branch emptied", QString(), item, QStringLiteral("Informe o código da filial.")},
        {"branch 0", QStringLiteral("0"), item, QStringLiteral("Informe o código da filial.")},
        {"account 0", QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Informe o código da conta.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CTB_CONF *w = openShown();
        ASSERT_NE(w, nullptr);
        const int before = cashRowCount();
        if (c.branch)
            typeInto(w->TXT_FILIAL, *c.branch);
        if (c.account)
            typeInto(w->TXT_CD_CNT, *c.account);
        boxes.clear();
        errors.clear();
        clickButton(w->cmd_Gravar_param_contas);
        ASSERT_EQ(errors.size(), 1) << qPrintable(boxes.texts().join(QLatin1Char('|')));
        EXPECT_EQ(errors.first().number, ERRO_DADOS_USUARIO);
        EXPECT_EQ(errors.first().details, QStringLiteral("9999 - ") + c.message);
        EXPECT_EQ(errors.first().caption, QStringLiteral("Parametrização de contas contábeis"));
        EXPECT_FALSE(boxes.texts().contains(QStringLiteral("Informações atualizadas com sucesso.")));
        EXPECT_EQ(cashRowCount(), before);
        EXPECT_FALSE(gConexao->inTransaction());
    }
}

// The boxes that take digits only: Delete deletes in them as Backspace does.
TEST_P(ParametersCellsAndBoxes, DeleteWorksInTheDigitBoxes)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    ClientAccountsPage *clients = w->pageClientes;
    SupplierAccountsPage *suppliers = w->pageFornecedores;
    for (QLineEdit *box : {w->TXT_CdCentroCusto, w->TXT_FILIAL, w->TXT_CD_CNT, clients->TXT_CD_CLIENTE,
                           clients->TXT_CONTA_REDUZIDA_CLIENTE, clients->TXT_NR_CNT_RED_CLIENTE, suppliers->TXT_CD_FORN,
                           w->TXT_NR_CONTA_RED_MOV_OP_DEB}) {
        SCOPED_TRACE(box->objectName().toStdString());
        typeInto(box, QStringLiteral("1234"));
        ASSERT_EQ(box->text(), QStringLiteral("1234"));
        pressKey(Qt::Key_Home);
        pressKey(Qt::Key_Delete);
        EXPECT_EQ(box->text(), QStringLiteral("234"));
        pressKey(Qt::Key_End);
        pressKey(Qt::Key_Backspace);
        EXPECT_EQ(box->text(), QStringLiteral("23"));
        // Emptied again, so that leaving it looks nothing up.
        pressKey(Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Delete);
        EXPECT_EQ(box->text(), QString());
    }
}

// The paste of a box's right-click menu lets through what typing lets through: digits only into
// the digit boxes, upper case into the others, as the paste key does.
TEST_P(ParametersCellsAndBoxes, TheMenuPasteTakesWhatTheBoxTakesFromTheKeys)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    ClientAccountsPage *clients = w->pageClientes;
    struct Case {
        QLineEdit *box;
        QString expected;
    };
    const QList<Case> cases{{w->TXT_CdCentroCusto, QStringLiteral("123")},
                            {clients->TXT_CD_CLIENTE, QStringLiteral("12,3")},
                            {clients->TXT_CONTA_CONTABIL_CLIENTE, QStringLiteral("123")},
                            {w->TXT_FILIAL, QStringLiteral("12,3")},
                            {w->TxtNrCntCart, QStringLiteral("1A2,-3")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        typeInto(c.box, QString());
        QGuiApplication::clipboard()->setText(QStringLiteral("1a2,-3\r\n"));
        rightClickWidget(c.box);
        chooseOpenMenuItem(QLineEdit::tr("&Paste"));
        EXPECT_EQ(c.box->text(), c.expected);
        // The paste key gives the same.
        typeInto(c.box, QString());
        pressKey(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.box->text(), c.expected);
        typeInto(c.box, QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ParametersCellsAndBoxes, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest
