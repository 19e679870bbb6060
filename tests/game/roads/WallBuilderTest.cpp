/*
 * Checks WallBuilder's line building, its per-cell wall codes and its single-piece replacement,
 * plus the segment placer's junction preview, on a RoadWorld map. The Builder fixture registers
 * numbered unit types as rampart or palisade pieces, each also a member of anyWall, and two gate
 * types that are plain buildings. ownPiece puts a unit of a registered piece on a cell, and
 * rowTypes reads back one type per cell. Tests with several cases give each case its own row, so
 * earlier rows never touch later ones.
 */
#include "RoadTestSupport.h"
#include "game/roads/RSSegmentFactory.h"
#include "game/roads/RSSegmentPlacer.h"
#include "game/roads/WallBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Builder : RoadWorld {
    void SetUp() override
    {
        RoadWorld::SetUp();
        // Stops adding types when the base set-up already failed; the test body then does not run.
        if (HasFatalFailure())
            return;
        // As in the game data, every piece is also a direct member of the walls.
        for (uint16_t t : {121, 171, 184, 185, 186, 187, 172}) {
            // Keeps the record for each piece number; ownPiece looks it up with at(), so only the
            // numbers registered here can be placed.
            pieces[t] = piece(t, rampart);
            member(anyWall, s.findUnitType(t));
        }
        for (uint16_t t : {165, 166, 180, 181, 182, 183}) {
            pieces[t] = piece(t, palisade);
            member(anyWall, s.findUnitType(t));
        }
        // Gates get no entry in pieces and are not made members of anyWall.
        for (uint16_t t : {176, 177})
            gate(t);
    }
    RecordHandle gate(uint16_t number)
    {
        const RecordHandle t = type(number);
        // A gate is a record of the Building class whose TypeId field holds its own number.
        return props(t, Fields::UnitClasses::Building,
                     [&](uint8_t* d) { writeField(d, Fields::UnitProperties::TypeId, number); });
    }
    // A unit of the player's own piece type, marked as the session marks wall pieces.
    RecordHandle ownPiece(uint16_t number, Point<int> cell)
    {
        // Owner 4 is written here directly, and the type number is passed through to unitAt.
        const RecordHandle unit = unitAt(4, pieces.at(number), cell, number);
        // Type 165 alone is given the raw value 0x200000 instead of ObjectFlags::WallPiece; the
        // test further down reads such a unit back as code 0x006.
        objectOf(unit)->flags |= number == 165 ? 0x200000 : ObjectFlags::WallPiece;
        return unit;
    }
    // The type on each cell of the row from x0 to x1, 0 for none.
    std::vector<uint32_t> rowTypes(int32_t y, int32_t x0, int32_t x1)
    {
        std::vector<uint32_t> row;
        for (int32_t x = x0; x <= x1; ++x) {
            const std::vector<uint32_t> here = typesAt({x, y});
            // Flags a stacked cell but still reports its first type, so one failure does not hide
            // the rest of the row.
            EXPECT_LE(here.size(), 1u) << "one piece per cell at " << x;
            row.push_back(here.empty() ? 0 : here.front());
        }
        return row;
    }

    // Maps piece type number to its type record, filled in SetUp.
    std::map<uint16_t, RecordHandle> pieces;
};

