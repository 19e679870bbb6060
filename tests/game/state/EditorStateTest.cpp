/*
 * Drives the editor through its start lines and console commands and checks what each leaves in
 * the game, the current session and the map. runStartLines must come first for every test that
 * needs a session, and its log stays in startLog for counting lines. Commands run through
 * executeCommand, which answers with their text result; print commands add to shown. quit removes
 * the session at once, while the state leaves the stack only when the game loop next runs. The
 * last tests call beginEditor or init directly to cover a command-line file and a quit before the
 * editor began.
 */
#include "fixtures/StartedEditor.h"
#include "functional/framework/Game.h"
#include "functional/fs/FSCoolArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/render/DataCache.h"
#include "game/core/CommandMap.h"
#include "game/core/ConsoleFlags.h"
#include "game/core/LevelOfDetail.h"
#include "game/console/PrintCommands.h"
#include "game/console/RegisterCommands.h"
#include "game/main/Configuration.h"
#include "game/main/Startup.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each search starts one past the last hit, so overlapping matches are counted too.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(StartedEditor, start_lines_bring_up_the_session_in_local_mode_and_begin_the_editor)
{
    // Non-default fog player and show flag beforehand, so the start must be seen to reset them to
    // 0 and true.
    setFogOfWarPlayer(4);
    flagShowActive = false;
    runStartLines();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(theGame->getStateStack().size(), 1u);
    GameSession* session = currentGameSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->gameState, editor());
    EXPECT_EQ(session->mapStore.getGfxMgr(), editor()->getGfxMgr());
    EXPECT_EQ(session->mapStore.getMapMgr(), editor()->getMapMgr());
    EXPECT_EQ(session->sessionMode, 2);
    // All sixteen player bits are active in the editor.
    EXPECT_EQ(session->activePlayerMask, 0xffffu);
    // The start creates players 2, 3 and 12 before any player is added.
    for (PlayerId id : {PlayerId(2), PlayerId(3), PlayerId(12)})
        EXPECT_NE(session->getPlayer(id), 0u) << int(id);
    EXPECT_NE(session->database, nullptr);
    EXPECT_NE(placingMarker.objectId, 0u);
    EXPECT_EQ(getFogOfWarPlayer(), 0);
    EXPECT_TRUE(flagShowActive);
    EXPECT_EQ(occurrences(startLog, "1000 .console: start editor issued.\n"), 1u);
    EXPECT_EQ(occurrences(startLog, "Received load map.\n"), 1u) << "\"start ()\" ran once";
    EXPECT_EQ(occurrences(startLog, "|         Enduser-Editor            |\n"), 1u);
    // The load request is sent before it is received, and "start ()" runs once.
    EXPECT_LT(startLog.find("Sending load map to game.\n"), startLog.find("Received load map.\n"));
    EXPECT_EQ(executeCommand("is-savegame-valid()"), "0") << "a new document has no players";

    // "quit" ends the state; it and its session go at the end of the pass.
    ASSERT_NE(session->menuPlayerId, 77);
    // quit ends the session at once, so set-menu-player later on the same line reaches nothing and
    // the menu player is not 77.
    EXPECT_EQ(executeCommand("quit()set-menu-player(77)"), "");
    EXPECT_EQ(currentGameSession(), nullptr);
    EXPECT_NE(session->menuPlayerId, 77) << "after quit in one line nothing reaches the session";
    theGame->execute();
    EXPECT_TRUE(theGame->getStateStack().empty());
}

TEST_F(StartedEditor, init_without_an_argument_creates_nothing_and_start_host_needs_a_loading_mode)
{
    testing::internal::CaptureStderr();
    // init with no argument or with a command as argument creates no state.
    executeCommand("init()init(no-such-command())");
    EXPECT_EQ(theGame->getCurrentState(), nullptr);
    // "init (x)" creates the editor state, and start-host in mode 0 loads no map and gives a
    // session without a database.
    executeCommand("init (x)start-host()");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(log, "start editor issued"), 1u);
    EXPECT_EQ(log.find("load map"), std::string::npos) << "mode 0 loads nothing";
    ASSERT_NE(currentGameSession(), nullptr);
    EXPECT_EQ(currentGameSession()->sessionMode, 0);
    EXPECT_EQ(currentGameSession()->database, nullptr);
}

