// The parameters window's long actions under the window system's input on the PostgreSQL demo
// suite; and its work that waits for another session's table or key, with the clerk's input
// arriving while the program's thread is held in the statement.
#include "../long_actions_window_cases.h"

#include "other_session.h"
#include "paint_watch.h"
#include "parameters/client_accounts_page.h"

#include <QAbstractButton>
#include <QTabBar>
#include <QTreeWidget>

#include <atomic>

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, LongActionsWindow, ::testing::Values(WindowBackend::Postgres), windowBackendName);

// While another session holds what a work of the window reads or writes, the program's session
// waits; the clerk's clicks, keys and Alt+F4 reach the window system meanwhile. The window paints
// while it waits, is not greyed, and once the work has ended none of that input acts: no page
// changes, no button is pressed, the focus stays, the window stays.
class WaitingWorkWindow : public LongActionsWindow {
protected:
    struct Waited {
        bool sawWaiting = false;
        int paintsWhileWaiting = 0;
        int greyChanges = 0;
    };
    static constexpr int kHoldMs = 800;

    // Runs `press` while another session holds what `hold` takes in its open transaction. Once the
    // program's session waits for it, `input` is queued from that session's thread, as the window
    // system queues it while the program's thread is held; the hold lasts kHoldMs more, then is
    // rolled back.
    Waited pressWhileHeld(CTB_CONF *w, const QStringList &hold, const WindowInput &input,
                          const std::function<void()> &press)
    {
        Waited waited;
        // A greyed window: its tab strip and the copy panel go grey with it (a page's own switch
        // of a button it enables once it has listed is no greying).
        const GreyWatch tabs(w->SSTab1->tabBar());
        const GreyWatch panel(w->pformReplica);
        PaintWatch watch(w);
        std::atomic<qint64> queuedAt{-1};
        {
            OtherSession::Plan plan;
            plan.target = gConexao->target();
            plan.searchPath = QStringLiteral("%1_t, %1").arg(windowSchema());
            plan.statements = hold;
            plan.endWhenWaiting = backendPid(*gConexao);
            plan.onWaiting = [&] {
                input.queue();
                queuedAt = watch.now();
            };
            plan.holdAfterWaitingMs = kHoldMs;
            plan.commit = false;
            plan.giveUpMs = 30000;
            OtherSession other(plan);
            EXPECT_TRUE(other.waitUntilHeld()) << qPrintable(other.error());
            press();
            other.finish();
            waited.sawWaiting = other.sawWaiting();
        }
        QCoreApplication::processEvents();
        if (queuedAt >= 0)
            waited.paintsWhileWaiting = watch.paintsBetween(queuedAt, queuedAt + kHoldMs - 200);
        waited.greyChanges = tabs.changes + panel.changes;
        return waited;
    }

    // A click on a tab next to the one shown, as long as it shows on the tab bar.
    static void clickOtherTab(WindowInput &input, QTabWidget *tabs)
    {
        QTabBar *bar = tabs->tabBar();
        const int other = tabs->currentIndex() > 0 ? tabs->currentIndex() - 1 : tabs->currentIndex() + 1;
        ASSERT_TRUE(bar->rect().contains(bar->tabRect(other).center()));
        input.click(bar, bar->tabRect(other).center());
    }
};

struct WaitingList {
    const char *name;
    // Another session's hold of what the list reads.
    const char *hold;
    // Brings the list's page to the front (and what the list needs set), then the control pressed.
    std::function<QWidget *(CTB_CONF *)> setUp;
    std::function<void(CTB_CONF *)> press;
    // What the list shows, once it has read.
    std::function<int(CTB_CONF *)> listed;
    // The messages of the work.
    QStringList boxes;
};

