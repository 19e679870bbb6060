// The buildings panel of the editor the start lines bring up: its chosen
// entry puts the building placer, or for a wall the wall placing state, on
// the editor's map view, and clicks on the map build through them.
#include "fixtures/StartedEditor.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/UndoStack.h"
#include "game/editor/tools/building/CBuildingPlacer.h"
#include "game/editor/tools/resource/ResourcePlacer.h"
#include "game/editor/tools/road/RoadPlaceSettings.h"
#include "game/editor/tools/road/IGRoadPlaceMapViewState.h"
#include "game/editor/tools/placer/BuildingPlacerServices.h"
#include "game/editor/tools/placer/IGBuildingPlacer.h"
#include "game/editor/tools/wall/IGWallPlaceMapViewState.h"
#include "game/map/MapStore.h"
#include "game/gfx/GfxMgr.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/DisplayProperties.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGFontButton.h"
#include "game/ui/IGListBox.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGImage.h"
#include "game/editor/EditorToolBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Grass = 3;

struct PanelOnMapView : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(editorEnvironment, nullptr);
        MapStore& map = session->mapStore;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                map.setTerrainAt({x, y}, Grass << 8 | 20u << 12);
        map.incrementChangeCount();
        ASSERT_NE(session->newPlayer(4, 100, "North", false, 1, 0, false), 0u);
        state->fillPlayerData();
        state->setActualPlayer(1);
        refreshEditorEnvironment(true);
        view = state->getMapView();
        ASSERT_NE(view, nullptr);
        float centre[2];
        cellToMapPixel(centre, 32, 32);
        view->setScrollPosition(centre);
        undoStack().clear();
    }
    // A screen point inside the cell's diamond, clear of the bars and the panel.
    Point<int> at(int x, int y)
    {
        float pixel[2];
        cellToMapPixel(pixel, float(x), float(y));
        float sx, sy;
        view->getPainter()->toScreen(pixel[0] + 0.5f, pixel[1] + 16.5f, sx, sy);
        const Point<int> p{int32_t(std::lround(sx)), int32_t(std::lround(sy))};
        EXPECT_TRUE(p.x > 360 && p.x < 1000 && p.y > 120 && p.y < 700) << x << "," << y << " at " << p.x << "," << p.y;
        return p;
    }
    void click(int x, int y)
    {
        IGPlayEnvironment* root = state->getRootView();
        root->postMove(at(x, y));
        root->postPress(platform::keys::MouseLeft);
        root->postRelease(platform::keys::MouseLeft);
    }
    // Picks the panel's entry as a click on the list does.
    void choose(PlacerBase* panel, const std::string& name)
    {
        panel->setListSelection(name);
        ASSERT_EQ(panel->typeEntries[size_t(panel->typeList->getSelection())].first, name);
        panel->onNotify(panel->typeList, 10);
    }
    // The live objects of player 4 linked into the cell, as type numbers.
    std::vector<uint32_t> ownTypesAt(int x, int y) const
    {
        std::vector<uint32_t> types;
        const MapStore& map = session->mapStore;
        for (uint32_t l = map.getCellValue({x, y}); l < MapStore::ListEnd; l = map.getLink(l).next) {
            const ObjectId id = map.getLink(l).objectId;
            const ObjectEntry* o = map.getObject(id);
            if (o && objectOwner(id) == 4 && (o->flags & ObjectFlags::OnMap) && !map.isDestroyed(id))
                types.push_back(o->typeId & 0xFFFF);
        }
        return types;
    }

    EIGMapView* view = nullptr;
};

TEST_F(PanelOnMapView, a_building_entry_places_through_the_placer_and_a_wall_entry_through_the_wall_state)
{
    selectEditorTool(EditorTool::Buildings);
    CBuildingPlacer* panel = editorEnvironment->buildingPanel;
    ASSERT_NE(panel, nullptr);
    std::string building, wall;
    for (const auto& [name, caption] : panel->typeEntries) {
        const RecordHandle p = session->findByNameIndex(name.c_str());
        if (wall.empty() && panel->isOfType(p, 1005))
            wall = name;
        else if (building.empty() && !panel->isOfType(p, 1005))
            building = name;
    }
    ASSERT_FALSE(building.empty());
    ASSERT_FALSE(wall.empty()) << "the sample parties build walls";

    // A building entry: the placer of that type for the panel's player is the map view's state.
    choose(panel, building);
    ASSERT_NE(currentBuildingPlacer, nullptr);
    EXPECT_EQ(view->getMapViewState(), currentBuildingPlacer);
    EXPECT_EQ(currentBuildingPlacer->player, 4);
    const uint16_t typeId =
        readField(session->getRecordData(session->findByNameIndex(building.c_str())), Fields::UnitProperties::TypeId);
    EXPECT_EQ(currentBuildingPlacer->properties, session->findUnitTypeRecord(typeId));
    click(30, 30);
    bool placed = false;
    for (int y = 28; y <= 32; ++y)
        for (int x = 28; x <= 32; ++x)
            for (uint32_t t : ownTypesAt(x, y))
                placed = placed || t == typeId;
    EXPECT_TRUE(placed) << building;
    EXPECT_EQ(getUndoStackSize(), 1);

    // A wall entry: the placer goes, the wall placing state of the panel's player comes.
    choose(panel, wall);
    EXPECT_EQ(currentBuildingPlacer, nullptr);
    auto* walls = dynamic_cast<IGWallPlaceMapViewState*>(view->getMapViewState());
    ASSERT_NE(walls, nullptr);
    click(26, 34);
    state->getRootView()->postMove(at(31, 34));
    click(31, 34);
    for (int x = 26; x <= 31; ++x)
        EXPECT_FALSE(ownTypesAt(x, 34).empty()) << "wall piece at " << x << ",34";
    EXPECT_TRUE(ownTypesAt(32, 34).empty());
    EXPECT_TRUE(ownTypesAt(28, 35).empty());
    EXPECT_EQ(view->getMapViewState(), walls) << "the run goes on from its end";

    // Another tool closes the panel and ends its wall state.
    selectEditorTool(EditorTool::Eraser);
    EXPECT_EQ(editorEnvironment->buildingPanel, nullptr);
    EXPECT_EQ(dynamic_cast<IGWallPlaceMapViewState*>(view->getMapViewState()), nullptr);
    EXPECT_EQ(currentBuildingPlacer, nullptr);
}

