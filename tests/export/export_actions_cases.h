#pragma once
// The export window's actions after a search on a demo suite: "Gerar arquivo de exportação"
// writing the Zembravel file and locking the searched branches at the end of the searched period,
// a second export replacing the file, the simplified layout, the print panel, the apportionment
// panel of an apportioned entry and the copy. Included by the SQLite and the PostgreSQL test
// programs.
#include "export/export_dispatch.h"
#include "export/grid_cells.h"
#include "export/export_lock.h"
#include "export/simplified_writer.h"
#include "export/zembravel_writer.h"
#include "apportionment_grid_checks.h"
#include "common/message_boxes.h"
#include "common/widgets/grid_routines.h"
#include "export_window_fixture.h"
#include "immutable_file.h"
#include "platform/system/paths.h"
#include "platform/ui/popup_menu.h"
#include "window_system_input.h"
#include "other_session.h"
#include "db_test_support.h"

#include <QDate>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <optional>

namespace exportactions {

const QString kZembravelFile = QStringLiteral("C:\\ExportacaoContabil\\ZembravelGrupoSul010326.txt");
const QList<qint32> kSouthBranches{1, 2, 3, 4, 5};

inline int entriesIn(const FlexGridModel &grid)
{
    int count = 0;
    for (int r = 1; r < grid.rows(); ++r)
        if (grid.cellByteLength(r, ReviewCol::Filial) > 0)
            ++count;
    return count;
}

class ExportActions : public ExportWindowOnDatabase {
protected:
    void SetUp() override
    {
        ExportWindowOnDatabase::SetUp();
        // The PostgreSQL suite is shared by the tests of one run: take back the locks an earlier
        // test wrote (the demo suite itself closes no day at the end of March).
        if (!IsSkipped() && !HasFatalFailure() && GetParam() == TestBackend::Postgres)
            gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT >= '2026-03-31'"));
    }

    void TearDown() override
    {
        setPopupMenuHandler({});
        ExportWindowOnDatabase::TearDown();
    }

    // Opens the window, chooses "GRUPO SUL", the branches and March 2026, generates and searches
    // every kind found.
    CTB_EXP_LANCTO_CONT *openAndSearch(const QList<qint32> &branches)
    {
        CTB_EXP_LANCTO_CONT *w = open();
        if (!w)
            return nullptr;
        chooseGroup(w, QStringLiteral("GRUPO SUL"));
        tickBranches(w, branches);
        setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
        clickButton(w->CMD_GERAR);
        w->ChkTodosMovimentos->setChecked(true);
        clickButton(w->CmdRealizarPesquisa);
        return w;
    }

    // After the search of branches 1 and 2, the Zembravel layout with the closing message, in
    // the frame as a clerk's screen shows it, the window whole in it (so that no focus change
    // scrolls it).
    CTB_EXP_LANCTO_CONT *openForZembravel()
    {
        CTB_EXP_LANCTO_CONT *w = openAndSearch({1, 2});
        if (!w)
            return nullptr;
        w->CHK_LAYOUT_SIMPL->setChecked(false);
        w->CHK_MSG->setChecked(true);
        MDI_MENU &frame = MDI_MENU::instance();
        frame.showNormal();
        frame.resize(1366, 768);
        showActive(w);
        return w;
    }

    // The branches of the review grid's entry rows.
    static QSet<qint64> gridBranches(const FlexGridModel &grid)
    {
        QSet<qint64> branches;
        for (int r = 1; r < grid.rows(); ++r)
            if (grid.cellByteLength(r, ReviewCol::Filial) > 0)
                branches.insert(cellInteger(grid.textMatrix(r, ReviewCol::Filial)));
        return branches;
    }

    // Lock rows: branch -> dates ("yyyy-MM-dd").
    QMultiHash<qint64, QString> lockRows()
    {
        QMultiHash<qint64, QString> rows;
        Recordset rs = gConexao->openRecordset(
            QStringLiteral("SELECT CD_FILIAL, DT_EXPORT FROM CTB_CONTROLE_EXPORTACAO WHERE CD_EMP = 1"));
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QVariant date = rs.valueAt(r, 1);
            const QString text = date.canConvert<QDate>() && date.toDate().isValid()
                                     ? date.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                     : date.toString().left(10);
            rows.insert(rs.valueAt(r, 0).toLongLong(), text);
        }
        return rows;
    }

