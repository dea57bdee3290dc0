#include "common/connection.h"
#include "common/widgets/connection_dialogs.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "common/sql_routines.h"
#include "platform/db/provider.h"
#include "platform/system/paths.h"
#include "platform/text/win1252.h"
#include "file_rewrites.h"
#include "ini_forms.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTest>

#include "user_input.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString kSecao = QStringLiteral("Banco de Dados");
const QString X = QString(QChar(0x00D7));   // the list separator "×"

const QString kTipoIncompativel = QStringLiteral("Tipo de Banco de Dados n?o compat?vel!");
const QString kErrosConfiguracao = QStringLiteral(
    "Alguns erros de configuração foram encontrados no arquivos de configuração do sistema. Favor contate o "
    "suporte técnico. O sistema irá fechar.");

void writeFile(const QString &path, const QStringList &lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Win1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small suite database: the tables the connection routine reads after the open.
void createSuiteDatabase(const QString &path)
{
    const QString name = QStringLiteral("suite-setup");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char *sql : {"CREATE TABLE PRC_EMP (CD_EMP INTEGER, NM_FANT TEXT)",
                                "CREATE TABLE PRC_EMP_CONFIG (CD_EMP INTEGER, CD_CHAVE TEXT, VALOR TEXT)",
                                "CREATE TABLE GLB_FRMS (CD_FRM INTEGER, NM_FRM TEXT)",
                                "CREATE TABLE GLB_CHAVE_FRM (CD_FRM INTEGER, CD_CHAVE TEXT, TIPO_PARAMETRO INTEGER)",
                                "INSERT INTO PRC_EMP VALUES (1, 'Loja Central Sul')"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
    }
    QSqlDatabase::removeDatabase(name);
}

// Answers the error dialog from a queue ("CANCELAR" when empty) and keeps what it was shown.
class ErrorDialogScript {
public:
    ErrorDialogScript()
    {
        mPrevious = setErrorDialogRunner([this](const ErrorDialogContent &content) {
            shown.push_back(content);
            if (!answers.empty()) {
                gAcaoErro = answers.front();
                answers.pop_front();
            }
        });
    }
    ~ErrorDialogScript() { setErrorDialogRunner(std::move(mPrevious)); }
    std::deque<QString> answers;
    std::vector<ErrorDialogContent> shown;

private:
    ErrorDialogRunner mPrevious;
};

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        suitePath = env.root() + QStringLiteral("/suite.sqlite");
        createSuiteDatabase(suitePath);
        gConexao = std::make_shared<DbConnection>();
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
        mPreviousChooser = setDatabaseChooserHandler([this](const QList<DatabaseChooserRow> &rows) {
            chooserRows << rows;
            ++chooserCalls;
            return choice;
        });
        mPreviousParameters = setConnectionParametersHandler([this] {
            ++parametersCalls;
            hourglassDuringParameters = hourglassShown();
            if (onParameters)
                onParameters();
        });
    }
    void TearDown() override
    {
        setDatabaseChooserHandler(std::move(mPreviousChooser));
        setConnectionParametersHandler(std::move(mPreviousParameters));
        gConexao.reset();
        RetiraAmpulheta();
    }

    // The program starting again: nothing loaded, a new connection.
    void restart()
    {
        resetGlobals();
        gConexao = std::make_shared<DbConnection>();
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
    }

    // A company setting of the suite database.
    void setSetting(const QString &chave, const QString &valor)
    {
        const QString name = QStringLiteral("suite-settings");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(suitePath);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, ?, ?)"));
            q.addBindValue(chave);
            q.addBindValue(valor);
            ASSERT_TRUE(q.exec());
        }
        QSqlDatabase::removeDatabase(name);
    }

    void writeOneEntry(const QString &ambiente)
    {
        writeIni({QStringLiteral("Nome=SQLITE"), QStringLiteral("Servidor=localhost"),
                  QStringLiteral("Arquivo Dados=") + suitePath, QStringLiteral("Ambiente=") + ambiente,
                  QStringLiteral("User Name=quendral"), QStringLiteral("Password=velha"), QStringLiteral("Conexao=0"),
                  QStringLiteral("Autentica Windows=0"), QStringLiteral("Security=0")});
    }

    void expectEntry(const QString &servidor, const QString &banco, const QString &usuario, const QString &senha)
    {
        EXPECT_EQ(key(QStringLiteral("Servidor")), Criptografa(servidor));
        EXPECT_EQ(key(QStringLiteral("Arquivo Dados")), Criptografa(banco));
        EXPECT_EQ(key(QStringLiteral("User Name")), Criptografa(usuario));
        EXPECT_EQ(key(QStringLiteral("Password")), Criptografa(senha));
        EXPECT_EQ(key(QStringLiteral("Security")), QStringLiteral("1"));
    }

    QString key(const QString &name) const { return LeIni(kSecao, name, env.iniPath()); }
    void writeIni(const QStringList &bancoDeDados)
    {
        writeFile(env.iniPath(), QStringList{QStringLiteral("[Banco de Dados]")} + bancoDeDados);
    }

    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    ProgramEndCatcher ending;
    ErrorDialogScript errors;
    QString suitePath;
    qint32 choice = -1;
    int chooserCalls = 0;
    QList<DatabaseChooserRow> chooserRows;
    int parametersCalls = 0;
    bool hourglassDuringParameters = false;
    std::function<void()> onParameters;

private:
    DatabaseChooserHandler mPreviousChooser;
    ConnectionParametersHandler mPreviousParameters;
};

// ---- one entry ---------------------------------------------------------------------------------

