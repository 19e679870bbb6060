/*
 * Tests how MissiongoalParser turns the records of ZK3missiongoals.txt into definitions and how
 * extractToken walks an argument list. Each load test writes a CR LF goal file into a freshly
 * mounted folder and loads it with a new parser. The first test maps each key's text to the flags,
 * values and caption it must produce. The others cover invalid records, when a parser reads its
 * file again, and the cursor rules of extractToken.
 */
#include "game/goals/MissiongoalParser.h"

#include "functional/framework/Log.h"

#include "fixtures/MountedFolder.h"
#include "GoalFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Name of the goal file that loadGoals looks for in the mounted folder.
const char* goalFile = "ZK3missiongoals.txt";


// One record body placed after "Function: f", with the flags, value list and caption id it must
// load as.
struct LoadCase {
    const char* record;
    uint32_t flags;
    std::vector<std::string> values;
    uint16_t captionId;
};

TEST(MissiongoalDefinitions, keys_become_flags_values_and_caption)
{
    // Value 0, 1 and 2 select no flag, the compared flag or the operator-only flag; a missing
    // Value counts as 1. Any other text also sets the compared flag and is split at commas into
    // values. Empty middle and leading entries are kept, a trailing one is dropped, and blanks
    // after a comma stay. Captions wrap to 16 bits, so 70000 gives 70000 - 65536 = 4464 and -1
    // gives 65535. Must-Equal needs a number, and a blank-only Param2 sets no flag.
    const std::vector<LoadCase> cases = {
        {"Value: 0\n", 0, {}, 0},
        {"Value: 1\n", GOALDEF_COMPARED_VALUE, {}, 0},
        {"Value: 2\n", GOALDEF_OPERATOR_ONLY, {}, 0},
        {"Value: 01\n", GOALDEF_COMPARED_VALUE, {"01"}, 0},
        {"Value:   1  \n", GOALDEF_COMPARED_VALUE, {}, 0},
        {"", GOALDEF_COMPARED_VALUE, {}, 0},
        {"Value: a,,b\n", GOALDEF_COMPARED_VALUE, {"a", "", "b"}, 0},
        {"Value: ,a\n", GOALDEF_COMPARED_VALUE, {"", "a"}, 0},
        {"Value: a,\n", GOALDEF_COMPARED_VALUE, {"a"}, 0},
        {"Value: 1, 2\n", GOALDEF_COMPARED_VALUE, {"1", " 2"}, 0},
        // The record reader joins a repeated key with a blank before the second value's own.
        {"Value: 1\nValue: 2\n", GOALDEF_COMPARED_VALUE, {"1  2"}, 0},
        {"Value: 0\nCaption: 41133\n", 0, {}, 41133},
        {"Value: 0\nCaption: 70000\n", 0, {}, 4464},
        {"Value: 0\nCaption: -1\n", 0, {}, 65535},
        {"Value: 0\nCaption: abc\n", 0, {}, 0},
        {"Value: 0\nMust-Equal: 2\n", GOALDEF_MUST_EQUAL, {}, 0},
        {"Value: 0\nMust-Equal: -1\n", GOALDEF_MUST_EQUAL, {}, 0},
        {"Value: 0\nMust-Equal: no\n", 0, {}, 0},
        {"Value: 0\nParam2: \t \n", 0, {}, 0},
        {"Value: 0\nParam2: value\n", GOALDEF_SECOND_PARAM, {}, 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.record);
        MountedFolder data;
        // The closing empty line ends the record, and crlf gives the line endings that text
        // resources have.
        data.write(goalFile, crlf(std::string("Function: f\n") + c.record + "\n"));
        MissiongoalParser parser;
        ASSERT_TRUE(parser.loadGoals());
        ASSERT_EQ(parser.count, 1u);
        const MissiongoalDefinition& d = parser.definitions[0];
        EXPECT_EQ(d.flags, c.flags);
        EXPECT_EQ(d.values, c.values);
        EXPECT_EQ(d.captionId, c.captionId);
    }
}

TEST(MissiongoalDefinitions, records_without_function_are_logged_and_take_no_index)
{
    MountedFolder data;
    // Four records: "a" with its blanks trimmed, one with no Function key, "b", and a Function key
    // with no name.
    data.write(goalFile, crlf("Function:  a \nParam1: playerID\n\nParam1: x\n\nFunction: b\n\nFunction:\n\n"));
    MissiongoalParser parser;
    logPrintf("%s", ""); // the first-use report goes out before the capture
    testing::internal::CaptureStderr();
    ASSERT_TRUE(parser.loadGoals());
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(parser.count, 3u);
    EXPECT_EQ(parser.definitions[0].function, "a");
    EXPECT_EQ(parser.definitions[0].param1, "playerID");
    EXPECT_EQ(parser.definitions[1].function, "b");
    // A Function key with an empty name still makes a definition; only the record without the key
    // is dropped and logged once.
    EXPECT_EQ(parser.definitions[2].function, "");
    EXPECT_EQ(log, "invalid entry in missiongoals file.\n");
}

TEST(MissiongoalDefinitions, a_loaded_parser_does_not_read_again_and_a_missing_file_is_retried)
{
    MountedFolder data;
    MissiongoalParser parser;
    // A missing file fails and leaves the parser unloaded, so the next call tries again.
    EXPECT_FALSE(parser.loadGoals());
    EXPECT_FALSE(parser.loaded);
    EXPECT_EQ(parser.count, 0u);

    data.write(goalFile, crlf("Param1: x\n\n"));
    // A file holding only an invalid record still counts as loaded, with no definitions.
    ASSERT_TRUE(parser.loadGoals());
    EXPECT_TRUE(parser.loaded);
    EXPECT_EQ(parser.count, 0u);

    data.write(goalFile, crlf("Function: later\n\n"));
    // Once loaded, the parser ignores the changed file until unload() is called.
    EXPECT_TRUE(parser.loadGoals());
    EXPECT_EQ(parser.count, 0u);
    parser.unload();
    ASSERT_TRUE(parser.loadGoals());
    ASSERT_EQ(parser.count, 1u);
    EXPECT_EQ(parser.definitions[0].function, "later");
}

TEST(MissiongoalDefinitions, extract_token_reads_consecutive_arguments_and_stops_at_the_end)
{
    // The cursor starts on the opening bracket. Each call returns the text up to the given
    // delimiter and leaves the cursor on that delimiter. "(1, 5)" gives "1" with the cursor on the
    // comma at 2, then "5" with the cursor on ")" at 5.
    std::string text = "(1, 5)";
    size_t cursor = 0;
    EXPECT_EQ(MissiongoalParser::extractToken(text, cursor, ','), "1");
    EXPECT_EQ(text[cursor], ',');
    EXPECT_EQ(MissiongoalParser::extractToken(text, cursor, ')'), "5");
    EXPECT_EQ(cursor, 5u);
    std::string spaced = "(a b)";
    cursor = 0;
    // Blanks inside a token are dropped, not kept.
    EXPECT_EQ(MissiongoalParser::extractToken(spaced, cursor, ')'), "ab");
    std::string open = "(abc";
    cursor = 0;
    EXPECT_EQ(MissiongoalParser::extractToken(open, cursor, ')'), "abc");
    // Without the delimiter the token runs to the end of the text and the cursor stops at its
    // size.
    EXPECT_EQ(cursor, open.size());
}

} // namespace
