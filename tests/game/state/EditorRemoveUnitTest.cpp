// Removing units through the editor state: families, held units, knights'
// templates and mine caverns, on the packed sample data.
#include "fixtures/StartedEditor.h"
#include "functional/fs/StringTable.h"
#include "game/editor/UndoStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Short names for the unit types placed below; the family test relies on Spouse, Son and Adult
// each taking a different share of a family when removed.
constexpr uint32_t Adult = types::Settler, Spouse = types::Spouse, Son = types::Son, House = types::House,
                   Vein = types::IronVein;
using types::Knight;

// Adds players 4 and 5 to the started editor, so the state's player slots 1 and 2 hold them; later
// tests index players[1] for owner 4 and players[2] for owner 5.
struct EditorRemoval : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        p4 = session->newPlayer(4, 100, "North", false, 1, 0, false);
        p5 = session->newPlayer(5, 200, "River", false, 1, 0, false);
        ASSERT_NE(p4, 0u);
        // Must run after both newPlayer calls, or the state's player slots would not see the new
        // records and the template and clearing tests would find empty slots.
        state->fillPlayerData();
    }
    // Owner 3 asks for the properties with 0 as second argument and every other owner with 1.
    // EXPECT rather than ASSERT lets a missing type report its number and still return, with a 0
    // handle.
    RecordHandle place(PlayerId owner, uint32_t type, Point<int> cell)
    {
        const RecordHandle properties = session->getPropsIDFromType(type, owner == 3 ? 0 : 1, 0);
        EXPECT_NE(properties, 0u) << type;
        const RecordHandle unit = session->newUnit(owner, properties, cell, 1, 0);
        EXPECT_NE(unit, 0u) << type;
        return unit;
    }
    // removeUnit and the other state calls take map object ids, not record handles, so every
    // placed unit is turned into its id here.
    ObjectId idOf(RecordHandle unit) const { return session->getUnitsObjectId(unit); }
    // A removed unit counts as gone whether its entry has left the map store or is still there
    // flagged Destroyed.
    bool standing(ObjectId id) const
    {
        const ObjectEntry* object = session->mapStore.getObject(id);
        return object && !(object->flags & ObjectFlags::Destroyed);
    }
    // Creates a bare Families record and hangs each given unit on it; the members keep their
    // owners.
    RecordHandle family(std::initializer_list<RecordHandle> members)
    {
        const RecordHandle f = session->database->newRecord(session->tables.Families);
        for (RecordHandle m : members)
            session->setUnitsFamily(f, m);
        return f;
    }

    RecordHandle p4 = 0;
    RecordHandle p5 = 0;
};

TEST_F(EditorRemoval, a_family_goes_with_its_member_by_the_member_s_type)
{
    struct Case {
        const char* what;
        // The four members are placed in the order spouse, son, adult, adult, and this index picks
        // the one removed.
        int removed;                 // index into the family below
        std::vector<bool> standing;  // spouse, son, adult, adult without player
    };
    // Removing the spouse takes the son too, removing an adult takes spouse and son but not the
    // other adult that has no player, and removing the son takes only itself.
    const Case cases[] = {
        {"a spouse takes the son only", 0, {false, false, true, true}},
        {"an adult takes the whole family but the unowned", 2, {false, false, false, true}},
        {"a son takes nobody", 1, {true, false, true, true}},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own row, y = 20, 28 and 36, so units left standing by an earlier case
        // never share a cell with new ones.
        const int y = 20 + 8 * row++;
        const RecordHandle members[] = {place(4, Spouse, {20, y}), place(4, Son, {24, y}), place(4, Adult, {28, y}),
                                        place(4, Adult, {32, y})};
        family({members[0], members[1], members[2], members[3]});
        // Member 3 stays in the family but loses its owner; every case expects it to survive.
        session->database->unlink(session->relations.Player2Unit, members[3], false);
        std::vector<ObjectId> ids;
        for (RecordHandle m : members)
            ids.push_back(idOf(m));
        state->removeUnit(ids[c.removed]);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(standing(ids[i]), c.standing[i]) << i;
    }
}

