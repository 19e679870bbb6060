/*
 * Runs makeDefaultDB end to end over a full set of game files. writeGameFiles writes the
 * definition from gameSchema and the text files the build steps read, and a build reads them into
 * a new database that becomes theDatabase. The tests check the built rows, links, indexes and
 * prices, and that two builds stay separate. They also check that a build stopped before the
 * unit-type step, then finished on a copy with the remaining makeDbSteps, matches a whole build.
 * Last, a definition lacking or misplacing a needed table, index or relation is refused before the
 * output pointer or theDatabase changes.
 */
#include "MakeDbFixture.h"

#include "game/makedb/MakeDefaultDB.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

using namespace makedbtest;

namespace {

class MakeDefaultDBTest : public MakeDbTest {
protected:
    // Some names deliberately resolve to nothing or to several rows: parties 9 and 7, PK Nobody,
    // two Builders guilds, Nothing and a repeated Stone in provide, a lowercase wood, and player
    // names p and q.
    void writeGameFiles()
    {
        writeFile("zk3MainDatabase", gameSchema().bytes);
        writeFile("gamedata.db", crlf({"Value: 3", ""}));
        writeFile("unitproperties.db",
                  crlf({"Type: Wood", "Party: 1", "TypeId: 7", "", "Type: Stone", "Party: 2", "", "Type: Arrow",
                        "Party: 9", "", "Type: Knight", ""}));
        writeFile("unittypes.db", crlf({"Name: Forester", "TypeId: 11", "", "Name: Mason", "TypeId: 12", "",
                                        "Name: Soldier", "TypeId: 13", ""}));
        writeFile("parties.db", crlf({"Party: 1", "Tag: p1a", "", "Party: 2", "", "Party: 1", "Tag: p1b", "",
                                      "Party: 3", ""}));
        writeFile("tribes.db", crlf({"Tag: t1", "Party: 1", "", "Tag: t7", "Party: 7", "", "Tag: t2", "Party: 2", ""}));
        writeFile("canconstruct.db", crlf({"PK: Forester", "FK: Mason Soldier", "Value: 4", ""}));
        writeFile("cancarry.db", crlf({"PK: Nobody", "FK: Wood Stone", "Value: 1", ""}));
        writeFile("livingplaces.db", crlf({"PK: Mason", "Value: 2", ""}));
        writeFile("guilds.db", crlf({"Name: Builders", "Value: 1", "", "Name: Builders", "Value: 2", ""}));
        writeFile("activities.db", crlf({"Name: Hauling", ""}));
        writeFile("guild2activity.db", crlf({"PK: Builders", "FK: Hauling", ""}));
        writeFile("terraintypes.db", crlf({"Name: Grass", ""}));
        writeFile("knighttemplates.db", crlf({"Value: 1", ""}));
        writeFile("supertypes.db", crlf({"PK: Soldier", "FK: Forester", ""}));
        writeFile("requirements.db", crlf({"Wood;Stone", "Arrow;2;1"}));
        writeFile("food.db", crlf({"Forester;5;1;2;3;4;5;6;7;8;9"}));
        writeFile("events.db", crlf({"Storm;1;2;3;1;1;1;1;1;1;1;1;1"}));
        writeFile("employer.rel", crlf({"Parent: Mason", "Child: Forester Soldier", "", "Parent: Soldier",
                                        "Child: Forester", ""}));
        writeFile("guild2property.rel", crlf({"Parent: Builders", "Child: Stone", ""}));
        writeFile("activity2property.rel", crlf({"Parent: Hauling", "Child: Mason", ""}));
        writeFile("provide.rel", crlf({"Parent: Wood", "Child: Nothing Stone Stone", ""}));
        writeFile("bullet2knight.rel", crlf({"Parent: Arrow", "Child: Knight", ""}));
        writeFile("terrain2property.rel", crlf({"Parent: Grass", "Child: Wood", ""}));
        writeFile("property2harvester.rel", crlf({"Parent: wood", "Child: Stone", ""}));
        writeFile("type2property.rel", crlf({"Parent: Forester", "Child: Wood", "", "Parent: Mason", "Child: Stone", ""}));
        writeFile("dmaps.db", crlf({"Value: 6", ""}));
        writeFile("player2dmap.rel", crlf({"Parent: p", "Child: q", ""}));
        // Prices come as a table between #beginTable and #endTable lines, each giving a name and a
        // value.
        writeFile("tradeprices.db", crlf({"#beginTable 1", "Wood 2.5", "#endTable"}));
        writeFile("pricedev.db", crlf({"Stone 1.25"}));
    }
};

TEST_F(MakeDefaultDBTest, builds_every_table_link_and_index_from_the_game_files)
{
    writeGameFiles();
    DataBase* db = nullptr;
    ASSERT_TRUE(makeDefaultDB(&db));
    adopt(db);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(theDatabase, db);

    RecordHandle wood = dbFindProperty("Wood"), stone = dbFindProperty("Stone"), arrow = dbFindProperty("Arrow"),
                 knight = dbFindProperty("Knight");
    RecordHandle forester = dbFindUnitType("Forester"), mason = dbFindUnitType("Mason"),
                 soldier = dbFindUnitType("Soldier");
    ASSERT_TRUE(wood && stone && arrow && knight && forester && mason && soldier);

    // Index lookups by the game's keys.
    uint16_t key16[32] = {};
    // Index 8 of the 16-bit key is byte 16, where UnitTypes keeps TypeId; 12 is Mason's.
    key16[8] = 12;
    EXPECT_EQ(db->findByU16Key(db->getIndexId("Types.Type"), key16), mason);
    uint8_t key42[48] = {};
    // This lookup reads its 16-bit key from byte 42 of the buffer, the TypeId offset in
    // UnitProperties; Wood has TypeId 7.
    key42[42] = 7;
    EXPECT_EQ(db->findByU16KeyAt42(db->getIndexId("Props.TypeId"), key42), wood);

    EXPECT_EQ(rows(db, "GameData").size(), 1u);
    std::vector<RecordHandle> states = rows(db, "LivingStates");
    // No living-states file is written, so the nine states, numbered 1 to 9 and indexed by that
    // number, come from the build itself.
    ASSERT_EQ(states.size(), 9u);
    for (uint32_t n = 1; n <= 9; ++n) {
        EXPECT_EQ(field<uint32_t>(db, states[n - 1], 0), n);
        EXPECT_EQ(field<uint32_t>(db, states[n - 1], 4), 0u) << "the rest of a living state is zero";
        uint32_t key = n;
        EXPECT_EQ(db->findByU32Key(db->getIndexId("LivState.id"), &key), states[n - 1]);
    }

    // Related tables.
    std::vector<RecordHandle> construct = rows(db, "CanConstruct");
    // The one line gives two FK names, so it makes two records, both owned by Forester; the second
    // points to Soldier.
    ASSERT_EQ(construct.size(), 2u);
    EXPECT_EQ(children(db, forester, "who2canConstruct"), construct);
    EXPECT_EQ(children(db, soldier, "what2canConstruct"), (std::vector<RecordHandle>{construct[1]}));
    std::vector<RecordHandle> carry = rows(db, "CanCarry");
    ASSERT_EQ(carry.size(), 2u);
    // Nobody is not a unit type, so the record is still made but has no owner.
    EXPECT_EQ(db->getParent(carry[0], db->getRelationId("who2canCarry")), 0u);
    EXPECT_EQ(db->getParent(carry[1], db->getRelationId("what2canCarry")), stone);
    EXPECT_EQ(children(db, mason, "where2livingplace").size(), 1u);
    std::vector<RecordHandle> guilds = rows(db, "GuildTemplates");
    // PK Builders resolves to the first guild of that name.
    EXPECT_EQ(children(db, guilds[0], "gTemplate2gActivity"), rows(db, "GuildActivities"));
    EXPECT_EQ(children(db, soldier, "superType2type"), rows(db, "Supertypes"));

    // Line tables.
    EXPECT_EQ(children(db, arrow, "who2requirements"), rows(db, "Requirements"));
    // The one food line makes nine records, all linked to Forester.
    EXPECT_EQ(children(db, forester, "unitType2food").size(), 9u);
    // The event line links three records to each of parties 1 to 3.
    EXPECT_EQ(children(db, dbFindParty(3), "party2event").size(), 3u);

    // Relation files; a child named twice keeps its first parent and is linked once.
    EXPECT_EQ(children(db, mason, "_employer2employee"), (std::vector<RecordHandle>{forester, soldier}));
    // Soldier's line names Forester again, and Forester keeps Mason as its parent, so Soldier gets
    // no children.
    EXPECT_TRUE(children(db, soldier, "_employer2employee").empty());
    // Nothing is skipped, and the second Stone adds no second link.
    EXPECT_EQ(children(db, wood, "provide"), (std::vector<RecordHandle>{stone}));
    EXPECT_EQ(children(db, guilds[0], "guild2property"), (std::vector<RecordHandle>{stone}));
    // A name shared by two guilds resolves to the first.
    EXPECT_TRUE(children(db, guilds[1], "guild2property").empty());
    EXPECT_EQ(children(db, rows(db, "Activities")[0], "activity2unitType"), (std::vector<RecordHandle>{mason}));
    EXPECT_EQ(children(db, arrow, "bullet2knight"), (std::vector<RecordHandle>{knight}));
    EXPECT_EQ(children(db, rows(db, "Terrain")[0], "terrain2property"), (std::vector<RecordHandle>{wood}));
    EXPECT_TRUE(children(db, wood, "property2harvester").empty()) << "names differing in case do not match";
    EXPECT_EQ(children(db, forester, "unitType2property"), (std::vector<RecordHandle>{wood}));
    // The dedication map row is read, but p and q match no row, so no party gets a map.
    EXPECT_EQ(rows(db, "DedicationMap").size(), 1u);
    for (RecordHandle party : rows(db, "Parties"))
        EXPECT_TRUE(children(db, party, "player2dMap").empty());

    // Prices.
    EXPECT_DOUBLE_EQ(field<double>(db, wood, 16), 2.5);
    // The trade price 2.5 lands in Wood's Price field, the double at offset 16.
    std::vector<RecordHandle> dev = rows(db, "PriceDev");
    ASSERT_EQ(dev.size(), 1u);
    // Stone's line writes 1.25 at offset 4. The floats checked at 0 and 100, which no line sets,
    // read 1.0.
    EXPECT_FLOAT_EQ(field<float>(db, dev[0], 4), 1.25f);
    EXPECT_FLOAT_EQ(field<float>(db, dev[0], 0), 1.0f);
    EXPECT_FLOAT_EQ(field<float>(db, dev[0], 96 + 4), 1.0f);

    // Party links go to the first party of a number; unknown numbers stay unlinked.
    std::vector<RecordHandle> parties = rows(db, "Parties");
    std::vector<RecordHandle> tribes = rows(db, "Tribes");
    // Party 1 appears twice. Tribe t1 joins the first one, parties[0], and the second gets no
    // tribe. Tribe t7 names no party and stays unlinked, and party 2 sits at parties[1].
    EXPECT_EQ(children(db, parties[0], "Party2Tribe"), (std::vector<RecordHandle>{tribes[0]}));
    EXPECT_TRUE(children(db, parties[2], "Party2Tribe").empty());
    EXPECT_EQ(db->getParent(tribes[1], db->getRelationId("Party2Tribe")), 0u);
    EXPECT_EQ(children(db, parties[1], "Party2Tribe"), (std::vector<RecordHandle>{tribes[2]}));
    // Wood's party 1 links to the first party 1, and Arrow's party 9 matches none.
    EXPECT_EQ(children(db, parties[0], "Party2Property"), (std::vector<RecordHandle>{wood}));
    EXPECT_EQ(db->getParent(arrow, db->getRelationId("Party2Property")), 0u);
}

TEST_F(MakeDefaultDBTest, building_twice_gives_two_databases)
{
    writeGameFiles();
    DataBase* first = nullptr;
    DataBase* second = nullptr;
    ASSERT_TRUE(makeDefaultDB(&first));
    adopt(first);
    // Changing a file between builds shows that each build rereads the files into its own
    // database, with the last one left as theDatabase.
    writeFile("gamedata.db", crlf({"Value: 3", "", "Value: 4", ""}));
    ASSERT_TRUE(makeDefaultDB(&second));
    adopt(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(rows(first, "GameData").size(), 1u);
    EXPECT_EQ(rows(second, "GameData").size(), 2u);
    EXPECT_EQ(theDatabase, second);
}

TEST_F(MakeDefaultDBTest, a_build_of_its_first_steps_finished_on_a_copy_gives_the_whole_build)
{
    writeGameFiles();
    const std::span<const DbBuildStep> steps = makeDbSteps();
    const auto unitTypes = std::find_if(steps.begin(), steps.end(), [](const DbBuildStep& step) {
        // Steps are matched by file name, so steps with no file are passed over.
        return step.file && std::string(step.file) == "text:unittypes.db";
    });
    ASSERT_NE(unitTypes, steps.end());
    DataBase* first = nullptr;
    // The second argument is the number of steps to run, here every step before the unit-type
    // step, so properties are read but no unit types.
    ASSERT_TRUE(makeDefaultDB(&first, size_t(unitTypes - steps.begin())));
    adopt(first);
    EXPECT_EQ(rows(first, "UnitProperties").size(), 4u);
    EXPECT_TRUE(rows(first, "UnitTypes").empty());

    // theDatabase is pointed at the copy because the remaining steps resolve names through lookups
    // such as dbFindProperty, which read it.
    DataBase finished("finished");
    // The copy starts from the partial build's rows and is then changed by the remaining steps,
    // while first is checked again afterwards.
    finished.copyFrom(*first);
    theDatabase = &finished;
    for (auto step = unitTypes; step != steps.end(); ++step)
        step->run(finished, step->file);
    DataBase* whole = nullptr;
    ASSERT_TRUE(makeDefaultDB(&whole));
    adopt(whole);
    // Each table is compared row by row in order, byte for byte over its record size.
    for (const char* table : {"GameData", "UnitProperties", "UnitTypes", "Parties", "Tribes", "CanConstruct",
                              "CanCarry", "LivingPlaces", "GuildTemplates", "Activities", "GuildActivities", "Terrain",
                              "KnightTemplates", "Supertypes", "LivingStates", "DedicationMap", "PriceDev"}) {
        const std::vector<RecordHandle> got = rows(&finished, table), want = rows(whole, table);
        ASSERT_EQ(got.size(), want.size()) << table;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(0, std::memcmp(finished.getRecordData(got[i]), whole->getRecordData(want[i]),
                                     finished.getTableDesc(finished.getTableId(table))->dataSize))
                << table << " row " << i;
    }
    // The steps run on the copy left the first build alone.
    EXPECT_TRUE(rows(first, "UnitTypes").empty());
}

TEST_F(MakeDefaultDBTest, without_a_definition_nothing_is_built)
{
    // The address 0x1 is never dereferenced; it only shows that a failed build leaves the output
    // untouched. No definition file exists in this test's fresh folder.
    DataBase* sentinel = reinterpret_cast<DataBase*>(0x1);
    DataBase* out = sentinel;
    theDatabase = nullptr;
    EXPECT_FALSE(makeDefaultDB(&out));
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(theDatabase, nullptr);
}

TEST_F(MakeDefaultDBTest, a_definition_missing_a_needed_name_is_refused_naming_it)
{
    struct Case {
        const char* replaced;
        std::function<void(DefinitionWriter&)> instead;
        const char* logged;
    };
    // Each case swaps one needed name for something else: a different table, PriceDev at 100 bytes
    // instead of 192, a UnitTypes without its indexes, or no player2dMap relation. Each expects
    // exactly one report naming it.
    const Case cases[] = {
        {"Events", [](DefinitionWriter& w) { w.table("Other", 4, {}); }, "no table Events"},
        {"PriceDev", [](DefinitionWriter& w) { w.table("PriceDev", 100, {}); }, "PriceDev has records of 100 bytes"},
        {"UnitTypes", [](DefinitionWriter& w) { w.table("UnitTypes", 24, {{"Name", 0, 5, 16}}); },
         "no index Types.Name"},
        {"player2dMap", [](DefinitionWriter&) {}, "no relation player2dMap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        writeFile("zk3MainDatabase", gameSchema(c.replaced, c.instead).bytes);
        DataBase* sentinel = reinterpret_cast<DataBase*>(0x1);
        DataBase* out = sentinel;
        theDatabase = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(makeDefaultDB(&out));
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, sentinel);
        EXPECT_EQ(theDatabase, nullptr);
        EXPECT_EQ(logLinesWith(log, c.logged), 1) << log;
    }
}

// Rows are linked and looked up at the places their own table gives them; a
// definition that puts those relations or indexes on other tables would have
// the build write and read outside the rows, so it is refused before any row.
TEST_F(MakeDefaultDBTest, a_definition_placing_a_needed_link_or_index_on_other_tables_is_refused)
{
    struct Case {
        const char* replaced;
        std::function<void(DefinitionWriter&)> instead;
        const char* logged;
    };
    // Every name is present here, but the relations join the wrong tables or the indexes sit on
    // the wrong table, field or offset. The cases put Props.Type on GameData or on the one-byte
    // Party field, and Types.Name on Label at offset 4.
    const Case cases[] = {
        {"Party2Tribe", [](DefinitionWriter& w) { w.relation("Party2Tribe", "UnitProperties", "UnitProperties"); },
         "relation Party2Tribe links UnitProperties to UnitProperties; it must link Parties to Tribes"},
        {"provide", [](DefinitionWriter& w) { w.relation("provide", "Parties", "UnitProperties"); },
         "relation provide links Parties to UnitProperties"},
        {"who2requirements", [](DefinitionWriter& w) { w.relation("who2requirements", "UnitProperties", "Food"); },
         "relation who2requirements links UnitProperties to Food"},
        {"GameData",
         [](DefinitionWriter& w) { w.table("GameData", 48, {{"Type", 24, 5, 18}}, {{"Props.Type", "Type"}}); },
         "index Props.Type must be a text index of UnitProperties at offset 24"},
        {"UnitProperties",
         [](DefinitionWriter& w) {
             w.table("UnitProperties", 80,
                     {{"Price", 16, 10, 8}, {"Type", 24, 5, 18}, {"TypeId", 42, 3, 2}, {"Party", 66, 2, 1}},
                     {{"Props.Type", "Party"}});
         },
         "index Props.Type must be a text index"},
        {"UnitTypes",
         [](DefinitionWriter& w) {
             w.table("UnitTypes", 24, {{"Name", 0, 5, 16}, {"Label", 4, 5, 16}}, {{"Types.Name", "Label"}});
         },
         "index Types.Name must be a text index of UnitTypes at offset 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // The game files are written too, so a refusal comes from the definition check and not
        // from absent data.
        writeGameFiles();
        writeFile("zk3MainDatabase", gameSchema(c.replaced, c.instead).bytes);
        DataBase* sentinel = reinterpret_cast<DataBase*>(0x1);
        DataBase* out = sentinel;
        theDatabase = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(makeDefaultDB(&out));
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, sentinel);
        EXPECT_EQ(theDatabase, nullptr);
        EXPECT_EQ(logLinesWith(log, c.logged), 1) << log;
    }
}

} // namespace
