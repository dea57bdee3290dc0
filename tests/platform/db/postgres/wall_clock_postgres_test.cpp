// Timestamps stored in PostgreSQL are read as the wall-clock values they are, on every road a read
// takes (blocks of bound buffers, the driver value by value, the COPY stream of bulk reads): a day
// whose local midnight the zone skipped, and an hour inside that gap, come back as valid
// date-times with the day and hour written, under a zone with daylight saving as under UTC.
#include "db_test_support.h"
#include "platform/db/odbc_fetch.h"
#include "stored_date_times.h"
#include "time_zone.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <tuple>

namespace {

const StoredDateTime kStored[] = {
    {"2018-11-04 00:00:00", QDate(2018, 11, 4), QTime(0, 0), "04/11/2018"},
    {"2018-11-04 00:30:00", QDate(2018, 11, 4), QTime(0, 30), "04/11/2018 00:30:00"},
    {"2018-11-04 00:59:59.250", QDate(2018, 11, 4), QTime(0, 59, 59, 250), "04/11/2018 00:59:59"},
    {"2018-11-04 01:00:00", QDate(2018, 11, 4), QTime(1, 0), "04/11/2018 01:00:00"},
    {"2023-12-25 14:30:00", QDate(2023, 12, 25), QTime(14, 30), "25/12/2023 14:30:00"},
};

enum class Road { Blocks, Driver, Copy };

using ZoneAndRoad = std::tuple<const char *, Road>;

class PostgresWallClock : public ::testing::TestWithParam<ZoneAndRoad> {
protected:
    void SetUp() override
    {
        if (!PostgresTestServer::available())
            GTEST_SKIP() << "no PostgreSQL server in the environment";
        connection.open(dbtest::postgresTarget());
        dbtest::enterOwnSchema(connection);
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE t (cd INT PRIMARY KEY, ts TIMESTAMP, d DATE)")));
        int cd = 0;
        for (const StoredDateTime &s : kStored)
            ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO t VALUES (%1, TIMESTAMP '%2', DATE '%3')")
                                       .arg(++cd)
                                       .arg(QLatin1String(s.stored), s.date.toString(Qt::ISODate))));
    }
    void TearDown() override
    {
        setOdbcBlockFetchEnabled(true);
        if (connection.isOpen())
            dbtest::dropOwnSchema(connection);
    }

    // The statement read on the road of the case's parameter.
    Recordset read(const QString &sql)
    {
        switch (std::get<1>(GetParam())) {
        case Road::Blocks:
            return connection.openRecordset(sql);
        case Road::Driver: {
            setOdbcBlockFetchEnabled(false);
            Recordset rs = connection.openRecordset(sql);
            setOdbcBlockFetchEnabled(true);
            return rs;
        }
        case Road::Copy: {
            const qint64 before = connection.rowsReadByCopy();
            BulkReads scope(&connection);
            Recordset rs = connection.openRecordset(sql);
            EXPECT_EQ(connection.rowsReadByCopy() - before, rs.recordCount()) << "not read through COPY";
            return rs;
        }
        }
        return {};
    }

    DbConnection connection;
};

TEST_P(PostgresWallClock, TimestampsKeepTheDayAndHourWritten)
{
    const ScopedTimeZone zone(std::get<0>(GetParam()));
    Recordset rs = read(QStringLiteral("SELECT ts, d FROM t ORDER BY cd"));
    ASSERT_EQ(rs.recordCount(), int(std::size(kStored)));
    EXPECT_EQ(rs.columns().at(0).type, DbType::DateTime);
    EXPECT_EQ(rs.columns().at(1).type, DbType::Date);
    for (const StoredDateTime &s : kStored) {
        expectWallClockValue(rs.value(0), s);
        EXPECT_EQ(rs.field(0).textOrEmpty(), QLatin1String(s.shown)) << s.stored;
        EXPECT_EQ(rs.value(1).typeId(), QMetaType::QDate) << s.stored;
        EXPECT_EQ(rs.value(1).toDate(), s.date) << s.stored;
        rs.moveNext();
    }
}

INSTANTIATE_TEST_SUITE_P(ZonesAndRoads, PostgresWallClock,
                         ::testing::Combine(::testing::Values(kZoneWithSkippedMidnight, kZoneUtc),
                                            ::testing::Values(Road::Blocks, Road::Driver, Road::Copy)),
                         [](const ::testing::TestParamInfo<ZoneAndRoad> &info) {
                             const Road road = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param) == kZoneUtc ? "Utc_" : "SaoPaulo_")
                                    + (road == Road::Blocks ? "Blocks" : road == Road::Driver ? "Driver" : "Copy");
                         });

} // namespace
