#pragma once
// Date-times as the database stores them, for the readers' tests: the text a column holds, the
// wall-clock day and hour it stands for, and the text the field and the grid show for it.
#include "platform/text/grid_value_text.h"
#include "platform/text/wall_clock.h"

#include <QVariant>
#include <gtest/gtest.h>

struct StoredDateTime {
    const char *stored;
    QDate date;
    QTime time;
    const char *shown;
};

// A value read back from the stored text: a valid wall-clock date-time of that day and hour,
// shown as the grid shows it.
inline void expectWallClockValue(const QVariant &value, const StoredDateTime &s)
{
    SCOPED_TRACE(s.stored);
    ASSERT_EQ(value.typeId(), QMetaType::QDateTime);
    const QDateTime dt = value.toDateTime();
    EXPECT_TRUE(dt.isValid());
    EXPECT_EQ(dt.date(), s.date);
    EXPECT_EQ(dt.time(), s.time);
    EXPECT_EQ(dt, wallClock(s.date, s.time));
    EXPECT_EQ(gridValueText(value), QLatin1String(s.shown));
}
