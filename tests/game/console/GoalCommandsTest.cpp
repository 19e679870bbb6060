// The goal commands on a session of the packed sample data: players 4 (party 1)
// and 5 (party 2) beside the start's 2, 3 and 12, units made by the test.
#include "fixtures/StartedEditorSession.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Fields;

// Counts matches that may overlap, since each search resumes one character past the previous
// match's start: "aaa" holds "aa" twice.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// One console line and the answer it must give.
struct Row {
    std::string line;
    std::string answer;
};

struct GoalCommands : StartedEditorSession {
    void SetUp() override
    {
        StartedEditorSession::SetUp();
        // Stops here if the base set-up failed, as a half-built session would make every later
        // step fail for the wrong reason.
        ASSERT_FALSE(HasFatalFailure());
        db = session->database;
        p4 = session->newPlayer(4, 100, "North", false, 1, 0, false);
        p5 = session->newPlayer(5, 200, "South", false, 1, 1, false);
        // A zero handle means the player record was not made.
        ASSERT_NE(p4, 0u);
        ASSERT_NE(p5, 0u);
    }
    // Properties record of that name from the session's name index; 0 when there is none, which
    // make reports.
    RecordHandle props(const char* name) const { return session->findByNameIndex(name); }
    // A unit of the named properties; buildings finished unless asked for a site.
    RecordHandle make(PlayerId owner, const char* name, Point<int> at = {0, 0}, bool finished = true)
    {
        const RecordHandle properties = props(name);
        // EXPECT rather than ASSERT, as gtest's fatal assertions only compile in functions
        // returning void; after a failure the test goes on.
        EXPECT_NE(properties, 0u) << name;
        const RecordHandle unit = session->newUnit(owner, properties, at, finished ? 1 : 0, 0);
        EXPECT_NE(unit, 0u) << name;
        return unit;
    }
    // The unit's object id as decimal text, the form in which the goal commands take it.
    std::string idOf(RecordHandle unit) const { return std::to_string(session->getUnitsObjectId(unit)); }
    void expectRows(const std::vector<Row>& rows)
    {
        for (const Row& row : rows)
            EXPECT_EQ(executeCommand(row.line), row.answer) << row.line;
    }
    // Writes the relation both ways, so an answer does not depend on which side of the pair a
    // command reads.
    void relate(RecordHandle a, RecordHandle b, int value)
    {
        session->setDiplomaticRelation(a, b, value);
        session->setDiplomaticRelation(b, a, value);
    }

    DataBase* db = nullptr;
    RecordHandle p4 = 0;
    RecordHandle p5 = 0;
};

TEST_F(GoalCommands, counts_of_buildings_units_classes_and_resources)
{
    make(4, "WoodcutterHut1", {20, 20});
    make(4, "WoodcutterHut1", {24, 20});
    // Only finished buildings count for buildings and employers: two of these three huts are
    // finished, and with the finished storehouse count-buildings(4) gives 3.
    make(4, "WoodcutterHut1", {28, 20}, false);
    const RecordHandle store = make(4, "Storehouse1", {32, 20});
    const RecordHandle storeSite = make(4, "Storehouse1", {36, 20}, false);
    session->addResourceToUnit(store, props("Wood"), 7);
    // The site's 5 wood is not counted: count-resources(4,Wood) gives the finished storehouse's 7
    // only.
    session->addResourceToUnit(storeSite, props("Wood"), 5);
    const RecordHandle settler = make(4, "Settler1", {20, 30});
    make(4, "Settler1", {21, 30});
    // A changed living status still leaves this settler among the 2 counted as Settler1.
    session->setUnitsLivingStatus(settler, 8);
    make(4, "Apprentice1", {22, 30});
    // A unit of player 5, so player 4's counts must stay apart from it.
    make(5, "Woodcutter2", {40, 40});

    // 260 reads as player 4 because only the low byte is kept (260 - 256 = 4); type names match
    // case-sensitively; the three characters are the two settlers and the apprentice.
    expectRows({
        {"count-buildings(4)", "3"},
        {"count-buildings(260)", "3"},
        {"count-buildings(-1)", "0"},
        {"count-buildings(5)", "0"},
        {"count-characters(4)", "3"},
        {"count-characters(-1)", "0"},
        {"count-employers(4,WoodcutterHut1)", "2"},
        {"count-units-of-type(4,WoodcutterHut1)", "2"},
        {"count-employers(4,woodcutterhut1)", "0"},
        {"count-units-of-type(4,woodcutterhut1)", "0"},
        {"count-employers(4,Settler1)", "2"},
        {"count-units-of-type(4,Settler1)", "2"},
        // A worker type adds the party's apprentices, also without a unit of its own.
        {"count-employers(4,Woodcutter1)", "0"},
        {"count-units-of-type(4,Woodcutter1)", "1"},
        {"count-units-of-type(5,Woodcutter2)", "1"},
        {"count-units-of-type(4,NoSuchType)", "0"},
        {"count-units-of-type(9,Settler1)", "0"},
        {"count-units-of-class(4,95)", "2"},
        {"count-units-of-class(4,45)", "2"},
        {"count-units-of-class(4,1002)", "1"},
        {"count-units-of-class(9,95)", "0"},
        {"count-resources(4,Wood)", "7"},
        {"count-resources(4,Stone)", "0"},
        {"count-resources(5,Wood)", "0"},
        {"count-resources(4,NoSuchGood)", "0"},
    });
}

