/*
 * Tests parse_fill and extractGoals, which find goals in an expression text using the 24
 * definitions of the sample goal file. SetUp mounts that file and loads it. atomFor builds the
 * atom the goal dialog would make for a definition, and quietParse parses into a GoalList while
 * capturing the log. The tests print parsed atoms again with toExpression and compare them with
 * the input. They cover join words, the operator-only kind, the 511-character limit, damaged and
 * random texts that must end, and parsing without the file.
 */
#include "game/goals/MissiongoalParser.h"

#include "fixtures/MountedFolder.h"
#include "GoalFiles.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class ParseGoals : public testing::Test {
protected:
    void SetUp() override
    {
        data.write("ZK3missiongoals.txt", sampleGoalFile());
        ASSERT_TRUE(parser.loadGoals());
        ASSERT_EQ(parser.count, 24u);
    }

    // The atom the goal dialog would build for a definition.
    GoalAtom atomFor(const MissiongoalDefinition& d, const std::string& value, const char* op)
    {
        GoalAtom a;
        a.function = d.function;
        // Parameters are filled only where the definition has them: player "4" and the bracketed
        // id "[17]".
        a.param1 = d.param1.empty() ? "" : "4";
        a.param2 = d.param2.empty() ? "" : "[17]";
        // MUST_EQUAL belongs to the definition only and is kept out of the atom's flags.
        a.flags = d.flags & ~GOALDEF_MUST_EQUAL;
        a.value = value;
        a.operatorName = op;
        return a;
    }

    std::string quietParse(const std::string& text, GoalList& list, bool* result = nullptr)
    {
        testing::internal::CaptureStderr();
        bool ok = parser.parse_fill(text, &list);
        if (result)
            *result = ok;
        return testing::internal::GetCapturedStderr();
    }

    MountedFolder data;
    MissiongoalParser parser;
};

TEST_F(ParseGoals, every_definition_and_operator_reads_back_as_printed_alone_and_joined)
{
    const char* operators[] = {"less", "equals", "less-equals", "greater", "greater-equals", "differs"};
    for (const MissiongoalDefinition& d : parser.definitions) {
        // Compared definitions try all six operators with the values 3, -3, empty and a word. The
        // others are only tried with "equals".
        const bool compared = d.flags & GOALDEF_COMPARED_VALUE;
        std::vector<GoalAtom> atoms;
        if (compared) {
            for (const char* op : operators)
                for (const char* value : {"3", "-3", "", "war"})
                    atoms.push_back(atomFor(d, value, op));
        } else {
            atoms.push_back(atomFor(d, "", "equals"));
        }
        for (const GoalAtom& a : atoms) {
            SCOPED_TRACE(a.toExpression());
            GoalList alone;
            quietParse(a.toExpression(), alone);
            ASSERT_EQ(alone.atoms.size(), 1u);
            EXPECT_EQ(alone.atoms[0].toExpression(), a.toExpression());
            EXPECT_EQ(alone.atoms[0].operatorName, a.operatorName);

            // As the goal dialog joins goals: the word, " ( ", expressions with ", ", ")".
            for (const char* word : {"and", "or"}) {
                // A fixed second goal placed first, so that the tested goal has to be found after
                // a comma.
                GoalAtom other = atomFor(parser.definitions[4], "2", "less");
                std::string joined =
                    std::string(word) + " ( " + other.toExpression() + ", " + a.toExpression() + ")";
                GoalList list;
                quietParse(joined, list);
                ASSERT_EQ(list.atoms.size(), 2u) << joined;
                EXPECT_EQ(list.atoms[0].toExpression(), other.toExpression());
                EXPECT_EQ(list.atoms[1].toExpression(), a.toExpression());
                EXPECT_EQ(list.orFlag, word[0] == 'o');
                EXPECT_EQ(list.andFlag, word[0] == 'a');
                // The list keeps the whole joined text it was parsed from.
                EXPECT_EQ(list.text, joined);
            }
        }
    }
}

