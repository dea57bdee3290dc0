// The parameters window driven through the window system: a "Gravar" pressed by its access key
// after a code typed into a box runs the box's look-up first, and a look-up that refuses the code
// cancels the press; the mouse wheel over a combo without the focus, or over an open cell editor,
// changes nothing; the lock panel's date boxes select their date only when entered from another
// control. The same tests run under a window manager (WindowManager.* in CMakeLists.txt).
#include "window_fixture.h"

#include "parameters/account_combos.h"
#include "parameters/cash_pages.h"
#include "parameters/client_accounts_page.h"
#include "parameters/export_locks_page.h"
#include "parameters/nature_accounts_page.h"
#include "parameters/supplier_accounts_page.h"
#include "platform/ui/data_combo.h"
#include "window_system_input.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace paramtest {

void settle(int ms = 60)
{
    QTest::qWait(ms);
}

// Waits until `done` holds, at most a few seconds (a save runs its statements aside while the
// window waits).
void waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
}

const QString kSaved = QStringLiteral("Informações atualizadas com sucesso.");
const QString kNotFound = QStringLiteral("Registro solicitado não localizado.");

// ---- access keys ---------------------------------------------------------------------------------

class AccessKeysInTheWindow : public ParametersWindowOnDemo {
protected:
    // The window shown at a clerk's size and active.
    CTB_CONF *openOnScreen()
    {
        CTB_CONF *w = openShown();
        showOnClerksScreen(w);
        EXPECT_TRUE(activateThroughWindowSystem(w));
        return w;
    }

    // A click into the box, the keys of `text` over its selected text.
    static void typeIntoBox(QLineEdit *box, const QString &text)
    {
        queueWindowClick(box);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), box);
        queueWindowKeys(box, text);
        settle();
    }

    // Alt and the letter; the press, and the save it starts, done.
    void pressAccessKey(QWidget *window, QChar letter, const QString &lastMessage)
    {
        queueWindowAccessKey(window, letter);
        settle(200);
        waitUntil([&] { return !boxes.texts().isEmpty() && boxes.texts().last() == lastMessage; });
        settle();
    }

    // Two clients of the company with accounts of their own, each as "code|analytic|reduced".
    QStringList twoClients()
    {
        return rowsOf(QStringLiteral("SELECT A.CD_CLI, A.CD_CTB_CNT, A.CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB A"
                                     " INNER JOIN RC_CLI C ON C.CD_CLI = A.CD_CLI"
                                     " INNER JOIN GLB_CID D ON D.CD_CID = C.CD_CID"
                                     " WHERE A.CD_EMP = 1 AND A.TP_CNT_CTB = 0 ORDER BY A.CD_CTB_CNT_RED, A.CD_CLI"))
            .split(QLatin1Char(';'));
    }
};

// A client looked up (Tab), then another client's code typed and "Gravar" pressed by Alt+G: the
// second client is looked up before the save, which keeps its own accounts; the first client's
// accounts stay the first client's.
TEST_P(AccessKeysInTheWindow, AClientSavedByItsAccessKeyIsLookedUpFirst)
{
    CTB_CONF *w = openOnScreen();
    ClientAccountsPage *page = w->pageClientes;
    showTabOf(page->TXT_CD_CLIENTE);
    const QStringList clients = twoClients();
    ASSERT_GE(clients.size(), 2);
    const QStringList first = clients.first().split(QLatin1Char('|'));
    const QStringList second = clients.last().split(QLatin1Char('|'));
    ASSERT_NE(first.value(2), second.value(2));
    const QString before = rowsOf(QStringLiteral("SELECT CD_CLI, CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB"
                                                 " WHERE TP_CNT_CTB = 0 ORDER BY 1"));

    typeIntoBox(page->TXT_CD_CLIENTE, first.value(0));
    queueWindowKey(w, Qt::Key_Tab);
    settle();
    ASSERT_EQ(page->TXT_CONTA_REDUZIDA_CLIENTE->text(), first.value(2));
    typeIntoBox(page->TXT_CD_CLIENTE, second.value(0));
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);
    pressAccessKey(w, QLatin1Char('g'), kSaved);

    EXPECT_FALSE(boxes.texts().contains(kNotFound)) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), kSaved);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CLI, CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB"
                                    " WHERE TP_CNT_CTB = 0 ORDER BY 1")),
              before);
    EXPECT_TRUE(errors.isEmpty());
}

