/*
 * Tests the error dialog both through TrataErro, which shows it modally, and on its own. TrataErro
 * blocks in the dialog's modal loop, so whenDialogShows queues a timer that finds the active modal
 * dialog and runs the test's actions from inside that loop. Each such test therefore arms
 * whenDialogShows first and then calls trataErro, and afterwards checks the returned value and the
 * globals set, such as gAcaoErro and the connection choice. ErrorDialogTest installs
 * runErrorDialog as the runner in SetUp and restores the previous one in TearDown. The tests of
 * the dialog alone call Form_Load and applyContent directly and check captions, sizes, position,
 * the blinking icon and where the focus lands.
 */
#include "shell/glb_err_sist.h"

#include "common/error_report.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "test_support.h"
#include "user_input.h"
#include "window_system_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

template <typename T>
T *control(QWidget *dialog, const char *name)
{
    // Finds a child by object name at any depth below the dialog. A missing one is recorded as a
    // non-fatal failure naming it, and null is returned.
    T *found = dialog->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Acts on the error dialog as soon as TrataErro shows it (it is modal, so the test cannot
// reach it otherwise). Gives up after two seconds and closes whatever modal window is open.
void whenDialogShows(std::function<void(GLB_ERR_SIST *)> act)
{
    // The function keeps a shared pointer to itself, so each singleShot can queue the same
    // function again. It tries every 10 ms up to 200 times, about two seconds. act runs once, on
    // the first try that finds a visible GLB_ERR_SIST as the active modal widget, and nothing is
    // queued after that.
    auto attempts = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, attempts, poll] {
        auto *dialog = qobject_cast<GLB_ERR_SIST *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            act(dialog);
            return;
        }
        if (++*attempts < 200) {
            QTimer::singleShot(10, *poll);
            return;
        }
        // Closing whatever modal window is open lets TrataErro return, so a dialog that never
        // matched does not block the test run.
        ADD_FAILURE() << "the error dialog did not show";
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    };
    // A 0 ms timer runs once control is back in an event loop, which is the dialog's modal loop
    // when trataErro is called next.
    QTimer::singleShot(0, *poll);
}

class ErrorDialogTest : public ::testing::Test {
protected:
    void SetUp() override { previous = setErrorDialogRunner(&runErrorDialog); }
    void TearDown() override
    {
        setErrorDialogRunner(std::move(previous));
        // Runs after every test, so the state MostraAmpulheta sets in one test does not carry into
        // the next.
        RetiraAmpulheta();
    }

    bool trataErro(const RunTimeError &error, bool exibeCancelar = true, bool exibeRepetir = true,
                   bool exibeConexao = true, const QString &nomeTela = QString())
    {
        // The fourth argument is always false here. escolheuConexao receives the connection
        // choice. By default Cancelar, Repetir and the connection button are all offered.
        return TrataErro(error, exibeCancelar, exibeRepetir, false, escolheuConexao, exibeConexao, nomeTela);
    }

    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    ErrorDialogRunner previous;
    bool escolheuConexao = false;
    // The source becomes the window title, and the code and message become the details line "code
    // - message".
    const RunTimeError error{-2147217900, QStringLiteral("Microsoft OLE DB Provider for SQL Server"),
                             QStringLiteral("Incorrect syntax near 'FROM'.")};
};

// ---- the answers, through the real dialog ----------------------------------------------------

struct ButtonCase {
    const char *name;
    // The button's object name, clicked with the mouse from inside the modal loop.
    const char *button;   // nullptr: closed with the window's close button
    // The value gAcaoErro must hold after TrataErro returns.
    const char *acao;
    bool result;
    bool connection;
};

