// The building placer on the ground of the packed sample mission around the
// first player's palace: swamp, other buildings and free grass side by side.
// What the preview marks as blocked is exactly what a click refuses.
#include "BoxAnswerer.h"
#include "CellOnScreen.h"
#include "fixtures/SampleMissionEditor.h"

#include "fixtures/RecordingDriver.h"
#include "functional/fs/StringTable.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/core/LevelOfDetail.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/UndoStack.h"
#include "game/editor/tools/building/CBuildingPlacer.h"
#include "game/editor/tools/eraser/ObjectEraserTool.h"
#include "game/editor/tools/placer/BuildingPlacerServices.h"
#include "game/editor/tools/placer/IGBuildingPlacer.h"
#include "game/editor/tools/resource/ResourcePlacer.h"
#include "game/editor/tools/robber/RobberPlacer.h"
#include "game/editor/tools/unit/UnitPlacer.h"
#include "game/editor/tools/terrain/IGSetTerrainMapViewState.h"
#include "game/gfx/MapMgr.h"
#include "game/mapview/DayLight.h"
#include "game/mapview/InGamePainter.h"
#include "game/state/TerrainClasses.h"
#include "game/ui/IGListBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint16_t Hut = types::Hut, Palace = types::Palace, RobberFort = types::RobberFort;
constexpr uint8_t North = 4, Robbers = 12;

struct SamplePlacing : SampleMissionEditor {
    void SetUp() override
    {
        SampleMissionEditor::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const RecordHandle palace = session->getPlayersPalace(session->getPlayer(North));
        ASSERT_NE(palace, 0u);
        session->getUnitsPosition(palaceCell, palace);
        float pixel[2];
        cellToMapPixel(pixel, float(palaceCell.x), float(palaceCell.y));
        view->setScrollPosition(pixel);
        undoStack().clear();
    }

    Point<int> palaceCell{0, 0};
};

TEST_F(SamplePlacing, the_preview_marks_blocked_exactly_where_a_click_is_refused_and_a_free_click_places)
{
    struct Case {
        uint16_t type;
        uint8_t player;
    };
    for (Case c : {Case{Hut, North}, Case{Palace, North}, Case{RobberFort, Robbers}}) {
        SCOPED_TRACE(c.type);
        createNewBuildingPlacer(c.type, state, c.player, 0, 0);
        IGBuildingPlacer* placer = currentBuildingPlacer;
        ASSERT_NE(placer, nullptr);
        int free = 0, blocked = 0;
        Point<int> firstFree{-1, -1};
        for (int y = palaceCell.y - 12; y <= palaceCell.y + 12; ++y)
            for (int x = palaceCell.x - 12; x <= palaceCell.x + 12; ++x) {
                placer->onMove(screenOfCell(*view->getPainter(), x, y));
                ASSERT_TRUE(placer->cursorCell.x == x && placer->cursorCell.y == y) << x << "," << y;
                const bool shownBlocked = (view->getPainter()->paintFlags & PAINT_PLACING_BLOCKED) != 0;
                ASSERT_EQ(placer->canPlace(), !shownBlocked) << x << "," << y;
                (shownBlocked ? blocked : free) += 1;
                if (!shownBlocked && firstFree.x < 0)
                    firstFree = {x, y};
            }
        EXPECT_GT(blocked, 0) << "the sample's village and swamp block some cells";
        ASSERT_GT(free, 0) << "the sample's grass near the palace takes the building";

        const int before = getUndoStackSize();
        const Point<int> at = screenOfCell(*view->getPainter(), firstFree.x, firstFree.y);
        placer->onMove(at);
        EXPECT_TRUE(placer->onPress(at, platform::keys::MouseLeft));
        EXPECT_EQ(getUndoStackSize(), before + 1);
        // The refreshed panel may have made a new placer: it is moved there first.
        ASSERT_NE(currentBuildingPlacer, nullptr);
        currentBuildingPlacer->onMove(at);
        EXPECT_FALSE(currentBuildingPlacer->canPlace()) << "the cell is taken now";
        destroyCurrentBuildingPlacer();
    }
}

} // namespace

