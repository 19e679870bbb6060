/*
 * Tests road and wall build segments directly on RoadWorld's map, with an InGamePainter and a
 * resource callback wired into roadContext. A segment is built from a start cell to an end cell.
 * perform lays or previews it, reverse restores what perform changed, and commit turns it into
 * terrain bits and pieces and clears units. Road tests read each cell's mask and the counts passed
 * to updateRoadResources. Wall tests read the previews through getWallInfo and getWallInfoList and
 * count player 0's objects. The last test runs many drags through RSSegmentPlacer to check that
 * previews do not pile up.
 */
#include "RoadTestSupport.h"
#include "game/core/ConsoleFlags.h"
#include "game/map/ObjectManager.h"
#include "game/mapview/InGamePainter.h"
#include "game/roads/RSBuildSegment.h"
#include "game/roads/RSSegmentFactory.h"
#include "game/roads/RSSegmentPlacer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Segments : RoadWorld {
    void SetUp() override
    {
        RoadWorld::SetUp();
        if (HasFatalFailure())
            return;
        painter = std::make_unique<InGamePainter>();
        roadContext.painter = painter.get();
        // Every call appends the count the segment reports, so a test sees both how many cells
        // were charged and in how many calls.
        roadContext.updateRoadResources = [this](int32_t count) { counts.push_back(count); };
    }
    void setRoads(std::initializer_list<std::pair<Point<int>, int32_t>> roads)
    {
        for (const auto& [cell, mask] : roads)
            s.mapStore.setRoadAt(cell, mask);
    }
    ObjectId idOf(RecordHandle unit) { return s.getUnitsObjectId(unit); }
    bool destroyed(ObjectId id)
    {
        const ObjectEntry* entry = s.mapStore.getObject(id);
        // A unit counts as gone if its entry is missing, flagged Destroyed or marked destroyed by
        // the store.
        return !entry || (entry->flags & ObjectFlags::Destroyed) || s.mapStore.isDestroyed(id);
    }
    // Wall previews add to this count, one per previewed cell, as the 3- and 28-cell tests show.
    uint32_t playerZeroObjects() { return s.mapStore.getObjectManager(0)->getInfo().objectCount; }

    std::unique_ptr<InGamePainter> painter;
    std::vector<int32_t> counts;
};

TEST_F(Segments, a_two_cell_road_joins_its_cells_and_reverse_restores_the_whole_frame)
{
    // The frame holds the cells before and after the segment on its row plus the two cells above
    // and below it. Reverse must leave all eight as they were.
    const Point<int> frame[8] = {{4, 5}, {7, 5}, {5, 4}, {6, 4}, {5, 5}, {6, 5}, {5, 6}, {6, 6}};
    // Neighbours link into the segment from the north, west and south, yet perform gives (5,5)
    // only east 4 and (6,5) only west 2.
    setRoads({{{5, 4}, 8}, {{4, 5}, 4}, {{6, 6}, 1}});
    std::vector<uint32_t> before;
    for (Point<int> p : frame)
        before.push_back(road(p));

    RSBuildRoadSegment segment(&s.mapStore, {5, 5}, {6, 5}, getRoadPieceLimit(0));
    // Constructing a road segment switches the footprint display on.
    EXPECT_TRUE(flagShowActive);
    segment.perform();
    EXPECT_EQ(road({5, 5}), 4u);
    EXPECT_EQ(road({6, 5}), 2u);
    EXPECT_EQ(road({4, 5}), 4u) << "the segment does not join the before cell";
    // Two new cells are charged in one call, and placingMask[0] stays 0 when no cell is refused.
    EXPECT_EQ(counts, std::vector<int32_t>{2});
    EXPECT_EQ(painter->placingMask[0], 0u);

    segment.reverse();
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(road(frame[i]), before[i]) << frame[i].x << "," << frame[i].y;
}

