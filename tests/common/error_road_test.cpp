/*
 * Tests the error road. errorExplanation gives fixed text by error number, and errorDialogContent
 * turns an error plus the caller's flags into dialog content. The dialog's sizes and details
 * toggle are checked, then TrataErro runs against a scripted dialog. ScriptedErrorDialog installs
 * a runner through setErrorDialogRunner: it records each content and the gAcaoErro value it met,
 * then sets gAcaoErro from a queue, and TrataErro's result follows that value.
 * TrataErroRollbackTest adds a SQLite file on gConexao to check the rollback before the dialog and
 * an abort raised inside a job. runWithErrorRoad is checked last.
 */
#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "platform/core/window_thread.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QThread>

#include <memory>

namespace {

// Explanation lines are joined with CR LF, never a bare newline.
const QString kCrLf = QStringLiteral("\r\n");

// ---- the explanation table ------------------------------------------------------------------

struct ExplanationCase {
    const char *name;
    // The error number looked up; the negative values are HRESULT-style codes.
    qint32 number;
    QStringList lines;
};

class ErrorExplanation : public ::testing::TestWithParam<ExplanationCase> {};

TEST_P(ErrorExplanation, GivesTheFixedLinesJoinedByCrLf)
{
    // The comparison is exact, so empty lines and the leading blanks of the fallback lines count.
    EXPECT_EQ(errorExplanation(GetParam().number), GetParam().lines.join(kCrLf));
}

const QString kProgram = QStringLiteral("Código de Erro gerado pelo programa.");
const QString kDetails = QStringLiteral("Clique no botão Detalhes para maiores informações.");
const QString kCancelSearch = QStringLiteral("Caso não deseja efetuar pesquisa clique em cancelar");
// The fallback pair keeps one leading blank on the first line and two on the second.
const QString kNotInterpreted = QStringLiteral(" Erro não interpretado.");
const QString kNotInterpretedDetails = QStringLiteral("  Clique no botão Detalhes para maiores informações.");

// A QString() entry yields an empty line between two CR LFs. Numbers absent from the table, here
// 13, the no-transaction number and 0, all give the same fallback pair. 9999 is the only case with
// no program line first.
INSTANTIATE_TEST_SUITE_P(
    ByNumber, ErrorExplanation,
    ::testing::Values(
        ExplanationCase{"FileAlreadyOpen", 55, {kProgram, QStringLiteral("Arquivo com abertura já realizada.")}},
        ExplanationCase{"FileInUse", 70, {kProgram, QString(), QStringLiteral("Arquivo sendo usado, Por favor verifique")}},
        ExplanationCase{"NullValue", 94, {kProgram, QStringLiteral("Campo no banco de dados se encontra nulo."), kDetails}},
        ExplanationCase{"InvalidPicture", 481, {kProgram, QStringLiteral("Arquivo Inválido, Verifique."), kDetails}},
        ExplanationCase{"UserData", 9999,
                        {QStringLiteral("Erro gerado por inconsistência de dados informados pelo usuário."), kDetails}},
        ExplanationCase{"Fail", -2147467259, {kProgram, QString(), kDetails}},
        ExplanationCase{"ErrorsInCommand", -2147217900,
                        {kProgram, QStringLiteral("Campo para pesquisa em branco"), kCancelSearch, kDetails}},
        ExplanationCase{"DataOverflow", -2147217833,
                        {kProgram, QStringLiteral("Número muito extenso"), kCancelSearch, kDetails}},
        ExplanationCase{"TypeMismatch", 13, {kNotInterpreted, kNotInterpretedDetails}},
        ExplanationCase{"NoTransaction", -2147168242, {kNotInterpreted, kNotInterpretedDetails}},
        ExplanationCase{"Zero", 0, {kNotInterpreted, kNotInterpretedDetails}}),
    [](const ::testing::TestParamInfo<ExplanationCase> &info) { return std::string(info.param.name); });

TEST(ErrorDialogContentRules, CarriesTheErrorAndTheCallersFlags)
{
    // The arguments are number, source and description; the source becomes the dialog caption.
    const RunTimeError error(-2147467259, QStringLiteral("Microsoft OLE DB Provider"), QStringLiteral("Falhou"));
    // The three flags map in order to cancel, repeat and connection. The screen name loses its
    // blanks and tab, details read "number - description", and abort stays enabled because this is
    // not a user-data error.
    const ErrorDialogContent content = errorDialogContent(error, false, true, false, QStringLiteral("  CTB_CONF \t"));
    EXPECT_EQ(content.caption, QStringLiteral("Microsoft OLE DB Provider"));
    EXPECT_EQ(content.screenName, QStringLiteral("CTB_CONF"));
    EXPECT_EQ(content.details, QStringLiteral("-2147467259 - Falhou"));
    EXPECT_EQ(content.explanation, errorExplanation(-2147467259));
    EXPECT_FALSE(content.cancelEnabled);
    EXPECT_TRUE(content.repeatEnabled);
    EXPECT_FALSE(content.connectionEnabled);
    EXPECT_TRUE(content.abortEnabled);
    EXPECT_FALSE(content.openDetails);

    const ErrorDialogContent other = errorDialogContent(error, true, false, true, QString());
    EXPECT_TRUE(other.cancelEnabled);
    EXPECT_FALSE(other.repeatEnabled);
    EXPECT_TRUE(other.connectionEnabled);
}

// An error that names its fault (which file, what is wrong) is explained in its own words; the
// driver's text stays in the details.
TEST(ErrorDialogContentRules, AnErrorsOwnMessageIsItsExplanation)
{
    // The fourth argument is the error's own message. The explanation becomes that message, a
    // blank line, then the details hint, while the driver text appears only in the details.
    const RunTimeError error(-2147217900, QStringLiteral("Provedor de dados"),
                             QStringLiteral("attempt to write a readonly database"),
                             QStringLiteral("O arquivo de dados \"/dados/suite.db\" está somente para leitura: não é possível "
                                            "gravar nele."));
    const ErrorDialogContent content = errorDialogContent(error, true, true, false, QString());
    EXPECT_EQ(content.explanation, QStringLiteral("O arquivo de dados \"/dados/suite.db\" está somente para leitura: não é "
                                                  "possível gravar nele.\r\n\r\nClique no botão Detalhes para maiores "
                                                  "informações."));
    EXPECT_FALSE(content.explanation.contains(QStringLiteral("readonly")));
    EXPECT_EQ(content.details, QStringLiteral("-2147217900 - attempt to write a readonly database"));
}

// E_FAIL with a cause of its own (the server not answering, a file that cannot be opened) keeps
// its first line; the cause takes the place of the empty line under it.
TEST(ErrorDialogContentRules, AnEFailsCauseStandsUnderItsFirstLine)
{
    // -2147467259 is E_FAIL. Its explanation keeps the program line and the details line, and the
    // cause fills the middle line that is empty in the plain Fail case above.
    const RunTimeError error(-2147467259, QStringLiteral("Provedor de dados"),
                             QStringLiteral("could not connect to server: Connection refused"),
                             QStringLiteral("O servidor não responde."));
    const ErrorDialogContent content = errorDialogContent(error, true, true, true, QString());
    EXPECT_EQ(content.explanation, QStringLiteral("Código de Erro gerado pelo programa.\r\nO servidor não responde.\r\n"
                                                  "Clique no botão Detalhes para maiores informações."));
    EXPECT_EQ(content.details, QStringLiteral("-2147467259 - could not connect to server: Connection refused"));
}

TEST(ErrorDialogContentRules, UserDataErrorDisablesAbortAndOpensDetails)
{
    // The details show 9999, the number ERRO_DADOS_USUARIO carries here. Even with all three flags
    // on, abort is off and the details open.
    const RunTimeError error(ERRO_DADOS_USUARIO, QStringLiteral("Cliente"), QStringLiteral("Conta contábil não informada."));
    const ErrorDialogContent content = errorDialogContent(error, true, true, true, QString());
    EXPECT_FALSE(content.abortEnabled);
    EXPECT_TRUE(content.openDetails);
    EXPECT_EQ(content.caption, QStringLiteral("Cliente"));
    EXPECT_EQ(content.details, QStringLiteral("9999 - Conta contábil não informada."));
}

TEST(ErrorDialogRules, SizesAreTwipsAtFifteenPerPixel)
{
    EXPECT_EQ(ErrorDialogSize::Width, 478);
    EXPECT_EQ(ErrorDialogSize::CollapsedHeight, 195);
    EXPECT_EQ(ErrorDialogSize::ExpandedHeight, 566);
}

// Any height below 566 opens the details, to 566 with "<<". At 566 or above they close, to 195
// with ">>". 565 therefore opens, and 700 closes.
TEST(ErrorDialogRules, DetailsToggleOpensBelowTheExpandedHeightAndClosesFromIt)
{
    struct Case { int height; int next; const char *caption; bool enabled; };
    const Case cases[] = {
        {195, 566, "&Detalhes <<", true},
        {565, 566, "&Detalhes <<", true},
        {566, 195, "&Detalhes >>", false},
        {700, 195, "&Detalhes >>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        const DetailsToggle toggle = toggleDetails(c.height);
        EXPECT_EQ(toggle.height, c.next);
        EXPECT_EQ(toggle.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(toggle.detailsEnabled, c.enabled);
    }
}

TEST(ErrorDialogRules, VersionLabelEndsAfterTheDatabaseVersion)
{
    TestEnvironment env;
    // With gVersaoBanco empty, the text ends right after "Versão BD: ". Setting the global appends
    // it on the next call.
    EXPECT_EQ(errorDialogVersionText(), QStringLiteral("Versão.: 04.08.0022     Versão BD: "));
    gVersaoBanco = QStringLiteral("7.1");
    EXPECT_EQ(errorDialogVersionText(), QStringLiteral("Versão.: 04.08.0022     Versão BD: 7.1"));
}

// ---- TrataErro with a scripted dialog ----------------------------------------------------------

// Stands in for the error dialog: records what it was given and answers from a queue (a
// choice of gAcaoErro, or an empty text to leave the preset as the window's close button does).
class ScriptedErrorDialog {
public:
    ScriptedErrorDialog()
    {
        // The previous runner is kept so the destructor can put it back. Order inside the runner:
        // record the content, record gAcaoErro as TrataErro preset it, run the hook, then take an
        // answer. An empty answer or an empty queue leaves the preset, as the window's close
        // button does.
        mPrevious = setErrorDialogRunner([this](const ErrorDialogContent &content) {
            shown << content;
            presetSeen << gAcaoErro;
            if (mBeforeAnswer)
                mBeforeAnswer();
            if (!answers.isEmpty()) {
                const QString answer = answers.takeFirst();
                if (!answer.isEmpty())
                    gAcaoErro = answer;
            }
        });
    }
    // Restoring the runner keeps later tests from reaching this object after it is gone.
    ~ScriptedErrorDialog() { setErrorDialogRunner(std::move(mPrevious)); }
    // The hook runs while the dialog is up, before the answer is taken. Tests use it to sample the
    // pointer, the transaction or the thread, or to throw from inside the road.
    void beforeAnswer(std::function<void()> action) { mBeforeAnswer = std::move(action); }

    QList<ErrorDialogContent> shown;
    QStringList presetSeen;
    QStringList answers;

private:
    ErrorDialogRunner mPrevious;
    std::function<void()> mBeforeAnswer;
};

class TrataErroTest : public ::testing::Test {
protected:
    // Removes any hourglass a test left, so hourglassShown() starts clear in the next test.
    void TearDown() override { RetiraAmpulheta(); }

    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    ScriptedErrorDialog dialog;
    // The E_FAIL error that most tests hand to TrataErro.
    const RunTimeError error{-2147467259, QStringLiteral("Erro banco de dados"), QStringLiteral("Tabela inexistente")};
};

struct AnswerCase {
    const char *name;
    QString answer;       // empty: the dialog is closed with its window button
    bool result;
    bool connectionChosen;
    // Whether hourglassShown() is true after TrataErro returns.
    bool hourglass;
};

class TrataErroAnswers : public TrataErroTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(TrataErroAnswers, ReturnsTheChoiceOfTheDialog)
{
    dialog.answers << GetParam().answer;
    bool escolheuConexao = false;
    // The preset seen is "CANCELAR", so an unanswered dialog returns false. With the sixth
    // argument true, only "REPETIR" leaves the hourglass shown afterwards. No message box appears
    // for any of the answers.
    const bool result = TrataErro(error, true, true, false, escolheuConexao, true, QString());
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(escolheuConexao, GetParam().connectionChosen);
    EXPECT_EQ(hourglassShown(), GetParam().hourglass);
    ASSERT_EQ(dialog.shown.size(), 1);
    EXPECT_EQ(dialog.presetSeen.value(0), QStringLiteral("CANCELAR"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, TrataErroAnswers,
    ::testing::Values(AnswerCase{"Repeat", QStringLiteral("REPETIR"), true, false, true},
                      AnswerCase{"Cancel", QStringLiteral("CANCELAR"), false, false, false},
                      AnswerCase{"Connection", QStringLiteral("CONEXAO"), true, true, false},
                      AnswerCase{"WindowCloseButton", QString(), false, false, false}),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

// escolheuConexao is only ever set true. A true flag survives "REPETIR", and a false flag stays
// false after "CANCELAR".
TEST_F(TrataErroTest, ConnectionFlagIsLeftAsItWasUnlessConnectionIsChosen)
{
    dialog.answers << QStringLiteral("REPETIR") << QStringLiteral("CANCELAR");
    bool escolheuConexao = true;
    EXPECT_TRUE(TrataErro(error, true, true, false, escolheuConexao, true, QString()));
    EXPECT_TRUE(escolheuConexao);
    escolheuConexao = false;
    EXPECT_FALSE(TrataErro(error, true, true, false, escolheuConexao, true, QString()));
    EXPECT_FALSE(escolheuConexao);
}

// The user-data error turns abort off and opens the details whatever the caller passed. Cancel
// follows the false first flag.
TEST_F(TrataErroTest, HandsTheDialogTheErrorAndTheFlags)
{
    dialog.answers << QStringLiteral("CANCELAR");
    bool escolheuConexao = false;
    TrataErro(RunTimeError(ERRO_DADOS_USUARIO, QStringLiteral("Fornecedor"), QStringLiteral("Informe a conta.")),
              false, true, false, escolheuConexao, false, QStringLiteral(" GLB_CONSULTA "));
    ASSERT_EQ(dialog.shown.size(), 1);
    const ErrorDialogContent &content = dialog.shown.first();
    EXPECT_EQ(content.caption, QStringLiteral("Fornecedor"));
    EXPECT_EQ(content.screenName, QStringLiteral("GLB_CONSULTA"));
    EXPECT_EQ(content.details, QStringLiteral("9999 - Informe a conta."));
    EXPECT_FALSE(content.cancelEnabled);
    EXPECT_TRUE(content.repeatEnabled);
    EXPECT_FALSE(content.connectionEnabled);
    EXPECT_FALSE(content.abortEnabled);
    EXPECT_TRUE(content.openDetails);
}

// Error 438 returns false straight away: no dialog, no box, gAcaoErro untouched, and the hourglass
// still shown.
TEST_F(TrataErroTest, NotSupportedErrorShowsNothingAndChangesNothing)
{
    gAcaoErro = QStringLiteral("REPETIR");
    MostraAmpulheta();
    bool escolheuConexao = false;
    EXPECT_FALSE(TrataErro(RunTimeError(438, QStringLiteral("Quendral"), QStringLiteral("Object doesn't support")),
                           true, true, true, escolheuConexao, true, QString()));
    EXPECT_TRUE(dialog.shown.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(gAcaoErro, QStringLiteral("REPETIR"));
    EXPECT_TRUE(hourglassShown());
}

TEST_F(TrataErroTest, RestoresTheNormalPointerBeforeTheDialog)
{
    MostraAmpulheta();
    bool pointerDuringDialog = true;
    // The hook samples the pointer while the dialog is up, which shows the hourglass was removed
    // before the dialog ran.
    dialog.beforeAnswer([&] { pointerDuringDialog = hourglassShown(); });
    bool escolheuConexao = false;
    TrataErro(error, true, true, false, escolheuConexao, false, QString());
    EXPECT_FALSE(pointerDuringDialog);
}

TEST_F(TrataErroTest, WithoutADialogTheAnswerIsCancel)
{
    // With no runner installed, TrataErro takes "CANCELAR" and writes it to gAcaoErro, replacing
    // the earlier "REPETIR".
    setErrorDialogRunner({});
    gAcaoErro = QStringLiteral("REPETIR");
    bool escolheuConexao = false;
    EXPECT_FALSE(TrataErro(error, true, true, false, escolheuConexao, true, QString()));
    EXPECT_EQ(gAcaoErro, QStringLiteral("CANCELAR"));
    EXPECT_FALSE(escolheuConexao);
}

TEST_F(TrataErroTest, AbortEndsTheProgram)
{
    // While the catcher is alive, ending the program throws ProgramEnded instead, so the test
    // survives "ABORTAR".
    ProgramEndCatcher catcher;
    dialog.answers << QStringLiteral("ABORTAR");
    bool escolheuConexao = false;
    EXPECT_THROW(TrataErro(error, true, true, false, escolheuConexao, true, QString()), ProgramEnded);
    EXPECT_EQ(gAcaoErro, QStringLiteral("ABORTAR"));
}

TEST_F(TrataErroTest, AFailureInsideTheRoadShowsTheFailureBoxAndNeverReachesTheCaller)
{
    // The hook throws before the queued "REPETIR" is taken. TrataErro catches the throw, shows a
    // critical OK box with "number - description", and returns false.
    dialog.beforeAnswer([] { throw RunTimeError(5, QStringLiteral("Quendral"), QStringLiteral("Invalid procedure call")); });
    dialog.answers << QStringLiteral("REPETIR");
    bool escolheuConexao = false;
    bool result = true;
    EXPECT_NO_THROW(result = TrataErro(error, true, true, false, escolheuConexao, true, QString()));
    EXPECT_FALSE(result);
    ASSERT_EQ(boxes.shown().size(), 1);
    const MessageBoxRequest &box = boxes.shown().first();
    EXPECT_EQ(box.title, QStringLiteral("Falha Geral versão 04.08.0022"));
    EXPECT_EQ(box.text, QStringLiteral("5 - Invalid procedure call"));
    EXPECT_EQ(box.icon, MessageBoxIcon::Critical);
    EXPECT_EQ(box.buttons, MessageBoxButtons::Ok);
}

TEST_F(TrataErroTest, NoTransactionActiveIsNoFailure)
{
    // kNoTransactionActive raised inside the road is swallowed with no failure box. The result is
    // false because no answer was queued.
    dialog.beforeAnswer([] { throw RunTimeError(kNoTransactionActive, QStringLiteral("Provider"), QStringLiteral("No transaction")); });
    bool escolheuConexao = false;
    EXPECT_FALSE(TrataErro(error, true, true, false, escolheuConexao, true, QString()));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// ---- the rollback before the dialog ----------------------------------------------------------------

// The main connection on a database file of the test's own, with one table.
class TrataErroRollbackTest : public TrataErroTest {
protected:
    // An empty file is created first, then gConexao is replaced by a new connection on it holding
    // one table T.
    void SetUp() override
    {
        const QString file = env.dataDir() + QStringLiteral("/rollback.db");
        QFile created(file);
        ASSERT_TRUE(created.open(QIODevice::WriteOnly));
        created.close();
        ConnectionTarget target;
        target.provider = DbProvider::Sqlite;
        target.kind = QStringLiteral("SQLITE");
        target.database = file;
        gConexao = std::make_shared<DbConnection>();
        gConexao->open(target);
        gConexao->execute(QStringLiteral("CREATE TABLE T (A INT)"));
    }

    qint64 rows() const
    {
        Recordset rs = gConexao->openRecordset(QStringLiteral("SELECT A FROM T"));
        return rs.recordCount();
    }

    // The row is visible inside the transaction. An ASSERT here returns only from this helper, not
    // from the test.
    void insertInTransaction()
    {
        gConexao->beginTrans();
        gConexao->execute(QStringLiteral("INSERT INTO T (A) VALUES (1)"));
        ASSERT_EQ(rows(), 1);
    }
};

TEST_F(TrataErroRollbackTest, RollsBackBeforeTheDialogWhateverTheAnswer)
{
    // The fourth argument true asks for the rollback. Both answers find the transaction closed and
    // the row gone by the time the dialog is up, so the second pass begins a fresh transaction.
    for (const QString &answer : {QStringLiteral("CANCELAR"), QStringLiteral("REPETIR")}) {
        SCOPED_TRACE(answer.toStdString());
        insertInTransaction();
        bool inTransactionAtDialog = true;
        qint64 rowsAtDialog = -1;
        dialog.beforeAnswer([&] {
            inTransactionAtDialog = gConexao->inTransaction();
            rowsAtDialog = rows();
        });
        dialog.answers << answer;
        bool escolheuConexao = false;
        TrataErro(error, true, true, true, escolheuConexao, false, QString());
        EXPECT_FALSE(inTransactionAtDialog);
        EXPECT_EQ(rowsAtDialog, 0);
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

TEST_F(TrataErroRollbackTest, WithoutARollbackRequestTheTransactionStaysOpen)
{
    insertInTransaction();
    bool escolheuConexao = false;
    // With the fourth argument false, the transaction and its row survive, so the test rolls back
    // itself to leave the file clean.
    TrataErro(error, true, true, false, escolheuConexao, false, QString());
    EXPECT_TRUE(gConexao->inTransaction());
    EXPECT_EQ(rows(), 1);
    gConexao->rollbackTrans();
}

TEST_F(TrataErroRollbackTest, NoOpenTransactionIsSilent)
{
    bool escolheuConexao = false;
    // A rollback request with no transaction open shows no box. The dialog still runs once, and
    // the unanswered preset gives false.
    EXPECT_FALSE(TrataErro(error, true, true, true, escolheuConexao, false, QString()));
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(dialog.shown.size(), 1);
}

TEST_F(TrataErroRollbackTest, NotSupportedErrorRollsNothingBack)
{
    insertInTransaction();
    bool escolheuConexao = false;
    // Error 438 leaves before the rollback too, so the insert is still pending.
    EXPECT_FALSE(TrataErro(RunTimeError(438, QStringLiteral("Quendral"), QStringLiteral("Object doesn't support")),
                           true, true, true, escolheuConexao, false, QString()));
    EXPECT_TRUE(gConexao->inTransaction());
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(dialog.shown.isEmpty());
    gConexao->rollbackTrans();
}

TEST_F(TrataErroRollbackTest, AFailedRollbackShowsTheFailureBoxThenTheDialog)
{
    insertInTransaction();
    // Closing the database under the transaction makes the rollback fail.
    gConexao->database().close();  // the link to the database is lost under the transaction
    int boxesBeforeDialog = -1;
    dialog.beforeAnswer([&] { boxesBeforeDialog = boxes.shown().size(); });
    dialog.answers << QStringLiteral("REPETIR");
    bool escolheuConexao = false;
    // The failed rollback shows its box, titled by version and starting with E_FAIL's number,
    // before the dialog. The dialog still runs, and "REPETIR" returns true.
    EXPECT_TRUE(TrataErro(error, true, true, true, escolheuConexao, false, QString()));
    EXPECT_EQ(boxesBeforeDialog, 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().title, QStringLiteral("Falha Geral versão 04.08.0022"));
    EXPECT_TRUE(boxes.shown().first().text.startsWith(QStringLiteral("-2147467259 - ")));
    EXPECT_EQ(dialog.shown.size(), 1);
}

// ---- an abort met inside a job of the statements' thread -------------------------------------------

// The error dialog of an error met inside a job is shown on the window's thread; answered "Abortar",
// the job unwinds first (its transaction's write never committed), then the program ends from the
// window's thread, which closes and releases the connection and its statements' thread as the
// program's release routine does, with status 0. So does an end asked by work the job handed to the
// window's thread.
TEST_F(TrataErroRollbackTest, AnAbortInsideAJobEndsTheProgramFromTheWindowsThreadOnceTheJobUnwound)
{
    struct Case {
        const char *name;
        bool throughTheDialog;
        // Called inside the job with the fixture's error; this is what ends the program.
        std::function<void(const RunTimeError &)> end;
    };
    const Case cases[] = {
        {"the error dialog's abort", true,
         [](const RunTimeError &error) {
             bool escolheuConexao = false;
             TrataErro(error, true, true, false, escolheuConexao, false, QString());
         }},
        {"work handed to the window's thread", false, [](const RunTimeError &) { onWindowThread([] { endProgram(0); }); }},
    };
    ProgramEndCatcher ending;
    // The test's own thread plays the window's thread.
    QThread *const windowThread = QThread::currentThread();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QThread *dialogThread = nullptr;
        QThread *jobThread = nullptr;
        QThread *releaseThread = nullptr;
        QStringList order;
        dialog.beforeAnswer([&] { dialogThread = QThread::currentThread(); });
        dialog.answers = {QStringLiteral("ABORTAR")};
        // Kept past the release, which lets go of the program's own.
        const std::shared_ptr<DbConnection> connection = gConexao;
        const ProgramEndRelease previous = setProgramEndRelease([&] {
            order << QStringLiteral("release");
            releaseThread = QThread::currentThread();
            gConexao->close();
            gConexao.reset();
        });
        // The destructor marks the moment the job's stack unwinds. The expected order is "job
        // unwound" then "release", with no "after the end", so the end cuts the job short.
        struct Unwound {
            QStringList &order;
            ~Unwound() { order << QStringLiteral("job unwound"); }
        };
        int exitCode = -1;
        try {
            // The job runs on another thread. ProgramEnded reaches the caller of runJob on the
            // window's thread, where exitCode is taken.
            connection->runJob([&] {
                const Unwound unwound{order};
                jobThread = QThread::currentThread();
                connection->beginTrans();
                connection->execute(QStringLiteral("INSERT INTO T (A) VALUES (1)"));
                c.end(error);
                order << QStringLiteral("after the end");
            });
        } catch (const ProgramEnded &ended) {
            exitCode = ended.exitCode;
        }
        setProgramEndRelease(previous);
        EXPECT_EQ(exitCode, 0);
        ASSERT_NE(jobThread, windowThread);
        // Only the dialog case shows a dialog, and it shows it on the window's thread. The
        // handed-work case shows none.
        EXPECT_EQ(dialogThread, c.throughTheDialog ? windowThread : nullptr);
        EXPECT_EQ(order, (QStringList{QStringLiteral("job unwound"), QStringLiteral("release")}));
        EXPECT_EQ(releaseThread, windowThread);
        EXPECT_FALSE(connection->isOpen());
        EXPECT_FALSE(connection->runningAside());
        // After the end nothing is left behind: the connection is closed, no job is running aside,
        // and no end request is pending.
        EXPECT_FALSE(programEndRequested());
        // Nothing of the job's transaction reached the file.
        connection->open(connection->target());
        EXPECT_EQ(connection->openRecordset(QStringLiteral("SELECT A FROM T")).recordCount(), 0);
        // gConexao is put back for the next case and for the fixture's teardown.
        gConexao = connection;
    }
}

// ---- the one-line error road ---------------------------------------------------------------------

TEST_F(TrataErroTest, RunWithErrorRoadRepeatsWhileTheAnswerIsRepeat)
{
    // Two "REPETIR" answers cover the throws on the first and second runs. The third run succeeds,
    // giving Done after three runs and two dialogs.
    dialog.answers << QStringLiteral("REPETIR") << QStringLiteral("REPETIR");
    int runs = 0;
    const ErrorRoadOutcome outcome = runWithErrorRoad([&] {
        ++runs;
        if (runs < 3)
            throw error;
    });
    EXPECT_EQ(outcome, ErrorRoadOutcome::Done);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(dialog.shown.size(), 2);
}

TEST_F(TrataErroTest, RunWithErrorRoadStopsOnCancelAndOnConnection)
{
    struct Case { QString answer; ErrorRoadOutcome outcome; };
    // Each case answers "REPETIR" once, then its own answer, so every case makes two runs. An
    // empty answer counts as Cancelled, the same as "CANCELAR".
    const Case cases[] = {{QStringLiteral("CANCELAR"), ErrorRoadOutcome::Cancelled},
                          {QString(), ErrorRoadOutcome::Cancelled},
                          {QStringLiteral("CONEXAO"), ErrorRoadOutcome::ConnectionChosen}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        dialog.answers = {QStringLiteral("REPETIR"), c.answer};
        int runs = 0;
        EXPECT_EQ(runWithErrorRoad([&] { ++runs; throw error; }), c.outcome);
        EXPECT_EQ(runs, 2);
    }
}

TEST_F(TrataErroTest, RunWithErrorRoadPassesItsOptions)
{
    dialog.answers << QStringLiteral("CANCELAR");
    // The options are passed through to the dialog: repeat off, connection on, and the screen name
    // as given.
    ErrorRoadOptions options;
    options.exibeCancelar = true;
    options.exibeRepetir = false;
    options.exibeConexao = true;
    options.nomeTela = QStringLiteral("CTB_CONF");
    runWithErrorRoad([&] { throw error; }, options);
    ASSERT_EQ(dialog.shown.size(), 1);
    EXPECT_FALSE(dialog.shown.first().repeatEnabled);
    EXPECT_TRUE(dialog.shown.first().connectionEnabled);
    EXPECT_EQ(dialog.shown.first().screenName, QStringLiteral("CTB_CONF"));
}

TEST_F(TrataErroTest, RunWithErrorRoadLetsOtherExceptionsThrough)
{
    // Only RunTimeError is trapped. Other exceptions pass through untouched, and no dialog is
    // shown.
    EXPECT_THROW(runWithErrorRoad([] { throw std::logic_error("not a trapped error"); }), std::logic_error);
    EXPECT_TRUE(dialog.shown.isEmpty());
}

} // namespace
