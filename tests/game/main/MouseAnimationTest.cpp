/*
 * Runs the mouse-cursor animation interpreter on programs packed by hand into an archive entry,
 * then checks the shared mouseAnimationState and mouseAnimationData it leaves. entryBytes lays out
 * the entry and load stores it as "rscursor" and passes it to loadMouseAnimation.
 * startMouseAnimation and updateMouseAnimation then run the program one step at a time. The
 * fixture resets the animation before each test and frees it after, so a test that loads several
 * programs resets and frees between them itself. The last test adds a recording driver and
 * surfaces to see which cursor frames reach the screen.
 */
#include "game/ui/MouseAnimation.h"

#include "fixtures/MemoryArchive.h"
#include "fixtures/RecordingDriver.h"
#include "functional/render/DataCache.h"
#include "game/main/DisplayDevice.h"
#include "game/main/MouseCursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t ANIM = makeArchiveTag('a', 'n', 'i', 'm');

// The command character goes in the low byte and the operands in the bytes above it, so op('F', 5)
// is 0x546.
uint32_t op(char command, uint32_t operands = 0) { return uint32_t(uint8_t(command)) | (operands << 8); }
uint32_t counterOp(char command, uint32_t counter, uint8_t v, uint8_t b = 0)
{
    // Byte 0 holds the command, byte 1 the counter number, byte 2 v and byte 3 b, so
    // counterOp('A', 3, 9) is 0x00090341.
    return uint32_t(uint8_t(command)) | (counter << 8) | (uint32_t(v) << 16) | (uint32_t(b) << 24);
}

// The entry layout: table count, n, n offsets, three skipped tables, m, m words.
std::vector<uint8_t> entryBytes(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& program)
{
    std::vector<uint32_t> words = {4, uint32_t(offsets.size())};
    words.insert(words.end(), offsets.begin(), offsets.end());
    // Each of the three skipped tables takes a count word plus one word per animation, so one
    // animation adds six zero words.
    words.insert(words.end(), 3 * (1 + offsets.size()), 0);
    words.push_back(uint32_t(program.size()));
    words.insert(words.end(), program.begin(), program.end());
    // Words go out little-endian. With one offset and a two-word program the entry is twelve
    // words, and the word count sits at word 9 (byte 36), which the damaged-entry test relies on.
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uint8_t(words[i] >> (8 * b));
    return bytes;
}

struct MouseAnimationFixture : ::testing::Test {
    MemoryArchive archive;

    bool load(const std::vector<uint8_t>& bytes)
    {
        // The entry is released whether or not the load succeeds, so later starts and updates run
        // only on what loadMouseAnimation took from it.
        archive.put(ANIM, "rscursor", bytes);
        ArchiveEntry* entry = nullptr;
        EXPECT_TRUE(archive.openEntry(ANIM, "rscursor", &entry));
        bool ok = loadMouseAnimation(entry);
        entry->release();
        return ok;
    }
    // Starts animation 0 at time 0 and records the frame after each step.
    std::vector<uint32_t> framesOver(int steps)
    {
        startMouseAnimation(0);
        // Zeroing stepTime makes the update times absolute: call i runs at i*0.2 - 0.1 seconds
        // (0.1, 0.3, 0.5 ...), 0.1 past a step boundary, so each call is expected to take exactly
        // one step.
        mouseAnimationState.stepTime = 0;
        std::vector<uint32_t> frames{mouseAnimationState.frame};
        for (int i = 1; i <= steps; ++i) {
            updateMouseAnimation(i * 0.2 - 0.1);
            frames.push_back(mouseAnimationState.frame);
        }
        return frames;
    }
    void SetUp() override
    {
        resetMouseAnimation();
        // With no staging surface, updates convert no cursor picture unless a test sets one up, as
        // the last test does.
        cursorStagingSurface = nullptr;
    }
    void TearDown() override { freeMouseAnimation(); }
};

} // namespace

using MouseAnimation = MouseAnimationFixture;