TEST_F(Segments, a_refused_cell_ends_the_road_and_shows_the_refused_footprint)
{
    setCell(s, {7, 5}, '~');
    setRoads({{{8, 5}, 1}});
    // Water at (7,5) stops the road at (6,5), which gets no east link, and placingMask[0] is
    // filled to show the refused footprint.
    RSBuildRoadSegment segment(&s.mapStore, {5, 5}, {8, 5}, getRoadPieceLimit(0));
    segment.perform();
    EXPECT_EQ(road({5, 5}), 4u);
    EXPECT_EQ(road({6, 5}), 2u);
    EXPECT_EQ(road({7, 5}), 0u);
    EXPECT_EQ(road({8, 5}), 1u) << "cells after the refused one keep their masks";
    EXPECT_EQ(counts, std::vector<int32_t>{2});
    EXPECT_EQ(painter->placingMask[0], 0xFFFFFFFFu);
}

TEST_F(Segments, a_road_across_a_road_keeps_the_crossing_and_does_not_count_it)
{
    // (6,5) already has north and south links, 9, and gains west and east to make 15. It is not
    // charged, so the three cells cost 2.
    setRoads({{{6, 4}, 8}, {{6, 5}, 9}, {{6, 6}, 1}});
    RSBuildRoadSegment segment(&s.mapStore, {5, 5}, {7, 5}, getRoadPieceLimit(0));
    segment.perform();
    EXPECT_EQ(road({5, 5}), 4u);
    EXPECT_EQ(road({6, 5}), 15u);
    EXPECT_EQ(road({7, 5}), 2u);
    EXPECT_EQ(counts, std::vector<int32_t>{2});
}

TEST_F(Segments, a_westward_road_at_the_map_edge_reads_and_writes_nothing_outside)
{
    setRoads({{{0, 1}, 8}});
    // At x = 0 the westward end has no west neighbour. The mask at (0,1) checks that reverse
    // writes back only the cells it changed.
    RSBuildRoadSegment segment(&s.mapStore, {1, 0}, {0, 0}, getRoadPieceLimit(0));
    segment.perform();
    EXPECT_EQ(road({1, 0}), 2u);
    EXPECT_EQ(road({0, 0}), 4u);
    segment.reverse();
    EXPECT_EQ(road({1, 0}), 0u);
    EXPECT_EQ(road({0, 0}), 0u);
    EXPECT_EQ(road({0, 1}), 8u);
}

TEST_F(Segments, reverse_without_perform_changes_nothing)
{
    setRoads({{{5, 5}, 6}});
    RSBuildRoadSegment segment(&s.mapStore, {5, 5}, {6, 5}, getRoadPieceLimit(0));
    // A reverse with nothing performed leaves the existing mask 6 in place.
    segment.reverse();
    EXPECT_EQ(road({5, 5}), 6u);
}

TEST_F(Segments, a_road_commit_clears_players_units_on_its_cells_and_on_a_road_after_them)
{
    const RecordHandle house = props(type(95), Fields::UnitClasses::Building);
    const RecordHandle oak = props(type(36), Fields::UnitClasses::NaturalObject);
    // (7,5) already links west, so the commit walks it as the cell after the segment. A unit of
    // either player there is removed like the one at (5,5). The house at (8,5) past it and the
    // resource player's oak survive.
    setRoads({{{7, 5}, 2}});
    const ObjectId onRoad = idOf(unitAt(4, house, {5, 5}));
    const ObjectId onAfterCell = idOf(unitAt(5, house, {7, 5}));
    const ObjectId beyond = idOf(unitAt(4, house, {8, 5}));
    const ObjectId tree = idOf(unitAt(ResourcePlayer, oak, {6, 5}));

    RSBuildRoadSegment segment(&s.mapStore, {5, 5}, {6, 5}, getRoadPieceLimit(0));
    segment.perform();
    segment.commit();
    EXPECT_TRUE(destroyed(onRoad));
    EXPECT_TRUE(destroyed(onAfterCell)) << "the after cell is walked too";
    EXPECT_FALSE(destroyed(beyond));
    EXPECT_FALSE(destroyed(tree)) << "not a player's object";
    for (Point<int> p : {Point<int>{5, 5}, {6, 5}, {7, 5}})
        EXPECT_TRUE(s.mapStore.getTerrainAt(p) & TerrainBits::Road) << p.x;
}

