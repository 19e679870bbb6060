// Binding the database by name, and the session's lifecycle: progress, a
// failed build, and a refused binding.
#include "fixtures/GfxGroupEntries.h"
#include "fixtures/PackedSampleSession.h"
#include "fixtures/SampleDefinitionSession.h"
#include "fixtures/TempFolder.h"
#include "functional/fs/FSCoolArchive.h"
#include "zk3archive/Archive.h"
#include "game/session/NameGenerator.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Records every percentage handed to the progress bar while it lives.
struct ProgressLog {
    // Copies the installed hooks, replaces only showLoadingProgress, and restores the copy on
    // destruction. Each reported call also checks that the bar's range is 0 to 100.
    ProgressLog()
    {
        GameSessionHooks hooks = gameSessionHooks();
        saved = hooks;
        // The lambda captures `this`, so the log must not be copied or moved while its hook is
        // installed.
        hooks.showLoadingProgress = [this](int minimum, int maximum, int value) {
            EXPECT_EQ(minimum, 0);
            EXPECT_EQ(maximum, 100);
            values.push_back(value);
        };
        setGameSessionHooks(hooks);
    }
    ~ProgressLog() { setGameSessionHooks(saved); }
    GameSessionHooks saved;
    std::vector<int> values;
};

// The sample schema with one edit, compiled into a definition of its own.
struct EditedDefinition {
    // Reads the sample schema from the source tree, applies the edit, and compiles the result with
    // dbschema into zk3MainDatabase inside the temp folder. A nonzero exit fails the test, but
    // construction still finishes.
    explicit EditedDefinition(const std::function<std::string(std::string)>& edit)
    {
        std::ifstream in(std::string(ZK3_SOURCE_DIR) + "/data/schema/zk3MainDatabase.schema");
        std::string schema((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(folder.file("edited.schema")) << edit(schema);
        const std::string command = std::string("'") + ZK3_BINARY_DIR + "/tools/dbschema' '"
                                    + folder.file("edited.schema") + "' '" + folder.file("zk3MainDatabase")
                                    + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    TempFolder folder;
};

// Drops the table's line and its indented field lines.
std::string withoutTable(const std::string& schema, const std::string& table)
{
    // The trailing space in the pattern keeps a table whose name merely begins with `table` from
    // matching. An absent table returns the schema unchanged.
    const size_t start = schema.find("table " + table + " ");
    if (start == std::string::npos)
        return schema;
    size_t end = schema.find('\n', start) + 1;
    // Field lines are the following lines that start with two spaces. The first line without them
    // ends the cut.
    while (schema.compare(end, 2, "  ") == 0)
        end = schema.find('\n', end) + 1;
    return schema.substr(0, start) + schema.substr(end);
}

// Replaces only the first occurrence. If `from` is absent, the text comes back unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Each value is both returned and passed to the progress hook, in call order, as a whole
// percentage with the fraction dropped.
TEST(LoadingProgress, is_the_stage_share_rounded_toward_zero)
{
    ProgressLog log;
    EXPECT_EQ(reportLoadingProgress(2, 5, 7), 74);
    EXPECT_EQ(reportLoadingProgress(0, 1, 2), 1);
    EXPECT_EQ(reportLoadingProgress(1, 5, 5), 12);
    EXPECT_EQ(log.values, (std::vector<int>{74, 1, 12}));
}

// Without PriceDev, binding fails. The log and getBindingError both name the table. The database
// pointer, every id, the world players and the lookups are all left empty.
TEST(Binding, a_database_without_a_table_is_refused_naming_it_and_leaves_nothing_bound)
{
    EditedDefinition edited([](std::string s) { return withoutTable(s, "PriceDev"); });
    SampleDefinitionSession sample(edited.folder.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sample.bind());
    const std::string log = testing::internal::GetCapturedStderr();
    GameSession& s = *sample.session;
    EXPECT_NE(log.find("The database has no table PriceDev."), std::string::npos) << log;
    EXPECT_NE(s.getBindingError().find("PriceDev"), std::string::npos);
    EXPECT_EQ(s.database, nullptr);
    EXPECT_EQ(s.tables.Units, 0u);
    EXPECT_EQ(s.relations.Player2Unit, 0u);
    EXPECT_EQ(s.indexes.Types_Type, 0u);
    for (PlayerId id : {2, 3, 12})
        EXPECT_EQ(s.getPlayer(id), 0u);
    std::list<uint32_t> out;
    EXPECT_FALSE(s.getPropsFromType(out, 11, 0));
}

TEST(Binding, a_table_smaller_than_the_session_reads_is_refused)
{
    // Replaces GameData with a 720-byte record holding one u8 field at 712, placed just before
    // UnitTypes. Binding must refuse it because the session reads 1772 bytes from that table.
    EditedDefinition edited([](std::string s) {
        return replaced(withoutTable(s, "GameData"), "table UnitTypes",
                        "table GameData 720\n  DefaultReputation u8 712\n\ntable UnitTypes");
    });
    SampleDefinitionSession sample(edited.folder.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sample.bind());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("The table GameData has records of 720 bytes; the session reads 1772."), std::string::npos)
        << log;
    EXPECT_EQ(sample.session->getPlayer(3), 0u);
}

struct Bound : ::testing::Test {
    // The graphics manager is set before any bind, so groups load into the test archive.
    void SetUp() override { sample.session->gfxMgr = &groups.gfx; }
    // Adds a UnitProperties record with the given type id and copies the graphics name's bytes
    // without a terminator.
    RecordHandle props(uint16_t typeId, const char* gfxName)
    {
        return sample.add(sample.db->getTableId("UnitProperties"), [&](uint8_t* d) {
            writeField(d, Fields::UnitProperties::TypeId, typeId);
            std::memcpy(d + Fields::UnitProperties::GfxName.info.offset, gfxName, std::strlen(gfxName));
        });
    }
    GfxGroupArchive groups; // outlives the session, which clears it
    SampleDefinitionSession sample;
};

// Ten types are added, half with an empty graphics name. The expected percentages are steps of 2
// up to 12, a repeated 12, and then twelve steps that split the remaining 88 by integer division.
// For example, i = 5 gives 12 + 440/12 = 48, and i = 12 gives 100.
TEST_F(Bound, binds_every_name_and_reports_progress_for_each_unit_type)
{
    for (int i = 0; i < 10; ++i)
        props(uint16_t(i + 1), i % 2 ? "g" : "");
    ProgressLog log;
    ASSERT_TRUE(sample.bind());
    std::vector<int> expected {2, 4, 6, 8, 10, 12, 12};
    for (int i = 1; i <= 12; ++i)
        expected.push_back(12 + 88 * i / 12);
    EXPECT_EQ(log.values, expected);
    EXPECT_EQ(log.values.back(), 100);
    GameSession& s = *sample.session;
    EXPECT_EQ(s.tables.PresetUnits, sample.db->getTableId("PresetUnits"));
    EXPECT_EQ(s.relations._employer2employee, sample.db->getRelationId("_employer2employee"));
    EXPECT_EQ(s.relations.presetUnit2request, sample.db->getRelationId("presetUnit2request"));
    EXPECT_EQ(s.indexes.Events_Id, sample.db->getIndexId("Events.Id"));
    EXPECT_TRUE(s.getBindingError().empty());
}

// Maps a type's slot to its group name, or "(none)" when the slot has no group.
std::string groupName(const GfxMgr& gfx, uint32_t slot)
{
    const GfxMgr::GfxGroup* group = gfx.getGroup(graphicsIdOfType(slot));
    return group ? group->name : "(none)";
}

// Type 3 appears twice, and the first record's "abc" is the one loaded. 1030 & 0x3ff is 6. The
// flag takes 1031, one above the largest type that has graphics, and lands in slot 7. Type 2000
// has no name, so it neither loads nor raises the flag id.
TEST_F(Bound, each_type_loads_its_group_once_and_the_flag_group_takes_the_id_above_the_largest)
{
    groups.archive.put(BMAP_TAG, "abc", bitmapEntry(2, 3));
    props(3, "abc");
    props(1030, "abcdefgh");
    props(2000, ""); // no graphics: not counted
    props(3, "other");
    props(9, "x");
    ASSERT_TRUE(sample.bind());
    EXPECT_EQ(placingMarker.flagGraphicsId, 1031u);
    EXPECT_EQ(groupName(groups.gfx, 3), "abc") << "the first record of a type wins";
    EXPECT_EQ(groups.gfx.getGroup(graphicsIdOfType(3))->footprintWidth(), 2u);
    EXPECT_EQ(groupName(groups.gfx, 6), "abcdefgh") << "1030 uses slot 6";
    EXPECT_EQ(groupName(groups.gfx, 7), "bv.flag") << "1031 uses slot 7";
    EXPECT_EQ(groupName(groups.gfx, 9), "x");
    EXPECT_EQ(groupName(groups.gfx, 0), "fbhnen");
    // 2000 & 0x3ff is 976, and that slot stays empty.
    EXPECT_EQ(groupName(groups.gfx, 2000 & 0x3ff), "(none)");
    EXPECT_TRUE(readOnlyArena.sealed);

    // shutdownGame clears the groups that bind loaded.
    sample.session->shutdownGame();
    EXPECT_EQ(groupName(groups.gfx, 6), "(none)") << "the end of the game drops the groups";
}

TEST_F(Bound, without_parties_the_generator_is_empty_and_the_world_players_are_made)
{
    // Syllables registered before bind are gone afterwards because the sample has no parties. The
    // world players 2, 12 and 3 are still made with their names, and none of them enters
    // playerIds.
    nameGenerator.registerSyllables(1, 1, {5, 6});
    ASSERT_TRUE(sample.bind());
    EXPECT_TRUE(nameGenerator.empty());
    GameSession& s = *sample.session;
    struct Case {
        PlayerId id;
        const char* name;
    };
    for (const Case& c : {Case{2, "Animal Player"}, Case{12, "Robber Player"}, Case{3, "Resources"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(s.getPlayer(c.id), 0u);
        EXPECT_EQ(s.getPlayerId(s.getPlayer(c.id)), c.id);
        EXPECT_EQ(readText(s.getRecordData(s.getPlayer(c.id)), Fields::Players::Name), c.name);
    }
    EXPECT_TRUE(s.playerIds.empty());
}

// The root system is swapped for an empty folder, so the default database cannot be built. The log
// shows makeDefaultDB after "Initialization complete". Object managers 0 and 1 and the marker
// object exist despite the failure. Resetting the session clears the marker id. Only EXPECT checks
// are used up to the restore, so the old root is always put back.
TEST(Lifecycle, a_failed_build_answers_false_after_the_map_store_was_prepared)
{
    TempFolder empty;
    FSRootSystem* saved = theRootSystem;
    theRootSystem = new FSRootSystem();
    theRootSystem->mount(new FSFolderArchive(empty.path().c_str()));
    auto session = std::make_unique<GameSession>();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(session->initNewGame());
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t complete = log.find("Initialization complete...\n");
    EXPECT_NE(complete, std::string::npos) << log;
    EXPECT_NE(log.find("[initDatabase] makeDefaultDB...\n", complete), std::string::npos) << log;
    EXPECT_EQ(session->database, nullptr);
    EXPECT_TRUE(session->mapStore.hasObjectManager(0));
    EXPECT_TRUE(session->mapStore.hasObjectManager(1));
    EXPECT_NE(placingMarker.objectId, 0u);
    EXPECT_NE(session->mapStore.getObject(placingMarker.objectId), nullptr);
    EXPECT_EQ(session->getPlayer(3), 0u);
    EXPECT_FALSE(session->getBindingError().empty());
    session.reset();
    EXPECT_EQ(placingMarker.objectId, 0u);
    delete theRootSystem;
    theRootSystem = saved;
}

} // namespace

namespace {

// "start" as the console runs it, on the packed sample data.
using PackedData = PackedSampleSession;

// The second start discards the first game. The selection, clock and speed are reset, and a new
// marker object is made. The checks then require every id to be bound, tribes 401, 402 and 501
// under players 2, 3 and 12, only those three slots filled, and a non-empty name for parties 1 to
// 3 and kinds 1 and 2.
TEST_F(PackedData, start_twice_builds_a_new_game_with_every_handle_and_the_world_players)
{
    ASSERT_TRUE(start());
    const ObjectId firstMarker = placingMarker.objectId;
    session->selection.insert(0x40000001);
    session->setGameSpeed(1.0);
    ASSERT_TRUE(start());
    GameSession& s = *session;
    EXPECT_NE(s.database, nullptr);
    EXPECT_NE(placingMarker.objectId, 0u);
    EXPECT_NE(placingMarker.objectId, firstMarker);
    EXPECT_TRUE(s.selection.empty());
    EXPECT_DOUBLE_EQ(s.gameClock->getTime(), 0.0);
    EXPECT_DOUBLE_EQ(s.gameSpeed, 0.0);
    EXPECT_NE(gfx.getGroup(graphicsIdOfType(placingMarker.flagGraphicsId)), nullptr) << "the flag group";
    EXPECT_TRUE(readOnlyArena.sealed);

    int unbound = 0;
// Each SESSION_* list expands the macro once per member, so `unbound` counts every table, relation
// and index id left at 0.
#define SESSION_CHECK_BOUND_TABLE(member, ...) unbound += (s.tables.member == 0);
    SESSION_TABLES(SESSION_CHECK_BOUND_TABLE)
#undef SESSION_CHECK_BOUND_TABLE
#define SESSION_CHECK_BOUND(member, ...) unbound += (s.relations.member == 0);
    SESSION_RELATIONS(SESSION_CHECK_BOUND)
#undef SESSION_CHECK_BOUND
#define SESSION_CHECK_BOUND(member, ...) unbound += (s.indexes.member == 0);
    SESSION_INDEXES(SESSION_CHECK_BOUND)
#undef SESSION_CHECK_BOUND
    EXPECT_EQ(unbound, 0);

    struct World {
        PlayerId id;
        uint16_t tribe;
    };
    for (const World& w : {World{2, 401}, World{3, 402}, World{12, 501}}) {
        SCOPED_TRACE(int(w.id));
        const RecordHandle tribe = s.database->firstChild(s.getPlayer(w.id), s.relations.player2tribe);
        ASSERT_NE(tribe, 0u);
        EXPECT_EQ(readField(s.getRecordData(tribe), Fields::Tribes::TribeId), w.tribe);
    }
    for (PlayerId id = 0; id < 16; ++id)
        EXPECT_EQ(s.getPlayer(id) != 0, id == 2 || id == 3 || id == 12) << int(id);
    EXPECT_EQ(readText(s.getRecordData(s.getPlayer(3)), Fields::Players::Name), "Resources");
    EXPECT_EQ(s.getPartyTypeOfPlayer(s.getPlayer(12)), 5u);
    EXPECT_EQ(s.getPartyTypeOfPlayer(s.getPlayer(2)), 0u);

    for (uint32_t party : {1u, 2u, 3u})
        for (uint32_t kind : {1u, 2u})
            EXPECT_FALSE(nameGenerator.getName(GameSession::NameGenerator::generateName(party, kind, 11)).empty())
                << party << "/" << kind;
}

} // namespace