TEST_F(ConnectionTest, OneEntryInClearIsScrambledOnFirstStartAndReconnectsTheSameWay)
{
    // The shape of the file the program writes on a fresh machine: no password at all.
    writeIni({QStringLiteral("Nome=sqlite"), QStringLiteral("Servidor=localhost"),
              QStringLiteral("Arquivo Dados=\"  ") + suitePath + QStringLiteral("  \""),
              QStringLiteral("Ambiente=LOJA"), QStringLiteral("User Name=quendral"), QStringLiteral("Password="),
              QStringLiteral("Conexao=0"), QStringLiteral("Autentica Windows=0"), QStringLiteral("Security=0")});

    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_TRUE(errors.shown.empty());
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(gBancoSelecionado, 1);
    EXPECT_EQ(gServidor, QStringLiteral("localhost"));
    EXPECT_EQ(gBancoDados, suitePath);   // blanks around it removed in a one-entry file
    EXPECT_EQ(gUsuarioBanco, QStringLiteral("quendral"));
    EXPECT_EQ(gSenhaBanco, QString());
    EXPECT_EQ(gStringConexao, QStringLiteral("Provider=SQLITE;Data Source=") + suitePath);
    EXPECT_EQ(gDelimitadorData, QStringLiteral("'"));
    EXPECT_EQ(gDelimitadorHora, QStringLiteral("'"));
    EXPECT_EQ(gFormatoData, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(gConexao->cursorLocation(), DbConnection::CursorLocation::Client);

    // The file now holds the credentials scrambled and marked.
    EXPECT_EQ(key(QStringLiteral("Security")), QStringLiteral("1"));
    EXPECT_NE(key(QStringLiteral("Servidor")), QStringLiteral("localhost"));
    EXPECT_EQ(Descriptografa(key(QStringLiteral("Servidor"))), QStringLiteral("localhost"));
    EXPECT_EQ(Descriptografa(key(QStringLiteral("Arquivo Dados"))), suitePath);
    EXPECT_NE(key(QStringLiteral("User Name")), QStringLiteral("quendral"));
    EXPECT_EQ(Descriptografa(key(QStringLiteral("User Name"))), QStringLiteral("quendral"));
    EXPECT_EQ(key(QStringLiteral("Ambiente")), QStringLiteral("LOJA"));
    const QByteArray scrambled = fileBytes(env.iniPath());

    // With the connection open a call changes nothing and ends at once.
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_EQ(fileBytes(env.iniPath()), scrambled);

    // Next start: the scrambled entry connects the same way and the file stays as it is.
    restart();
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_EQ(gServidor, QStringLiteral("localhost"));
    EXPECT_EQ(gBancoDados, suitePath);
    EXPECT_EQ(gUsuarioBanco, QStringLiteral("quendral"));
    EXPECT_EQ(gStringConexao, QStringLiteral("Provider=SQLITE;Data Source=") + suitePath);
    EXPECT_EQ(fileBytes(env.iniPath()), scrambled);
    EXPECT_EQ(chooserCalls, 0);
}

TEST_F(ConnectionTest, ClosedConnectionReopensWithTheValuesLoadedAtStart)
{
    writeIni({QStringLiteral("Nome=SQLITE"), QStringLiteral("Servidor=localhost"),
              QStringLiteral("Arquivo Dados=") + suitePath, QStringLiteral("Ambiente=LOJA"),
              QStringLiteral("Security=0")});
    ASSERT_TRUE(ConectaBanco(*gConexao));
    // The file names another database now; the run keeps the entry it loaded.
    GravaIni(kSecao, QStringLiteral("Arquivo Dados"), Criptografa(env.root() + QStringLiteral("/other.sqlite")),
             env.iniPath());
    gConexao->close();
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_EQ(gConexao->target().database, suitePath);
}

// The configuration file can no longer be read after the start (a folder in its place): the
// connection closed by a failure opens again with the entry loaded at the start, without a word.
TEST_F(ConnectionTest, AConfigurationUnreadableAfterTheStartLeavesTheReopenAsItWas)
{
    writeOneEntry(QStringLiteral("LojaCentralSul"));
    ASSERT_TRUE(ConectaBanco(*gConexao));
    ASSERT_TRUE(QFile::remove(env.iniPath()));
    ASSERT_TRUE(QDir().mkdir(env.iniPath()));
    gConexao->closeAfterFailure();
    EXPECT_TRUE(ConectaBanco(*gConexao));
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_EQ(gConexao->target().database, suitePath);
    EXPECT_TRUE(errors.shown.empty()) << errors.shown.front().details.toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// ---- several entries ---------------------------------------------------------------------------

TEST_F(ConnectionTest, SeveralEntriesOnlyTheChosenOneIsScrambledAndTheChooserSeesNoPassword)
{
    const QString third = Criptografa(QStringLiteral("srv3"));
    writeIni({QStringLiteral("Nome=SQLITE"),
              QStringLiteral("Servidor=srv1") + X + QStringLiteral("srv2") + X + third,
              QStringLiteral("Arquivo Dados=base1") + X + suitePath + X + Criptografa(QStringLiteral("base3")),
              QStringLiteral("Ambiente=A") + X + QStringLiteral("B") + X + QStringLiteral("C"),
              QStringLiteral("User Name=u1") + X + QStringLiteral("u2") + X + Criptografa(QStringLiteral("u3")),
              QStringLiteral("Password=p1") + X + QStringLiteral("p2") + X + Criptografa(QStringLiteral("p3")),
              QStringLiteral("Conexao=0") + X + QStringLiteral("0") + X + QStringLiteral("0"),
              QStringLiteral("Autentica Windows=0") + X + QStringLiteral("0") + X + QStringLiteral("0"),
              QStringLiteral("Security=0") + X + QStringLiteral("0") + X + QStringLiteral("1")});
    const QStringList before = {key(QStringLiteral("Servidor")), key(QStringLiteral("Arquivo Dados")),
                                key(QStringLiteral("User Name")), key(QStringLiteral("Password"))};
    choice = 2;

    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_TRUE(gConexao->isOpen());
    ASSERT_EQ(chooserRows.size(), 3);
    // Server and database in clear where stored scrambled, the user as stored.
    EXPECT_EQ(chooserRows[0].servidor, QStringLiteral("srv1"));
    EXPECT_EQ(chooserRows[2].servidor, QStringLiteral("srv3"));
    EXPECT_EQ(chooserRows[2].bancoDados, QStringLiteral("base3"));
    EXPECT_EQ(chooserRows[2].usuario, Criptografa(QStringLiteral("u3")));
    EXPECT_EQ(chooserRows[1].security, QStringLiteral("0"));
    EXPECT_EQ(gBancoSelecionado, 2);
    EXPECT_EQ(gServidor, QStringLiteral("srv2"));
    EXPECT_EQ(gSenhaBanco, QStringLiteral("p2"));

    const QStringList keys = {QStringLiteral("Servidor"), QStringLiteral("Arquivo Dados"),
                              QStringLiteral("User Name"), QStringLiteral("Password")};
    const QStringList clear = {QStringLiteral("srv2"), suitePath, QStringLiteral("u2"), QStringLiteral("p2")};
    for (int k = 0; k < keys.size(); ++k) {
        const QStringList now = key(keys[k]).split(X);
        const QStringList old = before[k].split(X);
        ASSERT_EQ(now.size(), 3) << qPrintable(keys[k]);
        EXPECT_EQ(now[0], old[0]) << qPrintable(keys[k]);
        EXPECT_EQ(now[1], Criptografa(clear[k])) << qPrintable(keys[k]);
        EXPECT_EQ(now[2], old[2]) << qPrintable(keys[k]);
    }
    EXPECT_EQ(key(QStringLiteral("Security")), QStringLiteral("0") + X + QStringLiteral("1") + X + QStringLiteral("1"));
}

// Credentials with accented capitals and accents, scrambled into a file of two entries on the
// first start, come back whole through the file on the next: the lists keep one item per entry.
TEST_F(ConnectionTest, AccentedCredentialsComeBackThroughTheFile)
{
    const QString servidor = QStringLiteral("SÉÍvaÊ");
    const QString usuario = QStringLiteral("usuário ÚÜ");
    const QString senha = QStringLiteral("aÉÍõaÊóôõúüÉÍ");
    writeIni({QStringLiteral("Nome=SQLITE"), QStringLiteral("Servidor=srv1") + X + servidor,
              QStringLiteral("Arquivo Dados=base1") + X + suitePath, QStringLiteral("Ambiente=A") + X + QStringLiteral("B"),
              QStringLiteral("User Name=u1") + X + usuario, QStringLiteral("Password=p1") + X + senha,
              QStringLiteral("Conexao=0") + X + QStringLiteral("0"),
              QStringLiteral("Autentica Windows=0") + X + QStringLiteral("0"),
              QStringLiteral("Security=0") + X + QStringLiteral("0")});
    choice = 2;
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_EQ(gSenhaBanco, senha);
    for (const char *name : {"Servidor", "Arquivo Dados", "User Name", "Password", "Security"})
        EXPECT_EQ(key(QString::fromLatin1(name)).split(X).size(), 2) << name;

    restart();
    chooserRows.clear();
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_TRUE(gConexao->isOpen());
    ASSERT_EQ(chooserRows.size(), 2);
    EXPECT_EQ(chooserRows[1].servidor, servidor);
    EXPECT_EQ(gServidor, servidor);
    EXPECT_EQ(gUsuarioBanco, usuario);
    EXPECT_EQ(gSenhaBanco, senha);
    EXPECT_EQ(gBancoDados, suitePath);
}

TEST_F(ConnectionTest, MismatchedListCountsEndTheProgramBeforeAnyChooser)
{
    writeIni({QStringLiteral("Nome=SQLITE"), QStringLiteral("Servidor=srv1") + X + QStringLiteral("srv2"),
              QStringLiteral("Arquivo Dados=a") + X + QStringLiteral("b"),
              QStringLiteral("User Name=u1") + X + QStringLiteral("u2"), QStringLiteral("Password=p1"),
              QStringLiteral("Conexao=0") + X + QStringLiteral("0"),
              QStringLiteral("Autentica Windows=0") + X + QStringLiteral("0"),
              QStringLiteral("Security=0") + X + QStringLiteral("0")});
    const QByteArray before = fileBytes(env.iniPath());
    choice = 1;
    EXPECT_THROW(ConectaBanco(*gConexao), ProgramEnded);
    EXPECT_EQ(chooserCalls, 0);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kErrosConfiguracao);
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Warning);
    EXPECT_EQ(fileBytes(env.iniPath()), before);
}

TEST_F(ConnectionTest, ValuesBeyond255CharactersAreCutAndCanDropEntries)
{
    const QString longValue = QString(300, QLatin1Char('s'));
    GravaIni(QStringLiteral("Teste"), QStringLiteral("Longo"), longValue, env.iniPath());
    EXPECT_EQ(LeIni(QStringLiteral("Teste"), QStringLiteral("Longo"), env.iniPath()), longValue.left(255));

    // Three servers of 100 characters: the third is cut off, so the lists no longer match.
    const QString server = QString(100, QLatin1Char('s'));
    writeIni({QStringLiteral("Nome=SQLITE"), QStringLiteral("Servidor=") + QStringList(3, server).join(X),
              QStringLiteral("Arquivo Dados=a") + X + QStringLiteral("b") + X + QStringLiteral("c"),
              QStringLiteral("User Name=") + X + X, QStringLiteral("Password=") + X + X,
              QStringLiteral("Conexao=0") + X + QStringLiteral("0") + X + QStringLiteral("0"),
              QStringLiteral("Autentica Windows=") + X + X, QStringLiteral("Security=") + X + X});
    EXPECT_EQ(key(QStringLiteral("Servidor")).split(X).size(), 3);
    EXPECT_EQ(key(QStringLiteral("Servidor")).size(), 255);
    EXPECT_EQ(key(QStringLiteral("Servidor")).split(X).last().size(), 53);
    // 255 characters still hold three entries, the last one shortened: counts match, the chooser opens.
    choice = -1;
    EXPECT_THROW(ConectaBanco(*gConexao), ProgramEnded);
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(chooserRows.last().servidor.size(), 53);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nenhum banco foi selecionado. O sistema irá fechar.")});

    // Longer servers make the cut drop the third entry: the lists no longer match.
    restart();
    boxes.clear();
    GravaIni(kSecao, QStringLiteral("Servidor"), QStringList(3, QString(130, QLatin1Char('s'))).join(X),
             env.iniPath());
    EXPECT_EQ(key(QStringLiteral("Servidor")).split(X).size(), 2);
    EXPECT_THROW(ConectaBanco(*gConexao), ProgramEnded);
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(boxes.texts(), QStringList{kErrosConfiguracao});
}

// ---- settings read after the open ---------------------------------------------------------------