TEST_F(MouseAnimation, each_command_does_its_one_job)
{
    // The '?' word is an unknown command. The start runs up to the sleep, so position 6 lands on
    // the H past it, and S 1 leaves sleep at 0.
    ASSERT_TRUE(load(entryBytes({0}, {counterOp('A', 3, 9), op('E', 1 | (7 << 8)), op('P', 0x1234), op('F', 0x1B),
                                      op('?'), op('S', 1), op('H')})));
    startMouseAnimation(0);
    EXPECT_EQ(mouseAnimationState.counters[3], 9);
    EXPECT_EQ(mouseAnimationState.events[1], 7);
    EXPECT_EQ(mouseAnimationState.rate, 0x1234);
    EXPECT_EQ(mouseAnimationState.frame, 0x1Bu);
    EXPECT_EQ(mouseAnimationState.sleep, 0);
    EXPECT_EQ(mouseAnimationState.position, 6);
    EXPECT_EQ(getMouseAnimation(), 0);
    // One step taken 0.1 s past stepTime reaches the H.
    updateMouseAnimation(mouseAnimationState.stepTime + 0.1);
    EXPECT_EQ(mouseAnimationState.position, -1);  // halted
    EXPECT_EQ(mouseAnimationState.frame, 0x1Bu);  // the frame stays
    EXPECT_EQ(mouseAnimationState.rate, 5);       // the update always steps five times a second
}

