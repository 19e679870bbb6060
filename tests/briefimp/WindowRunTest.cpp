// The importer's windows under a display of its own (Xvfb), driven with
// xdotool and photographed with import after every step; the screenshots
// stay in the build folder under briefimp-screens/.
#include "BriefimpTestSupport.h"
#include "e2e/OwnDisplay.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>

using namespace brieftest;

namespace {

const char importerTitle[] = "Hearthvale User Mission Briefing Graphics Importer";

bool have(const char* tool) { return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0; }

class WindowRun : public testing::Test {
protected:
    void SetUp() override
    {
        ZK3_SKIP_UNLESS_CI(!have("Xvfb") || !have("xdotool") || !have("import"), "needs Xvfb, xdotool and import");
        screens = std::string(ZK3_BINARY_DIR) + "/briefimp-screens";
        std::filesystem::create_directories(screens);
        std::filesystem::create_directories(folder.path() / "missions");
        mission = folder.file("missions/sample.ca");
        std::filesystem::copy_file(sampleMission(), mission);
        TempFolder::write(folder.file("registry.ini"), "[Software\\Trovik\\ZK3Addon]\n@class=DATA\npath.missions=text:" +
                                                           folder.file("missions") + "\n");
        // A display of our own, so that no other test's window lies over ours.
        std::string start = "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>'" + folder.file("display") +
                            "' >/dev/null 2>&1 & echo $! >'" + folder.file("xvfb.pid") + "'";
        ASSERT_EQ(std::system(start.c_str()), 0);
        for (int i = 0; i < 100 && TempFolder::read(folder.file("display")).find('\n') == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string number = TempFolder::read(folder.file("display"));
        ASSERT_FALSE(number.empty());
        display = ":" + number.substr(0, number.find('\n'));
        ASSERT_TRUE(background.loadTga(backgroundPicture().c_str()));
    }
    void TearDown() override
    {
        sh("pid=$(cat '" + folder.file("briefimp.pid") + "' 2>/dev/null) && kill $pid 2>/dev/null; true");
        sh("pid=$(cat '" + folder.file("xvfb.pid") + "' 2>/dev/null) && kill $pid 2>/dev/null; true");
    }

    int sh(const std::string& command)
    {
        int status = std::system(("export DISPLAY=" + display + "; " + command).c_str());
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A window that closes while xdotool looks at the list makes it fail with
    // BadWindow: such a search is tried again.
    bool waitForWindow(const std::string& name)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (sh("timeout 60 xdotool search --sync --onlyvisible --name '" + name + "' >/dev/null 2>&1") == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return false;
    }
    void start()
    {
        std::string command = "ZK3_REGISTRY='" + folder.file("registry.ini") + "' LSAN_OPTIONS='suppressions=" + ZK3_SOURCE_DIR +
                              "/tests/sanitizer.supp:print_suppressions=0' '" + briefimpProgram() + "' >>'" +
                              folder.file("out") + "' 2>&1 & echo $! >'" + folder.file("briefimp.pid") + "'";
        ASSERT_EQ(sh(command), 0);
        ASSERT_TRUE(waitForWindow("Graphics Preview"));
        settle();
    }
    // Waits for the program to end by itself.
    bool ended()
    {
        for (int i = 0; i < 300; ++i) {
            if (sh("kill -0 $(cat '" + folder.file("briefimp.pid") + "') 2>/dev/null") != 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); }
    void click(int x, int y)
    {
        ASSERT_EQ(sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
        settle();
    }
    // Presses the message box's OK button, after its screenshot.
    void answerMessage(const std::string& step)
    {
        ASSERT_TRUE(waitForWindow("^Hearthvale$"));
        settle();
        shoot(step);
        ASSERT_EQ(sh("eval $(xdotool search --onlyvisible --name '^Hearthvale$' getwindowgeometry --shell %1) && "
                     "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 28)) click 1"),
                  0);
        for (int i = 0; i < 300 && sh("xdotool search --onlyvisible --name '^Hearthvale$' >/dev/null") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        settle();
    }
    // Takes screenshots until `ready` holds (at most a minute); keeps the last as the step's PNG.
    template <typename Ready>
    std::vector<uint32_t> waitFor(const std::string& step, Ready ready)
    {
        std::vector<uint32_t> screen;
        for (int i = 0; i < 60; ++i) {
            screen = shoot(step);
            if (ready(screen))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
        return screen;
    }
    // Saves a screenshot; returns the screen's pixels as 0xRRGGBB.
    std::vector<uint32_t> shoot(const std::string& step)
    {
        std::string png = screens + "/" + step + ".png", raw = folder.file("screen.rgb");
        EXPECT_EQ(sh("import -window root '" + png + "' && import -window root -depth 8 'rgb:" + raw + "'"), 0) << step;
        std::string bytes = TempFolder::read(raw);
        std::vector<uint32_t> pixels(bytes.size() / 3);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(uint8_t(bytes[3 * i])) << 16 | uint32_t(uint8_t(bytes[3 * i + 1])) << 8 | uint8_t(bytes[3 * i + 2]);
        return pixels;
    }
    // A pixel of the preview, whose client area starts at (423, 0).
    static uint32_t preview(const std::vector<uint32_t>& screen, int x, int y)
    {
        size_t at = size_t(y) * 1024 + size_t(423 + x);
        return at < screen.size() ? screen[at] : 0xDEADBEEF;
    }
    uint32_t backgroundAt(int x, int y) const { return background.pixel(x, y) & 0xFFFFFF; }
    // True when a column of the dialog, from row `top` for `height` rows, holds
    // a pixel of text (anything but the dialog's face): at the last column a
    // control draws into, its text is cut.
    static bool textInColumn(const std::vector<uint32_t>& screen, int x, int top, int height)
    {
        for (int y = top; y < top + height; ++y)
            if (size_t at = size_t(y) * 1024 + size_t(x); at < screen.size() && screen[at] != 0xD4D0C8)
                return true;
        return false;
    }

    TempFolder folder;
    std::string screens, mission, display;
    BriefImage background;
};

TEST_F(WindowRun, a_termination_signal_ends_the_program_in_order)
{
    start();
    ASSERT_EQ(sh("kill -TERM $(cat '" + folder.file("briefimp.pid") + "')"), 0);
    ASSERT_TRUE(ended()) << TempFolder::read(folder.file("out"));
    const std::string out = TempFolder::read(folder.file("out"));
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}

TEST_F(WindowRun, load_drag_save_restart_and_delete)
{
    start();
    auto painted = [&](const std::vector<uint32_t>& screen) { return preview(screen, 5, 5) == backgroundAt(5, 5); };
    std::vector<uint32_t> screen = waitFor("01-started", painted);
    EXPECT_EQ(preview(screen, 214, 194), backgroundAt(214, 194));
    // Every caption shows whole: no text at the last column its control draws
    // into, nor, for a centred button caption, at the first (two pixels inside
    // the bevel). A label's text starts at its first column.
    const struct {
        const char* text;
        int left, right, top, height;
    } captions[] = {{"Load Missingbriefing", 12, 113, 158, 22}, {"Delete Image", 129, 230, 158, 22},
                    {"Save", 12, 79, 228, 22},                  {"Quit", 337, 405, 231, 18},
                    {"mission title", 0, 132, 11, 13},          {"mission file", 0, 288, 11, 13},
                    {"Alpha:", 0, 69, 198, 13}};  // up to the slider
    for (const auto& caption : captions)
        EXPECT_FALSE((caption.left && textInColumn(screen, caption.left, caption.top, caption.height)) ||
                     textInColumn(screen, caption.right, caption.top, caption.height))
            << "\"" << caption.text << "\" is cut in " << screens << "/01-started.png";
    click(60, 40);  // the mission's row
    shoot("02-selected");

    // "Load Missingbriefing", then the chooser: its folder, then the file.
    click(60, 168);
    // The filter list is white where the dialog has none.
    auto chooser = [](const std::vector<uint32_t>& s) { return s.size() > 200 * 1024 + 300 && s[200 * 1024 + 300] == 0xFFFFFF; };
    screen = waitFor("03-chooser", chooser);
    ASSERT_TRUE(chooser(screen)) << "the chooser's filter list";
    std::string folderPath = samplePicture("");
    ASSERT_EQ(sh("xdotool search --name '" + std::string(importerTitle) + "' windowfocus --sync key --repeat 200 BackSpace type '" +
                 folderPath + "'"),
              0);
    ASSERT_EQ(sh("xdotool key Return"), 0);
    settle();
    ASSERT_EQ(sh("xdotool type briefing.tga && xdotool key Return"), 0);
    auto loaded = [&](const std::vector<uint32_t>& s) { return preview(s, 214, 194) != backgroundAt(214, 194); };
    screen = waitFor("04-loaded", loaded);
    EXPECT_TRUE(loaded(screen));

    // Drag the slider's thumb to the right.
    ASSERT_EQ(sh("xdotool mousemove 154 205 mousedown 1 mousemove 170 205 sleep 0.3 mousemove 190 205 sleep 0.3 mouseup 1"), 0);
    settle();
    screen = waitFor("05-slider", painted);
    EXPECT_TRUE(loaded(screen));

    click(45, 238);  // Save
    answerMessage("06-saved");
    EXPECT_EQ(readEntry(mission, imageTag, "noway").size(), 332148u);
    click(370, 240);  // Quit
    ASSERT_TRUE(ended());

    // The archive as archive-tool lists it.
    std::string list = std::string(ZK3_BINARY_DIR) + "/tools/archive-tool list '" + mission + "' >'" + folder.file("list") + "'";
    ASSERT_EQ(std::system(list.c_str()), 0);
    EXPECT_NE(TempFolder::read(folder.file("list")).find("imag\tnoway\t332148\n"), std::string::npos);

    // Started again, it shows the stored picture; Delete Image clears it.
    start();
    screen = waitFor("07-restarted", loaded);
    EXPECT_TRUE(loaded(screen));
    click(170, 168);  // Delete Image
    answerMessage("08-deleted");
    screen = waitFor("09-cleared", [&](const std::vector<uint32_t>& s) { return !loaded(s); });
    EXPECT_FALSE(loaded(screen));
    ASSERT_EQ(sh("xdotool search --name '" + std::string(importerTitle) + "' windowfocus --sync key Escape"), 0);
    ASSERT_TRUE(ended());
    ASSERT_EQ(std::system(list.c_str()), 0);
    EXPECT_EQ(TempFolder::read(folder.file("list")).find("imag"), std::string::npos);
    EXPECT_EQ(TempFolder::read(folder.file("out")), "") << "the program's output";
}

} // namespace
