/*
 * Tests a store of named text variables shared by every test. setTextVariable records a name with
 * its value, and expandTextVariables replaces each occurrence in a string, answers how many
 * replacements it made, and then empties the store. Because the store outlives a test, SetUp
 * expands an empty string first to drop anything left behind.
 */
#include "game/core/TextVariables.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// One case: the variables are set in list order before the single expansion, and count is the
// number of replacements it must report.
struct ExpandCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> variables;
    std::string text;
    std::string expected;
    int count;
};

class TextVariablesTest : public ::testing::TestWithParam<ExpandCase> {
protected:
    void SetUp() override
    {
        std::string empty;
        expandTextVariables(empty); // a store left over by another test
    }
};

TEST_P(TextVariablesTest, expands_set_variables_and_counts_replacements)
{
    const ExpandCase& c = GetParam();
    for (const auto& [name, value] : c.variables)
        setTextVariable(name, value);
    std::string text = c.text;
    EXPECT_EQ(expandTextVariables(text), c.count);
    EXPECT_EQ(text, c.expected);
}

// The cases show that names are replaced in the order they were set. A value holding a name set
// later is expanded again (x=%PARAM1% becomes x=%VALUE%, then x=7, count 2). One holding a name
// set earlier stays as it is. A value holding its own name is not expanded again, and setting a
// name twice keeps the second value.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextVariablesTest,
    ::testing::Values(
        ExpandCase{"twice", {{"%PLAYER%", "Ada"}}, "%PLAYER% and %PLAYER%!", "Ada and Ada!", 2},
        ExpandCase{"nothing_set", {}, "%PLAYER% wins", "%PLAYER% wins", 0},
        ExpandCase{"empty_value", {{"%PLAYER%", ""}}, "[%PLAYER%%PLAYER%]", "[]", 2},
        ExpandCase{"unclosed_name", {{"%PLAYER%", "Ada"}}, "%PLAYER wins", "%PLAYER wins", 0},
        ExpandCase{"later_name_in_value", {{"%PARAM1%", "%VALUE%"}, {"%VALUE%", "7"}}, "x=%PARAM1%", "x=7", 2},
        ExpandCase{"earlier_name_in_value", {{"%VALUE%", "%PARAM1%"}, {"%PARAM1%", "7"}}, "x=%VALUE%", "x=%PARAM1%",
                   1},
        ExpandCase{"own_name_in_value", {{"%PLAYER%", "<%PLAYER%>"}}, "%PLAYER%,%PLAYER%", "<%PLAYER%>,<%PLAYER%>", 2},
        ExpandCase{"replaced_values_by_name", {{"%PLAYER%", "1"}, {"%PLAYER%", "4"}}, "p%PLAYER%", "p4", 1}),
    [](const ::testing::TestParamInfo<ExpandCase>& info) { return std::string(info.param.label); });

TEST(TextVariables, every_expansion_forgets_the_values)
{
    setTextVariable("%PLAYER%", "4");
    std::string first = "%PLAYER%";
    std::string second = "%PLAYER%";
    expandTextVariables(first);
    EXPECT_EQ(expandTextVariables(second), 0);
    EXPECT_EQ(first, "4");
    EXPECT_EQ(second, "%PLAYER%");

    // An expansion that finds no names still empties the store, so the 5 set here is gone by the
    // third expansion.
    setTextVariable("%PLAYER%", "5");
    std::string unrelated = "no variables";
    expandTextVariables(unrelated);
    std::string third = "%PLAYER%";
    EXPECT_EQ(expandTextVariables(third), 0);
}

} // namespace