TEST_F(EditorRemoval, a_building_takes_the_families_it_holds_once)
{
    const RecordHandle house = place(4, House, {40, 40});
    const RecordHandle a = place(4, Adult, {44, 40});
    const RecordHandle b = place(4, Spouse, {46, 40});
    const RecordHandle c = place(4, Son, {48, 40});
    const RecordHandle stranger = place(4, Adult, {50, 40});
    family({a, b, c});
    // Only a and b sit inside the house; c is reached solely through the family it shares with
    // them.
    for (RecordHandle inside : {a, b})
        session->database->link(session->relations.Master2Unit, house, inside);
    const ObjectId ids[] = {idOf(house), idOf(a), idOf(b), idOf(c), idOf(stranger)};
    testing::internal::CaptureStderr();
    state->removeUnit(ids[0]);
    const std::string log = testing::internal::GetCapturedStderr();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(standing(ids[i])) << i;
    EXPECT_TRUE(standing(ids[4]));
    // a and b share one family, so reaching it twice would try units that are already gone; the
    // absence of "not found" shows each is removed once.
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
}

TEST_F(EditorRemoval, a_knight_takes_its_template_unless_its_party_byte_is_5)
{
    const RecordHandle knight = place(4, Knight, {60, 60});
    const RecordHandle other = place(4, Knight, {64, 60});
    for (RecordHandle k : {knight, other}) {
        KnightTemplate t;
        t.objectId = idOf(k);
        ASSERT_TRUE(state->newKnightTemplate(t));
    }
    EXPECT_EQ(state->getTotalKnightTemplateCount(), 2);
    const ObjectId knightId = idOf(knight);
    state->removeUnit(knightId);
    EXPECT_FALSE(standing(knightId));
    // Slot 1 is player 4, the knights' owner, and its template must be gone with the unit.
    EXPECT_EQ(state->getKnightTemplate(knightId, 1), nullptr);
    ASSERT_EQ(state->getTotalKnightTemplateCount(), 1);

    // Knights of records whose byte 66 holds 5 keep their templates.
    const ObjectId otherId = idOf(other);
    // The properties record is looked up through the unit's parent link; marking PartyType 5 there
    // makes removal of the second knight leave its template in place.
    const RecordHandle properties = session->database->getParent(other, session->relations.Property2Unit);
    writeField(session->database->getRecordData(properties), Fields::UnitProperties::PartyType, uint8_t(5));
    state->removeUnit(otherId);
    EXPECT_FALSE(standing(otherId));
    EXPECT_NE(state->getKnightTemplate(otherId, 1), nullptr);
}

