// The document dialogs in the real editor's window on a copy of the sample
// mission: the second player picked in the tool bar gets "euai_02.cs" in the
// script chooser and the mission is quick saved; map information through F9
// (a click on the picture's middle scrolls the map view there) and through its
// menu row; the goal overview with the sample's three goals; a new grass map;
// the map type dialog turning the mission into an infinite map. The quick
// save is loaded back in process afterwards.
#include "EditorWindow.h"
#include "fixtures/ArchiveFiles.h"
#include "fixtures/StartedEditor.h"
#include "game/savegame/MapHeader.h"
#include "game/state/MapFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <optional>
#include <vector>

namespace {

constexpr uint32_t ScriptsTag = makeArchiveTag('s', 'c', 'r', 'p');

// The title bar every editor dialog draws.
constexpr const char* TitleBar = "#525452";

// Menu titles sit in 110-pixel slots from x = 10; a list's rows are 20 pixels
// apart, the first one's middle at y = 54 (the menu bar description).
constexpr int MenuTitleY = 17;
int menuTitleX(int slot) { return 60 + 110 * slot; }
int menuRowY(int row) { return 54 + 20 * row; }

// Where the map view shows the map around its scroll position at 1024 x 768,
// clear of the tool bar and of every dialog's area the run closes again.
const std::vector<std::pair<int, int>> MapViewPoints = {{80, 150}, {950, 150}, {80, 650}, {950, 650}, {512, 690}};

// The saved mission loaded back with the editor's own loader.
struct SavedMission : StartedEditorState {
    void TestBody() override {}
    bool open(const std::string& path)
    {
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        testing::internal::CaptureStderr();
        const bool loaded = loadZK3Map(path.c_str(), "sav0", header, "");
        testing::internal::GetCapturedStderr();
        state = editor();
        session = currentGameSession();
        return loaded && state && session;
    }
};

class DocumentDialogsWindow : public EditorWindowRun {
protected:
    // The brightest channel value within the area ("WxH+X+Y"), 0 to 255.
    int brightest(const std::string& png, const std::string& area) const
    {
        const std::string out = run.path("bright.txt");
        sh("convert '" + png + "' -crop " + area + " +repage -format '%[fx:int(255*maxima)]' info: >'" + out + "'");
        return std::atoi(EditorRun::read(out).c_str());
    }
    // Green over a 64 x 64 area around (x, y) on average.
    static bool grass(const std::string& png, int x, int y)
    {
        unsigned rgb = 0;
        std::sscanf(colourInListing(commandOutput("convert '" + png + "' -crop 64x64+" + std::to_string(x - 32) + "+" +
                                                  std::to_string(y - 32) + " +repage -scale 1x1! -depth 8 txt:- 2>/dev/null"))
                        .c_str(),
                    "#%6x", &rgb);
        const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
        return g > r + 20 && g > b + 20;
    }
    // Photographs the screen until `ready` holds, for at most `seconds` (times the load); the last PNG.
    std::string shotWhen(const std::string& name, const std::function<bool(const std::string&)>& ready,
                         int seconds = 20)
    {
        std::string png;
        for (Tries tries(seconds * 2, seconds); tries.another();) {
            png = shot(name);
            if (ready(png))
                return png;
            std::filesystem::remove(png);
            --shots;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        ADD_FAILURE() << name << ": the screen never showed it";
        return shot(name);
    }
    std::string shotWithTitleAt(const std::string& name, int x, int y)
    {
        return shotWhen(name, [&](const std::string& png) { return pixelIs(png, x, y, TitleBar); });
    }
    std::string shotWithoutTitleAt(const std::string& name, int x, int y)
    {
        return shotWhen(name, [&](const std::string& png) { return !pixelIs(png, x, y, TitleBar); });
    }
    void menu(int slot, int row)
    {
        click(menuTitleX(slot), MenuTitleY, 0.6);
        click(menuTitleX(slot), menuRowY(row), 0.2);
    }
    // The OK button of the editor's question box in the middle of the screen.
    void answerOk() { click(428, 413, 1.5); }
    std::string keepCopy(const std::string& name)
    {
        const std::string copy = run.path("maps") + "/" + name;
        std::filesystem::copy_file(mission, copy, std::filesystem::copy_options::overwrite_existing);
        return copy;
    }
};

TEST_F(DocumentDialogsWindow, each_document_dialog_opens_from_its_entry_and_does_its_work)
{
    // Only this run's PNGs stay.
    std::filesystem::remove_all(std::string(ZK3_BINARY_DIR) + "/document-dialogs-screens");
    useScreens("document-dialogs-screens");
    copySampleMission();
    startEditor();
    ASSERT_FALSE(HasFailure());
    shot("start");

    // The tool bar's player list (its arrow right of the edit line at (60, 40)):
    // the second row is Brenna, the sample's computer player.
    click(199, 50, 0.3);
    shotWhen("player-list", [&](const std::string& png) { return pixelIs(png, 120, 130, "#000000"); });
    click(80, 76);
    shot("second-player");

    // Mission > End-user scripts: the chooser (362, 284, 350, 200) lists the
    // scripts from its list's top (612, 334) in 13-pixel rows; "euai_02.cs" is
    // the third. Its close button sits in the title bar's right end.
    menu(3, 3);
    shotWithTitleAt("script-chooser", 500, 300);
    click(640, 367);
    shot("script-chosen");
    click(693, 301, 0.2);
    shotWithoutTitleAt("script-chooser-closed", 500, 300);
    ASSERT_TRUE(quickSave()) << log();
    EXPECT_EQ(logCount("saving script named euai_02.cs , for player5"), 1) << log();
    const std::string scriptSave = keepCopy("script-saved.ca");

    // F9: map information (247, 160) with the picture at (257, 320, 512, 256).
    xdo("key F9", 0.3);
    const std::string info = shotWithTitleAt("map-information", 500, 175);
    EXPECT_TRUE(pixelIs(info, 262, 325, "#314094")) << "the picture's water corner";
    // The picture's middle is the map's middle: the map view shows land around it.
    click(513, 448);
    shot("picture-clicked");
    click(511, 590);
    const std::string middle = shotWithoutTitleAt("map-information-closed", 500, 175);
    for (const auto& [x, y] : MapViewPoints)
        EXPECT_GT(brightest(middle, "1x1+" + std::to_string(x) + "+" + std::to_string(y)), 40)
            << "the map, not the black beyond it, at " << x << "," << y;
    // The same dialog from View > Map information.
    menu(4, 2);
    const std::string again = shotWithTitleAt("map-information-from-menu", 500, 175);
    EXPECT_TRUE(sameArea(info, again, "300x80+257+200")) << "size, players and kind as before";
    click(511, 590, 0.2);
    shotWithoutTitleAt("map-information-closed-again", 500, 175);

    // Mission > Goal overview (337, 284): one line per goal, 13 pixels apart,
    // from the list's top (357, 324); the fourth line stays empty.
    menu(3, 2);
    const std::string goals = shotWithTitleAt("goal-overview", 500, 300);
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(brightest(goals, "250x10+358+" + std::to_string(326 + 13 * line)), 200) << "goal " << line + 1;
    EXPECT_TRUE(areaIs(goals, "250x10+358+366", "#000000")) << "no fourth goal";
    click(668, 301, 0.2);
    shotWithoutTitleAt("goal-overview-closed", 500, 300);

    // File > New map (362, 234): the terrain list's arrow right of its edit line
    // at (412, 354), the third row "grass", then Create and OK in the question.
    menu(0, 0);
    shotWithTitleAt("new-map", 500, 250);
    click(595, 369, 0.3);
    shotWhen("terrain-list", [&](const std::string& png) { return pixelIs(png, 500, 415, "#000000"); });
    click(430, 407);
    shot("grass-chosen");
    click(601, 508, 1.5);
    shot("new-map-question");
    answerOk();
    ASSERT_TRUE(waitForLog("Gesetzte Resourcen", 60)) << log();
    // The scattering is seeded from the clock: a cluster of resources may
    // cover one or two of the points, never most of the view.
    const auto grassPoints = [&](const std::string& png) {
        int green = 0;
        for (const auto& [x, y] : MapViewPoints)
            green += grass(png, x, y) ? 1 : 0;
        return green;
    };
    const std::string grassMap = shotWhen("grass-map", [&](const std::string& png) {
        return grassPoints(png) >= 3 && !pixelIs(png, 500, 250, TitleBar);
    });
    EXPECT_GE(grassPoints(grassMap), 3) << "of " << MapViewPoints.size() << " points of the view show grass";
    for (const auto& [x, y] : MapViewPoints)
        EXPECT_GT(brightest(grassMap, "1x1+" + std::to_string(x) + "+" + std::to_string(y)), 40)
            << "the map, not the black beyond it, at " << x << "," << y;
    // The new map has no units: its map information differs from the first one there.
    xdo("key F9", 0.3);
    const std::string emptied = shotWithTitleAt("map-information-new-map", 500, 175);
    EXPECT_TRUE(sameArea(info, emptied, "200x70+266+200")) << "size, players and kind stay";
    EXPECT_FALSE(sameArea(info, emptied, "200x45+526+200")) << "no units, no buildings";
    click(511, 590, 0.2);
    shotWithoutTitleAt("map-information-new-map-closed", 500, 175);

    // Map > Map or mission (237, 246): "infinite map" at (581, 507) asks first.
    menu(2, 0);
    shotWithTitleAt("map-type", 400, 262);
    click(581, 507, 1.5);
    shot("map-type-question");
    answerOk();
    shotWithoutTitleAt("map-type-closed", 400, 262);
    // Map information now names the other kind.
    menu(4, 2);
    const std::string asMap = shotWithTitleAt("map-information-infinite", 500, 175);
    EXPECT_TRUE(sameArea(emptied, asMap, "200x45+266+200")) << "size and players stay";
    EXPECT_FALSE(sameArea(emptied, asMap, "200x20+266+255")) << "the kind changed";
    click(511, 590, 0.2);
    shotWithoutTitleAt("map-information-infinite-closed", 500, 175);
    stopEditor();

    // The quick save holds the script chosen for Brenna beside Aldric's own.
    const std::optional<std::string> scripts = archiveEntryBytes(scriptSave, ScriptsTag, "sav0");
    ASSERT_TRUE(scripts.has_value());
    EXPECT_NE(scripts->find("euai_02.cs"), std::string::npos);
    SavedMission saved;
    saved.SetUp();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(saved.open(scriptSave));
    ASSERT_EQ(saved.state->playerCount, 2);
    EXPECT_EQ(saved.state->players[1].getName(), "Aldric");
    EXPECT_EQ(saved.state->players[1].getScriptFileName(), "euhu_01.cs");
    EXPECT_EQ(saved.state->players[2].getName(), "Brenna");
    EXPECT_EQ(saved.state->players[2].getScriptFileName(), "euai_02.cs");
    EXPECT_EQ(saved.state->players[2].scriptChosen, 1);
    saved.TearDown();
}

} // namespace
