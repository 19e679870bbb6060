// Time sources: a 32-bit millisecond tick, a high-resolution counter and the
// calendar time.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start; wraps after about 49 days.
uint32_t tickCount();

// A monotonic counter and its ticks per second.
int64_t performanceCounter();
int64_t performanceFrequency();

struct CalendarTime {
    int year;
    int month;  // 1..12
    int day;    // 1..31
    int hour;
    int minute;
    int second;
    int millisecond;
    int dayOfWeek;  // 0 = Sunday
};

CalendarTime utcTime();
CalendarTime localTime();
// Seconds since 1970, UTC.
int64_t unixTime();

} // namespace platform
