#pragma once
// The parameters window's long actions on the demo suite as a clerk meets them through the window
// system: the lock panel's run (every day of a range in one transaction), the card
// administrators' "Aplicar" to every listed row and the cash closing's "Aplicar" of a cost
// centre. While each works, the clicks, keys and the window manager's close (Alt+F4) that the
// window system holds for the window are dropped, the window is not greyed, and the focus stays
// where it was; afterwards the window takes input again. Instantiated for SQLite here and for
// PostgreSQL in postgres/.
#include "window_fixture.h"

#include "common/widgets/lists.h"
#include "parameters/account_combos.h"
#include "parameters/cash_pages.h"
#include "parameters/export_locks.h"
#include "parameters/export_locks_page.h"
#include "platform/ui/data_combo.h"
#include "window_system_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace paramtest {

// Counts the changes of enabled state of a window and its controls (a greyed window).
class GreyWatch : public QObject {
public:
    explicit GreyWatch(QWidget *window) : mWindow(window) { qApp->installEventFilter(this); }
    ~GreyWatch() override { qApp->removeEventFilter(this); }
    GreyWatch(const GreyWatch &) = delete;
    GreyWatch &operator=(const GreyWatch &) = delete;
    int changes = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget == mWindow || mWindow->isAncestorOf(widget))
                ++changes;
        }
        return false;
    }

private:
    QWidget *mWindow;
};

class LongActionsWindow : public ParametersWindowOnDemo {
protected:
    static void click(ListBox *list, qint32 code, ListSpot spot = ListSpot::Text)
    {
        const int index = indexOf(list, code);
        ASSERT_GE(index, 0) << "no entry " << code << " in " << qPrintable(list->objectName());
        clickListItem(list, index, spot);
    }

    // Runs `press` (a click on the action's button) with the window watched: `queueInput` queues
    // the clerk's input through the window system once the action has let a timer run, or before
    // the press when `duringWork` is false (the window system then hands it on, the action's own
    // press first). Whatever the window system still holds reaches the window afterwards.
    struct Watched {
        // The timer ran while the action worked.
        bool queuedDuringWork = false;
        int greyChanges = 0;
    };
    Watched pressWatched(CTB_CONF *w, const std::function<void()> &press, const std::function<void()> &queueInput,
                         bool duringWork)
    {
        Watched watched;
        const GreyWatch grey(w);
        bool working = false;
        if (duringWork) {
            QTimer::singleShot(0, w, [&] {
                watched.queuedDuringWork = working;
                queueInput();
            });
        } else {
            queueInput();
        }
        working = true;
        press();
        working = false;
        QCoreApplication::processEvents();
        watched.greyChanges = grey.changes;
        return watched;
    }
};

// The lock panel's run over three days: a click on the panel's close picture, on a branch's box,
// on the start date with keys typed into it, a second press of the run and the window manager's
// close, all queued while the run's transaction is open, are dropped; the panel keeps its look,
// the run button its focus, and the run ends with its one message and its rows.
TEST_P(LongActionsWindow, TheLockRunDropsTheWindowSystemsInputAndKeepsThePanelAsItLooks)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    showTabOf(w->Cmd_Eft_Bloq);
    clickButton(w->Cmd_Eft_Bloq);
    ASSERT_TRUE(w->PFDataControle->isVisible());
    click(w->LST_GRP_ECO_BLQ, 1);
    click(w->LST_FILIAIS_BLOQ, 1, ListSpot::CheckBox);
    const QList<bool> ticked = [&] {
        QList<bool> out;
        for (int i = 0; i < w->LST_FILIAIS_BLOQ->listCount(); ++i)
            out << w->LST_FILIAIS_BLOQ->selected(i);
        return out;
    }();
    const int other = indexOf(w->LST_FILIAIS_BLOQ, 2);
    ASSERT_GE(other, 0);
    w->MSK_DATA_BLOQ_INI->setText(QStringLiteral("01/05/2019"));
    w->MSK_DATA_BLOQ_FIM->setText(QStringLiteral("03/05/2019"));
    const QString start = w->MSK_DATA_BLOQ_INI->text();
    LockPanel *panel = w->PFDataControle;
    QWidget *focusAtTheRun = nullptr;
    boxes.clear();
    const Watched watched = pressWatched(
        w, [&] { clickButton(w->CMD_EFETUAR_BLOQUEIO); },
        [&] {
            focusAtTheRun = focusedWidget();
            queueWindowClick(panel->Image1);
            queueWindowClick(w->LST_FILIAIS_BLOQ->viewport(), listItemCheckRect(w->LST_FILIAIS_BLOQ, other).center());
            queueWindowClick(w->MSK_DATA_BLOQ_INI);
            queueWindowKeys(w, QStringLiteral("12"));
            queueWindowClick(w->CMD_EFETUAR_BLOQUEIO);
            queueWindowClose(w);
        },
        true);

    EXPECT_TRUE(watched.queuedDuringWork) << "no timer ran during the run";
    EXPECT_EQ(watched.greyChanges, 0) << "the window was greyed during the run";
    EXPECT_EQ(focusAtTheRun, w->CMD_EFETUAR_BLOQUEIO);
    EXPECT_EQ(focusedWidget(), w->CMD_EFETUAR_BLOQUEIO);
    EXPECT_EQ(boxes.texts(), QStringList{msgBloqueioEfetuado()});
    EXPECT_FALSE(lockRunInProgress());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(w->MSK_DATA_BLOQ_INI->text(), start);
    for (int i = 0; i < w->LST_FILIAIS_BLOQ->listCount(); ++i)
        EXPECT_EQ(w->LST_FILIAIS_BLOQ->selected(i), ticked.value(i)) << "branch entry " << i;
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO WHERE CD_FILIAL = 1"
                                    " AND DT_EXPORT BETWEEN '2019-05-01' AND '2019-05-31'")),
              QStringLiteral("3"));
    EXPECT_TRUE(errors.isEmpty());

    // The panel takes input again: its close picture hides it.
    queueWindowClick(panel->Image1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
}

