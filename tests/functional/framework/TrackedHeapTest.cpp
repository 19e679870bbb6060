/*
 * Exercises a tracked heap whose _allocate records an optional owner text, file and line with each
 * block, and whose _deallocate checks a guard area behind the block and prints any problem to
 * stderr. Most tests release through a helper that captures stderr, so an empty capture means the
 * release raised no report. The leak-report tests run in death-test child processes, because
 * _memory_shutdown writes the report of live blocks and any later release prints updated counters
 * instead. Objects of TrackedObject subclasses get owner, file and line through a placement-new
 * argument and show up in the same report.
 */
#include "functional/framework/TrackedHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Wraps one release in a stderr capture and returns what it printed; an empty string means the
// release raised no report.
std::string releaseCapturingOutput(void* data)
{
    testing::internal::CaptureStderr();
    _deallocate(data);
    return testing::internal::GetCapturedStderr();
}

TEST(TrackedHeap, zero_byte_blocks_are_distinct_and_release_cleanly)
{
    // Zero-byte requests still return real, distinct blocks, so callers can compare or release
    // them like any other block.
    void* a = _allocate(0);
    void* b = _allocate(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(releaseCapturingOutput(a), "");
    EXPECT_EQ(releaseCapturingOutput(b), "");
}

TEST(TrackedHeap, blocks_hold_the_requested_bytes_and_are_aligned)
{
    auto* data = static_cast<unsigned char*>(_allocate(100, "Test::blocks unsigned char[100]", "file.cpp", 7));
    ASSERT_NE(data, nullptr);
    // The address must suit any fundamental type, so it is a multiple of
    // alignof(std::max_align_t).
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % alignof(std::max_align_t), 0u);
    // Filling all 100 bytes stays inside the block: the silent release afterwards shows no guard
    // byte was touched.
    std::memset(data, 0x5A, 100);
    EXPECT_EQ(releaseCapturingOutput(data), "");
}

// One guard probe: which optional texts to store, the block size, the offset written past the data
// and whether the release must complain.
struct GuardCase {
    const char* owner;
    const char* file;
    uint32_t size;
    uint32_t writeOffset;
    bool reported;
};

TEST(TrackedHeap, writes_behind_a_block_are_reported_at_the_first_changed_guard_byte)
{
    // The stored owner and file texts lie between the data and the guard.
    const GuardCase cases[] = {
        {nullptr, nullptr, 10, 10, true},
        {nullptr, nullptr, 0, 0, true},
        {"abcde", nullptr, 10, 10, false},
        {"abcde", nullptr, 10, 15, false},
        {"abcde", nullptr, 10, 16, true},
        {"abcde", "f.c", 10, 19, false},
        {"abcde", "f.c", 10, 20, true},
        {nullptr, nullptr, 10, 10 + 255, true},
    };
    // Example: with owner "abcde" and size 10, offsets 10 to 15 hold the five characters and their
    // NUL, so a write at 15 is not reported and 16 is the first guard byte. Adding file "f.c"
    // takes four more bytes and moves the guard to 20. The last case shows the guard still covers
    // offset 265, which is 255 bytes past a 10-byte block.
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " offset " << c.writeOffset << " owner "
                                        << (c.owner ? c.owner : "-") << " file " << (c.file ? c.file : "-"));
        // Picks the overload that takes exactly the texts the case gives, so the stored texts
        // match the expected layout.
        void* data = c.file ? _allocate(c.size, c.owner, c.file, 1) : c.owner ? _allocate(c.size, c.owner) : _allocate(c.size);
        ASSERT_NE(data, nullptr);
        // Writes 0x17; the report prints the new byte in hex, hence "changed to 17".
        static_cast<unsigned char*>(data)[c.writeOffset] = 0x17;
        std::string output = releaseCapturingOutput(data);
        if (c.reported) {
            // The reported offset counts from the block's start, so it equals the offset that was
            // written.
            EXPECT_NE(output.find("Block sized " + std::to_string(c.size) + " bytes modified after its end at offset " +
                                  std::to_string(c.writeOffset) + " "),
                      std::string::npos)
                << output;
            EXPECT_NE(output.find("byte was changed to 17\n"), std::string::npos) << output;
        } else {
            EXPECT_EQ(output, "");
        }
    }
}