TEST_F(ConnectionTest, AccessSettingsThatDifferRewriteTheEntryForTheNextStartOnly)
{
    writeOneEntry(QStringLiteral("LOJA"));
    setSetting(QStringLiteral("ACESSO_USUARIO_BANCO_DE_DADOS"), QStringLiteral(" novo "));
    setSetting(QStringLiteral("ACESSO_SENHA_BANCO_DE_DADOS"), Criptografa(QStringLiteral(" nova ")));
    setSetting(QStringLiteral("ACESSO_SERVIDOR_BANCO_DE_DADOS"), QStringLiteral("srvnovo"));
    setSetting(QStringLiteral("ACESSO_NOME_BANCO_DE_DADOS"), QStringLiteral("outra.sqlite"));
    ASSERT_TRUE(ConectaBanco(*gConexao));
    // The run goes on with the connection opened from the old values.
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_EQ(gConexao->target().database, suitePath);
    EXPECT_EQ(gUsuarioBanco, QStringLiteral("quendral"));
    // The file holds the settings: trimmed, except the password's blanks.
    expectEntry(QStringLiteral("srvnovo"), QStringLiteral("outra.sqlite"), QStringLiteral("novo"),
                QStringLiteral(" nova "));
    EXPECT_TRUE(errors.shown.empty());
}

TEST_F(ConnectionTest, AccessSettingsDifferingOnlyByBlanksChangeNothing)
{
    writeOneEntry(QStringLiteral("LOJA"));
    setSetting(QStringLiteral("ACESSO_USUARIO_BANCO_DE_DADOS"), QStringLiteral(" quendral"));
    setSetting(QStringLiteral("ACESSO_SENHA_BANCO_DE_DADOS"), Criptografa(QStringLiteral("velha  ")));
    setSetting(QStringLiteral("ACESSO_SERVIDOR_BANCO_DE_DADOS"), QStringLiteral("localhost "));
    setSetting(QStringLiteral("ACESSO_NOME_BANCO_DE_DADOS"), QStringLiteral("  ") + suitePath);
    ASSERT_TRUE(ConectaBanco(*gConexao));
    expectEntry(QStringLiteral("localhost"), suitePath, QStringLiteral("quendral"), QStringLiteral("velha"));
}

TEST_F(ConnectionTest, AccessSettingsWithoutPasswordChangeNothing)
{
    writeOneEntry(QStringLiteral("LOJA"));
    setSetting(QStringLiteral("ACESSO_USUARIO_BANCO_DE_DADOS"), QStringLiteral("outro"));
    setSetting(QStringLiteral("ACESSO_SENHA_BANCO_DE_DADOS"), QString());
    setSetting(QStringLiteral("ACESSO_SERVIDOR_BANCO_DE_DADOS"), QStringLiteral("outro"));
    ASSERT_TRUE(ConectaBanco(*gConexao));
    expectEntry(QStringLiteral("localhost"), suitePath, QStringLiteral("quendral"), QStringLiteral("velha"));
}

TEST_F(ConnectionTest, EmptyEnvironmentKeyReceivesTheTradeNameWithoutBlanks)
{
    writeOneEntry(QString());
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_EQ(key(QStringLiteral("Ambiente")), QStringLiteral("LojaCentralSul"));
}

// ---- credentials written back whole --------------------------------------------------------------

// Each road that writes scrambled credentials back into the file rewrites it once: a program
// killed meanwhile (a pulled plug on the first start) leaves the file in clear or converted as a
// whole, never scrambled values beside a "Security" still 0, which the next start would scramble
// a second time.
class ConnectionWriteBack;

struct WriteBackCase {
    const char *name;
    // Writes the file and the settings, and says which entry the chooser picks.
    std::function<void(ConnectionWriteBack &)> arrange;
    // The file as the road leaves it, checked key by key.
    std::function<void(ConnectionWriteBack &)> check;
};

