// The start settlement of a human and a computer player: on records made for
// the case, at the map's edge, and on the packed sample data.
#include "UnitRecords.h"
#include "WorldTestSupport.h"
#include "fixtures/PackedSampleSession.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace Fields;

// What a settlement holds, counted the same way on every database.
struct Settlement {
    // stock sums the palace's amounts, and stockKinds counts the types whose amount is not 0.
    int palaces = 0, kings = 0, stock = 0, stockKinds = 0, fullFamilies = 0;
    std::map<uint32_t, int> buildings;
    bool kingAtHome = false;
};

// The return of countUnitsOfType is used as the count, and its finished out-parameter fills the
// buildings map. A type with none gets no map entry, so a map holds only the types present.
Settlement countSettlement(GameSession& s, RecordHandle player)
{
    Settlement out;
    int sites = 0, finished = 0;
    out.palaces = s.countUnitsOfType(sites, finished, 82, player);
    out.kings = s.countUnitsOfType(sites, finished, 44, player);
    for (uint32_t type : {85u, 94u, 95u, 120u})
        if (s.countUnitsOfType(sites, finished, type, player))
            out.buildings[type] = finished;
    const RecordHandle palace = s.getPlayersPalace(player), king = s.getPlayersKing(player);
    if (palace && king) {
        // Scans the 24 types from FirstResourceType, reading amounts only when both palace and
        // king exist.
        for (int type = GameSession::FirstResourceType; type < GameSession::FirstResourceType + 24; ++type)
            // The lookup answers the next type up for a type without records.
            if (const RecordHandle good = s.getPropsIDFromType(uint32_t(type), 0, 0);
                good && readField(s.getRecordData(s.database->getParent(good, s.relations.unitType2property)),
                                  UnitTypes::Type) == type)
                if (const int amount = s.getResourceAmount(palace, good)) {
                    out.stock += amount;
                    ++out.stockKinds;
                }
        // The king is at home when his family dwells in the palace and the palace is also his
        // employer.
        const RecordHandle family = s.database->getParent(king, s.relations.family2unit);
        out.kingAtHome = family && s.database->getParent(family, s.relations.dwelling2family) == palace
            && s.database->getParent(king, s.relations.Employer2Unit) == palace;
    }
    // A full family has exactly 4 members, its first member belongs to player and it has a
    // dwelling.
    for (RecordHandle f = s.database->firstRecord(s.tables.Families); f;
         f = s.database->nextRecord(s.tables.Families, f)) {
        int members = 0;
        RecordHandle head = s.database->firstChild(f, s.relations.family2unit);
        for (RecordHandle m = head; m; m = s.database->nextChild(m, s.relations.family2unit))
            ++members;
        if (members == 4 && s.database->getParent(head, s.relations.Player2Unit) == player
            && s.database->getParent(f, s.relations.dwelling2family))
            ++out.fullFamilies;
    }
    return out;
}

// A 64 x 64 map of '.'. Residents 45 to 55 get two flats in type 85, and 44 gets one in type 82.
struct StartSettlement : UnitRecords {
    void SetUp() override
    {
        UnitRecords::SetUp();
        fillMap(s, 64, 64, '.');
        for (uint16_t civilian : {45, 46, 47, 48, 49, 55, 73, 74, 75})
            sample.supertype(civilian, 1027);
        for (uint16_t resident : {45, 46, 47, 48, 49, 55})
            livesIn(resident, 85, 2);
        livesIn(44, 82, 1);
        // Buildings mark their cells and keep off marked ones, as in the sample data.
        for (uint16_t type : {82, 85, 94, 95, 120}) {
            // props also creates the properties record, and the masks are written into it.
            void* d = sample.db->getRecordData(props(type, 2, 100));
            writeField(d, UnitProperties::ToleratedMask, uint16_t(0x10));
            writeField(d, UnitProperties::ForbiddenMask, uint16_t(0x10));
        }
        for (uint16_t type : {44, 45, 46, 47, 48, 49, 55, 73, 74, 75})
            props(type, 1, 10);
        // Five goods with class 3 and party type 0, the five stock kinds the tests expect.
        for (uint16_t good : {12, 15, 18, 19, 20})
            props(good, 3, 0, 0);
    }
    // Without an editor the settlement starts at the record's own screen position.
    void startAt(RecordHandle player, uint16_t x, uint16_t y)
    {
        writeField(sample.db->getRecordData(player), Players::StartX, x);
        writeField(sample.db->getRecordData(player), Players::StartY, y);
    }
    bool destroyed(ObjectId id) { return s.mapStore.getObject(id)->flags & ObjectFlags::Destroyed; }

    TerrainClasses classes;
};

