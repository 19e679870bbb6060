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

// When a frame may be shown, in performance-counter ticks, on a display that
// refreshes every `period` ticks and was last given a frame at `previous`
// (0: never): one period later, or at once (`now`) when drawing took longer
// than a period, so slow frames never wait and fast ones keep the display's
// rate on average.
int64_t nextFrameTime(int64_t previous, int64_t now, int64_t period);

// Holds a loop that draws faster than the display refreshes to the refresh,
// as a presentation that waits for the vertical blank would.
class FramePacer {
public:
    // Sleeps until the next frame may be shown; `refreshRate` in hertz, 0 for
    // an unknown rate (60 is taken).
    void wait(uint32_t refreshRate);

private:
    int64_t previous_ = 0;
};

} // namespace platform