namespace {

// The ground brush on the sample's ground: a lake, then grass a few cells off.
// Only the grass brush's square (two cells each way) and the two rings the
// neighbour rule re-tiles around it change; the rest of the lake keeps its water.
TEST_F(SamplePlacing, grass_painted_beside_a_painted_lake_leaves_the_lakes_water)
{
    MapStore& map = session->mapStore;
    const MapMgr& mgr = *view->getPainter()->mapMgr;
    auto classAt = [&](Point<int> c) { return terrainClassOf(mgr, terrainType(map.getTerrainAt(c))); };
    // Lakes side by side, each with grass painted at another distance from it.
    for (int distance = 2; distance <= 7; ++distance) {
        SCOPED_TRACE(distance);
        const Point<int> lake{palaceCell.x - 30 + 12 * distance, palaceCell.y + 12};
        const Point<int> grass{lake.x, lake.y + distance};
        IGSetTerrainMapViewState brush(view, 0, 0, 4);
        brush.setTerrain(lake);
        std::vector<Point<int>> water;
        for (int y = lake.y - 6; y <= lake.y + 6; ++y)
            for (int x = lake.x - 6; x <= lake.x + 6; ++x)
                if (classAt({x, y}) == 0)
                    water.push_back({x, y});
        ASSERT_GT(water.size(), 9u);
        brush.setTerrainBrush(2, 0, 4);
        brush.setTerrain(grass);
        for (Point<int> c : water) {
            if (std::abs(c.x - grass.x) > 4 || std::abs(c.y - grass.y) > 4) {
                EXPECT_EQ(classAt(c), 0) << c.x << "," << c.y;
            }
        }
    }
}

} // namespace

namespace {

constexpr uint16_t King = types::King;

// The first cell near the palace where the placer of the type takes a click, clicked.
bool placeNearPalace(SamplePlacing& t, uint16_t type, uint8_t player)
{
    createNewBuildingPlacer(type, t.state, player, 0, 0);
    if (!currentBuildingPlacer)
        return false;
    const int before = getUndoStackSize();
    for (int y = t.palaceCell.y - 16; y <= t.palaceCell.y + 16; ++y)
        for (int x = t.palaceCell.x - 16; x <= t.palaceCell.x + 16; ++x) {
            const Point<int> at = screenOfCell(*t.view->getPainter(), x, y);
            currentBuildingPlacer->onMove(at);
            if (!currentBuildingPlacer->canPlace())
                continue;
            currentBuildingPlacer->onPress(at, platform::keys::MouseLeft);
            destroyCurrentBuildingPlacer();
            return getUndoStackSize() == before + 1;
        }
    destroyCurrentBuildingPlacer();
    return false;
}

// A mission is saved only when each of its players has a king and a palace;
// a player added in the editor gets both by placing them.
TEST_F(SamplePlacing, a_new_player_with_a_placed_palace_and_king_passes_the_save_check)
{
    ASSERT_EQ(state->documentKind, DOCUMENT_MISSION);
    auto check = [&](bool expected) {
        BoxAnswerer answerer({});
        EXPECT_EQ(state->isSavegameValid(), expected);
        return answerer.boxes;
    };
    EXPECT_EQ(check(true), std::vector<std::string>{}) << "the sample as it is shipped";

    constexpr uint8_t East = 6;
    const RecordHandle player = session->newPlayer(East, 100, "East", false, 1, 0, false);
    ASSERT_NE(player, 0u);
    state->fillPlayerData();
    std::string missing = loadTableString(47055);
    missing += "|";
    missing += loadTableString(41554);
    std::string closing = loadTableString(47055);
    closing += "|";
    closing += loadTableString(41675);
    EXPECT_EQ(check(false), (std::vector<std::string>{missing, closing})) << "neither";

    ASSERT_TRUE(placeNearPalace(*this, Palace, East));
    ASSERT_NE(session->getPlayersPalace(player), 0u);
    EXPECT_EQ(check(false), (std::vector<std::string>{missing, closing})) << "a palace without a king";

    ASSERT_TRUE(placeNearPalace(*this, King, East));
    ASSERT_NE(session->getPlayersKing(player), 0u);
    EXPECT_EQ(check(true), std::vector<std::string>{}) << "both";
}

} // namespace

