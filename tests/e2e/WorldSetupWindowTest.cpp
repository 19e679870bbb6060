// The real editor in a window on a display of its own (Xvfb, 1024 x 768),
// driven with xdotool: the map menu's random map dialog generates a 128 x 128
// map and scatters new resources, then the settings dialog applies 800 x 600.
// A PNG of every step stays in the build folder under world-setup-screens/.
#include "EditorProcess.h"
#include "OwnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct WorldSetupWindow : testing::Test {
    void SetUp() override
    {
        if (!haveWindowTools())
            GTEST_SKIP() << "needs Xvfb, xdotool and import";
        screens = std::string(ZK3_BINARY_DIR) + "/world-setup-screens";
        fs::create_directories(screens);
        display = startOwnDisplay(run);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        sh("pid=$(cat '" + run.path("editor.pid") + "' 2>/dev/null) && kill -9 $pid 2>/dev/null; true");
        sh("pid=$(cat '" + run.path("xvfb.pid") + "' 2>/dev/null) && kill $pid 2>/dev/null; true");
    }
    int sh(const std::string& command) const
    {
        return runOnDisplay(display, command);
    }
    void startEditor()
    {
        run.writeRegistry("video.refresh=dword:ffffffff\n", run.mainDataPaths().c_str());
        const std::string command = "cd '" + run.path("work") + "' && ZK3_REGISTRY='" + run.registry() +
                                    "' XDG_RUNTIME_DIR='" + run.runtimeFolder() + "' XDG_STATE_HOME='" +
                                    run.path("state") + "' ASAN_OPTIONS=detect_leaks=0 '" + ZK3_BINARY_DIR +
                                    "/game/editor' >'" + run.path("stdout") + "' 2>'" + run.path("stderr") +
                                    "' & echo $! >'" + run.path("editor.pid") + "'";
        ASSERT_EQ(sh(command), 0);
        ASSERT_TRUE(waitFor("Init: Completed", 60));
        // The first frames and the window's focus come a little after the device.
        std::this_thread::sleep_for(std::chrono::seconds(10));
    }
    // Waits until the editor's log holds the pattern; false after the timeout.
    bool waitFor(const std::string& pattern, int seconds) const
    {
        for (int i = 0; i < seconds * 5; ++i) {
            if (sh("grep -q '" + pattern + "' '" + run.path("stdout") + "' '" + run.path("stderr") + "'") == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    void click(int x, int y, int settle = 1)
    {
        sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.5 click 1");
        std::this_thread::sleep_for(std::chrono::seconds(settle));
    }
    std::string shot(const std::string& name)
    {
        const std::string file = screens + "/" + name + ".png";
        EXPECT_EQ(sh("import -window root '" + file + "'"), 0) << name;
        return file;
    }
    std::string registryText() const { return EditorRun::read(run.registry()); }

    EditorRun run;
    std::string display;
    std::string screens;
};

TEST_F(WorldSetupWindow, the_menus_generate_a_map_scatter_resources_and_apply_a_screen_mode)
{
    startEditor();
    shot("01-start");
    click(279, 17);  // "Map"
    click(329, 74);  // "Random map": the generator at 100, 100
    shot("02-generator");
    click(148, 191);  // "128 x 128"
    click(324, 185);  // "Generate"
    ASSERT_TRUE(waitFor("Gesetzte Resourcen", 90)) << run.errorOutput().substr(0, 2000);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    shot("03-generated");
    const std::string log = EditorRun::read(run.path("stdout")) + run.errorOutput();
    EXPECT_NE(log.find("Generating map with params"), std::string::npos);
    click(324, 215, 3);  // "New resources"
    shot("04-new-resources");
    click(324, 245);  // "Close"
    click(609, 17);   // "Settings"
    click(587, 54, 2);  // "Options": the settings page, centred at 250, 197
    shot("05-settings");
    click(377, 358);  // the first mode row, 800 x 600 x 16
    click(614, 359, 6);  // "Apply"
    shot("06-applied");
    // Only the width and height are stored.
    const std::string registry = registryText();
    EXPECT_NE(registry.find("video.width=dword:00000320"), std::string::npos) << registry;
    EXPECT_NE(registry.find("video.height=dword:00000258"), std::string::npos) << registry;
}

} // namespace
