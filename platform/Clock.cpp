/*
 * Gives the local time of day in milliseconds, on Unix through localtime_r with a zone refreshed
 * at intervals.
 */
#include "platform/Clock.h"

#ifdef Q_OS_UNIX
#include <ctime>
#endif

QTime SystemClock::timeOfDay() const {
#ifdef Q_OS_UNIX
    constexpr qint64 ZoneReadEveryMs = 60 * 1000;
    const qint64 now = started_.elapsed();
    const qint64 zoneRead = zoneReadMs_.load(std::memory_order_relaxed);
    // The initial -1 forces a refresh on the first call. Threads arriving together may each
    // refresh, which only repeats the work.
    if (zoneRead < 0 || now - zoneRead >= ZoneReadEveryMs) {
        ::tzset();
        zoneReadMs_.store(now, std::memory_order_relaxed);
    }
    timespec wall{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    const time_t seconds = wall.tv_sec;
    tm local{};
    if (::localtime_r(&seconds, &local) == nullptr)
        return QTime::currentTime();
    // A leap second shows as the last second of its minute.
    return QTime(local.tm_hour, local.tm_min, qMin(local.tm_sec, 59), int(wall.tv_nsec / 1000000));
#else
    return QTime::currentTime();
#endif
}