TEST_F(Segments, a_road_commit_clears_the_road_bit_where_no_road_was_laid)
{
    // Water at (6,8) leaves only the first cell, and a lone cell gets no link. The commit then
    // clears the Road bit already set there.
    setCell(s, {6, 8}, '~');
    s.mapStore.setTerrainAt({5, 8}, s.mapStore.getTerrainAt({5, 8}) | TerrainBits::Road);
    RSBuildRoadSegment segment(&s.mapStore, {5, 8}, {7, 8}, getRoadPieceLimit(0));
    segment.perform();
    segment.commit();
    EXPECT_EQ(road({5, 8}), 0u) << "a lone first cell gets no road";
    EXPECT_FALSE(s.mapStore.getTerrainAt({5, 8}) & TerrainBits::Road);
}

TEST_F(Segments, wall_previews_link_the_cells_and_reverse_takes_them_all_away)
{
    for (uint16_t t : {182, 181, 165})
        piece(t, palisade);
    const uint32_t objects = playerZeroObjects();
    // Constructing a wall segment sets PAINT_FOOTPRINT_MARGIN on the painter.
    RSBuildWallSegment segment(&s.mapStore, {5, 5}, {7, 5}, 0);
    EXPECT_TRUE(painter->paintFlags & PAINT_FOOTPRINT_MARGIN);
    segment.perform();
    // Preview entries carry 0x10 above the link mask: 0x14 links east, 0x16 west and east, and
    // 0x12 west.
    EXPECT_EQ(getWallInfo(s.mapStore, {5, 5}), 0x14);
    EXPECT_EQ(getWallInfo(s.mapStore, {6, 5}), 0x16);
    EXPECT_EQ(getWallInfo(s.mapStore, {7, 5}), 0x12);
    EXPECT_EQ(getWallInfoList().size(), 3u);
    // Each previewed cell adds one player 0 object, and reverse removes all three.
    EXPECT_EQ(playerZeroObjects(), objects + 3);
    segment.reverse();
    EXPECT_TRUE(getWallInfoList().empty());
    EXPECT_EQ(playerZeroObjects(), objects);
}

TEST_F(Segments, a_refused_wall_cell_takes_back_the_link_into_it)
{
    setCell(s, {7, 5}, '~');
    RSBuildWallSegment segment(&s.mapStore, {5, 5}, {8, 5}, 0);
    segment.perform();
    EXPECT_EQ(getWallInfo(s.mapStore, {5, 5}), 0x14);
    // The cell before the water loses its forward link, and the refused cell and those after it
    // get no entry. The painter marks placing as blocked and fills placingMask[5].
    EXPECT_EQ(getWallInfo(s.mapStore, {6, 5}), 0x12) << "the forward link to the water is gone";
    EXPECT_EQ(getWallInfo(s.mapStore, {7, 5}), 0);
    EXPECT_EQ(getWallInfo(s.mapStore, {8, 5}), 0);
    EXPECT_TRUE(painter->paintFlags & PAINT_PLACING_BLOCKED);
    EXPECT_EQ(painter->placingMask[5], 0xFFFFFFFFu);
}

