// Units made, changed and destroyed through the session, inventions and
// technology levels, and the operations that work on both.
#include "fixtures/HeardEvents.h"
#include "fixtures/SampleDefinitionSession.h"
#include "game/core/CommandMap.h"
#include "game/map/ObjectManager.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Fields;

// Fixture for every test here: SetUp binds the sample definitions, adds one game data record, two
// parties and four tribes tied to the first party, then starts a local game; the helpers below
// build properties records, players and units on that state and read back counters, row counts and
// map cells.
struct Units : ::testing::Test {
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // against an unbound sample.
        ASSERT_TRUE(sample.bind());
        gameData = sample.add(s.tables.GameData);
        // Party type 1 marks the party the helpers use by default; props writes type 2 into a
        // record only when it is made for otherParty.
        party = sample.add(s.tables.Parties, [](uint8_t* d) { writeField(d, Parties::PartyType, uint16_t(1)); });
        otherParty = sample.add(s.tables.Parties, [](uint8_t* d) { writeField(d, Parties::PartyType, uint16_t(2)); });
        // A tribe belongs to one player: one each for the players 4 to 7.
        for (uint16_t id = 100; id < 104; ++id) {
            const RecordHandle tribe =
                sample.add(s.tables.Tribes, [&](uint8_t* d) { writeField(d, Tribes::TribeId, id); });
            sample.db->link(s.relations.Party2Tribe, party, tribe);
        }
        s.startLocalGame();
    }

    // A properties record of the type for the party (party 0: the first party).
    RecordHandle props(uint16_t typeNumber, uint8_t unitClass, uint16_t typeId, RecordHandle forParty = 0)
    {
        // Writes class, type id and party type, and names the record "T" plus the type id, so
        // props(45, 1, 45) is called T45, the name the session prints in its log further down.
        const RecordHandle p = sample.add(s.tables.UnitProperties, [&](uint8_t* d) {
            writeField(d, UnitProperties::UnitClass, unitClass);
            writeField(d, UnitProperties::TypeId, typeId);
            writeField(d, UnitProperties::PartyType, uint8_t(forParty == otherParty ? 2 : 1));
            writeText(d, UnitProperties::Name, "T" + std::to_string(typeId));
        });
        // The record joins unit type typeNumber, which may differ from the type id written above:
        // props(155, 4, 411, otherParty) joins unit type 155 but carries id 411.
        sample.db->link(s.relations.unitType2property, sample.unitType(typeNumber), p);
        // A forParty of 0 means the first party, so props(11, 3, 11, 0) and props(11, 3, 11) build
        // the same links.
        sample.db->link(s.relations.Party2Property, forParty ? forParty : party, p);
        return p;
    }
    RecordHandle player(PlayerId id, int level = 1)
    {
        // The second argument is 96 plus the id, so player 4 passes 100, the TribeId of the first
        // tribe made in SetUp; later tests pass 0 there instead and treat those players as having
        // no party.
        return s.newPlayer(id, 96 + id, "P" + std::to_string(id), false, level, 0, false);
    }
    // Returns 0 when the session refuses the creation, as the tests of refused creations rely on.
    RecordHandle make(PlayerId owner, RecordHandle properties, Point<int> cell = {3, 5}, uint32_t flags = 0)
    {
        return s.newUnit(owner, properties, cell, flags, 0);
    }
    ObjectId idOf(RecordHandle unit) { return s.getUnitsObjectId(unit); }
    const ObjectEntry* object(RecordHandle unit) { return s.mapStore.getObject(idOf(unit)); }
    uint16_t counter(RecordHandle p, const RecordField<uint16_t>& f) { return readField(s.getRecordData(p), f); }
    // getUnitCount fills two out counters, sites and others, that this helper drops; only its
    // return value, the units of those properties owned by p, is used.
    int owned(RecordHandle p, RecordHandle properties)
    {
        int sites = 0, others = 0;
        return s.getUnitCount(sites, others, properties, p);
    }
    uint32_t count(uint32_t table) { return sample.db->getRecordCount(table); }
    // Walks the linked list kept for a cell, from getCellValue along next until a value at or past
    // ListEnd; an object kept off the map, such as a unit inside a building, is not found even
    // when its entry holds the cell.
    bool onMap(ObjectId id, Point<int> cell)
    {
        for (uint32_t link = s.mapStore.getCellValue(cell); link < MapStore::ListEnd;
             link = s.mapStore.getLink(link).next)
            if (s.mapStore.getLink(link).objectId == id)
                return true;
        return false;
    }

    // sample owns the session and must be declared before s: members initialize in declaration
    // order, so s binds to *sample.session only after sample is built.
    SampleDefinitionSession sample;
    GameSession& s = *sample.session;
    // Handles stay 0 until SetUp fills them.
    RecordHandle gameData = 0;
    RecordHandle party = 0;
    RecordHandle otherParty = 0;
};

