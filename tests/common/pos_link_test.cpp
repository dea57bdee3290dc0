/*
 * Tests how the link to the point-of-sale database is named, configured and opened. It covers the
 * per-store data source name, the database user read from the settings file, the lookup of ODBC
 * data sources, and what ConectaBancoPDV does when a data source is missing or cannot be opened.
 * TestEnvironment, OdbcTestFiles and ScriptedMessageBoxes supply a private settings file,
 * data-source registrations made by the test and captured message boxes. The last test also swaps
 * the error dialog runner and the connection-parameters handler, restoring them in reverse order
 * after each case.
 */
#include "common/connection_dialogs.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/pos_link.h"
#include "odbc_test_files.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Shown when no data source name is given; it is compared exactly, the CR-LF included.
const QString kFaltaLoja =
    QStringLiteral("Não foi encontrada a Fonte de dados de usuário (ODBC) para conexão com o banco de dados do P.D.V,\r\n"
                   "Nome da ODBC: Pdv_Ljxx onde xx é o número da loja.");
const QString kFaltaNome =
    QStringLiteral("Não foi encontrada a Fonte de dados de usuário (ODBC) para conexão com o banco de dados.");

TEST(PosLink, StoreDataSourceNameHasAtLeastTwoDigits)
{
    const struct {
        qint16 loja;
        const char *nome;
    } cases[] = {{1, "PDV_LJ01"}, {5, "PDV_LJ05"}, {12, "PDV_LJ12"}, {123, "PDV_LJ123"}};
    // The store number is padded to two digits and longer numbers are kept whole, so 123 gives
    // PDV_LJ123.
    for (const auto &c : cases)
        EXPECT_EQ(nomeOdbcLoja(c.loja), QString::fromLatin1(c.nome)) << c.loja;
}

TEST(PosLink, DatabaseUserIsASettingWithPostgresAsDefault)
{
    TestEnvironment env;
    // Before the file is written the setting is missing and the default applies; the write then
    // takes effect on the very next read.
    EXPECT_EQ(usuarioBancoPDV(), QStringLiteral("postgres"));
    QFile file(env.iniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[PDV]\r\nUsuario=caixa\r\n");
    file.close();
    EXPECT_EQ(usuarioBancoPDV(), QStringLiteral("caixa"));
    EXPECT_EQ(stringConexaoPDV(QStringLiteral("PDV_LJ03"), usuarioBancoPDV()),
              QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=caixa;Data Source=PDV_LJ03"));
}

TEST(PosLink, DataSourceIsFoundForTheUserOrForTheMachine)
{
    OdbcTestFiles odbc;
    odbc.addPostgres(true, QStringLiteral("PDV_LJ01"), QStringLiteral("127.0.0.1"), 1, QStringLiteral("x"),
                     QStringLiteral("u"), QString());
    odbc.addPostgres(false, QStringLiteral("PDV_LJ02"), QStringLiteral("127.0.0.1"), 1, QStringLiteral("x"),
                     QStringLiteral("u"), QString());
    // The lookup ignores case and finds a data source whether it was added with true or with
    // false, while an empty name finds nothing.
    EXPECT_TRUE(ExisteODBC(QStringLiteral("PDV_LJ01")));
    EXPECT_TRUE(ExisteODBC(QStringLiteral("pdv_lj01")));
    EXPECT_TRUE(ExisteODBC(QStringLiteral("PDV_LJ02")));
    EXPECT_FALSE(ExisteODBC(QStringLiteral("PDV_LJ03")));
    EXPECT_FALSE(ExisteODBC(QString()));
}

TEST(PosLink, MissingDataSourcesGiveTheirMessages)
{
    TestEnvironment env;
    OdbcTestFiles odbc;
    ScriptedMessageBoxes boxes;
    gCdFilial = 4;

    // loja is both input and output: a blank name fills it from gCdFilial (4 here) and reports the
    // missing store data source, while an explicit name leaves it as it was and reports the
    // generic text.
    qint16 loja = 0;
    EXPECT_FALSE(ConectaBancoPDV(loja, QStringLiteral("   ")));
    EXPECT_EQ(loja, 4);
    loja = 9;
    EXPECT_FALSE(ConectaBancoPDV(loja, QStringLiteral("LOJA_INEXISTENTE")));
    EXPECT_EQ(loja, 9);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, kFaltaLoja);
    EXPECT_EQ(boxes.shown()[1].text, kFaltaNome);
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Critical);
    // Either no connection was ever created or it stayed closed.
    EXPECT_TRUE(!gConexaoPDV || !gConexaoPDV->isOpen());
}

// The data source exists but nothing listens behind it: the open fails into the error dialog,
// which repeats the open while asked to and returns false on cancel or on the parameters window.
TEST(PosLink, FailedOpenTakesTheErrorRoad)
{
    TestEnvironment env;
    OdbcTestFiles odbc;
    ScriptedMessageBoxes boxes;
    odbc.addPostgres(true, QStringLiteral("PDV_LJ02"), QStringLiteral("127.0.0.1"), 1, QStringLiteral("x"),
                     QStringLiteral("u"), QString());

    struct Case {
        const char *name;
        QStringList answers;
        int parametersShown;
    } cases[] = {
        {"cancel", {AcaoErro::cancelar()}, 0},
        {"repeat then cancel", {AcaoErro::repetir(), AcaoErro::cancelar()}, 0},
        {"connection parameters", {AcaoErro::conexao()}, 1},
    };
    // Each answer drives one dialog: repetir opens again and fails again, so two answers give two
    // dialogs. Once the script runs out the runner falls back to cancelar, so the retries cannot
    // go on forever.
    for (const Case &c : cases) {
        QList<ErrorDialogContent> shown;
        QStringList answers = c.answers;
        const ErrorDialogRunner previous = setErrorDialogRunner([&](const ErrorDialogContent &content) {
            shown << content;
            gAcaoErro = answers.isEmpty() ? AcaoErro::cancelar() : answers.takeFirst();
        });
        int parameters = 0;
        const ConnectionParametersHandler previousParameters = setConnectionParametersHandler([&] { ++parameters; });

        qint16 loja = 2;
        // The data source points at port 1, where nothing listens, so every open fails and the
        // result is false on every path, including after the parameters window.
        EXPECT_FALSE(ConectaBancoPDV(loja)) << c.name;
        EXPECT_EQ(shown.size(), c.answers.size()) << c.name;
        for (const ErrorDialogContent &content : shown) {
            EXPECT_TRUE(content.cancelEnabled && content.repeatEnabled && content.connectionEnabled) << c.name;
            EXPECT_TRUE(content.screenName.isEmpty()) << c.name;
        }
        EXPECT_EQ(parameters, c.parametersShown) << c.name;
        EXPECT_FALSE(gConexaoPDV->isOpen()) << c.name;
        EXPECT_EQ(gStringConexao,
                  QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=postgres;Data Source=PDV_LJ02"));
        EXPECT_TRUE(boxes.shown().isEmpty()) << c.name;

        // Restored in reverse order of installation before the next case installs fresh handlers.
        setConnectionParametersHandler(previousParameters);
        setErrorDialogRunner(previous);
    }
}

} // namespace