TEST_F(Segments, a_two_cell_wall_commits_its_end_pieces_on_levelled_ground)
{
    piece(182, palisade);
    piece(181, palisade);
    // The second cell's corners (6,5), (7,5), (6,6) and (7,6) hold 90, 160, 90 and 160. Their
    // average, 125, rounds to 160, which the commit flattens them to.
    setHeights({{{5, 5}, 0}, {{6, 5}, 90}, {{5, 6}, 90}, {{6, 6}, 90}, {{7, 5}, 160}, {{7, 6}, 160}});
    {
        RSBuildWallSegment segment(&s.mapStore, {5, 5}, {6, 5}, 0);
        segment.perform();
        segment.commit();
    }
    EXPECT_EQ(typesAt({5, 5}), std::vector<uint32_t>{182});
    EXPECT_EQ(typesAt({6, 5}), std::vector<uint32_t>{181});
    // The end pieces are 182 (east link) and 181 (west link), and once the segment is destroyed
    // the preview list is empty.
    EXPECT_TRUE(getWallInfoList().empty());
    for (Point<int> p : {Point<int>{6, 5}, {7, 5}, {6, 6}, {7, 6}})
        EXPECT_EQ(height(p), 160u) << "the second cell is flat, " << p.x << "," << p.y;
    EXPECT_FALSE(flagShowActive) << "the wall segment switches the footprint off when it goes";
}

TEST_F(Segments, a_straight_wall_piece_on_a_slope_takes_its_slope_variant_unflattened)
{
    for (uint16_t t : {183, 221, 180})
        piece(t, palisade);
    setHeights({{{5, 6}, 80}, {{6, 6}, 80}});
    // The middle cell gets north and south, 0x19. Its corners are 80 on the north and 0 on the
    // south, a y gradient of -80, the band in which mask 9 takes piece 221.
    RSBuildWallSegment segment(&s.mapStore, {5, 5}, {5, 7}, 0);
    segment.perform();
    EXPECT_EQ(getWallInfo(s.mapStore, {5, 6}), 0x19);
    segment.commit();
    EXPECT_EQ(typesAt({5, 5}), std::vector<uint32_t>{183});
    EXPECT_EQ(typesAt({5, 6}), std::vector<uint32_t>{221});
    EXPECT_EQ(typesAt({5, 7}), std::vector<uint32_t>{180});
    EXPECT_EQ(height({5, 6}), 80u);
    // The straight slope piece keeps its ground unlevelled, unlike the end pieces in the previous
    // test.
    EXPECT_EQ(height({5, 7}), 0u) << "the slope stays under the straight piece";
}

TEST_F(Segments, a_wall_commit_keeps_the_old_piece_where_no_new_one_can_be_made)
{
    const RecordHandle old = piece(182, palisade);
    const ObjectId oldUnit = idOf(unitAt(4, old, {6, 5}));
    s.mapStore.getObject(oldUnit)->flags |= 0x200000;
    RSBuildWallSegment segment(&s.mapStore, {5, 5}, {6, 5}, 0);
    segment.perform();
    // The old piece's east link joins the new west link, so the cell needs a west-east piece.
    // Without type 165, commit leaves the old piece, which still reads as mask 4.
    EXPECT_EQ(getWallInfo(s.mapStore, {6, 5}), 0x16) << "the old east piece joins the new west link";
    segment.commit();
    EXPECT_FALSE(destroyed(oldUnit)) << "no type 165 to replace it with";
    EXPECT_EQ(getWallTileAt({6, 5}, me, s.mapStore), 4u);
}

TEST_F(Segments, a_thousand_wall_drags_leave_player_zeros_objects_as_they_were)
{
    // The drags alternate between runs from (2,2) east and south to 29, 28 cells each. Each drag
    // takes back the previous previews, so the count stays at 28 and does not grow.
    RSWallSegmentFactory factory(2);
    for (uint16_t t : {184, 185, 186, 187, 171, 172})
        piece(t, rampart);
    const uint32_t objects = playerZeroObjects();
    {
        RSSegmentPlacer placer(&s.mapStore, &factory);
        placer.setStart({2, 2});
        for (int i = 0; i < 1000; ++i)
            placer.dragTo(i % 2 ? Point<int>{2, 29} : Point<int>{29, 2});
        EXPECT_EQ(getWallInfoList().size(), 28u);
        EXPECT_EQ(playerZeroObjects(), objects + 28);
    }
    // Destroying the placer reverses the pending segment and frees its previews, bringing player
    // 0's count back.
    EXPECT_TRUE(getWallInfoList().empty());
    EXPECT_EQ(playerZeroObjects(), objects);
}

} // namespace