namespace {

// The editor's own painter drawing through a recording driver: what a frame
// shows of the placing preview can be read from the primitives.
struct SamplePreviewFrames : SamplePlacing {
    void SetUp() override
    {
        SamplePlacing::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        environment = view->getPainter()->paintDevice;
        ASSERT_NE(environment, nullptr);
        before = environment->driver;
        environment->setDisplaySize(1024, 768);
        ASSERT_TRUE(environment->init(&driver));
        // The editor's view as it opens: without fog, at midday.
        setFogOfWarPlayer(0);
        savedTime = environment->frameTime;
        environment->frameTime = 450.0;
        savedLight = dayLight;
        dayLight = DayLightState{};
    }
    void TearDown() override
    {
        setFogOfWarPlayer(savedFog);
        dayLight = savedLight;
        if (environment)
            environment->frameTime = savedTime;
        if (environment)
            environment->init(before);
        SamplePlacing::TearDown();
    }
    // Draws a frame; the number of footprint cells it shows blocked over the objects.
    int redCellsOverObjects()
    {
        driver.primitives.clear();
        view->getPainter()->paint();
        int n = 0;
        for (const RecordingDriver::Primitive& p : driver.primitives)
            n += p.vertices.size() == 4 && p.vertices[0].colour == FOOTPRINT_BLOCKED_OVER_OBJECTS;
        return n;
    }

    RecordingDriver driver;
    InGamePainterEnvironment* environment = nullptr;
    Renderdriver* before = nullptr;
    const uint8_t savedFog = getFogOfWarPlayer();
    double savedTime = 0;
    DayLightState savedLight{};
};

// Cells of the sample's village: free grass, grass whose margin ring meets a
// neighbouring hut (drawn over the ring's ground), swamp and the huts
// themselves, and open grass south-west of the village, where the larger
// buildings clear the sample's trees and animals. The first cell is where a
// storehouse showed all green and the click placed nothing.
TEST_F(SamplePreviewFrames, a_click_places_exactly_where_the_preview_shows_no_blocked_cell)
{
    struct Case {
        uint16_t type;
        uint8_t player;
        bool someRefused, somePlaced;  // what the table's cells give
    };
    const Point<int> hut{40, 62};
    const Point<int> cells[] = {{42, 61}, {43, 62}, {44, 61}, {42, 64}, {45, 60}, {41, 59}, {46, 63}, {40, 62},
                                {38, 60}, {36, 64}, {44, 66}, {48, 62}, {34, 58}, {39, 66}, {47, 57}, {50, 66},
                                {36, 68}};
    float pixel[2];
    cellToMapPixel(pixel, float(hut.x), float(hut.y));
    view->setScrollPosition(pixel);
    // Persons and gates stand on any dry cell, resources on any but a hut's;
    // no mine site lies near the village.
    for (Case c : {Case{types::Storehouse, North, true, true}, Case{Hut, North, true, true},
                   Case{types::Market, North, true, true}, Case{RobberFort, Robbers, true, true},
                   Case{types::Settler, North, false, true}, Case{types::Oak, North, true, true},
                   Case{types::NorthSouthGate, North, false, true}, Case{types::IronMine, North, true, false}}) {
        createNewBuildingPlacer(c.type, state, c.player, 0, 0);
        ASSERT_NE(currentBuildingPlacer, nullptr) << c.type;
        int placed = 0, refused = 0;
        for (Point<int> cell : cells) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << cell.x << "," << cell.y);
            const Point<int> at = screenOfCell(*view->getPainter(), cell.x, cell.y);
            view->onMove(at);
            ASSERT_EQ(currentBuildingPlacer->cursorCell, cell);
            ASSERT_EQ((Point<int>{view->getPainter()->hiliteCell[0], view->getPainter()->hiliteCell[1]}), cell)
                << "the footprint is drawn where the click is tested";
            const int red = redCellsOverObjects();
            const bool ghostBlocked = (view->getPainter()->paintFlags & PAINT_PLACING_BLOCKED) != 0;
            const int undoBefore = getUndoStackSize();
            view->onPress(at, platform::keys::MouseLeft);
            const bool clickPlaced = getUndoStackSize() == undoBefore + 1;
            EXPECT_EQ(red > 0, !clickPlaced) << red << " cells shown blocked";
            EXPECT_EQ(ghostBlocked, !clickPlaced);
            if (c.type == types::Storehouse && cell == cells[0]) {
                EXPECT_FALSE(clickPlaced) << "the neighbouring hut's cells lie in the margin ring";
            }
            (clickPlaced ? placed : refused) += 1;
            if (clickPlaced) {
                undoLastAction();
                // The refreshed panel may have made a new placer.
                if (!currentBuildingPlacer)
                    createNewBuildingPlacer(c.type, state, c.player, 0, 0);
                ASSERT_NE(currentBuildingPlacer, nullptr);
                currentBuildingPlacer->forceUpdate = true;
            }
        }
        EXPECT_EQ(refused > 0, c.someRefused) << c.type;
        EXPECT_EQ(placed > 0, c.somePlaced) << c.type;
        destroyCurrentBuildingPlacer();
    }
}

} // namespace

