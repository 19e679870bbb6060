// The real editor, headless, on a copy of the sample mission the data build
// writes: named on the command line it is loaded with its goals, and the
// validity check passes it.
#include "EditorProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(EditorRun, the_sample_mission_named_on_the_command_line_loads_with_its_goals_and_is_valid)
{
    EditorRun editor;
    editor.writeRegistry("", editor.mainDataPaths().c_str());
    const std::string copy = editor.path("missions/sample.ca");
    std::filesystem::copy_file(std::string(ZK3_BINARY_DIR) + "/data/sample.ca", copy);
    const std::string lines = "ZK3_HEADLESS=1 ZK3_CONSOLE_LINES='print(is-savegame-valid())quit()' ";
    ASSERT_EQ(editor.run(lines, "", 60, "'" + copy + "'"), 0) << editor.errorOutput();
    const std::string output = editor.errorOutput();
    const size_t loaded = output.find("LOADING MAP SUCCEEDED");
    ASSERT_NE(loaded, std::string::npos) << output;
    EXPECT_LT(output.find("in command-line load"), loaded) << output;
    EXPECT_EQ(count(output, "theBuffer:"), 3u) << output;
    EXPECT_EQ(output.find("missiongoals could not be loaded"), std::string::npos) << output;
    const size_t valid = output.find("[Console Print] 1 \n", loaded);
    ASSERT_NE(valid, std::string::npos) << output;
    EXPECT_NE(output.find("Total: 0 blocks with 0 bytes; 0 blocks are unowned.", valid), std::string::npos) << output;
    EXPECT_EQ(output.find("Unfreed"), std::string::npos) << output;
}
