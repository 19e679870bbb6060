#include "platform/Time.h"

#include <gtest/gtest.h>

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