namespace {

// Where the mouse leaves the cells that can hold the footprint, the preview
// stays on the last cell that could, and so does its tinted footprint: a
// click there is tested on that cell, not under the mouse.
TEST_F(SamplePreviewFrames, at_the_maps_edge_the_footprint_stays_with_the_preview_the_click_tests)
{
    float pixel[2];
    cellToMapPixel(pixel, 4.0f, 4.0f);
    view->setScrollPosition(pixel);
    createNewBuildingPlacer(types::Storehouse, state, North, 0, 0);
    ASSERT_NE(currentBuildingPlacer, nullptr);
    InGamePainter& painter = *view->getPainter();
    view->onMove(screenOfCell(painter, 4, 4));
    ASSERT_EQ(currentBuildingPlacer->cursorCell, (Point<int>{4, 4}));
    for (Point<int> outside : {Point<int>{1, 4}, Point<int>{4, 1}, Point<int>{0, 0}}) {
        SCOPED_TRACE(testing::Message() << outside.x << "," << outside.y);
        view->onMove(screenOfCell(painter, outside.x, outside.y));
        EXPECT_EQ(currentBuildingPlacer->cursorCell, (Point<int>{4, 4}));
        EXPECT_EQ((Point<int>{painter.hiliteCell[0], painter.hiliteCell[1]}), (Point<int>{4, 4}));
    }
}

} // namespace

