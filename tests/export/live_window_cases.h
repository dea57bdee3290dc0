#pragma once
// The export window stays alive while "Gerar", the search and the export wait for the database: another
// program holds the tables they read and write until the window has been seen painting during the
// wait (an SQLite file held by another connection, a PostgreSQL table held by another session).
// The window repaints, shows that it works, and takes no click or key meanwhile (without being
// greyed: it keeps its look and its focus); the work then goes on by itself. Instantiated for SQLite here and for PostgreSQL in postgres/.
#include "export_window_fixture.h"
#include "db_test_support.h"
#include "export/generation_statements.h"
#include "export/generation_wait.h"
#include "export/zembravel_writer.h"
#include "paint_watch.h"
#include "table_hold.h"
#include "window_system_input.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

class LiveWindow : public ExportWindowOnDatabase {
protected:
    static constexpr int kGiveUpMs = 4000; // under SQLite's own wait for a held file

    CTB_EXP_LANCTO_CONT *openForMarch()
    {
        CTB_EXP_LANCTO_CONT *w = open();
        if (!w)
            return nullptr;
        showActive(w);
        chooseGroup(w, QStringLiteral("GRUPO SUL"));
        setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
        return w;
    }

    // The window for March after a generation, every generated kind ticked for the search.
    CTB_EXP_LANCTO_CONT *openForSearch()
    {
        CTB_EXP_LANCTO_CONT *w = openForMarch();
        if (!w)
            return nullptr;
        w->CMD_GERAR->click();
        EXPECT_GT(w->LstMovimento->listCount(), 0);
        QTest::mouseClick(w->ChkTodosMovimentos, Qt::LeftButton);
        EXPECT_TRUE(w->CmdRealizarPesquisa->isEnabled());
        return w;
    }

    // How many times "Gerar" and the search were clicked from now on.
    struct Clicks {
        int generations = 0;
        int searches = 0;
    };
    std::shared_ptr<Clicks> countClicks(CTB_EXP_LANCTO_CONT *w)
    {
        auto clicks = std::make_shared<Clicks>();
        QObject::connect(w->CMD_GERAR, &QPushButton::clicked, w, [clicks] { ++clicks->generations; });
        QObject::connect(w->CmdRealizarPesquisa, &QPushButton::clicked, w, [clicks] { ++clicks->searches; });
        return clicks;
    }

    std::unique_ptr<TableHold> holdWorkTable()
    {
        return std::make_unique<TableHold>(postgres(), postgres() ? QString() : gConexao->target().database, kGiveUpMs);
    }

    // Presses `button` while the work table is held. Once the window has painted a few times
    // during the wait, clicks and keys are tried on it (a branch's box, another group, the start
    // date, "Gerar") and the hold is released. What the window showed is kept.
    struct Pressed {
        bool releasedWhilePainting = false;
        int paintsWhileHeld = 0;
        bool busyBarWhileHeld = false;
        // The window kept its look (not greyed) and its focus through the dropped clicks.
        bool enabledWhileHeld = false;
        bool focusKeptWhileHeld = false;
        QStringList statusTexts;
    };
    Pressed pressWhileHeld(CTB_EXP_LANCTO_CONT *w, QPushButton *button)
    {
        Pressed pressed;
        std::unique_ptr<TableHold> hold = holdWorkTable();
        EXPECT_TRUE(hold->held());
        PaintWatch watch(w);
        qint64 busySince = -1;
        watch.onPaint = [&] {
            // Paints of the press itself come before the work starts.
            if (!w->busy() || pressed.releasedWhilePainting)
                return;
            if (busySince < 0)
                busySince = watch.now();
            const QString status = w->LBL_STATUS->text();
            if (pressed.statusTexts.isEmpty() || pressed.statusTexts.last() != status)
                pressed.statusTexts << status;
            if (watch.paintsBetween(busySince, watch.now()) < 5)
                return;
            pressed.paintsWhileHeld = watch.paintsBetween(busySince, watch.now());
            pressed.busyBarWhileHeld = w->ProgressBar1->maximum() == 0;
            pressed.enabledWhileHeld = w->isEnabled() && w->LST_FILIAL->isEnabled();
            QWidget *const focus = QApplication::focusWidget();
            pressed.releasedWhilePainting = true;
            QTest::mouseClick(w->LST_FILIAL->viewport(), Qt::LeftButton, Qt::NoModifier,
                              listItemCheckRect(w->LST_FILIAL, 0).center());
            QTest::mouseClick(w->LST_GRP_ECO->viewport(), Qt::LeftButton, Qt::NoModifier,
                              w->LST_GRP_ECO->visualItemRect(w->LST_GRP_ECO->item(w->LST_GRP_ECO->count() - 1)).center());
            QTest::keyClicks(w->MskDtInicial, QStringLiteral("02"));
            QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
            pressed.focusKeptWhileHeld = focus && QApplication::focusWidget() == focus;
            hold->release();
        };
        QTest::mouseClick(button, Qt::LeftButton);
        watch.onPaint = nullptr;
        hold.reset();
        return pressed;
    }

