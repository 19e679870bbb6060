/*
 * Checks the framework's handle wrappers, thread class, time providers and stack frames. It covers
 * waits and releases on mutexes and events, a single run per thread however often it is started,
 * and the tick conversion. It also covers a speedable clock that rebases on speed changes and
 * counts its pauses, and per-thread frame stacks whose out-of-order closing ends the process.
 */
#include "functional/framework/FwHandle.h"
#include "functional/framework/FwStackFrame.h"
#include "functional/framework/FwTimeProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

TEST(FwHandle, waits_on_a_wrapper_without_handle_answer_false_at_once)
{
    // Made without a handle, so every call fails at once instead of blocking.
    FwMutex empty(false);
    EXPECT_FALSE(empty.hasHandle());
    EXPECT_FALSE(empty.wait());
    EXPECT_FALSE(empty.wait(10));
    EXPECT_FALSE(empty.release());
    FwThread notStarted;
    EXPECT_FALSE(notStarted.wait(0));
}

TEST(FwHandle, events_signal_waiters_until_reset)
{
    FwEvent event;
    EXPECT_FALSE(event.wait(0));
    std::thread setter([&event] { event.set(); });
    EXPECT_TRUE(event.wait());
    setter.join();
    // A wait leaves the event signalled; only reset clears it.
    EXPECT_TRUE(event.wait(0));
    event.reset();
    EXPECT_FALSE(event.wait(1));
}

TEST(FwHandle, mutexes_are_recursive_and_only_the_owner_releases)
{
    FwMutex mutex;
    ASSERT_TRUE(mutex.wait());
    ASSERT_TRUE(mutex.wait(0));  // again, from the owning thread
    bool otherGot = true, otherReleased = true;
    std::thread other([&] {
        // Another thread can neither release a mutex it does not own nor take it within 20 ms
        // while the owner holds it.
        otherReleased = mutex.release();
        otherGot = mutex.wait(20);
    });
    other.join();
    EXPECT_FALSE(otherReleased);
    EXPECT_FALSE(otherGot);
    // Two releases match the two waits; a third finds nothing held.
    EXPECT_TRUE(mutex.release());
    EXPECT_TRUE(mutex.release());
    EXPECT_FALSE(mutex.release());
    std::thread later([&] {
        otherGot = mutex.wait(1000);
        if (otherGot)
            mutex.release();
    });
    later.join();
    EXPECT_TRUE(otherGot);
}

TEST(FwHandle, a_mutex_lock_releases_when_an_exception_leaves_its_scope)
{
    FwMutex mutex;
    try {
        FwMutexLock lock(&mutex);
        throw 1;
    } catch (int) {
    }
    bool got = false;
    std::thread other([&] {
        got = mutex.wait(1000);
        if (got)
            mutex.release();
    });
    other.join();
    EXPECT_TRUE(got);
}

struct CountingThread : FwThread {
    std::atomic<int>* runs;
    explicit CountingThread(std::atomic<int>* r) : runs(r) {}
    void run() override { ++*runs; }
};

TEST(FwThread, starting_twice_makes_one_thread_and_wait_sees_it_finish)
{
    std::atomic<int> runs{0};
    {
        CountingThread thread(&runs);
        thread.start();
        // A second start makes no second thread, so runs is 1 once the object's scope ends.
        thread.start();
        EXPECT_TRUE(thread.wait());
        EXPECT_TRUE(thread.wait(0));
    }
    EXPECT_EQ(runs.load(), 1);
}

struct SelfDeletingThread : FwThread {
    std::atomic<bool>* done;
    explicit SelfDeletingThread(std::atomic<bool>* d) : done(d) {}
    void run() override
    {
        // The pointer is copied first, because the members are gone after delete this.
        std::atomic<bool>* flag = done;
        delete this;
        *flag = true;
    }
};

