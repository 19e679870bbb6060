/*
 * Checks the debug log and the invalid-data log through their public functions. The cases cover
 * rotation of old log files, the system report and session header that start a new log, lines
 * queued while the CPU speed measurement runs, ends that skip normal exit, line cutting, and the
 * invalid-data line format. Cases whose log file stays open run inside EXPECT_EXIT children, and
 * the parent reads the file afterwards from a TempFolder. Helpers split output into lines,
 * recognise the header line by its shape, and capture what an action writes to stderr.
 */
#include "functional/framework/Log.h"
#include "functional/framework/Version.h"
#include "platform/SystemInfo.h"

#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>
#include <string>

namespace {

// Splits at every occurrence and always adds the remainder, so text ending in the separator yields
// an empty last part: "a\nb\n" gives a, b and "". The tests use that empty part to check that the
// last line has its line end.
std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Accepts only the prefix followed by exactly the shape's length. Where the shape has '0' any
// digit is allowed; everywhere else the character must match, so the timestamp must end in a dot.
bool isHeaderLine(const std::string& line)
{
    const std::string prefix = "Debugging session from ";
    const std::string shape = "0000-00-00 00:00:00.";
    if (line.rfind(prefix, 0) != 0 || line.size() != prefix.size() + shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        char c = line[prefix.size() + i];
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i])
            return false;
    }
    return true;
}