TEST_P(WaitingWorkWindow, AListOrASaveThatWaitsForATableRepaintsAndDropsTheInputThatWaited)
{
    const auto rows = [](const GridArray &array) { return int(column(array, 1).size()); };
    const QList<WaitingList> cases{
        {"DonationEntities", "LOCK TABLE EST_ENTID_DOACAO IN ACCESS EXCLUSIVE MODE",
         [](CTB_CONF *w) -> QWidget * { return w->CmdListarDoacao; },
         [](CTB_CONF *w) { clickButton(w->CmdListarDoacao); },
         [&](CTB_CONF *w) { return rows(w->mArrEntidadesDoacao); }, {}},
        {"ClientsByType", "LOCK TABLE RC_CLI IN ACCESS EXCLUSIVE MODE",
         [](CTB_CONF *w) -> QWidget * { return w->pageClientes->CmdListarClientes; },
         [](CTB_CONF *w) { clickButton(w->pageClientes->CmdListarClientes); },
         [&](CTB_CONF *w) { return rows(w->mArrClientes); }, {}},
        {"BankAccountsOfAGroup", "LOCK TABLE BC_CONTAS IN ACCESS EXCLUSIVE MODE",
         [](CTB_CONF *w) -> QWidget * { return w->LST_GRP_ECON_CNTS_BANC; },
         [](CTB_CONF *w) { click(w->LST_GRP_ECON_CNTS_BANC, 1); }, [&](CTB_CONF *w) { return rows(w->mArrContasBancarias); }, {}},
        {"AccountsOfABranch", "LOCK TABLE PRC_FILIAL_CNT_CTB IN ACCESS EXCLUSIVE MODE",
         [](CTB_CONF *w) -> QWidget * { return w->LST_FILIAIS; }, [](CTB_CONF *w) { click(w->LST_FILIAIS, 2); },
         [&](CTB_CONF *w) { return rows(w->mArrContasFilial); }, {}},
        {"CashItemsOfABranch", "LOCK TABLE GLB_DESP_REC IN ACCESS EXCLUSIVE MODE",
         [](CTB_CONF *w) -> QWidget * {
             click(w->LST_GRP_ECON_FECHA, 1);
             return w->LST_FILIAIS_FECH_CAIXA;
         },
         [](CTB_CONF *w) { click(w->LST_FILIAIS_FECH_CAIXA, 2); },
         [&](CTB_CONF *w) { return rows(w->mArrDespesasCaixa); }, {}},
        {"ExportDatesOfAGroup", "LOCK TABLE CTB_CONTROLE_EXPORTACAO IN ACCESS EXCLUSIVE MODE",
         [](CTB_CONF *w) -> QWidget * {
             w->MSK_DT_INI->setText(QStringLiteral("01/01/2019"));
             w->MSK_DT_FIM->setText(QStringLiteral("31/12/2019"));
             return w->LST_GRP_ECO;
         },
         [](CTB_CONF *w) { click(w->LST_GRP_ECO, 1); },
         [](CTB_CONF *w) { return w->trvParametroCont->topLevelItemCount(); }, {}},
        // The save road passes the same way: page 0 listed, then saved behind the lock.
        {"SaveOfDonationEntities", "LOCK TABLE EST_ENTID_DOACAO IN ACCESS EXCLUSIVE MODE",
         [](CTB_CONF *w) -> QWidget * {
             showTabOf(w->CmdListarDoacao);
             clickButton(w->CmdListarDoacao);
             return w->CmdGravarDoacao;
         },
         [](CTB_CONF *w) { clickButton(w->CmdGravarDoacao); },
         [&](CTB_CONF *w) { return rows(w->mArrEntidadesDoacao); },
         {QStringLiteral("Deseja Salvar o Registro Atual?"), QStringLiteral("Informações atualizadas com sucesso.")}},
    };
    for (const WaitingList &c : cases) {
        SCOPED_TRACE(c.name);
        CTB_CONF *w = openShown();
        ASSERT_NE(w, nullptr);
        QWidget *pressed = c.setUp(w);
        showTabOf(pressed);
        const int page = w->SSTab1->currentIndex();
        // The buttons and boxes of the window pressed by the keys that waited ("Copiar" on page 0).
        QStringList pressedByKeys;
        for (QAbstractButton *button : w->findChildren<QAbstractButton *>())
            if (button != pressed)
                QObject::connect(button, &QAbstractButton::pressed, w,
                                 [&pressedByKeys, button] { pressedByKeys << button->objectName(); });
        WindowInput input;
        input.key(w, Qt::Key_Tab);
        input.keys(w, QStringLiteral(" "));
        clickOtherTab(input, w->SSTab1);
        input.close(w);
        boxes.clear();
        const Waited waited = pressWhileHeld(w, {QString::fromLatin1(c.hold)}, input, [&] { c.press(w); });

        EXPECT_TRUE(waited.sawWaiting) << "the work did not wait for the table";
        EXPECT_GE(waited.paintsWhileWaiting, 3) << "the window did not paint while the work waited";
        EXPECT_EQ(waited.greyChanges, 0) << "the window was greyed while the work waited";
        EXPECT_GT(c.listed(w), 0) << "the list read nothing";
        EXPECT_EQ(w->SSTab1->currentIndex(), page) << "a tab click that waited changed the page";
        EXPECT_TRUE(pressedByKeys.isEmpty()) << "keys that waited pressed " << qPrintable(pressedByKeys.join(','));
        EXPECT_EQ(focusedWidget(), pressed->focusProxy() ? pressed->focusProxy() : pressed);
        EXPECT_TRUE(w->isVisible()) << "a window manager's close that waited closed the window";
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_TRUE(errors.isEmpty());
    }
}