    static QSet<qint64> keysAt(const QMultiHash<qint64, QString> &rows, const QString &date)
    {
        QSet<qint64> keys;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            if (it.value() == date)
                keys.insert(it.key());
        return keys;
    }

    static QByteArray readFile(const QString &windowsPath)
    {
        QFile file(Paths::localPath(windowsPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_P(ExportActions, ExportWritesTheFileAndLocksTheSearchedBranchesAtTheSearchedEnd)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch({1, 2});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->CMDEXPORTAR->isEnabled()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    const QSet<qint64> searched = gridBranches(w->reviewGrid());
    ASSERT_FALSE(searched.isEmpty());
    EXPECT_TRUE(QSet<qint64>({1, 2}).contains(searched));
    // The demo suite closes some earlier days; none at the end of March.
    const QMultiHash<qint64, QString> before = lockRows();
    ASSERT_TRUE(keysAt(before, QStringLiteral("2026-03-31")).isEmpty());

    // The boxes change after the search: the export keeps to what the grid shows.
    setPeriod(w, QStringLiteral("01/04/2026"), QStringLiteral("30/04/2026"));
    tickBranches(w, {3, 4});
    w->CHK_LAYOUT_SIMPL->setChecked(false);
    w->CHK_MSG->setChecked(true);
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);
    clickButton(w->CMDEXPORTAR);

    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().first().text, msgIniciarExportacao());
    const QString closing = boxes.shown().last().text;
    EXPECT_TRUE(closing == zembravelClosingMessage(false) || closing == zembravelClosingMessage(true))
        << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(w->LBL_CAMINHO->text(), kZembravelFile);

    const QByteArray first = readFile(kZembravelFile);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.endsWith("\r\n"));
    // At least a line per entry (two sides): an apportioned title's entries, one per item, are
    // written together as the title's shares, one line or more per item.
    EXPECT_GE(first.count("\r\n"), entriesIn(w->reviewGrid()) / 2);

    // One new lock row per searched branch, at the end of the searched period; none elsewhere.
    QMultiHash<qint64, QString> locks = lockRows();
    EXPECT_EQ(keysAt(locks, QStringLiteral("2026-03-31")), searched);
    EXPECT_EQ(locks.size(), before.size() + searched.size());
    EXPECT_TRUE(keysAt(locks, QStringLiteral("2026-04-30")).isEmpty());
    for (qint64 branch : searched)
        EXPECT_TRUE(w->mFiliaisExportadas.contains(QString::number(branch))) << branch;

    // A second export replaces the file whole and closes the same days again.
    {
        QFile stale(Paths::localPath(kZembravelFile));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("stale\r\n");
    }
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);
    clickButton(w->CMDEXPORTAR);
    EXPECT_EQ(readFile(kZembravelFile), first);
    locks = lockRows();
    EXPECT_EQ(locks.size(), before.size() + searched.size());
    EXPECT_EQ(keysAt(locks, QStringLiteral("2026-03-31")), searched);
    EXPECT_TRUE(errors.isEmpty());
}

// An export folder that takes no file (immutable: it stops root too) through the window, in each
// layout: after the question, one box with the layout's own sentence, then the file and the cause;
// no file, no lock.
TEST_P(ExportActions, AFolderThatTakesNoFileIsToldInOneBoxWithTheFileAndTheCause)
{
    const struct {
        const char *name;
        bool simplificado;
        QString message;
    } cases[] = {
        {"Zembravel", false,
         msgErroAbrirArquivoZembravel()
             + QStringLiteral("\r\nNão foi possível gravar o arquivo \"C:\\ExportacaoContabil\\ZembravelGrupoSul010326.txt\": "
                              "não há permissão para gravar na pasta.")},
        {"Simplified", true,
         msgErroAbrirArquivoSimplificado()
             + QStringLiteral("\r\nNão foi possível gravar o arquivo \"C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt\": "
                              "não há permissão para gravar na pasta.")},
    };
    const QString folder = Paths::localPath(exportFolder());
    struct Repair {
        QString folder;
        ~Repair() { setImmutable(folder, false); }
    } repair{folder};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CTB_EXP_LANCTO_CONT *w = openAndSearch({1, 2});
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->CMDEXPORTAR->isEnabled()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
        const QMultiHash<qint64, QString> before = lockRows();
        w->CHK_LAYOUT_SIMPL->setChecked(c.simplificado);
        w->CHK_MSG->setChecked(true);
        ASSERT_TRUE(QDir().mkpath(folder));
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!setImmutable(folder, true)) {
            reportMissingService(QStringLiteral("a file system and rights that make a folder immutable"));
            GTEST_SKIP() << "this machine cannot make the folder immutable";
        }
        boxes.clear();
        boxes.answerNext(MessageBoxAnswer::Yes);
        clickButton(w->CMDEXPORTAR);
        setImmutable(folder, false);
        EXPECT_EQ(boxes.texts(), (QStringList{msgIniciarExportacao(), c.message}));
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Critical);
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        EXPECT_EQ(lockRows(), before);
        EXPECT_TRUE(errors.isEmpty());
        MDI_MENU::unload();
    }
}

