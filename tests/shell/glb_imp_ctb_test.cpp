// The start window headless: the working context of its load, the version label, the two buttons
// with their enabling rules, and a start whose configuration opens no connection.
#include "common/error_road.h"
#include "common/globals.h"
#include "parameters/ctb_conf.h"
#include "shell/ctb_conf_opener.h"
#include "shell/export_window_placeholder.h"
#include "shell/glb_imp_ctb.h"
#include "shell/mdi_menu.h"
#include "shell/toolbar_modes.h"
#include "suite/suite_procedures.h"
#include "suite/suite_schema.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

const QString kConfCaption = QStringLiteral("Contabilidade - Parâmetros para exportação");
const QString kExportCaption = QStringLiteral("Contabilidade - Exportar movimento contábil - Zembravel");
const QString kUnknownKindMessage = QStringLiteral("Tipo de Banco de Dados n?o compat?vel!");

// Runs `inspect` on the modal window once it is being shown, then closes it.
void closeModalWhenShown(const std::function<void(QWidget *)> &inspect)
{
    // The timer and the clock live on the heap because the lambda outlives this function: the
    // caller goes on to the click that opens the modal window, and the ticks run inside that
    // window's own event loop. Each is freed on exactly one of the two exits below.
    auto *poll = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    // Captures by value, so the lambda keeps its pointers after this function has returned.
    QObject::connect(poll, &QTimer::timeout, [poll, clock, inspect] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            // After 10000 ms without a visible modal window the test fails and the polling ends,
            // leaving any window that opens later alone.
            if (clock->elapsed() > 10000) {
                ADD_FAILURE() << "no modal window was shown";
                poll->stop();
                poll->deleteLater();
                delete clock;
            }
            return;
        }
        // Stopped before `inspect` runs, so a slow or event-processing inspection cannot start a
        // second tick on the same window.
        poll->stop();
        inspect(modal);
        // Closing ends the modal loop, which lets the click that opened the window return to the
        // test.
        modal->close();
        poll->deleteLater();
        delete clock;
    });
    // Polls every 10 ms until a modal window shows or the 10-second limit passes.
    poll->start(10);
}

// Finds the export window among the frame's children by the object name of the widget inside each
// child; null when there is none.
QMdiSubWindow *exportChild()
{
    // `isLoaded` is checked first, so `instance()` is not reached when the frame was never loaded.
    if (!MDI_MENU::isLoaded())
        return nullptr;
    for (QMdiSubWindow *sub : MDI_MENU::instance().mdiArea->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == QLatin1String("CTB_EXP_LANCTO_CONT"))
            return sub;
    return nullptr;
}

class StartWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts without a frame left over from an earlier one.
        MDI_MENU::unload();
        // "Configuração" opens the real parameters window, as main() installs it.
        installParametersWindow();
        // A configuration that opens no connection without ending the program: a kind that is
        // not recognised.
        QFile ini(env.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // A recognised section with an unrecognised `Nome`, so the start reports the kind and goes
        // on without a connection; lines end in CRLF.
        ini.write("[Banco de Dados]\r\nNome=NENHUM\r\nServidor=localhost\r\nArquivo Dados=quivra\r\n"
                  "Ambiente=\r\nUser Name=quendral\r\nPassword=\r\nConexao=0\r\nAutentica Windows=0\r\n"
                  "Security=0\r\n");
    }
    void TearDown() override
    {
        // The window goes first, then the installed opener is cleared and the frame unloaded.
        // Flushing deferred deletes frees what `deleteLater` queued, such as the polling timers
        // and closed children, before the next test.
        window.reset();
        setParametersWindowOpener({});
        MDI_MENU::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Mirrors the program's start: `Form_Load`, then `show`. The returned reference is owned by
    // `window` and is valid until `TearDown`.
    GLB_IMP_CTB &load()
    {
        window = std::make_unique<GLB_IMP_CTB>();
        window->Form_Load();
        window->show();
        return *window;
    }

    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    ProgramEndCatcher programEnd;
    std::unique_ptr<GLB_IMP_CTB> window;
};

