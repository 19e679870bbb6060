/*
 * Tests how GfxMgr reads animation programs out of a group archive, and how stepAnimationProgram
 * runs them. A program is a pool of 32-bit words, each with a command letter in its low byte and
 * operands above it, plus lists of entry offsets into the pool. The parameterized cases compare
 * the whole gfx log and the default frame for each layout. Other tests cover damaged or oversized
 * data, a sealed or released read-only arena, and stepping through registers directly.
 */
#include "fixtures/GfxGroupEntries.h"
#include "game/core/LevelOfDetail.h"
#include "game/gfx/AnimationProgram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Marks a list entry that has no program; getAnimations reads it back as -1.
constexpr uint32_t NONE = ANIMATION_NO_PROGRAM;
constexpr uint32_t H = ANIMATION_HALT;
// For example, F(5) is 'F' | 0x500; the frame takes the bits from 8 up.
uint32_t F(uint32_t frame) { return 'F' | frame << 8; }
uint32_t S(uint32_t n) { return 'S' | n << 8; }
// Sets counter k to v; A(0, 3) makes the loop below run three rounds.
uint32_t A(uint32_t k, uint32_t v) { return 'A' | k << 8 | v << 16; }
// The two offsets are stored as signed bytes, so -2 becomes 0xFE. The cases fit a jump relative to
// the next word: j0 once the decremented counter reaches zero, j1 otherwise. For example, C(0, 0,
// -2) at index 2 goes back to index 1 while rounds remain.
uint32_t C(uint32_t k, int j0, int j1) { return 'C' | k << 8 | uint32_t(uint8_t(j0)) << 16 | uint32_t(uint8_t(j1)) << 24; }

// lists holds offsets into pool, one vector per list. The default frame is taken from the list at
// the current level of detail.
struct ProgramCase {
    const char* what;
    std::vector<std::vector<uint32_t>> lists;
    std::vector<uint32_t> pool;
    // This is the frame the first entry of list 3 sets before its first sleep; it is 0 when there
    // is none.
    uint32_t defaultFrame;
    std::string log;  // the whole log of reading the group
};

class Programs : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Programs, validate_and_find_the_default_frame_within_the_pool)
{
    const ProgramCase& c = GetParam();
    // The expected default frames assume list 3 is the active one.
    ASSERT_EQ(getLevelOfDetail(), 3);
    GfxGroupArchive f;
    // The group is added as type 2, so it is looked up through graphicsIdOfType(2).
    f.archive.put(ANIM_TAG, "grp", animationEntry(c.lists, c.pool));
    EXPECT_EQ(gfxLogOf([&] { f.gfx.addGroupFromCache("grp", 2); }), c.log);
    const GfxMgr::GfxGroup* g = f.gfx.getGroup(graphicsIdOfType(2));
    EXPECT_EQ(g->defaultFrame, c.defaultFrame);
    EXPECT_EQ(g->getPool().size(), c.pool.size());
}

// The entry is named as its position in the list, a dot, then the list number, so 1.2 is the
// second entry of list 2. at is the pool index of the bad word, and the word is logged as eight
// hex digits, such as 00000148.
std::string invalidCommand(const char* entry, int at, const char* word)
{
    return "4000 .gfxmgr: In group grp animation " + std::string(entry) + ": Invalid command at " + std::to_string(at) + ".\n"
           + "4000 .gfxmgr: Value " + word + "\n";
}
std::string invalidAnimation(const char* entry) { return "4000 .gfxmgr: Invalid animation in group grp: " + std::string(entry) + ".\n"; }

