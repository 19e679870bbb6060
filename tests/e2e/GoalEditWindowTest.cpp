// The real editor in a window on a copy of the sample mission, driven with
// xdotool: menu entry 402 opens the goal edit dialog on the sample's three
// goals; "count-buildings" of the first player above 3 and "diplomatic-state"
// of both players at peace are added through the combo boxes, the sample's
// second goal is removed, "exit", quick save (shift+F4). The saved 'mssn'
// holds exactly the goals the list showed, and loading the saved file in
// process gives them back. A PNG of every step stays in the build folder
// under goaledit-screens/.
#include "EditorWindow.h"
#include "fixtures/ArchiveFiles.h"
#include "fixtures/StartedEditor.h"
#include "game/goals/MissionRecord.h"
#include "game/savegame/MapHeader.h"
#include "game/savegame/GameEntries.h"
#include "game/state/MapFiles.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The dialog is 800 x 250, centred on the 1024 x 768 screen: its corner.
constexpr int DialogX = 112, DialogY = 259;
// The combo boxes lie 30 below the dialog's top; their drop buttons are the
// last 32 pixels of each box, 16 down. An opened list shows rows 13 high,
// the first one's middle 57 below the dialog's top, from the row picked last.
constexpr int DropY = DialogY + 46;
constexpr int FirstRowY = DialogY + 57, RowHeight = 13;
// The goal list at (175, 115), its first row's middle 7 down; the buttons
// 140 x 28 at y 212: "Add goal" at x 175, "Remove goal" at 330, "Close" at 640.
constexpr int GoalRowY = DialogY + 122, ButtonY = DialogY + 226;
constexpr int AddX = DialogX + 245, RemoveX = DialogX + 400, CloseX = DialogX + 710;

// The editor in process on the packed sample data, to load the saved file as
// the editor loads a file named on its command line.
struct InProcessEditor : StartedEditor {
    void TestBody() override {}
};

struct GoalEditWindow : EditorWindowRun {
    void SetUp() override
    {
        EditorWindowRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useScreens("goaledit-screens");
        copySampleMission();
    }
    std::string step(const std::string& name, int x, int y, double settle = 0.8)
    {
        click(x, y, settle);
        return shot(name);
    }
    // Opens the box (dialog coordinates of its left edge and width) and clicks
    // the row shown `shownRow` rows below the list's top.
    void pick(const std::string& name, int left, int width, int shownRow)
    {
        step(name + "-list", DialogX + left + width - 16, DropY);
        step(name, DialogX + left + 40, FirstRowY + shownRow * RowHeight);
    }
    std::string savedGoalText() const
    {
        const std::optional<std::string> entry = archiveEntryBytes(mission, GameEntryTags::Mssn, "sav0");
        if (!entry || entry->size() < GOAL_TEXT_FIELD)
            return "";
        return readGoalField(reinterpret_cast<const uint8_t*>(entry->data()));
    }
};

TEST_F(GoalEditWindow, added_and_removed_goals_are_saved_and_loaded_back)
{
    // The sample's goals as the sample tool wrote them; the unit id is the file's own.
    const std::string sampleText = savedGoalText();
    const std::string less = "  less (count-units-under-motivation(4, 30),2 )";
    const std::string invented = "  has-invented(4, Plough1)";
    const size_t destroyedAt = sampleText.find("  was-unit-destroyed([");
    ASSERT_EQ(sampleText.rfind("and (" + less + "," + invented + ",", 0), 0u) << sampleText;
    ASSERT_NE(destroyedAt, std::string::npos) << sampleText;
    // Up to the closing bracket of "and (".
    const std::string destroyed = sampleText.substr(destroyedAt, sampleText.size() - 1 - destroyedAt);

    startEditor();
    // The "Mission" title, then its first entry; the dialog's grey title band.
    step("menu", 390, 17);
    click(410, 54, 0.2);
    ASSERT_TRUE(waitForPixel(DialogX + 5, DialogY + 5, "#525452")) << log().substr(0, 2000);
    shot("dialog");

    // Goal type (box at x 120, 195 wide), from the top: row 4 "count-buildings".
    // First argument (420, 170): the first player. The operator stays "more than".
    pick("type", 120, 195, 4);
    pick("first", 420, 170, 0);
    // The value edit at (325, 30), 70 wide.
    click(DialogX + 360, DialogY + 38, 0.5);
    xdo("key ctrl+a BackSpace type --delay 50 3", 0.5);
    shot("value");
    step("added", AddX, ButtonY);

    // "diplomatic-state", row 8: four below row 4 the list opens on. Both
    // players; the value box (325, 100 wide): "at peace", its second row.
    pick("type2", 120, 195, 4);
    pick("first2", 420, 170, 0);
    pick("second2", 610, 170, 1);
    pick("value2", 325, 100, 1);
    step("added2", AddX, ButtonY);

    // The sample's second goal chosen and removed, then "exit".
    step("row", DialogX + 300, GoalRowY + RowHeight);
    step("removed", RemoveX, ButtonY);
    step("closed", CloseX, ButtonY);
    ASSERT_TRUE(quickSave()) << log().substr(0, 2000);
    shot("saved");
    stopEditor();

    const std::string added = "  greater (count-buildings(4),3 )";
    const std::string diplomacy = "  equals (diplomatic-state(4, 5),peace )";
    const std::string saved = savedGoalText();
    EXPECT_EQ(saved, "and (" + less + "," + destroyed + "," + added + "," + diplomacy + ")");
    EXPECT_EQ(saved.find("has-invented"), std::string::npos);
    const std::optional<std::string> entry = archiveEntryBytes(mission, GameEntryTags::Mssn, "sav0");
    ASSERT_TRUE(entry.has_value());
    ASSERT_GE(entry->size(), GOAL_TEXT_FIELD);
    EXPECT_EQ(entry->substr(saved.size(), GOAL_TEXT_FIELD - saved.size()),
              std::string(GOAL_TEXT_FIELD - saved.size(), '\0'))
        << "zeros up to the second field";

    // Loaded in process, the condition holds the four goals in that order.
    InProcessEditor loader;
    loader.SetUp();
    ASSERT_FALSE(HasFatalFailure());
    loader.runStartLines();
    std::vector<std::string> loaded;
    if (EditInGameState* editor = loader.editor()) {
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        EXPECT_TRUE(loadZK3Map(mission.c_str(), "sav0", header, ""));
        for (const GoalAtom& atom : editor->mission.conditions[0].singleGoals.atoms)
            loaded.push_back(atom.toExpression());
    }
    loader.TearDown();
    EXPECT_EQ(loaded, (std::vector<std::string>{less.substr(1), destroyed.substr(1), added.substr(1),
                                                diplomacy.substr(1)}));
}

} // namespace
