// Timestamps stored in PostgreSQL are read as the wall-clock values they are, on every road a read
// takes (blocks of bound buffers, the driver value by value, the COPY stream of bulk reads): a day
// whose local midnight the zone skipped, and an hour inside that gap, come back as valid
// date-times with the day and hour written, under a zone with daylight saving as under UTC.
#include "db_test_support.h"
#include "platform/db/odbc_fetch.h"
#include "platform/text/grid_value_text.h"
#include "time_zone.h"
#include "platform/text/wall_clock.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <tuple>

namespace {

struct StoredTimestamp {
    const char *stored;
    QDate date;
    QTime time;
    const char *shown;  // the field's text and the grid's
};

const StoredTimestamp kStored[] = {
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
        for (const StoredTimestamp &s : kStored)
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
    for (const StoredTimestamp &s : kStored) {
        SCOPED_TRACE(s.stored);
        const QVariant value = rs.value(0);
        ASSERT_EQ(value.typeId(), QMetaType::QDateTime);
        const QDateTime dt = value.toDateTime();
        EXPECT_TRUE(dt.isValid());
        EXPECT_EQ(dt.date(), s.date);
        EXPECT_EQ(dt.time(), s.time);
        EXPECT_EQ(dt, wallClock(s.date, s.time));
        EXPECT_EQ(gridValueText(value), QLatin1String(s.shown));
        EXPECT_EQ(rs.field(0).textOrEmpty(), QLatin1String(s.shown));
        EXPECT_EQ(rs.value(1).typeId(), QMetaType::QDate);
        EXPECT_EQ(rs.value(1).toDate(), s.date);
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