TEST_F(GoalCommands, targets_by_object_ids_within_five_cells)
{
    const RecordHandle a = make(5, "Settler2", {10, 10});
    const RecordHandle b = make(5, "Settler2", {14, 14});
    const RecordHandle c = make(5, "Settler2", {14, 15});
    const RecordHandle d = make(5, "Settler2", {16, 10});
    const RecordHandle e = make(5, "Settler2", {3, 4});
    // Ids of objects that do not exist: of player 5 and of an owner without object store.
    const std::string none1 = std::to_string(0x50000FFFu);
    const std::string none2 = "4026531841";
    // Traced: b lies 4 and 4 cells from a and counts, c at 4 and 5 and d at 6 and 0 do not. The
    // answers with a missing id fit a missing object read at cell (0,0): e at (3,4) is near it, a
    // at (10,10) is not.
    expectRows({
        {"is-unit-at-target(" + idOf(a) + "," + idOf(b) + ")", "1"},
        {"is-unit-at-target(" + idOf(a) + "," + idOf(c) + ")", "0"},
        {"is-unit-at-target(" + idOf(a) + "," + idOf(d) + ")", "0"},
        {"is-unit-at-target(" + idOf(a) + "," + idOf(a) + ")", "1"},
        {"is-unit-at-target(" + none1 + "," + none2 + ")", "1"},
        {"is-unit-at-target(" + idOf(e) + "," + none1 + ")", "1"},
        {"is-unit-at-target(" + idOf(a) + "," + none1 + ")", "0"},
        {"is-unit-at-target(" + idOf(a) + ")", "0"},
    });
}

