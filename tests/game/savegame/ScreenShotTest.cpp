// The saved map's thumbnail: the map drawn through the accelerated driver
// (llvmpipe when headless) at the main map view's place, read back from the
// "shot" entry of a real archive file.
#include "fixtures/ArchiveFiles.h"
#include "fixtures/StartedEditor.h"
#include "fixtures/TempFolder.h"
#include "functional/render/D3DDriver.h"
#include "game/main/DisplayDevice.h"
#include "game/map/MapStore.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/DayLight.h"
#include "game/mapview/DisplayProperties.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/mapview/MapViewHooks.h"
#include "game/mapview/WaterEffect.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/savegame/GameEntries.h"
#include "game/state/EIGMapView.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/state/MapFiles.h"
#include "platform/Window.h"
#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t Grass = 3;

struct ScreenShot : StartedEditor {
    void SetUp() override
    {
        StartedEditor::SetUp();
        setenv("ZK3_HEADLESS", "1", 1);
        window = std::make_unique<platform::Window>("thumbnail", 1024, 768, false, true);
        driver.reset(createD3DDriver(window.get(), nullptr, DisplaySettings{1024, 768, 16, true}, nullptr));
        if (!driver)
            GTEST_SKIP() << "no OpenGL 2.1 device";
        theRenderDriver = driver.get();
        installMapViewHooks();
        initWaterEffect();
        runStartLines();
        ASSERT_NE(editor(), nullptr);
        view = editor()->getMapView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        StartedEditor::TearDown();
        setPainterEnvironmentHooks({});
        theRenderDriver = nullptr;
        driver.reset();
        window.reset();
    }
    MapStore& map() const { return editor()->getSession()->mapStore; }
    // Puts the main map view's centre on the cell.
    void lookAt(int x, int y)
    {
        float pixel[2];
        cellToMapPixel(pixel, float(x), float(y));
        view->setScrollPosition(pixel);
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * 120 + size_t(x)]; }
    // Red in bits 16-23, green 8-15, blue 0-7.
    static bool greenest(uint32_t p) { return (p >> 8 & 0xFF) > (p >> 16 & 0xFF) && (p >> 8 & 0xFF) > (p & 0xFF); }
    static bool bluest(uint32_t p) { return (p & 0xFF) > (p >> 16 & 0xFF) && (p & 0xFF) > (p >> 8 & 0xFF); }
    void keep(const char* name) const
    {
        const char* folder = std::getenv("ZK3_THUMBNAIL_SHOTS");
        if (!folder)
            return;
        std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
        out << "P6\n120 90\n255\n";
        for (uint32_t p : thumbnailBuffer)
            out << char(p >> 16) << char(p >> 8) << char(p);
    }

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<Renderdriver> driver;
    EIGMapView* view = nullptr;
    TempFolder folder;
};

TEST_F(ScreenShot, the_saved_shot_is_the_map_at_the_main_views_place)
{
    // Grass in the top-left quarter, water elsewhere.
    const int w = int(map().getWidth()), h = int(map().getHeight());
    ASSERT_GE(w, 64);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x)
            map().setTerrainAt({x, y}, Grass << 8 | 20u << 12);
    map().incrementChangeCount();
    IGPlayEnvironment* root = editor()->getRootView();
    int children = 0;
    for (IGViewBase* c = root->firstChild; c; c = c->next)
        ++children;

    lookAt(w / 4, h / 4);
    editor()->drawViewUnderlay();  // a frame of the editor: the day light the map is lit with
    makeScreenShot();
    keep("land");
    const std::vector<uint32_t> land(std::begin(thumbnailBuffer), std::end(thumbnailBuffer));
    lookAt(3 * w / 4, 3 * h / 4);
    makeScreenShot();
    keep("water");
    const std::vector<uint32_t> water(std::begin(thumbnailBuffer), std::end(thumbnailBuffer));

    // A 16-bit screen widens every pixel with alpha 0xFF; land and water differ at the centre.
    for (const std::vector<uint32_t>* shot : {&land, &water})
        for (uint32_t p : *shot)
            ASSERT_EQ(p >> 24, 0xFFu);
    EXPECT_TRUE(greenest(at(land, 60, 45))) << std::hex << at(land, 60, 45);
    EXPECT_TRUE(bluest(at(water, 60, 45))) << std::hex << at(water, 60, 45);
    // The temporary view is gone, and the main view kept its place.
    int after = 0;
    for (IGViewBase* c = root->firstChild; c; c = c->next) {
        ++after;
        EXPECT_NE(c->id, 100);
    }
    EXPECT_EQ(after, children);
    float expected[2];
    cellToMapPixel(expected, float(3 * w / 4), float(3 * h / 4));
    EXPECT_EQ(view->getPainter()->camera[0], expected[0]);

    // The save writes what the last rendering left.
    const std::string file = folder.file("thumb.ca");
    ASSERT_TRUE(createEmptyArchive(file));
    lookAt(w / 4, h / 4);
    makeScreenShot();
    const std::vector<uint32_t> last(std::begin(thumbnailBuffer), std::end(thumbnailBuffer));
    ASSERT_TRUE(saveZK3Map(file, "Shore", "sav0", 0));
    const std::vector<uint32_t> saved = archiveEntryWords(file, GameEntryTags::Shot, "sav0");
    EXPECT_EQ(saved, last);
    EXPECT_TRUE(greenest(at(last, 60, 45)));
}

// The light is kept per display frame, and in process no frame is shown
// between one editor and the next: the new one must not take the old one's.
TEST_F(StartedEditor, a_new_editor_lights_the_map_by_its_own_clock_not_by_an_earlier_games_frame)
{
    // An earlier game's light for this frame number, at midnight.
    dayLight = DayLightState{};
    updateDaylight(0.0);
    const uint32_t earlier = dayLight.colour;
    dayLight.frame = currentFrame;
    runStartLines();
    ASSERT_NE(editor(), nullptr);
    const InGamePainterEnvironment* device = editor()->getRootView()->getPaintDevice();
    ASSERT_NE(device, nullptr);
    editor()->drawViewUnderlay();
    const uint32_t drawn = dayLight.colour;
    EXPECT_EQ(dayLight.frame, currentFrame);

    // The light of the time the editor's clock gave this frame.
    dayLight = DayLightState{};
    updateDaylight(device->frameTime);
    EXPECT_NE(dayLight.colour, earlier) << "the sample's clock stands at midnight: no test";
    EXPECT_EQ(drawn, dayLight.colour) << std::hex << drawn << " " << earlier;
}

TEST_F(StartedEditor, without_a_readable_screen_the_thumbnail_is_all_zero)
{
    runStartLines();
    ASSERT_NE(editor(), nullptr);
    std::memset(thumbnailBuffer, 0xAB, sizeof thumbnailBuffer);
    makeScreenShot();
    for (uint32_t p : thumbnailBuffer)
        ASSERT_EQ(p, 0u);
}

} // namespace
