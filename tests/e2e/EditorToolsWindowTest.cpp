// The real editor in a window on a display of its own (Xvfb, 1024 x 768),
// driven with xdotool on a mission: place a building, lay a road, raise the
// ground, move and erase an object, undo all, quick save (shift+F4). The
// saved mission is then compared with the original in process: the same
// objects (type, owner, cell), terrain changed only on the road and raised
// cells. A PNG of every step stays in the build folder under editor-screens/.
#include "EditorProcess.h"
#include "OwnDisplay.h"
#include "fixtures/ArchiveFiles.h"
#include "fixtures/StartedEditor.h"
#include "game/savegame/GameEntries.h"
#include "game/gfx/MapMgr.h"
#include "game/savegame/MapHeader.h"
#include "game/map/MapStore.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/InGamePainter.h"
#include "game/state/EIGMapView.h"
#include "game/state/MapFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <tuple>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t Grass = 3;
constexpr uint16_t Oak = types::Oak, Hut = types::Hut;
constexpr int Centre = 48;  // the player's start cell; the window opens on it

// What the comparison looks at: every live object by type, owner and cell, and the terrain words.
struct MapContent {
    std::multiset<std::tuple<uint32_t, uint32_t, int, int>> objects;
    std::vector<uint32_t> terrain;
};

using Screen = std::vector<uint32_t>;  // 1024 x 768 pixels as 0xRRGGBB

struct EditorWindow : StartedEditor {
    void SetUp() override
    {
        ZK3_NEED_WINDOW_TOOLS();
        StartedEditor::SetUp();
        runStartLines();
        ASSERT_NE(editor(), nullptr);
        screens = std::string(ZK3_BINARY_DIR) + "/editor-screens";
        fs::create_directories(screens);
        display = startOwnDisplay(run);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        // The editor ends on its own after the quit; a failed run leaves it to be killed.
        sh("pid=$(cat '" + run.path("editor.pid") + "' 2>/dev/null) && kill -9 $pid 2>/dev/null; true");
        stopOwnDisplay(run, display);
        if (theGame)
            StartedEditor::TearDown();
    }

    int sh(const std::string& command) const
    {
        return runOnDisplay(display, command);
    }

    GameSession& session() const { return *editor()->getSession(); }
    // A grass block around the start cell, player 4 with palace, king and hut,
    // and two oaks; all off the screen but for the start cell.
    void makeMission(const std::string& path)
    {
        GameSession& s = session();
        for (int y = Centre - 32; y < Centre + 32; ++y)
            for (int x = Centre - 32; x < Centre + 32; ++x)
                s.mapStore.setTerrainAt({x, y}, Grass << 8 | 20u << 12);
        ASSERT_NE(s.newPlayer(4, 100, "North", false, 1, 0, false), 0u);
        editor()->fillPlayerData();
        editor()->setEditorMode(DOCUMENT_MISSION);
        editor()->setActualPlayer(1);
        // Player 4 has seen the whole block: nothing on it is hidden.
        s.mapStore.explore(4, {Centre, Centre}, 32);
        float start[2];
        cellToMapPixel(start, Centre, Centre);
        editor()->players[1].startPos = {start[0], start[1]};
        for (auto [owner, type, cell] : {std::tuple{PlayerId(4), Hut, cellAt(-12, -12)},
                                          std::tuple{ResourcePlayer, Oak, cellAt(10, -10)},
                                          std::tuple{ResourcePlayer, Oak, cellAt(-10, 10)}})
            ASSERT_NE(s.newUnit(owner, s.findUnitTypeRecord(type), cell, 1, 0), 0u);
        // A mission is saved only when every player has both.
        ASSERT_NE(s.newUnit(4, s.findByNameIndex("Palace1"), cellAt(14, -14), 1, 0), 0u);
        ASSERT_NE(s.newUnit(4, s.findByNameIndex("King1"), cellAt(-14, 14), 1, 0), 0u);
        ASSERT_TRUE(createEmptyArchive(path));
        ASSERT_TRUE(saveZK3Map(path, "E2E", "sav0", editor()->players[1].playerHandle));
    }
    static Point<int> cellAt(int dx, int dy) { return {Centre + dx, Centre + dy}; }

