/*
 * Checks the platform layer's system queries: the language identifier derived from LANG, the login
 * name of the effective user, page size, allocation granularity, processor count, the one-line
 * system description and the cycle counter. Environment changes go through ScopedEnv objects
 * declared inside each test.
 */
#include "platform/SystemInfo.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <pwd.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using platformtest::ScopedEnv;

TEST(SystemInfo, language_id_comes_from_the_language_part_of_LANG) {
    struct Case {
        const char* lang;
        uint16_t id;
    };
    // The language part must be exactly "de", "en" and so on, compared without regard to case and
    // ended by '_', '.', '@' or the string end. That is why "deu", "default" and "d" fall back to
    // 0x0409, just as "C", empty and null do.
    const Case cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"de", 0x0407},       {"de_AT", 0x0407},  {"DE_de", 0x0407},
        {"de@euro", 0x0407},     {"en_US.UTF-8", 0x0409}, {"fr_FR", 0x040C}, {"it", 0x0410},
        {"C", 0x0409},           {"C.UTF-8", 0x0409},   {"POSIX", 0x0409},  {"", 0x0409},
        {nullptr, 0x0409},       {"deu", 0x0409},       {"default", 0x0409}, {"xx_YY", 0x0409},
        {"d", 0x0409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "(null)");
        EXPECT_EQ(languageIdFromLocale(c.lang), c.id);
    }
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    // Worked example: 0x0407 & 0x3FF = 0x007 = 7.
    EXPECT_EQ(defaultLanguageId() & 0x3FF, 7) << "the German umlaut filter looks at the low ten bits";
    // A null value clears LANG, so the default takes the same fallback as the nullptr case above.
    ScopedEnv none("LANG", nullptr);
    EXPECT_EQ(defaultLanguageId(), 0x0409);
}

TEST(SystemInfo, user_name_is_the_login_of_the_process_owner) {
    passwd* pw = ::getpwuid(::geteuid());
    if (!pw)
        GTEST_SKIP() << "no password entry for this user";
    // Both variables name a wrong user, so a pass shows the name comes from the password entry for
    // geteuid and not from the environment.
    ScopedEnv user("USER", "someone-else");
    ScopedEnv logname("LOGNAME", "someone-else");
    EXPECT_EQ(userLoginName(), pw->pw_name);
}

TEST(SystemInfo, page_facts_and_processor_count_are_usable) {
    EXPECT_GE(processorCount(), 1u);
    EXPECT_EQ(pageSize(), static_cast<uint32_t>(::sysconf(_SC_PAGESIZE)));
    // x & (x - 1) is zero only for a power of two, for example 4096 & 4095 = 0.
    EXPECT_EQ(pageSize() & (pageSize() - 1), 0u);
    EXPECT_EQ(allocationGranularity() % pageSize(), 0u);
    EXPECT_FALSE(osDescription().empty());
    EXPECT_EQ(osDescription().find('\n'), std::string::npos) << "one line of the system report";
}

TEST(SystemInfo, the_cycle_counter_advances) {
    uint64_t a = 0, b = 0;
    if (!readCycleCounter(a))
        GTEST_SKIP() << "no cycle counter on this processor";
    // The sleep gives the counter time to move, so the strict greater-than check holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(readCycleCounter(b));
    EXPECT_GT(b, a);
}
