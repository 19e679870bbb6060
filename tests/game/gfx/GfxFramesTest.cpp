/*
 * Checks how the graphics manager turns a graphics id into a frame. The group bits pick a group
 * added from the cache, the low bits pick a picture, and a second number in higher bits composes
 * two pictures on one canvas. The fixture adds the "hut" group in SetUp and puts pictures into the
 * in-memory archive before each request. It also drives the manager's clock through a member it
 * can move forward. Frames are cached per group, released frames linger for GFX_RELEASED_FRAME_MS,
 * and a later getGfx sweeps the expired ones. Missing pictures and oversized canvases log and
 * cache nothing.
 */
#include "fixtures/GfxGroupEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

struct Frames : ::testing::Test {
    static constexpr uint16_t A = 0xF00A;
    static constexpr uint16_t B = 0xF0B0;

    void SetUp() override
    {
        // The manager's clock reads the member now through this lambda, so a test ages released
        // frames just by adding to now.
        f.gfx.tickSource = [this] { return now; };
        f.gfx.addGroupFromCache("hut", 3);
    }
    // The frame number goes in the low bits and the second picture's number from bit 11 up. Frame
    // n names picture n-1 in hex, so id(2) asks for hut0001 and id(1, 2) composes hut0000 with
    // hut0001.
    uint32_t id(uint32_t first, uint32_t second = 0) const { return graphicsIdOfType(3) | second << 11 | first; }
    void picture(const char* name, uint16_t width, uint16_t height, uint16_t colour, int16_t x = 0, int16_t y = 0)
    {
        // Every pixel gets the same colour; the size_t cast keeps width times height from being
        // computed in int.
        f.archive.put(IMAG_TAG, name, pictureEntry(width, height, std::vector<uint16_t>(size_t(width) * height, colour), x, y));
    }
    static std::vector<uint16_t> pixelsOf(const GfxMgr::Gfx* frame)
    {
        return std::vector<uint16_t>(frame->pixels, frame->pixels + size_t(frame->width) * frame->height);
    }

    uint32_t now = 100000;
    GfxGroupArchive f;
};

TEST_F(Frames, no_frame_for_id_zero_or_a_group_past_the_table)
{
    picture("hut0000", 1, 1, A);
    EXPECT_EQ(f.gfx.getGfx(0), nullptr);
    EXPECT_EQ(f.gfx.getGfx(graphicsIdOfType(4) | 1), nullptr);
    EXPECT_EQ(f.gfx.getGfx(graphicsIdOfType(1) | 1), nullptr) << "an empty slot below the last group";
    EXPECT_NE(f.gfx.getGfx(id(1)), nullptr);
}

TEST_F(Frames, one_id_asked_twice_is_one_frame_sharing_the_cached_pixels)
{
    picture("hut0001", 2, 1, A, 5, -3);
    // Loading the picture first gives the reference count before the frame takes its own
    // reference.
    ImageDataCacheNode* image = f.cache.loadImage("hut0001");
    ASSERT_NE(image, nullptr);
    const int32_t references = image->referenceCount;
    GfxMgr::Gfx* frame = f.gfx.getGfx(id(2));
    ASSERT_NE(frame, nullptr);
    // There are two requests, yet the count below rises by one, because the second request returns
    // the cached frame.
    EXPECT_EQ(f.gfx.getGfx(id(2)), frame);
    EXPECT_EQ(frame->pixels, image->surface.pixels);
    EXPECT_EQ(image->referenceCount, references + 1);
    EXPECT_EQ(frame->offsetX, 5);
    EXPECT_EQ(frame->offsetY, -3);
    // The frame itself reports format 0, while its group reports the composed format.
    EXPECT_EQ(frame->pixelFormat, 0u);
    EXPECT_EQ(f.gfx.getGroup(id(2))->pixelFormat, GFX_COMPOSED_PIXEL_FORMAT);
    EXPECT_EQ(f.gfx.getGroup(id(2))->lastFrameWidth, 2);
}

TEST_F(Frames, a_released_frame_stays_five_seconds_then_the_next_request_sweeps_it)
{
    picture("hut0000", 1, 1, A);
    picture("hut0001", 1, 1, B);
    GfxMgr::Gfx* frame = f.gfx.getGfx(id(1));
    // Plays a caller holding the frame, so releaseGfx has a use to give back.
    ++frame->useCount;
    f.gfx.releaseGfx(frame);
    // Exactly at the limit the frame is still within its time, and the next request takes it back
    // off the released list.
    now += GFX_RELEASED_FRAME_MS;
    EXPECT_EQ(f.gfx.getGfx(id(1)), frame) << "within 5,000 ms it is taken back";
    EXPECT_EQ(f.gfx.releasedFrameCount(), 0u);
    ++frame->useCount;
    f.gfx.releaseGfx(frame);
    // One millisecond past the limit, so the sweep in the next request deletes it.
    now += GFX_RELEASED_FRAME_MS + 1;
    f.gfx.getGfx(id(2));  // any request sweeps
    EXPECT_EQ(f.gfx.releasedFrameCount(), 0u);
    EXPECT_EQ(f.gfx.getGroup(id(1))->frames.count(id(1)), 0u);
    GfxMgr::Gfx* again = f.gfx.getGfx(id(1));
    ASSERT_NE(again, nullptr);
    // The sweep erased id(1), so the new request adds a fresh entry beside the one for id(2).
    EXPECT_EQ(f.gfx.getGroup(id(1))->frames.size(), 2u);
}