TEST_F(PanelOnMapView, the_status_bar_names_the_player_a_panel_places_for_after_the_player_changes)
{
    ASSERT_NE(session->newPlayer(5, 100, "South", false, 1, 0, false), 0u);
    state->fillPlayerData();
    state->setActualPlayer(1);
    refreshEditorEnvironment(true);
    const std::string first = editorPlayerName(state, 1), second = editorPlayerName(state, 2);
    ASSERT_NE(first, second);
    for (EditorToolId tool : {EditorTool::Buildings, EditorTool::Units}) {
        SCOPED_TRACE(int(tool));
        state->setActualPlayer(1);
        selectEditorTool(tool);
        EXPECT_NE(editorEnvironment->statusBar->caption.find(" " + first + ":"), std::string::npos)
            << editorEnvironment->statusBar->caption;
        state->setActualPlayer(2);
        refreshEditorEnvironment(true);
        EXPECT_NE(editorEnvironment->statusBar->caption.find(" " + second + ":"), std::string::npos)
            << editorEnvironment->statusBar->caption;
        selectEditorTool(EditorTool::Eraser);
    }
}

// The preview is one map object whose type the placer changes: a picture kept
// for it from the last frame must not outlive the type.
TEST_F(PanelOnMapView, the_preview_shows_the_newly_chosen_type_at_the_same_cell)
{
    selectEditorTool(EditorTool::Resources);
    ResourcePlacer* panel = editorEnvironment->resourcePanel;
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->typeEntries.size(), 2u);
    InGamePainter* painter = view->getPainter();
    const auto shownGroup = [&]() -> const GfxMgr::GfxGroup* {
        painter->drawObjectLayer();
        advanceCurrentFrame();
        const auto found = propertyCache.find(placingMarker.objectId);
        return found == propertyCache.end() ? nullptr : found->second.group;
    };
    const GfxMgr::GfxGroup* groups[2] = {};
    for (int entry : {0, 1, 0}) {
        SCOPED_TRACE(panel->typeEntries[size_t(entry)].first);
        panel->typeList->setSelection(entry);
        panel->onNotify(panel->typeList, 10);
        ASSERT_NE(currentBuildingPlacer, nullptr);
        state->getRootView()->postMove(at(30, 30));
        const ObjectEntry* marker = session->mapStore.getObject(placingMarker.objectId);
        ASSERT_NE(marker, nullptr);
        const GfxMgr::GfxGroup* expected = session->gfxMgr->getGroup(graphicsIdOfType(marker->typeId));
        ASSERT_NE(expected, nullptr);
        // Two frames: the first may still build the record, the second reuses it.
        shownGroup();
        EXPECT_EQ(shownGroup(), expected);
        groups[entry] = expected;
    }
    EXPECT_NE(groups[0], groups[1]) << "two entries of one picture show nothing";
}

} // namespace

