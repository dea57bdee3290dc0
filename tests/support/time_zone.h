#pragma once
// The process's local time zone for a test, and zones for tests of stored date-times.
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// While alive, the process's local time zone is `zone` (a zone name such as "America/Sao_Paulo"):
// TZ is set and the C library reads it again, as Qt's local times come from the C library.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray &zone) : mOld(qgetenv("TZ")), mHadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (mHadOld)
            qputenv("TZ", mOld);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray mOld;
    bool mHadOld = false;
};

// A zone whose daylight saving skipped a local midnight (on 04/11/2018 the clocks went from
// 23:59:59 of the 3rd to 01:00 of the 4th), and UTC.
inline const char *const kZoneWithSkippedMidnight = "America/Sao_Paulo";
inline const char *const kZoneUtc = "UTC";