TEST_F(Units, new_units_by_class)
{
    // The expected counters show what these supertypes do: only the civilian type 45 raises
    // CharacterCount, and the wall type 121, under 1005 and so under 1060, leaves BuildingCount
    // alone while the plain building 85 raises it.
    sample.supertype(45, 1027);
    sample.supertype(1005, 1060);
    sample.supertype(121, 1005);
    const RecordHandle p = player(4);
    // One row per unit class: whether a Units row is made, whether the object enters its cell's
    // list, the expected object flags apart from OnMap, and how far the character and building
    // counters rise.
    struct Case {
        const char* what;
        RecordHandle properties;
        bool unitRecord;
        bool placed;
        uint32_t flags;
        int characters, buildings;
    } cases[] = {
        {"civilian", props(45, 1, 45), true, true, 0x2000, 1, 0},
        {"fighter", props(60, 1, 60), true, true, 0x2000, 0, 0},
        {"building", props(85, 2, 85), true, true, 0x2800, 0, 1},
        {"wall", props(121, 2, 121), true, true, 0x2800, 0, 0},
        {"invention", props(150, 4, 150), true, false, 0, 0, 0},
        {"good", props(11, 3, 11, 0), true, false, 0x2000, 0, 0},
        {"tree", props(36, 6, 36, 0), false, true, 0x2800, 0, 0},
        {"road", props(130, 9, 130), true, true, 0x2800, 0, 0},
    };
    // Each case on a cell of its own: a new building clears the ground it stands on.
    Point<int> cell{0, 5};
    // Counters and the row count are read before each creation and compared after it, so each case
    // is checked for its own change alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cells run three apart, from (3, 5) for the civilian to (24, 5) for the road.
        cell.x += 3;
        const uint16_t characters = counter(p, Players::CharacterCount);
        const uint16_t buildings = counter(p, Players::BuildingCount);
        const uint32_t units = count(s.tables.Units);
        const RecordHandle made = make(4, c.properties, cell);
        ASSERT_NE(made, 0u);
        // Only the tree adds no Units row.
        EXPECT_EQ(count(s.tables.Units), units + (c.unitRecord ? 1 : 0));
        ObjectId id = 0;
        if (c.unitRecord) {
            id = idOf(made);
            EXPECT_EQ(objectOwner(id), 4u);
            EXPECT_EQ(sample.db->getParent(made, s.relations.Player2Unit), p);
            EXPECT_EQ(sample.db->getParent(made, s.relations.Property2Unit), c.properties);
        } else {
            EXPECT_EQ(made, c.properties); // the map object stands for the record
            // With no unit record to ask, the test scans object ids 0x40000001 up to 0x400000FF
            // for the entry that points at the properties record; the !id test stops the scan at
            // the first hit.
            for (ObjectId candidate = 0x40000001; !id && candidate < 0x40000100; ++candidate)
                if (const ObjectEntry* e = s.mapStore.getObject(candidate); e && e->recordHandle == made)
                    id = candidate;
        }
        const ObjectEntry* entry = s.mapStore.getObject(id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->recordHandle, made);
        // OnMap is masked out so this compares the other flags, while the next line checks
        // placement on its own.
        EXPECT_EQ(entry->flags & ~ObjectFlags::OnMap, c.flags);
        EXPECT_EQ(onMap(id, cell), c.placed);
        // The invention, expected with flags 0, gets no check of type or position.
        if (c.flags) {
            // The object's type joins the type id in the low 16 bits with the unit class above
            // them: the building, id 85 in class 2, gives 0x20055.
            EXPECT_EQ(entry->typeId, readField(s.getRecordData(c.properties), UnitProperties::TypeId)
                                         | uint32_t(readField(s.getRecordData(c.properties), UnitProperties::UnitClass)) << 16);
            EXPECT_EQ((Point<int>{entry->x, entry->y}), cell);
        }
        EXPECT_EQ(counter(p, Players::CharacterCount), characters + c.characters);
        EXPECT_EQ(counter(p, Players::BuildingCount), buildings + c.buildings);
    }
}

TEST_F(Units, listeners_hear_of_the_own_players_new_persons_buildings_and_inventions)
{
    IGViewEnvironment root{Rect{0, 0, 100, 100}};
    HeardEvents& listener = *new HeardEvents(&root);
    // The mask admits the three codes heard below: 1 for a person, 4 for a building and 16 for an
    // invention, each paired with the new object's id.
    root.listeners[&listener] = 0x1 | 0x4 | 0x10;
    player(4);
    player(5);
    // Player 4 is the local player, and only its creations are heard; the person and hut made for
    // player 5 add nothing.
    ASSERT_EQ(s.myPlayerId, 4);
    const RecordHandle person = props(45, 1, 45), hut = props(85, 2, 85), plough = props(150, 4, 150);
    const ObjectId ids[] = {idOf(make(4, person)), idOf(make(4, hut)), idOf(make(4, plough))};
    make(5, person);
    make(5, hut);
    EXPECT_EQ(listener.heard, (std::vector<std::pair<uint32_t, int32_t>>{
                                  {1, int32_t(ids[0])}, {4, int32_t(ids[1])}, {16, int32_t(ids[2])}}));
}