// Returns everything the action writes to stderr, and nothing from the log's first use.
std::string capture(void (*action)())
{
    logPrintf("%s", "");  // the first-use report goes out before the capture
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

// Each test starts from a log that has written nothing, whatever ran before
// it in this process: the death tests' children inherit that state.
struct DebugLog : testing::Test {
    void SetUp() override { restartLogForTesting(); }
};

TEST_F(DebugLog, rotation_shifts_older_logs_up_and_drops_the_oldest)
{
    TempFolder folder;
    std::string log = folder.file("debug.log");
    TempFolder::write(log, "current");
    for (int n = 1; n <= 8; ++n)
        TempFolder::write(log + "." + std::to_string(n), "old" + std::to_string(n));

    // Every numbered copy moves up one place and the current log becomes .1; .8 receives old7 and
    // old8 is dropped, so at most eight numbered copies remain.
    rotateLogFiles(log.c_str());

    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(TempFolder::read(log + ".1"), "current");
    for (int n = 2; n <= 8; ++n)
        EXPECT_EQ(TempFolder::read(log + "." + std::to_string(n)), "old" + std::to_string(n - 1));
    EXPECT_FALSE(std::filesystem::exists(log + ".9"));
}

TEST_F(DebugLog, rotation_with_only_the_log_makes_it_the_first_copy_and_fills_gaps_only_upward)
{
    TempFolder folder;
    std::string log = folder.file("debug.log");
    TempFolder::write(log, "current");
    TempFolder::write(log + ".3", "old3");

    // Only copies that exist move: .3 becomes .4, and no .2 or .3 is made from nothing.
    rotateLogFiles(log.c_str());

    EXPECT_EQ(TempFolder::read(log + ".1"), "current");
    EXPECT_FALSE(std::filesystem::exists(log + ".2"));
    EXPECT_FALSE(std::filesystem::exists(log + ".3"));
    EXPECT_EQ(TempFolder::read(log + ".4"), "old3");
}

TEST_F(DebugLog, a_new_log_starts_with_the_system_report_then_the_header)
{
    TempFolder folder;
    std::string log = folder.file("debug.log");
    TempFolder::write(log, "previous session");
    // In a child process: the log file stays open for the rest of the process.
    EXPECT_EXIT(
        {
            openDebugLog(log.c_str());
            logPrintf("1000 .test: after the header %d.\n", 5);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::string text = TempFolder::read(log);
    // The text ends in a newline, so the last part is empty. The test's own line comes just before
    // it, the header before that, and every earlier line belongs to the INFO report.
    std::vector<std::string> lines = split(text, "\n");
    ASSERT_GE(lines.size(), 4u) << text;
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(lines[lines.size() - 2], "1000 .test: after the header 5.");
    EXPECT_TRUE(isHeaderLine(lines[lines.size() - 3])) << lines[lines.size() - 3];
    for (size_t i = 0; i + 3 < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("INFO: ", 0), 0u) << lines[i];
    EXPECT_NE(text.find("INFO: CPU speed is "), std::string::npos) << text;
    // Opening the log moved the earlier file to .1.
    EXPECT_EQ(TempFolder::read(log + ".1"), "previous session");
}

TEST_F(DebugLog, a_log_opened_after_earlier_lines_still_starts_with_the_report)
{
    TempFolder folder;
    std::string log = folder.file("late.log");
    EXPECT_EXIT(
        {
            logPrintf("early line\n");
            openDebugLog(log.c_str());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    // Lines logged before the file was opened are not in it, yet the file still starts with the
    // report and holds the header.
    std::string text = TempFolder::read(log);
    EXPECT_EQ(text.rfind("INFO: ", 0), 0u) << text;
    EXPECT_EQ(text.find("early line"), std::string::npos) << text;
    EXPECT_NE(text.find("Debugging session from "), std::string::npos) << text;
}

// The measurement runs beside start-up; the report still waits for it and
// keeps its lines and their order.
TEST_F(DebugLog, a_report_after_the_measurement_started_early_carries_its_speed_in_place)
{
    TempFolder folder;
    std::string log = folder.file("early.log");
    // The child starts the measurement twice and ends through std::exit, the normal exit path; the
    // report still has exactly one speed line.
    EXPECT_EXIT(
        {
            startCpuSpeedMeasurement();
            startCpuSpeedMeasurement();
            openDebugLog(log.c_str());
            logPrintf("1000 .test: after the report.\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::vector<std::string> lines = split(TempFolder::read(log), "\n");
    // Seven parts: three INFO lines, the speed line, the header, the test's line, and the empty
    // part after the last newline.
    ASSERT_EQ(lines.size(), 7u) << TempFolder::read(log);
    const char* prefixes[] = {"INFO: Linux ", "INFO: Processor: ", "INFO: Page allocation granularity is ",
                              "INFO: CPU speed is ", "Debugging session from ", "1000 .test: after the report."};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << i << ": " << lines[i];
    EXPECT_TRUE(isHeaderLine(lines[4])) << lines[4];

    double reported = std::atof(lines[3].c_str() + std::strlen("INFO: CPU speed is "));
    uint64_t cycles;
    // Without a readable cycle counter the report must say 0.00 MHz.
    if (!platform::readCycleCounter(cycles)) {
        EXPECT_EQ(lines[3], "INFO: CPU speed is 0.00 MHz");
        return;
    }
    // The same counter over the same half second: a result not waited for
    // would read 0, one from a wrong clock would be far off.
    double here = measureCpuSpeed();
    EXPECT_GT(reported, 0.0) << lines[3];
    // The speed is measured again here, and the reported value must lie within 5% of the new
    // result.
    EXPECT_NEAR(reported, here, here * 0.05) << lines[3];
}

// Lines logged while the measurement runs wait for it: the report leads,
// then every line in the order logged; threads never cut into each other.
TEST_F(DebugLog, lines_logged_during_the_measurement_follow_the_report_in_order_and_whole)
{
    TempFolder folder;
    std::string log = folder.file("queued.log");
    constexpr int threadCount = 3;
    EXPECT_EXIT(
        {
            startCpuSpeedMeasurement();
            logPrintf("1000 .test: before the file.\n");
            openDebugLog(log.c_str());
            logPrintf("1000 .test: first in the file.\n");
            // Each thread logs on past the measurement's end: its lines are
            // partly queued, partly written straight.
            std::vector<std::thread> threads;
            for (int t = 0; t < threadCount; ++t)
                threads.emplace_back([t] {
                    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
                    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
                        // Each thread's 200-character tail uses its own letter, so a line that
                        // another thread cut into fails the tail check below.
                        logPrintf("thread %d line %d %s\n", t, i, std::string(200, char('a' + t)).c_str());
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                });
            for (std::thread& thread : threads)
                thread.join();
            logPrintf("1000 .test: last.\n");
            finishPendingLog();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "INFO: CPU speed is [^\n]*\n1000 .test: before the file.\n");
    // The expected stderr has the early line directly after the speed line, so it waited for the
    // measurement there too; in the file it is absent.
    std::string text = TempFolder::read(log);
    std::vector<std::string> lines = split(text, "\n");
    // At least the four report lines, the header, the first and last test lines, and the trailing
    // empty part.
    ASSERT_GE(lines.size(), 8u) << text;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].rfind("INFO: ", 0), 0u) << i << ": " << lines[i];
    EXPECT_EQ(lines[3].rfind("INFO: CPU speed is ", 0), 0u) << lines[3];
    EXPECT_TRUE(isHeaderLine(lines[4])) << lines[4];
    EXPECT_EQ(lines[5], "1000 .test: first in the file.");
    EXPECT_EQ(lines[lines.size() - 2], "1000 .test: last.");
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(text.find("before the file"), std::string::npos);

    // next[t] is the line number expected next from thread t. Lines from different threads may
    // interleave, but each thread's numbers must run 0, 1, 2 and on without a gap.
    int next[threadCount] = {};
    // Skips the report, header and first line at the front, and the last line and the empty part
    // at the end.
    for (size_t i = 6; i + 2 < lines.size(); ++i) {
        int t = -1, n = -1;
        char tail[256] = "";
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "thread %d line %d %255s", &t, &n, tail), 3) << lines[i];
        ASSERT_TRUE(t >= 0 && t < threadCount) << lines[i];
        EXPECT_EQ(n, next[t]) << "line lost or out of order: " << lines[i];
        next[t] = n + 1;
        EXPECT_EQ(std::string(tail), std::string(200, char('a' + t))) << lines[i];
    }
    // Sleeping 2 ms a line over 800 ms: far more than the half second's worth.
    for (int t = 0; t < threadCount; ++t)
        EXPECT_GT(next[t], 20) << t;
}

// Runs as the SIGUSR1 handler. _Exit(3) runs no exit handlers, so finishPendingLogFromSignal alone
// must write the waiting report and lines.
void finishFromSignalAndEnd(int)
{
    finishPendingLogFromSignal();
    std::_Exit(3);
}

// The ways out that skip normal exit: a plain exit, and a crash handler.
TEST_F(DebugLog, an_end_while_lines_wait_still_writes_the_report_and_them)
{
    TempFolder folder;
    for (bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "crash" : "exit");
        std::string log = folder.file(crash ? "crash.log" : "exit.log");
        // Both ways out must exit with code 3 and leave stderr ending with the speed line, the
        // header and both waiting lines, in that order.
        EXPECT_EXIT(
            {
                if (crash)
                    std::signal(SIGUSR1, finishFromSignalAndEnd);
                startCpuSpeedMeasurement();
                openDebugLog(log.c_str());
                logPrintf("1000 .test: waiting one.\n");
                logPrintf("1000 .test: waiting two.\n");
                if (crash)
                    std::raise(SIGUSR1);
                std::exit(3);
            },
            testing::ExitedWithCode(3), "INFO: CPU speed is [^\n]*\nDebugging session from [^\n]*\n1000 .test: waiting one.\n1000 .test: waiting two.\n$");
        std::vector<std::string> lines = split(TempFolder::read(log), "\n");
        // Eight parts: three INFO lines, the speed line, the header, the two waiting lines, and
        // the trailing empty part.
        ASSERT_EQ(lines.size(), 8u) << TempFolder::read(log);
        EXPECT_EQ(lines[0].rfind("INFO: ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[3].rfind("INFO: CPU speed is ", 0), 0u) << lines[3];
        EXPECT_TRUE(isHeaderLine(lines[4])) << lines[4];
        EXPECT_EQ(lines[5], "1000 .test: waiting one.");
        EXPECT_EQ(lines[6], "1000 .test: waiting two.");
    }
}

TEST_F(DebugLog, an_uncreatable_log_leaves_the_program_logging_to_the_debugger_only)
{
    TempFolder folder;
    // The folder missing-folder is never created, so opening the log cannot create the file.
    std::string log = folder.file("missing-folder/debug.log");
    EXPECT_EXIT(
        {
            openDebugLog(log.c_str());
            logPrintf("still logging\n");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "Debugging session from .*still logging\n");
    // The header and later lines still reached stderr, as the regex above required, and no file
    // appeared.
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(DebugLog, long_lines_are_cut_to_the_buffer_and_keep_their_line_end)
{
    std::string output = capture([] { logPrintf("%s\n", std::string(2000, 'x').c_str()); });
    // 2000 characters are cut to 1023 bytes, with the newline kept as the last of them at index
    // 1022.
    ASSERT_EQ(output.size(), 1023u);
    EXPECT_EQ(output.back(), '\n');
    EXPECT_EQ(output.find('\n'), 1022u);

    output = capture([] { logPrintf("%s", std::string(2000, 'y').c_str()); });
    // Without a line end, the cut text is the full 1023 characters with nothing added.
    EXPECT_EQ(output, std::string(1023, 'y'));
}

TEST_F(DebugLog, bounded_formatting_keeps_crlf_when_cutting)
{
    char buffer[8];
    // The 8-byte buffer holds 7 characters and a NUL. The cut removes letters rather than the
    // CRLF, leaving five letters plus \r\n, and returns the written length, 7.
    EXPECT_EQ(formatBoundedf(buffer, sizeof buffer, "%s\r\n", "abcdefghij"), 7u);
    EXPECT_STREQ(buffer, "abcde\r\n");
    // Output that fits is kept whole, and its length, 3, is returned.
    EXPECT_EQ(formatBoundedf(buffer, sizeof buffer, "%d\n", 12), 3u);
    EXPECT_STREQ(buffer, "12\n");
}

class InvalidDataLog : public testing::Test {
protected:
    void SetUp() override
    {
        // Each invalid-data line carries the version fields, so the version block is read before
        // any line is logged.
        getZK3Version();
        path = folder.file("invalid.log");
        setInvalidDataLogPath(path.c_str());
    }
    // The path is reset before the folder that holds the file is removed.
    void TearDown() override { setInvalidDataLogPath(nullptr); }
    TempFolder folder;
    std::string path;
};

TEST_F(InvalidDataLog, lines_carry_code_padded_text_user_version_and_date)
{
    // One call writes both the stderr line checked here and the file line read below.
    std::string output = capture([] { logDataMissingNumber(1, 4711); });
    EXPECT_EQ(output, "DataMissing: 1 4711\n");
    logDataMissing(5, "text:a-name-longer-than-16.db");
    // File lines end in CRLF, so splitting on it leaves an empty part after the two lines.
    std::vector<std::string> lines = split(TempFolder::read(path), "\r\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "");
    // A number is right-aligned in 16 characters (12 spaces before 4711), while a longer text is
    // written whole.
    const char* expectedText[] = {"            4711", "text:a-name-longer-than-16.db"};
    const char* expectedCode[] = {"1", "5"};
    for (int i = 0; i < 2; ++i) {
        std::vector<std::string> fields = split(lines[i], "|");
        ASSERT_EQ(fields.size(), 5u) << lines[i];
        EXPECT_EQ(fields[0], expectedCode[i]);
        EXPECT_EQ(fields[1], expectedText[i]);
        // The third field is 16 characters in both lines; the fourth holds the version and build,
        // 2.11 and 27 as in the version test.
        EXPECT_EQ(fields[2].size(), 16u) << fields[2];
        EXPECT_EQ(fields[3], "V2.11#0027)");
        EXPECT_FALSE(fields[4].empty());
    }
}

TEST_F(InvalidDataLog, a_very_long_text_is_cut_but_the_line_keeps_version_date_and_end)
{
    // A 1000-character text is cut so the whole line is 255 bytes, still holding the version
    // between bars and ending in CRLF.
    logDataMissing(0, std::string(1000, 'z').c_str());
    std::string text = TempFolder::read(path);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_NE(text.find("|V2.11#0027)|"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(InvalidDataLog, without_a_configured_path_only_the_debug_line_is_written)
{
    // With the path set to an empty string only stderr gets the line, and the folder stays empty.
    setInvalidDataLogPath("");
    std::string output = capture([] { logDataMissingNumber(1, 4711); });
    EXPECT_EQ(output, "DataMissing: 1 4711\n");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