    // Loads the save in process, as the editor loads a file named on its command line.
    MapContent load(const std::string& path)
    {
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        EXPECT_TRUE(loadZK3Map(path.c_str(), "sav0", header, ""));
        MapContent out;
        const MapStore& map = session().mapStore;
        for (int y = 0; y < int(map.getHeight()); ++y)
            for (int x = 0; x < int(map.getWidth()); ++x)
                for (uint32_t l = map.getCellValue({x, y}); l < MapStore::ListEnd; l = map.getLink(l).next) {
                    const ObjectId id = map.getLink(l).objectId;
                    const ObjectEntry* o = map.getObject(id);
                    if (o && (o->flags & ObjectFlags::OnMap) && !map.isDestroyed(id))
                        out.objects.insert({o->typeId & 0xFFFF, objectOwner(id), x, y});
                }
        const uint32_t* words = map.getTerrainWords();
        out.terrain.assign(words, words + size_t(map.getWidth()) * map.getHeight());
        return out;
    }
    // Where the window shows the cell: the in-process editor's map view after the same load, two steps out.
    Point<int> at(Point<int> cell) const
    {
        EIGMapView* view = editor()->getMapView();
        view->setZoom(-2);
        view->zoomStep();
        float pixel[2];
        cellToMapPixel(pixel, float(cell.x), float(cell.y));
        float sx, sy;
        view->getPainter()->toScreen(pixel[0] + 0.5f, pixel[1] + 16.5f, sx, sy);
        return {int32_t(std::lround(sx)), int32_t(std::lround(sy))};
    }

    void startEditor(const std::string& mission)
    {
        run.writeRegistry("video.refresh=dword:ffffffff\n", run.mainDataPaths().c_str());
        const std::string command = "cd '" + run.path("work") + "' && env ZK3_HEADLESS=0 ZK3_REGISTRY='" + run.registry() +
                                    "' XDG_RUNTIME_DIR='" + run.runtimeFolder() + "' XDG_STATE_HOME='" + run.path("state") +
                                    "' LSAN_OPTIONS='suppressions=" + ZK3_SOURCE_DIR +
                                    "/tests/sanitizer.supp:print_suppressions=0' '" + ZK3_BINARY_DIR + "/game/editor' '" +
                                    mission + "' >'" + run.path("out") + "' 2>&1 & echo $! >'" + run.path("editor.pid") + "'";
        ASSERT_EQ(sh(command), 0);
        ASSERT_EQ(sh("timeout 120 xdotool search --sync --onlyvisible --name 'Editor' >/dev/null 2>&1"), 0)
            << EditorRun::read(run.path("out"));
    }
    bool running() const { return sh("kill -0 $(cat '" + run.path("editor.pid") + "') 2>/dev/null") == 0; }