TEST_P(ExportActions, SimplifiedLayoutWritesThePeriodFileOfTheLastSearch)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch({1});
    ASSERT_NE(w, nullptr);
    const QMultiHash<qint64, QString> before = lockRows();
    w->CHK_LAYOUT_SIMPL->setChecked(true);
    setPeriod(w, QStringLiteral("01/04/2026"), QStringLiteral("30/04/2026"));
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);
    clickButton(w->CMDEXPORTAR);
    const QString file = QStringLiteral("C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt");
    EXPECT_EQ(w->LBL_CAMINHO->text(), file);
    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), msgArquivoGerado())
        << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_FALSE(readFile(file).isEmpty());
    EXPECT_TRUE(w->mSql.contains(QStringLiteral("P_GERA_MOV_VENDAS_DOMINIO"))) << qPrintable(w->mSql);
    // The bar is back at 0, not left in its busy animation.
    EXPECT_EQ(w->ProgressBar1->value(), 0);
    EXPECT_LT(w->ProgressBar1->minimum(), w->ProgressBar1->maximum());
    // This layout locks nothing.
    EXPECT_EQ(lockRows().size(), before.size());
}

// What the export window is like when input is tried on it during an export.
struct Seen {
    bool enabled = false;   // the window, its frame, the branch list and "Gerar"
    bool hourglass = false;
    bool focusKept = false; // on the export button
    QList<qint32> branches; // ticked
    QString start;
    QString end;
    bool operator==(const Seen &) const = default;
};

inline void PrintTo(const Seen &seen, std::ostream *out)
{
    QStringList codes;
    for (qint32 code : seen.branches)
        codes << QString::number(code);
    *out << "{enabled " << seen.enabled << ", hourglass " << seen.hourglass << ", focus kept " << seen.focusKept
         << ", branches " << qPrintable(codes.join(QLatin1Char(','))) << ", " << qPrintable(seen.start) << " to "
         << qPrintable(seen.end) << "}";
}

// Counts the repaints of some controls.
class PaintCount : public QObject {
public:
    explicit PaintCount(const QList<QWidget *> &controls)
    {
        for (QWidget *control : controls)
            control->installEventFilter(this);
    }
    QStringList painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted << watched->objectName();
        return false;
    }
};