// "Replicar contas" whose copy waits for a key another session's open transaction holds in a
// destination branch: the window paints while it waits; a click on the panel's "Fechar" and the
// window manager's close that arrive meanwhile are dropped, the copy ends with its one message and
// the window and its panel stay.
TEST_P(WaitingWorkWindow, ACopyToOtherBranchesThatWaitsKeepsTheWindowThroughItsClose)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    showTabOf(w->CMD_Replica);
    click(w->LST_FILIAIS, 2);
    clickButton(w->CMD_Replica);
    ASSERT_TRUE(w->pformReplica->isVisible());
    ASSERT_EQ(w->LST_FILIAIS_ORIGEM->itemData(w->LST_FILIAIS_ORIGEM->listIndex()), 2);
    const QString code =
            rowsOf(QStringLiteral("SELECT MIN(CD_CENTRO_CTB_REDU) FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CNT_LANCTO = 1"));
    QTest::mouseClick(w->TXT_CdCentroCustoFiliais, Qt::LeftButton);
    typeText(code);
    pressKey(Qt::Key_Tab);
    ASSERT_FALSE(w->TXT_DsCentroCustoFiliais->text().isEmpty());
    const int destination = DemoParameters::kBranchWithFewRows;
    click(w->LST_FILIAIS_DESTINO, destination);
    // A kind the origin has and the destination lacks: the other session's new row of it holds the
    // key the copy writes.
    const QString kind = rowsOf(QStringLiteral("SELECT MIN(TP_CNT_CTB) FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 2"
                                               " AND TP_CNT_CTB NOT IN (SELECT TP_CNT_CTB FROM PRC_FILIAL_CNT_CTB"
                                               " WHERE CD_EMP = 1 AND CD_FILIAL = %1)")
                                        .arg(destination));
    ASSERT_FALSE(kind.isEmpty());
    const QString origin = QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = %1");

    WindowInput input;
    input.click(w->CMD_Fecha);
    input.close(w);
    boxes.clear();
    const Waited waited = pressWhileHeld(
        w,
        {QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB (CD_EMP, CD_FILIAL, TP_CNT_CTB, CD_CTB_CNT) VALUES (1, %1, %2, 'X')")
             .arg(destination)
             .arg(kind)},
        input, [&] { clickButton(w->CMD_GravaReplicacao); });

    EXPECT_TRUE(waited.sawWaiting) << "the copy did not wait for the key";
    EXPECT_GE(waited.paintsWhileWaiting, 3) << "the window did not paint while the copy waited";
    EXPECT_EQ(waited.greyChanges, 0) << "the window was greyed while the copy waited";
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Transação efetuada com sucesso.")});
    EXPECT_EQ(rowsOf(origin.arg(destination)), rowsOf(origin.arg(2)));
    EXPECT_TRUE(w->isVisible()) << "a window manager's close that waited closed the window";
    EXPECT_TRUE(w->pformReplica->isVisible()) << "a click on \"Fechar\" that waited closed the panel";
    EXPECT_EQ(focusedWidget(), w->CMD_GravaReplicacao);
    EXPECT_TRUE(errors.isEmpty());

    // The window takes input again: "Fechar" closes the panel.
    queueWindowClick(w->CMD_Fecha);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->pformReplica->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Postgres, WaitingWorkWindow, ::testing::Values(WindowBackend::Postgres), windowBackendName);

} // namespace paramtest