    // Saves the step's PNG; answers the screen's pixels (0xRRGGBB on its 24-bit screen).
    Screen shoot(const std::string& step) const
    {
        EXPECT_TRUE(saveDisplayPng(display, screens + "/" + step + ".png")) << step;
        const std::string words = screenPrint(display);
        Screen pixels(words.size() / 4);
        if (!pixels.empty())
            std::memcpy(pixels.data(), words.data(), pixels.size() * 4);
        return pixels;
    }
    // Screenshots until `ready` holds, at most half a minute (times the load); the last one is the step's PNG.
    Screen waitFor(const std::string& step, const std::function<bool(const Screen&)>& ready) const
    {
        Screen screen;
        for (Tries tries(60, 30); tries.another();) {
            screen = shoot(step);
            if (screen.size() == 1024u * 768u && ready(screen))
                return screen;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        ADD_FAILURE() << step << " never showed";
        return screen;
    }
    static uint32_t pixel(const Screen& s, Point<int> p) { return s.size() == 1024u * 768u ? s[size_t(p.y) * 1024 + size_t(p.x)] : 0; }
    // The share of the 40 x 40 pixels around p that two screens have alike.
    static double alike(const Screen& a, const Screen& b, Point<int> p)
    {
        int same = 0, all = 0;
        for (int y = std::max(0, p.y - 20); y < std::min(768, p.y + 20); ++y)
            for (int x = std::max(0, p.x - 20); x < std::min(1024, p.x + 20); ++x, ++all)
                same += pixel(a, {x, y}) == pixel(b, {x, y});
        return all ? double(same) / all : 0;
    }
    static bool greenish(uint32_t c) { return (c >> 8 & 0xFF) > (c >> 16 & 0xFF) && (c >> 8 & 0xFF) > (c & 0xFF); }

    void mouse(const std::string& actions) const { ASSERT_EQ(sh("xdotool " + actions), 0) << actions; }
    void click(Point<int> p, int button = 1) const
    {
        mouse("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.3 click " + std::to_string(button));
    }
    // Over the tool bar, away from the screen's edges (the map view would scroll).
    void park() const { mouse("mousemove 950 60 sleep 0.3"); }
    static Point<int> tool(int id) { return {id * 35 + 47, 82}; }

    EditorRun run;
    std::string screens, display;
    // Apart on the screen two zoom steps out, clear of the bars and the panels.
    const Point<int> placedA = cellAt(5, 5), target = cellAt(1, 9), placedB = cellAt(-1, -1), raised = cellAt(-8, -4);
    const Point<int> roadFrom = cellAt(-5, 2), roadTo = cellAt(-8, 2), roadMiddle = cellAt(-6, 2);
    const Point<int> zoomOut{683, 54}, undoAll{681, 86};
};

TEST_F(EditorWindow, tools_change_the_map_and_undo_all_leaves_roads_and_heights)
{
    const std::string original = run.path("missions/original.ca"), mission = run.path("missions/e2e.ca");
    makeMission(original);
    fs::copy_file(original, mission);
    const MapContent before = load(original);
    ASSERT_FALSE(before.objects.empty());
    for (Point<int> c : {placedA, placedB, target, raised, roadFrom, roadTo}) {
        const Point<int> p = at(c);
        ASSERT_TRUE(p.x > 380 && p.x < 1000 && p.y > 130 && p.y < 700) << c.x << "," << c.y << " at " << p.x << "," << p.y;
    }
    // Where the huts stand on the screen: their walls, well above the anchor cell.
    auto hut = [&](Point<int> c) { return Point<int>{at(c).x, at(c).y - 70}; };

    startEditor(mission);
    const Screen started = waitFor("01-started", [&](const Screen& s) { return greenish(pixel(s, at(placedA))); });
    // Two steps out, so that two huts, a road and a raised place fit on the screen.
    click(zoomOut);
    click(zoomOut);
    park();
    waitFor("02-zoomed", [&](const Screen& s) { return alike(s, started, {513, 401}) < 0.8; });
    Screen last = shoot("02-zoomed");
    const Screen first = waitFor("02-zoomed", [&](const Screen& s) {
        const bool still = alike(s, last, at(placedA)) > 0.99 && alike(s, last, at(placedB)) > 0.99;
        last = s;
        return still;
    });
    Screen screen = first;

    // The buildings panel's first entry, then two clicks on the map.
    click(tool(13));
    waitFor("03-buildings", [&](const Screen& s) { return !greenish(pixel(s, {200, 300})); });
    click({180, 146});
    click(at(placedA));
    click(at(placedB));
    park();
    screen = waitFor("04-placed", [&](const Screen& s) {
        return alike(s, first, hut(placedA)) < 0.5 && alike(s, first, hut(placedB)) < 0.5;
    });

    // A road of four cells along x; the right click ends the run.
    click(tool(10));
    click(at(roadFrom));
    mouse("mousemove " + std::to_string(at(roadTo).x) + " " + std::to_string(at(roadTo).y) + " sleep 0.3");
    click(at(roadTo));
    click(at(roadTo), 3);
    park();
    Screen previous = screen;
    screen = waitFor("05-road", [&](const Screen& s) { return alike(s, previous, at(roadMiddle)) < 0.8; });

    // The ground raised by one press of the heights tool.
    click(tool(11));
    click(at(raised));
    park();
    previous = screen;
    screen = waitFor("06-raised", [&](const Screen& s) { return alike(s, previous, at(raised)) < 0.9; });
    const Screen beforeMove = screen;

    // The move tool: a click takes the first hut, the next puts it down.
    click(tool(8));
    click(hut(placedA));
    click(at(target));
    park();
    screen = waitFor("07-moved", [&](const Screen& s) {
        return alike(s, beforeMove, hut(placedA)) < 0.5 && alike(s, beforeMove, hut(target)) < 0.5;
    });

    // The eraser on the second hut's cell.
    click(tool(9));
    click(at(placedB));
    park();
    previous = screen;
    screen = waitFor("08-erased", [&](const Screen& s) { return alike(s, previous, hut(placedB)) < 0.5; });

    // Undo all: no hut left, the map as it was but for the road and the heights.
    click(undoAll);
    park();
    screen = waitFor("09-undone", [&](const Screen& s) {
        return alike(s, first, hut(placedA)) > 0.95 && alike(s, first, hut(target)) > 0.95 &&
               alike(s, first, hut(placedB)) > 0.95;
    });
    EXPECT_LT(alike(screen, first, at(roadMiddle)), 0.8) << "the road stays";

    // Quick save: the document keeps the name the file gave it.
    const auto stamp = fs::last_write_time(mission);
    ASSERT_EQ(sh("xdotool search --onlyvisible --name 'Editor' windowfocus --sync key shift+F4"), 0);
    waitUntil([&] { return fs::last_write_time(mission) != stamp; }, 30, std::chrono::milliseconds(500));
    shoot("10-saved");
    ASSERT_NE(fs::last_write_time(mission), stamp) << "the quick save wrote nothing";
    const std::string output = EditorRun::read(run.path("out"));
    EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;

    // The thumbnail is the map as the window showed it: grass.
    const std::vector<uint32_t> shot = archiveEntryWords(mission, GameEntryTags::Shot, "sav0");
    ASSERT_EQ(shot.size(), 120u * 90u);
    EXPECT_TRUE(greenish(shot[45 * 120 + 60])) << std::hex << shot[45 * 120 + 60];

    const MapContent after = load(mission);
    EXPECT_EQ(after.objects, before.objects);
    ASSERT_EQ(after.terrain.size(), before.terrain.size());
    const uint32_t width = session().mapStore.getWidth();
    std::set<std::pair<int, int>> roads, heights;
    for (size_t i = 0; i < before.terrain.size(); ++i) {
        const uint32_t was = before.terrain[i], is = after.terrain[i];
        if (was == is)
            continue;
        const int x = int(i % width), y = int(i / width);
        EXPECT_EQ((was ^ is) & ~(TerrainBits::Road | TerrainBits::HeightMask | TerrainBits::SessionMark), 0u) << x << "," << y;
        if ((is & TerrainBits::Road) && !(was & TerrainBits::Road))
            roads.insert({x, y});
        else if (terrainHeight(is) != terrainHeight(was))
            heights.insert({x, y});
        else
            ADD_FAILURE() << "changed cell " << x << "," << y;
    }
    for (int x = roadTo.x; x <= roadFrom.x; ++x)
        EXPECT_EQ(roads.count({x, roadTo.y}), 1u) << "road at " << x;
    EXPECT_EQ(roads.size(), size_t(roadFrom.x - roadTo.x + 1));
    EXPECT_EQ(heights.count({raised.x, raised.y}), 1u);
    for (auto [x, y] : heights)
        EXPECT_LE(std::abs(x - raised.x) + std::abs(y - raised.y), 4) << "raised far off at " << x << "," << y;
}

} // namespace