TEST_F(StartWindow, LoadSetsTheWorkingContextAndShowsTheWindowWithoutAConnection)
{
    // Set to values other than 1 so the test sees `Form_Load` overwrite all three.
    gCdEmp = 7;
    gCdFilial = 8;
    gCdUsuario = 9;
    GLB_IMP_CTB &w = load();
    EXPECT_EQ(gCdEmp, 1);
    EXPECT_EQ(gCdFilial, 1);
    EXPECT_EQ(gCdUsuario, 1);
    // The connection object exists even though the configuration opened nothing.
    ASSERT_TRUE(gConexao);
    EXPECT_FALSE(gConexao->isOpen());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quivra Exportação contábil"));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes leave the window no room to be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed border";
    // The connection routine reported the problem itself; the start went on.
    EXPECT_TRUE(boxes.texts().contains(kUnknownKindMessage));
    // Loading alone never shows the frame.
    EXPECT_FALSE(MDI_MENU::isLoaded() && MDI_MENU::instance().isVisible());
}

TEST_F(StartWindow, ControlsAndTheFixedVersionLabel)
{
    GLB_IMP_CTB &w = load();
    auto *conf = w.findChild<QPushButton *>(QStringLiteral("CmdConf"));
    auto *banc = w.findChild<QPushButton *>(QStringLiteral("CMD_BANC"));
    auto *version = w.findChild<QLabel *>(QStringLiteral("LBL_VERSAO"));
    ASSERT_TRUE(conf && banc && version);
    EXPECT_EQ(conf->text(), QStringLiteral("Configuração"));
    EXPECT_EQ(banc->text(), QStringLiteral("Movimento contábil"));
    EXPECT_LT(conf->x(), banc->x());
    EXPECT_EQ(version->text(), QStringLiteral("04.08.0022"));
    EXPECT_EQ(version->toolTip(), QStringLiteral("Versão do consolidador de dados"));
    EXPECT_TRUE(version->font().bold());
    EXPECT_TRUE(conf->isEnabled());
    EXPECT_TRUE(banc->isEnabled());
    // A second load shows the same fixed text.
    w.Form_Load();
    EXPECT_EQ(version->text(), QStringLiteral("04.08.0022"));
}

TEST_F(StartWindow, ConfiguracaoShowsTheParametersWindowModallyAndDisablesTheOtherButton)
{
    GLB_IMP_CTB &w = load();
    // Two rounds show that the parameters window is built anew on each click and that the states
    // are restored each time.
    for (int round = 0; round < 2; ++round) {
        QPointer<QWidget> seen;
        // Each starts opposite to what is expected, so a failure shows if `inspect` never runs.
        bool bancEnabled = true, confEnabled = false;
        int listed = -1;
        QString listedCaption;
        closeModalWhenShown([&](QWidget *modal) {
            seen = modal;
            EXPECT_EQ(modal->objectName(), QStringLiteral("CTB_CONF"));
            EXPECT_EQ(modal->windowTitle(), kConfCaption);
            EXPECT_EQ(modal->pos(), QPoint(0, 0));
            bancEnabled = w.CMD_BANC->isEnabled();
            confEnabled = w.CmdConf->isEnabled();
            QTreeWidget *list = MDI_MENU::instance().LstFormAberto;
            listed = list->topLevelItemCount();
            if (listed > 0)
                listedCaption = list->topLevelItem(0)->text(0);
        });
        // The click returns only after the modal window has closed, because its modal loop runs
        // inside the click handler; the checks inside `inspect` see the state while it is open.
        QTest::mouseClick(w.CmdConf, Qt::LeftButton);
        // The `QPointer` turns null once the window has been deleted, proving it was released
        // rather than hidden.
        EXPECT_TRUE(seen.isNull()) << "released on close, so the next click creates it anew";
        EXPECT_FALSE(bancEnabled) << "\"Movimento contábil\" is disabled while the window is open";
        EXPECT_TRUE(confEnabled);
        EXPECT_EQ(listed, 1);
        EXPECT_EQ(listedCaption, kConfCaption);
        EXPECT_TRUE(w.CMD_BANC->isEnabled()) << "enabled again once the window has closed";
        EXPECT_EQ(MDI_MENU::instance().LstFormAberto->topLevelItemCount(), 0) << "removed itself";
        EXPECT_FALSE(MDI_MENU::instance().isVisible()) << "a modal window does not show the frame";
    }
}