namespace {

// Every object of a type on the sample's map, in the cells' order; the
// placer's preview is none of them.
std::vector<ObjectId> objectsOfType(const MapStore& map, uint16_t type)
{
    std::vector<ObjectId> found;
    for (int y = 0; y < int(map.getHeight()); ++y)
        for (int x = 0; x < int(map.getWidth()); ++x)
            for (uint32_t link = map.getCellValue({x, y}); link < MapStore::ListEnd; link = map.getLink(link).next) {
                const ObjectId id = map.getLink(link).objectId;
                const ObjectEntry* entry = map.getObject(id);
                if (entry && id != placingMarker.objectId && uint16_t(entry->typeId) == type && entry->x == x &&
                    entry->y == y)
                    found.push_back(id);
            }
    return found;
}

// A tree, a rock and a sheep of the sample, each where the type would fit
// once the object was gone: with it there the footprint is drawn blocked, the
// click places nothing and the map check afterwards removes nothing.
TEST_F(SamplePreviewFrames, nothing_is_placed_over_a_tree_a_rock_or_an_animal)
{
    struct Case {
        uint16_t type;
        uint8_t player;
    };
    MapStore& map = session->mapStore;
    InGamePainter& painter = *view->getPainter();
    for (uint16_t under : {uint16_t(types::Oak), uint16_t(types::Stone1), uint16_t(types::Sheep)}) {
        const std::vector<ObjectId> candidates = objectsOfType(map, under);
        ASSERT_FALSE(candidates.empty()) << "the sample holds objects of type " << under;
        for (Case c : {Case{Hut, North}, Case{Palace, North}, Case{uint16_t(types::Oak), ResourcePlayer},
                       Case{uint16_t(types::Stone1), ResourcePlayer}}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " over type " << under);
            createNewBuildingPlacer(c.type, state, c.player, 0, 0);
            ASSERT_NE(currentBuildingPlacer, nullptr);
            auto moveTo = [&](Point<int> cell) {
                float pixel[2];
                cellToMapPixel(pixel, float(cell.x), float(cell.y));
                view->setScrollPosition(pixel);
                currentBuildingPlacer->forceUpdate = true;
                const Point<int> at = screenOfCell(painter, cell.x, cell.y);
                view->onMove(at);
                EXPECT_EQ(currentBuildingPlacer->cursorCell, cell);
                return at;
            };
            // The first object whose cell takes the type while the object is off the map.
            ObjectId target = 0;
            Point<int> cell{0, 0};
            for (ObjectId id : candidates) {
                const ObjectEntry* entry = map.getObject(id);
                cell = {entry->x, entry->y};
                map.resetObject(id);
                moveTo(cell);
                const bool fits = currentBuildingPlacer->canPlace();
                map.setObject(id);
                if (fits) {
                    target = id;
                    break;
                }
            }
            ASSERT_NE(target, 0u) << "no object of the type stands where the placed type fits without it";

            const Point<int> at = moveTo(cell);
            EXPECT_TRUE(painter.paintFlags & PAINT_PLACING_BLOCKED);
            EXPECT_GT(redCellsOverObjects(), 0) << "the footprint over the object is drawn blocked";
            EXPECT_FALSE(currentBuildingPlacer->canPlace());
            const int undoBefore = getUndoStackSize();
            const uint32_t unitsBefore = session->database->getRecordCount(session->tables.Units);
            view->onPress(at, platform::keys::MouseLeft);
            EXPECT_EQ(getUndoStackSize(), undoBefore) << "the click places nothing";
            EXPECT_EQ(session->database->getRecordCount(session->tables.Units), unitsBefore);
            EXPECT_EQ(objectsOfType(map, under), candidates);

            testing::internal::CaptureStderr();
            executeCommand("check-map()");
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(log.find("CheckMap"), std::string::npos) << log;
            const ObjectEntry* kept = map.getObject(target);
            ASSERT_NE(kept, nullptr);
            EXPECT_FALSE(kept->flags & ObjectFlags::Destroyed);
            EXPECT_EQ(objectsOfType(map, under), candidates);
            // A placement the test could not stop is taken back for the next case.
            while (getUndoStackSize() > undoBefore)
                undoLastAction();
            destroyCurrentBuildingPlacer();
        }
    }
}

// No object but the ghost within two cells: free ground, whatever the data
// says of the cells that trees and animals hold.
bool bareGround(const MapStore& map, Point<int> cell)
{
    for (int y = cell.y - 2; y <= cell.y + 2; ++y)
        for (int x = cell.x - 2; x <= cell.x + 2; ++x)
            for (uint32_t l = map.getCellValue({x, y}); l < MapStore::ListEnd; l = map.getLink(l).next)
                if (map.getLink(l).objectId != placingMarker.objectId)
                    return false;
    return true;
}

