// A fault that every statement of a press meets (a configuration file without its connection
// section, a database file another program holds) is told once per press of "Movimento
// contábil", and a held file is read once the clerk presses "Repetir" after it was freed.
#include "export_window_fixture.h"
#include "immutable_file.h"
#include "platform/db/provider.h"
#include "shell/export_window_placeholder.h"
#include "shell/glb_imp_ctb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <optional>

namespace {

class OneMessagePerPress : public ExportWindowOnDatabase {
protected:
    void SetUp() override
    {
        ExportWindowOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mPreviousOpener = setExportWindowOpener({});
        installExportWindow();
    }
    void TearDown() override
    {
        start.reset();
        setExportWindowOpener(mPreviousOpener);
        if (QSqlDatabase::contains(kOther)) {
            {
                QSqlDatabase other = QSqlDatabase::database(kOther, false);
                other.close();
            }
            QSqlDatabase::removeDatabase(kOther);
        }
        ExportWindowOnDatabase::TearDown();
    }

    // The start window, loaded as the program loads it.
    GLB_IMP_CTB &loadStart()
    {
        start = std::make_unique<GLB_IMP_CTB>();
        start->Form_Load();
        start->show();
        return *start;
    }

    // Another program's hold on the database file: an exclusive transaction on a session of its own.
    QSqlQuery holdDatabaseFile()
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kOther);
        other.setDatabaseName(Paths::localPath(gBancoDados));
        EXPECT_TRUE(other.open());
        QSqlQuery hold(other);
        EXPECT_TRUE(hold.exec(QStringLiteral("BEGIN EXCLUSIVE"))) << qPrintable(hold.lastError().text());
        return hold;
    }

    // The export window closed, so that the next press opens and loads it again.
    static void closeExportWindow()
    {
        if (CTB_EXP_LANCTO_CONT *window = CTB_EXP_LANCTO_CONT::current())
            window->Fechar();
        QCoreApplication::processEvents();
    }

    const QString kOther = QStringLiteral("other-program");
    std::unique_ptr<GLB_IMP_CTB> start;

private:
    ExportWindowOpener mPreviousOpener;
};

// A configuration file without its connection section: told at start, then once on each press.
TEST_P(OneMessagePerPress, AConfigurationWithoutItsConnectionSectionIsToldOncePerPress)
{
    QFile ini(env.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Outros Parametros]\r\nGerar Log Consulta=0\r\n");
    ini.close();
    gTipoBanco.clear();
    boxes.clear();

    GLB_IMP_CTB &w = loadStart();
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    const QString message = boxes.texts()[0];
    EXPECT_TRUE(message.startsWith(QStringLiteral("Não foi possível ler o arquivo de configuração"))) << message.toStdString();

    for (int press = 1; press <= 2; ++press) {
        boxes.clear();
        QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{message}) << "press " << press << ": "
                                                       << boxes.texts().join(QLatin1Char('|')).toStdString();
        closeExportWindow();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.front().details.toStdString();
}

// Another program holds the database file when "Movimento contábil" is pressed: one dialog,
// saying so, with "Repetir" offered. "Cancelar" leaves the window without groups; on the next
// press, "Repetir" after the file was freed lists them.
TEST_P(OneMessagePerPress, ADatabaseFileHeldByAnotherProgramIsAskedOnceAndRepeatReadsIt)
{
    GLB_IMP_CTB &w = loadStart();
    ASSERT_TRUE(gConexao && gConexao->isOpen());
    errors.clear();
    boxes.clear();
    const QString file = QDir::toNativeSeparators(Paths::localPath(gBancoDados));

    std::optional<QSqlQuery> hold = holdDatabaseFile();
    QList<ErrorDialogContent> shown;
    bool freeAndRepeat = false;
    const ErrorDialogRunner previous = setErrorDialogRunner([&](const ErrorDialogContent &content) {
        shown << content;
        if (freeAndRepeat && hold) {
            hold->exec(QStringLiteral("ROLLBACK"));
            hold.reset();
            gAcaoErro = AcaoErro::repetir();
        } else {
            gAcaoErro = AcaoErro::cancelar();
        }
    });

    QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1) << (shown.isEmpty() ? std::string() : shown.back().explanation.toStdString());
    EXPECT_TRUE(shown[0].explanation.contains(
        QStringLiteral("O arquivo de dados \"%1\" está em uso por outro programa. Tente novamente.").arg(file)))
        << shown[0].explanation.toStdString();
    EXPECT_TRUE(shown[0].repeatEnabled);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    CTB_EXP_LANCTO_CONT *window = CTB_EXP_LANCTO_CONT::current();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->LST_GRP_ECO->listCount(), 0);
    closeExportWindow();

    shown.clear();
    freeAndRepeat = true;
    QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
    setErrorDialogRunner(previous);
    ASSERT_EQ(shown.size(), 1) << (shown.isEmpty() ? std::string() : shown.back().explanation.toStdString());
    EXPECT_TRUE(shown[0].repeatEnabled);
    window = CTB_EXP_LANCTO_CONT::current();
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->LST_GRP_ECO->listCount(), 0) << "the groups are read once the file is free";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// A database file that cannot be written cannot be opened: the message says so, naming the file,
// once at start and once per press.
TEST_P(OneMessagePerPress, ADatabaseFileThatCannotBeWrittenIsSaidNotToOpen)
{
    const QString file = Paths::localPath(gBancoDados);
    gConexao->close();
    if (!setImmutable(file, true)) {
        reportMissingService(QStringLiteral("a file system and rights that make a file immutable"));
        GTEST_SKIP() << "this machine cannot make the file immutable";
    }
    struct Repair {
        QString file;
        ~Repair() { setImmutable(file, false); }
    } repair{file};
    errors.clear();
    boxes.clear();
    GLB_IMP_CTB &w = loadStart();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].explanation.startsWith(QStringLiteral("Código de Erro gerado pelo programa.\r\n")))
        << errors[0].explanation.toStdString();
    EXPECT_TRUE(errors[0].explanation.contains(msgArquivoDadosNaoAbreSomenteLeitura(QDir::toNativeSeparators(file))))
        << errors[0].explanation.toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    for (int press = 1; press <= 2; ++press) {
        errors.clear();
        boxes.clear();
        QTest::mouseClick(w.CMD_BANC, Qt::LeftButton);
        QStringList told = boxes.texts();
        for (const ErrorDialogContent &error : errors)
            told << error.explanation;
        EXPECT_EQ(told.size(), 1) << "press " << press << ": " << told.join(QLatin1Char('|')).toStdString();
        closeExportWindow();
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Sqlite, OneMessagePerPress, ::testing::Values(TestBackend::Sqlite), testBackendName);