TEST_F(StartWindow, MovimentoContabilOpensTheExportWindowInTheMaximisedFrame)
{
    GLB_IMP_CTB &w = load();
    // Mode 4 is set first so that the disabled toolbar button afterwards shows that activating the
    // new child switched the toolbar to mode 0.
    HabilitaBarraFerramentas(4);
    QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
    QMdiSubWindow *sub = exportChild();
    ASSERT_TRUE(sub);
    MDI_MENU &frame = MDI_MENU::instance();
    EXPECT_FALSE(frame.toolbarButton(1)->isEnabled()) << "the new window shows mode 0 when activated";
    EXPECT_FALSE(frame.MNU_ATALHOS.at(6)->isEnabled());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub->widget()->windowTitle(), kExportCaption);
    EXPECT_TRUE(w.CmdConf->isEnabled()) << "both buttons are enabled once the export window is shown";
    EXPECT_TRUE(w.CMD_BANC->isEnabled());

    // A second click brings the open window forward instead of opening another.
    QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
    // One child only: the second click reuses the open window.
    EXPECT_EQ(frame.mdiArea->subWindowList().size(), 1);

    // Closing it releases it; the next click builds a new one. The frame stays loaded.
    QPointer<QWidget> first = sub->widget();
    sub->close();
    // The child's deletion is deferred; flushing it lets `first` turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
    ASSERT_TRUE(exportChild());
    // A new widget, not the released one.
    EXPECT_NE(exportChild()->widget(), first.data());
    EXPECT_TRUE(MDI_MENU::isLoaded());
}

TEST_F(StartWindow, ConfiguracaoIsDisabledOnlyWhileTheExportWindowLoads)
{
    GLB_IMP_CTB &w = load();
    bool confDuringLoad = true, bancDuringLoad = false;
    // The opener is replaced by one that only records the button states at the moment the export
    // window would be opened. The previous opener is returned so it can be put back.
    const ExportWindowOpener previous = setExportWindowOpener([&] {
        confDuringLoad = w.CmdConf->isEnabled();
        bancDuringLoad = w.CMD_BANC->isEnabled();
    });
    QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
    // Restored right after the click, before any check, so a failed expectation leaves the
    // fixture's opener in place.
    setExportWindowOpener(previous);
    EXPECT_FALSE(confDuringLoad);
    EXPECT_TRUE(bancDuringLoad);
    EXPECT_TRUE(w.CmdConf->isEnabled());
}

TEST_F(StartWindow, ConfiguracaoWaitsForTheInstalledParametersWindow)
{
    GLB_IMP_CTB &w = load();
    bool bancDuringWindow = true;
    int calls = 0;
    // Counts the calls so the test proves the click waits for exactly one run of the installed
    // opener.
    const ParametersWindowOpener previous = setParametersWindowOpener([&] {
        ++calls;
        bancDuringWindow = w.CMD_BANC->isEnabled();
    });
    QTest::mouseClick(w.CmdConf, Qt::LeftButton);
    setParametersWindowOpener(previous);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(bancDuringWindow);
    EXPECT_TRUE(w.CMD_BANC->isEnabled());
}