TEST_F(Units, fine_positions_of_a_person_and_a_building)
{
    player(4);
    const RecordHandle person = make(4, props(45, 1, 45), {3, 5});
    const RecordHandle hut = make(4, props(85, 2, 85), {3, 5});
    // X = (y - x) * 64 + 16384, Y = (x + y) * 32, a person 32 lower; a building counts from (x + 1, y + 1).
    EXPECT_EQ(readField(s.getRecordData(person), Fields::Units::FromScreenPos), 16512u | (288u << 16));
    // Worked for (3, 5): X = (5 - 3) * 64 + 16384 = 16512 and Y = (3 + 5) * 32 + 32 = 288, packed
    // with X in the low 16 bits; a unit that has not moved has equal from and to positions.
    EXPECT_EQ(readField(s.getRecordData(person), Fields::Units::ToScreenPos), 16512u | (288u << 16));
    EXPECT_EQ(object(person)->drawKey, 16512u | (288u << 16));
    // The hut counts from (4, 6): X = (6 - 4) * 64 + 16384 = 16512 and Y = (4 + 6) * 32 = 320.
    EXPECT_EQ(object(hut)->drawKey, 16512u | (320u << 16));
}

TEST_F(Units, a_new_unit_takes_the_initial_satisfaction_and_the_clocks_time)
{
    player(4);
    writeField(sample.db->getRecordData(gameData), GameData::InitialSatisfaction, uint8_t(70));
    s.gameClock->offset = 1234.75;
    // Speed 0 holds the clock at its offset, so the time read at creation is exactly 1234.75.
    s.gameClock->speed = 0.0;
    const RecordHandle person = make(4, props(45, 1, 45));
    EXPECT_EQ(readField(s.getRecordData(person), Fields::Units::BaseSatisfaction), 70);
    // The stored creation time is 1234: the fraction is dropped.
    EXPECT_EQ(readField(s.getRecordData(person), Fields::Units::CreationTime), 1234);
}

