// The sample data of the briefing text dialog: both layouts with every
// control under its name and in the kind its code needs, and its texts.
#include "DataFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace datatest;

// Control name -> "Control-Type", one entry per record of a packed description.
std::map<std::string, std::string> controlKinds(const std::string& text)
{
    std::map<std::string, std::string> kinds;
    std::string type;
    size_t line = 0;
    while (line < text.size()) {
        size_t end = text.find("\r\n", line);
        if (end == std::string::npos)
            end = text.size();
        const std::string row = text.substr(line, end - line);
        if (row.rfind("Control-Type: ", 0) == 0)
            type = row.substr(14);
        else if (row.rfind("Control-ID: ", 0) == 0)
            kinds[row.substr(12)] = type;
        line = end + 2;
    }
    return kinds;
}

TEST(BriefingData, both_layouts_hold_the_ten_controls_in_their_kinds)
{
    const std::map<std::string, std::string> wanted = {
        {"text", "StaticText"}, {"addtext", "EditControl"}, {"exit", "Button"},    {"shorttext", "EditControl"},
        {"text2", "StaticText"}, {"shortfromid", "Button"},  {"longfromid", "Button"}, {"savetxt", "Button"},
        {"missionname", "Button"}, {"mnameout", "StaticText"},
    };
    for (const char* file : {"igbriefingtext1024.dlg", "igbriefingtext800.dlg"}) {
        SCOPED_TRACE(file);
        const std::string text = readFile(stageDir() / "none" / file);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(controlKinds(text), wanted);
    }
}

TEST(BriefingData, its_texts_are_in_the_string_table)
{
    const std::string strings = readFile(std::filesystem::path(ZK3_SOURCE_DIR) / "data" / "strings" / "strings.txt");
    for (int id : {41655, 47058, 47036, 41189, 40060, 41651})
        EXPECT_NE(strings.find("\n" + std::to_string(id) + " "), std::string::npos) << id;
}

} // namespace
