#pragma once
// Dates and times kept in the database are wall-clock values: the day and the hour as they were
// written, whatever the workstation's time zone says of them. They are held as UTC date-times,
// where no local-time conversion takes place: under a zone with daylight saving a local day may
// start after midnight, and a local hour may not exist at all (it would read as no date).
#include <QDateTime>

inline QDateTime wallClock(const QDate &date, const QTime &time = QTime(0, 0))
{
    return QDateTime(date, time, Qt::UTC);
}

// A date-time's own day and hour as a wall-clock value (a driver's local date-time, for one).
inline QDateTime wallClock(const QDateTime &value)
{
    return wallClock(value.date(), value.time());
}
