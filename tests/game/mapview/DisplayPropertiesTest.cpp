/*
 * Tests the per-object record cache behind getProperties. A record is made on first use, advanced
 * at most once per frame, and dropped at the end of a frame in which it went unused. While it
 * lives, it holds a use count on its body image. PropertyRig makes a session with group "unit"
 * (index 1) and two objects at cell (20, 20), and it empties the shared cache when destroyed. The
 * altitude tests trace objectAltitude's height rule, and the last test reads road words through
 * loadSegment's 16 x 16 blocks.
 */
#include "game/mapview/DisplayProperties.h"

#include "MapViewFixture.h"
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mapview;

namespace {

// Two objects of player 4 show the same frame, so they share one image.
constexpr ObjectId unitId = 0x40000001;
constexpr ObjectId otherId = 0x40000002;

// A session whose map knows a group "unit" (index 1) with frames 3 and 4.
struct PropertyRig {
    CleanPropertyCache clean;
    GroupSet groups;
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
    GfxMgr::GfxGroup* group = nullptr;
    ObjectEntry object{};
    ObjectEntry other{};

    explicit PropertyRig(const std::vector<uint32_t>& pool = {opFrame(3), opSleep(5), opFrame(4), opHalt()})
    {
        group = groups.addGroup(1, "unit", {0}, pool);
        // Frame 3 has an offset of (1, 2), which the placement test adds to the anchor.
        groups.addFrame("unit", 3, solidPicture(8, 8, 0xF00F, 1, 2));
        groups.addFrame("unit", 4, solidPicture(8, 8, 0xF0F0));
        session->mapStore.setGfxMgr(&groups.gfx);
        for (ObjectEntry* o : {&object, &other}) {
            o->typeId = 1;
            o->x = 20;
            o->y = 20;
            // This is cell (20, 20) in pixels: 64 * (20 - 20) + 16384 and 32 * 40.
            o->setPixels(16384, 1280);
            o->anim[0] = 0;
            o->anim[1] = o->anim[2] = ANIMATION_NUMBER_MASK;
            o->animStart[0] = 10.0;
        }
    }
    // propertyCache outlives the rig, so it is emptied here to keep records out of the next test.
    ~PropertyRig() { erasePropertyCache(); }

    DisplayProperties& props(ObjectId id, ObjectEntry& o, double time)
    {
        return getProperties(id, group, &o, time, session.get());
    }
};

} // namespace

TEST(DisplayProperties, a_new_record_plays_its_program_and_holds_the_body_frame)
{
    PropertyRig rig;
    DisplayProperties& p = rig.props(unitId, rig.object, 10.0);
    // The group index goes above bit 22 and the frame number below it.
    EXPECT_EQ(p.bodyGfxId, (1u << 22) | 3u);
    ASSERT_NE(p.bodyImage, nullptr);
    EXPECT_EQ(p.bodyImage->useCount, 1);
    EXPECT_EQ(p.overlayImage, nullptr);
    ImagePlacement placement;
    ASSERT_TRUE(getImagePlacement(placement, p, 1));
    // Anchor (16384, 1280) plus the frame's offset (1, 2), minus the group's hotspot (0, 0).
    EXPECT_FLOAT_EQ(placement.left, 16385);
    EXPECT_FLOAT_EQ(placement.top, 1282);
    // Right and bottom are the top-left corner plus the 8 x 8 size.
    EXPECT_FLOAT_EQ(placement.right, 16393);
    EXPECT_FLOAT_EQ(placement.bottom, 1290);
    // Index 2 is the overlay, which this record lacks.
    EXPECT_FALSE(getImagePlacement(placement, p, 2));
}

TEST(DisplayProperties, a_second_call_in_one_frame_does_not_advance)
{
    PropertyRig rig;
    rig.props(unitId, rig.object, 10.0);
    rig.session->mapStore.setTerrainAt(Point<int>{20, 20}, 40 << 12);
    rig.object.flags = OBJECT_FLAG_STRUCTURE;
    // A second lookup in the same frame does not advance the record, even at 11.0, well past the
    // 0.5 s sleep.
    DisplayProperties& again = rig.props(unitId, rig.object, 11.0);
    EXPECT_EQ(again.channels[0].frame, 3u);
    // The height in bits 12 and up is 40, and 40 >> 2 = 10.
    EXPECT_EQ(again.altitude, 10);  // the height is brought up to date all the same
    advanceCurrentFrame();
    DisplayProperties& next = rig.props(unitId, rig.object, 11.0);
    EXPECT_EQ(next.channels[0].frame, 4u);
    EXPECT_EQ(next.bodyGfxId, (1u << 22) | 4u);
    ASSERT_NE(next.bodyImage, nullptr);
    EXPECT_EQ(next.bodyImage->id, next.bodyGfxId);
}

