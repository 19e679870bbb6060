// The real editor in a window on a display of its own (Xvfb, 1024 x 768) on a
// copy of the sample mission, driven with xdotool: menu entry 403, a long and
// a short briefing typed, a name through the prompt, "exit", quick save
// (shift+F4). The saved user texts hold all three; the editor started again
// on the saved file shows them. A PNG of every step stays in the build folder
// under editor-screens/.
#include "EditorProcess.h"
#include "OwnDisplay.h"
#include "fixtures/ArchiveFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t UserTextsTag = makeArchiveTag('u', 't', 'x', 't');

struct BriefingWindow : ::testing::Test {
    void SetUp() override
    {
        if (!haveWindowTools())
            GTEST_SKIP() << "needs Xvfb, xdotool and import";
        screens = std::string(ZK3_BINARY_DIR) + "/editor-screens";
        fs::create_directories(screens);
        run.writeRegistry("video.refresh=dword:ffffffff\n", run.mainDataPaths().c_str());
        mission = run.path("missions") + "/sample.ca";
        fs::copy_file(std::string(ZK3_BINARY_DIR) + "/data/sample.ca", mission);
        display = startOwnDisplay(run);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        stopEditor();
        sh("pid=$(cat '" + run.path("xvfb.pid") + "' 2>/dev/null) && kill $pid 2>/dev/null; true");
    }
    int sh(const std::string& command) const
    {
        return runOnDisplay(display, command);
    }
    void startEditor()
    {
        sh("cd '" + run.path("work") + "' && ZK3_REGISTRY='" + run.registry() + "' XDG_RUNTIME_DIR='" +
           run.runtimeFolder() + "' XDG_STATE_HOME='" + run.path("state") + "' '" + ZK3_BINARY_DIR + "/game/editor' '" +
           mission + "' >'" + run.path("stdout") + "' 2>'" + run.path("stderr") + "' & echo $! >'" +
           run.path("editor.pid") + "'");
        // Up once the menu bar's title slots are drawn (grey, not the black of an empty screen).
        for (int i = 0; i < 240; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (sh("import -window root -crop 1x1+20+10 -depth 8 txt:- 2>/dev/null | grep -q '#313431'") == 0)
                return;
        }
        FAIL() << "the editor did not come up";
    }
    void stopEditor() { sh("pid=$(cat '" + run.path("editor.pid") + "' 2>/dev/null) && kill -9 $pid 2>/dev/null; true"); }
    void step(const std::string& name, const std::string& actions, double settle = 1.0)
    {
        ASSERT_EQ(sh(actions), 0) << actions;
        std::this_thread::sleep_for(std::chrono::milliseconds(int(settle * 1000)));
        sh("import -window root '" + screens + "/briefing-" + std::to_string(++shot) + "-" + name + ".png'");
    }
    void openBriefing()
    {
        // The "Mission" title, then its second entry.
        step("menu", "xdotool mousemove 390 17 click 1");
        step("dialog", "xdotool mousemove 410 74 click 1", 1.5);
    }

    EditorRun run;
    std::string display, screens, mission;
    int shot = 0;
};

TEST_F(BriefingWindow, typed_briefing_and_name_are_saved_and_shown_again)
{
    const std::string longText = "The river villages hold out until spring.";
    const std::string shortText = "Hold the river.";
    const std::string name = "River Hold";
    startEditor();
    openBriefing();
    // Empty both fields first: the sample mission has texts of its own.
    step("long", "xdotool mousemove 300 250 click 1 key ctrl+a Delete type --delay 20 '" + longText + "'");
    step("short", "xdotool mousemove 300 560 click 1 key ctrl+a Delete type --delay 20 '" + shortText + "'");
    step("prompt", "xdotool mousemove 140 640 click 1 sleep 1 type --delay 30 '" + name + "'");
    step("named", "xdotool key Return");
    const int named = shot;
    step("closed", "xdotool mousemove 904 714 click 1");
    step("saved", "xdotool key shift+F4", 3.0);
    for (int i = 0; i < 80 && run.errorOutput().find("SAVING MAP SUCCEEDED") == std::string::npos
                    && EditorRun::read(run.path("stdout")).find("SAVING MAP SUCCEEDED") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    stopEditor();

    const std::optional<std::string> texts = archiveEntryBytes(mission, UserTextsTag, "sav0");
    ASSERT_TRUE(texts.has_value());
    for (const std::string& text : {name, shortText, longText})
        EXPECT_NE(texts->find(text), std::string::npos) << text;
    EXPECT_EQ(texts->find("Build a village"), std::string::npos) << "the sample's own long text was replaced";

    // Started again on the saved mission, the dialog shows what was saved.
    startEditor();
    openBriefing();
    // Its long and short text lines (left of where the drawn cursor may stay) and
    // the name look as they did before "exit". A loaded machine may draw the
    // dialog late: shots are taken until they match, for at most half a minute.
    const std::string before = screens + "/briefing-" + std::to_string(named) + "-named.png";
    const char* const areas[] = {"340x16+42+80", "900x16+42+520", "300x16+255+633"};
    std::string after;
    auto differs = [&](const char* area) {
        return sh(std::string("test \"$(compare -metric AE -extract ") + area + " '" + before + "' '" + after +
                  "' null: 2>&1)\" = 0");
    };
    for (int attempt = 0; attempt < 30; ++attempt) {
        step("reopened", "xdotool mousemove 140 640");
        after = screens + "/briefing-" + std::to_string(shot) + "-reopened.png";
        if (differs(areas[0]) == 0 && differs(areas[1]) == 0 && differs(areas[2]) == 0)
            break;
    }
    for (const char* area : areas)
        EXPECT_EQ(differs(area), 0) << area;
}

} // namespace