// Runs the real dialog once per ButtonCase, with the fixture's runner and boxes in place.
class ErrorDialogButtons : public ErrorDialogTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ErrorDialogButtons, EachButtonGivesItsAnswerAndClosesTheDialog)
{
    const ButtonCase c = GetParam();
    whenDialogShows([c](GLB_ERR_SIST *dialog) {
        if (c.button)
            QTest::mouseClick(control<QPushButton>(dialog, c.button), Qt::LeftButton);
        else
            dialog->close();
    });
    EXPECT_EQ(trataErro(error), c.result);
    EXPECT_EQ(gAcaoErro, QString::fromLatin1(c.acao));
    EXPECT_EQ(escolheuConexao, c.connection);
    // No modal widget may remain, so each answer also closes the dialog.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The test names come from the name field, so each must be unique and a valid identifier. The
// window's close button answers like Cancelar: false and CANCELAR.
INSTANTIATE_TEST_SUITE_P(
    Answers, ErrorDialogButtons,
    ::testing::Values(ButtonCase{"Repetir", "btnRepetir", "REPETIR", true, false},
                      ButtonCase{"Cancelar", "btnCancelar", "CANCELAR", false, false},
                      ButtonCase{"ParamConexao", "btnParamConexao", "CONEXAO", true, true},
                      ButtonCase{"WindowCloseButton", nullptr, "CANCELAR", false, false}),
    [](const ::testing::TestParamInfo<ButtonCase> &info) { return std::string(info.param.name); });

// "Abortar" closes the dialog with its answer, and the error road ends the program once the dialog
// has closed: the click itself ends nothing (inside a job of the statements' thread the dialog's
// click runs while the job waits, and the end must wait until the job has unwound).
TEST_F(ErrorDialogTest, AbortClosesTheDialogAndTheRoadEndsTheProgram)
{
    // With the catcher in place, the program's end arrives as a ProgramEnded exception, which the
    // test expects from trataErro itself.
    ProgramEndCatcher catcher;
    bool endedInsideTheClick = false;
    whenDialogShows([&](GLB_ERR_SIST *dialog) {
        try {
            // Should the click itself throw, the flag records it and the dialog is closed so
            // trataErro still returns.
            QTest::mouseClick(control<QPushButton>(dialog, "btnAbortar"), Qt::LeftButton);
        } catch (const ProgramEnded &) {
            endedInsideTheClick = true;
            dialog->close();
        }
    });
    EXPECT_THROW(trataErro(error), ProgramEnded);
    EXPECT_FALSE(endedInsideTheClick);
    EXPECT_EQ(gAcaoErro, QStringLiteral("ABORTAR"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ErrorDialogTest, ShowsTheErrorCollapsedWithTheCallersButtons)
{
    // Cleared so the version label ends with an empty database version after "Versão BD: ".
    gVersaoBanco.clear();
    whenDialogShows([](GLB_ERR_SIST *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Microsoft OLE DB Provider for SQL Server"));
        EXPECT_EQ(control<QLabel>(dialog, "LblNmTelaProcedimento")->text(), QStringLiteral("CTB_CONF"));
        EXPECT_EQ(control<QPlainTextEdit>(dialog, "lblErro")->toPlainText(),
                  QStringLiteral("Código de Erro gerado pelo programa.\nCampo para pesquisa em branco\n"
                                 "Caso não deseja efetuar pesquisa clique em cancelar\n"
                                 "Clique no botão Detalhes para maiores informações."));
        EXPECT_EQ(control<QPlainTextEdit>(dialog, "txtErro")->toPlainText(),
                  QStringLiteral("-2147217900 - Incorrect syntax near 'FROM'."));
        EXPECT_EQ(control<QLabel>(dialog, "lblVersion")->text(), QStringLiteral("Versão.: 04.08.0022     Versão BD: "));
        // The collapsed size is 478 by 195, with the details box hidden.
        EXPECT_EQ(dialog->height(), 195);
        EXPECT_EQ(dialog->width(), 478);
        EXPECT_FALSE(control<QPlainTextEdit>(dialog, "txtErro")->isVisible());
        EXPECT_FALSE(control<QPushButton>(dialog, "btnCancelar")->isEnabled());
        EXPECT_TRUE(control<QPushButton>(dialog, "btnRepetir")->isEnabled());
        EXPECT_FALSE(control<QPushButton>(dialog, "btnParamConexao")->isEnabled());
        for (const char *always : {"btnAbortar", "btnDetalhes", "BTN_SQL", "btnEnviarEmail"})
            EXPECT_TRUE(control<QPushButton>(dialog, always)->isEnabled()) << always;
        EXPECT_FALSE(dialog->windowIcon().isNull());
        QTest::mouseClick(control<QPushButton>(dialog, "btnRepetir"), Qt::LeftButton);
    });
    // Cancelar and the connection button are hidden and Repetir is shown. The padded screen name
    // appears trimmed as CTB_CONF, and Repetir makes TrataErro return true.
    EXPECT_TRUE(trataErro(error, false, true, false, QStringLiteral("  CTB_CONF ")));
}

TEST_F(ErrorDialogTest, UserDataErrorOpensExpandedWithAbortDisabled)
{
    whenDialogShows([](GLB_ERR_SIST *dialog) {
        auto *txtErro = control<QPlainTextEdit>(dialog, "txtErro");
        auto *details = control<QPushButton>(dialog, "btnDetalhes");
        // A user data error opens expanded at 566 high with the details visible, and the window
        // title is the error's source.
        EXPECT_EQ(dialog->height(), 566);
        EXPECT_TRUE(txtErro->isVisible());
        EXPECT_TRUE(txtErro->isEnabled());
        EXPECT_EQ(txtErro->toPlainText(), QStringLiteral("9999 - Informe a conta contábil do cliente."));
        EXPECT_EQ(control<QPlainTextEdit>(dialog, "lblErro")->toPlainText(),
                  QStringLiteral("Erro gerado por inconsistência de dados informados pelo usuário.\n"
                                 "Clique no botão Detalhes para maiores informações."));
        EXPECT_FALSE(control<QPushButton>(dialog, "btnAbortar")->isEnabled());
        EXPECT_EQ(details->text(), QStringLiteral("&Detalhes <<"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Clientes"));

        // Detalhes toggles the details: 566 becomes 195, the box is hidden and disabled, and the
        // caption's arrows turn from << to >>.
        QTest::mouseClick(details, Qt::LeftButton);
        EXPECT_EQ(dialog->height(), 195);
        EXPECT_FALSE(txtErro->isVisible());
        EXPECT_FALSE(txtErro->isEnabled());
        EXPECT_EQ(details->text(), QStringLiteral("&Detalhes >>"));
        QTest::mouseClick(control<QPushButton>(dialog, "btnCancelar"), Qt::LeftButton);
    });
    EXPECT_FALSE(trataErro(RunTimeError(ERRO_DADOS_USUARIO, QStringLiteral("Clientes"),
                                        QStringLiteral("Informe a conta contábil do cliente."))));
}

TEST_F(ErrorDialogTest, SqlButtonShowsTheLastStatementUntilTheNextDialog)
{
    // Set before TrataErro, because BTN_SQL shows whatever gSQL holds at click time.
    gSQL = QStringLiteral("SELECT CD_EMP FROM PRC_EMP WHERE CD_EMP = 1");
    whenDialogShows([](GLB_ERR_SIST *dialog) {
        QTest::mouseClick(control<QPushButton>(dialog, "BTN_SQL"), Qt::LeftButton);
        EXPECT_EQ(control<QPlainTextEdit>(dialog, "lblErro")->toPlainText(),
                  QStringLiteral("SELECT CD_EMP FROM PRC_EMP WHERE CD_EMP = 1"));
        // The details double click exchanges nothing: lblErro carries no "SQL" tag.
        auto *txtErro = control<QPlainTextEdit>(dialog, "txtErro");
        const QString before = txtErro->toPlainText();
        QTest::mouseDClick(txtErro->viewport(), Qt::LeftButton);
        EXPECT_EQ(txtErro->toPlainText(), before);
        dialog->close();
    });
    // The result is ignored; closing the window answers CANCELAR.
    trataErro(error);
    // A fresh dialog for the next error: the explanation is back.
    whenDialogShows([](GLB_ERR_SIST *dialog) {
        // The plain text box stores line breaks as LF, so the explanation's CRLFs are turned into
        // LF before comparing.
        EXPECT_EQ(control<QPlainTextEdit>(dialog, "lblErro")->toPlainText(),
                  errorExplanation(-2147217900).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        dialog->close();
    });
    trataErro(error);
}

TEST_F(ErrorDialogTest, SqlButtonBeforeAnyStatementLeavesTheBoxEmpty)
{
    // With no statement the box is left empty, not filled with an old one.
    gSQL.clear();
    whenDialogShows([](GLB_ERR_SIST *dialog) {
        QTest::mouseClick(control<QPushButton>(dialog, "BTN_SQL"), Qt::LeftButton);
        EXPECT_TRUE(control<QPlainTextEdit>(dialog, "lblErro")->toPlainText().isEmpty());
        dialog->close();
    });
    trataErro(error);
}

TEST_F(ErrorDialogTest, MailButtonIsPresentAndLeavesTheDialogOpen)
{
    // Nothing listens on the mail server's port: the mail window reports the failure and closes.
    ConfiguracaoEmail email;
    email.servidor = QStringLiteral("127.0.0.1");
    // Port 1 on loopback, where nothing listens here, so the send fails at connect.
    email.porta = QStringLiteral("1");
    email.remetente = QStringLiteral("loja@quendral.test");
    email.destinatario = QStringLiteral("suporte@quendral.test");
    ASSERT_TRUE(GravarConfiguracaoEmail(email));
    whenDialogShows([this](GLB_ERR_SIST *dialog) {
        // The mail window runs and closes within the click. The one box is its failure box, and
        // gAcaoErro holds CANCELAR while the dialog is still open. Repetir then answers, so
        // trataErro returns true.
        QTest::mouseClick(control<QPushButton>(dialog, "btnEnviarEmail"), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(gAcaoErro, QStringLiteral("CANCELAR"));
        QTest::mouseClick(control<QPushButton>(dialog, "btnRepetir"), Qt::LeftButton);
    });
    EXPECT_TRUE(trataErro(error));
}

TEST_F(ErrorDialogTest, RepeatShowsTheHourglassAgainAndTheDialogLeavesTheNormalPointer)
{
    // Shown before the error: the dialog takes it away while it is open, and Repetir brings it
    // back.
    MostraAmpulheta();
    whenDialogShows([](GLB_ERR_SIST *dialog) {
        EXPECT_FALSE(hourglassShown());
        QTest::mouseClick(control<QPushButton>(dialog, "btnRepetir"), Qt::LeftButton);
    });
    EXPECT_TRUE(trataErro(error));
    EXPECT_TRUE(hourglassShown());
}

// The focus goes to "Cancelar" when the dialog shows, not when the program comes back from
// another program: the clerk who moved it to "Repetir" and went to another program comes back and
// answers "Repetir" with Enter. The same test runs under a window manager (WindowManager.* in
// CMakeLists.txt).
TEST_F(ErrorDialogTest, BackFromAnotherProgramEnterAnswersTheButtonTheClerkChose)
{
    QString focusAtShow;
    auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    whenDialogShows([&](GLB_ERR_SIST *dialog) {
        // Shown: the window system activates it.
        QDeadlineTimer shown(3000);
        while (QApplication::activeWindow() != dialog && !shown.hasExpired())
            QTest::qWait(20);
        focusAtShow = focusName();
        // Shift+Tab from Cancelar moves the focus to btnRepetir, which the window system must keep
        // across the switch to another program and back.
        queueWindowKey(dialog, Qt::Key_Backtab);
        QTest::qWait(50);
        EXPECT_EQ(focusName(), QStringLiteral("btnRepetir"));
        EXPECT_TRUE(leaveForAnotherProgram(dialog));
        EXPECT_TRUE(activateThroughWindowSystem(dialog));
        EXPECT_EQ(focusName(), QStringLiteral("btnRepetir"));
        // Enter answers the button that has the focus, so REPETIR and a true result prove the
        // focus survived.
        queueWindowKey(dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(trataErro(error));
    EXPECT_EQ(gAcaoErro, QStringLiteral("REPETIR"));
    // Read right after activation, before the test moved the focus.
    EXPECT_EQ(focusAtShow, QStringLiteral("btnCancelar"));
}

// ---- the dialog on its own ---------------------------------------------------------------------

TEST(GLB_ERR_SIST, ControlsCarryTheirCaptionsAndTooltips)
{
    GLB_ERR_SIST dialog;
    struct Case { const char *name; const char *caption; const char *tip; };
    // Listed in the row's left-to-right order, which the x check below enforces. btnParamConexao's
    // tooltip is not checked.
    const Case cases[] = {
        {"BTN_SQL", "S&ql", "Visualizar consulta banco de dados"},
        {"btnRepetir", "Repe&tir", "Repetir tarefa"},
        {"btnCancelar", "&Cancelar", "Cancelar Tarefa"},
        {"btnAbortar", "A&bortar", "Encerrar sistema"},
        {"btnDetalhes", "D&etalhes", "Detalhes do erro"},
        {"btnParamConexao", "P&ar.Conexão", nullptr},
        {"btnEnviarEmail", "E&nviar Email", "Detalhes do erro"},
    };
    int lastX = -1;
    // Form_Load before show, as the dialog's own runner would order them; all buttons are enabled
    // when no content has been applied.
    dialog.Form_Load();
    dialog.show();
    for (const Case &c : cases) {
        auto *button = control<QPushButton>(&dialog, c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        if (c.tip) {
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.tip));
        }
        EXPECT_TRUE(button->isEnabled());
        EXPECT_GT(button->x(), lastX) << c.name << " stands in the row's order";
        lastX = button->x();
    }
    // The details box is read-only, with blue text on a pale yellow base.
    EXPECT_EQ(control<QPlainTextEdit>(&dialog, "txtErro")->palette().color(QPalette::Base), QColor(255, 255, 192));
    EXPECT_EQ(control<QPlainTextEdit>(&dialog, "txtErro")->palette().color(QPalette::Text), QColor(Qt::blue));
    EXPECT_TRUE(control<QPlainTextEdit>(&dialog, "txtErro")->isReadOnly());
    for (const char *label : {"LblNmTelaProcedimento", "lblVersion"}) {
        auto *l = control<QLabel>(&dialog, label);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(Qt::blue)) << label;
        EXPECT_EQ(l->font().family(), QStringLiteral("Times New Roman")) << label;
        EXPECT_TRUE(l->font().bold()) << label;
        EXPECT_TRUE(l->alignment() & Qt::AlignRight) << label;
    }
    EXPECT_EQ(control<QLabel>(&dialog, "imgFigura")->size(), QSize(32, 32));
    // Neither minimize nor maximize is offered.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    dialog.close();
}

// In the dialog's fixed width every button shows its caption whole, also "&Detalhes <<" once the
// details are open: the room the style keeps inside each button holds the caption's text.
TEST(GLB_ERR_SIST, ButtonsShowTheirCaptionsWhole)
{
    GLB_ERR_SIST dialog;
    dialog.Form_Load();
    dialog.show();
    const auto expectWhole = [&](const char *state) {
        // processEvents first, so the layout after the Detalhes toggle is applied before the
        // buttons are measured.
        QCoreApplication::processEvents();
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // The style's content rectangle for the button must be at least as wide as the caption
            // drawn without its mnemonic ampersands, and the button must end inside the dialog.
            const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const QString caption = QString(button->text()).remove(QLatin1Char('&'));
            EXPECT_GE(contents.width(), button->fontMetrics().horizontalAdvance(caption))
                << qPrintable(button->objectName()) << " cut " << state;
            EXPECT_LE(button->geometry().right(), dialog.width()) << qPrintable(button->objectName());
        }
    };
    expectWhole("collapsed");
    clickButton(control<QPushButton>(&dialog, "btnDetalhes"));
    ASSERT_EQ(control<QPushButton>(&dialog, "btnDetalhes")->text(), QStringLiteral("&Detalhes <<"));
    expectWhole("expanded");
    // Opening the details changes only the height; the width stays 478.
    EXPECT_EQ(dialog.width(), 478);
    dialog.close();
}

TEST(GLB_ERR_SIST, LoadCentresTheExpandedWindowThenCollapses)
{
    GLB_ERR_SIST dialog;
    dialog.Form_Load();
    const QRect area = dialog.screen()->availableGeometry();
    EXPECT_EQ(dialog.height(), 195);
    // Centred for the expanded 566 height even though the height is 195 after load. E.g. a
    // 1920x1080 area at the origin gives x = (1920-478)/2 = 721 and y = (1080-566)/2 = 257.
    EXPECT_EQ(dialog.x(), area.left() + (area.width() - 478) / 2);
    EXPECT_EQ(dialog.y(), area.top() + (area.height() - 566) / 2);
    EXPECT_TRUE(control<QPlainTextEdit>(&dialog, "lblErro")->toPlainText().isEmpty());
    // Opening the details keeps the top edge.
    const int top = dialog.y();
    // Opening the details grows the window downward, so its top edge stays where load put it.
    clickButton(control<QPushButton>(&dialog, "btnDetalhes"));
    EXPECT_EQ(dialog.height(), 566);
    EXPECT_EQ(dialog.y(), top);
}

TEST(GLB_ERR_SIST, IconBlinksEveryHalfSecondFromLoad)
{
    GLB_ERR_SIST dialog;
    // Timer1 is found by object name. It is idle before Form_Load, runs at 500 ms once loaded, and
    // stops when the dialog closes.
    auto *timer = dialog.findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    dialog.Form_Load();
    dialog.show();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
    auto *icon = control<QLabel>(&dialog, "imgFigura");
    EXPECT_TRUE(icon->isVisible());
    // Each change of the icon's visibility must come within 1.5 s, three times the interval.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !icon->isVisible(); }, 1500));
    EXPECT_TRUE(QTest::qWaitFor([&] { return icon->isVisible(); }, 1500));
    dialog.close();
    EXPECT_FALSE(timer->isActive());
}

TEST(GLB_ERR_SIST, FocusGoesToCancelWhenItIsEnabled)
{
    for (bool cancelEnabled : {true, false}) {
        SCOPED_TRACE(cancelEnabled);
        GLB_ERR_SIST dialog;
        dialog.Form_Load();
        // errorDialogContent takes the cancel flag, so focus lands on btnCancelar only when it is
        // enabled.
        ErrorDialogContent content = errorDialogContent(RunTimeError(13, QStringLiteral("Quendral"), QStringLiteral("Type mismatch")),
                                                        cancelEnabled, true, true, QString());
        dialog.applyContent(content);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(dialog.focusWidget() == dialog.btnCancelar, cancelEnabled);
        dialog.close();
    }
}

} // namespace