// The first bare cell near the palace whose footprint the armed placer shows
// free while the mouse is over it, with the mouse left there; x < 0 when none.
Point<int> hoverFreeCell(SamplePlacing& t)
{
    for (int y = t.palaceCell.y - 16; y <= t.palaceCell.y + 16; ++y)
        for (int x = t.palaceCell.x - 16; x <= t.palaceCell.x + 16; ++x) {
            if (!bareGround(t.session->mapStore, {x, y}))
                continue;
            t.view->onMove(screenOfCell(*t.view->getPainter(), x, y));
            if (currentBuildingPlacer && currentBuildingPlacer->canPlace())
                return {x, y};
        }
    return {-1, -1};
}

uint16_t typeIdOfEntry(GameSession& session, const PlacerBase& panel, int32_t row)
{
    const RecordHandle properties = session.findByNameIndex(panel.typeEntries.at(size_t(row)).first.c_str());
    return properties ? readField(session.getRecordData(properties), Fields::UnitProperties::TypeId) : 0;
}

// The type the ghost on the map shows; 0 without one.
uint16_t ghostType(GameSession& session)
{
    const ObjectEntry* ghost = session.mapStore.getObject(placingMarker.objectId);
    return ghost ? uint16_t(ghost->typeId) : 0;
}

// A panel opens with a row highlighted: that row is the armed one, so a first
// click on free ground places it without a click on the list.
TEST_F(SamplePlacing, a_panel_places_its_highlighted_row_without_a_click_on_the_list)
{
    ASSERT_NE(editorEnvironment, nullptr);
    const struct {
        const char* kind;
        EditorToolId tool;
        std::function<PlacerBase*()> panel;
    } panels[] = {
        {"buildings", EditorTool::Buildings, [] { return editorEnvironment->buildingPanel; }},
        {"units", EditorTool::Units, [] { return editorEnvironment->unitPanel; }},
        {"resources", EditorTool::Resources, [] { return editorEnvironment->resourcePanel; }},
        {"robbers", EditorTool::Robbers, [] { return editorEnvironment->robberPanel; }},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.kind);
        selectEditorTool(p.tool);
        PlacerBase* panel = p.panel();
        ASSERT_NE(panel, nullptr);
        const int32_t row = panel->typeList->getSelection();
        ASSERT_EQ(row, 0) << "the first row is highlighted";
        const uint16_t type = typeIdOfEntry(*session, *panel, row);
        ASSERT_NE(type, 0) << panel->typeEntries[0].first;
        ASSERT_NE(currentBuildingPlacer, nullptr) << panel->typeEntries[0].first << " is highlighted, not armed";
        const Point<int> cell = hoverFreeCell(*this);
        ASSERT_GE(cell.x, 0) << "no free ground near the palace";
        EXPECT_EQ(ghostType(*session), type) << "the ghost shows another type than the highlighted one";
        const int before = getUndoStackSize();
        view->onPress(screenOfCell(*view->getPainter(), cell.x, cell.y), platform::keys::MouseLeft);
        EXPECT_EQ(getUndoStackSize(), before + 1);
        EXPECT_EQ(undoStack().top().typeId, type);
    }
    selectEditorTool(EditorTool::Eraser);
}

