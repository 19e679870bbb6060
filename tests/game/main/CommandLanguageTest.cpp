/*
 * Tests the console command language, where a line of name(argument,...) calls is run through
 * registerCommand and executeCommand. Recorder commands append to the global calls string, so each
 * case can check both the line's answer and the order of the calls. Later tests register the real
 * console commands and check the flag switches, the session commands, and quitting through the
 * game's state stack. The fixture clears calls after registering, and every table case clears it
 * again, because calls is global and would otherwise keep text from earlier cases.
 */
#include "game/core/CommandMap.h"
#include "game/core/ConsoleFlags.h"
#include "game/console/RegisterCommands.h"
#include "game/console/SessionCommands.h"

#include "functional/framework/Game.h"
#include "functional/gamestate/GameState.h"
#include "game/main/Configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every call of "f" and "g" is recorded with its arguments.
std::string calls;

// Appends f and then each argument in brackets, so f(a,b) records f([a][b]) and a call without
// arguments records f(). It answers F, so cases can see whether f's answer became the line's
// answer.
std::string recordF(std::vector<std::string>& arguments)
{
    calls += "f(";
    for (const std::string& a : arguments)
        calls += "[" + a + "]";
    calls += ")";
    return "F";
}

// Records like recordF but answers empty, which shows that text following an empty-answering call
// becomes the line's answer instead.
std::string recordG(std::vector<std::string>& arguments)
{
    calls += "g(";
    for (const std::string& a : arguments)
        calls += "[" + a + "]";
    calls += ")";
    return std::string();
}

std::string answerX(std::vector<std::string>&) { return "x"; }
std::string answerY(std::vector<std::string>&) { return "y"; }
// Answers its first argument, or deep when it has none, so a nested line passes its innermost
// answer outward.
std::string nest(std::vector<std::string>& arguments) { return arguments.empty() ? "deep" : arguments[0]; }

struct CommandFixture : ::testing::Test {
    void SetUp() override
    {
        registerCommand("f", recordF);
        registerCommand("g", recordG);
        registerCommand("n", nest);
        // Cleared after registration, so nothing recorded during set-up counts toward a case.
        calls.clear();
    }
};

} // namespace

using CommandLanguage = CommandFixture;

