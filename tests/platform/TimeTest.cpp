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
