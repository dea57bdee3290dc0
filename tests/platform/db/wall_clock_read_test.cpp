// Date-times stored in SQLite are read as the wall-clock values they are: a day whose local
// midnight the zone skipped, and an hour inside that gap, come back as date-times with the day
// and hour written, under a zone with daylight saving as under UTC; dates alone stay dates.
#include "db_test_support.h"
#include "platform/db/db_connection.h"
#include "stored_date_times.h"
#include "time_zone.h"

#include <gtest/gtest.h>

namespace {

const StoredDateTime kStored[] = {
    {"2018-11-04 00:00:00", QDate(2018, 11, 4), QTime(0, 0), "04/11/2018"},
    {"2018-11-04 00:30:00", QDate(2018, 11, 4), QTime(0, 30), "04/11/2018 00:30:00"},
    {"2018-11-04", QDate(2018, 11, 4), QTime(0, 0), "04/11/2018"},
    {"2018-11-04T00:59:59.500", QDate(2018, 11, 4), QTime(0, 59, 59, 500), "04/11/2018 00:59:59"},
    {"2023-12-25 14:30:00", QDate(2023, 12, 25), QTime(14, 30), "25/12/2023 14:30:00"},
};

class SqliteWallClock : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/c.db")));
        connection.execute(QStringLiteral("CREATE TABLE T (CD INT PRIMARY KEY, DT DATETIME, D DATE)"));
        int cd = 0;
        for (const StoredDateTime &s : kStored)
            connection.execute(QStringLiteral("INSERT INTO T VALUES (%1, '%2', '%3')")
                                   .arg(++cd)
                                   .arg(QLatin1String(s.stored), s.date.toString(Qt::ISODate)));
    }

    QTemporaryDir dir;
    DbConnection connection;
};

TEST_P(SqliteWallClock, DateTimeColumnsKeepTheDayAndHourWritten)
{
    const ScopedTimeZone zone(GetParam());
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT DT, D FROM T ORDER BY CD"));
    ASSERT_EQ(rs.recordCount(), int(std::size(kStored)));
    EXPECT_EQ(rs.columns().at(0).type, DbType::DateTime);
    EXPECT_EQ(rs.columns().at(1).type, DbType::Date);
    for (int r = 0; r < rs.recordCount(); ++r) {
        const StoredDateTime &s = kStored[r];
        expectWallClockValue(rs.valueAt(r, 0), s);
        EXPECT_EQ(rs.valueAt(r, 1).typeId(), QMetaType::QDate);
        EXPECT_EQ(rs.valueAt(r, 1).toDate(), s.date);
    }
    for (const StoredDateTime &s : kStored) {
        EXPECT_EQ(rs.field(0).textOrEmpty(), QLatin1String(s.shown));
        EXPECT_EQ(rs.field(1).textOrEmpty(), s.date.toString(QStringLiteral("dd/MM/yyyy")));
        rs.moveNext();
    }
}

// A column without a declared type takes the kind of its first value: a date and time inside the
// gap is a date-time there too, not a text.
TEST_P(SqliteWallClock, ExpressionsOfDateTimeTextAreDateTimes)
{
    const ScopedTimeZone zone(GetParam());
    for (const StoredDateTime &s : kStored) {
        if (QByteArray(s.stored).size() != 19)
            continue;  // the expression's kind is read from "yyyy-mm-dd hh:mm:ss" alone
        Recordset rs = connection.openRecordset(QStringLiteral("SELECT '%1' AS X").arg(QLatin1String(s.stored)));
        EXPECT_EQ(rs.columns().at(0).type, DbType::DateTime) << s.stored;
        expectWallClockValue(rs.value(0), s);
    }
}

// A statement prepared once and run again reads the same way.
TEST_P(SqliteWallClock, PreparedReadsKeepTheDayAndHourWritten)
{
    const ScopedTimeZone zone(GetParam());
    for (int cd = 1; cd <= int(std::size(kStored)); ++cd) {
        Recordset rs = connection.openPreparedRecordset(QStringLiteral("SELECT DT FROM T WHERE CD = ?"), {cd});
        ASSERT_EQ(rs.recordCount(), 1);
        expectWallClockValue(rs.value(0), kStored[cd - 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, SqliteWallClock, ::testing::Values(kZoneWithSkippedMidnight, kZoneUtc),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param == kZoneUtc ? "Utc" : "SaoPaulo");
                         });

} // namespace