void PrintTo(const WriteBackCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConnectionWriteBack : public ConnectionTest, public ::testing::WithParamInterface<WriteBackCase> {
public:
    using ConnectionTest::choice;
    using ConnectionTest::expectEntry;
    using ConnectionTest::key;
    using ConnectionTest::setSetting;
    using ConnectionTest::suitePath;
    using ConnectionTest::writeIni;
    using ConnectionTest::writeOneEntry;
};

TEST_P(ConnectionWriteBack, TheFileIsRewrittenOnce)
{
    GetParam().arrange(*this);
    FileRewrites rewrites(env.iniPath());
    ASSERT_TRUE(rewrites.watching());
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_TRUE(errors.shown.empty());
    GetParam().check(*this);
    EXPECT_EQ(rewrites.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ConnectionWriteBack,
    ::testing::Values(
        WriteBackCase{"FirstStartOfOneEntryInClear",
                      [](ConnectionWriteBack &t) { t.writeOneEntry(QStringLiteral("LOJA")); },
                      [](ConnectionWriteBack &t) {
                          t.expectEntry(QStringLiteral("localhost"), t.suitePath, QStringLiteral("quendral"),
                                        QStringLiteral("velha"));
                      }},
        WriteBackCase{"FirstStartOfTheChosenEntryInClear",
                      [](ConnectionWriteBack &t) {
                          t.writeIni({QStringLiteral("Nome=SQLITE"), QStringLiteral("Servidor=srv1") + X + QStringLiteral("srv2"),
                                      QStringLiteral("Arquivo Dados=base1") + X + t.suitePath,
                                      QStringLiteral("Ambiente=A") + X + QStringLiteral("B"),
                                      QStringLiteral("User Name=u1") + X + QStringLiteral("u2"),
                                      QStringLiteral("Password=p1") + X + QStringLiteral("p2"),
                                      QStringLiteral("Conexao=0") + X + QStringLiteral("0"),
                                      QStringLiteral("Autentica Windows=0") + X + QStringLiteral("0"),
                                      QStringLiteral("Security=0") + X + QStringLiteral("0")});
                          t.choice = 2;
                      },
                      [](ConnectionWriteBack &t) {
                          EXPECT_EQ(t.key(QStringLiteral("Servidor")), QStringLiteral("srv1") + X + Criptografa(QStringLiteral("srv2")));
                          EXPECT_EQ(t.key(QStringLiteral("Arquivo Dados")), QStringLiteral("base1") + X + Criptografa(t.suitePath));
                          EXPECT_EQ(t.key(QStringLiteral("Password")), QStringLiteral("p1") + X + Criptografa(QStringLiteral("p2")));
                          EXPECT_EQ(t.key(QStringLiteral("Security")), QStringLiteral("0") + X + QStringLiteral("1"));
                      }},
        WriteBackCase{"AccessSettingsThatDiffer",
                      [](ConnectionWriteBack &t) {
                          t.writeIni({QStringLiteral("Nome=SQLITE"), QStringLiteral("Servidor=") + Criptografa(QStringLiteral("localhost")),
                                      QStringLiteral("Arquivo Dados=") + Criptografa(t.suitePath), QStringLiteral("Ambiente=LOJA"),
                                      QStringLiteral("User Name=") + Criptografa(QStringLiteral("quendral")),
                                      QStringLiteral("Password=") + Criptografa(QStringLiteral("velha")),
                                      QStringLiteral("Conexao=0"), QStringLiteral("Autentica Windows=0"),
                                      QStringLiteral("Security=1")});
                          t.setSetting(QStringLiteral("ACESSO_USUARIO_BANCO_DE_DADOS"), QStringLiteral("novo"));
                          t.setSetting(QStringLiteral("ACESSO_SENHA_BANCO_DE_DADOS"), Criptografa(QStringLiteral("nova")));
                          t.setSetting(QStringLiteral("ACESSO_SERVIDOR_BANCO_DE_DADOS"), QStringLiteral("srvnovo"));
                          t.setSetting(QStringLiteral("ACESSO_NOME_BANCO_DE_DADOS"), QStringLiteral("outra.sqlite"));
                      },
                      [](ConnectionWriteBack &t) {
                          t.expectEntry(QStringLiteral("srvnovo"), QStringLiteral("outra.sqlite"), QStringLiteral("novo"),
                                        QStringLiteral("nova"));
                      }}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- kinds -------------------------------------------------------------------------------------

TEST_F(ConnectionTest, UnknownKindShowsItsMessageOnEveryCall)
{
    writeIni({QStringLiteral("Nome=INFORMIX"), QStringLiteral("Servidor=localhost"),
              QStringLiteral("Arquivo Dados=") + suitePath, QStringLiteral("Security=0")});
    EXPECT_FALSE(ConectaBanco(*gConexao));
    EXPECT_FALSE(ConectaBanco(*gConexao));
    EXPECT_EQ(boxes.texts(), QStringList(2, kTipoIncompativel));
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Critical);
    EXPECT_FALSE(gConexao->isOpen());

    // "Nome" empty: the entry is loaded again on every call, and the message comes each time.
    restart();
    boxes.clear();
    GravaIni(kSecao, QStringLiteral("Nome"), QString(), env.iniPath());
    EXPECT_FALSE(ConectaBanco(*gConexao));
    EXPECT_FALSE(ConectaBanco(*gConexao));
    EXPECT_EQ(boxes.texts(), QStringList(2, kTipoIncompativel));
    EXPECT_EQ(Descriptografa(key(QStringLiteral("Servidor"))), QStringLiteral("localhost"));
}

TEST_F(ConnectionTest, MissingFileOpensTheConnectionParametersUnderTheHourglass)
{
    onParameters = [this] {
        ConnectionEntries entries;
        entries.nome = QStringLiteral("SQLITE");
        entries.entries << ConnectionEntry{QStringLiteral("localhost"), suitePath, QStringLiteral("LOJA"),
                                           QStringLiteral("u"), QStringLiteral("s;1"), QStringLiteral("0"),
                                           QStringLiteral("0")};
        ASSERT_TRUE(entries.save(gArquivoIni));
    };
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_EQ(parametersCalls, 1);
    EXPECT_TRUE(hourglassDuringParameters);
    EXPECT_FALSE(hourglassShown());
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_EQ(gSenhaBanco, QStringLiteral("s;1"));
    // Written by the parameters window: credentials scrambled, owner-only file.
    EXPECT_EQ(key(QStringLiteral("Security")), QStringLiteral("1"));
    EXPECT_EQ(QFile::permissions(env.iniPath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

// The file gone while the program runs, met by a statement of a job on the statements' thread (a
// save's read): the connection parameters window opens on the window's thread, the job waiting,
// and the read goes on over the connection the run has.
TEST_F(ConnectionTest, MissingFileMetInsideAJobOpensTheConnectionParametersOnTheWindowsThread)
{
    writeOneEntry(QStringLiteral("LOJA"));
    ASSERT_TRUE(ConectaBanco(*gConexao));
    ASSERT_TRUE(QFile::remove(env.iniPath()));
    QThread *const windowThread = QThread::currentThread();
    QThread *parametersThread = nullptr;
    QThread *jobThread = nullptr;
    onParameters = [&] { parametersThread = QThread::currentThread(); };
    QString trade;
    gConexao->runJob([&] {
        jobThread = QThread::currentThread();
        Recordset rs;
        if (AbreRecordset(rs, QStringLiteral("PRC_EMP"), QStringLiteral("NM_FANT"), QStringLiteral("CD_EMP = 1"),
                          QString(), false, false, QString(), false))
            trade = rs.value(0).toString();
    });
    ASSERT_NE(jobThread, windowThread);
    EXPECT_EQ(parametersCalls, 1);
    EXPECT_EQ(parametersThread, windowThread);
    EXPECT_TRUE(hourglassDuringParameters);
    EXPECT_EQ(trade, QStringLiteral("Loja Central Sul"));
}

// A cell of the connection parameters window typed as a clerk types it (the previous text
// replaced).
void typeIntoCell(QTableWidget *grid, int column, const QString &text)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, column)).center());
    ASSERT_EQ(grid->currentColumn(), column);
    QTest::keyClick(grid, Qt::Key_F2);
    // The editor just opened (an earlier one may wait for its deletion, hidden).
    QLineEdit *editor = nullptr;
    for (QLineEdit *child : grid->viewport()->findChildren<QLineEdit *>())
        if (child->isVisible())
            editor = child;
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// The data file's path typed into its cell, then "OK".
void mendDataFile(ConnectionParametersDialog &dialog, const QString &path)
{
    dialog.show();
    typeIntoCell(dialog.GRD_ENTRADAS, 1, path);
    clickButton(dialog.findChild<QPushButton *>(QStringLiteral("CMD_OK")));
}

// The entry is loaded once a run: a path mended in the window while the program runs counts from
// the next start, and the window says so when it closes; before any entry is loaded (no file yet)
// the next connection reads what the window saved, and nothing needs saying.
TEST_F(ConnectionTest, MendedDataFileCountsFromTheNextStartAndTheWindowSaysSo)
{
    const QString notice = QStringLiteral("Os parâmetros de conexão foram gravados. O sistema continua conectado com os "
                                          "parâmetros anteriores; os novos serão usados a partir da próxima vez que o "
                                          "sistema for iniciado.");
    const QString moved = env.root() + QStringLiteral("/movida.sqlite");
    ASSERT_TRUE(QFile::copy(suitePath, moved));
    writeOneEntry(QStringLiteral("LOJA"));
    ASSERT_TRUE(ConectaBanco(*gConexao));
    {
        ConnectionParametersDialog dialog(connectionParametersFile());
        mendDataFile(dialog, moved);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(boxes.texts(), QStringList{notice});
    EXPECT_EQ(Descriptografa(key(QStringLiteral("Arquivo Dados"))), moved);
    EXPECT_EQ(gBancoDados, suitePath);

    // "OK" without a change: nothing to say.
    boxes.clear();
    {
        ConnectionParametersDialog dialog(connectionParametersFile());
        dialog.show();
        clickButton(dialog.findChild<QPushButton *>(QStringLiteral("CMD_OK")));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();

    // The next start connects to the mended file.
    restart();
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_EQ(gBancoDados, moved);
    EXPECT_TRUE(boxes.texts().isEmpty());

    // No entry loaded yet (no file): what the window saves is what this very call connects with,
    // and nothing needs saying.
    restart();
    QFile::remove(env.iniPath());
    onParameters = [this] {
        ConnectionParametersDialog dialog(connectionParametersFile());
        dialog.show();
        clickButton(dialog.findChild<QPushButton *>(QStringLiteral("CMD_INCLUIR")));
        QTest::mouseClick(dialog.CBO_TIPO_BANCO->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(dialog.CBO_TIPO_BANCO->lineEdit(), QStringLiteral("SQLITE"));
        typeIntoCell(dialog.GRD_ENTRADAS, 0, QStringLiteral("localhost"));
        typeIntoCell(dialog.GRD_ENTRADAS, 2, QStringLiteral("LOJA"));
        typeIntoCell(dialog.GRD_ENTRADAS, 3, QStringLiteral("quendral"));
        QTest::keyClicks(dialog.TXT_SENHA, QStringLiteral("segredo"));
        mendDataFile(dialog, suitePath);
    };
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_TRUE(errors.shown.empty());
    EXPECT_EQ(parametersCalls, 1);
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_EQ(gBancoDados, suitePath);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// The window names no default button: Enter in "Tipo de banco de dados" or in the password box
// presses none (it added a blank entry each time), and "OK" writes the one entry there is.
TEST_F(ConnectionTest, EnterInTheParametersWindowAddsNoBlankEntry)
{
    writeOneEntry(QStringLiteral("LOJA"));
    {
        ConnectionParametersDialog dialog(connectionParametersFile());
        showActive(&dialog);
        QTest::mouseClick(dialog.CBO_TIPO_BANCO->lineEdit(), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(dialog.TXT_SENHA, Qt::LeftButton);
        QTest::keyClicks(dialog.TXT_SENHA, QStringLiteral("nova"));
        QTest::keyClick(dialog.TXT_SENHA, Qt::Key_Return);
        EXPECT_EQ(dialog.GRD_ENTRADAS->rowCount(), 1);
        ASSERT_TRUE(dialog.isVisible());
        clickButton(dialog.findChild<QPushButton *>(QStringLiteral("CMD_OK")));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Descriptografa(key(QStringLiteral("Servidor"))), QStringLiteral("localhost"));
    EXPECT_EQ(key(QStringLiteral("Ambiente")), QStringLiteral("LOJA"));
}

TEST_F(ConnectionTest, MissingFileWithoutAnAnswerHasNoEntryToScramble)
{
    // The window is shown on every call while the file is missing; with no entry at all the
    // scrambling of the entry fails through the error dialog.
    EXPECT_FALSE(ConectaBanco(*gConexao));
    EXPECT_FALSE(ConectaBanco(*gConexao));
    EXPECT_EQ(parametersCalls, 2);
    ASSERT_EQ(errors.shown.size(), 2u);
    EXPECT_EQ(errors.shown[0].number, RunTimeErrorNumber::SubscriptOutOfRange);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_FALSE(QFile::exists(env.iniPath()));
}

// A configuration saved as UTF-16 (either byte order, after its mark) or with a CR alone at each
// line's end holds the connection data as Windows reads it: the start connects without a word,
// and the credentials are scrambled into the file in its own form.
TEST_F(ConnectionTest, AFileInUnicodeOrWithCrAloneConnectsAndKeepsItsForm)
{
    struct Form {
        const char *name;
        IniForm form;
        QString eol;
    };
    const QList<Form> forms{
        {"Utf16BigEndian", IniForm::Utf16Be, QStringLiteral("\r\n")},
        {"Utf16LittleEndianCrAlone", IniForm::Utf16Le, QStringLiteral("\r")},
        {"AnsiCrAlone", IniForm::Ansi, QStringLiteral("\r")},
    };
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        restart();
        boxes.clear();
        const QString text = QStringList{QStringLiteral("[Banco de Dados]"), QStringLiteral("Nome=SQLITE"),
                                         QStringLiteral("Servidor=localhost"), QStringLiteral("Arquivo Dados=") + suitePath,
                                         QStringLiteral("Ambiente=LOJA"), QStringLiteral("User Name=quendral"),
                                         QStringLiteral("Password=velha"), QStringLiteral("Security=0"), QString()}
                                 .join(form.eol);
        const QByteArray bytes = iniBytes(text, form.form);
        {
            QFile file(env.iniPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        ASSERT_TRUE(ConectaBanco(*gConexao)) << qPrintable(boxes.texts().join('|'));
        EXPECT_TRUE(gConexao->isOpen());
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
        EXPECT_EQ(gBancoDados, suitePath);
        expectEntry(QStringLiteral("localhost"), suitePath, QStringLiteral("quendral"), QStringLiteral("velha"));
        // In its own form and endings: the file as the program reads it, written back in that form.
        const QByteArray after = fileBytes(env.iniPath());
        EXPECT_TRUE(after.startsWith(iniBytes(QStringLiteral("[Banco de Dados]") + form.eol, form.form)));
        EXPECT_EQ(after.size() % (form.form == IniForm::Ansi ? 1 : 2), 0);
        EXPECT_EQ(after.contains(iniBytes(QStringLiteral("\n"), IniForm::Ansi)), form.eol.contains(u'\n'));
    }
}

// A rewrite of the file that a run killed half way left beside it (its temporary file, the whole
// file with the scrambled credentials in it) is removed by the next start; the clerk's own copy of
// the file stays.
TEST_F(ConnectionTest, TheNextStartRemovesWhatAKilledRewriteLeft)
{
    writeOneEntry(QStringLiteral("LOJA"));
    ASSERT_TRUE(ConectaBanco(*gConexao));
    // The next start rewrites nothing: the entry is scrambled and the environment known.
    const QFileInfo ini(env.iniPath());
    const QString leftover = ini.dir().filePath(QLatin1Char('.') + ini.fileName() + QStringLiteral(".rewrite-q7Xk2P"));
    const QString backup = env.iniPath() + QStringLiteral(".backup");
    for (const QString &file : {leftover, backup}) {
        ASSERT_TRUE(QFile::copy(env.iniPath(), file));
        ASSERT_TRUE(stampedEarlier(file));
    }
    const QByteArray scrambled = fileBytes(env.iniPath());
    restart();
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_EQ(fileBytes(env.iniPath()), scrambled);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(backup));
}

TEST_F(ConnectionTest, AFileOfGarbageIsToldOnceAsUnreadableAndNamed)
{
    QByteArray junk;
    for (int i = 0; i < 4000; ++i)
        junk.append(char((i * 7919 + 13) % 256));
    {
        QFile file(env.iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk);
    }
    EXPECT_FALSE(ConectaBanco(*gConexao));
    // The file named as the program's other texts name it: in its Windows form.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Não foi possível ler o arquivo de configuração "
                                                        "\"C:\\WINDOWS\\VELMO2.INI\": ele não contém os dados de conexão.")});
    EXPECT_TRUE(errors.shown.empty()) << errors.shown.front().details.toStdString();
    EXPECT_EQ(parametersCalls, 0);
    EXPECT_FALSE(gConexao->isOpen());
    // Nothing was written into it.
    QFile file(env.iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk);
}

// While alive, this thread reads files as a user without the administrator's override would: a
// file whose permissions refuse reading is refused to it, even when the tests run as root (the
// override is taken from this thread's effective capabilities and given back at the end).
class NoReadOverride {
public:
    NoReadOverride()
    {
        if (::geteuid() != 0) {
            mActive = true; // an ordinary user is refused already
            return;
        }
        if (::syscall(SYS_capget, &mHeader, mKept) != 0)
            return;
        __user_cap_data_struct reduced[2] = {mKept[0], mKept[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        mActive = ::syscall(SYS_capset, &mHeader, reduced) == 0;
        mRestore = mActive;
    }
    ~NoReadOverride()
    {
        if (mRestore)
            ::syscall(SYS_capset, &mHeader, mKept);
    }
    NoReadOverride(const NoReadOverride &) = delete;
    NoReadOverride &operator=(const NoReadOverride &) = delete;
    bool active() const { return mActive; }

private:
    __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct mKept[2]{};
    bool mActive = false;
    bool mRestore = false;
};

// A configuration file the program's user cannot read is said to be so, naming the file and why,
// never taken for a file without the connection data; nothing is opened, asked or written.
struct UnreadableIniCase {
    const char *name;
    // Makes the file unreadable in its way; false when this machine cannot.
    std::function<bool(const QString &path)> spoil;
    const char *why;
};

void PrintTo(const UnreadableIniCase &c, std::ostream *os) { *os << c.name; }

class UnreadableIni : public ConnectionTest, public ::testing::WithParamInterface<UnreadableIniCase> {};

TEST_P(UnreadableIni, IsToldAsUnreadableAndNamed)
{
    const UnreadableIniCase &c = GetParam();
    writeOneEntry(QStringLiteral("LojaCentralSul"));
    ASSERT_TRUE(c.spoil(env.iniPath()));
    struct Repair {
        QString path;
        ~Repair()
        {
            if (QFileInfo(path).isFile())
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    } repair{env.iniPath()};
    bool connected = true;
    {
        const NoReadOverride asTheProgramsUser;
        if (!asTheProgramsUser.active()) {
            reportMissingService(QStringLiteral("a process that can give up the administrator's override of file rights"));
            GTEST_SKIP() << "this machine cannot read files without the administrator's override";
        }
        connected = ConectaBanco(*gConexao);
    }
    EXPECT_FALSE(connected);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Não foi possível ler o arquivo de configuração "
                                                        "\"C:\\WINDOWS\\VELMO2.INI\": ")
                                         + QString::fromUtf8(c.why)});
    EXPECT_TRUE(errors.shown.empty()) << errors.shown.front().details.toStdString();
    EXPECT_EQ(parametersCalls, 0);
    EXPECT_FALSE(gConexao->isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Connection, UnreadableIni,
    ::testing::Values(
        UnreadableIniCase{"RefusedToItsUser",
                          [](const QString &path) { return QFile::setPermissions(path, QFileDevice::Permissions()); },
                          "o usuário do sistema não tem permissão para lê-lo."},
        UnreadableIniCase{"AFolderInItsPlace",
                          [](const QString &path) { return QFile::remove(path) && QDir().mkdir(path); },
                          "ele não é um arquivo."}),
    [](const ::testing::TestParamInfo<UnreadableIniCase> &info) { return std::string(info.param.name); });

// A file saved by a Windows editor in one of its Unicode forms: read as such, and written back
// in the same form when the entry is scrambled.
struct UnicodeIniCase {
    const char *name;
    QByteArray mark;
    QByteArray (*encode)(const QString &);
};

class UnicodeIni : public ConnectionTest, public ::testing::WithParamInterface<UnicodeIniCase> {};

TEST_P(UnicodeIni, ConnectsAndKeepsTheFileInItsForm)
{
    const QString usuario = QStringLiteral("conceição");
    const QString text = QStringList{QStringLiteral("[Banco de Dados]"), QStringLiteral("Nome=SQLITE"),
                                     QStringLiteral("Servidor=localhost"), QStringLiteral("Arquivo Dados=") + suitePath,
                                     QStringLiteral("Ambiente=LOJA"), QStringLiteral("User Name=") + usuario,
                                     QStringLiteral("Password="), QStringLiteral("Conexao=0"),
                                     QStringLiteral("Autentica Windows=0"), QStringLiteral("Security=0")}
                             .join(QStringLiteral("\r\n"))
        + QStringLiteral("\r\n");
    {
        QFile file(env.iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().mark + GetParam().encode(text));
    }

    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors.shown.empty());
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_EQ(gUsuarioBanco, usuario);
    EXPECT_EQ(gBancoDados, suitePath);

    // Scrambled and marked, still in the file's own form.
    const QByteArray written = fileBytes(env.iniPath());
    EXPECT_TRUE(written.startsWith(GetParam().mark));
    EXPECT_EQ(key(QStringLiteral("Security")), QStringLiteral("1"));
    EXPECT_EQ(Descriptografa(key(QStringLiteral("User Name"))), usuario);

    // The next start reads the scrambled file the same way.
    restart();
    ASSERT_TRUE(ConectaBanco(*gConexao));
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_EQ(gUsuarioBanco, usuario);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

QByteArray utf8Of(const QString &text)
{
    return text.toUtf8();
}

QByteArray utf16LeOf(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Forms, UnicodeIni,
                         ::testing::Values(UnicodeIniCase{"Utf8WithMark", QByteArray("\xEF\xBB\xBF"), utf8Of},
                                           UnicodeIniCase{"Utf16LittleEndianWithMark", QByteArray("\xFF\xFE"),
                                                          utf16LeOf}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the error road ----------------------------------------------------------------------------

TEST_F(ConnectionTest, FailedOpenGoesThroughTheErrorDialogWithItsFlags)
{
    // Access has no provider here: the open fails.
    writeIni({QStringLiteral("Nome=ACCESS2000"), QStringLiteral("Servidor=x"),
              QStringLiteral("Arquivo Dados=C:\\dados\\loja.mdb"), QStringLiteral("Security=0")});
    errors.answers = {AcaoErro::repetir(), AcaoErro::cancelar()};
    EXPECT_FALSE(ConectaBanco(*gConexao));
    ASSERT_EQ(errors.shown.size(), 2u);   // the open was tried again once
    const ErrorDialogContent &content = errors.shown[0];
    EXPECT_TRUE(content.cancelEnabled);
    EXPECT_TRUE(content.repeatEnabled);
    EXPECT_TRUE(content.connectionEnabled);
    EXPECT_TRUE(content.screenName.isEmpty());
    EXPECT_EQ(content.number, RunTimeErrorNumber::Fail);
    EXPECT_EQ(gDelimitadorData, QStringLiteral("#"));
    EXPECT_EQ(gStringConexao, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;"
                                             "Data Source=C:\\dados\\loja.mdb"));

    // The connection parameters: shown, then the entry saved there is read and tried again (here
    // the same, which fails again: "Cancelar").
    errors.answers = {AcaoErro::conexao()};
    EXPECT_FALSE(ConectaBanco(*gConexao));
    EXPECT_EQ(parametersCalls, 1);
    EXPECT_EQ(errors.shown.size(), 4u);
    EXPECT_FALSE(gConexao->isOpen());
}

// A start on a data file that is not there: the clerk chooses "Par.Conexão" in the error dialog
// and mends the path; the start then connects with the mended entry, and nothing claims that the
// previous parameters are still connected. Once connected, a mend counts from the next start, and
// a connection that is closed at the moment is not said to be connected.
TEST_F(ConnectionTest, AStartOnAMissingDataFileConnectsWithThePathMendedInTheParameters)
{
    writeIni({QStringLiteral("Nome=SQLITE"), QStringLiteral("Servidor=localhost"),
              QStringLiteral("Arquivo Dados=") + env.root() + QStringLiteral("/sumida.sqlite"),
              QStringLiteral("Ambiente=LOJA"), QStringLiteral("User Name=quendral"), QStringLiteral("Password=velha"),
              QStringLiteral("Conexao=0"), QStringLiteral("Autentica Windows=0"), QStringLiteral("Security=0")});
    errors.answers = {AcaoErro::conexao()};
    onParameters = [this] {
        ConnectionParametersDialog dialog(connectionParametersFile());
        mendDataFile(dialog, suitePath);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    EXPECT_TRUE(ConectaBanco(*gConexao));
    EXPECT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(parametersCalls, 1);
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_EQ(gBancoDados, suitePath);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();

    // Connected: a mend counts from the next start; with the connection closed, it is not said
    // to be connected.
    const QString moved = env.root() + QStringLiteral("/movida.sqlite");
    ASSERT_TRUE(QFile::copy(suitePath, moved));
    gConexao->close();
    {
        ConnectionParametersDialog dialog(connectionParametersFile());
        mendDataFile(dialog, moved);
    }
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Os parâmetros de conexão foram gravados. O sistema continua usando os parâmetros "
                                         "anteriores; os novos serão usados a partir da próxima vez que o sistema for "
                                         "iniciado.")});
    EXPECT_EQ(gBancoDados, suitePath);
}

TEST_F(ConnectionTest, NonNumericConexaoIsATypeMismatchAndSeveralEntriesNeedAValue)
{
    writeIni({QStringLiteral("Nome=SQLITE"), QStringLiteral("Servidor=localhost"),
              QStringLiteral("Arquivo Dados=") + suitePath, QStringLiteral("Conexao=sim"), QStringLiteral("Security=0")});
    EXPECT_FALSE(ConectaBanco(*gConexao));
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0].number, RunTimeErrorNumber::TypeMismatch);

    restart();
    errors.shown.clear();
    writeIni({QStringLiteral("Nome=SQLITE"), QStringLiteral("Servidor=a") + X + QStringLiteral("b"),
              QStringLiteral("Arquivo Dados=x") + X + suitePath, QStringLiteral("Ambiente=A") + X + QStringLiteral("B"),
              QStringLiteral("User Name=") + X, QStringLiteral("Password=") + X, QStringLiteral("Conexao=0") + X,
              QStringLiteral("Autentica Windows=") + X, QStringLiteral("Security=") + X});
    choice = 2;
    EXPECT_FALSE(ConectaBanco(*gConexao));
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0].number, RunTimeErrorNumber::TypeMismatch);
}

TEST_F(ConnectionTest, PostgresServerWrittenAsAHostNameDoesNotAnswerAndTheProgramEnds)
{
    for (const QString &server : {QStringLiteral("servidor-banco"), QStringLiteral("10.0.1")}) {
        restart();
        boxes.clear();
        writeIni({QStringLiteral("Nome=POSTGRESQL"), QStringLiteral("Servidor=") + server,
                  QStringLiteral("Arquivo Dados=QuendralNenhum"), QStringLiteral("User Name=u"),
                  QStringLiteral("Conexao=1"), QStringLiteral("Security=0")});
        EXPECT_THROW(ConectaBanco(*gConexao), ProgramEnded) << qPrintable(server);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Servidor nao responde."));
        EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Information);
        EXPECT_FALSE(gConexao->isOpen());
    }
}

