/*
 * Tests the wall piece tables, terrain levelling, the road and wall placement rules and the wall
 * check on RoadWorld's 32 by 32 grass map. The table tests need no map: each piece chosen for a
 * link mask must read back as that mask, and straight pieces pick a slope variant by gradient
 * band. The levelling tests set corner heights, call makePlaneAt or the gradient functions (which
 * level as they go), and read the heights back. The placement tests put units of player 4 (me) and
 * player 5 (other) on the map and ask mayBuildRoadAt, mayBuildWallAt and getWallTileAt.
 */
#include "RoadTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(WallTables, every_piece_reads_back_as_its_mask_and_the_junction_as_fifteen)
{
    // Masks 1 to 15 cover every non-empty combination of the four link bits.
    for (uint32_t mask = 1; mask < 16; ++mask) {
        EXPECT_EQ(wallTileOfType(wallPieceFor(mask, false)), mask) << mask;
        const uint32_t rampart = wallPieceFor(mask, true);
        // The rampart family has a junction piece, and wallTileOfType reads it back as the full
        // mask 15 whatever mask chose it.
        EXPECT_EQ(wallTileOfType(rampart), rampart == types::RampartJunction ? 15u : mask) << mask;
        // Gradients from -240 to 240 reach every slope band; mask 9 is the only mask tried with
        // the rampart flag here.
        for (int32_t g : {-240, -80, -60, 0, 60, 80, 240})
            EXPECT_EQ(wallTileOfType(slopedWallPiece(mask, mask == 9, g)), mask) << mask << " at " << g;
    }
    EXPECT_EQ(wallPieceFor(0, false), 0u);
    EXPECT_EQ(wallPieceFor(0x10, true), 0u) << "the marker bit alone names no piece";
    EXPECT_EQ(wallTileOfType(types::NorthSouthGate), 0u);
    EXPECT_EQ(wallTileOfType(types::EastWestGate), 0u);
}

TEST(WallTables, straight_pieces_take_the_slope_band_of_their_gradient)
{
    struct Case {
        uint32_t mask;
        int32_t gradient;
        uint32_t palisade, rampart;
    };
    // For mask 9 the flat piece 166 or 172 holds from -50 to 50. 51 and 100 share one variant, and
    // 101 takes another. -75 and -100 share one variant, and -101 takes another. Mask 6 has its
    // own variants, and mask 5, which is not a straight run, gets 164 or 170 even at 240.
    const Case cases[] = {
        {9, -75, 221, 213}, {9, -101, 220, 212}, {9, -100, 221, 213}, {9, -50, 166, 172}, {9, 50, 166, 172},
        {9, 51, 222, 214},  {9, 100, 222, 214},  {9, 101, 223, 215},  {6, -160, 224, 216}, {6, 80, 226, 218},
        {6, 240, 227, 219}, {5, 240, 164, 170},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slopedWallPiece(c.mask, false, c.gradient), c.palisade) << c.mask << " at " << c.gradient;
        EXPECT_EQ(slopedWallPiece(c.mask, true, c.gradient), c.rampart) << c.mask << " at " << c.gradient;
    }
}

using Levelling = RoadWorld;

TEST_F(Levelling, a_cell_levels_to_the_nearest_multiple_of_eighty)
{
    struct Case {
        uint32_t corners[4];
        uint32_t level;
    };
    // The four corners are averaged and rounded to the nearest multiple of 80, with halves going
    // up. 39 gives 0, 40 gives 80, and (0+0+80+76)/4 = 39 gives 0. 255 gives 240, and
    // (0+80+160+240)/4 = 120 gives 160.
    const Case cases[] = {{{39, 39, 39, 39}, 0}, {{40, 40, 40, 40}, 80}, {{0, 0, 80, 76}, 0},
                          {{255, 255, 255, 255}, 240}, {{0, 80, 160, 240}, 160}};
    for (const Case& c : cases) {
        // The corners of cell (5,5) are the cell itself and its east, south and south-east
        // neighbours.
        setHeights({{{5, 5}, c.corners[0]}, {{6, 5}, c.corners[1]}, {{5, 6}, c.corners[2]}, {{6, 6}, c.corners[3]}});
        const uint32_t before = s.mapStore.getTerrainAt({6, 6});
        makePlaneAt({5, 5}, s.mapStore);
        for (Point<int> p : {Point<int>{5, 5}, {6, 5}, {5, 6}, {6, 6}})
            EXPECT_EQ(height(p), c.level) << c.corners[0] << " at " << p.x << "," << p.y;
        // Only the height field of a corner's terrain word may change.
        EXPECT_EQ(s.mapStore.getTerrainAt({6, 6}) & ~TerrainBits::HeightMask, before & ~TerrainBits::HeightMask);
    }
}

