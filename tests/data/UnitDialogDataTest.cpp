// The unit dialog's sample data: its three descriptions with every control of
// their mode, its texts, and the number its third label shows.
#include "DataFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace datatest;

namespace {

std::string sourceFile(const char* relative)
{
    return readFile(std::filesystem::path(ZK3_SOURCE_DIR) / relative);
}

TEST(UnitDialogData, each_description_holds_every_control_of_its_mode)
{
    const struct {
        const char* file;
        std::vector<std::string> controls;
    } descriptions[] = {
        {"eigunitdialog.dlg",
         {"ledig", "verheiratet", "kinder", "arbeit", "wohnhaus", "arbeit_set", "wohnhaus_set", "arbeit_goto",
          "wohnhaus_goto", "fuckname", "fucktribe", "fuckplayer"}},
        {"eigbuildingdialog.dlg",
         {"betreiber", "familien", "zuhause", "drin", "alle", "l10", "l1", "r1", "r10", "drincap", "allecap", "raus",
          "rein", "fuckname", "fucktribe", "fuckplayer"}},
        {"eigunitgoaldialog.dlg", {"unittype"}},
    };
    for (const auto& d : descriptions) {
        SCOPED_TRACE(d.file);
        const std::string text = readFile(stageDir() / "none" / d.file);
        ASSERT_FALSE(text.empty());
        for (const std::string& id : d.controls)
            EXPECT_NE(text.find("Control-ID: " + id + "\r\n"), std::string::npos) << id;
    }
    // The settler toggles carry the checked overlay that makes them toggles.
    const std::string settler = readFile(stageDir() / "none" / "eigunitdialog.dlg");
    size_t toggles = 0;
    for (size_t at = settler.find("<ovl_checked "); at != std::string::npos; at = settler.find("<ovl_checked ", at + 1))
        ++toggles;
    EXPECT_EQ(toggles, 4u);
}

TEST(UnitDialogData, texts_and_the_info_value_are_in_the_sample_data)
{
    const std::string strings = sourceFile("data/strings/strings.txt");
    for (const char* id : {"41165", "41166", "41175", "47047", "47048", "38014"})
        EXPECT_NE(strings.find(std::string("\n") + id + " "), std::string::npos) << id;
    EXPECT_NE(sourceFile("data/schema/zk3MainDatabase.schema").find("  InfoValue          u16     48\n"),
              std::string::npos);
    const std::string props = sourceFile("data/text/unitproperties.db");
    const size_t settler = props.find("Type: Settler1\n");
    ASSERT_NE(settler, std::string::npos);
    EXPECT_EQ(props.find("InfoValue: 12\n", settler), props.find("InfoValue:", settler));
}

} // namespace
