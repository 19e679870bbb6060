// The sample data of the player dialogs: every control their code looks up,
// in the kind it needs, the colour swatches and the texts they show.
#include "DataFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace datatest;

struct Control {
    const char* id;
    const char* type;
};

struct Description {
    const char* file;
    std::vector<Control> controls;
};

// The record of a control, from its id line to the blank line after it.
std::string recordOf(const std::string& text, const std::string& id)
{
    const size_t at = text.find("Control-ID: " + id + "\r\n");
    if (at == std::string::npos)
        return {};
    const size_t start = text.rfind("Control-Type:", at);
    const size_t end = text.find("\r\n\r\n", at);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(PlayerDialogsData, each_description_holds_every_control_in_its_kind)
{
    const Description descriptions[] = {
        {"spieler1024.dlg",
         {{"players", "VListBox"},   {"newplayer", "Button"},   {"delplayer", "Button"},  {"ok", "Button"},
          {"cancel", "Button"},      {"tribes", "VListBox"},    {"races", "VListBox"},    {"isai", "VListBox"},
          {"gotopalace", "Button"},  {"reputation", "HSlider"}, {"repu_out", "StaticText"},
          {"godsmood", "HSlider"},   {"gods_out", "StaticText"}, {"colours", "VListBox"}, {"script", "Button"},
          {"name", "EditControl"},   {"takeover", "Button"},    {"script_out", "StaticText"}}},
        {"eiglock1024.dlg",
         {{"currentplayer", "VListBox"}, {"lockedlist", "VListBox"}, {"buildings", "Button"}, {"units", "Button"},
          {"inventions", "Button"}, {"ok", "Button"}, {"cancel", "Button"}, {"resetall", "Button"}}},
        {"erfindungen.dlg",
         {{"currentplayer", "VListBox"}, {"inventionlist", "VListBox"}, {"TL1", "Button"}, {"TL2", "Button"},
          {"TL3", "Button"}, {"ok", "Button"}, {"cancel", "Button"}}},
        {"diplomatie1024.dlg",
         {{"playerlist", "VListBox"}, {"otherlist", "VListBox"}, {"ok", "Button"}, {"cancel", "Button"}}},
    };
    for (const Description& d : descriptions) {
        SCOPED_TRACE(d.file);
        const std::string text = readFile(stageDir() / "none" / d.file);
        ASSERT_FALSE(text.empty());
        for (const Control& c : d.controls) {
            const std::string record = recordOf(text, c.id);
            EXPECT_EQ(record.rfind(std::string("Control-Type: ") + c.type + "\r\n", 0), 0u) << c.id << "\n" << record;
        }
    }
    // The kind and level buttons are toggles: a check mark makes a button one.
    for (const char* file : {"eiglock1024.dlg", "erfindungen.dlg"}) {
        const std::string text = readFile(stageDir() / "none" / file);
        for (const char* id : {"buildings", "units", "inventions", "TL1", "TL2", "TL3"}) {
            const std::string record = recordOf(text, id);
            if (!record.empty()) {
                EXPECT_NE(record.find("ovl_checked"), std::string::npos) << file << " " << id;
            }
        }
    }
}

TEST(PlayerDialogsData, the_colour_swatches_and_texts_are_packed)
{
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(std::filesystem::exists(stageDir() / "imag" / ("MM_FG_col" + std::to_string(i) + ".tga"))) << i;
    const std::string strings = readFile(std::filesystem::path(ZK3_SOURCE_DIR) / "data" / "strings" / "strings.txt");
    // The dialogs' own texts and the names of every race and tribe.
    for (int id : {11200, 41119, 41105, 41130, 41131, 11215, 11216, 11217, 47053, 41638, 60115, 1, 2, 3, 5, 20901, 20902, 20903, 20904, 20905,
                   20906, 20907, 20908})
        EXPECT_NE(strings.find("\n" + std::to_string(id) + " "), std::string::npos) << id;
}

} // namespace