TEST_F(StartSettlement, a_human_player_at_the_maps_corner_gets_its_palace_king_huts_and_four_families)
{
    startAt(p4, 16384, 0); // the cell (0, 0)
    const RecordHandle tree = props(9, 6, 0), deer = props(50, 5, 0), hut = s.findUnitTypeRecord(85);
    const ObjectId inside = s.getUnitsObjectId(s.newUnit(ResourcePlayer, tree, Point<int>{7, 7}, 0, 0));
    const ObjectId animal = s.getUnitsObjectId(s.newUnit(AnimalPlayer, deer, Point<int>{0, 3}, 0, 0));
    const ObjectId outside = s.getUnitsObjectId(s.newUnit(ResourcePlayer, tree, Point<int>{8, 2}, 0, 0));
    const RecordHandle foreign = placed(5, hut, {6, 6});

    // Builds p4's settlement and clears the start area around the start cell.
    s.validateMap(p4);
    // The 16 x 16 area lies three quarters outside the map.
    EXPECT_TRUE(destroyed(inside));
    EXPECT_TRUE(destroyed(animal));
    // From (0, 0) the area spans -8 to 7 on each axis, so (7, 7) and (0, 3) are cleared and (8, 2)
    // is not.
    EXPECT_FALSE(destroyed(outside));
    EXPECT_EQ(sample.db->getParent(foreign, s.relations.Player2Unit), p5) << "other players' units stay";

    const Settlement made = countSettlement(s, p4);
    EXPECT_EQ(made.palaces, 1);
    EXPECT_EQ(made.kings, 1);
    EXPECT_TRUE(made.kingAtHome);
    // 130 units of stock spread over the 5 goods the fixture defines.
    EXPECT_EQ(made.stock, 130);
    EXPECT_EQ(made.stockKinds, 5);
    EXPECT_EQ(made.buildings, (std::map<uint32_t, int>{{85, 2}}));
    // Two huts with two flats each hold the 4 full families.
    EXPECT_EQ(made.fullFamilies, 4);
}

TEST_F(StartSettlement, a_computer_player_gets_more_buildings_and_six_families_and_a_missing_type_is_left_out)
{
    // With the AI flag set, validateMap treats p5 as a computer player.
    writeField(sample.db->getRecordData(p5), Players::PlayerFlags, Players::AiPlayer);
    startAt(p5, 16384, 2048); // the cell (32, 32): the area runs from 24 to 39
    const RecordHandle tree = props(9, 6, 0);
    const ObjectId corner = s.getUnitsObjectId(s.newUnit(ResourcePlayer, tree, Point<int>{24, 39}, 0, 0));
    const ObjectId beyond = s.getUnitsObjectId(s.newUnit(ResourcePlayer, tree, Point<int>{40, 39}, 0, 0));
    // stderr is captured so the test can check that no "no place" message was written.
    testing::internal::CaptureStderr();
    s.validateMap(p5);
    const std::string log = testing::internal::GetCapturedStderr();
    const Settlement made = countSettlement(s, p5);
    EXPECT_EQ(made.buildings, (std::map<uint32_t, int>{{85, 4}, {94, 1}, {95, 1}, {120, 1}}));
    EXPECT_EQ(made.fullFamilies, 6);
    EXPECT_EQ(made.palaces, 1);
    // (24, 39) is the area's corner and is cleared; (40, 39) lies one column past 39 and stays.
    EXPECT_TRUE(destroyed(corner));
    EXPECT_FALSE(destroyed(beyond));
    EXPECT_EQ(log.find("no place"), std::string::npos) << log;

    // Player 4 keeps the start its record was made with, the centre cell
    // (128, 128) of a large map: it lies outside this one and no
    // building finds a place; the failed palace leaves the rest undone.
    testing::internal::CaptureStderr();
    s.validateMap(p4);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no place"), std::string::npos);
    EXPECT_EQ(countSettlement(s, p4).palaces, 0);
    EXPECT_EQ(countSettlement(s, p4).fullFamilies, 0);
    EXPECT_EQ(s.getPlayersKing(p4), 0u);
}

using SampleSettlement = StartedSampleSession;

TEST_F(SampleSettlement, the_sample_data_settles_a_human_and_a_computer_player_on_a_generated_map)
{
    GameSession& s = *session;
    generateSampleMap();
    s.startLocalGame();
    // The two players differ in the fourth and sixth arguments; each is settled on the generated
    // map in turn.
    const RecordHandle human = s.newPlayer(4, 100, "Human", false, 1, 1, false);
    const RecordHandle computer = s.newPlayer(5, 200, "Computer", true, 1, 2, false);
    ASSERT_NE(human, 0u);
    ASSERT_NE(computer, 0u);
    s.validateMap(human);
    s.validateMap(computer);

    const Settlement first = countSettlement(s, human), second = countSettlement(s, computer);
    EXPECT_EQ(first.palaces, 1);
    EXPECT_TRUE(first.kingAtHome);
    EXPECT_EQ(first.stock, 130);
    EXPECT_EQ(first.stockKinds, 5);
    // The human gets the same counts as on the records built for the case above.
    EXPECT_EQ(first.buildings, (std::map<uint32_t, int>{{85, 2}}));
    EXPECT_EQ(first.fullFamilies, 4);
    EXPECT_EQ(second.palaces, 1);
    EXPECT_TRUE(second.kingAtHome);
    EXPECT_EQ(second.buildings, (std::map<uint32_t, int>{{85, 4}, {94, 1}, {95, 1}, {120, 1}}));
    EXPECT_EQ(second.fullFamilies, 6);
}

} // namespace
