/*
 * Tests the process-wide trace of function names and the version block. Trace cases run in
 * EXPECT_EXIT children and judge entries relative to the count found on entry, since the table is
 * shared and never emptied. They check the order and copying of names, the entry limit and the
 * pool limit. A further case checks that the exception count the trace scopes use matches
 * std::uncaught_exceptions, on the main thread and in new threads, including a first use during
 * unwinding.
 */
#include "functional/framework/Trace.h"
#include "functional/framework/Version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The trace is process-wide and never emptied: each case runs in a child
// process, counts from what earlier tests left, and reports a mismatch on
// standard error.
[[noreturn]] void finish(bool ok, const std::string& why)
{
    if (!ok)
        std::fprintf(stderr, "MISMATCH: %s\n", why.c_str());
    // _Exit skips stdio cleanup, so stderr is flushed by hand; the exit code is what EXPECT_EXIT
    // compares with 0.
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

TEST(Trace, names_are_kept_in_order_and_copied)
{
    // The buffer is overwritten after the first add and the entry still reads "inner", so names
    // are copied. The null name adds no entry, hence the count rises by three.
    EXPECT_EXIT(
        {
            unsigned before = traceEntryCount();
            char name[32] = "inner";
            addTraceEntry(name);
            std::snprintf(name, sizeof name, "caller");
            addTraceEntry(name);
            addTraceEntry(nullptr);
            addTraceEntry("cleaning up...");
            finish(traceEntryCount() == before + 3 && std::string(traceEntryAt(before)) == "inner" &&
                       std::string(traceEntryAt(before + 1)) == "caller" &&
                       std::string(traceEntryAt(before + 2)) == "cleaning up...",
                   "order");
        },
        testing::ExitedWithCode(0), "");
}

TEST(Trace, a_full_entry_table_drops_further_names)
{
    // 300 adds overflow the table: the count stops at traceEntryLimit, and the last slot holds the
    // last name that fit. The check on n(255 - before) implies a 256-entry table, so with 4
    // earlier entries that is n251.
    EXPECT_EXIT(
        {
            unsigned before = traceEntryCount();
            for (int i = 0; i < 300; ++i)
                addTraceEntry(("n" + std::to_string(i)).c_str());
            finish(traceEntryCount() == traceEntryLimit && std::string(traceEntryAt(before)) == "n0" &&
                       std::string(traceEntryAt(traceEntryLimit - 1)) == "n" + std::to_string(255 - before),
                   std::to_string(traceEntryCount()));
        },
        testing::ExitedWithCode(0), "");
}

TEST(Trace, a_name_that_does_not_fit_the_pool_is_dropped_and_shorter_ones_still_fit)
{
    // Adds 1,000-byte names until one more would not fit, then a name that fills exactly the rest;
    // after that even an empty name, one byte with its NUL, is dropped. With 3,946 bytes left,
    // three big names fit, the fourth is dropped, and a 945-character name takes the last 946
    // bytes.
    EXPECT_EXIT(
        {
            unsigned before = traceEntryCount();
            size_t used = 0;
            for (unsigned i = 0; i < before; ++i)
                used += std::string(traceEntryAt(i)).size() + 1;
            size_t bigCount = (tracePoolSize - used) / 1000;
            std::string big(999, 'b');  // 1,000 bytes with the NUL
            for (size_t i = 0; i <= bigCount; ++i)
                addTraceEntry(big.c_str());
            bool bigDropped = traceEntryCount() == before + bigCount;
            used += bigCount * 1000;
            std::string rest(tracePoolSize - used - 1, 'r');  // exactly the rest of the pool
            addTraceEntry(rest.c_str());
            bool restKept = traceEntryCount() == before + bigCount + 1;
            addTraceEntry("");
            finish(bigCount > 0 && bigDropped && restKept && traceEntryCount() == before + bigCount + 1,
                   "pool limits");
        },
        testing::ExitedWithCode(0), "");
}

// Its destructor runs during unwinding with exactly one exception in flight and records whether
// the trace's count agrees with the runtime's.
struct ComparesCountsWhileUnwinding {
    bool& agree;
    ~ComparesCountsWhileUnwinding()
    {
        agree = trace_detail::uncaughtExceptions() == std::uncaught_exceptions() && std::uncaught_exceptions() == 1;
    }
};

// The scopes read the runtime's count through a pointer cached per thread.
bool countsAgreeBeforeDuringAndAfterAThrow()
{
    bool before = trace_detail::uncaughtExceptions() == 0;
    bool during = false;
    try {
        ComparesCountsWhileUnwinding check {during};
        throw 1;
    } catch (int) {
    }
    return before && during && trace_detail::uncaughtExceptions() == 0;
}

TEST(Trace, the_scopes_exception_count_is_the_runtimes_in_every_thread)
{
    EXPECT_TRUE(countsAgreeBeforeDuringAndAfterAThrow());
    bool inThread = false;
    std::thread([&] { inThread = countsAgreeBeforeDuringAndAfterAThrow(); }).join();
    EXPECT_TRUE(inThread);
    // In a fresh thread the first read of the count happens during unwinding, before anything else
    // in that thread has used it.
    bool firstUseWhileUnwinding = false;
    std::thread([&] {
        try {
            ComparesCountsWhileUnwinding check {firstUseWhileUnwinding};
            throw 2;
        } catch (int) {
        }
    }).join();
    EXPECT_TRUE(firstUseWhileUnwinding);
}

TEST(Version, the_version_block_gives_2_11_build_27_gold)
{
    ASSERT_TRUE(getZK3Version());
    // productVersion keeps the major number in its upper 16 bits and the minor number in its lower
    // 16.
    EXPECT_EQ(productVersion >> 16, 2u);
    EXPECT_EQ(productVersion & 0xFFFF, 11u);
    EXPECT_EQ(productVersionLow, 0u);
    EXPECT_EQ(buildNumber, 27u);
    EXPECT_STREQ(privateBuild, "gold (Build #47)");
}

} // namespace