// While the export runs, clicks on the window's controls (a branch's box, "Gerar", the export
// button itself, the end date, whose entry copies the start date into it) and keys typed into the
// start date change nothing and start nothing, given to the controls at once or posted to their
// event queue; the
// window is not greyed, no control it leaves alone repaints, the focus stays on the export button,
// the hourglass is shown, and the window cannot be closed. The statements and the loops let the
// pending events run: a timer started as the question is answered fires before the closing
// message, and sees the progress bar set to the grid's rows. Afterwards the window takes input
// again.
TEST_P(ExportActions, ExportTakesNoDirectOrPostedInputKeepsTheWindowAsItLooksAndLetsPendingEventsRun)
{
    CTB_EXP_LANCTO_CONT *w = openForZembravel();
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QList<qint32> branches = ticked(w->LST_FILIAL);
    ASSERT_FALSE(branches.isEmpty());
    const QString start = w->MskDtInicial->text();
    const QString end = w->MskFim->text();
    ASSERT_NE(start, end);
    int gerarClicks = 0;
    int exportClicks = 0;
    QObject::connect(w->CMD_GERAR, &QPushButton::clicked, w, [&] { ++gerarClicks; });
    QObject::connect(w->CMDEXPORTAR, &QPushButton::clicked, w, [&] { ++exportClicks; });

    const auto seen = [&] {
        return Seen{w->isEnabled() && w->Frame1->isEnabled() && w->LST_FILIAL->isEnabled() && w->CMD_GERAR->isEnabled(),
                    hourglassShown(), QApplication::focusWidget() == w->CMDEXPORTAR, ticked(w->LST_FILIAL),
                    w->MskDtInicial->text(), w->MskFim->text()};
    };
    const Seen untouched{true, true, true, branches, start, end};
    const auto tryInput = [&] {
        QTest::mouseClick(w->LST_FILIAL->viewport(), Qt::LeftButton, Qt::NoModifier,
                          listItemCheckRect(w->LST_FILIAL, 0).center());
        QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
        QTest::mouseClick(w->CMDEXPORTAR, Qt::LeftButton);
        QTest::mouseClick(w->MskFim, Qt::LeftButton);
        QTest::keyClicks(w->MskDtInicial, QStringLiteral("02"));
        return seen();
    };
    // A click on "Gerar" and a key posted to the controls' event queue.
    const auto postInput = [&] {
        const QPointF at = w->CMD_GERAR->rect().center();
        const QPointF global = w->CMD_GERAR->mapToGlobal(at);
        QCoreApplication::postEvent(w->CMD_GERAR, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                  Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(w->CMD_GERAR, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        QCoreApplication::postEvent(w->MskDtInicial,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5")));
    };

    std::optional<PaintCount> paints;
    bool running = false;
    bool firedWhileRunning = false;
    int barMaximum = -1;
    QStringList shown;
    QList<Seen> atBoxes;
    // Fires at each pass of the pending events while the export runs.
    QTimer pending;
    pending.setInterval(0);
    QObject::connect(&pending, &QTimer::timeout, w, [&] {
        firedWhileRunning = firedWhileRunning || running;
        barMaximum = std::max(barMaximum, w->ProgressBar1->maximum());
    });
    const MessageBoxHandler previous = setMessageBoxHandler([&](const MessageBoxRequest &request) {
        shown << request.text;
        atBoxes << tryInput();
        if (request.text == msgIniciarExportacao()) {
            running = true;
            pending.start();
            return MessageBoxAnswer::Yes;
        }
        pending.stop();
        // The user closes the window before confirming the closing message: refused.
        sub->close();
        postInput();
        running = false;
        return MessageBoxAnswer::Ok;
    });
    QCoreApplication::processEvents();
    paints.emplace(QList<QWidget *>{w->LST_GRP_ECO, w->CMD_GERAR, w->MskDtInicial,
                                                                     w->MskFim, w->CHK_LAYOUT_SIMPL, w->CHK_MSG, w->LST_FILIAL});
    clickButton(w->CMDEXPORTAR);
    QCoreApplication::processEvents();
    const QStringList painted = paints->painted;
    paints.reset();
    setMessageBoxHandler(previous);

    ASSERT_GE(shown.size(), 2) << qPrintable(shown.join(QLatin1Char('|')));
    EXPECT_EQ(shown.first(), msgIniciarExportacao());
    EXPECT_TRUE(shown.last() == zembravelClosingMessage(false) || shown.last() == zembravelClosingMessage(true))
        << qPrintable(shown.last());
    EXPECT_EQ(atBoxes, QList<Seen>(shown.size(), untouched)) << "the window took input or changed during the export";
    EXPECT_EQ(gerarClicks, 0);
    EXPECT_EQ(exportClicks, 1);
    EXPECT_TRUE(painted.isEmpty()) << qPrintable(painted.join(QLatin1Char('|')));
    EXPECT_TRUE(firedWhileRunning) << "no pending event ran during the export";
    EXPECT_EQ(barMaximum, w->reviewGrid().rows() - 1);
    EXPECT_EQ(CTB_EXP_LANCTO_CONT::current(), w);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->CMDEXPORTAR->isEnabled());
    EXPECT_TRUE(errors.isEmpty());
    // The posted input was dropped with the rest; the hourglass is gone.
    EXPECT_EQ(seen(), (Seen{true, false, true, branches, start, end}));

    // The window takes input again.
    clickListItem(w->LST_FILIAL, 0, ListSpot::CheckBox);
    EXPECT_NE(ticked(w->LST_FILIAL), branches);
    clickListItem(w->LST_FILIAL, 0, ListSpot::CheckBox);
    EXPECT_EQ(ticked(w->LST_FILIAL), branches);
    QTest::mouseClick(w->MskDtInicial, Qt::LeftButton);
    EXPECT_EQ(focusedWidget(), w->MskDtInicial);
    boxes.clear();
    clickButton(w->CMD_GERAR);
    EXPECT_EQ(gerarClicks, 1);
}

// Clicks, keys and the window manager's close of the frame that the window system holds while the
// export writes (queued as the writer's loop lets a timer run, and as its closing message is
// answered) reach the window once the export has ended at the latest, and are dropped: no
// generation, no second export, no branch unticked, no date typed, no window of the frame closed.
TEST_P(ExportActions, ExportDropsTheWindowSystemsInputHeldUntilItEnded)
{
    CTB_EXP_LANCTO_CONT *w = openForZembravel();
    ASSERT_NE(w, nullptr);
    const QList<qint32> branches = ticked(w->LST_FILIAL);
    ASSERT_FALSE(branches.isEmpty());
    const QString start = w->MskDtInicial->text();
    int gerarClicks = 0;
    int exportClicks = 0;
    QObject::connect(w->CMD_GERAR, &QPushButton::clicked, w, [&] { ++gerarClicks; });
    QObject::connect(w->CMDEXPORTAR, &QPushButton::clicked, w, [&] { ++exportClicks; });

    // A branch's box, the start date and keys into it, "Gerar" and the export button.
    const auto queueInput = [&] {
        queueWindowClick(w->LST_FILIAL->viewport(), listItemCheckRect(w->LST_FILIAL, 0).center());
        queueWindowClick(w->MskDtInicial);
        queueWindowKeys(w, QStringLiteral("05"));
        queueWindowClick(w->CMD_GERAR);
        queueWindowClick(w->CMDEXPORTAR);
        queueWindowClose(w);
    };
    showOnClerksScreen(w);
    const exporttest::FrameWindowKept kept(w);
    bool running = false;
    bool queuedWhileRunning = false;
    QStringList shown;
    const MessageBoxHandler previous = setMessageBoxHandler([&](const MessageBoxRequest &request) {
        shown << request.text;
        // The input is given to the first export only: an export it started does not feed itself.
        if (shown.size() > 2)
            return request.text == msgIniciarExportacao() ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
        if (request.text == msgIniciarExportacao()) {
            running = true;
            QTimer::singleShot(0, w, [&] {
                queuedWhileRunning = running;
                queueInput();
            });
            return MessageBoxAnswer::Yes;
        }
        // Input given at the very end too: where a step of the writer lets every pending event
        // run (as on PostgreSQL), the first has met the gate before the export ended.
        queueInput();
        running = false;
        return MessageBoxAnswer::Ok;
    });
    clickButton(w->CMDEXPORTAR);
    // Whatever the window system still holds reaches the window now.
    QCoreApplication::processEvents();
    setMessageBoxHandler(previous);

    EXPECT_TRUE(queuedWhileRunning) << "the input was not queued during the export";
    // One export: its question and its closing message.
    EXPECT_EQ(shown.size(), 2) << qPrintable(shown.join(QLatin1Char('|')));
    EXPECT_EQ(exportClicks, 1);
    EXPECT_EQ(gerarClicks, 0);
    EXPECT_EQ(ticked(w->LST_FILIAL), branches);
    EXPECT_EQ(w->MskDtInicial->text(), start);
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(errors.isEmpty());
    kept.expectKept();
}

// Another clerk holds the lock table while the export locks its branches: after a second and a
// half the status line says that the export waits for another clerk, in the words of the
// parameters window; once the other clerk lets go the lock is written and the line says it no
// more.
TEST_P(ExportActions, ExportWaitingForAnotherClerksLockRowsSaysSo)
{
    CTB_EXP_LANCTO_CONT *w = openForZembravel();
    ASSERT_NE(w, nullptr);
    const ExportLockWait previousWait = setExportLockWait({15000});
    // The other clerk's hold: on PostgreSQL a session's lock of the table, on SQLite a writer's
    // hold of the database (reads go on).
    std::unique_ptr<OtherSession> session;
    std::optional<QSqlDatabase> writer;
    const QString writerName = QStringLiteral("export-lock-other-clerk");
    if (postgres()) {
        OtherSession::Plan plan;
        plan.target = dbtest::postgresTarget();
        plan.searchPath = exporttest::postgresSchema();
        plan.statements = {QStringLiteral("LOCK TABLE CTB_CONTROLE_EXPORTACAO IN EXCLUSIVE MODE")};
        plan.commit = false;
        plan.giveUpMs = 20000;
        session = std::make_unique<OtherSession>(plan);
        ASSERT_TRUE(session->waitUntilHeld());
    } else {
        writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerName);
        writer->setDatabaseName(gConexao->target().database);
        ASSERT_TRUE(writer->open());
        ASSERT_TRUE(QSqlQuery(*writer).exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    const auto letGo = [&] {
        if (session)
            session->release();
        if (writer && writer->isOpen()) {
            QSqlQuery(*writer).exec(QStringLiteral("ROLLBACK"));
            writer->close();
        }
    };
    QStringList statusLines;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, w, [&] {
        if (statusLines.value(statusLines.size() - 1) != w->LBL_STATUS->text())
            statusLines << w->LBL_STATUS->text();
        if (w->LBL_STATUS->text() == msgAguardandoLiberacaoDados(15000))
            letGo();
    });
    look.start();
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);
    clickButton(w->CMDEXPORTAR);
    look.stop();
    letGo();
    session.reset();
    writer.reset();
    QSqlDatabase::removeDatabase(writerName);
    setExportLockWait(previousWait);

    EXPECT_TRUE(statusLines.contains(msgAguardandoLiberacaoDados(15000))) << qPrintable(statusLines.join('|'));
    EXPECT_NE(w->LBL_STATUS->text(), msgAguardandoLiberacaoDados(15000));
    const QString closing = boxes.texts().value(boxes.texts().size() - 1);
    EXPECT_TRUE(closing == zembravelClosingMessage(false) || closing == zembravelClosingMessage(true))
        << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_EQ(keysAt(lockRows(), QStringLiteral("2026-03-31")), QSet<qint64>({1, 2}));
}

TEST_P(ExportActions, ExportAnsweredNoWritesNothing)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch({1});
    ASSERT_NE(w, nullptr);
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::No);
    clickButton(w->CMDEXPORTAR);
    EXPECT_EQ(boxes.texts(), QStringList{msgIniciarExportacao()});
    EXPECT_FALSE(QFile::exists(Paths::localPath(kZembravelFile)));
    EXPECT_TRUE(keysAt(lockRows(), QStringLiteral("2026-03-31")).isEmpty());
    EXPECT_EQ(w->LBL_CAMINHO->text(), QStringLiteral("C:\\ExportacaoContabil\\"));
}

