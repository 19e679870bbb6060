/*
 * Checks the console command table that registerCommands builds, and how a few of its commands
 * behave. It covers the order and exact spelling of the table's names and that each maps to its
 * own row's function. It also covers what print writes to the print box, which values set-fow and
 * set-lod store, and that session commands change nothing while no session exists. The fixture
 * registers the commands once for the suite and, for each test, routes console output into shown.
 * It clears that hook in TearDown. Tests that change the global fog-of-war player or level of
 * detail save the old value and put it back.
 */
#include "game/core/CommandMap.h"
#include "game/core/LevelOfDetail.h"
#include "game/console/PrintCommands.h"
#include "game/console/RegisterCommands.h"
#include "game/state/InGameState.h"

#include "functional/framework/Game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

struct CommandTable : ::testing::Test {
    // Runs once before the suite's first test, so every test here sees the full table.
    static void SetUpTestSuite() { registerCommands(); }
    void SetUp() override
    {
        // Each text the console prints lands in shown; the lambda holds this fixture, which is why
        // TearDown must clear the hook again.
        setConsolePrintBox([this](const std::string& text) { shown.push_back(text); });
    }
    void TearDown() override { setConsolePrintBox(nullptr); }
    std::vector<std::string> shown;
};

TEST_F(CommandTable, names_are_registered_in_table_order_and_found_exactly)
{
    const std::vector<std::string> expected = {
        "enable", "disable", "toggle", "exit", "print", "print-selection", "cheatme", "count-employers",
        "count-resources", "count-units-of-type", "count-units-of-class", "count-buildings", "count-characters",
        "is-unit-at-target", "is-someone-at-target", "diplomatic-state", "was-unit-destroyed", "reached-techlvl",
        "has-reached-day", "reached-day-x", "destroy-opponent", "has-invented", "count-char-total",
        "kill-all-units-of-type", "count-units-under-motivation", "count-units-above-motivation",
        "all-enemies-killed", "current-player", "count-families", "count-inventions-of-TL", "donated",
        "destroyRobberFortress", "set-menu-player", "and", "or", "xor", "less", "less-equals", "greater", "greater-equals", "equals",
        "differs", "set-fow", "host", "join", "local", "init", "start", "quit", "shutdown", "clear-map", "flatten-map",
        "unflatten-map", "validate-map", "set-lod", "start-host", "wonder", "check-map", "is-savegame-valid", "check-order",
        "check-walls"};
    std::vector<std::string> names;
    // The table ends with a row whose name is null, and the walk stops there.
    for (const RegisteredCommand* row = registeredCommands; row->name; ++row) {
        names.push_back(row->name);
        // The map must hold the very function of this row, not merely some entry under the same
        // name.
        EXPECT_EQ(theCommandMap().at(row->name), row->function) << row->name;
    }
    EXPECT_EQ(names, expected);
    // Equal sizes mean the map holds no name beyond the table's rows.
    EXPECT_EQ(theCommandMap().size(), expected.size());
    // Lookup is exact: a different case, an underscore for a dash, or another spelling each miss.
    for (const char* missing : {"Enable", "reached-techlevel", "Print", "set_fow", "destroy-robber-fortress",
                                "count-inventions-of-tl", "Count-buildings", "destroyrobberfortress"})
        EXPECT_EQ(theCommandMap().count(missing), 0u) << missing;
    // A line naming no registered command answers the empty text.
    EXPECT_EQ(executeCommand("Enable(ShowFPS)"), "");
}

TEST_F(CommandTable, print_shows_each_argument_followed_by_a_blank)
{
    EXPECT_EQ(executeCommand("print(a, b)"), "");
    EXPECT_EQ(executeCommand("print()"), "");
    // The nested less runs first, so print receives its answer 1 and shows "1 ".
    EXPECT_EQ(executeCommand("print(less(1,2))"), "");
    EXPECT_EQ(shown, (std::vector<std::string>{"a b ", "", "1 "}));
}

TEST_F(CommandTable, set_fow_keeps_the_low_byte_and_nothing_without_an_argument)
{
    struct Case {
        const char* line;
        uint8_t before;
        uint8_t after;
    };
    // Worked: 260 keeps 260 - 256 = 4 and -1 keeps 255; abc reads as 0; no argument leaves the 9
    // in place; a second argument is ignored.
    const Case cases[] = {
        {"set-fow(0)", 4, 0}, {"set-fow(4)", 0, 4}, {"set-fow(260)", 0, 4}, {"set-fow(-1)", 0, 255},
        {"set-fow(abc)", 9, 0}, {"set-fow()", 9, 9}, {"set-fow(7, 8)", 0, 7},
    };
    // The fog-of-war player is global, so it is saved here and put back after the loop.
    const uint8_t saved = getFogOfWarPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        setFogOfWarPlayer(c.before);
        EXPECT_EQ(executeCommand(c.line), "");
        EXPECT_EQ(getFogOfWarPlayer(), c.after);
    }
    setFogOfWarPlayer(saved);
}

TEST_F(CommandTable, set_lod_stores_only_the_four_levels)
{
    struct Case {
        const char* line;
        int32_t after;
    };
    // Only 0 to 3 are stored; 4, -1 and no argument leave the last level. The cases run in order
    // on one shared level: 4294967298 wraps to 4294967298 - 4294967296 = 2 and replaces the 0 set
    // just before it.
    const Case cases[] = {{"set-lod(2)", 2}, {"set-lod(4)", 2}, {"set-lod(-1)", 2}, {"set-lod()", 2},
                          {"set-lod(0)", 0}, {"set-lod(4294967298)", 2}, {"set-lod(3)", 3}};
    const int32_t saved = getLevelOfDetail();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(executeCommand(c.line), "");
        EXPECT_EQ(getLevelOfDetail(), c.after);
    }
    setLevelOfDetail(saved);
}

TEST_F(CommandTable, session_commands_without_a_session_change_nothing)
{
    struct Case {
        const char* line;
        const char* answer;
    };
    const Case cases[] = {
        {"quit()quit()", ""},
        {"init(x)quit()clear-map()", ""},
        {"local()start-host()start()", ""},
        {"print-selection()", ""},
        {"set-menu-player(6)", ""},
        {"flatten-map()unflatten-map()validate-map()check-map()check-order()check-walls()", ""},
        {"is-savegame-valid()", "0"},
        {"init(x)is-savegame-valid()", "0"},
    };
    const uint8_t fog = getFogOfWarPlayer();
    // Each case runs once with no Game at all and once with a Game whose state stack is empty.
    for (bool withGame : {false, true}) {
        // With a Game but no state pushed, "init" is not run here, so no state exists either.
        if (withGame)
            theGame = new Game(nullptr);
        for (const Case& c : cases) {
            if (withGame && std::string(c.line).find("init") != std::string::npos)
                continue;
            SCOPED_TRACE(std::string(c.line) + (withGame ? " with a Game" : " without a Game"));
            EXPECT_EQ(executeCommand(c.line), c.answer);
            // No line may create a session, in either pass.
            EXPECT_EQ(currentGameSession(), nullptr);
            if (theGame) {
                EXPECT_TRUE(theGame->getStateStack().empty());
            }
        }
        // On the first pass theGame is null and deleting null does nothing; resetting it keeps
        // later tests free of a Game.
        delete theGame;
        theGame = nullptr;
    }
    EXPECT_EQ(getFogOfWarPlayer(), fog);
    EXPECT_TRUE(shown.empty()) << "print-selection shows nothing without a session";
}

} // namespace
