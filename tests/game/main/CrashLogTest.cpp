/*
 * Tests the crash log and the fatal handlers. Every case that writes a log or ends its process
 * runs inside an EXPECT_EXIT child prepared by prepareCrashChild. writeCrashLog writes a version
 * line, then the trace entries left by addTraceEntry and by TraceScope objects during unwinding,
 * then an empty line and the exception's name, and for a system error eight register lines. The
 * signal tests install the fatal handlers and cause real faults, and the parent then reads the log
 * from the temporary folder. The remaining tests check the name table, hex formatting and message
 * tables directly.
 */
#include "game/main/CrashLog.h"

#include "functional/framework/Trace.h"
#include "functional/framework/Version.h"
#include "game/core/FatalMessages.h"
#include "platform/CrashSignals.h"

#include "CrashChild.h"
#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

TEST(CrashLog, a_thrown_integer_lists_the_trace_innermost_first_without_registers)
{
    TempFolder folder;
    std::string path = folder.file("crash.log");
    EXPECT_EXIT(
        {
            prepareCrashChild(path);
            try {
                try {
                    try {
                        // The integer is rethrown twice, and each catch adds its entry before
                        // rethrowing, so the entries are recorded innermost first.
                        throw 5;
                    } catch (...) {
                        addTraceEntry("innermost ()");
                        throw;
                    }
                } catch (...) {
                    addTraceEntry("Caller::call");
                    throw;
                }
            } catch (int code) {
                addTraceEntry("cleaning up...");
                // An integer carries no registers, so the log ends at the exception's name.
                writeCrashLog(code);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "\\[Unhandled Exception\\] Please report '.*crash.log' to our hotline.");
    // Every line ends in CRLF, and an integer code is named Unknown Exception.
    EXPECT_EQ(TempFolder::read(path), "Version: 2.11 gold (Build #47)\r\n"
                                      "innermost ()\r\nCaller::call\r\ncleaning up...\r\n"
                                      "\r\n"
                                      "Unknown Exception\r\n");
}

// Functions guarded by trace scopes, the way the program's operations are.
void innermostFault(const SystemError& error)
{
    // This scope is destroyed while the error unwinds through it, which puts Painter::draw into
    // the trace.
    TraceScope scope("Painter::draw");
    throw error;
}

void middleRethrows(const SystemError& error)
{
    TraceScope scope("View::update");
    try {
        innermostFault(error);
    } catch (const SystemError&) {
        // Added in the catch, before the scope's own entry, so View::update [retry] comes before
        // View::update in the log.
        addTraceEntry("View::update [retry]");
        throw;
    }
}

struct CleansUpWithItsOwnScope {
    ~CleansUpWithItsOwnScope()
    {
        // A scope that starts during unwinding and ends normally adds nothing.
        TraceScope scope("Cleanup::~Cleanup");
    }
};

void outerCaller(const SystemError& error)
{
    TraceScope scope("Game::run");
    try {
        // This scope is unwound by the integer caught just below, and the expected log still lists
        // Game::run [handled] first, even though the integer was handled.
        TraceScope handled("Game::run [handled]");
        throw 1;
    } catch (int) {
    }
    // Its destructor runs while the system error unwinds outerCaller, and the scope it opens there
    // leaves no line in the log.
    CleansUpWithItsOwnScope cleanup;
    middleRethrows(error);
}

TEST(CrashLog, trace_scopes_list_the_failing_calls_innermost_first_through_a_rethrow_and_a_system_error)
{
    TempFolder folder;
    std::string path = folder.file("crash.log");
    EXPECT_EXIT(
        {
            prepareCrashChild(path);
            SystemError error;
            error.code = 0xC0000094;
            error.registers[0] = 0x2A;
            try {
                outerCaller(error);
            } catch (const SystemError& caught) {
                addTraceEntry("cleaning up...");
                writeCrashLog(caught);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    // 0xC0000094 is named Integer Division by Zero, and the 0x2A set in the child shows up as eax.
    EXPECT_EQ(TempFolder::read(path), "Version: 2.11 gold (Build #47)\r\n"
                                      "Game::run [handled]\r\n"
                                      "Painter::draw\r\nView::update [retry]\r\nView::update\r\nGame::run\r\n"
                                      "cleaning up...\r\n\r\n"
                                      "Integer Division by Zero\r\n"
                                      "eax:0000002a\r\nebx:00000000\r\necx:00000000\r\nedx:00000000\r\n"
                                      "esi:00000000\r\nedi:00000000\r\nebp:00000000\r\nesp:00000000\r\n");
}

TEST(CrashLog, an_empty_trace_gives_version_empty_line_and_name_and_replaces_an_older_log)
{
    TempFolder folder;
    std::string path = folder.file("crash.log");
    // A 5000-byte older log must be replaced entirely, not appended to or partly overwritten.
    TempFolder::write(path, std::string(5000, 'o'));
    EXPECT_EXIT(
        {
            prepareCrashChild(path);
            writeCrashLog(0);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(TempFolder::read(path), "Version: 2.11 gold (Build #47)\r\n\r\nUnknown Exception\r\n");
}

TEST(CrashLog, a_processor_fault_adds_the_eight_register_lines)
{
    TempFolder folder;
    std::string path = folder.file("crash.log");
    EXPECT_EXIT(
        {
            prepareCrashChild(path);
            SystemError error;
            error.code = 0xC0000005;
            for (int i = 0; i < 8; ++i)
                error.registers[i] = 0x11111111u * uint32_t(i);
            error.registers[7] = 0xFF;
            writeCrashLog(error);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    // Register i holds i times 0x11111111, which gives repeated digits; the last one was set to
    // 0xFF and prints zero-padded to eight digits.
    EXPECT_EQ(TempFolder::read(path), "Version: 2.11 gold (Build #47)\r\n\r\nAccess Violation\r\n"
                                      "eax:00000000\r\nebx:11111111\r\necx:22222222\r\nedx:33333333\r\n"
                                      "esi:44444444\r\nedi:55555555\r\nebp:66666666\r\nesp:000000ff\r\n");
}

TEST(CrashLog, an_unwritable_path_still_shows_the_report_with_that_path)
{
    TempFolder folder;
    std::string path = folder.file("no-such-folder/crash.log");
    // The log cannot be created in a missing folder, yet the report still names that path and the
    // child exits normally.
    EXPECT_EXIT(
        {
            prepareCrashChild(path);
            writeCrashLog(1);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "Please report '.*no-such-folder/crash.log' to our hotline.");
}

TEST(CrashLog, exception_names_and_hex_formatting)
{
    const std::pair<uint32_t, const char*> names[] = {
        {0x80000003, "Breakpoint\r\n"},          {0x80000004, "Single Step\r\n"},
        {0xC0000005, "Access Violation\r\n"},    {0xC0000006, "In Page Error\r\n"},
        {0xC000001D, "Invalid Instruction\r\n"}, {0xC0000025, "Noncontinuable Exception\r\n"},
        {0xC000008C, "Array Bounds Exceeded\r\n"}, {0xC0000094, "Integer Division by Zero\r\n"},
        {0xC0000096, "Privileged Instruction\r\n"}, {0xC00000FD, "Stack Overflow\r\n"},
        {0, "Unknown Exception\r\n"},            {5, "Unknown Exception\r\n"},
        {0xC0000090, "Unknown Exception\r\n"},
    };
    // Codes outside the table, here 0, 5 and 0xC0000090, all fall back to Unknown Exception.
    for (const auto& [code, name] : names)
        EXPECT_STREQ(getExceptionName(code), name) << std::hex << code;

    const std::pair<uint32_t, const char*> hex[] = {
        {0, "00000000"}, {255, "000000ff"}, {0xDEADBEEF, "deadbeef"}, {0x80000000, "80000000"}};
    for (const auto& [value, text] : hex) {
        // Nine bytes: eight hex digits and the terminator.
        char out[9];
        formatHex32(out, value);
        EXPECT_STREQ(out, text);
    }
}

TEST(CrashSignals, signals_map_to_the_exception_codes)
{
    struct Case {
        int signal;
        int code;
        bool nearStack;
        uint32_t expected;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, platform::crashAccessViolation},
        {SIGSEGV, SEGV_ACCERR, true, platform::crashStackOverflow},
        {SIGBUS, BUS_ADRERR, false, platform::crashInPageError},
        {SIGFPE, FPE_INTDIV, false, platform::crashDivideByZero},
        {SIGFPE, FPE_FLTDIV, false, platform::crashFloatingPoint},
        {SIGILL, ILL_ILLOPC, false, platform::crashInvalidInstruction},
        {SIGILL, ILL_PRVOPC, false, platform::crashPrivilegedInstruction},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::crashCodeFor(c.signal, c.code, c.nearStack), c.expected) << c.signal << "/" << c.code;
}

TEST(CrashSignals, a_fault_signal_writes_the_crash_log_with_registers_and_exits_non_zero)
{
    TempFolder folder;
    std::string path = folder.file("crash.log");
    EXPECT_EXIT(
        {
            prepareCrashChild(path);
            installFatalHandlers();
            addTraceEntry("Fault::maker");
            std::raise(SIGSEGV);
            std::_Exit(0);
        },
        testing::ExitedWithCode(platform::crashExitCode), "\\[Unhandled Exception\\] Please report '.*crash.log'");
    std::string text = TempFolder::read(path);
    std::string expectedStart = "Version: 2.11 gold (Build #47)\r\nFault::maker\r\n\r\nAccess Violation\r\neax:";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart) << text;
    const char* names[] = {"eax:", "ebx:", "ecx:", "edx:", "esi:", "edi:", "ebp:", "esp:"};
    // Starts back at the eax: label that ends the expected prefix; each register line is 14 bytes,
    // made of a 4-byte name, 8 hex digits and CRLF.
    size_t at = expectedStart.size() - 4;
    for (const char* name : names) {
        ASSERT_EQ(text.compare(at, 4, name), 0) << text;
        std::string digits = text.substr(at + 4, 8);
        EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << digits;
        EXPECT_EQ(text.compare(at + 12, 2, "\r\n"), 0);
        at += 14;
    }
    // Nothing may follow the eighth register line.
    EXPECT_EQ(at, text.size());
}

// Deep enough to overflow any stack long before the guard value is reached.
int recurse(int depth)
{
    if (depth == -1)
        return 0;
    // volatile keeps the array and its read, and the addition after the call keeps each level's
    // frame alive, so every level uses at least 1 KB of stack.
    volatile char pad[1024];
    pad[0] = char(depth);
    return recurse(depth + 1) + pad[0];
}

TEST(CrashSignals, a_stack_overflow_is_caught_on_the_alternate_stack)
{
    TempFolder folder;
    std::string path = folder.file("crash.log");
    EXPECT_EXIT(
        {
            prepareCrashChild(path);
            installFatalHandlers();
            recurse(0);
            std::_Exit(0);
        },
        testing::ExitedWithCode(platform::crashExitCode), "");
    std::string text = TempFolder::read(path);
    // The handler runs on an alternate stack, so it can still write the log after the main stack
    // is exhausted.
    EXPECT_NE(text.find("\r\n\r\nStack Overflow\r\neax:"), std::string::npos) << text;
}

TEST(FatalHandlers, terminate_shows_shutting_down_and_exits_with_1)
{
    // std::terminate goes through the installed handler, which reports and then exits with 1.
    EXPECT_EXIT(
        {
            ::setenv("ZK3_HEADLESS", "1", 1);
            installFatalHandlers();
            std::terminate();
        },
        testing::ExitedWithCode(1), "\\[Unhandled Exception\\] Shutting down...");
}

TEST(FatalHandlers, configuration_error_names_the_item_and_exits_with_1)
{
    EXPECT_EXIT(
        {
            ::setenv("ZK3_HEADLESS", "1", 1);
            reportConfigurationError("Paths");
        },
        testing::ExitedWithCode(1), "Could not read the configuration \\(Paths\\) properly.");
}

TEST(FatalHandlers, handle_unexpected_throws_bad_exception)
{
    EXPECT_EXIT(
        {
            ::setenv("ZK3_HEADLESS", "1", 1);
            try {
                // Exit code 0 shows that std::bad_exception reached the catch, and 2 would mean
                // the call returned; the message is printed before the throw.
                handleUnexpected();
            } catch (const std::bad_exception&) {
                std::_Exit(0);
            }
            std::_Exit(2);
        },
        testing::ExitedWithCode(0), "Unhandled Exception");
}

TEST(FatalMessages, german_and_english_tables_and_indexes_outside_them)
{
    setMessageLanguage(0);
    EXPECT_STREQ(getFatalMessage(4), "Could not open game data!");
    EXPECT_STREQ(getFatalMessage(6), "Windows ran out of memory!");
    // An index past the table, or a negative one, gives an empty string.
    EXPECT_STREQ(getFatalMessage(10), "");
    EXPECT_STREQ(getFatalMessage(-1), "");
    setMessageLanguage(1);
    EXPECT_STRNE(getFatalMessage(2), "Unhandled Exception");
    EXPECT_NE(std::string(getFatalMessage(8)).find("%s"), std::string::npos);
    EXPECT_STREQ(getFatalMessage(9), "Fehler im AI-Script (%s). Die Funktion %s gibt es nicht!");
    // Copied into a string before the language changes, so the comparison below sets the German
    // text against the English one.
    std::string germanSoftwareDevice = getFatalMessage(7);
    setMessageLanguage(0);
    EXPECT_FALSE(germanSoftwareDevice.empty());
    EXPECT_NE(germanSoftwareDevice, getFatalMessage(7));
    EXPECT_STREQ(getFatalMessage(2), "Unhandled Exception");
}

} // namespace