TEST_F(Levelling, gradients_level_each_side_and_leave_wall_check_corners_alone)
{
    setHeights({{{5, 5}, 0}, {{5, 6}, 80}, {{6, 5}, 160}, {{6, 6}, 240}});
    // The x gradient is the east side less the west side, here 160. Each side is levelled on the
    // way: 0 and 80 average 40 and round up to 80, while 160 and 240 average 200 and round up to
    // 240.
    EXPECT_EQ(getXGradientAt({5, 5}, s.mapStore), 160);
    EXPECT_EQ(height({5, 5}), 80u);
    EXPECT_EQ(height({5, 6}), 80u);
    EXPECT_EQ(height({6, 5}), 240u);
    EXPECT_EQ(height({6, 6}), 240u);

    setHeights({{{8, 8}, 200}, {{9, 8}, 200}, {{8, 9}, 40}, {{9, 9}, 40}});
    // The y gradient is the south side less the north side: 40 less 200 gives -160. The north pair
    // rounds to 240 and the south pair to 80.
    EXPECT_EQ(getYGradientAt({8, 8}, s.mapStore), -160);
    EXPECT_EQ(height({9, 8}), 240u);
    EXPECT_EQ(height({9, 9}), 80u);

    // A unit whose cell flags carry bit 3 marks a corner the levelling keeps.
    const RecordHandle tower = props(type(types::RampartJunction), Fields::UnitClasses::Building);
    setHeights({{{12, 12}, 0}, {{12, 13}, 0}, {{13, 12}, 160}, {{13, 13}, 170}});
    unitAt(4, tower, {13, 13}, 0, 0x08);
    ASSERT_TRUE(s.mapStore.getCellFlagWord({13, 13}) & 0x08);
    EXPECT_EQ(getXGradientAt({12, 12}, s.mapStore), 160);
    // The east side averages 165, which levels (13,12) to 160, and the gradient still reads 160.
    // Only the flagged corner keeps its 170.
    EXPECT_EQ(height({13, 12}), 160u);
    EXPECT_EQ(height({13, 13}), 170u) << "kept";
}

TEST_F(Levelling, the_last_row_and_column_of_a_full_map_use_only_corners_inside_it)
{
    // On a 256 by 256 map, row and column 255 are the last, so their east and south corners fall
    // outside the map.
    s.newMap(256, 256);
    fillMap(s, 256, 256, '.');
    setHeights({{{255, 255}, 100}, {{254, 255}, 0}, {{255, 254}, 200}});
    // Of this cell's four corners only (255,255) itself is inside, so it levels alone, and 100
    // rounds to 80.
    makePlaneAt({255, 255}, s.mapStore);
    EXPECT_EQ(height({255, 255}), 80u);
    EXPECT_EQ(height({254, 255}), 0u) << "not a corner of the cell";
    // With no east side the gradient reads 0, but the west side pair (255,254) and (255,255) is
    // still levelled: (200+80)/2 = 140 rounds to 160.
    EXPECT_EQ(getXGradientAt({255, 254}, s.mapStore), 0) << "no right side";
    EXPECT_EQ(getYGradientAt({254, 255}, s.mapStore), 0) << "no lower side";
    EXPECT_EQ(height({255, 254}), 160u) << "the existing side is still levelled: 200 and 80";
    // A cell off the map gives gradient 0. The makePlaneAt call after it checks only that a
    // negative cell is accepted without failing.
    EXPECT_EQ(getXGradientAt({300, 5}, s.mapStore), 0);
    makePlaneAt({-1, -1}, s.mapStore);
}

