// Screen modes in the real editor's window on a copy of the sample mission.
// On a display of 1280 x 1024 the settings page applies 800 x 600, 1280 x 1024
// and 1024 x 768 in turn while the editor runs: each time the window takes the
// mode's size, the frame fills it, the registry keeps the size, and the dialog,
// the File menu and the close button's question answer where they are drawn.
// A second run starts at 800 x 600 and works the File menu, its Quit row and
// the close button with the units panel open; Cancel leaves the map as it was.
#include "EditorWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

struct Mode {
    int width, height;
    int row;  // in the settings page's mode list
};
constexpr Mode Small{800, 600, 0}, Medium{1024, 768, 1}, Large{1280, 1024, 2};

std::string name(const Mode& m) { return std::to_string(m.width) + "x" + std::to_string(m.height); }

// Menu titles sit in 110-pixel slots from x = 10; a list's rows are 20 pixels
// apart, the first one's middle at y = 54.
constexpr int MenuTitleY = 17;
int menuTitleX(int slot) { return 60 + 110 * slot; }
int menuRowY(int row) { return 54 + 20 * row; }
constexpr int FileMenu = 0, SettingsMenu = 5, QuitRow = 5;
// Where the File list opens, over the tool bar and the map.
constexpr const char* FileListArea = "160x115+10+44";

constexpr const char* DialogTitle = "#525452";    // every editor dialog's title bar
constexpr const char* QuestionTitle = "#737573";  // the message box's title bar
constexpr const char* BarBackground = "#202020";  // the menu bar's and the status bar's
constexpr const char* Black = "#000000";  // beyond the window

// The options dialog, 525 x 375, centred on the screen.
struct OptionsDialog {
    int x, y;
    explicit OptionsDialog(const Mode& m) : x(m.width / 2 - 262), y(m.height / 2 - 187) {}
    int titleX() const { return x + 250; }
    int titleY() const { return y + 15; }
};

class ScreenModeWindow : public EditorWindowRun {
protected:
    ScreenModeWindow() { screen = "1280x1024x24"; }

    // The editor window's size as the display has it, "WxH"; empty when there is none.
    std::string windowSize() const
    {
        const std::string out = run.path("geometry.txt");
        sh("xdotool search --onlyvisible --name '^ZK3' getwindowgeometry --shell >'" + out + "' 2>/dev/null");
        int width = 0, height = 0;
        const std::string text = EditorRun::read(out);
        const size_t w = text.find("WIDTH="), h = text.find("HEIGHT=");
        if (w == std::string::npos || h == std::string::npos)
            return {};
        std::sscanf(text.c_str() + w, "WIDTH=%d", &width);
        std::sscanf(text.c_str() + h, "HEIGHT=%d", &height);
        return std::to_string(width) + "x" + std::to_string(height);
    }
    bool waitForWindowSize(const Mode& m) const
    {
        return waitUntil([&] { return windowSize() == name(m); }, 40, std::chrono::milliseconds(250));
    }
    bool editorRuns() const
    {
        return sh("kill -0 $(cat '" + run.path("editor.pid") + "') 2>/dev/null") == 0;
    }

    void openSettings(const Mode& m)
    {
        click(menuTitleX(SettingsMenu), MenuTitleY, 0.6);
        click(menuTitleX(SettingsMenu), menuRowY(0), 0.2);
        const OptionsDialog dialog(m);
        ASSERT_TRUE(waitForPixel(dialog.titleX(), dialog.titleY(), DialogTitle)) << "no settings page at " << name(m);
    }
    // From the settings page shown at `from`: the row of `to`, then Apply.
    void applyMode(const Mode& from, const Mode& to)
    {
        const OptionsDialog dialog(from);
        click(dialog.x + 128, dialog.y + 162 + 13 * to.row, 0.5);
        click(dialog.x + 365, dialog.y + 163, 0.2);
    }
    void closeSettings(const Mode& m)
    {
        const OptionsDialog dialog(m);
        click(dialog.x + 449, dialog.y + 334, 0.2);
        ASSERT_TRUE(waitForPixel(dialog.titleX(), dialog.titleY(), DialogTitle, false)) << "the dialog stayed";
    }