TEST_P(ExportActions, PrintPanelWithoutSearchHasNothingToPrint)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->PFormImprimir->isVisibleTo(w));
    w->Imprimir();
    EXPECT_TRUE(w->PFormImprimir->isVisibleTo(w));
    ASSERT_TRUE(w->optImprimir[0]->isChecked());
    EXPECT_EQ(w->optImprimir[1]->text(), QStringLiteral("Verificação de movimentos com saldo"));
    EXPECT_EQ(w->optImprimir[2]->text(), QStringLiteral("Conferência do lançamento de devolução de vendas"));
    boxes.clear();
    clickButton(w->cmdImprimir);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Não existe informação para imprimir !")});
    EXPECT_FALSE(w->PFormImprimir->isVisibleTo(w));
    // "Fechar" hides the panel; the option chosen stays.
    w->Imprimir();
    w->optImprimir[1]->setChecked(true);
    clickButton(w->cmdFecharImprimir);
    EXPECT_FALSE(w->PFormImprimir->isVisibleTo(w));
    EXPECT_TRUE(w->optImprimir[1]->isChecked());
}

TEST_P(ExportActions, ApportionmentPanelShowsTheSharesAndTheirTotal)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch(kSouthBranches);
    ASSERT_NE(w, nullptr);
    FlexGridModel &grid = w->reviewGrid();
    int apportioned = -1, plain = -1;
    for (int r = 1; r < grid.rows() && (apportioned < 0 || plain < 0); ++r) {
        if (grid.cellByteLength(r, ReviewCol::Filial) == 0)
            continue;
        if (grid.textMatrix(r, ReviewCol::CentroCusto) == QStringLiteral("Sim")) {
            if (apportioned < 0)
                apportioned = r;
        } else if (plain < 0) {
            plain = r;
        }
    }
    ASSERT_GT(apportioned, 0) << "the demo suite has no apportioned entry";
    ASSERT_GT(plain, 0);

    int menus = 0;
    int answer = 0;
    setPopupMenuHandler([&](QWidget *, const QPoint &, const QList<PopupMenuItem> &items) {
        ++menus;
        EXPECT_EQ(items.size(), 1);
        EXPECT_EQ(items.value(0).text, QStringLiteral("Visualisar centro de custo"));
        EXPECT_EQ(items.value(0).command, kMenuVisualisarCentroCusto);
        return answer;
    });

    // No menu on an entry that is not apportioned; a dismissed menu shows nothing.
    rightClickGridCell(w->Flex_Mov_Geral, plain);
    EXPECT_EQ(menus, 0);
    rightClickGridCell(w->Flex_Mov_Geral, apportioned);
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(w->PF_RateioCentroCusto->isVisibleTo(w));

    answer = kMenuVisualisarCentroCusto;
    rightClickGridCell(w->Flex_Mov_Geral, apportioned);
    EXPECT_EQ(menus, 2);
    ASSERT_TRUE(w->PF_RateioCentroCusto->isVisibleTo(w));
    const FlexGridModel &cc = *w->MSHFlexGridCentroCusto->grid();
    EXPECT_EQ(cc.textMatrix(0, 0).trimmed(), QStringLiteral("Despesa"));
    EXPECT_EQ(cc.textMatrix(0, 4).trimmed(), QStringLiteral("Valor"));
    ASSERT_GT(cc.rows(), 1);
    qint64 sum = 0;
    for (int r = 1; r < cc.rows(); ++r) {
        EXPECT_FALSE(cc.textMatrix(r, 4).isEmpty()) << r;
        sum += exporttest::centsOf(cc.textMatrix(r, 4));
    }
    EXPECT_GT(sum, 0);
    EXPECT_EQ(exporttest::centsOf(w->LBL_TOT_C_CUSTO->text()), sum);
    EXPECT_TRUE(errors.isEmpty());
    // At the size the panel opens with, its captions, codes and amounts read whole.
    QCoreApplication::processEvents();
    expectGridReadsWhole(*w->MSHFlexGridCentroCusto);

    // "X" hides the panel and keeps its content.
    const QString total = w->LBL_TOT_C_CUSTO->text();
    clickButton(w->CMD_FecharConfigPont);
    EXPECT_FALSE(w->PF_RateioCentroCusto->isVisibleTo(w));
    EXPECT_EQ(w->LBL_TOT_C_CUSTO->text(), total);
    EXPECT_GT(cc.rows(), 1);
}

