#include "platform/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

TEST(Time, tick_count_advances_with_the_performance_counter)
{
    uint32_t tick = platform::tickCount();
    int64_t counter = platform::performanceCounter();
    while (platform::tickCount() == tick) {
    }
    EXPECT_GT(platform::performanceCounter(), counter);
    EXPECT_EQ(platform::performanceFrequency(), 1000000000);
}

TEST(Time, calendar_fields_are_in_range)
{
    platform::CalendarTime t = platform::utcTime();
    EXPECT_GE(t.year, 2020);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LT(t.millisecond, 1000);
    EXPECT_GT(platform::unixTime(), 1600000000);
}

namespace {

void expectFields(const platform::CalendarTime& t, std::time_t seconds)
{
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    EXPECT_EQ(t.year, tm.tm_year + 1900);
    EXPECT_EQ(t.month, tm.tm_mon + 1);
    EXPECT_EQ(t.day, tm.tm_mday);
    EXPECT_EQ(t.hour, tm.tm_hour);
    EXPECT_EQ(t.minute, tm.tm_min);
    EXPECT_EQ(t.second, tm.tm_sec);
    EXPECT_EQ(t.dayOfWeek, tm.tm_wday);
}

} // namespace

TEST(Time, calendar_times_break_down_the_unix_time_in_utc_and_in_the_local_zone)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // Half an hour off the full hours, so that a local time read as UTC shows.
    ::setenv("TZ", "XYZ-03:30", 1);
    ::tzset();
    bool compared = false;
    for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
        int64_t seconds = platform::unixTime();
        platform::CalendarTime utc = platform::utcTime();
        platform::CalendarTime local = platform::localTime();
        if (platform::unixTime() != seconds)
            continue;  // a second boundary fell between the readings
        compared = true;
        SCOPED_TRACE(seconds);
        expectFields(utc, std::time_t(seconds));
        expectFields(local, std::time_t(seconds + 3 * 3600 + 30 * 60));
    }
    EXPECT_TRUE(compared);
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(Time, a_frame_waits_for_the_next_refresh_unless_drawing_took_longer)
{
    constexpr int64_t period = 16;
    struct Case {
        int64_t previous, now, expected;
    };
    for (const Case& c : {Case{0, 500, 500},      // the first frame goes at once
                          Case{100, 101, 116},    // a fast frame waits a whole period
                          Case{100, 115, 116},    // one tick short of it
                          Case{100, 116, 116},    // exactly on time
                          Case{100, 130, 130},    // a slow frame does not wait
                          Case{100, 99, 116}}) {  // a clock read before the last frame
        SCOPED_TRACE(testing::Message() << "previous " << c.previous << ", now " << c.now);
        EXPECT_EQ(platform::nextFrameTime(c.previous, c.now, period), c.expected);
    }
    // Frames drawn in no time keep the refresh exactly: no drift over many.
    int64_t shown = platform::nextFrameTime(0, 1000, period);
    for (int frame = 0; frame < 100; ++frame)
        shown = platform::nextFrameTime(shown, shown + 1, period);
    EXPECT_EQ(shown, 1000 + 100 * period);
}