TEST_F(Units, refused_creations_make_nothing)
{
    const RecordHandle p = player(4);
    const RecordHandle person = props(45, 1, 45);
    s.sessionMode = 0;
    // The mask 0xFFEF clears bit 4; with session mode 0 this bars player 4, and the refused call
    // adds no Units row.
    s.activePlayerMask = 0xffff & ~(1u << 4);
    EXPECT_EQ(make(4, person), 0u);
    EXPECT_EQ(count(s.tables.Units), 0u);

    // Starting the local game again lets player 4 make units, so the refusals below come from
    // other causes.
    s.startLocalGame();
    EXPECT_EQ(make(5, person), 0u) << "player 5 has no record";
    EXPECT_EQ(count(s.tables.Units), 0u);

    // The limit cannot fall below the present count: 0 here, so no id is left.
    static_cast<OwnedObjectManager*>(s.mapStore.getObjectManager(4))->setInfo({1, 0, 0});
    // stderr is captured so both messages, the session's one naming T45 and P4 and the shorter
    // one, can be searched for.
    testing::internal::CaptureStderr();
    EXPECT_EQ(make(4, person), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("GameSession: Ran out of free object IDs when building T45 for player P4.\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("ran out of free objectIDs...\n"), std::string::npos) << log;
    EXPECT_EQ(count(s.tables.Units), 0u);
    // A failed creation leaves the character counter at 0.
    EXPECT_EQ(counter(p, Players::CharacterCount), 0u);
}

TEST_F(Units, a_unit_made_at_another_takes_its_cell_and_master_and_stays_off_the_map)
{
    player(4);
    const RecordHandle palace = make(4, props(82, 2, 82), {20, 30});
    // This overload takes the palace record in place of a cell.
    const RecordHandle king = s.newUnit(4, props(44, 1, 44), palace, 0, 0);
    ASSERT_NE(king, 0u);
    EXPECT_EQ(sample.db->getParent(king, s.relations.Master2Unit), palace);
    // The king takes the palace's cell, (20, 30), as its position, yet stays off that cell's list,
    // which holds the palace.
    EXPECT_EQ((Point<int>{object(king)->x, object(king)->y}), (Point<int>{20, 30}));
    EXPECT_FALSE(object(king)->flags & ObjectFlags::OnMap);
    EXPECT_FALSE(onMap(idOf(king), {20, 30}));
    EXPECT_TRUE(onMap(idOf(palace), {20, 30}));
}

TEST_F(Units, a_mine_cavern_opens_a_site_for_its_mine)
{
    player(4);
    // Both veins are class 7 records of the first party; only veinB carries MineVariantBit.
    const RecordHandle vein = props(190, 7, 190, 0);
    const RecordHandle veinB = props(191, 7, 191, 0);
    writeField(s.database->getRecordData(veinB), UnitProperties::Flags, UnitProperties::MineVariantBit);
    make(4, vein, {10, 10});
    make(4, veinB, {20, 20});
    // Each vein made adds one site to the list kept under 106.
    ASSERT_EQ(s.mineSites[106].size(), 2u);
    uint8_t orientation = 0;
    // A 4 x 4 footprint whose test corner (x - 1, y) lands on (13, 10).
    EXPECT_TRUE(s.canPlaceMine(Rect{14, 10, 4, 4}, 106, orientation));
    orientation = 1;
    // The second check uses orientation 1 and a footprint at (21, 24), near the second vein at
    // (20, 20).
    EXPECT_TRUE(s.canPlaceMine(Rect{21, 24, 4, 4}, 106, orientation));
}

TEST_F(Units, upgrading_moves_a_person_but_only_relooks_a_building)
{
    sample.supertype(45, 1027);
    const RecordHandle p = player(4);
    const RecordHandle settler = props(45, 1, 45), knight = props(60, 1, 60);
    const RecordHandle palace = props(82, 2, 82), palaceII = props(83, 2, 83);
    const RecordHandle person = make(4, settler), building = make(4, palace);
    const RecordHandle stays = make(4, settler);
    // Only the two settlers count as characters; the palace is a building.
    ASSERT_EQ(counter(p, Players::CharacterCount), 2u);

    // The person moves to the knight record and its object type follows; leaving the settler type
    // drops the character count from 2 to 1.
    EXPECT_TRUE(s.modifyUnit(idOf(person), GameSession::UpgradeUnit, 60));
    EXPECT_EQ(sample.db->getParent(person, s.relations.Property2Unit), knight);
    EXPECT_EQ(object(person)->typeId, 60u | 1u << 16);
    EXPECT_EQ(counter(p, Players::CharacterCount), 1u);
    // stays is still the first settler child, so the move detaches only the upgraded unit.
    EXPECT_EQ(sample.db->firstChild(settler, s.relations.Property2Unit), stays);

    EXPECT_TRUE(s.modifyUnit(idOf(building), GameSession::UpgradeUnit, 83));
    // A building keeps its properties record; only the object's type changes to 83 in class 2, and
    // palaceII gains no unit.
    EXPECT_EQ(sample.db->getParent(building, s.relations.Property2Unit), palace);
    EXPECT_EQ(sample.db->firstChild(palaceII, s.relations.Property2Unit), 0u);
    EXPECT_EQ(object(building)->typeId, 83u | 2u << 16);

    // A type id without properties would leave the unit without any.
    EXPECT_FALSE(s.modifyUnit(idOf(stays), GameSession::UpgradeUnit, 999));
    EXPECT_EQ(sample.db->getParent(stays, s.relations.Property2Unit), settler);
    EXPECT_EQ(object(stays)->typeId, 45u | 1u << 16);
    EXPECT_FALSE(s.modifyUnit(0x40000999, GameSession::UpgradeUnit, 60)) << "no such object";
    // Clearing bit 4 makes player 4 inactive, and the refused upgrade leaves the record as it was.
    s.activePlayerMask &= ~(1u << 4);
    EXPECT_FALSE(s.modifyUnit(idOf(stays), GameSession::UpgradeUnit, 60)) << "inactive owner";
    EXPECT_EQ(sample.db->getParent(stays, s.relations.Property2Unit), settler);
}

TEST_F(Units, destroying_removes_record_object_and_selection_entry_once)
{
    sample.supertype(45, 1027);
    const RecordHandle p = player(4);
    const RecordHandle person = make(4, props(45, 1, 45)), hut = make(4, props(85, 2, 85));
    const ObjectId personId = idOf(person), hutId = idOf(hut);
    // Both units are selected so the test can see that only the destroyed one leaves the
    // selection.
    s.selection = {personId, hutId};
    const RecordHandle wood = props(11, 3, 11, 0);
    s.addResourceToUnit(person, wood, 3);

    // Destroying takes the person's Units row and selection entry and lowers CharacterCount, yet
    // its map entry stays, marked Destroyed.
    EXPECT_TRUE(s.destroyUnit(personId, 0));
    EXPECT_EQ(s.selection, (std::set<ObjectId>{hutId}));
    EXPECT_EQ(count(s.tables.Units), 1u);
    // The body stays on its cell until its time-out.
    EXPECT_TRUE(s.mapStore.getObject(personId)->flags & ObjectFlags::Destroyed);
    EXPECT_TRUE(onMap(personId, {3, 5}));
    EXPECT_EQ(counter(p, Players::CharacterCount), 0u);
    // A repeated call returns true and changes no count.
    EXPECT_TRUE(s.destroyUnit(personId, 0)) << "a second time: accepted, nothing more";
    EXPECT_EQ(count(s.tables.Units), 1u);

    // The hut goes with argument 1; its row goes too, leaving none, and BuildingCount falls to 0.
    EXPECT_TRUE(s.destroyUnit(hutId, 1));
    EXPECT_EQ(counter(p, Players::BuildingCount), 0u);
    EXPECT_EQ(count(s.tables.Units), 0u);
    EXPECT_FALSE(s.destroyUnit(0x40000999, 0)) << "no such object";
    // Id 0 is refused like an unknown id.
    EXPECT_FALSE(s.destroyUnit(0, 0));
}

TEST_F(Units, destroying_a_finished_temple_records_event_36)
{
    const RecordHandle p = player(4);
    const RecordHandle temple = props(118, 2, 118);
    // Counts the daily events linked to the player.
    auto events = [&] {
        size_t n = 0;
        for ([[maybe_unused]] RecordHandle e : sample.db->children(p, s.relations.player2dailyEvent))
            ++n;
        return n;
    };
    sample.add(s.tables.LivingStates, [](uint8_t* d) { writeField(d, LivingStates::Id, 8); });
    // Finishing a temple records an event of its own: count what destruction adds.
    const RecordHandle site = make(4, temple, {5, 5}), finished = make(4, temple, {9, 9}, 1);
    // before is read after both temples exist, so events from their creation are not counted.
    const size_t before = events();
    // site was made with flags 0, and destroying it adds no event.
    s.destroyUnit(idOf(site), 0);
    EXPECT_EQ(events(), before);
    s.destroyUnit(idOf(finished), 2);
    EXPECT_EQ(events(), before) << "flag 2 skips it";
    // A new finished temple on (9, 9), free again; built is read after it, so only the destruction
    // is counted.
    const RecordHandle again = make(4, temple, {9, 9}, 1);
    const size_t built = events();
    s.destroyUnit(idOf(again), 0);
    EXPECT_EQ(events(), built + 1);
}

TEST_F(Units, a_destroyed_mercenary_takes_its_family_along)
{
    sample.supertype(60, 1009);
    player(4);
    const RecordHandle knight = props(60, 1, 60);
    // Makes a family record and that many knights, tying each to it with setUnitsFamily; returns
    // the units in order.
    auto family = [&](int members) {
        const RecordHandle f = sample.add(s.tables.Families);
        std::vector<RecordHandle> units;
        for (int i = 0; i < members; ++i) {
            units.push_back(make(4, knight));
            s.setUnitsFamily(f, units.back());
        }
        return units;
    };
    const std::vector<RecordHandle> band = family(3);
    std::vector<ObjectId> ids;
    for (RecordHandle u : band)
        ids.push_back(idOf(u));
    // Destroying the middle member marks all three entries Destroyed and leaves no Units row.
    EXPECT_TRUE(s.destroyUnit(ids[1], 0));
    for (ObjectId id : ids)
        EXPECT_TRUE(s.mapStore.getObject(id)->flags & ObjectFlags::Destroyed) << std::hex << id;
    EXPECT_EQ(count(s.tables.Units), 0u);

    const std::vector<RecordHandle> kept = family(2);
    // With argument 2 only kept[0] goes; kept[1] keeps its row.
    EXPECT_TRUE(s.destroyUnit(idOf(kept[0]), 2));
    EXPECT_EQ(count(s.tables.Units), 1u) << "flag 2 leaves the family";

    const RecordHandle alone = make(4, knight);
    s.killMercenaries(alone, 0); // no family
    s.killMercenaries(kept[1], 0); // the only member left
    // Neither killMercenaries call removed a unit: alone and kept[1] both remain.
    EXPECT_EQ(count(s.tables.Units), 2u);
}

TEST_F(Units, interact_unit_passes_over_what_it_cannot_order)
{
    player(4);
    const RecordHandle person = make(4, props(45, 1, 45)), hut = make(4, props(85, 2, 85));
    // This test makes no record for player 12, yet the count of 3 below shows the unit was made.
    const RecordHandle robber = make(12, props(45, 1, 45));
    // The selection mixes the own person, the hut, the unit of owner 12 and an id with no object.
    s.selection = {idOf(person), idOf(hut), idOf(robber), 0x40000999};
    const std::set<ObjectId> before = s.selection;
    // interactUnit returns true and changes neither the selection nor the units.
    EXPECT_TRUE(s.interactUnit(hut));
    EXPECT_EQ(s.selection, before);
    EXPECT_EQ(count(s.tables.Units), 3u);
}

TEST_F(Units, removing_from_a_player_empties_the_stores_in_order)
{
    sample.supertype(94, 1002);
    const RecordHandle p = player(4);
    const RecordHandle store = props(94, 2, 94), wood = props(11, 3, 11, 0);
    const RecordHandle first = make(4, store, {1, 1}), second = make(4, store, {9, 9});
    s.addResourceToUnit(first, wood, 30);
    s.addResourceToUnit(second, wood, 20);
    // Removal runs through the stores in the order made: 30 from the first, then 10 from the
    // second, so 40 - 30 - 10 = 0 is left unremoved and returned.
    EXPECT_EQ(s.removeResourceFromPlayer(p, wood, 40), 0);
    EXPECT_EQ(s.getResourceAmount(first, wood), 0);
    EXPECT_EQ(s.getResourceAmount(second, wood), 10);
    EXPECT_EQ(s.removeResourceFromPlayer(p, wood, -5), 0);
    EXPECT_EQ(s.getResourceAmount(second, wood), 10) << "a negative amount adds nothing";

    const RecordHandle partyless = s.newPlayer(5, 0, "P5", false, 1, 0, false);
    // A player without a party gets the full 7 back: nothing was removed.
    EXPECT_EQ(s.removeResourceFromPlayer(partyless, wood, 7), 7);
}

// Adds the invention records of types 155 and 156 that serve as the markers for levels 2 and 3,
// made after the base SetUp.
struct Tech : Units {
    void SetUp() override
    {
        Units::SetUp();
        level2 = props(155, 4, 155);
        level3 = props(156, 4, 156);
    }
    // Writes a condition text into the game data record.
    void condition(const TextField& field, const std::string& text)
    {
        writeText(s.database->getRecordData(gameData), field, text);
    }
    RecordHandle level2 = 0, level3 = 0;
};

TEST_F(Tech, levels_follow_the_markers_and_only_rise)
{
    sample.require(level3, level2);
    const RecordHandle p = player(4);
    EXPECT_EQ(s.getTechlevel(p), 1);
    // None of 1, 0, 4 or -2 makes a unit: 1 is the level held and the others lie outside 2 and 3.
    for (int level : {1, 0, 4, -2}) {
        s.setTechlevel(p, level);
        EXPECT_EQ(count(s.tables.Units), 0u) << level;
    }
    s.setTechlevel(p, 2);
    EXPECT_EQ(s.getTechlevel(p), 2);
    s.setTechlevel(p, 3);
    EXPECT_EQ(s.getTechlevel(p), 3);
    // Asking for 2 at level 3 keeps 3.
    s.setTechlevel(p, 2);
    EXPECT_EQ(s.getTechlevel(p), 3);
    // Reaching 3 after 2 gives one unit of each marker, not a second level 2 unit.
    EXPECT_EQ(owned(p, level2), 1);
    EXPECT_EQ(owned(p, level3), 1);
    EXPECT_EQ(s.getTechlevel(player(5, 3)), 3) << "a new player starts at its level";

    const RecordHandle partyless = s.newPlayer(6, 0, "P6", false, 3, 0, false);
    // With 0 as the second argument the player stays at level 1, despite asking for 3, and gets no
    // marker unit.
    EXPECT_EQ(s.getTechlevel(partyless), 1);
    EXPECT_EQ(owned(partyless, level3), 0);
}

TEST_F(Tech, inventing_creates_each_missing_requirement_once)
{
    const RecordHandle plough = props(150, 4, 150), pottery = props(151, 4, 151), iron = props(152, 4, 152);
    sample.require(level3, level2);
    sample.require(level3, plough);
    sample.require(plough, level2); // reached twice
    sample.require(plough, pottery); // below a record the player owns
    sample.require(level2, iron);
    const RecordHandle p = player(4);
    make(4, plough);
    // Raising to 3 walks level3's requirements: level2, required by both level3 and plough, is
    // made once, and pottery, under a plough already owned, is made too.
    s.setTechlevel(p, 3);
    for (RecordHandle r : {level3, level2, plough, pottery, iron})
        EXPECT_EQ(owned(p, r), 1) << readText(s.getRecordData(r), UnitProperties::Name);
    // Five units: the plough from make and the four made by the walk.
    EXPECT_EQ(count(s.tables.Units), 5u);
}

TEST_F(Tech, a_cycle_in_the_requirements_is_logged_and_ends)
{
    const RecordHandle a = props(150, 4, 150), b = props(151, 4, 151);
    sample.require(level3, a);
    sample.require(a, b);
    sample.require(b, a);
    const RecordHandle p = player(4);
    testing::internal::CaptureStderr();
    // The walk logs the cycle at a, named T150, and still ends with a and b owned once each.
    s.setTechlevel(p, 3);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("The requirements of the game data form a cycle at T150."), std::string::npos) << log;
    EXPECT_EQ(owned(p, a), 1);
    EXPECT_EQ(owned(p, b), 1);
}

TEST_F(Tech, the_first_marker_among_the_requirements_gives_an_inventions_level)
{
    const RecordHandle other = props(150, 4, 150);
    // foreign2 has type 155, the level 2 marker's type, but belongs to otherParty with id 411.
    const RecordHandle foreign2 = props(155, 4, 411, otherParty);
    // Each case lists requirements in the order added and the level expected: the first marker met
    // decides, so level2 then level3 gives 2 and the reverse gives 3; no marker, or only the other
    // party's type 155 record, gives 1.
    struct Case {
        std::vector<RecordHandle> required;
        int level;
    } cases[] = {
        {{}, 1}, {{other}, 1}, {{other, level2}, 2}, {{level3}, 3}, {{level2, level3}, 2}, {{level3, level2}, 3},
        {{foreign2}, 1},
    };
    // Each invention gets a fresh type from 160 up, so the cases share no requirement links.
    uint16_t next = 160;
    for (const Case& c : cases) {
        const RecordHandle invention = props(next, 4, next);
        ++next;
        for (RecordHandle r : c.required)
            sample.require(invention, r);
        EXPECT_EQ(s.getTechlevelFromInventions(invention), c.level) << next - 1;
    }
    // A null handle gives level 1.
    EXPECT_EQ(s.getTechlevelFromInventions(0), 1);
}

TEST_F(Tech, inventions_owned_and_the_next_one_to_make)
{
    const RecordHandle plough = props(150, 4, 150), ploughForOthers = props(150, 4, 406, otherParty);
    const RecordHandle pottery = props(151, 4, 151), goldsmith = props(153, 4, 153);
    // The three inventions fall under supertype 1100, which both queries take.
    sample.supertype(150, 1100);
    sample.supertype(151, 1100);
    sample.supertype(153, 1100);
    sample.require(goldsmith, level3);
    const RecordHandle p = player(4);
    // out starts with a value that is no record, to show the call appends without clearing.
    std::vector<RecordHandle> out{12345};
    // The return equals out's size after the call: 1 while nothing is owned, 2 once the plough is
    // made.
    EXPECT_EQ(s.getInventions(out, p, 1100), 1);
    EXPECT_EQ(s.getNextInvention(p, 1100), plough);

    make(4, plough);
    EXPECT_EQ(s.getInventions(out, p, 1100), 2);
    EXPECT_EQ(out, (std::vector<RecordHandle>{12345, plough}));
    EXPECT_EQ(s.getNextInvention(p, 1100), pottery);
    make(4, pottery);
    // goldsmith requires level3, so nothing is offered until the player reaches level 3.
    EXPECT_EQ(s.getNextInvention(p, 1100), 0u) << "the goldsmith needs level 3";
    s.setTechlevel(p, 3);
    EXPECT_EQ(s.getNextInvention(p, 1100), goldsmith);
    // Only the first party's plough got a unit.
    EXPECT_EQ(sample.db->firstChild(ploughForOthers, s.relations.Property2Unit), 0u);
}

// Shared by the command and the test, which clears it before each use.
std::vector<std::string> conditionCalls;
// Records its first argument, or an empty string when there is none, and answers "1" only for the
// single argument "4".
std::string recordCondition(std::vector<std::string>& arguments)
{
    conditionCalls.push_back(arguments.empty() ? "" : arguments[0]);
    return arguments.size() == 1 && arguments[0] == "4" ? "1" : "0";
}

TEST_F(Tech, upgrade_conditions_run_with_the_player_filled_in)
{
    registerCommand("tech-condition-of", recordCondition);
    conditionCalls.clear();
    const RecordHandle p = player(4), q = player(5);
    // %PLAYER% becomes the player's id before the line runs, so the calls receive "4" and "5".
    condition(GameData::TechLevel2Condition, "tech-condition-of(%PLAYER%)");
    condition(GameData::TechLevel3Condition, "1");
    // At level 1 the level 2 condition is read: player 4 gets "1", player 5 "0".
    EXPECT_TRUE(s.mayPlayerUpgradeTechLevel(p));
    EXPECT_FALSE(s.mayPlayerUpgradeTechLevel(q));
    EXPECT_EQ(conditionCalls, (std::vector<std::string>{"4", "5"}));

    s.setTechlevel(q, 2);
    EXPECT_TRUE(s.mayPlayerUpgradeTechLevel(q)) << "level 2 reads the second condition";
    condition(GameData::TechLevel3Condition, "");
    // An empty condition answers false.
    EXPECT_FALSE(s.mayPlayerUpgradeTechLevel(q));
    condition(GameData::TechLevel3Condition, " 1 ");
    EXPECT_TRUE(s.mayPlayerUpgradeTechLevel(q)) << "a line without a call answers itself trimmed";

    conditionCalls.clear();
    condition(GameData::TechLevel2Condition, "tech-condition-of(%PLAYER%)");
    condition(GameData::TechLevel3Condition, "tech-condition-of(%PLAYER%)");
    // At level 3 no higher level is left: the answer is false and no command runs.
    s.setTechlevel(p, 3);
    EXPECT_FALSE(s.mayPlayerUpgradeTechLevel(p));
    EXPECT_TRUE(conditionCalls.empty()) << "level 3 runs no command";
}

TEST_F(Tech, looks_follow_the_level)
{
    const RecordHandle palace = props(82, 2, 82), palaceII = props(83, 2, 83), palaceIII = props(84, 2, 84);
    const RecordHandle monument = props(113, 2, 113), monumentIII = props(114, 2, 114);
    const RecordHandle p = player(4);
    const RecordHandle home = make(4, palace, {10, 10}), stone = make(4, monument, {20, 20});
    // Reads the low 16 bits, the type id, of each building's object type.
    auto looks = [&] { return std::pair{object(home)->typeId & 0xFFFF, object(stone)->typeId & 0xFFFF}; };

    // Returns the player's level and sets each building's look to the type for that level where
    // one exists.
    EXPECT_EQ(s.makeTechlevelVisual(p), 1);
    EXPECT_EQ(looks(), (std::pair<uint32_t, uint32_t>{82, 113}));
    s.setTechlevel(p, 2);
    EXPECT_EQ(s.makeTechlevelVisual(p), 2);
    // No monument type exists for level 2, so the monument keeps 113 while the palace shows 83.
    EXPECT_EQ(looks(), (std::pair<uint32_t, uint32_t>{83, 113}));
    s.setTechlevel(p, 3);
    EXPECT_EQ(s.makeTechlevelVisual(p), 3);
    EXPECT_EQ(looks(), (std::pair<uint32_t, uint32_t>{84, 114}));
    // Only object types change; no unit moves to a level 2 or level 3 record.
    EXPECT_EQ(sample.db->getParent(home, s.relations.Property2Unit), palace) << "a building keeps its record";
    EXPECT_EQ(sample.db->firstChild(palaceII, s.relations.Property2Unit), 0u);
    EXPECT_EQ(sample.db->firstChild(palaceIII, s.relations.Property2Unit), 0u);
    EXPECT_EQ(sample.db->firstChild(monumentIII, s.relations.Property2Unit), 0u);
}

TEST_F(Tech, looks_of_units_that_move_records_and_of_a_party_without_the_new_look)
{
    // Game data may give the look types to persons: each moves to the new
    // record, and every one of them must still be reached.
    const RecordHandle base = props(82, 1, 82), top = props(84, 1, 84);
    const RecordHandle monument = props(113, 2, 113);
    // Type 114 exists only for otherParty, with id 370.
    props(114, 2, 370, otherParty);
    const RecordHandle p = player(4);
    // Three persons on one record, so the move must reach each of them, not just the first child.
    const RecordHandle a = make(4, base), b = make(4, base), c = make(4, base);
    const RecordHandle stone = make(4, monument);
    s.setTechlevel(p, 3);
    EXPECT_EQ(s.makeTechlevelVisual(p), 3);
    for (RecordHandle u : {a, b, c})
        EXPECT_EQ(sample.db->getParent(u, s.relations.Property2Unit), top);
    EXPECT_EQ(object(stone)->typeId & 0xFFFF, 113u) << "114 has no record for this party";
}

} // namespace