TEST_F(ConnectionTest, PostgresAddressWithFiveDotsGoesToTheErrorDialog)
{
    writeIni({QStringLiteral("Nome=POSTGRESQL"), QStringLiteral("Servidor=127.0.0.1.5"),
              QStringLiteral("Arquivo Dados=QuendralNenhum"), QStringLiteral("Security=0")});
    EXPECT_FALSE(ConectaBanco(*gConexao));
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0].number, RunTimeErrorNumber::SubscriptOutOfRange);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// ---- connection strings ------------------------------------------------------------------------

struct PlanCase {
    const char *name;
    const char *kind;
    qint16 conexao;
    qint16 autentica;
    const char *senha;
    const char *text;
    DbProvider provider;
    const char *delimiter;
    const char *pattern;
};

class ConnectionStrings : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ConnectionStrings, FollowTheKindAndTheEntry)
{
    const PlanCase &c = GetParam();
    const auto plan = planConnection(QString::fromUtf8(c.kind), QStringLiteral("srv"), QStringLiteral("db"),
                                     QStringLiteral("usr"), QString::fromUtf8(c.senha), c.conexao, c.autentica);
    ASSERT_TRUE(plan.has_value());
    QString expected = QString::fromUtf8(c.text);
    expected.replace(QStringLiteral("<app>"), Paths::executableBaseName());
    EXPECT_EQ(plan->stringConexao, expected);
    EXPECT_EQ(plan->target.provider, c.provider);
    EXPECT_EQ(plan->delimitadorData, QString::fromUtf8(c.delimiter));
    EXPECT_EQ(plan->formatoData, QString::fromUtf8(c.pattern));
    EXPECT_EQ(plan->target.kind, QString::fromUtf8(c.kind).toUpper());
}

