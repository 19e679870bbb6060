// Turret guards, doors, names, daily needs, reservations and the end of a player.
#include "UnitRecords.h"
#include "fixtures/HeardEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace Fields;

struct UnitNeeds : UnitRecords {
    void SetUp() override
    {
        UnitRecords::SetUp();
        s.mapStore.setSize(16, 16);
    }
    uint8_t doorUsers(RecordHandle u) { return readField(s.getRecordData(u), Units::DoorUsers); }
    // A Food record is always linked below the unit type. It is linked below the party only when
    // partyRecord is non-zero.
    RecordHandle food(uint16_t type, RecordHandle partyRecord, uint8_t level, uint8_t need, uint8_t event)
    {
        const RecordHandle f = sample.add(s.tables.Food, [&](uint8_t* d) {
            writeField(d, Food::DailyNeed, need);
            writeField(d, Food::TechLevel, level);
            writeField(d, Food::Event, event);
        });
        sample.db->link(s.relations.unitType2food, sample.unitType(type), f);
        if (partyRecord)
            sample.db->link(s.relations.party2food, partyRecord, f);
        return f;
    }
};

TEST_F(UnitNeeds, a_turret_keeps_the_first_guards_up_to_its_number)
{
    const RecordHandle guardProps = props(72, 1, 10);
    // Links the guard type 72 as an employee of type 121, the turret type.
    sample.db->link(s.relations._employer2employee, sample.unitType(121), sample.unitType(72));
    const RecordHandle turret = placed(4, props(121, 2, 100), {5, 5});
    struct Case {
        uint8_t number;
        size_t kept;
    } cases[] = {{2, 2}, {0, 0}, {9, 4}};
    for (const Case& c : cases) {
        std::vector<RecordHandle> guards;
        // Four fresh guards are linked each round, in order, so "first" means link order.
        for (int i = 0; i < 4; ++i) {
            guards.push_back(unit(p4, guardProps));
            sample.db->link(s.relations.Employer2Unit, turret, guards.back());
        }
        s.setTurretsGuardNumber(turret, c.number);
        EXPECT_EQ(readField(s.getRecordData(turret), Units::GuardNumber), c.number);
        const std::vector<RecordHandle> kept(guards.begin(), guards.begin() + long(c.kept));
        // The kept guards must be exactly the first c.kept in link order, with the rest unlinked.
        EXPECT_EQ(children(turret, s.relations.Employer2Unit), kept) << int(c.number);
        for (size_t i = c.kept; i < guards.size(); ++i)
            EXPECT_NE(s.isUnitOnLivingStatus(guards[i], 3), 0u) << "dismissed guards look for work";
        for (RecordHandle g : guards)
            sample.db->deleteRecord(g, 1);
    }
}

TEST_F(UnitNeeds, doors_count_their_users_within_eight_bits)
{
    const RecordHandle hut = placed(4, props(85, 2, 100), {5, 5});
    s.openDoor(hut);
    s.openDoor(hut);
    EXPECT_EQ(doorUsers(hut), 2);
    for (int i = 0; i < 3; ++i)
        s.closeDoor(hut);
    EXPECT_EQ(doorUsers(hut), 0) << "closing a closed door changes nothing";
    writeField(sample.db->getRecordData(hut), Units::DoorUsers, uint8_t(255));
    s.openDoor(hut);
    // The count is kept in one byte: opening at 255 gives 0.
    EXPECT_EQ(doorUsers(hut), 0);
    // Handle 0 must be accepted by both calls without a crash.
    s.openDoor(0);
    s.closeDoor(0);
}

TEST_F(UnitNeeds, daily_needs_match_the_level_and_the_party)
{
    // Three records for type 45: party level 2 with need 9, party level 1 with need 3, and a
    // partyless level 1 with need 5.
    food(45, party, 2, 9, 30);
    food(45, party, 1, 3, 31);
    food(45, 0, 1, 5, 32);
    // Player 4 at level 1 gets the party record's 3, not the partyless 5.
    EXPECT_EQ(s.getDailyNeed(p4, sample.unitType(45), 1), 3);
    EXPECT_EQ(s.getDailyNeed(p4, sample.unitType(45), 2), 9);
    EXPECT_EQ(s.getDailyNeed(p4, sample.unitType(45), 3), 0) << "no record for the level";
    EXPECT_EQ(s.getDailyNeed(0, sample.unitType(45), 1), 5) << "without player only records without party";
    // Given a type number, the player's own level is used, which is 1 here.
    EXPECT_EQ(s.getDailyNeed(p4, 45), 3) << "the player's level 1";
    // The event comes from the same record, so 31.
    EXPECT_EQ(s.getEventFromNeed(p4, 45), 31);
    EXPECT_EQ(s.getDailyNeed(p4, 46), 0);
    EXPECT_EQ(s.getEventFromNeed(p4, 46), 0);
}

TEST_F(UnitNeeds, flats_of_a_type_and_names_of_units)
{
    livesIn(45, 85, 4);
    EXPECT_EQ(s.getMaxInhabitants(85), 4);
    EXPECT_EQ(s.getMaxInhabitants(86), 0);
    // Handle 0 yields an empty name.
    EXPECT_EQ(s.getUnitsName(0), "");
}