namespace {

// The tool bar's flag names the people of the player being edited: the
// hundreds of the player's tribe.
TEST_F(PanelOnMapView, the_tool_bar_shows_the_flag_of_the_edited_players_people)
{
    ASSERT_NE(session->newPlayer(5, 200, "River", false, 1, 0, false), 0u);
    state->fillPlayerData();
    const struct {
        int32_t player;
        const char* flag;
    } cases[] = {{1, "MM_FG_Volk_00.tga"}, {2, "MM_FG_Volk_10.tga"}, {1, "MM_FG_Volk_00.tga"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        state->setActualPlayer(uint8_t(c.player));
        refreshEditorEnvironment(true);
        IGImage* flag = editorEnvironment->toolBar->playerFlag;
        ASSERT_NE(flag, nullptr);
        EXPECT_TRUE(flag->visible);
        IGImageResource* expected = loadImage(c.flag);
        ASSERT_NE(expected, nullptr);
        SurfaceDesc picture;
        ASSERT_TRUE(expected->getInfo(picture));
        ASSERT_GT(picture.width, 0) << "the sample data holds the picture";
        EXPECT_EQ(flag->image, expected);
    }
}

} // namespace

namespace {

// A right click on the map ends the road state and leaves the roads panel
// open: its buttons then start laying or removing again.
TEST_F(PanelOnMapView, the_road_panels_buttons_work_again_after_a_right_click_ended_the_road)
{
    selectEditorTool(EditorTool::Roads);
    RoadPlaceSettings* panel = editorEnvironment->roadPanel;
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState()), nullptr);
    IGPlayEnvironment* root = state->getRootView();
    root->postMove(at(30, 30));
    root->postPress(platform::keys::MouseRight);
    root->postRelease(platform::keys::MouseRight);
    ASSERT_EQ(dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState()), nullptr) << "the right click ends it";
    ASSERT_TRUE(view->stateStack.empty());

    session->mapStore.setRoadAt({30, 30}, 0);
    session->mapStore.setRoadAt({31, 30}, 0);
    IGViewBase* remove = panel->root->childFromID(RoadPlaceSettings::RemoveId);
    ASSERT_NE(remove, nullptr);
    // Laying: a click at each end of a run.
    panel->onNotify(panel->root->childFromID(RoadPlaceSettings::SetId), 2);
    auto* road = dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState());
    ASSERT_NE(road, nullptr);
    EXPECT_FALSE(road->removeMode);
    click(28, 30);
    root->postMove(at(32, 30));
    click(32, 30);
    EXPECT_NE(session->mapStore.getRoadAt({30, 30}), 0);
    EXPECT_NE(session->mapStore.getRoadAt({31, 30}), 0);
    // A second right click, then removing: one state again, and a click takes the road off its cell.
    root->postPress(platform::keys::MouseRight);
    root->postRelease(platform::keys::MouseRight);
    panel->onNotify(remove, 2);
    road = dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState());
    ASSERT_NE(road, nullptr);
    EXPECT_TRUE(road->removeMode);
    EXPECT_EQ(view->stateStack.size(), 1u);
    click(30, 30);
    EXPECT_EQ(session->mapStore.getRoadAt({30, 30}), 0);
    EXPECT_NE(session->mapStore.getRoadAt({31, 30}), 0);

    selectEditorTool(EditorTool::Eraser);
    EXPECT_EQ(editorEnvironment->roadPanel, nullptr);
    EXPECT_EQ(dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState()), nullptr);
}

} // namespace

namespace {

// The player list drops down over an open tool panel: its rows there are in
// front of the panel and take the click, as they do elsewhere. Once the list
// is gone the panel lies in front of the bar again, its top edge included.
TEST_F(PanelOnMapView, the_player_list_opens_in_front_of_an_open_tool_panel)
{
    for (uint8_t id = 5; id <= 10; ++id)
        ASSERT_NE(session->newPlayer(id, 100, "Player " + std::to_string(id), false, 1, 0, false), 0u);
    state->fillPlayerData();
    refreshEditorEnvironment(true);
    selectEditorTool(EditorTool::Roads);
    ASSERT_NE(editorEnvironment->roadPanel, nullptr);
    Rect panel;
    editorEnvironment->roadPanel->getAbsolutePosition(panel);
    IGComboBox* combo = editorEnvironment->toolBar->playerCombo;
    ASSERT_NE(combo, nullptr);
    IGPlayEnvironment* root = state->getRootView();
    // The panel's top edge, where the closed bar reaches over it.
    const Point<int> panelTop{panel.x + 50, panel.y + 2};
    ASSERT_LT(panelTop.y, editorEnvironment->toolBar->rect.y + editorEnvironment->toolBar->rect.height);
    IGViewBase* onPanelTop = root->childFromPoint(panelTop);
    ASSERT_NE(onPanelTop, editorEnvironment->toolBar);
    Rect button;
    combo->dropButton->getAbsolutePosition(button);
    root->postMove({button.x + button.width / 2, button.y + button.height / 2});
    root->postPress(platform::keys::MouseLeft);
    root->postRelease(platform::keys::MouseLeft);
    ASSERT_TRUE(combo->isOpen);
    Rect list;
    combo->listBox->getAbsolutePosition(list);
    // The first row whose middle lies on the panel.
    int32_t row = -1;
    Point<int> p{};
    for (int32_t k = 0; k < 7 && row < 0; ++k) {
        p = {list.x + 50, list.y + 13 * k + 6};
        if (rectContains(panel, p))
            row = k;
    }
    ASSERT_GE(row, 1) << "a row of the list lies on the panel";
    EXPECT_EQ(root->childFromPoint(p), combo->listBox);
    root->postMove(p);
    root->postPress(platform::keys::MouseLeft);
    root->postRelease(platform::keys::MouseLeft);
    EXPECT_EQ(state->actualPlayer, row + 1);
    EXPECT_FALSE(combo->isOpen);
    EXPECT_EQ(root->childFromPoint(panelTop), onPanelTop);
}

} // namespace