INSTANTIATE_TEST_SUITE_P(
    GfxMgr, Programs,
    ::testing::Values(
        ProgramCase{"first_frame_before_the_first_sleep", {{0}, {}, {}, {0}}, {F(5), S(1), F(6), H}, 5, ""},
        ProgramCase{"no_default_without_a_list_at_the_level", {{0}}, {F(5), S(1), F(6), H}, 0, ""},
        ProgramCase{"counted_loop_is_valid", {{0}, {}, {}, {0}}, {A(0, 3), F(2), C(0, 0, -2), H}, 2, ""},
        ProgramCase{"h_with_operands_is_invalid", {{0}, {}, {}, {0}}, {F(3), 0x148, F(4), S(1), H}, 4,
                    invalidCommand("0.0", 1, "00000148") + invalidAnimation("0.0") + invalidCommand("0.3", 1, "00000148") + invalidAnimation("0.3")},
        ProgramCase{"no_program_is_neither_checked_nor_run", {{NONE}, {}, {}, {1}}, {0x99, F(7), H}, 0, ""},
        ProgramCase{"empty_animation_zero", {{}, {}, {}, {0}}, {F(7), H}, 0, ""},
        ProgramCase{"entry_past_the_pool", {{9}, {}, {}, {0}}, {F(7), H}, 0, invalidAnimation("0.0")},
        ProgramCase{"end_of_pool_without_halt", {{0}, {}, {}, {0}}, {F(7), F(8)}, 8, invalidAnimation("0.0") + invalidAnimation("0.3")},
        ProgramCase{"jump_out_of_the_pool", {{0}, {}, {}, {0}}, {A(1, 1), C(1, 100, 0), F(9), H}, 0, ""},
        ProgramCase{"re_armed_loop_stops_at_the_cap", {{0}, {}, {}, {0}}, {A(0, 2), F(4), C(0, -3, -3)}, 4,
                    invalidAnimation("0.0") + invalidAnimation("0.3")},
        ProgramCase{"later_lists_are_checked_with_their_indexes", {{0}, {}, {1, 0}, {0}}, {F(1), 0x5A, H}, 1,
                    invalidCommand("0.0", 1, "0000005a") + invalidAnimation("0.0") + invalidCommand("0.2", 1, "0000005a")
                        + invalidAnimation("0.2") + invalidCommand("1.2", 1, "0000005a") + invalidAnimation("1.2")
                        + invalidCommand("0.3", 1, "0000005a") + invalidAnimation("0.3")}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(GfxMgr, six_animations_keep_four_lists_and_still_find_the_pool)
{
    GfxGroupArchive f;
    // Six lists are given, but only four are kept. The pool must still be found after the lists
    // that are dropped.
    f.archive.put(ANIM_TAG, "grp", animationEntry({{0}, {1, 0}, {}, {NONE, 0}, {5, 5, 5}, {6}}, {F(1), H}));
    f.gfx.addGroupFromCache("grp", 0);
    const GfxMgr::GfxGroup* g = f.gfx.getGroup(0);
    EXPECT_THAT(g->getAnimations(1), ElementsAre(1, 0));
    EXPECT_TRUE(g->getAnimations(2).empty());
    // The NONE entry reads back as -1.
    EXPECT_THAT(g->getAnimations(3), ElementsAre(-1, 0));
    EXPECT_TRUE(g->getAnimations(4).empty());
    EXPECT_THAT(g->getPool(), ElementsAre(F(1), H));
    EXPECT_EQ(g->defaultFrame, 0u) << "level 3's first entry is no program";
}

TEST(GfxMgr, damaged_counts_and_a_full_arena_leave_no_animations_and_take_no_room)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> entry;
        const char* log;
    };
    std::vector<uint8_t> cutPool = animationEntry({{0}}, {F(1), H});
    // Dropping the last two bytes leaves the final pool word incomplete.
    cutPool.erase(cutPool.end() - 2, cutPool.end());
    ByteWriter hugeList;
    // One list whose length is far beyond the data.
    hugeList.u32(1).u32(0x40000001).u32(0);
    // Announces every animation there could be; the data ends after one.
    ByteWriter hugeCount;
    hugeCount.u32(0xFFFFFFFF).u32(1).u32(0);
    const Case cases[] = {
        {"pool_cut_short", cutPool, "4000 .gfxmgr: Damaged animations in group grp.\n"},
        {"list_past_the_end", hugeList.bytes, "4000 .gfxmgr: Damaged animations in group grp.\n"},
        {"count_past_the_end", hugeCount.bytes, "4000 .gfxmgr: Damaged animations in group grp.\n"},
        {"no_room", animationEntry({{0}}, std::vector<uint32_t>(READ_ONLY_ARENA_SIZE / 4, H)),
         "4000 .gfxmgr: No room for the animations of group grp.\n"},
    };
    // Each case needs a fresh archive and group, so nothing from an earlier case remains.
    for (const Case& c : cases) {
        GfxGroupArchive f;
        f.archive.put(ANIM_TAG, "grp", c.entry);
        const uint8_t* before = readOnlyArena.next;
        EXPECT_EQ(gfxLogOf([&] { f.gfx.addGroupFromCache("grp", 0); }), c.log) << c.what;
        // A rejected entry must not move the arena pointer, so it takes no room.
        EXPECT_EQ(readOnlyArena.next, before) << c.what;
        EXPECT_TRUE(f.gfx.getGroup(0)->getAnimations(0).empty()) << c.what;
        EXPECT_TRUE(f.gfx.getGroup(0)->getPool().empty()) << c.what;
    }
}