TEST(TrackedHeap, unknown_addresses_are_refused_without_touching_anything)
{
    void* live = _allocate(16, "Test::unknown live");
    ASSERT_NE(live, nullptr);
    void* released = _allocate(16);
    ASSERT_EQ(releaseCapturingOutput(released), "");

    int onStack = 0;
    // Three addresses that are not live blocks: a stack variable, a pointer one byte into a live
    // block and a block already released.
    std::vector<void*> strangers = {&onStack, static_cast<char*>(live) + 1, released};
    for (void* stranger : strangers) {
        std::string output = releaseCapturingOutput(stranger);
        EXPECT_NE(output.find("Trying to free non-allocated block"), std::string::npos) << output;
    }
    // The live block is untouched and still releases normally.
    EXPECT_EQ(releaseCapturingOutput(live), "");
    // Releasing nullptr is accepted silently.
    EXPECT_EQ(releaseCapturingOutput(nullptr), "");
}

TEST(TrackedHeap, impossible_sizes_fail_with_the_memory_exception)
{
    // A 2^40-byte request cannot be met, so it throws NoMoreMemoryException rather than returning
    // null.
    EXPECT_THROW(trackedAllocate(size_t(1) << 40, "Test::huge", __FILE__, __LINE__), NoMoreMemoryException);
    // 2^62 elements of 8 bytes make 2^65, which overflows a 64-bit size; the call throws instead
    // of returning a small wrapped block.
    EXPECT_THROW(trackedAllocateArray(size_t(1) << 62, 8, "Test::huge", __FILE__, __LINE__), NoMoreMemoryException);
    // A modest array of 4 elements of 8 bytes succeeds and is released through the plain
    // _deallocate.
    void* fine = trackedAllocateArray(4, 8, "Test::array", __FILE__, __LINE__);
    ASSERT_NE(fine, nullptr);
    _deallocate(fine);
}

// Throws an int from its constructor when asked, to check that a failed construction leaves no
// block behind.
struct Tracked : TrackedObject {
    explicit Tracked(bool fail)
    {
        if (fail)
            throw 7;
    }
    virtual ~Tracked() = default;
    int value = 3;
};

// Adds 40 bytes of payload to Tracked, so a delete through the base has to handle a block larger
// than the base.
struct TrackedChild : Tracked {
    TrackedChild() : Tracked(false) {}
    char payload[40] = {};
};