constexpr auto kOleDb = DbProvider::SqlOleDb;
constexpr auto kOdbc = DbProvider::MsDaSql;

INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionStrings,
    ::testing::Values(
        PlanCase{"Db2UsesNoEntryValue", "DB2", 1, 1, "pwd",
                 "Provider=MSDASQL.1;Persist Security Info=False;User ID=db2;Data Source=Quivra_db2", kOdbc, "'",
                 "yyyy-mm-dd"},
        PlanCase{"MsdeDataSource", "MSDE", 1, 0, "pwd",
                 "Provider=MSDASQL.1;Password=pwd;Persist Security Info=True;User ID=usr;Data Source=db", kOdbc, "'",
                 "dd/mm/yyyy"},
        PlanCase{"MsdeNative", "MSDE", 0, 1, "pwd",
                 "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=db;User ID=usr;PWD=pwd;"
                 "Data Source=srv",
                 kOleDb, "'", "dd/mm/yyyy"},
        PlanCase{"SqlServerDataSourceWindows", "SQL SERVER", 1, 1, "pwd",
                 "Provider=MSDASQL.1;Persist Security Info=False;Data Source=db", kOdbc, "'", "mm/dd/yyyy"},
        PlanCase{"SqlServerDataSourcePassword", "SQL SERVER", 2, 0, "pwd",
                 "Provider=MSDASQL.1;Password=pwd;Persist Security Info=True;User ID=usr;Data Source=db", kOdbc, "'",
                 "mm/dd/yyyy"},
        PlanCase{"SqlServerNativeWindows", "SQL SERVER", 0, -1, "pwd",
                 "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=db;"
                 "Data Source=srv",
                 kOleDb, "'", "mm/dd/yyyy"},
        PlanCase{"SqlServerNativePassword", "SQL SERVER", 0, 0, "pwd",
                 "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=db;User ID=usr; ConnectionTimeout =0 "
                 "; Network Library=DBMSSOCN;PWD=pwd;Data Source=srv;Application Name=<app>",
                 kOleDb, "'", "mm/dd/yyyy"},
        PlanCase{"SqlServerLowerCase", "sql server", 0, 0, "pwd",
                 "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=db;User ID=usr; ConnectionTimeout =0 "
                 "; Network Library=DBMSSOCN;PWD=pwd;Data Source=srv;Application Name=<app>",
                 kOleDb, "'", "mm/dd/yyyy"},
        PlanCase{"Access97", "ACCESS97", 1, 1, "pwd",
                 "Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=db", DbProvider::Jet, "#",
                 "mm/dd/yyyy"},
        PlanCase{"Access2000Password", "ACCESS2000", 0, 0, "pwd",
                 "Provider=Microsoft.Jet.OLEDB.4.0;Password=pwd;Data Source=db;Persist Security Info=True",
                 DbProvider::Jet, "#", "mm/dd/yyyy"},
        PlanCase{"Access2000NoPassword", "Access2000", 0, 0, "",
                 "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=db", DbProvider::Jet, "#",
                 "mm/dd/yyyy"},
        PlanCase{"OracleDataSource", "ORACLE", 1, 0, "pwd",
                 "Provider=MSDASQL.1;Password=pwd;Persist Security Info=True;User ID=usr;Data Source=db", kOdbc, "'",
                 "dd/mm/yyyy"},
        PlanCase{"OracleNative", "oracle", 0, 0, "pwd",
                 "Provider=OraOLEDB.Oracle.1;Persist Security Info=False;Data Source=db;User ID=usr;Password=pwd;"
                 "PLSQLRSet=1;",
                 DbProvider::OraOleDb, "'", "dd/mm/yyyy"},
        PlanCase{"PostgresCarriesNoPassword", "PostgreSQL", 0, 0, "pwd",
                 "Provider=MSDASQL.1;Persist Security Info=False;User ID=usr;Data Source=db", kOdbc, "'",
                 "yyyy-mm-dd"},
        PlanCase{"Sqlite", "sqlite", 0, 0, "pwd", "Provider=SQLITE;Data Source=db", DbProvider::Sqlite, "'",
                 "yyyy-mm-dd"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ConnectionTargets, ValuesCannotAddAttributesToAnOdbcString)
{
    // A ";" in a password must not become a new attribute: the native road receives the value itself
    // and the provider quotes it in the ODBC form; the shown string keeps the system's own text.
    const QString senha = QStringLiteral("a;Trusted_Connection=Yes");
    const auto native = planConnection(QStringLiteral("SQL SERVER"), QStringLiteral("srv"), QStringLiteral("db"),
                                       QStringLiteral("usr"), senha, 0, 0);
    ASSERT_TRUE(native);
    EXPECT_EQ(native->target.server, QStringLiteral("srv"));
    EXPECT_EQ(native->target.database, QStringLiteral("db"));
    EXPECT_EQ(native->target.user, QStringLiteral("usr"));
    EXPECT_EQ(native->target.password, senha);
    EXPECT_FALSE(native->target.integratedSecurity);
    EXPECT_EQ(odbcConnectionValue(senha), QStringLiteral("{a;Trusted_Connection=Yes}"));

    const auto windows = planConnection(QStringLiteral("SQL SERVER"), QStringLiteral("srv"), QStringLiteral("db"),
                                        QStringLiteral("usr"), senha, 0, 1);
    EXPECT_TRUE(windows->target.integratedSecurity);
    EXPECT_TRUE(windows->target.password.isEmpty());

    // The data-source road hands its values to the ODBC driver's string itself: they arrive quoted.
    const auto odbc = planConnection(QStringLiteral("MSDE"), QStringLiteral("srv"), QStringLiteral("db"),
                                     QStringLiteral("usr"), senha, 1, 0);
    EXPECT_EQ(odbc->target.provider, DbProvider::MsDaSql);
    EXPECT_EQ(odbc->target.password, QStringLiteral("{a;Trusted_Connection=Yes}"));
    EXPECT_EQ(odbc->target.user, QStringLiteral("usr"));
    EXPECT_EQ(odbc->stringConexao, QStringLiteral("Provider=MSDASQL.1;Password=a;Trusted_Connection=Yes;"
                                                  "Persist Security Info=True;User ID=usr;Data Source=db"));

    const auto postgres = planConnection(QStringLiteral("POSTGRESQL"), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("dsn"), QStringLiteral("usr"), senha, 1, 0);
    EXPECT_EQ(postgres->target.database, QStringLiteral("dsn"));
    EXPECT_EQ(postgres->target.user, QStringLiteral("usr"));
    EXPECT_TRUE(postgres->target.password.isEmpty());

    const auto db2 = planConnection(QStringLiteral("DB2"), QStringLiteral("srv"), QStringLiteral("db"),
                                    QStringLiteral("usr"), senha, 0, 0);
    EXPECT_EQ(db2->target.database, QStringLiteral("Quivra_db2"));
    EXPECT_EQ(db2->target.user, QStringLiteral("db2"));

    EXPECT_FALSE(planConnection(QStringLiteral("INFORMIX"), {}, {}, {}, {}, 0, 0).has_value());
    EXPECT_FALSE(planConnection(QString(), {}, {}, {}, {}, 0, 0).has_value());
}

// ---- scrambler ---------------------------------------------------------------------------------

TEST(CredentialScrambler, RoundTripsAndKeepsTheFileFormatSafe)
{
    qunsetenv("QUENDRAL_CREDENTIAL_SHIFTS");
    for (const QString &text : {QStringLiteral("s3nh@;Forte=1"), QStringLiteral("C:\\dados\\loja.sqlite"),
                                QStringLiteral("ação ÇÃO"), QString(), QStringLiteral(" a b ")}) {
        EXPECT_EQ(Criptografa(text).size(), text.size()) << qPrintable(text);
        EXPECT_NE(Criptografa(text), text.isEmpty() ? QStringLiteral("x") : text) << qPrintable(text);
        EXPECT_EQ(Descriptografa(Criptografa(text)), text) << qPrintable(text);
    }
    // Printable ASCII, at every position of the cycle, never turns into what the file's format
    // reads specially: blanks, quotes, line breaks or the list separator.
    QString ascii;
    for (int code = 32; code <= 126; ++code)
        ascii += QString(6, QChar(code));   // six copies: each character at each step of the cycle
    for (int shift = 0; shift < 6; ++shift) {
        const QString scrambled = Criptografa(QString(shift, QLatin1Char('a')) + ascii);
        for (QChar c : scrambled) {
            EXPECT_FALSE(c == QLatin1Char(' ') || c == QLatin1Char('"') || c == QLatin1Char('\'')
                         || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x00D7))
                << int(c.unicode());
        }
    }
    // Nor does any other character of the code page from the blank up, though some of them
    // take codes of their own at some steps: the file's reader would cut a blank or a quote at
    // a value's end.
    QString others;
    for (int code = 0x7F; code <= 0xFF; ++code) {
        const QChar c = Win1252::charOf(code);
        if (code < 0x80 || code > 0x9F || c.unicode() != code)
            others += QString(6, c);
    }
    for (int shift = 0; shift < 6; ++shift) {
        const QString scrambled = Criptografa(QString(shift, QLatin1Char('a')) + others);
        for (QChar c : scrambled) {
            EXPECT_FALSE(c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\v')
                         || c == QLatin1Char('\f') || c == QLatin1Char('"') || c == QLatin1Char('\''))
                << int(c.unicode());
        }
    }
    // A character of no code of the code page is left out, and so is a code no character
    // scrambles to.
    EXPECT_EQ(Criptografa(QString(6, QChar(0x0081))), QString());
    EXPECT_EQ(Descriptografa(QString(6, X[0])), QString());
}

