#include "common/globals.h"
#include "common/pos_link.h"
#include "../odbc_test_files.h"
#include "test_support.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The driver manager reads where the machine's data sources are once per process, at the first
// use of ODBC by any test: the process takes the tests' own machine folder from its start, so a
// data source that a test registers for the machine is found whichever test used ODBC first.
class OwnMachineDataSources : public ::testing::Environment {
public:
    void SetUp() override { mFiles = std::make_unique<OdbcTestFiles>(); }
    void TearDown() override { mFiles.reset(); }

private:
    std::unique_ptr<OdbcTestFiles> mFiles;
};

const auto *const kOwnMachineDataSources = ::testing::AddGlobalTestEnvironment(new OwnMachineDataSources);

// The point-of-sale user comes from the configuration file: the test server's own user.
void writePdvUser(const TestEnvironment &env)
{
    QFile file(env.iniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[PDV]\r\nUsuario=%1\r\n").arg(PostgresTestServer::user()).toLocal8Bit());
}

int selectAnswer(DbConnection &connection)
{
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("select 40 + 2")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

void addTestSource(OdbcTestFiles &odbc, bool forUser, const QString &name)
{
    odbc.addPostgres(forUser, name, PostgresTestServer::host(), PostgresTestServer::port(),
                     PostgresTestServer::database(), PostgresTestServer::user(), PostgresTestServer::password());
}

class PostgresPosLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PostgresTestServer::available())
            GTEST_SKIP() << "no PostgreSQL server in the environment";
        writePdvUser(env);
    }
    TestEnvironment env;
    OdbcTestFiles odbc;
    ScriptedMessageBoxes boxes;
};

// Store 0 stands for the current branch; a second call for the same store closes the link and
// opens it again (a session's temporary table does not survive it), and the main connection
// goes on working meanwhile.
TEST_F(PostgresPosLink, UserDataSourceOfTheCurrentBranch)
{
    addTestSource(odbc, true, QStringLiteral("PDV_LJ01"));
    gCdFilial = 1;
    gConexao = std::make_shared<DbConnection>();
    ConnectionTarget main;
    main.provider = DbProvider::MsDaSql;
    main.kind = QStringLiteral("POSTGRESQL");
    main.database = QStringLiteral("PDV_LJ01");
    main.user = PostgresTestServer::user();
    ASSERT_NO_THROW(gConexao->open(main));

    qint16 loja = 0;
    ASSERT_TRUE(ConectaBancoPDV(loja));
    EXPECT_EQ(loja, 1);
    ASSERT_TRUE(gConexaoPDV && gConexaoPDV->isOpen());
    EXPECT_EQ(gConexaoPDV->cursorLocation(), DbConnection::CursorLocation::Client);
    EXPECT_EQ(gStringConexao, QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=") +
                                  PostgresTestServer::user() + QStringLiteral(";Data Source=PDV_LJ01"));
    EXPECT_EQ(selectAnswer(*gConexaoPDV), 42);
    QSqlQuery mark(gConexaoPDV->database());
    ASSERT_TRUE(mark.exec(QStringLiteral("create temporary table pdv_marca (n int)")));

    ASSERT_TRUE(ConectaBancoPDV(loja));
    QSqlQuery again(gConexaoPDV->database());
    ASSERT_TRUE(again.exec(QStringLiteral("select count(*) from pg_tables where tablename = 'pdv_marca'")));
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toInt(), 0) << "the link was not reopened";
    EXPECT_EQ(selectAnswer(*gConexao), 42);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// With no user data source of the name, the machine's one is used.
TEST_F(PostgresPosLink, SystemDataSourceWhenTheUserHasNone)
{
    addTestSource(odbc, false, QStringLiteral("PDV_LJ07"));
    ASSERT_TRUE(ExisteODBC(QStringLiteral("PDV_LJ07")));
    qint16 loja = 7;
    ASSERT_TRUE(ConectaBancoPDV(loja));
    EXPECT_EQ(selectAnswer(*gConexaoPDV), 42);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A data source given by name is used unchanged, whatever the store.
TEST_F(PostgresPosLink, NamedDataSource)
{
    addTestSource(odbc, true, QStringLiteral("Retaguarda_Caixa"));
    qint16 loja = 3;
    ASSERT_TRUE(ConectaBancoPDV(loja, QStringLiteral("Retaguarda_Caixa")));
    EXPECT_EQ(loja, 3);
    EXPECT_TRUE(gStringConexao.endsWith(QStringLiteral(";Data Source=Retaguarda_Caixa")));
    EXPECT_EQ(selectAnswer(*gConexaoPDV), 42);
}

} // namespace
