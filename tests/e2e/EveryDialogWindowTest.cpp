// The real editor in a window on a copy of the sample mission, started once:
// every dialog of the menu bar opened from its entry, its title bar and title
// text checked where the dialog lies, photographed into the build folder
// under every-dialog-screens/ for a person to look at, and closed again by
// its own close button.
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
    Spot close;         // its close or cancel button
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

// True when the picture's area holds the colour among its pixels.
bool areaHolds(const std::string& png, const std::string& area, const std::string& colour)
{
    for (const std::string& shown : imageColours(png, area))
        if (sameColour(shown, colour))
            return true;
    return false;
}

class EveryDialogWindow : public EditorWindowRun {};

TEST_F(EveryDialogWindow, every_dialog_of_the_menu_bar_opens_shows_its_title_and_closes)
{
    useScreens("every-dialog-screens");
    copySampleMission();
    startEditor();
    for (const Dialog& dialog : Dialogs) {
        SCOPED_TRACE(dialog.name);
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
        click(dialog.close.x, dialog.close.y, 0.5);
        EXPECT_TRUE(waitForPixel(dialog.bar.x, dialog.bar.y, dialog.colour, false))
            << "still open after a click on (" << dialog.close.x << ", " << dialog.close.y << ") in "
            << shot(std::string("open-") + dialog.name);
    }
}

} // namespace