// Runs in a child process: the leak report is written once per process.
int leakReportChild(void (*scenario)())
{
    scenario();
    // Writes the leak report for whatever the scenario left allocated.
    _memory_shutdown();
    // std::_Exit runs no exit handlers and flushes no streams, so stderr is flushed by hand for
    // the parent to match it.
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(TrackedHeapLeakReport, names_owner_file_line_and_dumps_the_first_bytes)
{
    // The regex shows 0x61 and 0x62 printed as "ab" and 0x0D as a dot. The hex column is padded
    // out, and the text column is filled to 16 characters.
    EXPECT_EXIT(leakReportChild([] {
                    auto* data = static_cast<unsigned char*>(_allocate(3, "Owner::make Thing", "src/thing.cpp", 42));
                    data[0] = 0x61;
                    data[1] = 0x62;
                    data[2] = 0x0D;
                }),
                testing::ExitedWithCode(0),
                "Unfreed blocks detected.\nDetails:\n"
                "    Unfreed memory at [0-9a-f]+, size=3 bytes.\n"
                "      Owner of block = 'Owner::make Thing'.\n"
                "      Block was allocated at = 'src/thing.cpp' in line 42.\n"
                "        61 62 0d {42}ab\\. {13}\n"
                "  Total: 1 blocks with 3 bytes; 0 blocks are unowned.\n");
}

TEST(TrackedHeapLeakReport, empty_heap_reports_only_the_total_line)
{
    // With nothing left, only the totals line is printed; the anchors forbid any header or detail
    // lines.
    EXPECT_EXIT(leakReportChild([] {
                    void* a = _allocate(8);
                    _deallocate(a);
                }),
                testing::ExitedWithCode(0), "^  Total: 0 blocks with 0 bytes; 0 blocks are unowned.\n$");
}

TEST(TrackedHeapLeakReport, releases_in_any_order_keep_the_list_consistent)
{
    // Sizes 1 to 5 go to block0 through block4. Releasing the newest, a middle block and the
    // oldest leaves block2 (3 bytes) and block3 (4 bytes), 7 bytes in all, and the report lists
    // them newest first.
    EXPECT_EXIT(leakReportChild([] {
                    void* blocks[5];
                    for (int i = 0; i < 5; ++i)
                        blocks[i] = _allocate(uint32_t(i + 1), ("block" + std::to_string(i)).c_str());
                    _deallocate(blocks[4]);  // the newest: block 3 becomes the head
                    _deallocate(blocks[1]);
                    _deallocate(blocks[0]);  // the oldest
                }),
                testing::ExitedWithCode(0),
                "Owner of block = 'block3'.*Owner of block = 'block2'.*"
                "Total: 2 blocks with 7 bytes; 0 blocks are unowned.\n$");
}

TEST(TrackedHeapLeakReport, release_after_the_report_lowers_the_counters)
{
    // Uses an inline body instead of leakReportChild because it must release blocks after the
    // report. Each late release prints the freed size and the counters left: 2 blocks and 30 bytes
    // drop to 1 block and 10 bytes once the unowned 20-byte block goes.
    EXPECT_EXIT(
        {
            void* owned = _allocate(10, "Test::owned");
            void* unowned = _allocate(20);
            _memory_shutdown();
            _deallocate(unowned);
            _deallocate(owned);
            std::fflush(stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        "Total: 2 blocks with 30 bytes; 1 blocks are unowned.\n"
        "_deallocate \\([0-9a-f]+\\): Block freed after leak dump \\(20 bytes\\); now 1 blocks with 10 bytes \\(0 "
        "unowned\\) are left.\n"
        "_deallocate \\([0-9a-f]+\\): Block freed after leak dump \\(10 bytes\\); now 0 blocks with 0 bytes \\(0 "
        "unowned\\) are left.\n");
}

TEST(TrackedHeapLeakReport, objects_of_tracked_classes_carry_their_allocation_site)
{
    EXPECT_EXIT(leakReportChild([] {
                    // Only kept stays live. dropped is deleted, and the block of the throwing
                    // construction must be given back when the exception leaves the
                    // new-expression, so the total is one block.
                    Tracked* kept = new (TrackedAllocation{"Test::make TrackedChild", "make.cpp", 9}) TrackedChild();
                    Tracked* dropped = new (TRACKED("Test::make Tracked")) Tracked(false);
                    delete dropped;
                    try {
                        new (TRACKED("Test::make failing Tracked")) Tracked(true);
                    } catch (int) {
                    }
                    (void)kept;
                }),
                testing::ExitedWithCode(0),
                "Owner of block = 'Test::make TrackedChild'.\n"
                "      Block was allocated at = 'make.cpp' in line 9.\n.*"
                "Total: 1 blocks with [0-9]+ bytes; 0 blocks are unowned.\n$");
}

TEST(TrackedHeap, tracked_objects_delete_through_their_base)
{
    // Deleting through the base pointer relies on the virtual destructor; an empty capture means
    // the release found the guard intact.
    Tracked* object = new (TRACKED("Test::delete TrackedChild")) TrackedChild();
    EXPECT_EQ(object->value, 3);
    testing::internal::CaptureStderr();
    delete object;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
