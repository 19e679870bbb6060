/*
 * Derives the millisecond tick and the performance counter from the steady clock, and the calendar
 * fields from the system clock. The frame pacer feeds the counter through nextFrameTime and sleeps
 * off the difference.
 */
#include "platform/Time.h"

#include <chrono>
#include <thread>
#include <ctime>

namespace platform {

namespace {
// Set during static initialisation, so tickCount counts from then rather than from the clock's
// epoch.
const auto processStart = std::chrono::steady_clock::now();

CalendarTime fromTm(const std::tm& tm, int millisecond)
{
    return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millisecond, tm.tm_wday};
}

CalendarTime calendarTime(bool utc)
{
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same instant as the seconds, so 12345 ms past the epoch gives millisecond
    // 345.
    int millisecond = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    if (utc)
        gmtime_r(&seconds, &tm);
    else
        localtime_r(&seconds, &tm);
    return fromTm(tm, millisecond);
}
} // namespace

uint32_t tickCount()
{
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int64_t performanceCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t performanceFrequency() { return 1000000000; }

CalendarTime utcTime() { return calendarTime(true); }
CalendarTime localTime() { return calendarTime(false); }

int64_t unixTime()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int64_t nextFrameTime(int64_t previous, int64_t now, int64_t period)
{
    // With period 16 and previous 100, now 110 gives 116, but now 120 gives 120, so a late frame
    // starts a fresh schedule instead of piling up a backlog.
    if (previous == 0 || period <= 0 || now - previous >= period)
        return now;
    return previous + period;
}

void FramePacer::wait(uint32_t refreshRate)
{
    // At 60 Hz the period is 1000000000 / 60 = 16666666 nanoseconds.
    const int64_t period = performanceFrequency() / (refreshRate ? refreshRate : 60);
    const int64_t now = performanceCounter();
    previous_ = nextFrameTime(previous_, now, period);
    if (previous_ > now)
        std::this_thread::sleep_for(std::chrono::nanoseconds((previous_ - now) * 1000000000 / performanceFrequency()));
}

} // namespace platform
