/*
 * Checks the graphics manager's group table, its reset and the read-only arena behind group data.
 * A group id carries its slot above GFX_GROUP_SHIFT, so the low bits are ignored when looking a
 * group up. Clearing and replacing groups must free everything, and the arena refuses appends once
 * it is sealed or full.
 */
#include "fixtures/GfxGroupEntries.h"
#include "game/gfx/ReadOnlyArena.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

TEST(GfxMgr, a_group_without_entries_gets_the_one_frame_default)
{
    GfxGroupArchive f;
    // Type 1030 lands in slot 6, making the table seven slots long with slot 6 the last.
    EXPECT_EQ(f.gfx.addGroupFromCache("nothing", 1030), 6u);
    ASSERT_EQ(f.gfx.getGroupCount(), 7u);
    EXPECT_EQ(f.gfx.getGroup(6u << GFX_GROUP_SHIFT), f.gfx.getGroup(graphicsIdOfType(1030)));
    EXPECT_EQ(f.gfx.getGroup(6), nullptr) << "a bare index is group 0, which is empty";
    const GfxMgr::GfxGroup* group = f.gfx.getGroup(graphicsIdOfType(6) | 0x1234);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->name, "nothing");
    EXPECT_FALSE(group->hasFootprint());
    EXPECT_EQ(group->footprintWidth(), 1u);
    EXPECT_EQ(group->footprintHeight(), 1u);
    EXPECT_EQ(group->frameTable[0], 1u);
    EXPECT_EQ(group->frameCount, 1u);
    // Without a 'bmap' entry, the single default frame record still carries 30 in its third and
    // fourth fields.
    EXPECT_EQ(group->frameRecords[0][2], 30u);
    EXPECT_EQ(group->frameRecords[0][3], 30u);
    EXPECT_EQ(group->defaultFrame, 0u);
    EXPECT_TRUE(group->getAnimations(3).empty());
    EXPECT_EQ(f.gfx.getGroup(graphicsIdOfType(7)), nullptr);
    EXPECT_EQ(f.gfx.getGroup(graphicsIdOfType(2)), nullptr);
}

TEST(GfxMgr, clear_deletes_every_group_and_gives_the_arena_back)
{
    GfxGroupArchive f;
    f.addFootprint(0, "fbhnen", 2, 2);
    f.addFootprint(4, "house", 3, 3);
    ASSERT_NE(readOnlyArena.begin, nullptr);
    // Releases every group and the arena, so appends fail until a new arena is created.
    f.gfx.clear();
    EXPECT_EQ(f.gfx.getGroupCount(), 0u);
    EXPECT_EQ(f.gfx.getGroup(0), nullptr);
    EXPECT_EQ(readOnlyArena.begin, nullptr);
    EXPECT_EQ(appendToReadOnlyArena(1), nullptr);
}

TEST(GfxMgrDeathTest, a_group_stored_over_another_replaces_it_and_leaves_nothing_behind)
{
    // The threadsafe style re-runs the binary for the child, so the child's memory report on
    // stderr can be matched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit codes 2 to 4 name the failing step. The inner scope destroys the fixture before
    // _memory_shutdown reports leftover blocks, and stderr is flushed because _Exit skips that.
    EXPECT_EXIT(
        {
            {
                GfxGroupArchive f;
                f.archive.put(IMAG_TAG, "old0000", pictureEntry(1, 1, {0xF00F}));
                f.addFootprint(2, "old", 2, 2);
                GfxMgr::Gfx* frame = f.gfx.getGfx(graphicsIdOfType(2) | 1);
                if (!frame)
                    std::_Exit(2);
                ++frame->useCount;
                f.gfx.releaseGfx(frame);
                if (f.gfx.releasedFrameCount() != 1)
                    std::_Exit(3);
                f.addFootprint(2, "new", 3, 3);
                // The old group's frames leave the released list with it.
                if (f.gfx.releasedFrameCount() != 0 || f.gfx.getGroup(graphicsIdOfType(2))->footprintWidth() != 3)
                    std::_Exit(4);
            }
            _memory_shutdown();
            std::fflush(stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "Total: 0 blocks with 0 bytes");
}

TEST(ReadOnlyArenaDeathTest, a_write_after_sealing_faults)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    createReadOnlyArena();
    uint32_t* words = appendToReadOnlyArena(4);
    ASSERT_NE(words, nullptr);
    words[0] = 0x46;
    sealReadOnlyArena();
    // Sealing ends appends, but the words already written stay readable.
    EXPECT_EQ(appendToReadOnlyArena(1), nullptr);
    EXPECT_EQ(words[0], 0x46u);
    // The volatile store must really be performed, so it reaches the sealed memory and faults.
    EXPECT_DEATH(*static_cast<volatile uint32_t*>(words) = 1, "");
    releaseReadOnlyArena();
}

TEST(ReadOnlyArena, appends_stop_at_the_end)
{
    createReadOnlyArena();
    // Sizes are in 32-bit words. One word more than READ_ONLY_ARENA_SIZE holds is refused and
    // takes nothing, so the whole arena still fits in the next call.
    EXPECT_EQ(appendToReadOnlyArena(READ_ONLY_ARENA_SIZE / 4 + 1), nullptr);
    uint32_t* all = appendToReadOnlyArena(READ_ONLY_ARENA_SIZE / 4);
    ASSERT_NE(all, nullptr);
    all[READ_ONLY_ARENA_SIZE / 4 - 1] = 7;
    EXPECT_EQ(appendToReadOnlyArena(1), nullptr);
    releaseReadOnlyArena();
}

} // namespace