// A supplier looked up, then another supplier's code and Alt+G: the second supplier keeps its own
// accounts and its own flag for the third-party code.
TEST_P(AccessKeysInTheWindow, ASupplierSavedByItsAccessKeyIsLookedUpFirst)
{
    CTB_CONF *w = openOnScreen();
    SupplierAccountsPage *page = w->pageFornecedores;
    showTabOf(page->TXT_CD_FORN);
    const QString table = QStringLiteral("SELECT A.CD_FORN, A.CD_CTB_CNT, A.CD_CTB_CNT_RED, A.FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT"
                                         " FROM PG_FORN_CNT_CTB A INNER JOIN PG_FORN F ON F.CD_FORN = A.CD_FORN"
                                         " WHERE A.CD_EMP = 1 AND A.TP_CNT_CTB = 0 AND F.STS_FORN = 0");
    const QStringList flagged = rowsOf(table + QStringLiteral(" AND A.FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT = 1 ORDER BY 1"))
                                    .split(QLatin1Char(';'));
    const QStringList plain = rowsOf(table + QStringLiteral(" AND A.FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT = 0 ORDER BY 1"))
                                  .split(QLatin1Char(';'));
    const QString firstCode = plain.first().section(QLatin1Char('|'), 0, 0);
    const QString secondCode = flagged.first().section(QLatin1Char('|'), 0, 0);
    ASSERT_FALSE(firstCode.isEmpty());
    ASSERT_FALSE(secondCode.isEmpty());
    const QString before = rowsOf(table + QStringLiteral(" ORDER BY 1"));

    typeIntoBox(page->TXT_CD_FORN, firstCode);
    queueWindowKey(w, Qt::Key_Tab);
    settle();
    typeIntoBox(page->TXT_CD_FORN, secondCode);
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);
    pressAccessKey(w, QLatin1Char('g'), kSaved);

    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), kSaved) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_EQ(rowsOf(table + QStringLiteral(" ORDER BY 1")), before);
    EXPECT_TRUE(errors.isEmpty());
}

struct RefusedCase {
    const char *name;
    // Brings the page of the box to the front and types into it what its look-up refuses.
    std::function<QLineEdit *(CTB_CONF *)> type;
    QString told;
    // The box holds afterwards.
    QString left;
};

// The clerk types what the box's look-up refuses and presses "Gravar" by Alt+G: the refusal is
// told, the focus stays in the box, and nothing is saved.
TEST_P(AccessKeysInTheWindow, ALookUpThatRefusesTheCodeCancelsThePress)
{
    const RefusedCase cases[] = {
        {"client",
         [](CTB_CONF *w) {
             showTabOf(w->pageClientes->TXT_CD_CLIENTE);
             return w->pageClientes->TXT_CD_CLIENTE;
         },
         kNotFound, QString()},
        {"cash item",
         [](CTB_CONF *w) {
             showTabOf(w->pageContasCaixa->TXT_FILIAL);
             typeIntoBox(w->pageContasCaixa->TXT_FILIAL, QStringLiteral("1"));
             return w->pageContasCaixa->TXT_CD_CNT;
         },
         kNotFound, QStringLiteral("88888")},
    };
    CTB_CONF *w = openOnScreen();
    const QString cashRows = QStringLiteral("SELECT CD_EMP, CD_FILIAL, CD_DESP_REC, TP_LANC FROM PRC_FILIAL_GLB_DESP_REC_PARAM ORDER BY 1, 2, 3");
    const QString clientRows = QStringLiteral("SELECT CD_CLI, CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB ORDER BY 1, 2");
    const QString cashBefore = rowsOf(cashRows);
    const QString clientsBefore = rowsOf(clientRows);
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit *box = c.type(w);
        typeIntoBox(box, QStringLiteral("88888"));
        boxes.clear();
        pressAccessKey(w, QLatin1Char('g'), c.told);
        EXPECT_EQ(boxes.texts(), QStringList{c.told});
        if (QApplication::activeWindow() != w) {
            ASSERT_TRUE(activateThroughWindowSystem(w));
        }
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), c.left);
    }
    EXPECT_EQ(rowsOf(cashRows), cashBefore);
    EXPECT_EQ(rowsOf(clientRows), clientsBefore);
    EXPECT_TRUE(errors.isEmpty());
}

// A branch the clerk may not use, and Alt+G: the refusal is told and the box takes the working
// branch before the save, which stores the pair for that branch and never for the refused one.
TEST_P(AccessKeysInTheWindow, ARefusedBranchIsReplacedBeforeThePairIsSaved)
{
    CTB_CONF *w = openOnScreen();
    CashAccountsPage *page = w->pageContasCaixa;
    showTabOf(page->TXT_FILIAL);
    const QString item = rowsOf(QStringLiteral("SELECT MIN(CD_DESP_REC) FROM GLB_DESP_REC WHERE CD_EMP = 1"));
    ASSERT_FALSE(item.isEmpty());
    typeIntoBox(page->TXT_CD_CNT, item);
    typeIntoBox(page->TXT_FILIAL, QStringLiteral("70"));
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);
    pressAccessKey(w, QLatin1Char('g'), kSaved);
    EXPECT_EQ(boxes.texts().value(0), QStringLiteral("Usuário não autorizado a efetuar lançamentos na filial solicitada!"));
    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), kSaved);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_GLB_DESP_REC_PARAM WHERE CD_FILIAL = 70")),
              QStringLiteral("0"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_GLB_DESP_REC_PARAM WHERE CD_FILIAL = 1"
                                    " AND CD_DESP_REC = %1")
                         .arg(item)),
              QStringLiteral("1"));
}

// ---- the mouse wheel -----------------------------------------------------------------------------

