/*
 * Checks runGuarded and the shutdown paths, running each failure in a death-test child whose exit
 * code, standard error and crash log are compared afterwards. A normal body keeps its return
 * value. A thrown integer becomes failureExitCode, with a crash log holding the version line, the
 * trace entries and the exception text. Running out of memory prints its message and writes no
 * log. The last test holds the processor-speed measurement back, so a line logged while waiting
 * for it must still come out before the leak report or a failure box.
 */
#include "game/main/CrashLog.h"
#include "game/main/Startup.h"

#include "functional/framework/Log.h"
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
                // The trace entry is added inside the catch, before the rethrow, so in the log it
                // sits between the version line and "cleaning up..."; every log line ends in \r\n.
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
    // The out-of-memory message goes only to standard error; the crash log path is never created.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A run that ends before the processor-speed measurement does, held back
// here whatever the machine's speed: the lines waiting for the report still
// go out before the leak report and before the box of a failure or of a
// start without a window.
TEST(TopLevelHandlers, lines_waiting_for_the_speed_report_go_out_before_the_shut_down_output)
{
    struct EndCase {
        const char* what;
        int (*end)();
        int exitCode;
        const char* after;  // standard error after the waiting line, as a regular expression
    };
    // A normal end prints the leak report whose "Total:" line must follow the waiting line; the
    // two failure cases expect their box text on the line after that "Total:" line.
    const EndCase cases[] = {
        {"normal end", [] { shutdownApplication(nullptr); return 0; }, 0,
         "  Total: [0-9]+ blocks with [0-9]+ bytes; [0-9]+ blocks are unowned\\."},
        {"out of memory", [] { return runGuarded([]() -> int { throw NoMoreMemoryException(); }); }, failureExitCode,
         "  Total: [^\n]*\n\\[Shutting down\\.\\.\\.\\] Windows ran out of memory!"},
        {"thrown integer", [] { return runGuarded([]() -> int { throw 5; }); }, failureExitCode,
         "  Total: [^\n]*\n\\[Unhandled Exception\\] Please report"},
        {"no display", [] {
             // All three variables are cleared in the child only, so the refusal message is
             // expected and the child exits with startFailureExitCode.
             for (const char* name : {"ZK3_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY"})
                 ::unsetenv(name);
             return refuseRunWithoutWindow(nullptr) ? startFailureExitCode : 0;
         },
         startFailureExitCode, "No window could be opened: neither DISPLAY nor WAYLAND_DISPLAY names a display\\."},
    };
    TempFolder folder;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected output begins with the speed report, then the waiting line, then anything
        // up to the case's own text.
        EXPECT_EXIT(
            {
                prepareCrashChild(folder.file("crash.log"));
                restartLogForTesting();
                holdCpuSpeedMeasurementForTesting();
                startCpuSpeedMeasurement();
                logPrintf("1000 .test: waits for the speed report.\n");
                std::exit(c.end());
            },
            ::testing::ExitedWithCode(c.exitCode),
            std::string("INFO: CPU speed is [^\n]*\n1000 \\.test: waits for the speed report\\.\n.*") + c.after);
    }
}
