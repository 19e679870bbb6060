// Saving the document: the validity check with its boxes, the quick save and
// the choice of the archive, over the editor the start lines bring up.
#include "BoxAnswerer.h"
#include "fixtures/StartedEditor.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/FileDialog.h"
#include "game/state/IGMessageBoxView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call to the map writer, with the arguments it was given.
struct SavedCall {
    std::string path, name, section;
    RecordHandle player;
};
// Shared between recordingWriter and the tests and reset in SetUp, so every test starts with no
// calls and a succeeding writer.
std::vector<SavedCall> saved;
bool writerSucceeds = true;

// Installed as the map file writer, so no file is written; returning writerSucceeds lets a test
// force a failed write.
bool recordingWriter(const std::string& path, const std::string& name, const std::string& section, RecordHandle player)
{
    saved.push_back({path, name, section, player});
    return writerSucceeds;
}

// The string table answers into one buffer: each text is copied before the next is read.
std::string box(uint32_t title, uint32_t text)
{
    // Boxes are recorded as "title|text", so a box is built the same way from the two table
    // strings.
    std::string line = loadTableString(title);
    line += "|";
    return line + loadTableString(text);
}

struct EditorSave : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        saved.clear();
        writerSucceeds = true;
        setMapFileWriter(recordingWriter);
    }
    void TearDown() override
    {
        setMapFileWriter(nullptr);
        setFileDialogAnswer(nullptr);
        StartedEditorState::TearDown();
    }
    // Players 4 and 5 with their records, on an open 256 x 256 map.
    void twoPlayers()
    {
        MapStore& map = session->mapStore;
        map.setSize(256, 256);
        // Terrain type 2 at height 77, written over the whole MapStore::MapSize square so every
        // start position has room.
        const uint32_t grass = (2u << TerrainBits::TypeShift) | (77u << TerrainBits::HeightShift);
        for (int y = 0; y < MapStore::MapSize; ++y) {
            for (int x = 0; x < MapStore::MapSize; ++x)
                map.setTerrainAt({x, y}, grass);
        }
        session->newPlayer(4, 100, "North", false, 1, 0, false);
        session->newPlayer(5, 200, "River", false, 1, 0, false);
        state->fillPlayerData();
    }
    std::vector<std::string> check(bool expected)
    {
        // With no answers given, the answerer only records each box that appears.
        BoxAnswerer answerer({});
        EXPECT_EQ(state->isSavegameValid(), expected);
        return answerer.boxes;
    }
};

TEST_F(EditorSave, the_check_shows_one_box_per_failed_test_then_a_closing_one)
{
    // Without players one box reports it, and the closing box 41675 always follows a failed check.
    EXPECT_EQ(check(false), (std::vector<std::string>{box(47055, 11218), box(47055, 41675)})) << "no players";

    twoPlayers();
    // A mission needs a palace for each player; the first player without one stops the test, so
    // two players still give one box.
    state->documentKind = DOCUMENT_MISSION;
    EXPECT_EQ(check(false), (std::vector<std::string>{box(47055, 41554), box(47055, 41675)}))
        << "the first player without palace ends the test";

    state->documentKind = DOCUMENT_INFINITE_MAP;
    for (int record : {1, 2})
        state->players[record].startPos = {-100000.0f, -100000.0f};
    EXPECT_EQ(check(false), (std::vector<std::string>{box(47057, 41522), box(47057, 41522), box(47055, 41675)}))
        << "every blocked start is told";

    // Records of the animals, the resources and the robbers are never tested.
    for (int record : {1, 2})
        state->players[record].startPos = StartPosition{};
    // Slots 1 to 3 now hold the animal, resource and robber players, which are skipped even with a
    // blocked start, so the check passes without a box.
    state->playerCount = 3;
    state->players[1].playerHandle = session->getPlayer(AnimalPlayer);
    state->players[2].playerHandle = session->getPlayer(ResourcePlayer);
    state->players[3].playerHandle = session->getPlayer(RobberPlayer);
    state->players[3].startPos = {-100000.0f, -100000.0f};
    state->documentKind = DOCUMENT_MISSION;
    EXPECT_TRUE(check(true).empty());
}

TEST_F(EditorSave, every_player_with_room_at_its_start_passes)
{
    twoPlayers();
    EXPECT_EQ(check(true), std::vector<std::string>{});
    testing::internal::CaptureStderr();
    // The console command gives the same result as text; its log is captured and dropped.
    EXPECT_EQ(executeCommand("is-savegame-valid()"), "1");
    testing::internal::GetCapturedStderr();
}