struct WheelCase {
    const char *name;
    // Brings the control to the front, the focus in another control of its page.
    std::function<void(CTB_CONF *)> prepare;
    // Where the wheel is turned.
    std::function<QWidget *(CTB_CONF *)> under;
    // What the page shows that the turn must not change.
    std::function<QString(CTB_CONF *)> state;
};

QString natureState(CTB_CONF *w)
{
    return QStringList{boundCode(*w->CboPlanoContasDeb), w->TXT_NR_CONTA_MOV_OP_DEB->text(),
                       w->TXT_NR_CONTA_RED_MOV_OP_DEB->text(), w->CboTipoConta->currentText(),
                       w->TxtDsMovimentacaoContabil->text()}
        .join(QLatin1Char('|'));
}

// A nature chosen, and a description being typed.
void typingANatureDescription(CTB_CONF *w)
{
    showTabOf(w->LstGlbMovOp);
    clickListItem(w->LstGlbMovOp, 0);
    queueWindowClick(w->TxtDsMovimentacaoContabil);
    queueWindowKeys(w, QStringLiteral(" NOVA"));
    settle();
}

// One notch (two over the cell editor) over a control that does not have the focus: nothing on
// the page changes, no handler reloads it, and the focus stays where the clerk put it. Over an
// open cell editor the cell keeps its value once the edit is taken with Enter.
TEST_P(AccessKeysInTheWindow, TheWheelChangesNoControlWithoutTheFocus)
{
    const WheelCase cases[] = {
        {"nature's debit plan account", typingANatureDescription,
         [](CTB_CONF *w) { return static_cast<QWidget *>(w->CboPlanoContasDeb); }, natureState},
        {"nature's account type", typingANatureDescription,
         [](CTB_CONF *w) { return static_cast<QWidget *>(w->CboTipoConta); }, natureState},
        // Last: the panel holds the tab pages while it is open.
        {"lock kind",
         [](CTB_CONF *w) {
             showTabOf(w->Cmd_Eft_Bloq);
             clickButton(w->Cmd_Eft_Bloq);
             queueWindowClick(w->MSK_DATA_BLOQ_INI);
             settle();
         },
         [](CTB_CONF *w) { return static_cast<QWidget *>(w->CboTipoBloqueio); },
         [](CTB_CONF *w) { return w->CboTipoBloqueio->currentText(); }},
    };
    CTB_CONF *w = openOnScreen();
    for (const WheelCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(w);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const QString before = c.state(w);
        queueWindowWheel(c.under(w), -1);
        settle();
        EXPECT_EQ(c.state(w), before);
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(AccessKeysInTheWindow, TheWheelOverAnOpenCostCentreEditorStoresNoOtherCentre)
{
    CTB_CONF *w = openOnScreen();
    showTabOf(w->TdbgCntCx);
    const int branch = indexOf(w->LST_FILIAIS_FECH_CAIXA, 2);
    ASSERT_GE(branch, 0);
    clickListItem(w->LST_FILIAIS_FECH_CAIXA, branch);
    ASSERT_FALSE(column(w->mArrDespesasCaixa, 1).isEmpty());
    const QVariant stored = w->mArrDespesasCaixa.value(1, 5);
    EditableArrayGrid *grid = w->TdbgCntCx;
    const QModelIndex cell = grid->grid()->index(0, 4);
    queueWindowClick(grid->viewport(), grid->visualRect(cell).center());
    settle();
    queueWindowKey(w, Qt::Key_F2);
    settle();
    auto *editor = qobject_cast<QComboBox *>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    queueWindowWheel(editor, -2);
    settle();
    queueWindowKey(w, Qt::Key_Return);
    settle();
    EXPECT_EQ(w->mArrDespesasCaixa.value(1, 5), stored);
}

// ---- the lock panel's date boxes -------------------------------------------------------------------

// A date box of the lock panel selects its date when the clerk moves into it (a click, Shift+Tab
// back from the next box), not when the program comes back from another program.
TEST_P(AccessKeysInTheWindow, TheLockDatesAreSelectedWhenEnteredFromAnotherControlOnly)
{
    CTB_CONF *w = openOnScreen();
    showTabOf(w->Cmd_Eft_Bloq);
    clickButton(w->Cmd_Eft_Bloq);
    QLineEdit *start = w->MSK_DATA_BLOQ_INI;
    queueWindowClick(start);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), start);
    queueWindowKeys(w, QStringLiteral("01052019"));
    settle();
    ASSERT_EQ(start->text(), QStringLiteral("01/05/2019"));
    EXPECT_TRUE(start->selectedText().isEmpty());

    ASSERT_TRUE(leaveForAnotherProgram(w));
    ASSERT_TRUE(activateThroughWindowSystem(w));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), start);
    EXPECT_TRUE(start->selectedText().isEmpty()) << "back from another program";

    queueWindowKey(w, Qt::Key_Tab);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), w->MSK_DATA_BLOQ_FIM);
    queueWindowKey(w, Qt::Key_Backtab);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), start);
    EXPECT_EQ(start->selectedText(), QStringLiteral("01/05/2019"));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, AccessKeysInTheWindow, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest
