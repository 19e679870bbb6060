// The sample documents the data build writes beside zk3.ca, loaded by the
// editor in process: the mission with its players, settlements, script,
// texts and goals, and the infinite map, both with resources and animals.
#include "fixtures/ArchiveFiles.h"
#include "fixtures/StartedEditorSession.h"
#include "fixtures/TempFolder.h"
#include "game/savegame/MapHeader.h"
#include "game/map/MapStore.h"
#include "game/map/ObjectEntry.h"
#include "game/goals/MissiongoalParser.h"
#include "game/savegame/GameEntries.h"
#include "game/session/RecordFields.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/ui/FontCache.h"
#include "game/state/MapFiles.h"
#include "game/ui/PaintFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Fixture that loads a copy of a built document and keeps its captured log, editor state and
// session. Its helpers count objects per type id, either by owner or by scanning the map.
struct SampleDocuments : StartedEditorSession {
    // Loads a copy, so a test never changes the built file.
    bool load(const char* name)
    {
        // overwrite_existing lets a later copy replace an earlier one; the save test also writes
        // over this path.
        const fs::path copy = folder.path() / name;
        fs::copy_file(fs::path(ZK3_BINARY_DIR) / "data" / name, copy, fs::copy_options::overwrite_existing);
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        // stderr is captured around the load alone, so the log holds only the loader's messages,
        // which the tests search for.
        testing::internal::CaptureStderr();
        const bool loaded = loadZK3Map(copy.string().c_str(), "sav0", header, name);
        log = testing::internal::GetCapturedStderr();
        // A load replaces the editor state and the session, so both are read again here; the
        // result is true only when the load succeeded and both exist.
        state = editor();
        session = currentGameSession();
        return loaded && state && session;
    }
    // Objects of the player per unit type id.
    std::map<uint32_t, int> typesOf(RecordHandle player) const
    {
        // The counts come keyed by 16-bit type id and are widened to 32-bit keys, so they compare
        // directly with the type constants used by the tests.
        std::map<uint16_t, int> counts;
        session->countAllUnitsOfPlayer(player, counts, false);
        return std::map<uint32_t, int>(counts.begin(), counts.end());
    }

    // Resources live on the map only: their objects per type id, read from
    // the properties record each one names.
    std::map<uint32_t, int> resourcesOnMap() const
    {
        // One object can be linked from several cells, so the set makes sure each object is
        // counted once.
        std::set<ObjectId> seen;
        std::map<uint32_t, int> counts;
        const MapStore& map = session->mapStore;
        for (int y = 0; y < int(map.getHeight()); ++y)
            for (int x = 0; x < int(map.getWidth()); ++x)
                for (uint32_t link = map.getCellValue({x, y}); !(link & MapStore::ListEnd);
                     link = map.getLink(link).next) {
                    const ObjectId id = map.getLink(link).objectId;
                    const ObjectEntry* entry = map.getObject(id);
                    if (!entry || objectOwner(id) != ResourcePlayer || !seen.insert(id).second)
                        continue;
                    // The key is the TypeId read from the record the object names, not from its
                    // owner.
                    ++counts[readField(session->getRecordData(entry->recordHandle), Fields::UnitProperties::TypeId)];
                }
        return counts;
    }

    // The copies and the re-saved mission are written here.
    TempFolder folder;
    std::string log;
    EditInGameState* state = nullptr;
};

