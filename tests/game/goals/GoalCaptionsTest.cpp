/*
 * Tests how goal texts become readable captions against a packed sample session in which players 4
 * and 5 exist. SetUp starts the session, registers the console command goals-test-answer and loads
 * the goal definitions with their log swallowed. The helper nice runs extractGoalsNice and keeps
 * its stderr in log. goalsTestAnswer returns whatever answer holds and counts its calls in calls,
 * so a test can see whether evaluation ran a goal. Some tests rely on the global
 * consoleCurrentPlayer and on swapping theRootSystem, so those must be restored or reset as shown.
 */
#include "functional/fs/StringTable.h"
#include "game/core/CommandMap.h"
#include "game/console/SessionCommands.h"
#include "game/goals/MissiongoalParser.h"
#include "game/session/RecordFields.h"
#include "game/core/TextVariables.h"

#include "fixtures/PackedSampleSession.h"

#include <cstring>

namespace {

// Reply that goalsTestAnswer gives back; tests set it before evaluating a goal.
std::string answer;
// Number of goalsTestAnswer calls since the last reset; SetUp and the tests set it to zero before
// each check.
int calls = 0;

std::string goalsTestAnswer(std::vector<std::string>&)
{
    ++calls;
    return answer;
}

struct GoalCaptions : PackedSampleSession {
    void SetUp() override
    {
        PackedSampleSession::SetUp();
        ASSERT_TRUE(start());
        ASSERT_NE(session->newPlayer(4, 100, "Anna", false, 1, 0, false), 0u);
        ASSERT_NE(session->newPlayer(5, 200, "Bert", false, 1, 0, false), 0u);
        registerCommand("goals-test-answer", goalsTestAnswer);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(parser.loadGoals());
        // The loader's messages are discarded so they cannot leak into a later capture.
        testing::internal::GetCapturedStderr();
        // Starts each test's count at zero, whatever SetUp's registration or loading did.
        calls = 0;
    }

    std::vector<std::list<GoalCaption>> nice(const std::string& text, bool evaluate = false,
                                             const GameSession* with = nullptr)
    {
        std::vector<std::list<GoalCaption>> out;
        testing::internal::CaptureStderr();
        // A null session selects the fixture's own session, so most calls can leave the last
        // argument out.
        EXPECT_TRUE(parser.extractGoalsNice(text, out, evaluate, with ? with : session.get()));
        // Captured so tests can check what the extraction wrote, while keeping the test output
        // quiet.
        log = testing::internal::GetCapturedStderr();
        return out;
    }

    // Builds a definition by hand so a test can add a function the packed file does not have.
    MissiongoalDefinition definition(const char* function, const char* p1, const char* p2, uint32_t flags,
                                     uint16_t caption)
    {
        MissiongoalDefinition d;
        d.function = function;
        d.param1 = p1;
        d.param2 = p2;
        d.flags = flags;
        d.captionId = caption;
        return d;
    }