namespace {

// Buildings count per player and 16 x 16 area in the map store; a building
// that goes takes its count along and lets out the units inside it.
TEST_F(Units, buildings_count_per_area_and_a_destroyed_one_lets_its_insiders_out)
{
    // A 64 by 64 map gives a 4 by 4 grid of 16 x 16 areas.
    s.mapStore.setSize(64, 64);
    player(4);
    player(5);
    const RecordHandle hut = props(85, 2, 85), guardHouse = props(121, 2, 121), settler = props(45, 1, 45);
    sample.supertype(1007, 1005);
    const RecordHandle wall = props(1007, 2, 171);
    // This local count shadows the fixture's row count.
    auto count = [&](PlayerId owner, Point<int> area) {
        Point<int> found;
        // The kind joins 0x1000000 with the owner's offset from player 4 shifted 16 bits:
        // 0x1000000 for player 4, 0x1010000 for player 5.
        const int32_t kind = int32_t(0x1000000u | uint32_t(owner - 4) << 16);
        const int32_t amount = s.mapStore.findResources(area, kind, found);
        // An amount is kept only when findResources reports the requested area itself; otherwise
        // 0.
        return found.x == area.x && found.y == area.y ? amount : 0;
    };

    // Areas are cells divided by 16: (20, 20) and (24, 20) fall in area (1, 1), (40, 40) in (2,
    // 2), (50, 10) in (3, 0) and (5, 5) in (0, 0).
    const RecordHandle a = make(4, hut, {20, 20}, 1);
    make(4, hut, {24, 20}, 1);
    make(5, hut, {40, 40}, 1);
    const RecordHandle guards = make(4, guardHouse, {50, 10}, 1);
    make(4, wall, {5, 5}, 1);
    EXPECT_EQ(count(4, {1, 1}), 2);
    EXPECT_EQ(count(5, {2, 2}), 1);
    EXPECT_EQ(count(4, {3, 0}), 1) << "a guard house counts";
    EXPECT_EQ(count(4, {0, 0}), 0) << "a wall piece does not";
    EXPECT_EQ(readField(s.getRecordData(guards), Fields::Units::GuardNumber), 6);

    // The settler made in hut a is kept off the map.
    const RecordHandle inside = s.newUnit(4, settler, a, 0, 0);
    ASSERT_NE(inside, 0u);
    const ObjectId insideId = idOf(inside);
    ASSERT_FALSE(s.mapStore.getObject(insideId)->flags & ObjectFlags::OnMap);
    // Destroying hut a with argument 1 drops its area's count from 2 to 1 and puts the settler on
    // the map.
    ASSERT_TRUE(s.destroyUnit(idOf(a), 1));
    EXPECT_EQ(count(4, {1, 1}), 1);
    const ObjectEntry* out = s.mapStore.getObject(insideId);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->flags & ObjectFlags::OnMap);
    EXPECT_TRUE(onMap(insideId, {out->x, out->y}));
    EXPECT_EQ(out->x, 20);  // a 1 x 1 footprint has one cell
    EXPECT_EQ(out->y, 20);
}

} // namespace