TEST_F(MouseAnimation, programs_run_loops_sleeps_and_halts)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> program;
        int steps;
        std::vector<uint32_t> frames;
    };
    // In the first case the C at word 5 goes back to F 5 while counter 1, set to 2, has not run
    // out, so the loop plays twice and halts on H. 0x70 and 0x90 taken as signed bytes are +112
    // and -112, landing past the end and before the start. The counted loops go round 3 times and,
    // nested, about 200 × 250 = 50,000 times within the start, far more words than the program
    // holds, yet the endless loop is still cut.
    const Case cases[] = {
        {"loop of two frames twice, then halt",
         {counterOp('A', 1, 2), op('F', 5), op('S', 1), op('F', 6), op('S', 1), counterOp('C', 1, 0, uint8_t(-5)), op('H')},
         5,
         {5, 6, 5, 6, 6, 6}},
        {"sleep 3 shows the frame for three steps", {op('F', 1), op('S', 3), op('F', 2), op('H')}, 4, {1, 1, 1, 2, 2}},
        {"jump out of range halts", {op('F', 3), op('S', 1), counterOp('C', 0, 0x70, 0x70), op('F', 9), op('H')}, 2, {3, 3, 3}},
        {"jump before the start halts", {op('F', 4), op('S', 1), counterOp('C', 0, 0x90, 0x90), op('F', 9)}, 2, {4, 4, 4}},
        {"no stop command halts at the program's end", {op('F', 7), op('F', 8)}, 2, {8, 8, 8}},
        {"endless jump loop is cut", {op('F', 2), counterOp('C', 0, uint8_t(-2), uint8_t(-2))}, 1, {2, 2}},
        {"counted loop runs more words than the program holds",
         {counterOp('A', 0, 3), counterOp('C', 0, 0, uint8_t(-1)), op('F', 7), op('H')}, 1, {7, 7}},
        {"nested counted loops run to their end",
         {counterOp('A', 1, 200), counterOp('A', 2, 250), counterOp('C', 2, 0, uint8_t(-1)),
          counterOp('C', 1, 0, uint8_t(-3)), op('F', 9), op('H')},
         1,
         {9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case resets and frees itself because the fixture's SetUp and TearDown run only
        // once, around the whole loop.
        resetMouseAnimation();
        ASSERT_TRUE(load(entryBytes({0}, c.program)));
        EXPECT_EQ(framesOver(c.steps), c.frames);
        freeMouseAnimation();
    }
}

TEST_F(MouseAnimation, sleep_zero_waits_256_steps_and_a_long_pause_catches_up)
{
    ASSERT_TRUE(load(entryBytes({0}, {op('F', 1), op('S', 0), op('F', 2), op('S', 0), op('H')})));
    startMouseAnimation(0);
    mouseAnimationState.stepTime = 0;
    // With stepTime at 0, 50.9 s covers 255 steps and frame 1 still shows; 51.1 s is the 256th
    // step, where the wait of S 0 ends and F 2 shows.
    updateMouseAnimation(255 * 0.2 - 0.1);
    EXPECT_EQ(mouseAnimationState.frame, 1u);
    updateMouseAnimation(255 * 0.2 + 0.1);
    EXPECT_EQ(mouseAnimationState.frame, 2u);
    // Two seconds later: ten steps at once.
    double before = mouseAnimationState.stepTime;
    // 1.99 s later ten steps run in one call, stepTime moves by exactly ten 0.2 s steps, and sleep
    // falls from the 255 that S 0 left to 245.
    updateMouseAnimation(before + 2.0 - 0.01);
    EXPECT_NEAR(mouseAnimationState.stepTime - before, 2.0, 1e-9);
    EXPECT_EQ(mouseAnimationState.sleep, 256 - 1 - 10);
}

TEST_F(MouseAnimation, starting_the_running_animation_again_restarts_nothing)
{
    ASSERT_TRUE(load(entryBytes({0, 2}, {op('F', 1), op('H'), op('F', 3), op('S', 2), op('F', 4), op('H')})));
    // Animation 1 starts at word 2 (F 3, S 2). The frame is then overwritten by hand, so a restart
    // would show by setting it back to 3.
    startMouseAnimation(1);
    mouseAnimationState.frame = 99;
    startMouseAnimation(1);
    EXPECT_EQ(mouseAnimationState.frame, 99u);
    startMouseAnimation(0);
    EXPECT_EQ(mouseAnimationState.frame, 1u);
}

TEST_F(MouseAnimation, invalid_numbers_and_offsets_are_refused_and_the_running_one_goes_on)
{
    ASSERT_TRUE(load(entryBytes({0, 50}, {op('F', 1), op('S', 2), op('H')})));
    startMouseAnimation(0);
    // Position 2 is the H after the S 2 of animation 0, so an unchanged position shows a refused
    // start touched nothing; 2 equals the animation count and is the first number past the end.
    for (int32_t bad : {-1, 2, 1}) {  // 1 has an offset outside the program
        startMouseAnimation(bad);
        EXPECT_EQ(getMouseAnimation(), 0) << bad;
        EXPECT_EQ(mouseAnimationState.position, 2) << bad;
    }
}

TEST_F(MouseAnimation, damaged_entries_are_refused_and_leave_no_animation)
{
    std::vector<uint8_t> good = entryBytes({0}, {op('F', 1), op('H')});
    // shortProgram keeps its word count of 2 but holds only one program word.
    std::vector<uint8_t> shortProgram(good.begin(), good.end() - 4);
    std::vector<uint8_t> hugeCount = good;
    // Word 1, the animation count, becomes 0x7FFFFFFF.
    hugeCount[4] = 0xFF, hugeCount[5] = 0xFF, hugeCount[6] = 0xFF, hugeCount[7] = 0x7F;
    std::vector<uint8_t> hugeWords = good;
    // Setting bytes 36 and 39 over the count of 2 makes it read 0xFF0000FF.
    hugeWords[4 * 9] = 0xFF, hugeWords[4 * 9 + 3] = 0xFF;  // the word count
    const std::vector<uint8_t>* entries[] = {&shortProgram, &hugeCount, &hugeWords};
    for (const std::vector<uint8_t>* bytes : entries) {
        EXPECT_FALSE(load(*bytes));
        // Nothing of a refused load stays: no count, no program, and starting animation 0 leaves
        // none running.
        EXPECT_EQ(mouseAnimationData.animationCount, 0u);
        EXPECT_EQ(mouseAnimationData.program, nullptr);
        startMouseAnimation(0);
        EXPECT_EQ(getMouseAnimation(), -1);
    }
    EXPECT_TRUE(load(good));
    EXPECT_EQ(mouseAnimationData.wordCount, 2u);
}

TEST_F(MouseAnimation, update_without_a_staging_surface_still_steps)
{
    ASSERT_TRUE(load(entryBytes({0}, {op('F', 1), op('S', 1), op('F', 2), op('H')})));
    startMouseAnimation(0);
    // Resetting lastCursorFrame to -1 shows whether any frame gets converted; without a staging
    // surface the step changes the frame but converts nothing.
    lastCursorFrame = -1;
    updateMouseAnimation(mouseAnimationState.stepTime + 0.1);
    EXPECT_EQ(mouseAnimationState.frame, 2u);
    EXPECT_EQ(lastCursorFrame, -1);
}

TEST_F(MouseAnimation, a_damaged_cursor_frame_draws_nothing)
{
    constexpr uint32_t IMAG = makeArchiveTag('i', 'm', 'a', 'g');
    // The picture has a 20-byte header (width, height, three 32-bit words and two 16-bit words),
    // then one 16-bit pixel per point.
    auto picture = [](uint16_t width, uint16_t height, std::vector<uint16_t> pixels) {
        ByteWriter w;
        w.u16(width).u16(height).u32(0).u32(0).u32(0).u16(0).u16(0);
        for (uint16_t p : pixels)
            w.u16(p);
        return w.bytes;
    };
    archive.put(IMAG, "rscursor0000", picture(1, 1, {0xF00F}));
    archive.put(IMAG, "rscursor0001", {1, 0, 1});  // header cut short
    // A 0×0 picture is the second damaged frame.
    archive.put(IMAG, "rscursor0002", picture(0, 0, {}));
    theDataCache().setArchive(&archive);
    RecordingDriver driver;
    RecordingSurface shown(64, 64, SURFACE_CURSOR);
    RecordingSurface staging(64, 64, SURFACE_STAGING);
    theRenderDriver = &driver;
    cursorSurface = &shown;
    cursorStagingSurface = &staging;

    // Frames 1, 2 and 3 name the three pictures, one step apart.
    ASSERT_TRUE(load(entryBytes({0}, {op('F', 1), op('S', 1), op('F', 2), op('S', 1), op('F', 3), op('H')})));
    std::vector<size_t> copiesAfterEachStep;
    std::vector<uint16_t> shownCorner;
    startMouseAnimation(0);
    // Resetting lastCursorFrame makes the first update convert frame 1 even though it takes no
    // step.
    lastCursorFrame = -1;
    for (int step = 0; step < 3; ++step) {
        // The first update, at stepTime - 0.1, only converts frame 1; the next two take one step
        // each, to frames 2 and 3, whose pictures are damaged.
        updateMouseAnimation(mouseAnimationState.stepTime + (step ? 0.1 : -0.1));
        copiesAfterEachStep.push_back(driver.copies.size());
        shownCorner.push_back(shown.pixels[0]);
        EXPECT_EQ(lastCursorFrame, step + 1) << "a frame is converted once, damaged or not";
    }
    // Only the picture of frame 1 reached the driver as a copy, so the count stays at 1 while
    // frames 2 and 3 are converted.
    EXPECT_EQ(copiesAfterEachStep, (std::vector<size_t>{1, 1, 1}));
    EXPECT_EQ(shownCorner, (std::vector<uint16_t>{0xF00F, 0xF00F, 0xF00F})) << "the last good frame stays";
    EXPECT_EQ(staging.pixels[0], 0xF00F) << "nothing cleared the staging picture either";

    // The globals and the data cache are cleared so later tests see no driver, surfaces or
    // archive.
    theRenderDriver = nullptr;
    cursorSurface = nullptr;
    cursorStagingSurface = nullptr;
    theDataCache().clear();
    theDataCache().setArchive(nullptr);
}