TEST_P(ExportActions, CopyAndPrintFollowTheLastSearch)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch({1});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->CmdCopiar->isEnabled());

    // "Co&piar": the header and every grid row, the hidden technical columns left out.
    QGuiApplication::clipboard()->clear();
    clickButton(w->CmdCopiar);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().split(QLatin1Char('\t')).size(), 16) << qPrintable(lines.first());
    EXPECT_GE(lines.size(), w->reviewGrid().rows() - 1);

    // A later search that finds nothing leaves nothing to print, with the panel left open.
    w->Imprimir();
    setPeriod(w, QStringLiteral("01/01/2020"), QStringLiteral("31/01/2020"));
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_FALSE(w->CMD_IMPRIMIR->isEnabled());
    boxes.clear();
    clickButton(w->cmdImprimir);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Não existe informação para imprimir !")});
    EXPECT_FALSE(w->PFormImprimir->isVisibleTo(w));
}

// The window manager's close of the frame (Alt+F4), and clicks and keys on the window, that the
// window system holds while "Copiar" copies the review grid (queued as its closing message is
// answered) are dropped: the export window, the frame and its other window stay, nothing is
// ticked, typed or generated. A close the program asks of the window meanwhile is refused, as
// during the search. The same close once the copy has ended closes the window and hides the
// frame.
TEST_P(ExportActions, CopyRefusesTheWindowManagersCloseAndDropsTheInputHeldUntilItEnded)
{
    CTB_EXP_LANCTO_CONT *w = openForZembravel();
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    MDI_MENU &frame = MDI_MENU::instance();
    const QList<qint32> branches = ticked(w->LST_FILIAL);
    ASSERT_FALSE(branches.isEmpty());
    const QString start = w->MskDtInicial->text();
    int gerarClicks = 0;
    QObject::connect(w->CMD_GERAR, &QPushButton::clicked, w, [&] { ++gerarClicks; });
    std::optional<exporttest::FrameWindowKept> kept(std::in_place, w);
    QStringList shown;
    std::optional<bool> closedByTheProgram;
    const MessageBoxHandler previous = setMessageBoxHandler([&](const MessageBoxRequest &request) {
        shown << request.text;
        closedByTheProgram = sub->close();
        queueWindowClose(w);
        queueWindowClick(w->LST_FILIAL->viewport(), listItemCheckRect(w->LST_FILIAL, 0).center());
        queueWindowClick(w->MskDtInicial);
        queueWindowKeys(w, QStringLiteral("05"));
        queueWindowClick(w->CMD_GERAR);
        return MessageBoxAnswer::Ok;
    });
    QGuiApplication::clipboard()->clear();
    clickButton(w->CmdCopiar);
    // Whatever the window system still holds reaches the windows now.
    QCoreApplication::processEvents();
    setMessageBoxHandler(previous);

    EXPECT_EQ(shown, QStringList{msgDadosCopiados()});
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
    ASSERT_EQ(CTB_EXP_LANCTO_CONT::current(), w) << "the window was closed during the copy";
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(gerarClicks, 0);
    EXPECT_EQ(ticked(w->LST_FILIAL), branches);
    EXPECT_EQ(w->MskDtInicial->text(), start);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(closedByTheProgram, std::optional<bool>(false)) << "the program's close during the copy";
    kept->expectKept();
    kept.reset();

    queueWindowClose(w);
    QCoreApplication::processEvents();
    EXPECT_EQ(CTB_EXP_LANCTO_CONT::current(), nullptr);
    EXPECT_FALSE(frame.isVisible());
}

