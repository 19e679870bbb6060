// The real editor in a window on a display of its own (Xvfb, 1024 x 768 by default),
// driven with xdotool and photographed in process: the base of the window
// runs. Each run keeps a numbered PNG per step in a folder of the build tree.
#pragma once

#include "EditorProcess.h"
#include "OwnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class EditorWindowRun : public testing::Test {
protected:
    void SetUp() override
    {
        ZK3_NEED_WINDOW_TOOLS();
        // No frame-rate wait: the display has no refresh of its own.
        run.writeRegistry("video.refresh=dword:ffffffff\n", run.mainDataPaths().c_str());
        display = startOwnDisplay(run, screen);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        stopEditor();
        stopOwnDisplay(run, display);
    }

    // PNGs of the run go to <build>/<folder>.
    void useScreens(const std::string& folder)
    {
        screens = std::string(ZK3_BINARY_DIR) + "/" + folder;
        std::filesystem::create_directories(screens);
    }
    // A copy of the packed sample mission in the run's missions folder.
    std::string copySampleMission()
    {
        mission = run.path("missions") + "/sample.ca";
        std::filesystem::copy_file(std::string(ZK3_BINARY_DIR) + "/data/sample.ca", mission,
                                   std::filesystem::copy_options::overwrite_existing);
        return mission;
    }

    int sh(const std::string& command) const { return runOnDisplay(display, command); }

    // Starts the editor with `arguments` (quoted by the caller; the mission
    // copy when empty and there is one) and waits until the menu bar is drawn.
    void startEditor(std::string arguments = "")
    {
        if (arguments.empty() && !mission.empty())
            arguments = "'" + mission + "'";
        forgetMotion(display);
        sh("cd '" + run.path("work") + "' && ZK3_REGISTRY='" + run.registry() + "' XDG_RUNTIME_DIR='" +
           run.runtimeFolder() + "' XDG_STATE_HOME='" + run.path("state") + "' ASAN_OPTIONS=detect_leaks=0 '" +
           ZK3_BINARY_DIR + "/game/editor' " + arguments + " >'" + run.path("stdout") + "' 2>'" +
           run.path("stderr") + "' & echo $! >'" + run.path("editor.pid") + "'");
        const PhaseTimer timer(Phase::EditorStart);
        // A sanitized start beside a full test run can take minutes.
        if (!waitForPixel(MenuSlotX, MenuSlotY, MenuSlotGrey, true, 90))
            FAIL() << "the editor did not come up in " << int(90 * loadScale()) << " s: (" << MenuSlotX << ", "
                   << MenuSlotY << ") is " << screenPixel(display, MenuSlotX, MenuSlotY) << ", not the menu bar's "
                   << MenuSlotGrey << "\n"
                   << log().substr(0, 2000);
    }
    // Returns once the editor is gone and its window with it: a new editor
    // started before would find the old one's lock, and the old menu bar would
    // pass for the new one's.
    void stopEditor()
    {
        sh("pid=$(cat '" + run.path("editor.pid") + "' 2>/dev/null) && kill -9 $pid 2>/dev/null; "
           "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; true");
        waitForPixel(MenuSlotX, MenuSlotY, MenuSlotGrey, false, 10);
    }

    // Any xdotool arguments, then waits for what they change on the screen
    // to be drawn; `settleSeconds` (times the machine's load) is how long a
    // screen that stays as it was is given before the input counts as
    // showing nothing.
    void xdo(const std::string& arguments, double settleSeconds = 1.0)
    {
        const std::string before = lookBeforeInput(display);
        EXPECT_EQ(sh("xdotool " + arguments), 0) << arguments;
        settle(before, settleSeconds);
    }
    // Moves the pointer there, lets a hover show, presses the left button.
    void click(int x, int y, double settleSeconds = 1.0)
    {
        const std::string at = "mousemove " + std::to_string(x) + " " + std::to_string(y);
        const std::string before = lookBeforeInput(display);
        EXPECT_EQ(sh("xdotool " + at), 0) << at;
        settle(before, 0.3);
        xdo("click 1", settleSeconds);
    }
    // An entry of the menu bar: titles sit in 110-pixel slots from x = 10, a
    // list's rows 20 pixels apart, the first one's middle at y = 54.
    void openMenuEntry(int slot, int row)
    {
        click(60 + 110 * slot, 17, 0.6);
        click(60 + 110 * slot, 54 + 20 * row, 0.2);
    }
    // A live map keeps some of its units moving, so a screen that will not
    // hold still for a few seconds (times the load) is taken as it is.
    static constexpr double RestlessSeconds = 5;
    void settle(const std::string& before, double quietSeconds)
    {
        settleAfter(display, before, quietSeconds, RestlessSeconds);
    }

    // A numbered PNG of the screen once it holds still; its path.
    std::string shot(const std::string& name)
    {
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++shots);
        const std::string file = screens + "/" + number + name + ".png";
        const PhaseTimer timer(Phase::Shot);
        settleAfter(display, screenPrint(display), 0, RestlessSeconds);
        EXPECT_TRUE(saveDisplayPng(display, file)) << name;
        return file;
    }
    // True when both pictures have the same pixels in the area ("WxH+X+Y"),
    // as pixelIs compares them.
    bool sameArea(const std::string& a, const std::string& b, const std::string& area) const
    {
        const std::string first = run.path("area-a.png"), second = run.path("area-b.png");
        return sh("convert '" + a + "' -crop " + area + " +repage" + Reduce565 + "'" + first + "' && convert '" + b +
                  "' -crop " + area + " +repage" + Reduce565 + "'" + second + "' && test \"$(compare -metric AE '" + first +
                  "' '" + second + "' null: 2>&1)\" = 0") == 0;
    }

    // The screen's pixel at (x, y) now, "#RRGGBB".
    std::string pixel(int x, int y) const { return screenPixel(display, x, y); }
    // True when the screen's pixel at (x, y) now has the colour ("#RRGGBB") at
    // the 16-bit precision the editor draws with.
    bool pixelIs(int x, int y, const std::string& colour) const { return sameColour(pixel(x, y), colour); }
    // The same for a picture's pixel.
    static bool pixelIs(const std::string& png, int x, int y, const std::string& colour)
    {
        return sameColour(imagePixel(png, x, y), colour);
    }
    // True when every pixel of a picture's area ("WxH+X+Y") has the colour, as pixelIs.
    static bool areaIs(const std::string& png, const std::string& area, const std::string& colour)
    {
        const std::vector<std::string> colours = imageColours(png, area);
        for (const std::string& shown : colours)
            if (!sameColour(shown, colour))
                return false;
        return !colours.empty();
    }
    bool waitForPixel(int x, int y, const std::string& colour, bool is = true, int seconds = 30) const
    {
        return waitForScreenPixel(display, x, y, colour, is, seconds);
    }

    std::string log() const { return EditorRun::read(run.path("stdout")) + run.errorOutput(); }
    int logCount(const std::string& text) const
    {
        const std::string all = log();
        int count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
            ++count;
        return count;
    }
    // Waits until the editor's output holds the text `times` times; false after
    // `seconds` times the machine's load.
    bool waitForLog(const std::string& text, int seconds, int times = 1) const
    {
        return waitUntil([&] { return logCount(text) >= times; }, seconds);
    }
    // shift+F4 on a named document; true once this save is reported.
    bool quickSave()
    {
        const int before = logCount("SAVING MAP SUCCEEDED");
        xdo("key shift+F4", 0.5);
        return waitForLog("SAVING MAP SUCCEEDED", 30, before + 1);
    }

    EditorRun run;
    // Xvfb's screen; a fixture's constructor may ask for another.
    std::string screen = "1024x768x24";
    std::string display, screens, mission;
    int shots = 0;
};