TEST_F(ParseGoals, the_editor_sample_keeps_less_and_its_order)
{
    const std::string text = "and (  less (count-units-under-motivation(4, 30),2 ),  has-invented(4, I),  "
                             "was-unit-destroyed([P]))";
    GoalList list;
    std::string log = quietParse(text, list);
    ASSERT_EQ(list.atoms.size(), 3u);
    EXPECT_EQ(list.atoms[0].toExpression(), " less (count-units-under-motivation(4, 30),2 )");
    EXPECT_EQ(list.atoms[0].value, "2");
    EXPECT_EQ(list.atoms[1].toExpression(), " has-invented(4, I)");
    EXPECT_EQ(list.atoms[2].toExpression(), " was-unit-destroyed([P])");
    EXPECT_EQ(list.andFlag, 1);
    // The log has one "theBuffer: " line per goal found.
    EXPECT_EQ(countOf(log, "theBuffer: "), 3u);
}

TEST_F(ParseGoals, two_goals_of_one_function_and_atoms_already_in_the_list)
{
    GoalList list;
    GoalAtom stranger;
    stranger.function = "not-in-text";
    list.atoms.push_back(stranger);
    quietParse("or ( greater (count-buildings(4),3 ), less (count-buildings(5),1 ))", list);
    // The atom already in the list stays first, and the two goals of one function follow it in
    // text order.
    ASSERT_EQ(list.atoms.size(), 3u);
    EXPECT_EQ(list.atoms[0].function, "not-in-text");
    EXPECT_EQ(list.atoms[1].toExpression(), " greater (count-buildings(4),3 )");
    EXPECT_EQ(list.atoms[2].toExpression(), " less (count-buildings(5),1 )");
    EXPECT_EQ(list.orFlag, 1);
    EXPECT_EQ(list.andFlag, 0);
}

TEST_F(ParseGoals, kind_two_loses_its_operator_and_flags_follow_the_first_letters)
{
    MissiongoalDefinition onlyOp;
    onlyOp.function = "count-buildings";
    onlyOp.flags = GOALDEF_OPERATOR_ONLY;
    parser.definitions = {onlyOp};
    GoalList list;
    list.orFlag = 1;
    // The preset orFlag survives a text starting with "x". The operator-only goal loses its "less"
    // and reads back as a bare call whose operatorName is "equals".
    quietParse("xor ( less (count-buildings(4) ))", list);
    ASSERT_EQ(list.atoms.size(), 1u);
    EXPECT_EQ(list.atoms[0].toExpression(), " count-buildings(4)");
    EXPECT_EQ(list.atoms[0].operatorName, "equals");
    EXPECT_EQ(list.orFlag, 1);
    EXPECT_EQ(list.andFlag, 0);
    // Only the first letter of the text decides: "o" sets orFlag, and "a" sets andFlag and clears
    // orFlag.
    quietParse("order", list);
    EXPECT_EQ(list.orFlag, 1);
    quietParse("andante", list);
    EXPECT_EQ(list.andFlag, 1);
    EXPECT_EQ(list.orFlag, 0);
}