TEST_F(EditorRemoval, a_cavern_drops_its_amount_and_unknown_or_ownerless_objects_stay)
{
    // Owner 3 is placed with 0 as the properties argument; the vein's map object is then found
    // through its cell rather than through idOf.
    place(3, Vein, {70, 70});
    const ObjectId veinId = session->getMapResourceId({70, 70});
    ASSERT_NE(veinId, 0u);
    // Stores a cavern amount under the vein's id, which removing the vein must erase.
    session->setMineCavernResAmount(veinId, 40);
    ASSERT_EQ(session->mineCavernAmounts.count(veinId), 1u);
    state->removeUnit(veinId);
    EXPECT_FALSE(standing(veinId));
    EXPECT_EQ(session->mineCavernAmounts.count(veinId), 0u);

    const ObjectId loose = idOf(place(4, Adult, {74, 70}));
    // The unit is unlinked through the record handle kept in its map entry, leaving it on the map
    // without an owner.
    session->database->unlink(session->relations.Player2Unit, session->mapStore.getObject(loose)->recordHandle, false);
    testing::internal::CaptureStderr();
    state->removeUnit(loose);
    state->removeUnit(0x4FFFFFF0u);
    state->removeUnit(0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(standing(loose)) << "a unit without player is left alone";
    // The ownerless unit, an id no object has and id 0 together log exactly one "not found" line,
    // so not every refused call logs.
    EXPECT_EQ(log, "<EditInGameState> removeUnit: ObjectEntry not found\n");
}

TEST_F(EditorRemoval, destroy_units_empties_a_player_and_every_template_list)
{
    std::vector<ObjectId> mine, theirs;
    for (int i = 0; i < 3; ++i) {
        mine.push_back(idOf(place(4, Adult, {20 + 4 * i, 90})));
        theirs.push_back(idOf(place(5, Adult, {20 + 4 * i, 96})));
    }
    const RecordHandle knight = place(5, Knight, {40, 96});
    KnightTemplate t;
    t.objectId = idOf(knight);
    ASSERT_TRUE(state->newKnightTemplate(t));
    // Removes every unit linked to p4; player 5's units must survive.
    state->destroyUnits(p4);
    for (ObjectId id : mine)
        EXPECT_FALSE(standing(id));
    for (ObjectId id : theirs)
        EXPECT_TRUE(standing(id));
    EXPECT_EQ(session->database->firstChild(p4, session->relations.Player2Unit), 0u);
    // The only template belongs to a knight of player 5, yet the count drops to 0.
    EXPECT_EQ(state->getTotalKnightTemplateCount(), 0) << "every list, not only player 4's";

    // An inactive owner's units cannot go: each is tried once and the call returns.
    session->activePlayerMask &= ~(1u << 5);
    state->destroyUnits(p5);
    for (ObjectId id : theirs)
        EXPECT_TRUE(standing(id));
}

TEST_F(EditorRemoval, templates_are_kept_per_unit_and_player)
{
    const RecordHandle knight = place(5, Knight, {40, 100});
    KnightTemplate first;
    first.objectId = idOf(knight);
    first.cellX = 1;
    KnightTemplate second = first;
    second.cellX = 2;
    KnightTemplate stray = first;
    // The owner's number sits in the top four bits of an object id, so this is 0x90000005, an id
    // of player 9.
    stray.objectId = (9u << 28) | 5u;  // player 9 has no record
    ASSERT_TRUE(state->newKnightTemplate(first));
    ASSERT_TRUE(state->newKnightTemplate(second));
    EXPECT_FALSE(state->newKnightTemplate(stray));
    // Slot 2 holds player 5; a second template for the same unit replaces the first instead of
    // adding one.
    ASSERT_EQ(state->players[2].knightTemplates.size(), 1u);
    EXPECT_EQ(state->players[2].knightTemplates[0].cellX, 2) << "the new one replaces the old";
    EXPECT_FALSE(state->removeKnightTemplate(12345, 2));
    // Only slots 1 and 2 were filled by the fixture.
    EXPECT_FALSE(state->removeKnightTemplate(first.objectId, 3)) << "record 3 is no player";
    // Slot 0 never holds player 5, so the lookup misses even for a known unit.
    EXPECT_EQ(state->getKnightTemplate(first.objectId, 0), nullptr);
    EXPECT_TRUE(state->removeKnightTemplate(first.objectId, 2));
    EXPECT_EQ(state->getTotalKnightTemplateCount(), 0);
}

TEST_F(EditorRemoval, clearing_keeps_the_players_but_no_unit_and_renews_animals_and_resources)
{
    const ObjectId settler = idOf(place(4, Adult, {30, 30}));
    // Units of owners 12 and 2 and a vein of owner 3 must all go with the map even though those
    // players are kept.
    const ObjectId robber = idOf(place(12, Adult, {34, 30}));
    const ObjectId animal = idOf(place(2, Adult, {38, 30}));
    place(3, Vein, {42, 30});
    state->setDocument("/tmp/a.ca", "A", "sav0");
    // One undo entry, so clearing must be seen to empty the undo stack.
    newUndoAction(UndoAction{});
    ASSERT_EQ(getUndoStackSize(), 1);

    testing::internal::CaptureStderr();
    // false keeps the players, so the log must not show their deletion.
    state->destroyCurrentMap(false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("deleting  all players"), std::string::npos);
    for (ObjectId id : {settler, robber, animal})
        EXPECT_FALSE(standing(id)) << std::hex << id;
    EXPECT_EQ(session->getMapResourceId({42, 30}), 0u);
    EXPECT_EQ(getUndoStackSize(), 0);
    EXPECT_TRUE(state->filePath.empty() && state->mapName.empty() && state->saveSlot.empty());
    EXPECT_EQ(state->playerCount, 2) << "the players stay";
    EXPECT_EQ(state->players[1].playerHandle, p4);
    EXPECT_EQ(session->database->firstChild(p4, session->relations.Player2Unit), 0u);
    ASSERT_NE(session->getPlayer(RobberPlayer), 0u) << "the robbers stay, without units";
    EXPECT_EQ(session->database->firstChild(session->getPlayer(RobberPlayer), session->relations.Player2Unit), 0u);
    for (PlayerId id : {AnimalPlayer, ResourcePlayer}) {
        const RecordHandle player = session->getPlayer(id);
        ASSERT_NE(player, 0u) << int(id);
        EXPECT_EQ(session->database->firstChild(player, session->relations.Player2Unit), 0u) << int(id);
    }
    // The resource and animal players come back without units and with their names written anew.
    EXPECT_EQ(readText(session->getRecordData(session->getPlayer(ResourcePlayer)), Fields::Players::Name),
              loadTableString(5400));
    EXPECT_EQ(readText(session->getRecordData(session->getPlayer(AnimalPlayer)), Fields::Players::Name),
              "Animal Player");
}

TEST_F(EditorRemoval, clearing_with_the_players_leaves_free_slots_only)
{
    // Non-default values in slot 1, so the reset to defaults below is visible.
    state->players[1].scriptChosen = 1;
    state->players[1].lockedUnits = {45};
    state->players[1].reputation = 7;
    testing::internal::CaptureStderr();
    state->destroyCurrentMap(true);
    const std::string log = testing::internal::GetCapturedStderr();
    // Players are destroyed in slot order, each named in the log after the opening line.
    EXPECT_NE(log.find("deleting  all players....\ndestroying player North\n"), std::string::npos) << log;
    EXPECT_NE(log.find("destroying player River\n"), std::string::npos);
    EXPECT_EQ(state->playerCount, 0);
    EXPECT_EQ(session->getPlayer(4), 0u);
    EXPECT_EQ(session->getPlayer(5), 0u);
    EXPECT_TRUE(session->playerIds.empty());
    EXPECT_EQ(state->players[1].playerHandle, 0u);
    EXPECT_EQ(state->players[1].getName(), "Player1");
    EXPECT_EQ(state->players[1].scriptChosen, 0);
    EXPECT_TRUE(state->players[1].lockedUnits.empty());
    // A freed slot returns to its defaults: no handle, name "Player1", script 0, no locked units,
    // reputation 50.
    EXPECT_EQ(state->players[1].reputation, 50u);

    // Without players the list of created player ids keeps its entries.
    session->playerIds = {7};
    testing::internal::CaptureStderr();
    // No slot holds a player now, so only the opening line is logged and no player is destroyed.
    state->destroyAllPlayers();
    const std::string again = testing::internal::GetCapturedStderr();
    EXPECT_NE(again.find("deleting  all players....\n"), std::string::npos);
    EXPECT_EQ(again.find("destroying player"), std::string::npos);
    EXPECT_EQ(session->playerIds, (std::list<PlayerId>{7}));
}

TEST_F(EditorRemoval, a_new_game_clears_the_document_through_the_session)
{
    state->setDocument("/tmp/a.ca", "A", "sav0");
    testing::internal::CaptureStderr();
    // "start ()" on an already running editor clears players and document through the session
    // while keeping the same state object.
    executeCommand("start ()");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("deleting  all players....\ndestroying player North\n"), std::string::npos) << log;
    EXPECT_TRUE(state->filePath.empty());
    EXPECT_EQ(editor(), state);
    EXPECT_EQ(state->playerCount, 0);
}

} // namespace