    // A click on the title opens the File list over what was there; a second one closes it.
    void fileMenuOpens(const Mode& m)
    {
        const std::string closed = shot("file-closed-" + name(m));
        click(menuTitleX(FileMenu), MenuTitleY, 0.2);
        EXPECT_TRUE(waitForListArea(closed, false, "file-open-" + name(m))) << "the File list did not open at " << name(m);
        click(menuTitleX(FileMenu), MenuTitleY, 0.2);
        EXPECT_TRUE(waitForListArea(closed, true, "file-closed-again-" + name(m))) << "the File list stayed open";
    }
    // Photographs until the File list's area is (or is not) as in `closed`.
    bool waitForListArea(const std::string& closed, bool same, const std::string& step)
    {
        for (Tries tries(40, 10); tries.another();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (sameArea(closed, shot(step), FileListArea) == same)
                return true;
        }
        return false;
    }
    // The quit question in the middle of the screen, answered with Cancel.
    void questionCancelled(const Mode& m, const std::string& step)
    {
        const int x = m.width / 2, y = m.height / 2;
        ASSERT_TRUE(waitForPixel(x, y - 73, QuestionTitle)) << "no question after " << step << " at " << name(m);
        shot("question-" + step + "-" + name(m));
        click(x + 113, y + 29, 0.2);
        EXPECT_TRUE(waitForPixel(x, y - 73, QuestionTitle, false)) << "Cancel left the question at " << name(m);
        EXPECT_TRUE(editorRuns()) << "Cancel ended the editor";
    }
    void closeButtonAsks(const Mode& m)
    {
        click(m.width - 15, 23, 0.2);
        questionCancelled(m, "close-button");
    }
    // The window is the mode's size, the frame fills it and nothing is drawn beyond it.
    void frameFills(const Mode& m)
    {
        EXPECT_EQ(windowSize(), name(m));
        EXPECT_TRUE(waitForPixel(m.width / 2, m.height - 5, BarBackground)) << "the status bar at the bottom of " << name(m);
        EXPECT_TRUE(pixelIs(m.width - 3, 2, BarBackground)) << "the menu bar reaches the right edge of " << name(m);
        if (m.width < Large.width) {
            EXPECT_TRUE(pixelIs(m.width + 5, m.height / 2, Black)) << "drawn beyond " << name(m);
        }
    }
};

TEST_F(ScreenModeWindow, the_resolution_changes_back_and_forth_and_every_control_answers_at_each_mode)
{
    std::filesystem::remove_all(std::string(ZK3_BINARY_DIR) + "/screen-mode-screens");
    useScreens("screen-mode-screens");
    copySampleMission();
    startEditor();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitForWindowSize(Medium)) << windowSize();
    shot("start");

    Mode current = Medium;
    for (const Mode& next : {Small, Large, Medium}) {
        SCOPED_TRACE(name(current) + " to " + name(next));
        openSettings(current);
        ASSERT_FALSE(HasFailure());
        applyMode(current, next);
        ASSERT_TRUE(waitForWindowSize(next)) << "the window is " << windowSize() << "\n" << log().substr(0, 3000);
        // The dialog stays open, centred on the new screen.
        const OptionsDialog dialog(next);
        ASSERT_TRUE(waitForPixel(dialog.titleX(), dialog.titleY(), DialogTitle)) << "the dialog is not centred";
        shot("applied-" + name(next));
        const std::string registry = EditorRun::read(run.registry());
        char width[40], height[40];
        std::snprintf(width, sizeof width, "video.width=dword:%08x", unsigned(next.width));
        std::snprintf(height, sizeof height, "video.height=dword:%08x", unsigned(next.height));
        EXPECT_NE(registry.find(width), std::string::npos) << registry;
        EXPECT_NE(registry.find(height), std::string::npos) << registry;
        closeSettings(next);
        ASSERT_FALSE(HasFailure());
        current = next;

        frameFills(current);
        fileMenuOpens(current);
        closeButtonAsks(current);
        ASSERT_FALSE(HasFailure());
    }
}

TEST_F(ScreenModeWindow, from_a_start_at_800_x_600_the_bars_answer_over_an_open_placer_panel)
{
    std::filesystem::remove_all(std::string(ZK3_BINARY_DIR) + "/screen-mode-800-screens");
    useScreens("screen-mode-800-screens");
    run.writeRegistry("video.refresh=dword:ffffffff\nvideo.width=dword:00000320\nvideo.height=dword:00000258\n",
                      run.mainDataPaths().c_str());
    copySampleMission();
    startEditor();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitForWindowSize(Small)) << windowSize();
    frameFills(Small);

    // The units tool's button; its panel opens at (100, 100, 300, 380).
    click(537, 82, 0.2);
    ASSERT_TRUE(waitForPixel(200, 110, DialogTitle)) << "no units panel\n" << log().substr(0, 3000);
    // Parked over the panel: no placing preview on the map, no edge scrolling.
    const auto park = [&] { xdo("mousemove 300 420", 1.0); };
    // The panel arms its first row; a right click on the map ends that, so that no ghost follows the pointer.
    xdo("mousemove 600 450", 0.3);
    xdo("click 3", 1.0);
    park();
    const std::string before = shot("units-panel");

    fileMenuOpens(Small);
    click(menuTitleX(FileMenu), MenuTitleY, 0.6);
    click(menuTitleX(FileMenu), menuRowY(QuitRow), 0.2);
    questionCancelled(Small, "quit-row");
    closeButtonAsks(Small);
    ASSERT_FALSE(HasFailure());

    EXPECT_TRUE(pixelIs(200, 110, DialogTitle)) << "the units panel closed";
    park();
    const std::string after = shot("after-cancel");
    // The drawn cursor stays where the last click was; a settler or a scroll changes thousands of pixels.
    const std::string out = run.path("compare.txt");
    sh("compare -metric AE -fuzz 5% -extract 800x455+0+105 '" + before + "' '" + after + "' null: 2>'" + out + "'");
    const std::string differing = EditorRun::read(out);
    ASSERT_FALSE(differing.empty()) << "compare gave no count";
    EXPECT_LT(std::atoi(differing.c_str()), 800) << "the map changed: a click reached it";
}

} // namespace