namespace {

// Guild characters are counted by sex; when a family's head goes, the spouse
// becomes the head's type and the head leaves its work and home.
TEST_F(Units, guild_characters_are_counted_by_sex_and_a_lost_head_is_replaced_by_the_spouse)
{
    s.mapStore.setSize(32, 32);
    const RecordHandle p = player(4);
    const RecordHandle guild = sample.add(s.tables.GuildTemplates);
    // Makes a person type whose NameKind holds the given sex and links it to the guild template.
    auto guildPerson = [&](uint16_t type, uint8_t sex) {
        const RecordHandle props_ = props(type, 1, type);
        writeField(static_cast<uint8_t*>(sample.db->getRecordData(props_)), UnitProperties::NameKind, sex);
        sample.db->link(s.relations.guild2property, guild, props_);
        return props_;
    };
    // smith has sex 1 and weaver sex 2, counted under GuildCharacters1 and GuildCharacters2.
    const RecordHandle smith = guildPerson(200, 1), weaver = guildPerson(201, 2);
    const RecordHandle spouse = props(73, 1, 73), head = props(229, 1, 229), plain = props(45, 1, 45);

    const RecordHandle a = make(4, smith, {3, 3}), b = make(4, weaver, {4, 3});
    // The plain settler, tied to no guild, raises neither counter.
    make(4, plain, {5, 3});
    EXPECT_EQ(counter(p, Players::GuildCharacters1), 1u);
    EXPECT_EQ(counter(p, Players::GuildCharacters2), 1u);

    const RecordHandle wife = make(4, spouse, {3, 4});
    const RecordHandle family = sample.add(s.tables.Families);
    // The family is linked directly through family2unit, smith a first, then wife.
    sample.db->link(s.relations.family2unit, family, a);
    sample.db->link(s.relations.family2unit, family, wife);
    // Losing a drops GuildCharacters1 to 0 and moves wife to the record of type 229.
    ASSERT_TRUE(s.destroyUnit(idOf(a), 1));
    EXPECT_EQ(counter(p, Players::GuildCharacters1), 0u);
    EXPECT_EQ(sample.db->getParent(wife, s.relations.Property2Unit), head) << "the spouse heads the family";
    ASSERT_TRUE(s.destroyUnit(idOf(b), 1));
    EXPECT_EQ(counter(p, Players::GuildCharacters2), 0u);
}

} // namespace
