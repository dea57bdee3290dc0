#include "common/connection.h"
#include "common/globals.h"
#include "platform/net/icmp_echo.h"
#include "platform/text/win1252.h"
#include "test_support.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// A configuration file of kind POSTGRESQL whose server is this machine and whose database is an
// ODBC data source of the test's own (the data source holds the password).
TEST(PostgresConnection, ConectaBancoPingsTheServerAndOpensTheDataSource)
{
    if (!PostgresTestServer::available())
        GTEST_SKIP() << "no PostgreSQL server in the environment";
    if (!icmpEchoAvailable()) {
        reportMissingService(QStringLiteral("an ICMP socket for this user (ping_group_range or cap_net_raw)"));
        GTEST_SKIP() << "no ICMP socket allowed to this user (ping_group_range or cap_net_raw)";
    }

    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    ProgramEndCatcher ending;
    const QString dsn = PostgresTestServer::registerDataSource();
    const QString user = PostgresTestServer::user();
    {
        // The file is closed when this block ends, before ConectaBanco reads it.
        QFile file(env.iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QStringList lines = {QStringLiteral("[Banco de Dados]"), QStringLiteral("Nome=postgresql"),
                                   QStringLiteral("Servidor=127.0.0.1"), QStringLiteral("Arquivo Dados=") + dsn,
                                   QStringLiteral("Ambiente=TESTE"), QStringLiteral("User Name=") + user,
                                   QStringLiteral("Password="), QStringLiteral("Conexao=1"),
                                   QStringLiteral("Autentica Windows=0"), QStringLiteral("Security=0")};
        file.write(Win1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    // The first start finds Security=0 and a plain Servidor and leaves Servidor scrambled and
    // Security at 1, so the second start shows that the scrambled form is read back.
    for (int start = 0; start < 2; ++start) {
        // Globals are cleared and the company, branch and user codes set again, so the second
        // start inherits nothing from the first.
        resetGlobals();
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
        gConexao = std::make_shared<DbConnection>();
        ASSERT_TRUE(ConectaBanco(*gConexao)) << "start " << start;
        ASSERT_TRUE(gConexao->isOpen());
        EXPECT_FALSE(boxes.texts().contains(QStringLiteral("Servidor nao responde.")));
        EXPECT_EQ(gConexao->target().provider, DbProvider::MsDaSql);
        EXPECT_EQ(gStringConexao, QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=") + user
                                      + QStringLiteral(";Data Source=") + dsn);
        EXPECT_EQ(gFormatoData, QStringLiteral("yyyy-mm-dd"));
        QSqlQuery query(gConexao->database());
        ASSERT_TRUE(query.exec(QStringLiteral("select 40 + 2")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 42);
        // After the first start the entry is kept scrambled.
        const QString servidor = LeIni(QStringLiteral("Banco de Dados"), QStringLiteral("Servidor"), env.iniPath());
        EXPECT_EQ(Descriptografa(servidor), QStringLiteral("127.0.0.1"));
        EXPECT_NE(servidor, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(LeIni(QStringLiteral("Banco de Dados"), QStringLiteral("Security"), env.iniPath()),
                  QStringLiteral("1"));
        // The connection is released before the next start builds a new one.
        gConexao.reset();
    }
}

} // namespace