    // Presses `button` while the work table is held. Once the window paints while the statement
    // waits on its own thread (and `ready` says the work has come to its statement), a click on
    // the start date, keys, clicks on "Gerar" and on the search, and the window manager's close of
    // the frame are queued through the window system, which delivers them only when the window's
    // loop next takes input; then the hold is released. True when the input was queued during the
    // work. The frame and every window in it stay (another window of the frame is open meanwhile).
    bool pressWithWindowInputQueued(CTB_EXP_LANCTO_CONT *w, QPushButton *button,
                                    const std::function<bool()> &ready = [] { return true; })
    {
        bool queued = false;
        showOnClerksScreen(w);
        const exporttest::FrameWindowKept kept(w);
        std::unique_ptr<TableHold> hold = holdWorkTable();
        EXPECT_TRUE(hold->held());
        PaintWatch watch(w);
        watch.onPaint = [&] {
            if (!w->busy() || queued || !gConexao->runningAside() || !ready())
                return;
            queued = true;
            queueWindowClick(w->MskDtInicial);
            queueWindowKeys(w, QStringLiteral("05"));
            queueWindowClick(w->CMD_GERAR);
            queueWindowClick(w->CmdRealizarPesquisa);
            queueWindowClose(w);
            hold->release();
        };
        QTest::mouseClick(button, Qt::LeftButton);
        watch.onPaint = nullptr;
        hold.reset();
        // Whatever the window system still holds reaches the window now.
        QCoreApplication::processEvents();
        kept.expectKept();
        return queued;
    }

    void expectUntouched(CTB_EXP_LANCTO_CONT *w, const QList<qint32> &branches)
    {
        EXPECT_EQ(ticked(w->LST_FILIAL), branches);
        EXPECT_EQ(w->MskDtInicial->text(), QStringLiteral("01/03/2026"));
        EXPECT_EQ(w->LST_GRP_ECO->entryText(w->LST_GRP_ECO->listIndex()), QStringLiteral("GRUPO SUL"));
        EXPECT_TRUE(w->isEnabled());
        EXPECT_FALSE(w->busy());
        EXPECT_EQ(w->ProgressBar1->maximum(), 100);
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
        EXPECT_TRUE(errors.isEmpty());
    }
};

TEST_P(LiveWindow, GerarPaintsWhileItWaitsTakesNoInputAndGoesOnByItself)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QList<qint32> branches = ticked(w->LST_FILIAL);
    ASSERT_FALSE(branches.isEmpty());
    boxes.clear();
    const Pressed pressed = pressWhileHeld(w, w->CMD_GERAR);
    EXPECT_TRUE(pressed.releasedWhilePainting);
    EXPECT_GE(pressed.paintsWhileHeld, 5);
    EXPECT_TRUE(pressed.busyBarWhileHeld);
    EXPECT_TRUE(pressed.enabledWhileHeld);
    EXPECT_TRUE(pressed.focusKeptWhileHeld);
    // A table held by another program is no other clerk's generation.
    EXPECT_FALSE(pressed.statusTexts.contains(generationWaitingText())) << qPrintable(pressed.statusTexts.join('|'));
    // The generation ran once, with what was chosen before the press.
    EXPECT_GT(w->LstMovimento->listCount(), 0);
    EXPECT_TRUE(w->LBL_STATUS->text().isEmpty());
    EXPECT_TRUE(w->LBL_TEMP->text().startsWith(QStringLiteral("Tempo do processo de geração: ")));
    expectUntouched(w, branches);
}

TEST_P(LiveWindow, TheSearchPaintsWhileItWaitsTakesNoInputAndFillsTheGrid)
{
    CTB_EXP_LANCTO_CONT *w = openForSearch();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(HasFailure());
    const QList<qint32> branches = ticked(w->LST_FILIAL);
    boxes.clear();
    const Pressed pressed = pressWhileHeld(w, w->CmdRealizarPesquisa);
    EXPECT_TRUE(pressed.releasedWhilePainting);
    EXPECT_GE(pressed.paintsWhileHeld, 5);
    EXPECT_TRUE(pressed.busyBarWhileHeld);
    EXPECT_TRUE(pressed.enabledWhileHeld);
    EXPECT_TRUE(pressed.focusKeptWhileHeld);
    // The search's rows are in the grid and its totals shown; no generation followed it.
    EXPECT_GT(w->Flex_Mov_Geral->grid()->rows(), 2);
    EXPECT_FALSE(w->LBL_TOTAL_CRED->text().isEmpty());
    EXPECT_TRUE(w->CMDEXPORTAR->isEnabled());
    expectUntouched(w, branches);
}