using Placement = RoadWorld;

TEST_F(Placement, roads_keep_off_water_folded_lakes_and_the_outside)
{
    // '~' makes (3,3) water, and the SessionMark bit on (4,3) is the folded lake of RoadWorld's
    // GroundMask. Cells at 32 lie one past the map.
    setCell(s, {3, 3}, '~');
    s.mapStore.setTerrainAt({4, 3}, s.mapStore.getTerrainAt({4, 3}) | TerrainBits::SessionMark);
    struct Case {
        Point<int> cell;
        bool allowed;
    };
    const Case cases[] = {{{2, 3}, true}, {{3, 3}, false}, {{4, 3}, false}, {{-1, 3}, false}, {{32, 3}, false},
                          {{3, 32}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(mayBuildRoadAt(c.cell, s.mapStore), c.allowed) << c.cell.x << "," << c.cell.y;
        // With both the gate and the mine arguments off, the wall check refuses the same cells as
        // the road check in these cases.
        EXPECT_EQ(mayBuildWallAt(c.cell, me, s.mapStore, false, false), c.allowed) << c.cell.x << "," << c.cell.y;
    }
}

TEST_F(Placement, walls_keep_off_other_buildings_gates_and_mine_caverns_with_resources)
{
    const RecordHandle house = props(type(95), Fields::UnitClasses::Building);
    const RecordHandle person = props(type(45), Fields::UnitClasses::Person);
    const RecordHandle tower = props(type(types::RampartJunction), Fields::UnitClasses::Building);
    const RecordHandle derived = props(type(300), Fields::UnitClasses::Building);
    member(sample.session->findUnitType(types::RampartJunction), sample.session->findUnitType(300));
    const RecordHandle myPiece = piece(182, palisade);
    const RecordHandle oak = props(type(36), Fields::UnitClasses::NaturalObject);

    unitAt(5, house, {3, 3});                  // another player's building
    unitAt(5, person, {9, 3});                 // a person is no building
    unitAt(5, tower, {15, 3});                 // a junction of another player
    unitAt(5, derived, {21, 3});               // a type derived from the junction
    // Flag 0x200000 is set on the player's own pieces here, as in the other wall tests.
    objectOf(unitAt(4, myPiece, {27, 3}))->flags |= 0x200000; // my own palisade piece
    objectOf(unitAt(5, derived, {3, 9}))->flags |= ObjectFlags::WallPiece;  // a gate cell
    // Objects placed later stand first in the cell's list.
    const auto cavern = [&](Point<int> cell, bool withResource) {
        if (withResource)
            unitAt(ResourcePlayer, oak, cell);
        ObjectEntry e {};
        e.x = uint16_t(cell.x), e.y = uint16_t(cell.y), e.typeId = 7u << 16;
        const ObjectId id = s.mapStore.newObject(2, e);
        s.mapStore.setObject(id);
    };
    cavern({9, 9}, true);
    cavern({15, 9}, false);

    struct Case {
        Point<int> cell;
        bool allowOnGate, allowed;
        const char* what;
    };
    // (4,4), diagonal to the other player's house at (3,3), is refused, while (6,3) on the same
    // row is allowed.
    const Case cases[] = {
        {{4, 4}, false, false, "next to another player's building"},
        {{10, 4}, false, true, "next to a person"},
        {{16, 4}, false, true, "next to a junction"},
        {{22, 4}, false, true, "next to a 121-derived piece"},
        {{27, 3}, false, true, "on my own piece"},
        {{3, 9}, false, false, "on a gate without allowOnGate"},
        {{3, 9}, true, true, "on a gate with allowOnGate"},
        {{4, 10}, false, true, "next to a gate"},
        {{10, 10}, false, false, "next to a mine cavern with a resource"},
        {{16, 10}, false, true, "next to a mine cavern alone"},
        {{6, 3}, false, true, "two cells off the building"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayBuildWallAt(c.cell, me, s.mapStore, c.allowOnGate, false), c.allowed) << c.what;
}

TEST_F(Placement, mine_ground_is_refused_only_when_asked)
{
    s.mapStore.setTerrainAt({7, 7}, s.mapStore.getTerrainAt({7, 7}) | TerrainBits::Mine);
    // The last argument of mayBuildWallAt switches on the refusal of Mine ground.
    EXPECT_TRUE(mayBuildWallAt({7, 7}, me, s.mapStore, false, false));
    EXPECT_FALSE(mayBuildWallAt({7, 7}, me, s.mapStore, false, true));
}

TEST_F(Placement, the_wall_tile_is_the_players_first_deciding_piece)
{
    const RecordHandle east = piece(182, palisade);
    const RecordHandle line = piece(220, palisade);
    unitAt(4, east, {3, 3});
    unitAt(4, line, {5, 3});
    unitAt(5, east, {7, 3});
    // Pieces read back as their link masks, 182 as 4 and 220 as 9. Another player's piece counts
    // as nothing for me but as its mask for that player.
    EXPECT_EQ(getWallTileAt({3, 3}, me, s.mapStore), 4u);
    EXPECT_EQ(getWallTileAt({5, 3}, me, s.mapStore), 9u);
    EXPECT_EQ(getWallTileAt({7, 3}, me, s.mapStore), 0u) << "another player's piece";
    EXPECT_EQ(getWallTileAt({7, 3}, other, s.mapStore), 4u);
    EXPECT_EQ(getWallTileAt({9, 3}, me, s.mapStore), 0u);
    EXPECT_EQ(getWallTileAt({-1, 3}, me, s.mapStore), 0u);
}

} // namespace

namespace {

struct WallCheck : RoadWorld {
    // A north-south palisade piece 166 of player 4 at (5, 5), a wall-check cell.
    ObjectId straightPiece()
    {
        // Cell flag 0x08 marks the cell for the wall check, and the levelling test shows that the
        // same bit keeps a corner from being levelled.
        const ObjectId id = s.getUnitsObjectId(unitAt(4, piece(166, palisade), {5, 5}, 0, 0x08));
        s.mapStore.getObject(id)->flags |= 0x200000;
        return id;
    }
    // A replaced piece's entry stays readable with Destroyed set, so standing tests the flag and
    // not whether the entry is there.
    bool standing(ObjectId id) { return !(s.mapStore.getObject(id)->flags & ObjectFlags::Destroyed); }
};

TEST_F(WallCheck, a_straight_piece_on_a_rise_becomes_its_steep_variant)
{
    // Registering 223 gives checkWalls a steep variant to swap in. Raising the south corners to
    // 160 makes a y gradient of 160, and mask 9 above 100 maps to 223.
    piece(223, palisade);
    const ObjectId old = straightPiece();
    setHeights({{{5, 6}, 160}, {{6, 6}, 160}});
    checkWalls();
    EXPECT_FALSE(standing(old));
    EXPECT_EQ(typesAt({5, 5}), std::vector<uint32_t>{223});
    // The swap does no levelling: the corners keep 0 and 160.
    EXPECT_EQ(height({5, 5}), 0u);
    EXPECT_EQ(height({6, 6}), 160u);
}

TEST_F(WallCheck, level_ground_or_a_missing_variant_leave_the_piece_alone)
{
    const ObjectId old = straightPiece();
    // checkWallAt returns 0 when it places nothing, and on level ground the piece stays.
    EXPECT_EQ(checkWallAt(5, 5, s.mapStore), 0u);
    EXPECT_TRUE(standing(old)) << "level ground";
    setHeights({{{5, 6}, 160}, {{6, 6}, 160}});
    EXPECT_EQ(checkWallAt(5, 5, s.mapStore), 0u);
    EXPECT_TRUE(standing(old)) << "no type 223 to put there";
    // An empty cell and a cell off the map also return 0.
    EXPECT_EQ(checkWallAt(9, 9, s.mapStore), 0u);
    EXPECT_EQ(checkWallAt(-1, 300, s.mapStore), 0u);
}

} // namespace