TEST_F(SampleDocuments, the_mission_holds_two_players_of_two_parties_with_settlements_script_texts_and_goals)
{
    ASSERT_TRUE(load("sample.ca")) << log;
    EXPECT_NE(log.find("LOADING MAP SUCCEEDED"), std::string::npos);
    // The loader writes "CheckMap:" lines when it finds objects sharing a cell; none may appear.
    EXPECT_EQ(log.find("CheckMap:"), std::string::npos) << "no object shares a cell: " << log;
    EXPECT_EQ(state->documentKind, DOCUMENT_MISSION);
    EXPECT_EQ(session->mapStore.getWidth(), 128u);
    EXPECT_EQ(session->mapStore.getHeight(), 128u);

    ASSERT_EQ(state->playerCount, 2);
    const RecordHandle north = session->getPlayer(4), river = session->getPlayer(5);
    ASSERT_NE(north, 0u);
    ASSERT_NE(river, 0u);
    EXPECT_EQ(session->getPartyTypeOfPlayer(north), 1u);
    EXPECT_EQ(session->getPartyTypeOfPlayer(river), 2u);
    for (RecordHandle player : {north, river}) {
        SCOPED_TRACE(player == north ? "player 4" : "player 5");
        EXPECT_NE(session->getPlayersPalace(player), 0u);
        // The count is of distinct type ids, not of objects, so at least three kinds must be
        // present.
        EXPECT_GE(typesOf(player).size(), 3u) << "a settlement, not a lone palace";
        const PlayerData& data = state->players[size_t(state->getPlayerIndex(player))];
        EXPECT_FALSE(data.startPos.x == DEFAULT_START_X && data.startPos.y == DEFAULT_START_Y);
    }
    const PlayerData& scripted = state->players[size_t(state->getPlayerIndex(north))];
    EXPECT_EQ(scripted.scriptChosen, 1);
    EXPECT_EQ(scripted.getScriptFileName(), "euhu_01.cs");
    EXPECT_EQ(state->players[size_t(state->getPlayerIndex(river))].scriptChosen, 0);
    EXPECT_EQ(scripted.lockedBuildings, std::vector<uint16_t>{86}) << "a house";
    EXPECT_EQ(session->getDiplomaticRelation(north, river), 1) << "allied";

    EXPECT_EQ(state->mission.missionName.value_or(""), "Sample mission");
    EXPECT_EQ(state->mission.shortText.value_or(""), "Hold the valley.");
    EXPECT_EQ(state->mission.longText.value_or(""), "Build a village and hold the valley.");

    // The three goals in their order, the comparison's operator kept, the
    // palace named by the id the loaded game gave it.
    const GoalList& goals = state->mission.conditions[0].singleGoals;
    ASSERT_EQ(goals.atoms.size(), 3u);
    EXPECT_EQ(goals.atoms[0].toExpression(), " less (count-units-under-motivation(4, 30),2 )");
    EXPECT_EQ(goals.atoms[1].toExpression(), " has-invented(4, Plough1)");
    // The palace's object id is assigned by the load, so the expected text is built from the
    // session instead of being fixed.
    const std::string palace = std::to_string(session->getUnitsObjectId(session->getPlayersPalace(river)));
    EXPECT_EQ(goals.atoms[2].toExpression(), " was-unit-destroyed([" + palace + "])");
    // The log must name "theBuffer:" exactly three times, the same count as the goals.
    EXPECT_EQ(occurrences(log, "theBuffer:"), 3u) << log;
}