TEST(GfxMgr, a_sealed_or_missing_arena_takes_no_animations)
{
    GfxGroupArchive f;
    f.archive.put(ANIM_TAG, "grp", animationEntry({{0}, {}, {}, {0}}, {F(2), H}));
    // While sealed the arena takes nothing; after the release the second add fails the same way.
    sealReadOnlyArena();
    EXPECT_EQ(gfxLogOf([&] {
                  f.gfx.addGroupFromCache("grp", 0);
                  releaseReadOnlyArena();
                  f.gfx.addGroupFromCache("grp", 1);
              }),
              "4000 .gfxmgr: No room for the animations of group grp.\n"
                                                      "4000 .gfxmgr: No room for the animations of group grp.\n");
    // Without a pool the default frame stays 0, not the 2 that F(2) would give.
    EXPECT_EQ(f.gfx.getGroup(0)->defaultFrame, 0u);
    EXPECT_TRUE(f.gfx.getGroup(graphicsIdOfType(1))->getPool().empty());
}

TEST(AnimationProgram, a_counted_loop_sleeps_once_per_round_then_halts)
{
    // Three rounds of S(2), then F(6) and S(0), then a halt at index 5.
    const uint32_t pool[] = {A(0, 3), S(2), C(0, 0, -2), F(6), S(0), H};
    AnimationRegisters r;
    std::vector<uint32_t> waits;
    AnimationStop stop;
    // Each call resumes from r.position and returns at the next stop.
    while ((stop = stepAnimationProgram(pool, 6, r)) == AnimationStop::Sleep)
        waits.push_back(r.wait);
    EXPECT_EQ(stop, AnimationStop::Halt);
    // S(2) leaves wait 1 and S(0) wraps to 255.
    EXPECT_THAT(waits, ElementsAre(1, 1, 1, 255));
    EXPECT_EQ(r.frame, 6u);
    EXPECT_EQ(r.position, 5u);
}

TEST(AnimationProgram, values_period_and_the_bounds_of_a_run)
{
    // E sets value 1 to 0x7F, P sets the period, and F keeps a 24-bit frame. C(3, -7, 0) at index
    // 5 jumps to 6 - 7 = -1, before the pool.
    const uint32_t pool[] = {'E' | 1 << 8 | 0x7F << 16, 'P' | 0x1234 << 8, F(0xABCDEF), C(2, 0, 0), A(3, 1), C(3, -7, 0)};
    AnimationRegisters r;
    EXPECT_EQ(stepAnimationProgram(pool, 6, r), AnimationStop::OutOfPool) << "a jump before the pool's start";
    EXPECT_EQ(r.values[1], 0x7F);
    EXPECT_EQ(r.period, 0x1234);
    EXPECT_EQ(r.frame, 0xABCDEFu);
    // Counter 2 starts at 0, and decrementing it gives 0xFF.
    EXPECT_EQ(r.counters[2], 0xFF) << "8-bit counters wrap";

    AnimationRegisters at;
    at.position = 6;
    // A position at the end of the pool, or a null pool, stops at once.
    EXPECT_EQ(stepAnimationProgram(pool, 6, at), AnimationStop::OutOfPool);
    EXPECT_EQ(stepAnimationProgram(nullptr, 0, at), AnimationStop::OutOfPool);

    const uint32_t spin[] = {F(1), C(0, -2, -2)};
    AnimationRegisters loop;
    // The jump always returns to F(1), so the run ends at the cap instead of spinning forever.
    EXPECT_EQ(stepAnimationProgram(spin, 2, loop), AnimationStop::Cap);
}

} // namespace