TEST_F(StartWindow, EnterMovesToTheNextControl)
{
    GLB_IMP_CTB &w = load();
    int opened = 0;
    const ParametersWindowOpener previous = setParametersWindowOpener([&] { ++opened; });
    // Keyboard focus only works in the active window, so the test waits for activation before
    // giving focus.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.CmdConf->setFocus();
    ASSERT_TRUE(w.CmdConf->hasFocus());
    QTest::keyClick(w.CmdConf, Qt::Key_Return);
    // Lets any focus change posted by the key handler land before the check.
    QCoreApplication::processEvents();
    setParametersWindowOpener(previous);
    EXPECT_TRUE(w.CMD_BANC->hasFocus());
    EXPECT_EQ(opened, 0) << "Enter moves on; it does not press the button";
}

TEST_F(StartWindow, ClosingTheStartWindowLeavesTheExportWindowOpen)
{
    GLB_IMP_CTB &w = load();
    QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
    // Closing the start window keeps the export child and the visible frame.
    w.close();
    EXPECT_TRUE(exportChild());
    EXPECT_TRUE(MDI_MENU::instance().isVisible());
}

// A configuration of the embedded kind that names a suite database: the start connects.
TEST_F(StartWindow, ConnectsToTheEmbeddedDatabaseOfTheConfiguration)
{
    registerSuiteProcedures();
    const QString file = env.root() + QStringLiteral("/suite.sqlite");
    {
        // A connection of its own name builds the schema, kept apart from the one the start opens.
        // The block ends the handle's life before `removeDatabase`, which Qt requires of a
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shell-test-schema"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QString error;
        ASSERT_TRUE(createSuiteSchema(db, SuiteDialect::Sqlite, &error)) << error.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shell-test-schema"));
    QFile ini(env.iniPath());
    // `Truncate` replaces the configuration `SetUp` wrote.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The path is written in native separators and the local 8-bit encoding, as the configuration
    // file carries it.
    ini.write("[Banco de Dados]\r\nNome=SQLITE\r\nServidor=localhost\r\nArquivo Dados="
              + QDir::toNativeSeparators(file).toLocal8Bit()
              + "\r\nAmbiente=DEMO\r\nUser Name=quendral\r\nPassword=\r\nConexao=0\r\n"
                "Autentica Windows=0\r\nSecurity=0\r\n");
    ini.close();

    GLB_IMP_CTB &w = load();
    ASSERT_TRUE(gConexao);
    EXPECT_TRUE(gConexao->isOpen());
    // No message box at all; on failure the joined texts show which ones came.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(gCdEmp, 1);
    QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
    EXPECT_TRUE(exportChild());
    // The export does not close the run's connection.
    EXPECT_TRUE(gConexao->isOpen()) << "the connection is kept for the run";
}

// A missing database file fails the open; the start still shows the window and both buttons work.
TEST_F(StartWindow, AFailedOpenStillShowsTheWindowAndBothButtonsWork)
{
    QFile ini(env.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The kind in lower case; the test requires no unknown-kind box, so the kind must be accepted,
    // and the failure comes from the missing folder of the file.
    ini.write("[Banco de Dados]\r\nNome=sqlite\r\nServidor=localhost\r\nArquivo Dados="
              + QDir::toNativeSeparators(env.root() + QStringLiteral("/missing/none.sqlite")).toLocal8Bit()
              + "\r\nAmbiente=DEMO\r\nUser Name=quendral\r\nPassword=\r\nConexao=0\r\n"
                "Autentica Windows=0\r\nSecurity=0\r\n");
    ini.close();

    std::vector<ErrorDialogContent> dialogs;
    // The scripted error dialog records its content and answers "Cancelar" through `gAcaoErro`, so
    // the error routine does not try the open again.
    const ErrorDialogRunner previous = setErrorDialogRunner([&](const ErrorDialogContent &content) {
        dialogs.push_back(content);
        gAcaoErro = AcaoErro::cancelar();
    });
    GLB_IMP_CTB &w = load();
    // Restored before the checks.
    setErrorDialogRunner(previous);
    // One dialog before the window, naming the file in its message.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].explanation.contains(QDir::toNativeSeparators(env.root() + QStringLiteral("/missing/none.sqlite"))))
        << dialogs[0].explanation.toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(gConexao);
    EXPECT_FALSE(gConexao->isOpen());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(gCdUsuario, 1);
    QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
    EXPECT_TRUE(exportChild());
    bool shown = false;
    closeModalWhenShown([&](QWidget *modal) { shown = modal->objectName() == QLatin1String("CTB_CONF"); });
    QTest::mouseClick(w.CmdConf, Qt::LeftButton);
    EXPECT_TRUE(shown);
}

// A configuration file of garbage: one message before the window, saying the file could not be
// read and naming it.
TEST_F(StartWindow, AGarbageConfigurationIsToldOnce)
{
    QFile ini(env.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 4000 deterministic bytes spanning all values: i = 0 gives 13, i = 1 gives 7932 % 256 = 252,
    // i = 2 gives 15851 % 256 = 235.
    for (int i = 0; i < 4000; ++i)
        ini.putChar(char((i * 7919 + 13) % 256));
    ini.close();
    std::vector<ErrorDialogContent> dialogs;
    const ErrorDialogRunner previous = setErrorDialogRunner([&](const ErrorDialogContent &content) {
        dialogs.push_back(content);
        gAcaoErro = AcaoErro::cancelar();
    });
    GLB_IMP_CTB &w = load();
    setErrorDialogRunner(previous);
    // The unreadable file goes through a message box, not the error dialog.
    EXPECT_TRUE(dialogs.empty()) << dialogs.front().details.toStdString();
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Não foi possível ler o arquivo de configuração")));
    // The box names the configuration file quoted in its Windows form, whatever the test
    // environment's path.
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("\"C:\\WINDOWS\\VELMO2.INI\""))) << boxes.texts()[0].toStdString();
    EXPECT_TRUE(w.isVisible());
}

// Another program holds the database file while the program starts: one dialog, saying so and
// naming the file ("Cancelar" pressed), then the window.
TEST_F(StartWindow, ADatabaseFileHeldByAnotherProgramIsToldOnce)
{
    registerSuiteProcedures();
    const QString file = env.root() + QStringLiteral("/suite.sqlite");
    // A second connection stands for the other program; it opens the file and builds the schema
    // before the start runs.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
    other.setDatabaseName(file);
    ASSERT_TRUE(other.open());
    QString error;
    ASSERT_TRUE(createSuiteSchema(other, SuiteDialect::Sqlite, &error)) << error.toStdString();
    QFile ini(env.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Banco de Dados]\r\nNome=SQLITE\r\nServidor=localhost\r\nArquivo Dados="
              + QDir::toNativeSeparators(file).toLocal8Bit()
              + "\r\nAmbiente=DEMO\r\nUser Name=quendral\r\nPassword=\r\nConexao=0\r\n"
                "Autentica Windows=0\r\nSecurity=0\r\n");
    ini.close();
    {
        QSqlQuery hold(other);
        // An exclusive transaction takes SQLite's lock on the whole file, so the start's
        // connection finds it locked.
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        std::vector<ErrorDialogContent> dialogs;
        const ErrorDialogRunner previous = setErrorDialogRunner([&](const ErrorDialogContent &content) {
            dialogs.push_back(content);
            gAcaoErro = AcaoErro::cancelar();
        });
        GLB_IMP_CTB &w = load();
        setErrorDialogRunner(previous);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_TRUE(dialogs[0].explanation.startsWith(
            QStringLiteral("O arquivo de dados \"%1\" está em uso por outro programa. Tente novamente.")
                .arg(QDir::toNativeSeparators(file))))
            << dialogs[0].explanation.toStdString();
        // The driver's own text stays in the details.
        EXPECT_TRUE(dialogs[0].details.contains(QStringLiteral("locked"))) << dialogs[0].details.toStdString();
        EXPECT_TRUE(dialogs[0].repeatEnabled) << "the clerk can try again";
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(w.isVisible());
        // The rollback releases the lock while `hold` still exists, before the connection is
        // closed.
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
    }
    other.close();
    // Every copy of the handle must be dropped before `removeDatabase`, or Qt keeps the connection
    // in use.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
}

} // namespace