TEST_F(CommandLanguage, lines_evaluate_calls_left_to_right_and_drop_empty_arguments)
{
    struct Case {
        const char* line;
        const char* answer;
        const char* calls;
    };
    // Each row gives a line, its answer and its record. For example, f(g(1,2),3) runs g first
    // because g's call is an argument of f; g answers empty, that argument is dropped, and f sees
    // only [3].
    const Case cases[] = {
        {"", "", ""},
        {" \t ", "", ""},
        {"  word  ", "word", ""},
        {" two\twords ", "two\twords", ""},
        {"f()", "F", "f()"},
        {"f(", "F", "f()"},
        {"f(,,)", "F", "f()"},
        {"f(a,,b)", "F", "f([a][b])"},
        {"f( a , b )", "F", "f([a][b])"},
        {"f(a", "F", "f([a])"},
        {"f(g(1,2),3)", "F", "g([1][2])f([3])"},
        {"f(a)g(b)", "F", "f([a])g([b])"},
        {"g(a) xyz", "xyz", "g([a])"},
        {"f(a) xyz", "F", "f([a])"},
        {"g ()\n", "\n", "g()"},
        {"F(x)", "", ""},
        {"f (x)", "F", "f([x])"},
        {"(x)", "", ""},
        {"f(a\\,b)", "F", "f([a\\,b])"},
        {"f(a\\)b)", "F", "f([a\\)b])"},
        {"f(x\\(y)", "F", "f()"},
        {"a(),f()", "", ""},  // the second name is ",f"
        {"fump-water()", "", ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        EXPECT_EQ(executeCommand(c.line), c.answer) << "line: " << c.line;
        EXPECT_EQ(calls, c.calls) << "line: " << c.line;
    }
    calls.clear();
    // The explicit length of 9 keeps the NUL inside the string, so only f(a) before it runs.
    EXPECT_EQ(executeCommand(std::string("f(a)\0f(b)", 9)), "F");  // the line ends at its first NUL
    EXPECT_EQ(calls, "f([a])");
}

TEST_F(CommandLanguage, first_registration_of_a_name_wins)
{
    registerCommand("dup", answerX);
    registerCommand("dup", answerY);
    // The second registration of dup is ignored, so the answer comes from answerX.
    EXPECT_EQ(executeCommand("dup()"), "x");
}

TEST_F(CommandLanguage, nesting_too_deep_answers_empty_instead_of_exhausting_the_stack)
{
    std::string shallow = "n(n(n(deep)))";
    EXPECT_EQ(executeCommand(shallow), "deep");
    std::string line;
    // The parentheses are never closed, which the table above shows is accepted, as with f(; only
    // the depth differs from the shallow line.
    for (int i = 0; i < 100000; ++i)
        line += "n(";
    line += "deep";
    EXPECT_EQ(executeCommand(line), "deep");  // the innermost levels answer empty, so n answers "deep"
}

TEST(IntToString, writes_decimal_signed_and_other_bases_unsigned)
{
    EXPECT_EQ(intToString(0, 10), "0");
    EXPECT_EQ(intToString(-15, 10), "-15");
    EXPECT_EQ(intToString(255, 16), "ff");
    // Base 16 writes the value as 32 unsigned bits, so -1 becomes eight f digits, while base 10
    // keeps the sign.
    EXPECT_EQ(intToString(-1, 16), "ffffffff");
}

TEST(ConsoleFlagCommands, switch_flags_by_exact_name_only)
{
    setenv("ZK3_HEADLESS", "1", 1);
    registerCommands();
    // The default flag line ran during registration.
    EXPECT_FALSE(flagOccupation);
    EXPECT_FALSE(flagShowActive);
    EXPECT_TRUE(flagMapLayer && flagObjectLayer && flagAutoValidate);

    bool fps = flagShowFPS;
    // Toggling the same flag twice, the second time with spaces around the name, leaves it
    // unchanged, which shows the spaced name is accepted.
    executeCommand("toggle(ShowFPS)toggle( ShowFPS )");
    EXPECT_EQ(flagShowFPS, fps);
    executeCommand("enable(ShowActive)");
    EXPECT_TRUE(flagShowActive);
    // None of these lines changes a flag: a name in the wrong case, no name, two names and an
    // unknown name are each ignored.
    for (const char* line : {"disable(showactive)", "disable()", "disable(ShowActive,MapLayer)", "toggle(Nothing)"}) {
        executeCommand(line);
        EXPECT_TRUE(flagShowActive) << line;
        EXPECT_TRUE(flagMapLayer) << line;
    }
    executeCommand("disable(Occupation)");
    EXPECT_FALSE(flagOccupation);
    EXPECT_EQ(flagHelpText(), "Valid flags are: MapLayer ObjectLayer CloudLayer FeatureLayer Occupation StayAtHome "
                              "ByeZotBye AutoValidate ShowActive ShowFPS ");
}

TEST(SessionCommands, only_names_answer_empty_and_current_player_is_unsigned)
{
    registerCommands();
    for (const char* line : {"host()", "join(1,2)", "wonder()", "cheatme()", "init (local.editor)", "local()start-host()"})
        EXPECT_EQ(executeCommand(line), "") << line;
    consoleCurrentPlayer = 200;
    // current-player answers the global as a decimal number.
    EXPECT_EQ(executeCommand("current-player()"), "200");
    consoleCurrentPlayer = 0;
    EXPECT_EQ(executeCommand("current-player()"), "0");
}

namespace {

// Counts destructions in a static, so the test can see when the game deletes the states it has
// popped.
class CountingState : public GameState {
public:
    CountingState() : GameState(4) {}
    ~CountingState() override { ++deleted; }
    static int deleted;
};
int CountingState::deleted = 0;

} // namespace

TEST(SessionCommands, quit_ends_the_main_loop_after_the_pass_and_a_second_quit_does_nothing)
{
    registerCommands();
    Configuration saved = theConfiguration;
    theConfiguration.refresh = -1;  // in a window the cursor is not moved
    theGame = new Game(nullptr);
    CountingState::deleted = 0;
    theGame->pushGameState(new CountingState(), true, true);
    // Both quits run on one line: the first empties the stack at once, and the second finds
    // nothing left to pop.
    executeCommand("quit(a,b)quit()");
    EXPECT_TRUE(theGame->getStateStack().empty());
    EXPECT_EQ(CountingState::deleted, 0);  // deleted at the end of the pass
    // One pass of the main loop deletes the popped state.
    theGame->execute();
    EXPECT_EQ(CountingState::deleted, 1);

    theGame->pushGameState(new CountingState(), true, true);
    theGame->pushGameState(new CountingState(), true, true);
    executeCommand("exit()");
    EXPECT_TRUE(theGame->getStateStack().empty());
    theGame->execute();
    // exit() popped both pushed states, and the next pass deletes them, raising the count from 1
    // to 3.
    EXPECT_EQ(CountingState::deleted, 3);
    delete theGame;
    theGame = nullptr;
    // The global game and configuration are put back, so later tests see neither this game nor the
    // changed refresh value.
    theConfiguration = saved;
}