TEST(FwThread, a_thread_that_deletes_itself_ends_normally)
{
    std::atomic<bool> done{false};
    (new SelfDeletingThread(&done))->start();
    for (int i = 0; i < 500 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(done.load());
}

TEST(FwTimeProvider, the_tick_clock_uses_the_single_precision_factor_and_unsigned_ticks)
{
    // 1000 ticks times the millisecond factor rounded to float, 0.001f, give 1.0000000474974513
    // rather than 1.
    EXPECT_DOUBLE_EQ(FwConstantTimeProvider::fromTicks(1000), 1.0000000474974513);
    // Ticks are unsigned: 2^31 ticks give about 2147483.75, and the largest count stays positive.
    EXPECT_NEAR(FwConstantTimeProvider::fromTicks(0x80000000u), 2147483.75, 1.0);
    EXPECT_GT(FwConstantTimeProvider::fromTicks(0xFFFFFFFFu), 0.0);
    double a = performanceTimeProvider.getTime();
    double b = performanceTimeProvider.getTime();
    EXPECT_LE(a, b);
}

struct ManualClock : FwTimeProvider {
    double now = 0.0;
    double getTime() override { return now; }
};

TEST(FwSpeedableTimeProvider, speed_changes_rebase_without_a_jump)
{
    ManualClock source;
    source.now = 100.0;
    // Speed 1, base 100 on the source, clock 500 there: at 110 the clock reads 500 + 10 = 510.
    FwSpeedableTimeProvider clock(1.0, &source, 100.0, 500.0);
    source.now = 110.0;
    EXPECT_DOUBLE_EQ(clock.getTime(), 510.0);
    // A speed change moves the base to the source's present time and keeps the reading, so at 115
    // the clock reads 510 + 5 * 2 = 520.
    clock.setSpeed(2.0);
    EXPECT_DOUBLE_EQ(clock.getTime(), 510.0);
    EXPECT_DOUBLE_EQ(clock.baseTime, 110.0);
    source.now = 115.0;
    EXPECT_DOUBLE_EQ(clock.getTime(), 520.0);
    clock.setSpeed(0.0);
    source.now = 200.0;
    EXPECT_DOUBLE_EQ(clock.getTime(), 520.0);
}

TEST(FwSpeedableTimeProvider, pauses_are_counted_and_the_last_resume_restores_the_old_speed)
{
    ManualClock source;
    FwSpeedableTimeProvider clock(1.0, &source, 0.0, 0.0);
    source.now = 10.0;
    // Pauses nest, and each pause or resume returns whether the clock is still paused after the
    // call.
    EXPECT_TRUE(clock.setPause(true));
    EXPECT_TRUE(clock.setPause(true));
    source.now = 20.0;
    EXPECT_DOUBLE_EQ(clock.getTime(), 10.0);
    // From 20 to 21, with one pause still open, the clock runs at this speed 5 and gains 5. The
    // last resume at 21 restores the speed 1 from before the pauses, and 21 to 23 adds 2.
    clock.setSpeed(5.0);  // lost at the last resume
    EXPECT_TRUE(clock.setPause(false));
    source.now = 21.0;
    EXPECT_FALSE(clock.setPause(false));
    EXPECT_DOUBLE_EQ(clock.speed, 1.0);
    source.now = 23.0;
    EXPECT_DOUBLE_EQ(clock.getTime(), 10.0 + 5.0 + 2.0);
    EXPECT_FALSE(clock.setPause(false));  // nothing to resume
    EXPECT_DOUBLE_EQ(clock.speed, 1.0);
}

TEST(FwStackFrame, nested_frames_unwind_in_order_and_threads_keep_their_own)
{
    // The top frame is kept per thread: another thread starts with none, and its frame never shows
    // in this one.
    EXPECT_EQ(FwStackFrame::top(), nullptr);
    {
        FwStackFrame a("A");
        {
            FwStackFrame b("B");
            EXPECT_STREQ(FwStackFrame::top()->name(), "B");
            std::thread other([] {
                EXPECT_EQ(FwStackFrame::top(), nullptr);
                FwStackFrame c("C");
                EXPECT_STREQ(FwStackFrame::top()->name(), "C");
            });
            other.join();
            EXPECT_STREQ(FwStackFrame::top()->name(), "B");
        }
        EXPECT_STREQ(FwStackFrame::top()->name(), "A");
    }
    EXPECT_EQ(FwStackFrame::top(), nullptr);
}

TEST(FwStackFrame, closing_a_frame_that_is_not_the_top_ends_the_process)
{
    // In a child process, deleting A while B is on top prints the critical error and exits with
    // code 1; the _Exit(0) is reached only if it does not.
    EXPECT_EXIT(
        {
            ::setenv("ZK3_HEADLESS", "1", 1);
            auto* a = new FwStackFrame("A");
            FwStackFrame b("B");
            delete a;
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "\\[Critical Error\\] Stack frames inconsistent!");
}

} // namespace