// The review grid draws its entry rows from the search's recordset. A writer that releases the
// recordset (as RADAR and EBS do) leaves the grid as it was: a clicked row shows its history, the
// copy copies the same text.
TEST_P(ExportActions, GridKeepsItsRowsWhenTheSearchIsReleased)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch({1});
    ASSERT_NE(w, nullptr);
    FlexGridModel &grid = w->reviewGrid();
    ASSERT_GT(grid.sourceRowCount(), 0);
    const auto clickRow = [&](int row) {
        const QModelIndex index = grid.index(row - 1, ReviewCol::Historico);
        w->Flex_Mov_Geral->scrollTo(index);
        QTest::mouseClick(w->Flex_Mov_Geral->viewport(), Qt::LeftButton, {}, w->Flex_Mov_Geral->visualRect(index).center());
        return w->LBL_STATUS->text();
    };
    const auto copy = [&] {
        QGuiApplication::clipboard()->clear();
        clickButton(w->CmdCopiar);
        return QGuiApplication::clipboard()->text();
    };
    int first = -1, second = -1;
    for (int r = 1; r < grid.rows() && second < 0; ++r) {
        if (!grid.isSourceRow(r) || grid.cellByteLength(r, ReviewCol::Historico) == 0)
            continue;
        (first < 0 ? first : second) = r;
    }
    ASSERT_GT(second, 0);
    const QString history = grid.textMatrix(first, ReviewCol::Historico);
    const QString otherHistory = grid.textMatrix(second, ReviewCol::Historico);
    EXPECT_EQ(clickRow(first), history);
    const QString copied = copy();
    ASSERT_TRUE(copied.contains(history));

    w->mRsMovimento.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(clickRow(second), otherHistory);
    EXPECT_EQ(clickRow(first), history);
    EXPECT_EQ(copy(), copied);
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace exportactions