TEST_F(GoalCommands, someone_at_target_counts_own_units_and_those_at_peace_or_war)
{
    // Sheep of the animals as targets: never counted themselves.
    const RecordHandle target = make(2, "Sheep", {50, 50});
    // Far from every other unit of this test, so only a unit placed later can be near it.
    const RecordHandle farTarget = make(2, "Sheep", {90, 90});
    const std::string t = idOf(target);
    // Player 5's hut stands 3 cells from the target, within reach.
    make(5, "Hut2", {53, 50});
    struct Case {
        int relation;
        const char* answer;
    };
    // Relation 1, which diplomatic-state names alliance, keeps player 5's hut out of player 4's
    // count; 2 and 3 let it in.
    for (const Case& c : {Case{1, "0"}, Case{2, "1"}, Case{3, "1"}}) {
        relate(p4, p5, c.relation);
        EXPECT_EQ(executeCommand("is-someone-at-target(4," + t + ")"), c.answer) << "relation " << c.relation;
    }
    relate(p4, p5, 1);
    // Player 5 counts its own hut, and for 9 and 2 the hut counts as well, while nothing stands
    // near the far sheep.
    expectRows({
        {"is-someone-at-target(5," + t + ")", "1"},
        {"is-someone-at-target(9," + t + ")", "1"},
        {"is-someone-at-target(2," + t + ")", "1"},
        {"is-someone-at-target(5," + idOf(farTarget) + ")", "0"},
    });
    // Player 4's own hut, 2 cells from the far sheep; 4 and 5 are still allied, so 5 does not
    // count it, while 4 counts it even as the target.
    const RecordHandle own = make(4, "Hut1", {88, 90});
    EXPECT_EQ(executeCommand("is-someone-at-target(4," + idOf(farTarget) + ")"), "1") << "own building 2 cells away";
    EXPECT_EQ(executeCommand("is-someone-at-target(5," + idOf(own) + ")"), "0") << "the target of an ally";
    EXPECT_EQ(executeCommand("is-someone-at-target(4," + idOf(own) + ")"), "1") << "the target itself";
}

TEST_F(GoalCommands, diplomatic_state_destruction_and_technology_level)
{
    struct Case {
        int relation;
        const char* word;
    };
    // Values 1, 2 and 3 read as alliance, peace and war; 7, outside them, also reads as war.
    for (const Case& c : {Case{1, "alliance"}, Case{2, "peace"}, Case{3, "war"}, Case{7, "war"}}) {
        relate(p4, p5, c.relation);
        EXPECT_EQ(executeCommand("diplomatic-state(4,5)"), c.word) << c.relation;
    }
    const RecordHandle settler = make(4, "Settler1", {30, 30});
    const RecordHandle oak = make(3, "Oak", {40, 40});
    // newUnit on a tree's properties leaves a properties-table handle rather than a unit record,
    // so the tree's object id must be found on the map.
    ASSERT_EQ(db->getRecordTable(oak), session->tables.UnitProperties) << "a tree is a map object, no unit";
    const MapStore& map = session->mapStore;
    ObjectId oakId = 0;
    // Walks the chain of objects linked at cell (40,40) until the link carrying the ListEnd bit,
    // keeping the object owned by ResourcePlayer.
    for (uint32_t link = map.getCellValue({40, 40}); !(link & MapStore::ListEnd); link = map.getLink(link).next)
        if (objectOwner(map.getLink(link).objectId) == ResourcePlayer)
            oakId = map.getLink(link).objectId;
    ASSERT_NE(oakId, 0u);
    ASSERT_EQ(map.getObject(oakId)->recordHandle, oak);
    // A player is at peace with itself; pairs with 12, and any pair with the absent player 9, read
    // as war. An id one past the settler's, the tree's id and ids of no unit all count as
    // destroyed.
    expectRows({
        {"diplomatic-state(4,4)", "peace"},
        {"diplomatic-state(12,3)", "war"},
        {"diplomatic-state(4,12)", "war"},
        {"diplomatic-state(4,9)", "war"},
        {"diplomatic-state(9,4)", "war"},
        {"was-unit-destroyed(" + idOf(settler) + ")", "0"},
        {"was-unit-destroyed(" + std::to_string(session->getUnitsObjectId(settler) + 1) + ")", "1"},
        {"was-unit-destroyed(" + std::to_string(oakId) + ")", "1"},
        {"was-unit-destroyed(4026531841)", "1"},
        {"was-unit-destroyed(-268435455)", "1"},
        {"reached-techlvl(5)", "1"},
        {"reached-techlvl(9)", "0"},
    });
    // reached-techlvl answers 1 for player 5 and 0 for absent 9; this building makes player 4's
    // answer 2, also when named as 260.
    make(4, "LevelTwo1");
    EXPECT_EQ(executeCommand("reached-techlvl(4)"), "2");
    EXPECT_EQ(executeCommand("reached-techlvl(260)"), "2");
}

