/*
 * Checks the ground-painting panel that the editor frame opens for the Ground tool: its
 * first-opening state, how choosing a list line sets the terrain class and index on the map view's
 * terrain brush and on the preview picture, and which choices survive closing. Like the altitude
 * fixture, it wires the editor's globals to its own frame and rig, then resets the selection, the
 * brush size and the panel's place afterwards.
 */
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/terrain/EIGTerrain.h"
#include "game/editor/tools/terrain/IGSetTerrainMapViewState.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGSlider.h"

#include "fixtures/PackedSampleData.h"
#include "game/mapview/MapViewRig.h"

#include <gtest/gtest.h>

using namespace mapview;

namespace {

struct GroundPanel : testing::Test {
    GroundPanel()
    {
        editorScreenRect = Rect{0, 0, 800, 600};
        editorEnvironment = &frame;
        frame.gameSession = rig.session.get();
    }
    // The selection, the brush size and the panel rect are globals that the next opening reads.
    // They go back to their start values: no line, brush 4, {0, 0, 200, 420}.
    ~GroundPanel() override
    {
        frame.closeEditorDialogs();
        editorEnvironment = nullptr;
        terrainTypeSelection = -1;
        setEditorTerrainBrushSize(nullptr, 4);
        terrainPanelRect = Rect{0, 0, 200, 420};
        editorScreenRect = Rect{};
    }
    EIGTerrain* open()
    {
        frame.selectTool(EditorTool::Ground);
        return frame.terrainPanel;
    }
    IGSetTerrainMapViewState* brush()
    {
        return dynamic_cast<IGSetTerrainMapViewState*>(rig.view->getMapViewState());
    }
    // The list, the brush-size slider and its caption are found by fixed child ids of the panel's
    // layout.
    IGListBox* list(EIGTerrain* panel) { return dynamic_cast<IGListBox*>(panel->root->childFromID(211)); }
    IGSlider* slider(EIGTerrain* panel) { return dynamic_cast<IGSlider*>(panel->root->childFromID(221)); }
    std::string out(EIGTerrain* panel) { return dynamic_cast<IGCaptionView*>(panel->root->childFromID(222))->caption; }

    PackedSampleData data;
    MapViewRig rig;
    EditorEnvironment frame;
};

TEST_F(GroundPanel, first_opening_paints_class_0_with_brush_4)
{
    EIGTerrain* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rect, (Rect{0, 0, 200, 420}));
    EXPECT_EQ(list(panel)->getSelection(), -1);
    EXPECT_EQ(slider(panel)->value, 4);
    EXPECT_EQ(out(panel), "4");
    // This compares pointers, so it holds only if loading the same name twice yields the same
    // image object.
    EXPECT_EQ(panel->preview->image, static_cast<IGImageResourceBase*>(loadImage("terrain0000.tga")));
    ASSERT_NE(brush(), nullptr);
    EXPECT_EQ(brush()->terrainClass, 0);
    EXPECT_EQ(brush()->terrainTile, 0);
    EXPECT_EQ(brush()->brushSize, 4u);
}

TEST_F(GroundPanel, lines_give_class_and_run_index_to_the_brush_and_the_preview)
{
    EIGTerrain* panel = open();
    const int32_t n = panel->items->getItemCount();
    // The rig's terrain classes in table order are 0, 0, 1: a class line opens each run.
    const std::vector<std::string> expected = {"0. - Water", "0.1 - water", "0.2 - water", "1. - Desert",
                                               "1.1 - sand"};
    ASSERT_EQ(n, int32_t(expected.size()));
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(panel->items->getItemText(i), expected[size_t(i)]);
    for (int32_t i = 0; i < n; ++i) {
        const std::string text = panel->items->getItemText(i);
        list(panel)->setSelection(i);
        // With code 10 the panel takes up the list's current selection; code 14 below does not.
        panel->onNotify(list(panel), 10);
        const uint32_t action = panel->generateAction();
        // The line's own prefix names its class and index: "c. - " or "c.n - ".
        const uint32_t cls = uint32_t(text[0] - '0');
        // A class line has a space at index 2 and means index 0. Otherwise stoi reads the run
        // number, so "0.2 - water" gives 2.
        const uint32_t index = text[2] == ' ' ? 0 : uint32_t(std::stoi(text.substr(2)));
        // For "1.1 - sand" the action is 1 << 8 | 1 = 257 and the preview is terrain0101.tga.
        EXPECT_EQ(action, cls << 8 | index) << text;
        EXPECT_EQ(brush()->terrainClass, int32_t(cls)) << text;
        EXPECT_EQ(brush()->terrainTile, int32_t(index)) << text;
        char name[32];
        std::snprintf(name, sizeof name, "terrain%02u%02u.tga", cls, index);
        EXPECT_EQ(panel->preview->image, loadImage(name)) << text;
        EXPECT_EQ(terrainTypeSelection, i);
    }
    // Hovering changes nothing.
    list(panel)->setSelection(0);
    panel->onNotify(list(panel), 14);
    // The last chosen line, n - 1 = 4, is still the selection.
    EXPECT_EQ(terrainTypeSelection, n - 1);
}

TEST_F(GroundPanel, brush_size_and_place_survive_closing)
{
    EIGTerrain* panel = open();
    list(panel)->setSelection(1);
    panel->onNotify(list(panel), 10);
    slider(panel)->value = 8;
    // As in the altitude panel, the slider notification carries the value scaled by 65536.
    panel->onNotify(slider(panel), 8 * 65536);
    EXPECT_EQ(out(panel), "8");
    EXPECT_EQ(brush()->brushSize, 8u);
    panel->rect.x = 500;
    panel->rect.y = 60;
    // Another tool closes the panel and clears the frame's pointer to it.
    frame.selectTool(EditorTool::Roads);
    EXPECT_EQ(frame.terrainPanel, nullptr);
    panel = open();
    EXPECT_EQ(panel->rect, (Rect{500, 60, 200, 420}));
    EXPECT_EQ(list(panel)->getSelection(), 1);
    EXPECT_EQ(slider(panel)->value, 8);
    EXPECT_EQ(brush()->brushSize, 8u);
}

} // namespace