TEST_F(ParseGoals, texts_of_511_characters_parse_and_512_are_refused)
{
    std::string goal = " greater (count-buildings(4),3 )";
    // Leading blanks pad the goal to 511 characters, the longest text that parses.
    std::string text511 = std::string(511 - goal.size(), ' ') + goal;
    GoalList list;
    bool ok = false;
    quietParse(text511, list, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(list.atoms.size(), 1u);

    GoalList refused;
    refused.text = "kept";
    // One more blank makes 512 characters, which is refused with a log line. The list's text and
    // atoms stay as they were.
    std::string log = quietParse(" " + text511, refused, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log, "goal buffer out of range\n");
    EXPECT_EQ(refused.text, "kept");
    EXPECT_TRUE(refused.atoms.empty());

    GoalList empty;
    empty.andFlag = 1;
    // An empty text is accepted, adds no atom and leaves the flags unchanged.
    quietParse("", empty, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(empty.atoms.empty());
    EXPECT_EQ(empty.andFlag, 1);
}

TEST_F(ParseGoals, damaged_expressions_end_without_looping)
{
    struct Case {
        std::string text;
        std::vector<std::string> printed;
    };
    // Each damaged text is paired with the goals it must still yield, printed. A comparable call
    // with no operator reads back as "equals" with an empty value. Bytes above 127 pass through
    // unchanged.
    const Case cases[] = {
        // Names only count whole and before their "(".
        {" recount-buildings(4)", {}},
        {" count-buildings_x(4)", {}},
        {" count-buildings", {}},
        {" count-buildings  (4)", {" equals (count-buildings(4), )"}},
        // An unclosed call reads to the end of the text.
        {" less (count-buildings(4", {" less (count-buildings(4), )"}},
        {" less (count-buildings(4),", {" less (count-buildings(4), )"}},
        // An empty value does not take the next goal's text.
        {"and ( less (count-buildings(4), ), greater (count-families(5),2 ))",
         {" less (count-buildings(4), )", " greater (count-families(5),2 )"}},
        {"))(( ,, )", {}},
        {"\xe4\xf6 less (count-buildings(\xfc),\xff )", {" less (count-buildings(\xfc),\xff )"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GoalList list;
        quietParse(c.text, list);
        std::vector<std::string> printed;
        for (const GoalAtom& a : list.atoms)
            printed.push_back(a.toExpression());
        EXPECT_EQ(printed, c.printed);
    }
}

TEST_F(ParseGoals, one_letter_and_empty_names_end)
{
    MissiongoalDefinition letter;
    letter.function = "f";
    letter.flags = GOALDEF_COMPARED_VALUE;
    MissiongoalDefinition empty;
    // The empty-named definition comes first, so matching it must not stop the search or make it
    // repeat.
    parser.definitions = {empty, letter};
    GoalList list;
    quietParse("f(f(f(", list);
    EXPECT_EQ(list.atoms.size(), 1u);
    GoalList nested;
    quietParse(" less (f(1),2 ), f(f(3)),", nested);
    EXPECT_EQ(nested.atoms.size(), 2u);
}

TEST_F(ParseGoals, random_texts_never_loop_or_read_outside)
{
    // A fixed seed keeps the 400 texts the same on each run. About one piece in five is a real
    // function name, so goals are found often.
    std::mt19937 random(33);
    const std::string alphabet = "()[], -abcdefghilnoqrstuvw0123456789\xe4";
    std::vector<std::string> names;
    for (const MissiongoalDefinition& d : parser.definitions)
        names.push_back(d.function);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        size_t length = random() % 200;
        while (text.size() < length) {
            if (random() % 5 == 0)
                text += names[random() % names.size()];
            else
                text += alphabet[random() % alphabet.size()];
        }
        GoalList list;
        bool ok = false;
        quietParse(text, list, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(list.text, text);
        // Every goal found takes at least its name out of the text.
        EXPECT_LE(list.atoms.size(), text.size() / 3 + 1);
    }
}

TEST_F(ParseGoals, extract_goals_appends_each_printed_goal_behind_what_is_there)
{
    std::list<std::string> goals = {"first"};
    std::string text = "and ( greater (count-buildings(4),3 ), has-invented(4, I))";
    std::string copy = text;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(parser.extractGoals(text, goals));
    testing::internal::GetCapturedStderr();
    // The input text is left as it was, and each goal's printed form is appended after "first".
    EXPECT_EQ(text, copy);
    EXPECT_EQ(goals, (std::list<std::string>{"first", " greater (count-buildings(4),3 )", " has-invented(4, I)"}));
}

TEST(ParseGoalsWithoutFile, a_missing_file_warns_and_recognises_nothing)
{
    MountedFolder data;
    MissiongoalParser parser;
    std::list<std::string> goals;
    testing::internal::CaptureStderr();
    // Without the file the call still succeeds but finds nothing, and the load warning is logged
    // twice.
    EXPECT_TRUE(parser.extractGoals(" count-buildings(4)", goals));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(goals.empty());
    EXPECT_EQ(countOf(log, "warning: missiongoals could not be loaded\n"), 2u);
}

} // namespace