// Every character of the code page, at every step of the cycle and in texts of several lengths,
// scrambles to a text of its length that never holds "×", a line break or a zero code, and
// unscrambles to itself: with the default table and with tables a site may set.
struct ScramblerTableCase {
    const char *name;
    const char *setting; // QUENDRAL_CREDENTIAL_SHIFTS, empty: the default
};

void PrintTo(const ScramblerTableCase &c, std::ostream *os) { *os << c.name; }

class EveryCharacter : public ::testing::TestWithParam<ScramblerTableCase> {
protected:
    void SetUp() override
    {
        if (*GetParam().setting)
            qputenv("QUENDRAL_CREDENTIAL_SHIFTS", GetParam().setting);
        else
            qunsetenv("QUENDRAL_CREDENTIAL_SHIFTS");
    }
    void TearDown() override { qunsetenv("QUENDRAL_CREDENTIAL_SHIFTS"); }
};

TEST_P(EveryCharacter, ComesBackAtEveryStep)
{
    QString alphabet; // every code of the code page that has a character
    for (int code = 1; code <= 255; ++code) {
        const QChar c = Win1252::charOf(code);
        if (code < 0x80 || code > 0x9F || c.unicode() != code)
            alphabet += c;
    }
    ASSERT_EQ(alphabet.size(), 250);
    const auto check = [](const QString &text) {
        const QString scrambled = Criptografa(text);
        EXPECT_EQ(scrambled.size(), text.size());
        EXPECT_EQ(Descriptografa(scrambled), text);
        for (qsizetype i = 0; i < scrambled.size(); ++i) {
            const QChar c = scrambled[i];
            EXPECT_FALSE(c == QChar(0) || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == X[0])
                << "code " << Win1252::codeOf(text[i]) << " at " << i << " gives " << int(c.unicode());
        }
        return !::testing::Test::HasFailure();
    };
    for (int lead = 0; lead < 6; ++lead) {
        const QString prefix(lead, QLatin1Char('k'));
        // The whole code page after `lead` characters: each character at each step once over the six.
        if (!check(prefix + alphabet))
            return;
        // Each character alone after the lead, and at both ends of a short text.
        for (QChar c : alphabet) {
            if (!check(prefix + c) || !check(prefix + c + QStringLiteral("senha") + c))
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, EveryCharacter,
                         ::testing::Values(ScramblerTableCase{"Default", ""},
                                           ScramblerTableCase{"SmallShifts", "1,2,3,4,5,6"},
                                           ScramblerTableCase{"OneEverywhere", "0 -1 -2 -3 -4 -5 1"},
                                           ScramblerTableCase{"NegativeAndBeyondTheRange", "-300,255,128,-128,0,7,3"}),
                         [](const ::testing::TestParamInfo<ScramblerTableCase> &info) {
                             return std::string(info.param.name);
                         });

// Texts the suite's scrambler always wrote keep their scrambled form, byte for byte, and the
// forms in existing files still unscramble to them.
struct KeptFormCase {
    const char *name;
    const char *clear;     // UTF-8
    const char *scrambled; // the file's bytes, in hexadecimal
};

void PrintTo(const KeptFormCase &c, std::ostream *os) { *os << c.name; }

class KeptForms : public ::testing::TestWithParam<KeptFormCase> {};

TEST_P(KeptForms, ScrambleAsTheFilesHoldThem)
{
    qunsetenv("QUENDRAL_CREDENTIAL_SHIFTS");
    const QString clear = QString::fromUtf8(GetParam().clear);
    const QByteArray bytes = QByteArray::fromHex(GetParam().scrambled);
    EXPECT_EQ(Win1252::encode(Criptografa(clear)).toHex(), bytes.toHex());
    EXPECT_EQ(Descriptografa(Win1252::decode(bytes)), clear);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KeptForms,
    ::testing::Values(KeptFormCase{"Server", "localhost", "757d6d6c747578817e"},
                      KeptFormCase{"User", "quendral", "7a836f796c7f6a7a"},
                      KeptFormCase{"Password", "s3nh@;Forte=1", "7c41787348484f7d7c7f6d4a3a"},
                      KeptFormCase{"Path", "C:\\dados\\loja.sqlite", "4c48666f69717881667777776a3c7d7c74767d73"},
                      KeptFormCase{"Accents", "ação ÇÃO", "6af5ed7a28d4cc5d"},
                      KeptFormCase{"HighCodes", "Senha€Ñ", "5c737873698dda"}),
    [](const ::testing::TestParamInfo<KeptFormCase> &info) { return std::string(info.param.name); });

TEST(CredentialScrambler, ItsTableIsASetting)
{
    const QString text = QStringLiteral("senha123");
    qunsetenv("QUENDRAL_CREDENTIAL_SHIFTS");
    const QString byDefault = Criptografa(text);
    qputenv("QUENDRAL_CREDENTIAL_SHIFTS", "10,6,10,5,9,4,4");
    EXPECT_EQ(Criptografa(text), byDefault);
    qputenv("QUENDRAL_CREDENTIAL_SHIFTS", "0 -1 -2 -3 -4 -5 1");   // shift plus step number: 1 at every step
    EXPECT_EQ(Criptografa(QStringLiteral("aaaaaa")), QStringLiteral("bbbbbb"));
    EXPECT_EQ(Descriptografa(QStringLiteral("bbbbbb")), QStringLiteral("aaaaaa"));
    qputenv("QUENDRAL_CREDENTIAL_SHIFTS", "1,2,3,4,5,6");
    EXPECT_NE(Criptografa(text), byDefault);
    EXPECT_EQ(Descriptografa(Criptografa(text)), text);
    qputenv("QUENDRAL_CREDENTIAL_SHIFTS", "1,2,x");   // not a table: the default applies
    EXPECT_EQ(Criptografa(text), byDefault);
    qunsetenv("QUENDRAL_CREDENTIAL_SHIFTS");
}

// ---- the two windows -------------------------------------------------------------------------

TEST(DatabaseChooserDialogTest, ChoosesTheRowNumberAndHasNoPasswordColumn)
{
    QList<DatabaseChooserRow> rows = {{QStringLiteral("srv1"), QStringLiteral("db1"), QStringLiteral("u1"),
                                       QStringLiteral("0"), QStringLiteral("1")},
                                      {QStringLiteral("srv2"), QStringLiteral("db2"), QStringLiteral("u2"),
                                       QStringLiteral("1"), QStringLiteral("0")}};
    DatabaseChooserDialog dialog(rows);
    ASSERT_EQ(dialog.Grid_Bancos->objectName(), QStringLiteral("Grid_Bancos"));
    EXPECT_EQ(dialog.Grid_Bancos->rowCount(), 2);
    for (int c = 0; c < dialog.Grid_Bancos->columnCount(); ++c)
        EXPECT_FALSE(dialog.Grid_Bancos->horizontalHeaderItem(c)->text().contains(QStringLiteral("Senha"),
                                                                                   Qt::CaseInsensitive));
    dialog.Grid_Bancos->selectRow(1);
    clickButton(dialog.findChild<QPushButton *>(QStringLiteral("CMD_OK")));
    EXPECT_EQ(dialog.chosenEntry(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    DatabaseChooserDialog cancelled(rows);
    clickButton(cancelled.findChild<QPushButton *>(QStringLiteral("CMD_CANCELAR")));
    EXPECT_EQ(cancelled.chosenEntry(), -1);
}

TEST(ConnectionParametersDialogTest, EditsTheEntriesInTheFileFormatWithoutShowingPasswords)
{
    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    writeFile(env.iniPath(),
              {QStringLiteral("[Outros Parametros]"), QStringLiteral("Gerar Log Consulta=1"),
               QStringLiteral("[Banco de Dados]"), QStringLiteral("Nome=SQL SERVER"),
               QStringLiteral("Servidor=") + Criptografa(QStringLiteral("srv1")) + X + QStringLiteral("srv2"),
               QStringLiteral("Arquivo Dados=") + Criptografa(QStringLiteral("db1")) + X + QStringLiteral("db2"),
               QStringLiteral("Ambiente=A") + X + QStringLiteral("B"),
               QStringLiteral("User Name=") + Criptografa(QStringLiteral("u1")) + X + QStringLiteral("u2"),
               QStringLiteral("Password=") + Criptografa(QStringLiteral("segredo1")) + X + QStringLiteral("segredo2"),
               QStringLiteral("Conexao=0") + X + QStringLiteral("1"),
               QStringLiteral("Autentica Windows=0") + X + QStringLiteral("0"),
               QStringLiteral("Security=1") + X + QStringLiteral("0")});
    ConnectionParametersDialog dialog(env.iniPath());
    QTableWidget *grid = dialog.GRD_ENTRADAS;
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("srv1"));
    EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("u2"));
    // No widget holds a password.
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
        EXPECT_FALSE(edit->text().contains(QStringLiteral("segredo")));
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_FALSE(grid->item(r, c)->text().contains(QStringLiteral("segredo")));
    EXPECT_EQ(dialog.TXT_SENHA->echoMode(), QLineEdit::Password);

    // A new password for the second row, a changed server for the first.
    grid->item(0, 0)->setText(QStringLiteral("srv9"));
    grid->setCurrentCell(1, 0);
    QTest::keyClicks(dialog.TXT_SENHA, QStringLiteral("nova;senha"));
    FileRewrites rewrites(env.iniPath());
    ASSERT_TRUE(rewrites.watching());
    clickButton(dialog.findChild<QPushButton *>(QStringLiteral("CMD_OK")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Every key in one rewrite: never the new values beside the old flags.
    EXPECT_EQ(rewrites.count(), 1);

    auto key = [&env](const QString &name) { return LeIni(QStringLiteral("Banco de Dados"), name, env.iniPath()); };
    EXPECT_EQ(key(QStringLiteral("Servidor")),
              Criptografa(QStringLiteral("srv9")) + X + Criptografa(QStringLiteral("srv2")));
    EXPECT_EQ(key(QStringLiteral("Password")),
              Criptografa(QStringLiteral("segredo1")) + X + Criptografa(QStringLiteral("nova;senha")));
    EXPECT_EQ(key(QStringLiteral("Security")), QStringLiteral("1") + X + QStringLiteral("1"));
    EXPECT_EQ(key(QStringLiteral("Conexao")), QStringLiteral("0") + X + QStringLiteral("1"));
    EXPECT_EQ(key(QStringLiteral("Ambiente")), QStringLiteral("A") + X + QStringLiteral("B"));
    EXPECT_EQ(LeIni(QStringLiteral("Outros Parametros"), QStringLiteral("Gerar Log Consulta"), env.iniPath()),
              QStringLiteral("1"));

    // Lists that the file could not hold whole are refused.
    ConnectionParametersDialog tooLong(env.iniPath());
    tooLong.GRD_ENTRADAS->item(0, 1)->setText(QString(300, QLatin1Char('d')));
    EXPECT_FALSE(tooLong.save());
    EXPECT_EQ(boxes.shown().size(), 1);
}

// The Windows folder of a new machine does not exist yet: saving creates it, for its owner only,
// as the file; where it cannot be made, the warning names the file.
TEST(ConnectionParametersDialogTest, SavingCreatesAMissingFolderAndAFailureNamesTheFile)
{
    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    const QString folder = env.root() + QStringLiteral("/nova/windows");
    const QString ini = folder + QStringLiteral("/VELMO2.INI");
    ConnectionParametersDialog dialog(ini);
    dialog.CBO_TIPO_BANCO->setCurrentText(QStringLiteral("SQLITE"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("CMD_INCLUIR")), Qt::LeftButton);
    dialog.GRD_ENTRADAS->item(0, 1)->setText(QStringLiteral("suite.sqlite"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("CMD_OK")), Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(LeIni(QStringLiteral("Banco de Dados"), QStringLiteral("Nome"), ini), QStringLiteral("SQLITE"));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &created : {folder, env.root() + QStringLiteral("/nova")})
        EXPECT_EQ(QFile::permissions(created) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                  ownerOnly)
            << created.toStdString();
    EXPECT_EQ(QFile::permissions(ini) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // A file stands where the folder would be made.
    writeFile(env.root() + QStringLiteral("/ocupado"), {QStringLiteral("x")});
    const QString blocked = env.root() + QStringLiteral("/ocupado/windows/VELMO2.INI");
    ConnectionParametersDialog refused(blocked);
    refused.CBO_TIPO_BANCO->setCurrentText(QStringLiteral("SQLITE"));
    QTest::mouseClick(refused.findChild<QPushButton *>(QStringLiteral("CMD_OK")), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\".")
                                             .arg(QDir::toNativeSeparators(blocked))});
    EXPECT_NE(refused.result(), QDialog::Accepted);
}

} // namespace
