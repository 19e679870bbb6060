#include "game/main/CrashLog.h"
#include "game/main/Startup.h"

#include "functional/framework/Trace.h"
#include "functional/framework/Version.h"

#include "CrashChild.h"
#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(TopLevelHandlers, a_normal_end_keeps_the_body_s_exit_code)
{
    EXPECT_EQ(runGuarded([] { return 0; }), 0);
}

TEST(TopLevelHandlers, a_caught_failure_writes_the_crash_log_and_exits_with_the_failure_code)
{
    TempFolder folder;
    const std::string path = folder.file("crash.log");
    EXPECT_EXIT(
        {
            prepareCrashChild(path);
            std::exit(runGuarded([]() -> int {
                try {
                    throw 5;
                } catch (...) {
                    addTraceEntry("failing step ()");
                    throw;
                }
            }));
        },
        ::testing::ExitedWithCode(failureExitCode), "");
    EXPECT_EQ(TempFolder::read(path), "Version: 2.11 gold (Build #47)\r\nfailing step ()\r\ncleaning up...\r\n\r\n"
                                      "Unknown Exception\r\n");
}

TEST(TopLevelHandlers, running_out_of_memory_shows_its_message_and_writes_no_crash_log)
{
    TempFolder folder;
    const std::string path = folder.file("crash.log");
    EXPECT_EXIT(
        {
            prepareCrashChild(path);
            std::exit(runGuarded([]() -> int { throw NoMoreMemoryException(); }));
        },
        ::testing::ExitedWithCode(failureExitCode), "ran out of memory");
    EXPECT_FALSE(std::filesystem::exists(path));
}