// Clicks and keys the window system delivers only once the work has ended (a clerk's, queued
// while the statement ran) are dropped: no second generation, no search, no date typed.
TEST_P(LiveWindow, GerarDropsTheWindowSystemsInputHeldUntilItEnded)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QList<qint32> branches = ticked(w->LST_FILIAL);
    ASSERT_FALSE(branches.isEmpty());
    const std::shared_ptr<Clicks> clicks = countClicks(w);
    boxes.clear();
    // The generation's call, past the statements before it (on SQLite the hold keeps the server
    // clock's read waiting too).
    EXPECT_TRUE(pressWithWindowInputQueued(w, w->CMD_GERAR,
                                           [w] { return w->LBL_STATUS->text() == generationStatusText(); }));
    EXPECT_EQ(clicks->generations, 1);
    EXPECT_EQ(clicks->searches, 0);
    EXPECT_GT(w->LstMovimento->listCount(), 0);
    expectUntouched(w, branches);
}

TEST_P(LiveWindow, TheSearchDropsTheWindowSystemsInputHeldUntilItEnded)
{
    CTB_EXP_LANCTO_CONT *w = openForSearch();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(HasFailure());
    const QList<qint32> branches = ticked(w->LST_FILIAL);
    const std::shared_ptr<Clicks> clicks = countClicks(w);
    boxes.clear();
    EXPECT_TRUE(pressWithWindowInputQueued(w, w->CmdRealizarPesquisa));
    EXPECT_EQ(clicks->searches, 1);
    EXPECT_EQ(clicks->generations, 0);
    // The search's rows stay in the grid: no generation cleared them.
    EXPECT_GT(w->Flex_Mov_Geral->grid()->rows(), 2);
    EXPECT_TRUE(w->CMDEXPORTAR->isEnabled());
    expectUntouched(w, branches);
}

// On a screen narrower and lower than the export window, the frame's work area scrolls it. Clicks
// on the area's scroll bars that the window system holds while "Gerar" works are dropped with the
// rest of the window's input: the window ends where a generation without them leaves it (the
// frame scrolls the control given the focus into view), so the clerk's next click lands on the
// control it aims at. The same clicks once the work has ended scroll the area.
TEST_P(LiveWindow, GerarDropsTheClicksOnTheFramesScrollBars)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    MDI_MENU &frame = MDI_MENU::instance();
    frame.showNormal();
    frame.resize(sub->width() * 2 / 3, sub->height() * 2 / 3);
    QCoreApplication::processEvents();
    QScrollBar *across = frame.mdiArea->horizontalScrollBar();
    QScrollBar *down = frame.mdiArea->verticalScrollBar();
    ASSERT_TRUE(across->isVisible() && down->isVisible());
    // Past the middle of each bar, where a click pages it on.
    const auto queueBarClicks = [&] {
        queueWindowClick(across, QPoint(across->width() * 3 / 4, across->height() / 2));
        queueWindowClick(down, QPoint(down->width() / 2, down->height() * 3 / 4));
    };
    // "Gerar" pressed with the area at its start; the clicks queued while the statement waits.
    // Where the window ends.
    const auto gerar = [&](bool withClicks) {
        across->setValue(0);
        down->setValue(0);
        QCoreApplication::processEvents();
        std::unique_ptr<TableHold> hold = holdWorkTable();
        EXPECT_TRUE(hold->held());
        bool queued = false;
        PaintWatch watch(w);
        watch.onPaint = [&] {
            if (!w->busy() || queued || !gConexao->runningAside())
                return;
            queued = true;
            if (withClicks)
                queueBarClicks();
            hold->release();
        };
        QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
        watch.onPaint = nullptr;
        hold.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(queued) << "the work did not wait for the held table";
        EXPECT_GT(w->LstMovimento->listCount(), 0);
        return sub->pos();
    };
    boxes.clear();
    const QPoint withoutClicks = gerar(false);
    EXPECT_EQ(gerar(true), withoutClicks);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));

    across->setValue(0);
    down->setValue(0);
    QCoreApplication::processEvents();
    queueBarClicks();
    QCoreApplication::processEvents();
    EXPECT_GT(across->value(), 0);
    EXPECT_GT(down->value(), 0);
}