// Without a palace the buildings panel opens on the palace. Placed, it
// leaves the list and the row that moves up into the highlight is the armed
// one: two clicks on the map, none on the list, place a palace and a hut.
TEST_F(SamplePlacing, the_row_that_follows_a_placed_palace_into_the_highlight_is_armed)
{
    UndoAction erase;
    erase.x = palaceCell.x;
    erase.y = palaceCell.y;
    erase.areaWidth = erase.areaHeight = 1;
    erase.eraseMode = ERASE_BUILDINGS;
    ASSERT_TRUE(ObjectEraserTool(false).apply(erase));
    ASSERT_EQ(session->getPlayersPalace(session->getPlayer(North)), 0u);
    selectEditorTool(EditorTool::Buildings);
    PlacerBase* panel = editorEnvironment->buildingPanel;
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->placingPlayer, North);
    ASSERT_GE(panel->typeEntries.size(), 2u);
    ASSERT_EQ(typeIdOfEntry(*session, *panel, 0), Palace);
    ASSERT_EQ(typeIdOfEntry(*session, *panel, 1), Hut);
    const size_t listed = panel->typeEntries.size();
    for (uint16_t type : {Palace, Hut}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(panel->typeList->getSelection(), 0);
        ASSERT_EQ(typeIdOfEntry(*session, *panel, 0), type);
        ASSERT_NE(currentBuildingPlacer, nullptr) << "the highlighted row is not armed";
        const Point<int> cell = hoverFreeCell(*this);
        ASSERT_GE(cell.x, 0);
        EXPECT_EQ(ghostType(*session), type);
        const int before = getUndoStackSize();
        view->onPress(screenOfCell(*view->getPainter(), cell.x, cell.y), platform::keys::MouseLeft);
        EXPECT_EQ(getUndoStackSize(), before + 1);
        EXPECT_EQ(undoStack().top().typeId, type);
    }
    EXPECT_NE(session->getPlayersPalace(session->getPlayer(North)), 0u);
    EXPECT_EQ(panel->typeEntries.size(), listed - 1);
    selectEditorTool(EditorTool::Eraser);
}

// The undo of a placement takes away what the placement made and leaves what
// stood on the cell before: a settler placed onto a hut goes, the hut stays.
TEST_F(SamplePlacing, undoing_a_placement_onto_an_object_leaves_that_object)
{
    MapStore& map = session->mapStore;
    // A destroyed object leaves the map on the next frame.
    auto standing = [&](ObjectId id) {
        const ObjectEntry* object = map.getObject(id);
        return object && !(object->flags & ObjectFlags::Destroyed);
    };
    auto onCell = [&](uint16_t type, Point<int> cell) {
        for (ObjectId id : objectsOfType(map, type))
            if (standing(id) && map.getObject(id)->x == cell.x && map.getObject(id)->y == cell.y)
                return id;
        return ObjectId(0);
    };
    selectEditorTool(EditorTool::Buildings);
    ASSERT_NE(currentBuildingPlacer, nullptr);
    const Point<int> cell = hoverFreeCell(*this);
    ASSERT_GE(cell.x, 0) << "no free ground near the palace";
    view->onPress(screenOfCell(*view->getPainter(), cell.x, cell.y), platform::keys::MouseLeft);
    const ObjectId hut = onCell(Hut, cell);
    ASSERT_NE(hut, 0u) << "no hut placed";

    selectEditorTool(EditorTool::Units);
    ASSERT_NE(currentBuildingPlacer, nullptr);
    view->onMove(screenOfCell(*view->getPainter(), cell.x, cell.y));
    ASSERT_TRUE(currentBuildingPlacer->canPlace()) << "a settler may stand on the hut's cell";
    const int before = getUndoStackSize();
    view->onPress(screenOfCell(*view->getPainter(), cell.x, cell.y), platform::keys::MouseLeft);
    ASSERT_EQ(getUndoStackSize(), before + 1);
    ASSERT_NE(onCell(uint16_t(types::Settler), cell), 0u) << "no settler placed";
    selectEditorTool(EditorTool::Eraser);

    undoLastAction();
    EXPECT_EQ(onCell(uint16_t(types::Settler), cell), 0u) << "the settler stayed";
    EXPECT_TRUE(standing(hut)) << "the settler's undo took the hut along";
    undoLastAction();
    EXPECT_FALSE(standing(hut)) << "the hut's own undo left it";
}

} // namespace