// "Aplicar" of the card administrators' accounts to every listed row: a click on "Listar" (which
// would empty the rows being written), keys into the account box and the window manager's close,
// queued while the rows are written, are dropped; the tab pages keep their look and the button its
// focus; every listed row has the account.
TEST_P(LongActionsWindow, ApplyingACardAccountToEveryRowDropsTheWindowSystemsInput)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    showTabOf(w->CMD_LISTAR_CARTAO);
    int listings = 0;
    QObject::connect(w->CMD_LISTAR_CARTAO, &QPushButton::clicked, w, [&] { ++listings; });
    clickButton(w->CMD_LISTAR_CARTAO);
    const int rows = int(column(w->mArrAdmCartao, 1).size());
    ASSERT_GT(rows, 0);
    QTest::mouseClick(w->TxtNrCntRedCart, Qt::LeftButton);
    typeText(QStringLiteral("321"));
    QTest::mouseClick(w->TxtNrCntCart, Qt::LeftButton);
    typeText(QStringLiteral("1.1.01"));
    const QString analytic = w->TxtNrCntCart->text();
    QWidget *focusAtTheWork = nullptr;
    boxes.clear();
    const Watched watched = pressWatched(
        w, [&] { clickButton(w->CmdReplicaCatao); },
        [&] {
            focusAtTheWork = focusedWidget();
            queueWindowClick(w->CMD_LISTAR_CARTAO);
            queueWindowClick(w->TxtNrCntCart);
            queueWindowKeys(w, QStringLiteral("9"));
            queueWindowClose(w);
        },
        true);

    EXPECT_TRUE(watched.queuedDuringWork) << "no timer ran while the rows were written";
    EXPECT_EQ(watched.greyChanges, 0) << "the window was greyed while the rows were written";
    EXPECT_EQ(focusAtTheWork, w->CmdReplicaCatao);
    EXPECT_EQ(focusedWidget(), w->CmdReplicaCatao);
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(w->TxtNrCntCart->text(), analytic);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(column(w->mArrAdmCartao, 3), QStringList(rows, QStringLiteral("321")));
    EXPECT_EQ(column(w->mArrAdmCartao, 4), QStringList(rows, analytic));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(errors.isEmpty());

    // The window takes input again.
    queueWindowClick(w->CMD_LISTAR_CARTAO);
    QCoreApplication::processEvents();
    EXPECT_EQ(listings, 2);
}

// The cash closing's "Aplicar" of a cost centre to every item of a branch, pressed through the
// window system with a click on another branch, keys and the window manager's close queued behind
// it: the window stays, the branch and its items stay, the window is not greyed and the focus
// stays where it was.
TEST_P(LongActionsWindow, ApplyingACostCentreToEveryCashItemDropsTheWindowSystemsInput)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    showTabOf(w->CmdDescAplicar);
    click(w->LST_GRP_ECON_FECHA, 1);
    click(w->LST_FILIAIS_FECH_CAIXA, 2);
    const int other = indexOf(w->LST_FILIAIS_FECH_CAIXA, 3);
    ASSERT_GE(other, 0);
    const int items = int(column(w->mArrDespesasCaixa, 1).size());
    ASSERT_GT(items, 0);
    chooseComboItem(w->CBO_CENTRO_CUSTO, 1);
    const QString centre = boundCode(*w->CBO_CENTRO_CUSTO);
    ASSERT_FALSE(centre.isEmpty());
    QWidget *const focus = focusedWidget();
    ASSERT_NE(focus, nullptr);
    boxes.clear();
    const Watched watched = pressWatched(
        w, [] {},
        [&] {
            queueWindowClick(w->CmdDescAplicar);
            queueWindowClose(w);
            queueWindowClick(w->LST_FILIAIS_FECH_CAIXA->viewport(),
                             w->LST_FILIAIS_FECH_CAIXA->visualItemRect(w->LST_FILIAIS_FECH_CAIXA->item(other)).center());
            queueWindowKeys(w, QStringLiteral("7"));
        },
        false);

    EXPECT_EQ(watched.greyChanges, 0) << "the window was greyed while the items were written";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(MontaListaSelecionados(*w->LST_FILIAIS_FECH_CAIXA), QStringLiteral("(2)"));
    EXPECT_EQ(column(w->mArrDespesasCaixa, 5), QStringList(items, centre));
    EXPECT_EQ(focusedWidget(), focus);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(errors.isEmpty());

    // The window takes input again: the other branch is chosen.
    queueWindowClick(w->LST_FILIAIS_FECH_CAIXA->viewport(),
                     w->LST_FILIAIS_FECH_CAIXA->visualItemRect(w->LST_FILIAIS_FECH_CAIXA->item(other)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(MontaListaSelecionados(*w->LST_FILIAIS_FECH_CAIXA), QStringLiteral("(3)"));
}

} // namespace paramtest