// A click on the frame around the window (its menu "Atalhos" of the toolbar's actions), queued by
// the window system right behind the search's press, acts only once the search has filled the
// grid: while the search works nothing but paints and timers runs, so no handler of the frame or
// of another window runs inside it.
TEST_P(LiveWindow, AClickOnTheFrameWaitsUntilTheSearchHasEnded)
{
    CTB_EXP_LANCTO_CONT *w = openForSearch();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(HasFailure());
    MDI_MENU &frame = MDI_MENU::instance();
    QMenuBar *bar = frame.menuBar();
    const QRect atalhos = bar->actionGeometry(frame.menuAtalhos->menuAction());
    ASSERT_FALSE(atalhos.isEmpty());
    QList<int> gridRowsAtTheClick;
    QObject::connect(frame.menuAtalhos, &QMenu::aboutToShow, w,
                     [&] { gridRowsAtTheClick << w->Flex_Mov_Geral->grid()->rows(); });
    boxes.clear();
    queueWindowClick(w->CmdRealizarPesquisa);
    queueWindowClick(bar, atalhos.center());
    QCoreApplication::processEvents();
    frame.menuAtalhos->close();
    ASSERT_EQ(gridRowsAtTheClick.size(), 1) << "the menu was not opened";
    EXPECT_GT(gridRowsAtTheClick.first(), 2) << "the click acted before the search had filled the grid";
    EXPECT_GT(w->Flex_Mov_Geral->grid()->rows(), 2);
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
}

// Once "Gerar" or the search has ended, the progress bar rests: it has a range again and is not
// painted while the window sits idle (a bar left in its busy look animates for ever).
TEST_P(LiveWindow, TheBarRestsOnceGerarAndTheSearchHaveEnded)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const auto idlePaints = [w] {
        // What the end of the work left to paint goes first.
        QTest::qWait(100);
        const WidgetPaints count(w->ProgressBar1);
        QTest::qWait(300);
        return count.paints;
    };
    boxes.clear();
    QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
    ASSERT_GT(w->LstMovimento->listCount(), 0);
    EXPECT_FALSE(w->busy());
    EXPECT_LT(w->ProgressBar1->minimum(), w->ProgressBar1->maximum());
    EXPECT_EQ(idlePaints(), 0) << "after Gerar";

    QTest::mouseClick(w->ChkTodosMovimentos, Qt::LeftButton);
    ASSERT_TRUE(w->CmdRealizarPesquisa->isEnabled());
    QTest::mouseClick(w->CmdRealizarPesquisa, Qt::LeftButton);
    EXPECT_GT(w->Flex_Mov_Geral->grid()->rows(), 2);
    EXPECT_FALSE(w->busy());
    EXPECT_LT(w->ProgressBar1->minimum(), w->ProgressBar1->maximum());
    EXPECT_EQ(idlePaints(), 0) << "after the search";
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
}

// The SQLite statements the connection runs whose text holds `marker`, with the thread that ran
// each, seen by the library itself as it starts them.
class SqliteStatementThreads {
public:
    explicit SqliteStatementThreads(QString marker) : mMarker(std::move(marker))
    {
        const QVariant handle = gConexao->database().driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            mDb = *static_cast<sqlite3 *const *>(handle.constData());
        if (mDb)
            sqlite3_trace_v2(mDb, SQLITE_TRACE_STMT, &SqliteStatementThreads::traced, this);
    }
    ~SqliteStatementThreads()
    {
        if (mDb)
            sqlite3_trace_v2(mDb, 0, nullptr, nullptr);
    }
    bool watching() const { return mDb != nullptr; }
    // How many of those statements ran on the program's main thread and how many elsewhere.
    int onMainThread() const { return mMain; }
    int elsewhere() const { return mElsewhere; }

private:
    static int traced(unsigned, void *context, void *statement, void *)
    {
        auto *self = static_cast<SqliteStatementThreads *>(context);
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        if (sql && QString::fromUtf8(sql).contains(self->mMarker)) {
            if (QThread::currentThread() == qApp->thread())
                ++self->mMain;
            else
                ++self->mElsewhere;
        }
        return 0;
    }

    QString mMarker;
    sqlite3 *mDb = nullptr;
    std::atomic<int> mMain{0};
    std::atomic<int> mElsewhere{0};
};

