#include "platform/db/db_connection.h"
#include "test_support.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(PostgresOdbc, OpensThroughARegisteredDataSource)
{
    if (!PostgresTestServer::available())
        GTEST_SKIP() << "no PostgreSQL server in the environment";
    ConnectionTarget target;
    target.provider = DbProvider::MsDaSql;
    target.kind = QStringLiteral("POSTGRESQL");
    target.database = PostgresTestServer::registerDataSource();
    target.user = PostgresTestServer::user();
    DbConnection connection;
    ASSERT_NO_THROW(connection.open(target));
    ASSERT_TRUE(connection.isOpen());
    QSqlQuery query(connection.database());
    ASSERT_TRUE(query.exec(QStringLiteral("select 40 + 2")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 42);
}