TEST_F(SampleDocuments, both_documents_have_resources_and_animals_and_the_map_no_players)
{
    // Each pass loads again, so after the loop the state and session belong to samplemap.ca, which
    // the checks below describe.
    for (const char* name : {"sample.ca", "samplemap.ca"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(load(name)) << log;
        const std::map<uint32_t, int> wild = resourcesOnMap();
        const std::map<uint32_t, int> animals = typesOf(session->getPlayer(AnimalPlayer));
        EXPECT_GT(wild.count(36), 0u) << "trees";
        EXPECT_GT(wild.count(37), 0u) << "rocks";
        // Either type suffices.
        EXPECT_GT(animals.count(40) + animals.count(41), 0u) << "sheep or bucks";
    }
    EXPECT_EQ(state->documentKind, DOCUMENT_INFINITE_MAP);
    EXPECT_EQ(state->playerCount, 0);
    EXPECT_EQ(session->getPlayer(4), 0u);
    EXPECT_EQ(session->mapStore.getWidth(), 128u);
}

// The goal overview lists the mission's goals in a list 260 pixels wide in
// the font "arn_w"; each line of the sample mission shows whole there.
TEST_F(SampleDocuments, every_line_of_the_missions_goal_overview_fits_its_list)
{
    ASSERT_TRUE(load("sample.ca")) << log;
    MissiongoalParser parser;
    std::vector<std::list<GoalCaption>> lines;
    parser.extractGoalsNice(state->mission.conditions[0].singleGoals.text, lines, false, session);
    BitMapFont* font = loadFont("arn_w");
    ASSERT_NE(font, nullptr);
    int shown = 0;
    for (const std::list<GoalCaption>& list : lines)
        for (const GoalCaption& line : list) {
            Point<int> size{0, 0};
            // measureText writes the drawn width into size.x; a width of zero would mean nothing
            // was drawn.
            measureText(line.text.c_str(), int32_t(line.text.size()), font, size);
            EXPECT_GT(size.x, 0) << line.text;
            EXPECT_LE(size.x, 260) << line.text;
            ++shown;
        }
    // Three shown lines in all, across every list the parser filled.
    EXPECT_EQ(shown, 3);
    flushFonts();
}

// The thumbnails the open dialog shows: the map drawn, not an empty screen.
TEST(SampleDocumentThumbnails, each_document_carries_a_drawn_picture_of_its_map)
{
    for (const char* name : {"sample.ca", "samplemap.ca"}) {
        SCOPED_TRACE(name);
        // Read straight from the built file, with no copy, because the entry is only read.
        const std::vector<uint32_t> shot = archiveEntryWords((fs::path(ZK3_BINARY_DIR) / "data" / name).string(),
                                                             GameEntryTags::Shot, "sav0");
        ASSERT_EQ(shot.size(), size_t(thumbnailWidth * thumbnailHeight));
        std::set<uint32_t> colours;
        int dark = 0, green = 0;
        for (uint32_t p : shot) {
            ASSERT_EQ(p >> 24, 0xFFu) << "a read screen is opaque";
            colours.insert(p);
            // Pixels are ARGB: 0xFF204010 gives r 32, g 64, b 16, which is not dark (a sum of 112
            // is not below 48) and counts as green because g exceeds both r and b.
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            dark += r + g + b < 48;
            green += g > r && g > b;
        }
        EXPECT_GT(colours.size(), 100u) << "textured ground, not one flat colour";
        EXPECT_LT(dark, int(shot.size()) / 10) << "mostly black";
        // Both are taken over the grass of the map's land.
        EXPECT_GT(green, int(shot.size()) / 3);
    }
}

// The loader's coast pass turns shore water into land and drops what stands
// there: every fish of the mission swims in open water and survives a save.
TEST_F(SampleDocuments, the_missions_fish_swim_where_the_loader_keeps_them_and_a_save_keeps_every_resource)
{
    constexpr uint32_t Fish = types::Fish1;
    ASSERT_TRUE(load("sample.ca")) << log;
    const std::map<uint32_t, int> opened = resourcesOnMap();
    ASSERT_GT(opened.count(Fish), 0u);
    const MapStore& map = session->mapStore;
    // For each fish, the 3 x 3 block around it, its own cell included, must hold no land.
    for (int y = 0; y < int(map.getHeight()); ++y)
        for (int x = 0; x < int(map.getWidth()); ++x)
            for (uint32_t link = map.getCellValue({x, y}); !(link & MapStore::ListEnd); link = map.getLink(link).next) {
                const ObjectEntry* entry = map.getObject(map.getLink(link).objectId);
                if (!entry || readField(session->getRecordData(entry->recordHandle), Fields::UnitProperties::TypeId) != Fish)
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        EXPECT_FALSE(map.isLandAt({x + dx, y + dy})) << "fish at " << x << "," << y;
            }
    // The save goes over the loaded copy, and the reload below reads that file back.
    const std::string saved = (folder.path() / "sample.ca").string();
    ASSERT_TRUE(saveZK3Map(saved, "sample", "sav0", state->players[0].playerHandle));
    MapHeader header;
    header.version = MapHeader::CurrentVersion;
    ASSERT_TRUE(loadZK3Map(saved.c_str(), "sav0", header, "sample.ca"));
    // Loading replaces the session, so it is fetched again before counting.
    session = currentGameSession();
    ASSERT_NE(session, nullptr);
    // Comparing the whole per-type map fails if the save dropped or added resources of any type,
    // not only fish.
    EXPECT_EQ(resourcesOnMap(), opened);
}

} // namespace