// The Zembravel export reads the shares of its apportioned entries on the statements' thread:
// while another program holds the table its share statement reads (PostgreSQL: the work table;
// SQLite: the whole file, which the setting read before the shares meets first), the window
// repaints and drops the clerk's clicks and keys; once released, the export goes on by itself and
// writes its file. On SQLite the library itself says which thread ran each share statement.
TEST_P(LiveWindow, TheZembravelExportPaintsWhileItsStatementsWaitAndTakesNoInput)
{
    CTB_EXP_LANCTO_CONT *w = openForSearch();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->CmdRealizarPesquisa, Qt::LeftButton);
    ASSERT_TRUE(w->CMDEXPORTAR->isEnabled()) << qPrintable(boxes.texts().join('|'));
    if (!w->CHK_MSG->isChecked())
        QTest::mouseClick(w->CHK_MSG, Qt::LeftButton);
    ASSERT_TRUE(w->CHK_MSG->isChecked());
    gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT >= '2026-03-31'"));
    QDir exportFolder(Paths::localPath(QStringLiteral("C:\\ExportacaoContabil\\")));
    for (const QString &name : exportFolder.entryList({QStringLiteral("*.txt")}, QDir::Files))
        exportFolder.remove(name);
    const QList<qint32> branches = ticked(w->LST_FILIAL);
    const QString start = w->MskDtInicial->text();
    const std::shared_ptr<Clicks> clicks = countClicks(w);
    // The entries' share statement (of each apportioned entry not paid in instalments).
    const QString shareMarker = QStringLiteral("AS BANCARIO");
    const SqliteStatementThreads threads(QStringLiteral("VLR_RAT"));
    EXPECT_EQ(threads.watching(), !postgres());
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);

    std::unique_ptr<TableHold> hold = holdWorkTable();
    ASSERT_TRUE(hold->held());
    PaintWatch watch(w);
    // The file the export writes, once the click has named it.
    const auto fileWritten = [w] {
        const QString path = w->LBL_CAMINHO->text();
        return path.contains(QStringLiteral("Zembravel")) && QFileInfo::exists(Paths::localPath(path));
    };
    bool releasedWhilePainting = false;
    bool sharesSeenWhilePainting = false;
    watch.onPaint = [&] {
        if (!w->busy())
            return;
        // A statement of the export running on its own thread before the file stands: on
        // PostgreSQL only the share statement waits for the held table.
        if (!gConexao->runningAside() || fileWritten())
            return;
        sharesSeenWhilePainting = sharesSeenWhilePainting || gSQL.contains(shareMarker);
        if (releasedWhilePainting || (postgres() && !gSQL.contains(shareMarker)))
            return;
        releasedWhilePainting = true;
        QTest::mouseClick(w->LST_FILIAL->viewport(), Qt::LeftButton, Qt::NoModifier,
                          listItemCheckRect(w->LST_FILIAL, 0).center());
        QTest::keyClicks(w->MskDtInicial, QStringLiteral("02"));
        QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
        QTest::mouseClick(w->CmdRealizarPesquisa, Qt::LeftButton);
        hold->release();
    };
    const qint64 pressed = watch.now();
    QTest::mouseClick(w->CMDEXPORTAR, Qt::LeftButton);
    const qint64 ended = watch.now();
    watch.onPaint = nullptr;
    hold.reset();

    EXPECT_TRUE(releasedWhilePainting) << "the window did not paint while the export's statement waited";
    if (postgres()) {
        EXPECT_TRUE(sharesSeenWhilePainting);
    }
    // The longest stretch without a repaint from the press to the handler's end: a statement
    // waiting for the hold on the window's thread would make it nearly the hold's whole time.
    const qint64 gap = watch.longestGap(pressed, ended);
    std::printf("longest gap between paints during the export: %lld ms\n", static_cast<long long>(gap));
    EXPECT_LT(gap, kGiveUpMs / 2);
    if (threads.watching()) {
        EXPECT_GT(threads.elsewhere(), 0) << "no share statement ran";
        EXPECT_EQ(threads.onMainThread(), 0) << "share statements ran on the window's thread";
    }
    // Nothing the clerk did meanwhile acted; the file and the export's closing message are there.
    EXPECT_EQ(clicks->generations, 0);
    EXPECT_EQ(clicks->searches, 0);
    EXPECT_EQ(ticked(w->LST_FILIAL), branches);
    EXPECT_EQ(w->MskDtInicial->text(), start);
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(fileWritten());
    const QString closing = boxes.texts().isEmpty() ? QString() : boxes.texts().last();
    EXPECT_TRUE(closing == zembravelClosingMessage(false) || closing == zembravelClosingMessage(true))
        << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(errors.isEmpty());
}