    MissiongoalParser parser;
    std::string log;
};

// A second parser is used so its load log can be checked to be empty; the fixture's parser has
// already loaded.
TEST_F(GoalCaptions, the_packed_file_gives_24_definitions_with_captions_that_fill_their_placeholders)
{
    MissiongoalParser fresh;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(fresh.loadGoals());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(fresh.count, 24u);
    std::vector<std::string> seen;
    for (const MissiongoalDefinition& d : fresh.definitions) {
        SCOPED_TRACE(d.function);
        // Each function name may appear only once among the 24 definitions.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), d.function), 0);
        seen.push_back(d.function);
        std::string caption = loadTableString(d.captionId);
        ASSERT_FALSE(caption.empty());
        // A caption has %PARAM2% exactly when its definition has a second parameter.
        EXPECT_EQ(caption.find("%PARAM2%") != std::string::npos, !d.param2.empty());
        // Captions 47017 and 47009 are exempt from the %PARAM1% and %VALUE% checks; every other
        // caption must match its definition on both.
        if (d.captionId != 47017 && d.captionId != 47009) {
            EXPECT_EQ(caption.find("%PARAM1%") != std::string::npos, !d.param1.empty());
            EXPECT_EQ(caption.find("%VALUE%") != std::string::npos, (d.flags & GOALDEF_COMPARED_VALUE) != 0);
        }
    }
    // These table strings are used by captions without being a definition's caption, so they must
    // exist too.
    for (unsigned id : {47027u, 41635u, 41650u, 41661u, 41663u, 41664u, 41665u, 41666u, 41667u})
        EXPECT_STRNE(loadTableString(id), "") << id;
}

TEST_F(GoalCaptions, arguments_render_by_kind)
{
    RecordHandle player = session->getPlayer(4);
    ASSERT_NE(player, 0u);
    // The expected rendering is built from the record itself: the player's name and, in brackets,
    // the table string for the tribe's name id.
    std::string name = readText(session->getRecordData(player), Fields::Players::Name);
    std::string rendered = "4";
    MissiongoalParser::convertParam(rendered, "playerID", session.get());
    RecordHandle tribe = session->database->firstChild(player, session->relations.player2tribe);
    ASSERT_NE(tribe, 0u);
    uint16_t tribeName;
    // The tribe record's first two bytes hold the table id of its name.
    std::memcpy(&tribeName, session->getRecordData(tribe), sizeof tribeName);
    EXPECT_EQ(rendered, name + "(" + loadTableString(tribeName) + ")");
    EXPECT_EQ(rendered, "Anna(Northmen)");
    // 260 is 4 plus 256 and must render the same as 4.
    std::string same = "260";
    MissiongoalParser::convertParam(same, "playerID", session.get());
    EXPECT_EQ(same, rendered);

    // current-player resolves through consoleCurrentPlayer, so it is pointed at player 4 first.
    consoleCurrentPlayer = 4;
    std::string current = "current-player";
    MissiongoalParser::convertParam(current, "playerID", session.get());
    EXPECT_EQ(current, rendered);

    struct Case {
        const char* argument;
        const char* kind;
        const char* expected;
        bool logged;
    };
    // Each case gives the argument, its kind, the text expected afterwards and whether the
    // "**Couldnt find param**" line is logged. Kind names are matched with their case, so
    // "PlayerID" is left as it is. 200 finds no player, so it stays unchanged and the miss is
    // logged.
    const Case cases[] = {
        {"Wood", "unitTypeRes", "Wood", false},
        {"Wood", "unitType", "Wood", false},
        {"no-such-type", "unitTypeRes", "no-such-type", true},
        {"", "unitTypeInv", "", false},
        {"4", "value", "4", false},
        {"4", "PlayerID", "4", false},
        {"200", "playerID", "200", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::string argument = c.argument;
        testing::internal::CaptureStderr();
        MissiongoalParser::convertParam(argument, c.kind, session.get());
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(argument, c.expected);
        EXPECT_EQ(out.find("**Couldnt find param**\n") != std::string::npos, c.logged) << out;
    }
    std::string untouched = "4";
    // Without a session a player id is not converted at all.
    MissiongoalParser::convertParam(untouched, "playerID", nullptr);
    EXPECT_EQ(untouched, "4");
}

TEST_F(GoalCaptions, join_flags_follow_the_expression_and_the_last_keeps_the_defaults)
{
    // Three goals, the first a comparison with the value 3, joined below once by "and" and once by
    // "or".
    const std::string goals = " greater (count-buildings(4),3 ), destroy-opponent(5), destroyRobberFortress()";
    auto andList = nice("and (" + goals + ")");
    ASSERT_EQ(andList.size(), 3u);
    for (const auto& element : andList) {
        ASSERT_EQ(element.size(), 1u);
        EXPECT_FALSE(element.front().orFlag);
        EXPECT_TRUE(element.front().andFlag);
        EXPECT_FALSE(element.front().fulfilled);
    }
    auto orList = nice("or (" + goals + ")");
    ASSERT_EQ(orList.size(), 3u);
    // Under "or" every element but the last gets orFlag. The last keeps the defaults, andFlag set
    // and orFlag clear.
    EXPECT_TRUE(orList[0].front().orFlag && !orList[0].front().andFlag);
    EXPECT_TRUE(orList[1].front().orFlag && !orList[1].front().andFlag);
    EXPECT_TRUE(!orList[2].front().orFlag && orList[2].front().andFlag);
    // The value 3 must appear in the caption and no %...% placeholder may be left over.
    EXPECT_NE(orList[0].front().text.find("3"), std::string::npos) << orList[0].front().text;
    EXPECT_EQ(orList[0].front().text.find('%'), std::string::npos);
}

TEST_F(GoalCaptions, diplomacy_values_show_their_texts_and_techlevel_captions_pick_by_player)
{
    // With the local player set to 5, the techlevel caption below is chosen by whether its
    // argument names player 5.
    session->myPlayerId = 5;
    auto peace = nice(" equals (diplomatic-state(4, 5),peace )");
    ASSERT_EQ(peace.size(), 1u);
    // The peace value is shown as table string 41650, while alliance appears as its own word.
    EXPECT_NE(peace[0].front().text.find(loadTableString(41650)), std::string::npos);
    auto alliance = nice(" equals (diplomatic-state(4, 5),alliance )");
    EXPECT_NE(alliance[0].front().text.find("alliance"), std::string::npos);

    std::string mine = loadTableString(47017), other = loadTableString(47027);
    struct Case {
        const char* argument;
        bool local;
    };
    // 5, 261 and current-player count as the local player here; 2 and the non-number "x" do not.
    // Only the first six characters of each caption are compared.
    for (Case c : {Case{"5", true}, Case{"261", true}, Case{"current-player", true}, Case{"2", false},
                   Case{"x", false}}) {
        SCOPED_TRACE(c.argument);
        auto out = nice(std::string(" equals (reached-techlvl(") + c.argument + "),2 )");
        ASSERT_EQ(out.size(), 1u);
        std::string prefix = (c.local ? mine : other).substr(0, 6);
        EXPECT_EQ(out[0].front().text.compare(0, prefix.size(), prefix), 0) << out[0].front().text;
    }
}

TEST_F(GoalCaptions, evaluation_counts_only_one_and_never_runs_a_value_holding_a_call)
{
    // The same function is defined twice, so a match on both definitions would show up as two
    // calls.
    parser.definitions.push_back(definition("goals-test-answer", "value", "", 0, 47110));
    parser.definitions.push_back(definition("goals-test-answer", "value", "", 0, 47110));
    parser.count = static_cast<uint32_t>(parser.definitions.size());
    // Only the exact reply "1" fulfils the goal. "01", " 1", "true", "0" and the empty reply do
    // not.
    for (const char* text : {"01", " 1", "true", "0", ""}) {
        answer = text;
        auto out = nice(" goals-test-answer(1)", true);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FALSE(out[0].front().fulfilled) << text;
    }
    answer = "1";
    calls = 0;
    auto out = nice(" goals-test-answer(1)", true);
    EXPECT_TRUE(out[0].front().fulfilled);
    // One evaluation runs the command once even though two definitions match it.
    EXPECT_EQ(calls, 1);

    calls = 0;
    // Without evaluation the command is never run.
    nice(" goals-test-answer(1)", false);
    EXPECT_EQ(calls, 0);

    MissiongoalDefinition compared = definition("goals-test-answer", "value", "", GOALDEF_COMPARED_VALUE, 47101);
    parser.definitions = {compared};
    calls = 0;
    // The compared value "quit(" holds a call. It is neither run nor counted as met, and
    // goalsTestAnswer is not called either.
    auto quit = nice(" equals (goals-test-answer(1),quit( )", true);
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_FALSE(quit[0].front().fulfilled);
    EXPECT_EQ(calls, 0);
}

TEST_F(GoalCaptions, current_player_is_the_menu_player_and_a_missing_file_changes_nothing)
{
    // extractGoalsNice sets consoleCurrentPlayer to the session's menu player before it works.
    session->menuPlayerId = 6;
    consoleCurrentPlayer = 0;
    nice(" destroy-opponent(4)");
    EXPECT_EQ(consoleCurrentPlayer, 6);

    FSRootSystem* packed = theRootSystem;
    // An empty root system makes the goal file impossible to find. The packed one is put back
    // right after the call so later tests still see the sample data.
    FSRootSystem empty;
    theRootSystem = &empty;
    MissiongoalParser missing;
    // out starts with one element, which must still be there after the failed call.
    std::vector<std::list<GoalCaption>> out(1);
    consoleCurrentPlayer = 2;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(missing.extractGoalsNice(" destroy-opponent(4)", out, false, session.get()));
    std::string warnings = testing::internal::GetCapturedStderr();
    theRootSystem = packed;
    EXPECT_EQ(out.size(), 1u);
    // On a failed load consoleCurrentPlayer keeps the value set just before.
    EXPECT_EQ(consoleCurrentPlayer, 2);
    EXPECT_NE(warnings.find("warning: missiongoals could not be loaded\n"), std::string::npos);
}

} // namespace