TEST_F(StartedEditor, set_menu_player_keeps_the_low_byte)
{
    runStartLines();
    GameSession* session = currentGameSession();
    ASSERT_NE(session, nullptr);
    struct Case {
        const char* line;
        PlayerId menuPlayer;
    };
    // Only the low byte is kept: -1 becomes 255 and 258 = 0x102 becomes 2; "x" gives 0, an empty
    // argument leaves 7 in place, and a second argument is ignored.
    const Case cases[] = {{"set-menu-player(-1)", 255}, {"set-menu-player(258)", 2}, {"set-menu-player(x)", 0},
                          {"set-menu-player(7)", 7}, {"set-menu-player()", 7}, {"set-menu-player(9, 4)", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(executeCommand(c.line), "");
        EXPECT_EQ(session->menuPlayerId, c.menuPlayer);
    }
}

TEST_F(StartedEditor, print_selection_lists_ids_in_ascending_order)
{
    runStartLines();
    GameSession* session = currentGameSession();
    ASSERT_NE(session, nullptr);
    executeCommand("print-selection()");
    // Ids print sorted as the top four bits, a colon and the low 28 bits in seven hex digits; the
    // earlier empty selection printed an empty line, and printing leaves the selection unchanged.
    session->selection = {0xF0000003u, 0x1000002Au, 0x00000010u};
    executeCommand("print-selection()");
    EXPECT_EQ(shown, (std::vector<std::string>{"", "0:0000010 1:000002a f:0000003 "}));
    EXPECT_EQ(session->selection.size(), 3u);
}

TEST_F(StartedEditor, height_commands_touch_only_the_map_and_level_borders_and_water)
{
    runStartLines();
    GameSession* session = currentGameSession();
    ASSERT_NE(session, nullptr);
    MapStore& map = session->mapStore;
    map.setSize(128, 128);
    // Land of type 2 at height 77 with bit 0x10000000 set; the water cell below has only the
    // height.
    const uint32_t land = (2u << TerrainBits::TypeShift) | (77u << TerrainBits::HeightShift) | 0x10000000u;
    for (int y = 0; y < MapStore::MapSize; ++y) {
        for (int x = 0; x < MapStore::MapSize; ++x)
            map.setTerrainAt({x, y}, land);
    }
    const Point<int> water{60, 40};
    map.setTerrainAt(water, 77u << TerrainBits::HeightShift);

    testing::internal::CaptureStderr();
    // Flattening zeroes only the height inside the 128 x 128 map, water included, and leaves cells
    // beyond it untouched.
    EXPECT_EQ(executeCommand("flatten-map()"), "");
    for (const Point<int> cell : {Point<int>{0, 0}, Point<int>{127, 127}, water})
        EXPECT_EQ(terrainHeight(map.getTerrainAt(cell)), 0u) << cell.x << "," << cell.y;
    EXPECT_EQ(map.getTerrainAt({5, 5}) & ~TerrainBits::HeightMask, land & ~TerrainBits::HeightMask);
    for (const Point<int> cell : {Point<int>{128, 0}, Point<int>{0, 128}, Point<int>{255, 255}})
        EXPECT_EQ(map.getTerrainAt(cell), land) << cell.x << "," << cell.y;

    // Unflattening leaves every border cell and the water's eight neighbours at 0; (1, 1) touches
    // three border cells, so it rises at most to 15.
    EXPECT_EQ(executeCommand("unflatten-map()"), "");
    for (int i = 0; i < 128; ++i) {
        for (const Point<int> border : {Point<int>{i, 0}, Point<int>{0, i}, Point<int>{i, 127}, Point<int>{127, i}})
            EXPECT_EQ(terrainHeight(map.getTerrainAt(border)), 0u) << border.x << "," << border.y;
    }
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(terrainHeight(map.getTerrainAt({water.x + dx, water.y + dy})), 0u) << dx << "," << dy;
    }
    EXPECT_LE(terrainHeight(map.getTerrainAt({1, 1})), 15u) << "its west, north and north-west are border cells";
    bool raised = false;
    for (int y = 1; y < 127; ++y) {
        for (int x = 1; x < 127; ++x)
            raised = raised || terrainHeight(map.getTerrainAt({x, y})) > 0;
    }
    EXPECT_TRUE(raised) << "inner land cells walk upwards somewhere";
    for (const Point<int> cell : {Point<int>{128, 5}, Point<int>{5, 128}, Point<int>{200, 200}})
        EXPECT_EQ(map.getTerrainAt(cell), land) << cell.x << "," << cell.y;

    // Nothing here is linked twice: the check is silent; the save check fails only for want of players.
    EXPECT_EQ(executeCommand("check-map()check-order()"), "");
    EXPECT_EQ(executeCommand("is-savegame-valid()"), "0");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("CheckMap"), std::string::npos) << log;
}

} // namespace

namespace {

// A file named on the command line that cannot be read leaves the new map as it is.
TEST_F(StartedEditorState, a_command_line_file_is_loaded_only_when_one_is_named)
{
    struct Case {
        const char* line;
        bool tried;
    };
    // An empty command line skips loading; an unreadable path is tried and logged, and the unit
    // count of the new map stays the same.
    for (const Case& c : {Case{"", false}, Case{"/nonexistent/folder/none.ca", true}}) {
        commandLineText = c.line;
        const uint32_t units = session->database->getRecordCount(session->tables.Units);
        testing::internal::CaptureStderr();
        state->beginEditor();
        const std::string log = testing::internal::GetCapturedStderr();
        // Cleared at once so later tests do not load the path again.
        commandLineText.clear();
        EXPECT_EQ(log.find("in command-line load\n") != std::string::npos, c.tried) << log;
        EXPECT_EQ(log.find("****LOADING MAP /nonexistent") != std::string::npos, c.tried) << log;
        ASSERT_EQ(currentGameSession(), session);
        ASSERT_NE(session->database, nullptr);
        EXPECT_EQ(session->database->getRecordCount(session->tables.Units), units);
    }
}

TEST_F(StartedEditor, quit_before_the_editor_began_removes_the_state_and_ends_the_loop)
{
    testing::internal::CaptureStderr();
    executeCommand("init (x)");
    testing::internal::GetCapturedStderr();
    ASSERT_NE(editor(), nullptr);
    // Quitting right after init, before the start lines ran, removes the session at once; the loop
    // then empties the stack and ends.
    editor()->quit();
    EXPECT_EQ(currentGameSession(), nullptr);
    theGame->execute();  // ends once the stack is empty
    EXPECT_TRUE(theGame->getStateStack().empty());
}

} // namespace
