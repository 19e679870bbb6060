// The world queries on the packed sample data: its unit properties, and the
// terrain analysis and a free-position search on a map the generator makes.
#include "WorldTestSupport.h"
#include "fixtures/PackedSampleSession.h"
#include "functional/random/CRandom.h"
#include "game/gfx/MapMgr.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Builds on the started sample session; the helpers look up unit properties by their type id.
struct SampleWorld : StartedSampleSession {
    // Creates a bare Units record linked to the properties of typeId, which is enough for
    // getUnitsTransportCategory. EXPECT_NE rather than ASSERT reports a missing type with its id
    // and lets the test go on.
    RecordHandle unitOf(uint16_t typeId)
    {
        const RecordHandle properties = session->findUnitTypeRecord(typeId);
        EXPECT_NE(properties, 0u) << typeId;
        const RecordHandle unit = session->database->newRecord(session->tables.Units);
        session->database->link(session->relations.Property2Unit, properties, unit);
        return unit;
    }
    uint8_t byteOf(uint16_t typeId, const RecordField<uint8_t>& field)
    {
        return readField(session->getRecordData(session->findUnitTypeRecord(typeId)), field);
    }
};

TEST_F(SampleWorld, ships_stand_on_the_coast_and_fighters_have_their_reach_and_transport_class)
{
    GameSession& s = *session;
    const RecordHandle ship = s.findUnitTypeRecord(61);
    ASSERT_NE(ship, 0u);
    EXPECT_TRUE(readField(s.getRecordData(ship), Fields::UnitProperties::ForbiddenMask) & 0x800);
    // Ship 2, knight 0 and settler 1 match the classes the ship tests derive from type groups on
    // hand-made records.
    EXPECT_EQ(s.getUnitsTransportCategory(unitOf(61)), 2u);
    EXPECT_EQ(s.getUnitsTransportCategory(unitOf(60)), 0u) << "the knight";
    EXPECT_EQ(s.getUnitsTransportCategory(unitOf(45)), 1u) << "the settler";
    EXPECT_EQ(byteOf(72, Fields::UnitProperties::MaxRange), 0) << "the guard fights in melee";
    EXPECT_EQ(byteOf(76, Fields::UnitProperties::MinRange), 2);
    EXPECT_EQ(byteOf(76, Fields::UnitProperties::MaxRange), 6);
    // Each fighter needs some attack or defence.
    for (uint16_t fighter : {60, 72, 76}) {
        const void* data = s.getRecordData(s.findUnitTypeRecord(fighter));
        EXPECT_GT(readField(data, Fields::UnitProperties::Attack) + readField(data, Fields::UnitProperties::Defence),
                  0)
            << fighter;
    }
}

TEST_F(SampleWorld, a_generated_map_is_cut_into_regions_and_a_footprint_finds_land)
{
    GameSession& s = *session;
    generateSampleMap();

    const int32_t regions = s.mapStore.getRegionCount();
    ASSERT_GE(regions, 2) << "the generator makes land and water";
    ASSERT_LE(regions, 256);
    ASSERT_EQ(s.isleGraph.nodes.size(), size_t(regions));
    int64_t cells = 0;
    for (const Isle* isle : s.isleGraph.nodes) {
        ASSERT_NE(isle, nullptr);
        cells += isle->cellCount;
        // Neighbour links must run both ways.
        for (const Isle::Neighbour& n : isle->neighbours) {
            EXPECT_TRUE(n.isle->hasNeighbour(isle));
            EXPECT_NE(n.isle->flags, isle->flags) << "regions of one kind that touch are one region";
        }
    }
    // Every one of the 256 × 256 cells belongs to exactly one node, so the counts sum to 65536.
    EXPECT_EQ(cells, 256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const Isle* isle = s.isleGraph.getIsle(isleAt(s, x, y));
            ASSERT_NE(isle, nullptr);
            // Land folded into a sea has lost its terrain type.
            if ((s.mapStore.getTerrainAt({x, y}) & 0x000FFFFF) == 0)
                continue;
            const uint32_t flags = s.mapStore.getCellFlagWord({x, y});
            // A folded lake cell counts as land of its isle.
            const bool water = (flags & 0x100) && !(flags & 0x400);
            ASSERT_EQ(water, isle->flags == Isle::WaterKind) << x << "," << y;
        }

    // A 3 x 3 footprint on land, from the middle of the map.
    Point<int> out {};
    // Searches within 128 cells of the centre for a 3 x 3 footprint free of flag 0x100, the bit
    // the loop above reads as water. The footprint ends at out and reaches back two cells, as the
    // check below walks it.
    ASSERT_TRUE(s.getFreePosition(out, {128, 128}, {3, 3}, 0x100, 128));
    for (int y = out.y - 2; y <= out.y; ++y)
        for (int x = out.x - 2; x <= out.x; ++x)
            EXPECT_FALSE(s.mapStore.getCellFlagWord({x, y}) & 0x100) << x << "," << y;
    Point<int> onIsle {};
    // A 1 x 1 spot searched within 8 cells of out must lie on the same isle.
    ASSERT_TRUE(s.getFreePositionOnIsle(onIsle, out, {1, 1}, 0x100, 8));
    EXPECT_EQ(isleAt(s, onIsle.x, onIsle.y), isleAt(s, out.x, out.y));
}

} // namespace