TEST_F(GoalCommands, an_id_with_the_top_bit_names_the_same_unit_signed_or_unsigned)
{
    // A unit of player 12 whose id, per this test's name, has the top bit set; printed unsigned
    // and cast to int32_t, it must name the same living unit.
    const RecordHandle fort = make(12, "RobberFort5", {60, 60});
    const ObjectId id = session->getUnitsObjectId(fort);
    ASSERT_EQ(objectOwner(id), 12u);
    expectRows({
        {"was-unit-destroyed(" + std::to_string(id) + ")", "0"},
        {"was-unit-destroyed(" + std::to_string(int32_t(id)) + ")", "0"},
    });
}

TEST_F(GoalCommands, opponents_palaces_types_fortress_and_last_player)
{
    // An unfinished palace already keeps player 4 from counting as destroyed; players 5, 2, 3 and
    // the absent 9 hold no palace and answer 1.
    const RecordHandle palace = make(4, "Palace1", {40, 40}, false);
    make(4, "WoodcutterHut1", {50, 40}, false);
    make(2, "Sheep", {60, 60});
    // kill-all-units-of-type answers 0 while a unit of the type stands, here the WoodcutterHut1
    // site; Quarry1, never made, gives 1.
    expectRows({
        {"destroy-opponent(4)", "0"},
        {"destroy-opponent(260)", "0"},
        {"destroy-opponent(5)", "1"},
        {"destroy-opponent(2)", "1"},
        {"destroy-opponent(3)", "1"},
        {"destroy-opponent(9)", "1"},
        {"kill-all-units-of-type(4,WoodcutterHut1)", "0"},
        {"kill-all-units-of-type(260,WoodcutterHut1)", "0"},
        {"kill-all-units-of-type(4,WoodcutterHut2)", "0"},
        {"kill-all-units-of-type(4,Quarry1)", "1"},
        {"kill-all-units-of-type(5,WoodcutterHut2)", "1"},
        {"kill-all-units-of-type(9,WoodcutterHut1)", "0"},
        {"destroyRobberFortress()", "1"},
    });
    // Once the palace is gone, player 4 counts as destroyed.
    ASSERT_TRUE(session->destroyUnit(session->getUnitsObjectId(palace), 1));
    EXPECT_EQ(executeCommand("destroy-opponent(4)"), "1");

    // A fortress of player 12 answers 0 whether finished or a site, with or without arguments;
    // destroying it turns the answer back to 1.
    for (bool finished : {false, true}) {
        const RecordHandle fort = make(12, "RobberFort5", {70, 70}, finished);
        EXPECT_EQ(executeCommand("destroyRobberFortress()"), "0") << finished;
        EXPECT_EQ(executeCommand("destroyRobberFortress(4,x)"), "0") << finished;
        ASSERT_TRUE(session->destroyUnit(session->getUnitsObjectId(fort), 1));
        EXPECT_EQ(executeCommand("destroyRobberFortress()"), "1") << finished;
    }
    make(12, "RobberFort5", {70, 70});
    // With the robber player's record cleared, the fortress standing at (70,70) no longer counts.
    session->players[RobberPlayer] = 0;
    EXPECT_EQ(executeCommand("destroyRobberFortress()"), "1") << "no player 12";
}

TEST_F(GoalCommands, all_enemies_killed_reads_the_player_list_and_the_id_of_player_4)
{
    // The session lists players 4 and 5; while both are in it, neither has killed all enemies.
    ASSERT_EQ(session->playerIds, (std::list<PlayerId>{4, 5}));
    expectRows({{"all-enemies-killed(4)", "0"}, {"all-enemies-killed(5)", "0"}});
    // With 4 alone, 4 and 260 (its low byte) answer 1, while 5, 255 and -1 answer 0.
    session->playerIds = {4};
    expectRows({{"all-enemies-killed(4)", "1"}, {"all-enemies-killed(260)", "1"}, {"all-enemies-killed(5)", "0"},
                {"all-enemies-killed(255)", "0"}, {"all-enemies-killed(-1)", "0"}});
    session->playerIds = {5};
    // With only 5 listed and player 4's record cleared, 255 and -1 answer 1, and 5 and 4 answer 0.
    session->players[4] = 0;
    expectRows({{"all-enemies-killed(255)", "1"}, {"all-enemies-killed(-1)", "1"}, {"all-enemies-killed(5)", "0"},
                {"all-enemies-killed(4)", "0"}});
}

