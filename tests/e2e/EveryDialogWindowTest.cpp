// The real editor in a window on a copy of the sample mission, started once
// per run: every dialog of the menu bar opened from its entry, and in a second
// run the rest of the menu's dialogs and every panel of the tool bar, each
// one's title bar and title text checked where it lies, photographed into the
// build folder under every-dialog-screens/ for a person to look at, and
// closed again by its own close button.
#include "EditorWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Spot {
    int x, y;
};
constexpr Spot None{0, 0};

constexpr const char* DialogTitle = "#525452";    // every editor dialog's title bar
constexpr const char* QuestionTitle = "#737573";  // the question box's title bar
constexpr const char* TitleText = "#ffffff";

// The editor's question box, 298 x 172 centred on the screen: its title bar
// and its "no".
constexpr Spot BoxTitle{512, 311};
constexpr Spot BoxNo{626, 413};

struct Dialog {
    const char* name;
    int slot, row;      // its menu entry
    Spot answer;        // a question the entry asks first, answered there
    Spot bar;           // a pixel of its title bar, clear of the title
    const char* colour; // the title bar's colour
    const char* title;  // the area ("WxH+X+Y") of its title's text
    Spot close;         // its close or cancel button; None: the next one replaces it
    Spot tool = None;   // a button of the tool bar that opens it in place of a menu entry
};

// Where each dialog lies on the 1024 x 768 screen: the chooser (350 x 250),
// the new-map dialog (300 x 300), the map type choice (550 x 275), the goal
// overview and the script chooser (350 x 200), the map information (532 x
// 450) and the options page (525 x 375) centred; the player dialogs at 100,
// 100 with "Cancel" at their lower right; the generator at 100, 100.
const std::vector<Dialog> Dialogs = {
    {"new-map", 0, 0, None, {512, 249}, DialogTitle, "150x20+364+238", {642, 250}},
    {"open-map", 0, 1, BoxNo, {600, 299}, DialogTitle, "150x20+364+288", {635, 481}},
    {"open-mission", 0, 2, None, {600, 299}, DialogTitle, "150x20+364+288", {635, 481}},
    {"save-as", 0, 4, None, {600, 299}, DialogTitle, "150x20+364+288", {635, 481}},
    {"players", 1, 0, None, {300, 115}, DialogTitle, "150x20+102+106", {374, 476}},
    {"diplomacy", 1, 1, None, {300, 115}, DialogTitle, "150x20+102+106", {454, 298}},
    {"inventions", 1, 2, None, {300, 115}, DialogTitle, "150x20+102+106", {379, 474}},
    {"locks", 1, 3, None, {300, 115}, DialogTitle, "150x20+102+106", {379, 502}},
    {"map-or-mission", 2, 0, None, {600, 262}, DialogTitle, "150x20+239+253", {716, 507}},
    {"goal-overview", 3, 2, None, {550, 299}, DialogTitle, "150x20+339+290", {668, 300}},
    {"end-user-script", 3, 3, None, {600, 299}, DialogTitle, "150x20+364+290", {693, 300}},
    {"map-information", 4, 2, None, {600, 174}, DialogTitle, "200x20+248+165", {512, 594}},
    {"settings", 5, 0, None, {500, 212}, DialogTitle, "200x20+252+201", {699, 531}},
};

constexpr const char* ChosenTool = "#ffee55";  // the frame of the tool bar's chosen tool

// The tool bar's tool buttons, 35 pixels apart from ground to robbers.
constexpr Spot toolButton(int index) { return {292 + 35 * index, 82}; }

// The rest of the menu's dialogs. The goal editor (800 x 250) lies centred,
// its title band holding the column names; the briefing fills the screen; the
// message boxes (298 x 172, About 300 x 325) are centred.
const std::vector<Dialog> MoreDialogs = {
    {"goal-editor", 3, 0, None, {117, 264}, DialogTitle, "60x14+116+270", {822, 485}},
    {"briefing", 3, 1, None, {500, 10}, DialogTitle, "80x20+0+6", {904, 714}},
    {"random-map", 2, 1, None, {300, 110}, DialogTitle, "150x20+102+106", {324, 245}},
    {"check-the-document", 2, 2, None, {420, 315}, QuestionTitle, "100x20+462+305", {628, 449}},
    {"about", 6, 0, None, {420, 240}, QuestionTitle, "100x20+462+230", {628, 524}},
    {"version", 6, 1, None, {640, 305}, QuestionTitle, "150x20+437+305", {627, 449}},
};

