/*
 * Opens a DbConnection on the test PostgreSQL server's target, skipping when no server is
 * available, and checks through QSqlQuery on that connection's database that a plain select
 * answers 42.
 */
#include "platform/db/db_connection.h"
#include "db_test_support.h"
#include "test_support.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(PostgresOdbc, OpensThroughARegisteredDataSource)
{
    if (!PostgresTestServer::available())
        GTEST_SKIP() << "no PostgreSQL server in the environment";
    DbConnection connection;
    ASSERT_NO_THROW(connection.open(dbtest::postgresTarget()));
    ASSERT_TRUE(connection.isOpen());
    QSqlQuery query(connection.database());
    ASSERT_TRUE(query.exec(QStringLiteral("select 40 + 2")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 42);
}