TEST_F(GoalCommands, inventions_characters_and_levels)
{
    // The start already holds level-1 inventions, so that count is read first and the later
    // level-1 answer is checked relative to it.
    const int inventedAtStart = std::stoi(executeCommand("count-inventions-of-TL(4,1)"));
    make(4, "Plough1");
    make(4, "Ironwork1");
    make(4, "Goldsmith1");
    make(4, "Settler1", {10, 10});
    make(4, "Apprentice1", {11, 10});
    make(4, "Hut1", {20, 20});
    make(5, "Plough2");

    // has-invented logs one "unit type: " line per call to stderr, naming the type asked for:
    // seven calls give seven lines, two of them for Plough1.
    testing::internal::CaptureStderr();
    // Only player 4's own invention, exactly spelled, answers 1; the lower-case name, player 5's
    // Plough2, Settler1 and the absent player 9 answer 0.
    expectRows({
        {"has-invented(4,Plough1)", "1"},
        {"has-invented(260,Ironwork1)", "1"},
        {"has-invented(4,Settler1)", "0"},
        {"has-invented(4,plough1)", "0"},
        {"has-invented(4,Plough2)", "0"},
        {"has-invented(9,Plough1)", "0"},
        {"has-invented(5,Plough2)", "1"},
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(log, "unit type: "), 7u);
    EXPECT_EQ(occurrences(log, "unit type: Plough1\n"), 2u);

    // The two characters are the settler and the apprentice, not the hut. The three new inventions
    // add one each at levels 1, 2 and 3, and levels 0 and 4 hold none.
    expectRows({
        {"count-char-total(4)", "2"},
        {"count-char-total(9)", "0"},
        {"count-inventions-of-TL(4,1)", std::to_string(inventedAtStart + 1)},
        {"count-inventions-of-TL(4,2)", "1"},
        {"count-inventions-of-TL(4,3)", "1"},
        {"count-inventions-of-TL(4,0)", "0"},
        {"count-inventions-of-TL(4,4)", "0"},
        {"count-inventions-of-TL(9,1)", "0"},
    });
}

TEST_F(GoalCommands, motivation_compares_each_settler_with_the_threshold)
{
    // Satisfaction 20, 50 and 70; both comparisons are strict, so at 50 only 20 is under and only
    // 70 above, while at 51 both 20 and 50 are under.
    for (uint8_t satisfaction : {20, 50, 70}) {
        const RecordHandle settler = make(5, "Settler2", {10, 10});
        writeField(db->getRecordData(settler), Units::BaseSatisfaction, satisfaction);
    }
    // The hut is not a settler and is never compared.
    make(5, "Hut2", {20, 20});
    // A threshold of -1 puts all three above and none under; absent player 9 has no settlers.
    expectRows({
        {"count-units-under-motivation(5,50)", "1"},
        {"count-units-above-motivation(5,50)", "1"},
        {"count-units-under-motivation(5,51)", "2"},
        {"count-units-above-motivation(5,51)", "1"},
        {"count-units-under-motivation(5,-1)", "0"},
        {"count-units-above-motivation(5,-1)", "3"},
        {"count-units-under-motivation(9,50)", "0"},
        {"count-units-above-motivation(9,50)", "0"},
    });
}

TEST_F(GoalCommands, days_from_the_game_clock)
{
    struct Case {
        double time;
        const char* line;
        const char* answer;
    };
    // A day is 900 time units: 899.9 is day 0, 900.0 day 1 and 1800.0 day 2, and has-reached-day
    // ignores its argument. reached-day-x answers 1 once the day reaches its argument; at day 0,
    // -3 and abc (read as 0) are met.
    const Case cases[] = {
        {899.9, "has-reached-day()", "0"}, {900.0, "has-reached-day()", "1"}, {1800.0, "has-reached-day(7)", "2"},
        {900.0, "reached-day-x(2)", "0"},  {900.0, "reached-day-x(1)", "1"},  {900.0, "reached-day-x(0)", "1"},
        {0.0, "reached-day-x(-3)", "1"},   {0.0, "reached-day-x(abc)", "1"},  {0.0, "reached-day-x(1)", "0"},
    };
    for (const Case& c : cases) {
        session->gameClock->setTime(c.time);
        EXPECT_EQ(executeCommand(c.line), c.answer) << c.line << " at " << c.time;
    }
}

TEST_F(GoalCommands, families_count_by_the_owner_of_their_first_member)
{
    // Baselines read before any family is made, so the checks below see only the new ones.
    const int memberless = std::stoi(executeCommand("count-families(9)"));
    const int own = std::stoi(executeCommand("count-families(4)"));
    // A new character comes with a family of its own; it goes when the character moves.
    auto family = [&](std::vector<RecordHandle> members) {
        const RecordHandle f = db->newRecord(session->tables.Families);
        for (RecordHandle m : members) {
            // Each member leaves the family it came with, and that family is deleted once empty so
            // it cannot add a memberless family; this own shadows the baseline.
            const RecordHandle own = db->getParent(m, session->relations.family2unit);
            session->setUnitsFamily(f, m);
            if (own && !db->firstChild(own, session->relations.family2unit))
                db->deleteRecord(own, 1);
        }
        return f;
    };
    // By first member, the first two families go to player 4 and the third to player 5 though
    // player 4 is in it. The two empty ones answer for 9 and for a missing argument.
    family({make(4, "Settler1", {10, 10})});
    family({make(4, "Spouse1", {11, 10}), make(5, "Spouse2", {12, 10})});
    family({make(5, "Settler2", {13, 10}), make(4, "Settler1", {14, 10})});
    family({});
    family({});
    expectRows({
        {"count-families(4)", std::to_string(own + 2)},
        {"count-families(9)", std::to_string(memberless + 2)},
        {"count-families()", std::to_string(memberless + 2)},
    });
}

TEST_F(GoalCommands, donated_reads_the_counter_of_the_type_inside_the_record)
{
    // Donation counters are 16-bit values from DonationCountsOffset, one per type code; wood's
    // counter is written at index 11, the code restored at the end of this test.
    uint8_t* data = static_cast<uint8_t*>(db->getRecordData(p4));
    const RecordHandle woodType = db->getParent(props("Wood"), session->relations.unitType2property);
    ASSERT_NE(woodType, 0u);
    const RecordField<uint16_t> woodCounter = recordField<uint16_t>("Players", "", Players::DonationCountsOffset + 2 * 11);
    writeField(data, woodCounter, uint16_t(300));
    // Player 5, absent player 9, an unknown good and a missing good all read 0.
    expectRows({{"donated(4,Wood)", "300"}, {"donated(5,Wood)", "0"}, {"donated(9,Wood)", "0"},
                {"donated(4,NoSuchGood)", "0"}, {"donated(4)", "0"}});

    // The last counter inside the record's data, and the first beyond it.
    const uint32_t dataSize = db->getTableDesc(session->tables.Players)->dataSize;
    // Index of the last whole counter in the record: with, say, 40 bytes after the offset, 40 / 2
    // - 1 = 19, whose counter fills the final two bytes; code 20 would start past the end.
    const uint16_t lastCode = uint16_t((dataSize - Players::DonationCountsOffset) / 2 - 1);
    const RecordField<uint16_t> lastCounter =
        recordField<uint16_t>("Players", "", Players::DonationCountsOffset + 2u * lastCode);
    writeField(data, lastCounter, uint16_t(65535));
    uint8_t* typeData = static_cast<uint8_t*>(db->getRecordData(woodType));
    // Pointing wood's type at that code makes donated read the last counter; one code further, it
    // reads nothing and answers 0.
    writeField(typeData, UnitTypes::Type, lastCode);
    EXPECT_EQ(executeCommand("donated(4,Wood)"), "65535");
    writeField(typeData, UnitTypes::Type, uint16_t(lastCode + 1));
    EXPECT_EQ(executeCommand("donated(4,Wood)"), "0");
    // Restores wood's type code so the type record is as this test found it.
    writeField(typeData, UnitTypes::Type, uint16_t(11));
}

// Mended faults of the Parts: missing arguments, long names, damaged data.
TEST_F(GoalCommands, a_missing_argument_reads_as_no_player_no_unit_no_name_and_zero)
{
    // A settler and a palace exist, so the answers below come from the missing argument, not from
    // an empty player.
    make(4, "Settler1", {10, 10});
    make(4, "Palace1", {40, 40});
    session->gameClock->setTime(0.0);
    // An unknown nested command also evaluates to nothing. The answers other than 0 are those for
    // nothing found: at-target reads 1, diplomacy war, a missing unit destroyed, a missing day 0
    // reached.
    expectRows({
        {"count-buildings()", "0"},
        {"count-characters(no-such-command())", "0"},
        {"count-employers(4)", "0"},
        {"count-units-of-type(,Settler1)", "0"},
        {"count-units-of-class(4)", "0"},
        {"count-resources(4)", "0"},
        {"is-unit-at-target()", "1"},
        {"is-someone-at-target()", "0"},
        {"diplomatic-state()", "war"},
        {"diplomatic-state(no-such-command(), 4)", "war"},
        {"was-unit-destroyed()", "1"},
        {"reached-techlvl()", "0"},
        {"destroy-opponent()", "1"},
        {"kill-all-units-of-type(4)", "0"},
        {"kill-all-units-of-type()", "0"},
        {"all-enemies-killed()", "0"},
        {"has-invented(4)", "0"},
        {"count-char-total()", "0"},
        {"count-units-under-motivation(4)", "0"},
        {"count-units-above-motivation()", "0"},
        {"reached-day-x()", "1"},
        {"count-inventions-of-TL(4)", "0"},
        {"donated()", "0"},
    });
}

TEST_F(GoalCommands, a_name_longer_than_the_name_field_matches_nothing)
{
    // A properties record whose name fills the field's 15 characters.
    const RecordHandle base = props("WoodcutterHut1");
    const uint32_t size = db->getTableDesc(session->tables.UnitProperties)->dataSize;
    std::vector<uint8_t> data(static_cast<const uint8_t*>(db->getRecordData(base)),
                              static_cast<const uint8_t*>(db->getRecordData(base)) + size);
    // A copy of WoodcutterHut1's properties under a 15-character name, linked below under the same
    // type record, so lookups through the type find it.
    writeText(data.data(), UnitProperties::Name, "LongNamedHut151");
    writeField(data.data(), UnitProperties::TypeId, uint16_t(4000));
    const RecordHandle longNamed = db->newRecord(session->tables.UnitProperties);
    db->setRecordData(longNamed, data.data());
    db->link(session->relations.unitType2property, db->getParent(base, session->relations.unitType2property),
             longNamed);
    // The name index must find the new record before the commands are tried.
    ASSERT_EQ(props("LongNamedHut151"), longNamed);
    session->newUnit(4, longNamed, Point<int>{10, 10}, 1, 0);
    // Sets the counter at index 95 to 12, the one donated(4,LongNamedHut151) is expected to read
    // through the shared type.
    writeField(static_cast<uint8_t*>(db->getRecordData(p4)),
               recordField<uint16_t>("Players", "", Players::DonationCountsOffset + 2 * 95), uint16_t(12));

    // The exact 15-character name matches; one more character matches nothing, not the name cut to
    // the field's length. kill-all answers 0 while a unit of the long name stands.
    expectRows({
        {"count-employers(4,LongNamedHut151)", "1"},
        {"count-employers(4,LongNamedHut151X)", "0"},
        {"count-units-of-type(4,LongNamedHut151X)", "0"},
        {"kill-all-units-of-type(4,LongNamedHut151)", "0"},
        {"kill-all-units-of-type(4,LongNamedHut151X)", "0"},
        {"donated(4,LongNamedHut151)", "12"},
        {"donated(4,LongNamedHut151X)", "0"},
        {"has-invented(4,LongNamedHut151X)", "0"},
    });

    testing::internal::CaptureStderr();
    // A 5000-character name is logged once, in a line cut so that it and its newline take at most
    // 1023 characters.
    const std::string longName(5000, 'n');
    EXPECT_EQ(executeCommand("has-invented(4," + longName + ")"), "0");
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t start = log.find("unit type: nnn");
    ASSERT_NE(start, std::string::npos);
    const size_t end = log.find('\n', start);
    EXPECT_LE((end == std::string::npos ? log.size() : end + 1) - start, 1023u);
    EXPECT_EQ(occurrences(log, "unit type: "), 1u);
}

TEST_F(GoalCommands, damaged_records_give_the_none_answers)
{
    // Properties without a type record, a unit without map object, a family without members.
    const RecordHandle base = props("Settler1");
    const uint32_t size = db->getTableDesc(session->tables.UnitProperties)->dataSize;
    std::vector<uint8_t> data(static_cast<const uint8_t*>(db->getRecordData(base)),
                              static_cast<const uint8_t*>(db->getRecordData(base)) + size);
    writeText(data.data(), UnitProperties::Name, "Orphan");
    // A copy of Settler1's properties under a new name, with no link to any type record.
    writeField(data.data(), UnitProperties::TypeId, uint16_t(4001));
    const RecordHandle orphan = db->newRecord(session->tables.UnitProperties);
    db->setRecordData(orphan, data.data());
    ASSERT_EQ(props("Orphan"), orphan);
    // A unit record tied to Settler1's properties and to player 4, but given no map object.
    const RecordHandle bare = db->newRecord(session->tables.Units);
    db->link(session->relations.Property2Unit, base, bare);
    db->link(session->relations.Player2Unit, p4, bare);
    db->newRecord(session->tables.Families);

    // The orphan type gives 0 everywhere; the bare unit still counts as player 4's one character,
    // one Settler1 and one unit under motivation 1; a missing target gives 0.
    expectRows({
        {"count-units-of-type(4,Orphan)", "0"},
        {"kill-all-units-of-type(4,Orphan)", "0"},
        {"donated(4,Orphan)", "0"},
        {"count-char-total(4)", "1"},
        {"count-units-of-type(4,Settler1)", "1"},
        {"count-units-under-motivation(4,1)", "1"},
        {"is-someone-at-target(4)", "0"},
    });
}

} // namespace