// What the tool bar opens: the ground panel at 0, 0, the other panels at 100,
// 100 with their close button 18 left of their right edge.
const std::vector<Dialog> ToolPanels = {
    {"ground", 0, 0, None, {125, 8}, DialogTitle, "60x20+30+5", {182, 17}, toolButton(0)},
    // Moving has no panel: its button's frame and the status bar's help show it.
    {"move", 0, 0, None, {310, 82}, ChosenTool, "400x20+35+738", None, toolButton(1)},
    {"eraser", 0, 0, None, {250, 110}, DialogTitle, "60x20+130+105", {307, 117}, toolButton(2)},
    {"roads", 0, 0, None, {225, 110}, DialogTitle, "60x20+130+105", {282, 117}, toolButton(3)},
    {"heights", 0, 0, None, {325, 110}, DialogTitle, "60x20+130+105", {382, 117}, toolButton(4)},
};

// The placer panels at 100, 100, 380 high: resources, buildings and units 300
// wide, the robbers 250; and the rest of the tool bar.
const std::vector<Dialog> PlacerPanels = {
    {"resources", 0, 0, None, {275, 110}, DialogTitle, "80x20+130+105", {382, 117}, toolButton(5)},
    // The buildings panel stays open for its statistics button, which opens
    // the statistics (220 x 300, centred).
    {"buildings", 0, 0, None, {275, 110}, DialogTitle, "80x20+130+105", None, toolButton(6)},
    {"statistics", 0, 0, None, {520, 245}, DialogTitle, "80x20+404+240", {604, 251}, {371, 435}},
    {"units", 0, 0, None, {275, 110}, DialogTitle, "60x20+130+105", {382, 117}, toolButton(7)},
    {"robbers", 0, 0, None, {275, 110}, DialogTitle, "60x20+130+105", {332, 117}, toolButton(8)},
    // The switch between map and mission asks first; its question is the text checked.
    {"map-or-mission-switch", 0, 0, None, {420, 315}, QuestionTitle, "250x40+388+340", {626, 412}, {195, 86}},
};

// True when the picture's area holds the colour among its pixels.
bool areaHolds(const std::string& png, const std::string& area, const std::string& colour)
{
    for (const std::string& shown : imageColours(png, area))
        if (sameColour(shown, colour))
            return true;
    return false;
}

class EveryDialogWindow : public EditorWindowRun {
protected:
    // Opens each from its menu entry or tool button, checks and photographs
    // it, and closes it again.
    void openEach(const std::vector<Dialog>& dialogs)
    {
        useScreens("every-dialog-screens");
        copySampleMission();
        startEditor();
        for (const Dialog& dialog : dialogs) {
            SCOPED_TRACE(dialog.name);
            if (dialog.tool.x)
                click(dialog.tool.x, dialog.tool.y, 0.6);
            else
                openMenuEntry(dialog.slot, dialog.row);
            if (dialog.answer.x) {
                ASSERT_TRUE(waitForPixel(BoxTitle.x, BoxTitle.y, QuestionTitle)) << "no question";
                click(dialog.answer.x, dialog.answer.y, 0.5);
            }
            if (!waitForPixel(dialog.bar.x, dialog.bar.y, dialog.colour)) {
                ADD_FAILURE() << "no title bar at (" << dialog.bar.x << ", " << dialog.bar.y << "): "
                              << pixel(dialog.bar.x, dialog.bar.y) << " in " << shot(std::string("missing-") + dialog.name);
                continue;
            }
            const std::string png = shot(dialog.name);
            EXPECT_TRUE(areaHolds(png, dialog.title, TitleText)) << "no title text in " << dialog.title << " of " << png;
            if (!dialog.close.x)
                continue;
            click(dialog.close.x, dialog.close.y, 0.5);
            EXPECT_TRUE(waitForPixel(dialog.bar.x, dialog.bar.y, dialog.colour, false))
                << "still open after a click on (" << dialog.close.x << ", " << dialog.close.y << ") in "
                << shot(std::string("open-") + dialog.name);
        }
    }
};

TEST_F(EveryDialogWindow, every_dialog_of_the_menu_bar_opens_shows_its_title_and_closes)
{
    openEach(Dialogs);
}

// The pictures of each run follow the one before's in the same folder.
TEST_F(EveryDialogWindow, the_other_dialogs_of_the_menu_open_show_their_title_and_close)
{
    shots = 20;
    openEach(MoreDialogs);
}

TEST_F(EveryDialogWindow, the_tool_panels_open_show_their_title_and_close)
{
    shots = 40;
    openEach(ToolPanels);
}

TEST_F(EveryDialogWindow, the_placer_panels_statistics_and_document_switch_open_show_their_title_and_close)
{
    shots = 60;
    openEach(PlacerPanels);
}

} // namespace