TEST_F(EditorSave, quick_save_needs_a_document_file_and_asks_before_saving_an_invalid_one)
{
    // The dialog answers an empty name, so a document missing any field cannot be completed.
    setFileDialogAnswer([](const std::string&, const std::string&, const std::string&, bool) { return std::string(); });
    for (const char* empty : {"path", "name", "section"}) {
        state->setDocument(empty == std::string("path") ? "" : "/tmp/a.ca", empty == std::string("name") ? "" : "A",
                           empty == std::string("section") ? "" : "sav0");
        BoxAnswerer answerer({BoxAnswerer::Escape});
        // Path, name or section empty each give -1 with nothing written.
        EXPECT_EQ(state->doQuickSave(), -1) << empty;
        EXPECT_TRUE(saved.empty());
    }

    // No players: the check fails; Cancel stops, OK saves.
    state->setDocument("/tmp/a.ca", "A", "sav0");
    {
        // The last box, with an empty title and text 41668, asks whether to save the invalid
        // document; Escape cancels and the result is 0.
        BoxAnswerer answerer({BoxAnswerer::Escape, BoxAnswerer::Escape, BoxAnswerer::Escape});
        EXPECT_EQ(state->doQuickSave(), 0);
        EXPECT_EQ(answerer.boxes.back(), std::string("|") + loadTableString(41668));
    }
    EXPECT_TRUE(saved.empty());
    {
        // Ok on the same question saves with the document's three fields.
        BoxAnswerer answerer({BoxAnswerer::Escape, BoxAnswerer::Escape, BoxAnswerer::Ok});
        EXPECT_EQ(state->doQuickSave(), 1);
    }
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].path, "/tmp/a.ca");
    EXPECT_EQ(saved[0].name, "A");
    EXPECT_EQ(saved[0].section, "sav0");
    EXPECT_EQ(saved[0].player, 0u) << "no players: no player record";

    // A valid document saves unasked, with the actual player's record; a failed write answers 0.
    twoPlayers();
    // The saved player record comes from the actual player's slot, here slot 2.
    state->setActualPlayer(2);
    EXPECT_EQ(state->doQuickSave(), 1);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].player, state->players[2].playerHandle);
    writerSucceeds = false;
    EXPECT_EQ(state->doQuickSave(), 0);
    testing::internal::CaptureStderr();
    // Shift held with F1 + 3 runs the quick save through the key handling; the writer still fails,
    // so the error line is logged.
    theGame->postEvent(0, 1, platform::keys::LeftShift);
    theGame->postEvent(0, 1, platform::keys::F1 + 3);
    theGame->postEvent(0, 2, platform::keys::LeftShift);
    theGame->processEvents();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("<EditInGameState> error in doQuickSave\n"), std::string::npos);
}

TEST_F(EditorSave, the_archive_choice_builds_the_path_from_folder_and_name)
{
    twoPlayers();
    std::string answer;
    std::vector<std::string> asked;
    setFileDialogAnswer([&](const std::string& folder, const std::string& file, const std::string& pattern, bool save) {
        asked.push_back(folder + "|" + file + "|" + pattern + "|" + (save ? "save" : "open"));
        return answer;
    });
    state->setDocument("/maps/old.ca", "Old", "sav0");
    struct Case {
        const char* chosen;
        const char* path;
    };
    // A name is kept when ".ca" occurs in it, matched case-sensitively, so "x.cab" stays and
    // "x.CA" gets ".ca" appended; an empty answer gives an empty path, which is logged too.
    const Case cases[] = {
        {"x", "/maps/x.ca"}, {"x.ca", "/maps/x.ca"}, {"x.CA", "/maps/x.CA.ca"}, {"x.cab", "/maps/x.cab"}, {"", ""},
    };
    for (const Case& c : cases) {
        answer = c.chosen;
        testing::internal::CaptureStderr();
        EXPECT_EQ(state->chooseMissionArchive(2, "/maps"), c.path) << c.chosen;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("<EditInGameState> archive path: ") + c.path + "\n"),
                  std::string::npos);
    }
    // The dialog gets the folder, the document's current path, the pattern and save for mode 2;
    // mode 1 asks with open.
    EXPECT_EQ(asked.front(), "/maps|/maps/old.ca|/*.ca|save");
    answer = "y";
    EXPECT_EQ(state->chooseMissionArchive(1, "/m"), "/m/y.ca");
    EXPECT_EQ(asked.back(), "/m|/maps/old.ca|/*.ca|open");

    // Mode 2 on an invalid document stopped at the question: nothing asked, nothing logged.
    state->playerCount = 0;
    const size_t before = asked.size();
    BoxAnswerer answerer({BoxAnswerer::Escape, BoxAnswerer::Escape, BoxAnswerer::Escape});
    testing::internal::CaptureStderr();
    EXPECT_EQ(state->chooseMissionArchive(2, "/maps"), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("archive path"), std::string::npos);
    EXPECT_EQ(asked.size(), before);
}

TEST_F(EditorSave, a_new_document_saved_through_the_options_takes_the_archive_s_name)
{
    twoPlayers();
    setFileDialogAnswer([](const std::string&, const std::string&, const std::string&, bool) { return std::string("north"); });
    // A document without a file goes through the dialog; the call answers -1 even though the write
    // is made with the chosen name.
    EXPECT_EQ(state->doQuickSave(), -1);
    ASSERT_EQ(saved.size(), 1u);
    // The archive lands in the configured maps folder, with ".ca" added and section "sav0".
    EXPECT_EQ(saved[0].path, std::string(theConfiguration.mapsFolder) + "/north.ca");
    EXPECT_EQ(saved[0].name, "north");
    EXPECT_EQ(saved[0].section, "sav0");
}

} // namespace