TEST_F(Frames, the_sweep_erases_a_frame_from_its_own_group_after_the_slot_was_reused)
{
    picture("hut0000", 1, 1, A);
    picture("barn0000", 1, 1, B);
    GfxMgr::Gfx* frame = f.gfx.getGfx(id(1));
    ++frame->useCount;
    f.gfx.releaseGfx(frame);
    // A second group is added after the release. The sweep it triggers must still find the hut
    // group that owns the released frame.
    f.gfx.addGroupFromCache("barn", 4);
    GfxMgr::Gfx* other = f.gfx.getGfx(graphicsIdOfType(4) | 1);
    ASSERT_NE(other, nullptr);
    now += GFX_RELEASED_FRAME_MS + 1;
    f.gfx.getGfx(graphicsIdOfType(4) | 1);
    EXPECT_TRUE(f.gfx.getGroup(id(1))->frames.empty());
    EXPECT_EQ(f.gfx.getGroup(graphicsIdOfType(4))->frames.size(), 1u);
}

TEST_F(Frames, a_missing_picture_logs_and_caches_nothing)
{
    // Frame 0x1A names picture index 0x19, hence hut0019 in the log.
    EXPECT_EQ(gfxLogOf([&] { EXPECT_EQ(f.gfx.getGfx(id(0x1A)), nullptr); }), "3000 .gfxmgr: Frame not found (hut0019).\n");
    EXPECT_TRUE(f.gfx.getGroup(id(1))->frames.empty());
    // lastFrameWidth is only set by a frame that was actually built.
    EXPECT_EQ(f.gfx.getGroup(id(1))->lastFrameWidth, 0);
    picture("hut0019", 1, 1, A);
    EXPECT_NE(f.gfx.getGfx(id(0x1A)), nullptr) << "a later request tries again";
}

TEST_F(Frames, a_thirteen_character_name_makes_frames_one_to_sixteen_one_picture)
{
    f.gfx.addGroupFromCache("thirteenchars", 5);
    // All sixteen requests expect this single entry, whose name stops after the digits 000 that
    // suffixes 0000 to 000f share. Frame 17's suffix 0010 differs there.
    f.archive.put(IMAG_TAG, "thirteenchars000", pictureEntry(1, 1, {A}));
    for (uint32_t frame : {1u, 9u, 16u}) {
        GfxMgr::Gfx* gfx = f.gfx.getGfx(graphicsIdOfType(5) | frame);
        ASSERT_NE(gfx, nullptr) << frame;
        EXPECT_EQ(gfx->pixels[0], A);
    }
    EXPECT_EQ(gfxLogOf([&] { EXPECT_EQ(f.gfx.getGfx(graphicsIdOfType(5) | 17), nullptr); }),
              "3000 .gfxmgr: Frame not found (thirteenchars0010).\n");
}

TEST_F(Frames, a_composed_frame_spans_both_pictures_at_their_offsets)
{
    picture("hut0000", 2, 2, A, 1, 1);
    picture("hut0001", 2, 1, B, 4, 0);
    // The canvas is the union of both pictures at their offsets: width max(1+2, 4+2) = 6 and
    // height max(1+2, 0+1) = 3. Pixels no picture covers stay 0.
    GfxMgr::Gfx* frame = f.gfx.getGfx(id(1, 2));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 6) << "offset B.x + width B";
    EXPECT_EQ(frame->height, 3);
    EXPECT_EQ(frame->pixelFormat, GFX_COMPOSED_PIXEL_FORMAT);
    EXPECT_EQ(frame->image, nullptr);
    // The offsets are spent placing the pictures, so the composed frame itself carries offset 0.
    EXPECT_EQ(frame->offsetX, 0);
    EXPECT_THAT(pixelsOf(frame), ElementsAre(0, 0, 0, 0, B, B,
                                             0, A, A, 0, 0, 0,
                                             0, A, A, 0, 0, 0));
    EXPECT_EQ(f.gfx.getGroup(id(1))->lastFrameWidth, 6);
}

TEST_F(Frames, negative_offsets_are_clipped_to_the_canvas)
{
    picture("hut0000", 3, 2, A, 0, 0);
    // A 2 by 2 picture at (-1, -1): only its last pixel, 4, lands on the canvas, at (0, 0).
    f.archive.put(IMAG_TAG, "hut0001", pictureEntry(2, 2, {1, 2, 3, 4}, -1, -1));
    GfxMgr::Gfx* frame = f.gfx.getGfx(id(1, 2));
    ASSERT_NE(frame, nullptr);
    // The 4 wins over the A beneath it, so the second picture is drawn after the first. The canvas
    // stays 3 by 2, since -1 + 2 reaches only 1.
    EXPECT_THAT(pixelsOf(frame), ElementsAre(4, A, A, A, A, A));
}

TEST_F(Frames, a_missing_second_picture_leaves_the_first_alone_and_an_oversized_canvas_gives_no_frame)
{
    picture("hut0000", 2, 1, A, 1, 0);
    // Second number 9 names hut0008, which does not exist, so the frame is just hut0000 at offset
    // 1 on a 3 by 1 canvas.
    GfxMgr::Gfx* frame = f.gfx.getGfx(id(1, 9));
    ASSERT_NE(frame, nullptr);
    EXPECT_THAT(pixelsOf(frame), ElementsAre(0, A, A));

    // Offset 4096 would need a canvas of 4097 by 4097, which the manager refuses with a log line
    // naming the canvas.
    picture("hut0002", 1, 1, B, 4096, 4096);
    EXPECT_THAT(gfxLogOf([&] { EXPECT_EQ(f.gfx.getGfx(id(1, 3)), nullptr); }), ::testing::HasSubstr("canvas"));
    // A refused canvas leaves no cache entry behind.
    EXPECT_EQ(f.gfx.getGroup(id(1))->frames.count(id(1, 3)), 0u);
}

} // namespace