// Without a session (no Game, or no state) every goal command answers the empty text.
TEST(GoalCommandsWithoutSession, every_goal_command_answers_the_empty_text)
{
    // This test has no fixture, so it registers the commands itself.
    registerCommands();
    const char* const names[] = {
        "count-employers", "count-resources", "count-units-of-type", "count-units-of-class", "count-buildings",
        "count-characters", "is-unit-at-target", "is-someone-at-target", "diplomatic-state", "was-unit-destroyed",
        "reached-techlvl", "has-reached-day", "reached-day-x", "destroy-opponent", "has-invented",
        "count-char-total", "kill-all-units-of-type", "count-units-under-motivation",
        "count-units-above-motivation", "all-enemies-killed", "count-families", "count-inventions-of-TL",
        "donated", "destroyRobberFortress"};
    // First with no Game, then with a Game holding no state; neither gives a session.
    for (bool withGame : {false, true}) {
        if (withGame)
            theGame = new Game(nullptr);
        testing::internal::CaptureStderr();
        for (const char* name : names) {
            ASSERT_EQ(theCommandMap().count(name), 1u) << name;
            EXPECT_EQ(executeCommand(std::string(name) + "(4,Settler1)"), "") << name;
            // Wrapped in equals, the empty answer never equals 1, so the line answers 0.
            EXPECT_EQ(executeCommand(std::string("equals(") + name + "(), 1)"), "0") << name;
        }
        // Nothing reaches stderr, so has-invented does not log when there is no session.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing logged";
        delete theGame;
        theGame = nullptr;
    }
}
