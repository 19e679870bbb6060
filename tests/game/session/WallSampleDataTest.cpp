// Walls built on the packed sample data: the pieces' names carry the masks
// the map's wall walk reads, and they agree with the builder's tables.
#include "WorldTestSupport.h"
#include "fixtures/PackedSampleSession.h"
#include "fixtures/SavedTerrainConditions.h"
#include "functional/random/CRandom.h"
#include "game/gfx/MapMgr.h"
#include "game/roads/RoadRules.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Fixture that starts the packed sample session and generates a map with the generator seeded at
// 5, so the same map and the same wall runs come out on every run. It then adds player 4 and a
// road context bound to the session.
struct SampleWalls : PackedSampleSession {
    void SetUp() override
    {
        PackedSampleSession::SetUp();
        // A fatal failure in the base setup means the session is not ready, so start() and the map
        // generation are skipped.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(start());
        // mapMgr lives only in this scope, so the map store points at it just for generateMap and
        // is set back to nullptr before it is destroyed; otherwise the store would keep a dangling
        // pointer.
        MapMgr mapMgr {&cache};
        mapMgr.loadGroups();
        session->mapStore.setMapMgr(&mapMgr);
        std::array<uint8_t, 100> counts {};
        counts[0] = counts[1] = counts[2] = 12;
        crtSrand(5);
        session->mapStore.generateMap(0, 30, 20, 30, 20, counts.data());
        session->mapStore.setMapMgr(nullptr);
        player = session->newPlayer(4, 100, "North", false, 3, 0, false);
        ASSERT_NE(player, 0u);
        // Cleared and bound here, and cleared again in TearDown before the base teardown, so the
        // road context never refers to the session of a finished test.
        roadContext = RoadContext {};
        roadContext.session = session.get();
    }
    void TearDown() override
    {
        roadContext = RoadContext {};
        PackedSampleSession::TearDown();
    }
    // The first run of `length` cells along a row where the player may build a wall.
    bool findRun(int32_t length, Point<int>& start)
    {
        // Scans rows 8, 12, ... 244 and columns 8 to 247. run counts consecutive cells where
        // mayBuildWallAt allows a wall and drops to 0 on any other cell. With length 20 and cells
        // 30 to 49 of a row buildable, run reaches 20 at x = 49 and start becomes (30, y). When no
        // row has such a run, start is left as it was.
        for (int32_t y = 8; y < 248; y += 4) {
            int32_t run = 0;
            for (int32_t x = 8; x < 248; ++x) {
                run = mayBuildWallAt({x, y}, player, session->mapStore, true, true) ? run + 1 : 0;
                if (run == length) {
                    start = {x - length + 1, y};
                    return true;
                }
            }
        }
        return false;
    }

    RecordHandle player = 0;
    SavedTerrainConditions savedConditions;
};

TEST_F(SampleWalls, every_piece_of_a_built_line_but_the_gates_is_named_after_its_mask)
{
    GameSession& s = *session;
    Point<int> from {};
    ASSERT_TRUE(findRun(20, from)) << "the generated map has room for a wall";
    // The last argument is 0 here; the next test passes 3 and gets three wall buildings.
    s.buildWall(from, {from.x + 19, from.y}, player, 0);

    int pieces = 0, gates = 0;
    for (int32_t x = from.x; x <= from.x + 19; ++x) {
        const Point<int> cell {x, from.y};
        // Each cell holds a linked list of links: getCellValue gives the head, next gives the
        // following link, and any value at or above MapStore::ListEnd ends the list.
        for (uint32_t l = s.mapStore.getCellValue(cell); l < MapStore::ListEnd; l = s.mapStore.getLink(l).next) {
            const ObjectEntry* entry = s.mapStore.getObject(s.mapStore.getLink(l).objectId);
            // Only objects of player 4 that have a unit record are pieces of this line.
            if (!entry || objectOwner(s.mapStore.getLink(l).objectId) != 4 || !entry->recordHandle)
                continue;
            // The builder lays building sites, which have no orientation until they are built.
            ASSERT_TRUE(s.modifyUnit(s.mapStore.getLink(l).objectId, GameSession::WasBuilt, 0));
            const RecordHandle unit = entry->recordHandle;
            const uint32_t type = readField(s.getRecordData(s.unitPropertiesOf(*entry)), Fields::UnitProperties::TypeId);
            // Gates of this east-west line report orientation 6 instead of a mask and are counted
            // apart.
            if (type == types::NorthSouthGate || type == types::EastWestGate) {
                EXPECT_EQ(s.getWallOri(unit), 6u) << "the gate of an east-west line";
                ++gates;
                continue;
            }
            // Every other piece must carry the value getWallTileAt computes for its cell now that
            // the whole line stands.
            EXPECT_EQ(s.getWallOri(unit), getWallTileAt(cell, player, s.mapStore)) << "type " << type << " at " << x;
            ++pieces;
        }
    }
    EXPECT_EQ(pieces, 15) << "four towers and eleven pieces";
    EXPECT_EQ(gates, 2);
}

TEST_F(SampleWalls, wall_buildings_replace_the_pieces_at_regular_distances)
{
    GameSession& s = *session;
    Point<int> from {};
    ASSERT_TRUE(findRun(20, from));
    // 19 cells apart: three buildings, six apart, the first three cells in.
    s.buildWall(from, {from.x + 19, from.y}, player, 3);
    std::vector<int32_t> gates;
    for (int32_t x = from.x; x <= from.x + 19; ++x) {
        std::vector<uint32_t> types;
        for (uint32_t l = s.mapStore.getCellValue({x, from.y}); l < MapStore::ListEnd; l = s.mapStore.getLink(l).next) {
            const ObjectEntry* entry = s.mapStore.getObject(s.mapStore.getLink(l).objectId);
            // Destroyed objects are left out, so a piece replaced by a building no longer counts.
            // Only the low 16 bits of typeId are compared with the type constants.
            if (entry && !(entry->flags & ObjectFlags::Destroyed))
                types.push_back(entry->typeId & 0xFFFF);
        }
        if (types == std::vector<uint32_t>{types::EastWestGate})
            gates.push_back(x - from.x);
        EXPECT_LE(types.size(), 1u) << "a building takes the place of the piece at " << x - from.x;
    }
    // The buildings are of the east-west gate type as well. They start three cells in and repeat
    // every six cells: 3, then 3 + 6 = 9, then 9 + 6 = 15. Together with the line's own gates at 4
    // and 12, these are the offsets in scan order.
    EXPECT_EQ(gates, (std::vector<int32_t>{3, 4, 9, 12, 15})) << "the line's own gates at 4 and 12";
}

} // namespace