TEST_F(Builder, a_twenty_cell_east_line_gets_towers_gates_and_openings_by_mode)
{
    // mode and budget go to build; made is its return value; row is the expected type on each of x
    // 2 to 21.
    struct Case {
        uint8_t mode;
        uint8_t budget;
        uint32_t made;
        std::vector<uint32_t> row;
    };
    // made counts towers and links but not gates: mode 2 has 4 towers (121) and 11 links (171),
    // which gives 15, while both 177 gates go uncounted; mode 0 makes towers only, so 4.
    const Case cases[] = {
        {2, 255, 15, {121, 171, 171, 0, 177, 171, 171, 171, 121, 171, 171, 0, 177, 171, 171, 171, 121, 171, 0, 121}},
        {1, 255, 17, {121, 165, 165, 165, 0, 165, 165, 165, 121, 165, 165, 165, 0, 165, 165, 165, 121, 165, 0, 121}},
        {0, 255, 4, {121, 0, 0, 0, 0, 0, 0, 0, 121, 0, 0, 0, 0, 0, 0, 0, 121, 0, 0, 121}},
        {3, 255, 17, {121, 171, 171, 171, 0, 171, 171, 171, 121, 171, 171, 171, 0, 171, 171, 171, 121, 171, 0, 121}},
        // The gate at cell 4 is made while the budget lasts but not counted.
        {2, 5, 5, {121, 171, 171, 0, 177, 171, 171, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Rows sit 3 apart, starting at y 2.
    int32_t y = 2;
    for (const Case& c : cases) {
        // A fresh builder for each case, over the same map store.
        WallBuilder builder(&s.mapStore, me);
        // Both ends are inclusive, so x 2 to 21 is the 20 cells of the row.
        EXPECT_EQ(builder.build({2, y}, {21, y}, c.mode, c.budget), c.made) << "mode " << int(c.mode);
        EXPECT_EQ(rowTypes(y, 2, 21), c.row) << "mode " << int(c.mode) << " budget " << int(c.budget);
        y += 3;
    }
}

TEST_F(Builder, the_gate_is_marked_on_both_cells_and_its_unit_reads_back_with_the_odd_mask)
{
    WallBuilder builder(&s.mapStore, me);
    ASSERT_EQ(builder.build({5, 2}, {5, 21}, 2, 255), 15u) << "a north-south line";
    EXPECT_EQ(typesAt({5, 6}), std::vector<uint32_t>{176}) << "the gate of a north-south wall";
    EXPECT_TRUE(typesAt({5, 5}).empty()) << "the cell nearer the start when running south";
    EXPECT_EQ(builder.getWallTypeAt({5, 6}), 0x406) << "176 reads back as an east-west gate";
    EXPECT_EQ(builder.getWallTypeAt({5, 3}), 0x109);
    EXPECT_EQ(builder.getWallTypeAt({5, 2}), 0x30F) << "a tower of the 1007 family";

    // Running west, the gate unit stands on the cell nearer the line's start.
    ASSERT_EQ(builder.build({21, 25}, {2, 25}, 2, 255), 15u);
    // The same gate count as the southward line, but 177 here and on the cell nearer the start.
    EXPECT_EQ(typesAt({18, 25}), std::vector<uint32_t>{177});
    EXPECT_TRUE(typesAt({17, 25}).empty()) << "the gate cell nearer the end when running west";
    EXPECT_EQ(builder.getWallTypeAt({18, 25}), 0x409);
}

TEST_F(Builder, a_refused_cell_splits_the_line_and_cuts_the_links_towards_it)
{
    // Makes cell 12 water, which the builder refuses.
    setCell(s, {12, 5}, '~');
    WallBuilder builder(&s.mapStore, me);
    builder.build({2, 5}, {21, 5}, 2, 255);
    EXPECT_TRUE(typesAt({12, 5}).empty());
    EXPECT_TRUE(typesAt({11, 5}).empty()) << "the section before the water has no room left";
    EXPECT_EQ(typesAt({13, 5}), std::vector<uint32_t>{186}) << "only the link east is left";
    // Towers stay at 10 and 18, 8 apart from the start at 2, as on an unbroken line.
    EXPECT_EQ(typesAt({10, 5}), std::vector<uint32_t>{121}) << "the tower spacing runs through the gap";
    EXPECT_EQ(typesAt({18, 5}), std::vector<uint32_t>{121});
}

TEST_F(Builder, equal_ends_build_nothing)
{
    WallBuilder builder(&s.mapStore, me);
    // Returns 0, and the cell stays empty.
    EXPECT_EQ(builder.build({4, 4}, {4, 4}, 2, 255), 0u);
    EXPECT_TRUE(typesAt({4, 4}).empty());
}

TEST_F(Builder, the_wall_code_of_a_cell_is_the_players_last_piece_and_nothing_under_another)
{
    WallBuilder builder(&s.mapStore, me);
    // A palisade type record for another owner, who places it at 3,3 below.
    const RecordHandle theirs = piece(182, palisade);
    unitAt(5, theirs, {3, 3});
    EXPECT_EQ(builder.getWallTypeAt({3, 3}), 0) << "another player's piece";
    ownPiece(186, {4, 4});
    ownPiece(171, {4, 4});
    const ObjectEntry* last = nullptr;
    // Walks the cell's link list from its head to ListEnd and keeps the last object, because the
    // expected code depends on which of the two pieces ends up last.
    for (uint32_t l = s.mapStore.getCellValue({4, 4}); l < MapStore::ListEnd; l = s.mapStore.getLink(l).next)
        last = s.mapStore.getObject(s.mapStore.getLink(l).objectId);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(builder.getWallTypeAt({4, 4}), last->typeId == 171 ? 0x106 : 0x104) << "the last piece listed decides";
    ownPiece(165, {5, 4});
    EXPECT_EQ(builder.getWallTypeAt({5, 4}), 0x006) << "the 1006 family has no family bit";
    // A negative x and x 40 both give 0.
    EXPECT_EQ(builder.getWallTypeAt({-1, 4}), 0);
    EXPECT_EQ(builder.getWallTypeAt({40, 4}), 0);
}

TEST_F(Builder, a_new_piece_replaces_the_rampart_on_its_cell_only_when_it_can_be_made)
{
    WallBuilder builder(&s.mapStore, me);
    ownPiece(171, {6, 6});
    EXPECT_FALSE(builder.newWall({6, 6}, 0x103, true)) << "no type 169 for a north-west piece";
    EXPECT_EQ(typesAt({6, 6}), std::vector<uint32_t>{171});
    // The refused calls leave the 171 in place.
    EXPECT_FALSE(builder.newWall({6, 6}, 0x100, true)) << "no neighbours, no piece";
    EXPECT_EQ(typesAt({6, 6}), std::vector<uint32_t>{171});

    // Succeeds and puts 186 where the 171 stood.
    EXPECT_TRUE(builder.newWall({6, 6}, 0x104, true));
    EXPECT_EQ(typesAt({6, 6}), std::vector<uint32_t>{186});
}

TEST_F(Builder, junctions_are_shown_and_built_only_while_the_building_limit_allows)
{
    // The building limit is 10; the cases below sit below it (5) and at it (10).
    sample.add(s.tables.GameData, [](uint8_t* d) { writeField(d, Fields::GameData::BuildingLimit1, int32_t(10)); });
    struct Case {
        uint16_t buildings;
        uint32_t crossing;
    };
    int32_t y = 6;
    // With 5 buildings the junction cell is built as tower 121; with 10, the own 172 stays and the
    // preview object there has type 0.
    for (const Case c : {Case {5, 121}, Case {10, 172}}) {
        writeField(sample.db->getRecordData(me), Fields::Players::BuildingCount, c.buildings);
        // A junction piece in the middle of the drag from x 8 to 12.
        ownPiece(172, {10, y});
        {
            // The inner block ends the placer and the factory before the cells are read back.
            RSWallSegmentFactory factory(2);
            RSSegmentPlacer placer(&s.mapStore, &factory);
            placer.setStart({8, y});
            placer.dragTo({12, y});
            EXPECT_EQ(getWallInfo(s.mapStore, {10, y}), 0x1F) << c.buildings;
            for (const WallInfo& info : getWallInfoList()) {
                if (info.x == 10) {
                    EXPECT_EQ(s.mapStore.getObject(info.object)->typeId, c.crossing == 121 ? 121u : 0u)
                        << "the preview with " << c.buildings << " buildings";
                }
            }
            // Only commit writes the preview to the map; the readback below checks what it left.
            placer.commit();
        }
        EXPECT_EQ(typesAt({10, y}), std::vector<uint32_t>{c.crossing}) << c.buildings << " buildings";
        EXPECT_EQ(typesAt({9, y}), std::vector<uint32_t>{171});
        y += 6;
    }
}

} // namespace