TEST(DisplayProperties, a_record_not_used_in_a_frame_is_dropped_at_its_end)
{
    PropertyRig rig;
    rig.props(unitId, rig.object, 10.0);
    GfxMgr::Gfx* image = rig.props(otherId, rig.other, 10.0).bodyImage;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->useCount, 2);
    advanceCurrentFrame();
    // At 10.1 the sleep is still running, so the unit keeps frame 3 and its share of the image.
    rig.props(unitId, rig.object, 10.1);
    EXPECT_EQ(propertyCache.size(), 2u);
    advanceCurrentFrame();
    // The second object went unused for a whole frame, so it is dropped and its use count is
    // returned.
    EXPECT_EQ(propertyCache.size(), 1u);
    EXPECT_TRUE(propertyCache.contains(unitId));
    EXPECT_EQ(image->useCount, 1);
    erasePropertyCacheItem(unitId);
    EXPECT_TRUE(propertyCache.empty());
    EXPECT_EQ(image->useCount, 0);
    // With no users left, the frame is released.
    EXPECT_EQ(rig.groups.gfx.releasedFrameCount(), 1u);
}

TEST(DisplayProperties, the_height_rule_reads_zero_beyond_the_last_row_and_column)
{
    PropertyRig rig;
    MapStore& map = rig.session->mapStore;
    for (int y = 253; y < 256; ++y)
        for (int x = 253; x < 256; ++x)
            map.setTerrainAt(Point<int>{x, y}, 200u << 12);
    struct Case {
        const char* what;
        Point<int> home;
        float fx, fy;  // position within the cell
        uint32_t flags;
        ObjectId id;
        int32_t altitude;
    };
    const Case cases[] = {
        // Between (255, 255) at 200 and three cells off the map at 0.
        {"last cell, halfway", {255, 255}, 0.5f, 0.5f, 0, unitId, int32_t(interpolateHeight(200, 0, 0, 0, 0.5f, 0.5f)) >> 2},
        {"inside", {253, 253}, 0.5f, 0.5f, 0, unitId, 50},
        {"a structure takes its cell's height", {255, 255}, 0.5f, 0.5f, OBJECT_FLAG_STRUCTURE, unitId, 50},
        {"topmost is 0", {255, 255}, 0.5f, 0.5f, OBJECT_FLAG_TOPMOST, unitId, 0},
        {"raised adds 248", {255, 255}, 0.5f, 0.5f, OBJECT_FLAG_STRUCTURE | OBJECT_FLAG_RAISED, unitId, 112},
    };
    for (const Case& c : cases) {
        ObjectEntry o = rig.object;
        o.x = uint16_t(c.home.x);
        o.y = uint16_t(c.home.y);
        o.flags = c.flags;
        const float cx = float(c.home.x) + c.fx;
        const float cy = float(c.home.y) + c.fy;
        o.setPixels(uint16_t(64 * (cy - cx) + 16384), uint16_t(32 * (cx + cy)));
        EXPECT_EQ(objectAltitude(map, c.id, o), c.altitude) << c.what;
    }
    // Player 1's objects stand on their cell plus four times the top byte of their cell flags.
    ObjectEntry wall = rig.object;
    wall.x = wall.y = 255;
    wall.cellFlagBits = 3u << 24;
    // The top byte 3 adds 4 * 3 = 12: (200 + 12) >> 2 = 53.
    EXPECT_EQ(objectAltitude(map, 0x10000001, wall), (200 + 12) >> 2);
}

TEST(DisplayProperties, a_road_laid_in_the_cached_block_shows_at_once)
{
    GameSession session;
    MapStore& map = session.mapStore;
    EXPECT_EQ(loadSegment(map, 5, 5).words[5 * 16 + 5], 0u);
    map.setRoadAt(Point<int>{5, 5}, 9);
    const FeatureBlock& block = loadSegment(map, 5, 5);
    EXPECT_EQ(block.index, 0);
    // The road shows at once, even though block 0 was loaded before it was laid.
    EXPECT_EQ(block.words[5 * 16 + 5], RoadFeatureTag << 16 | 9);
    // Block index = (y / 16) * 16 + x / 16. For (17, 33) that is 2 * 16 + 1.
    EXPECT_EQ(loadSegment(map, 17, 33).index, 2 * 16 + 1);
    erasePropertyCache();
}
