// The editor in a window of its own display (Xvfb), driven with xdotool and
// photographed after each step (PNGs under
// build/.../chooser-screens/): shift+F4 on a new document asks whether to
// save an invalid document, then opens the file chooser on the maps folder,
// where the user types a name and clicks "ok".
#include "EditorProcess.h"
#include "OwnDisplay.h"

#include "fixtures/KindArchiveFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

class ChooserWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ZK3_NEED_WINDOW_TOOLS();
        screens = std::string(ZK3_BINARY_DIR) + "/chooser-screens";
        std::filesystem::create_directories(screens);
        display = startOwnDisplay(run);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        // Without its display the editor ends by itself.
        stopOwnDisplay(run, display);
        if (editor.joinable())
            editor.join();
    }
    int sh(const std::string& command)
    {
        return runOnDisplay(display, command);
    }
    // Any xdotool arguments, then waits for the editor to draw what they
    // change: `expectChange` when they must change the screen (the bound is
    // generous: it ends early), otherwise 2.5 s times the load is given. The
    // new document is all water, which moves: the screen need not hold still.
    void input(const std::string& arguments, bool expectChange)
    {
        const std::string before = lookBeforeInput(display);
        ASSERT_EQ(sh("xdotool " + arguments), 0) << arguments;
        const Settled settled = settleAfter(display, before, expectChange ? 60 : 2.5, WaterSeconds);
        if (expectChange) {
            ASSERT_NE(settled, Settled::Unchanged) << "xdotool " << arguments << " changed nothing on the screen";
        }
    }
    void shoot(const std::string& step)
    {
        settleAfter(display, screenPrint(display), 0, WaterSeconds);
        EXPECT_TRUE(saveDisplayPng(display, screens + "/" + step + ".png")) << step;
    }
    // How long the moving water is given to hold still before a step goes on.
    static constexpr double WaterSeconds = 3;
    void click(int x, int y, bool expectChange = false)
    {
        input("mousemove " + std::to_string(x) + " " + std::to_string(y), false);
        input("mousedown 1", false);
        input("mouseup 1", expectChange);
    }
    // Waits until the editor's standard error holds the text (at most a minute
    // times the load).
    bool logged(const std::string& text)
    {
        const auto bound = std::chrono::duration<double>(60 * loadScale());
        for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < bound;) {
            if (run.errorOutput().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return false;
    }

    EditorRun run;
    std::string screens, display;
    std::thread editor;
};

TEST_F(ChooserWindow, shift_f4_on_a_new_document_saves_through_the_chooser)
{
    const std::string maps = run.path("maps");
    const std::string sampleMap = std::string(ZK3_BINARY_DIR) + "/data/samplemap.ca";
    if (std::filesystem::exists(sampleMap))
        std::filesystem::copy_file(sampleMap, maps + "/samplemap.ca");
    else
        ASSERT_TRUE(writeArchiveFile(maps + "/samplemap.ca", 666, {{HEAD_TAG, "sav0", headerBytes("map")}}));
    std::filesystem::copy_file(std::string(ZK3_BINARY_DIR) + "/data/sample.ca", maps + "/sample.ca");
    EditorRun::write(maps + "/notes.ca", "a text file\n");
    const std::string whole = EditorRun::read(maps + "/samplemap.ca");
    EditorRun::write(maps + "/cut.ca", whole.substr(0, whole.size() / 2));
    run.writeRegistry("video.refresh=dword:ffffffff\n", run.mainDataPaths().c_str());

    editor = std::thread([this] { run.run("ZK3_CONSOLE_LINES='' DISPLAY=" + display + " ", "", 240); });
    ASSERT_EQ(sh("timeout 120 xdotool search --sync --onlyvisible --name 'ZK3 World' >/dev/null 2>&1"), 0)
        << run.errorOutput();
    // The editor's frame is up once its start lines have run.
    ASSERT_TRUE(logged("$CMD: disable Occupation")) << run.errorOutput();
    // The first frames take a while under the sanitizers and llvmpipe: the
    // menu bar's title slots are grey, not the black of an empty screen.
    ASSERT_TRUE(waitForScreenPixel(display, MenuSlotX, MenuSlotY, MenuSlotGrey, true, 60))
        << "the editor's menu bar was not drawn in " << int(60 * loadScale()) << " s";
    shoot("1-editor");

    // Keys go to the window under the pointer: there is no window manager.
    input("mousemove 512 700", false);
    input("key shift+F4", true);
    // A document without players: two notices (OK at the panel's lower right), then the question.
    shoot("2-no-players");
    click(628, 449, true);
    click(628, 449, true);
    shoot("3-validity-question");
    click(428, 413, true);
    const std::string answered = screenPrint(display);
    ASSERT_TRUE(logged("invalid file: sample.ca\n")) << run.errorOutput();
    // The chooser lists the folder before it is drawn.
    settleAfter(display, answered, 2.5, WaterSeconds);
    shoot("4-chooser");
    const std::string log = run.errorOutput();
    for (const char* listed : {"invalid file: samplemap.ca", "invalid file: notes.ca", "invalid file: cut.ca"})
        EXPECT_EQ(log.find(listed), std::string::npos) << listed;

    click(450, 352);  // the edit line
    input("key ctrl+a Delete type e2e", true);
    shoot("5-typed");
    click(426, 481);  // "ok"
    ASSERT_TRUE(logged("<EditInGameState> archive path: " + maps + "/e2e.ca\n")) << run.errorOutput();
    shoot("6-saved");
}

} // namespace
