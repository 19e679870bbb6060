/*
 * Checks the altitude settings panel that the editor frame opens for the Heights tool: its start
 * values, how button and slider notifications reach the map view's altitude state, what it keeps
 * across closing, and how bulldoze levels the terrain. The fixture points the editor's globals at
 * its own frame and map view rig, and its destructor puts those globals back so that each test
 * sees the first-opening values.
 */
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/altitude/AltitudeSettings.h"
#include "game/editor/tools/altitude/IGSetAltitudeMapViewState.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGSlider.h"

#include "fixtures/PackedSampleData.h"
#include "game/mapview/MapViewRig.h"

#include <gtest/gtest.h>

using namespace mapview;

namespace {

struct AltitudePanel : testing::Test {
    // Members are built in declaration order before this body runs, so rig.session already exists
    // here.
    AltitudePanel()
    {
        editorScreenRect = Rect{0, 0, 800, 600};
        editorEnvironment = &frame;
        frame.gameSession = rig.session.get();
    }
    // The panel keeps its place and tool settings in globals that outlive a test. Resetting them
    // here lets the next test's first opening show {100, 100, 300, 200} and the default settings
    // again.
    ~AltitudePanel() override
    {
        frame.closeEditorDialogs();
        editorEnvironment = nullptr;
        altitudeToolSettings = AltitudeToolSettings{};
        altitudePanelRect = Rect{100, 100, 300, 200};
        editorScreenRect = Rect{};
    }
    AltitudeSettings* open()
    {
        frame.selectTool(EditorTool::Heights);
        return frame.altitudePanel;
    }
    // Returns null when the child with that id is missing or is not a slider.
    IGSlider* slider(AltitudeSettings* panel, int32_t id)
    {
        return dynamic_cast<IGSlider*>(panel->root->childFromID(id));
    }
    IGButton* button(AltitudeSettings* panel, int32_t id)
    {
        return dynamic_cast<IGButton*>(panel->root->childFromID(id));
    }
    IGSetAltitudeMapViewState* state()
    {
        // Null whenever the view's current state is not the altitude state, as after the panel has
        // closed.
        return dynamic_cast<IGSetAltitudeMapViewState*>(rig.view->getMapViewState());
    }
    uint32_t heightAt(int x, int y) { return terrainHeight(rig.session->mapStore.getTerrainAt({x, y})); }
    // Rewrites only the height field of every cell and keeps the other terrain bits.
    void plain(uint32_t h)
    {
        MapStore& map = rig.session->mapStore;
        for (int y = 0; y < int(map.getHeight()); ++y)
            for (int x = 0; x < int(map.getWidth()); ++x) {
                const uint32_t word = map.getTerrainAt({x, y}) & ~TerrainBits::HeightMask;
                map.setTerrainAt({x, y}, word | h << TerrainBits::HeightShift);
            }
    }
    std::string text(AltitudeSettings* panel, int32_t id)
    {
        return dynamic_cast<IGCaptionView*>(panel->root->childFromID(id))->caption;
    }

    PackedSampleData data;
    MapViewRig rig;
    EditorEnvironment frame;
};

TEST_F(AltitudePanel, first_opening_shows_the_start_values_and_pushes_one_state)
{
    AltitudeSettings* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rect, (Rect{100, 100, 300, 200}));
    EXPECT_TRUE(button(panel, AltitudeSettings::RelativeId)->checked);
    EXPECT_FALSE(button(panel, AltitudeSettings::AbsoluteId)->checked);
    EXPECT_EQ(text(panel, AltitudeSettings::MaxDiffOutId), "100");
    EXPECT_EQ(text(panel, AltitudeSettings::HeightOutId), "20");
    EXPECT_EQ(text(panel, AltitudeSettings::BrushOutId), "2");
    ASSERT_NE(state(), nullptr);
    // Brush 2 gives width 5 here and brush 8 gives 17 below: twice the radius plus one.
    EXPECT_EQ(state()->brushWidth, 5u);
    EXPECT_TRUE(state()->relative);
    // Absolute twice stays absolute; the brush slider hands its radius on.
    for (int i = 0; i < 2; ++i)
        panel->onNotify(button(panel, AltitudeSettings::AbsoluteId), 2);
    EXPECT_TRUE(button(panel, AltitudeSettings::AbsoluteId)->checked);
    EXPECT_FALSE(button(panel, AltitudeSettings::RelativeId)->checked);
    EXPECT_FALSE(state()->relative);
    slider(panel, AltitudeSettings::BrushId)->value = 8;
    // The slider's value is set before the notification, whose argument carries the same 8 scaled
    // by 65536.
    panel->onNotify(slider(panel, AltitudeSettings::BrushId), 8 * 65536);
    EXPECT_EQ(state()->brushWidth, 17u);
    EXPECT_EQ(text(panel, AltitudeSettings::BrushOutId), "8");
    // Closing pops the altitude state and writes the brush and the mode back into
    // altitudeToolSettings.
    frame.closeEditorDialogs();
    EXPECT_EQ(state(), nullptr);
    EXPECT_EQ(altitudeToolSettings.brush, 8);
    EXPECT_FALSE(altitudeToolSettings.relative);
}

TEST_F(AltitudePanel, reopens_where_it_was_with_the_changed_values)
{
    AltitudeSettings* panel = open();
    panel->rect.x = 300;
    panel->rect.y = 40;
    // These values are set with no notification, yet the reopened panel shows them.
    slider(panel, AltitudeSettings::MaxDiffId)->value = 35;
    slider(panel, AltitudeSettings::HeightId)->value = 140;
    // Choosing another tool closes the altitude panel.
    frame.selectTool(EditorTool::Ground);
    panel = open();
    EXPECT_EQ(panel->rect, (Rect{300, 40, 300, 200}));
    EXPECT_EQ(slider(panel, AltitudeSettings::MaxDiffId)->value, 35);
    EXPECT_EQ(text(panel, AltitudeSettings::HeightOutId), "140");
}

TEST_F(AltitudePanel, bulldoze_levels_by_max_diff_per_pass)
{
    AltitudeSettings* panel = open();
    plain(100);
    slider(panel, AltitudeSettings::MaxDiffId)->value = 5;
    panel->onNotify(slider(panel, AltitudeSettings::MaxDiffId), 0);
    // Going from a flat 100 toward 20 with max diff 5, one pass drops every cell to 95 except the
    // last corner, which drops to 90.
    panel->bulldoze(20);
    const int w = int(rig.session->mapStore.getWidth()), h = int(rig.session->mapStore.getHeight());
    ASSERT_GT(w, 2);
    int at95 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at95 += heightAt(x, y) == 95;
    EXPECT_EQ(at95, w * h - 1);
    EXPECT_EQ(heightAt(w - 1, h - 1), 90u);
    // Fifteen more passes make sixteen, the 80 / 5 needed. The corner starts 5 ahead and would
    // reach 15 unless levelling stopped at the target, so every cell ending at 20 shows that it
    // stops there.
    for (int i = 1; i < 16; ++i)
        panel->bulldoze(20);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(heightAt(x, y), 20u) << x << "," << y;
}

} // namespace