// Characters with a blocking mask are named by party, sex and creation value and
// get one of their type's looks; others stay unnamed.
TEST_F(UnitNeeds, named_characters_get_a_name_id_and_an_appearance_letter)
{
    s.mapStore.setSize(32, 32);
    // The mask decides whether a character is named, NameKind gives the sex, and variants is the
    // number of looks.
    auto character = [&](uint16_t type, uint16_t mask, uint8_t sex, uint8_t variants) {
        const RecordHandle p = props(type, 1, 10);
        uint8_t* d = static_cast<uint8_t*>(sample.db->getRecordData(p));
        writeField(d, UnitProperties::ForbiddenMask, mask);
        writeField(d, UnitProperties::NameKind, sex);
        writeField(d, UnitProperties::AppearanceVariants, variants);
        return p;
    };
    const RecordHandle woman = character(45, 0x100, 2, 3), man = character(46, 0x100, 1, 0);
    const RecordHandle unnamed = character(47, 0, 1, 3), lone = character(48, 0x100, 1, 1);
    auto make = [&](RecordHandle p, uint32_t value) { return s.newUnit(4, p, Point<int>{5, 5}, 0, value); };
    auto nameId = [&](RecordHandle u) { return readField(s.getRecordData(u), Units::NameId); };
    auto letter = [&](RecordHandle u) { return char(readField(s.getRecordData(u), Units::AppearanceLetter)); };

    const RecordHandle a = make(woman, 37), b = make(woman, 37), c = make(man, 200), d = make(unnamed, 37);
    // The expected id is 8192 + 4096 + 37 = 12325.
    EXPECT_EQ(nameId(a), (1u << 13) | (1u << 12) | 37u);  // party 1, second sex
    // The first sex sets no 4096 bit: 8192 + 200 = 8392.
    EXPECT_EQ(nameId(c), (1u << 13) | 200u);
    EXPECT_GE(letter(a), 'A');
    EXPECT_LE(letter(a), 'C');
    EXPECT_EQ(letter(b), letter(a)) << "the same value draws the same look";
    EXPECT_EQ(letter(c), 'A') << "a type without variants shows the first";
    EXPECT_EQ(nameId(d), 0u);
    EXPECT_EQ(letter(d), '\0');

    // Letters spread over the variants as the values change.
    std::vector<char> seen;
    // Forty creation values must reach every one of the three letters.
    for (uint32_t value = 1; value <= 40; ++value)
        seen.push_back(letter(make(woman, value)));
    for (char l : {'A', 'B', 'C'})
        EXPECT_NE(std::count(seen.begin(), seen.end(), l), 0) << l;

    // An upgrade draws the look again from the new type's variants.
    ASSERT_TRUE(s.modifyUnit(s.getUnitsObjectId(a), GameSession::UpgradeUnit, 48));
    EXPECT_EQ(sample.db->getParent(a, s.relations.Property2Unit), lone);
    EXPECT_EQ(letter(a), 'A');
    EXPECT_EQ(nameId(a), (1u << 13) | (1u << 12) | 37u);
}

TEST_F(UnitNeeds, reservations_of_every_listed_player_are_cleared_on_the_whole_map)
{
    const RecordHandle tree = props(9, 6, 0);
    std::vector<ObjectId> ids;
    for (Point<int> cell : {Point<int>{0, 0}, Point<int>{15, 15}, Point<int>{7, 3}}) {
        ids.push_back(s.getUnitsObjectId(s.newUnit(3, tree, cell, 0, 0)));
        s.mapStore.getObject(ids.back())->lastWord |= 0x0F00; // players 4 to 7
    }
    // The clear works on the whole map. It covers the corner cells (0, 0) and (15, 15) as well as
    // the middle cell (7, 3).
    s.unlockResources();
    for (ObjectId id : ids)
        EXPECT_EQ(s.mapStore.getObject(id)->lastWord & 0x0F00, 0x0C00u) << "players 6 and 7 are not in the game";
}

TEST_F(UnitNeeds, a_destroyed_player_takes_every_unit_also_one_without_map_object)
{
    IGViewEnvironment root{Rect{0, 0, 100, 100}};
    HeardEvents& listener = *new HeardEvents(&root);
    // The listener hears only events of kind 0x1000000, exactly one of which the destruction
    // sends.
    root.listeners[&listener] = 0x1000000;
    const RecordHandle hut = props(85, 2, 100), man = props(45, 1, 10);
    placed(4, hut, {3, 3});
    placed(4, man, {6, 6});
    unit(p4, man); // no map object
    const RecordHandle other = placed(5, man, {8, 8});
    // Player 4 is the menu player, so destroying him must reset the menu player to NoPlayer.
    s.setMenuPlayerId(4);
    s.destroyPlayer(4);
    EXPECT_EQ(s.getPlayer(4), 0u);
    EXPECT_EQ(s.menuPlayerId, NoPlayer);
    // Only player 5's man remains, so the unit without a map object went as well.
    EXPECT_EQ(count(s.tables.Units), 1u);
    EXPECT_EQ(sample.db->getParent(other, s.relations.Player2Unit), p5);
    EXPECT_EQ(s.playerIds, (std::list<PlayerId>{5}));
    EXPECT_EQ(listener.heard, (std::vector<std::pair<uint32_t, int32_t>>{{0x1000000, 0}}));

    testing::internal::CaptureStderr();
    // Player 4 no longer exists, so the call fails and logs the exact line.
    EXPECT_FALSE(s.stubDestroyPlayer(4));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("stubDestroyPlayer: player == 0\n"), std::string::npos);
    s.activePlayerMask &= ~(1u << 5);
    // Player 5 is not active, so destroying him leaves him in place.
    s.destroyPlayer(5);
    EXPECT_NE(s.getPlayer(5), 0u) << "an inactive player stays";
}

} // namespace
