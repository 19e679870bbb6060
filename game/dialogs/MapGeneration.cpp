/*
 * Fills the map's terrain words with tiles. pickOneCellTile and anyTileMap choose a random 1 x 1
 * tile of a type by drawing crtRand modulo the type's tile count until a 1 x 1 tile comes up,
 * after checking that one exists. doEmptyMap writes such tiles of one class to every row.
 * EIGMap::generateMap picks the size and then runs either doEmptyMap or doPlasmaMap. doPlasmaMap
 * runs the map store's generator, analyses the terrain, retiles with anyTileMap, validates and
 * adds resources. Progress goes to the editor's bar, with presentFrameNow forcing a frame between
 * long steps.
 */
#include "game/dialogs/MapGeneration.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/random/CRandom.h"
#include "functional/render/Renderdriver.h"
#include "game/core/CommandMap.h"
#include "game/core/ConsoleFlags.h"
#include "game/dialogs/EIGMap.h"
#include "game/editor/EditorEnvironment.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"
#include "game/state/TerrainClasses.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGSlider.h"
#include "game/ui/IGViewEnvironment.h"

#include <array>
#include <vector>

namespace {

// Type and tile sit in the low 12 bits; doEmptyMap replaces all 20 low bits, so the rest of them
// are cleared along with each new tile.
constexpr uint32_t LowTwentyBits = 0x000FFFFF;

bool isOneCell(const MapMgr& mgr, uint32_t type, uint32_t tile)
{
    uint32_t w = 0, h = 0;
    mgr.getTileSize(&w, &h, type, tile);
    return w <= 1 && h <= 1;
}

// Checked before drawing, so that a type without such a tile never loops.
bool hasOneCellTile(const MapMgr& mgr, uint32_t type, uint32_t count)
{
    for (uint32_t tile = 0; tile < count; ++tile)
        if (isOneCell(mgr, type, tile))
            return true;
    return false;
}

// False when the type has no 1 x 1 plain tile; the tile is 0 then.
bool pickOneCellTile(const MapMgr* mgr, uint32_t type, uint32_t& value)
{
    // This is the result of every false return: type 3 gives 0x300, tile 0, and a type past the
    // manager's range gives 0.
    value = type < uint32_t(MapMgr::TerrainTypeCount) ? type << 8 : 0;
    if (!mgr)
        return false;
    const uint32_t count = tileCountOf(*mgr, type);
    if (count == 0 || !hasOneCellTile(*mgr, type, count))
        return false;
    uint32_t tile = 0;
    // The loop ends because a 1 x 1 tile was found above. With count 4 and only tiles 1 and 3 of
    // size 1 x 1, draws of 0 or 2 are thrown away and drawn again.
    do
        tile = uint32_t(crtRand()) % count;
    while (!isOneCell(*mgr, type, tile));
    value = type << 8 | tile;
    return true;
}

// Moves the editor's progress bar to the step and shows it at once.
void lightStep(int step)
{
    setEditorProgress(step);
    presentFrameNow();
}

} // namespace

// Logs at every call for a type without a 1 x 1 tile, while anyTileMap logs each such type only
// once per map.
uint32_t any1x1TileFromType(MapStore& map, uint32_t type)
{
    TraceScope scope("any1x1TileFromType");
    uint32_t value = 0;
    if (!pickOneCellTile(map.getMapMgr(), type, value))
        logPrintf("3000 .mapgen: Terrain type %u has no 1x1 tile, tile 0 taken.\n", type);
    return value;
}

void anyTileMap(MapStore& map)
{
    TraceScope scope("anyTileMap");
    // The tile sizes of each type asked once instead of at every draw; the
    // draws, and so the random sequence, stay those of pickOneCellTile.
    struct OneCellTiles {
        std::vector<bool> oneCell;
        bool any = false;
        bool reported = false;
    };
    std::array<OneCellTiles, MapMgr::TerrainTypeCount> types;
    // Without a manager, each type keeps zero tiles and no 1 x 1 tile, so every cell gets tile 0.
    if (const MapMgr* mgr = map.getMapMgr())
        for (uint32_t type = 0; type < types.size(); ++type) {
            OneCellTiles& t = types[type];
            t.oneCell.resize(tileCountOf(*mgr, type));
            for (uint32_t tile = 0; tile < t.oneCell.size(); ++tile) {
                t.oneCell[tile] = isOneCell(*mgr, type, tile);
                t.any = t.any || t.oneCell[tile];
            }
        }
    const uint32_t width = map.getWidth();
    const uint32_t height = map.getHeight();
    uint32_t* terrain = map.getTerrainWords();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t& word = terrain[MapStore::cellIndex({int(x), int(y)})];
            const uint32_t type = terrainType(word);
            OneCellTiles& t = types[type];
            // Tile 0 stays when the type has no 1 x 1 tile.
            uint32_t value = type << 8;
            if (t.any) {
                const uint32_t count = uint32_t(t.oneCell.size());
                uint32_t tile = 0;
                do
                    tile = uint32_t(crtRand()) % count;
                while (!t.oneCell[tile]);
                value |= tile;
            } else if (!t.reported) {
                t.reported = true;
                logPrintf("3000 .mapgen: Terrain type %u has no 1x1 tile, tile 0 taken.\n", type);
            }
            // Only the low 12 bits change: type 3 with tile 5 gives 0x305, and a word 0xABCD1234
            // becomes 0xABCD1305.
            word = (word & ~0xFFFu) | (value & 0xFFFu);
        }
}

void doEmptyMap(uint8_t terrainClass, int32_t density)
{
    TraceScope scope("doEmptyMap");
    GameSession* session = currentGameSession();
    if (!session)
        return;
    MapStore& map = session->mapStore;
    const MapMgr* mgr = session->mapMgr;
    setEditorProgressVisible(true);
    // This is -1 without a manager or without a type of the class; the map is then left untouched
    // and the bar hidden again.
    const int32_t first = mgr ? firstTypeOfClass(*mgr, terrainClass, MapMgr::TerrainTypeCount) : -1;
    if (first < 0) {
        logPrintf("3000 .mapgen: No terrain type of class %u, the map is left as it is.\n", terrainClass);
        setEditorProgressVisible(false);
        return;
    }
    // runLength consecutive types from first form the class, and variant below picks one of them,
    // 1 to runLength.
    const int32_t runLength = classRunLength(*mgr, first);
    const uint32_t h = map.getHeight();
    double progress = 0.0;
    // The bar moves by 12 minus the density share over all rows. With density 100, 100 * 57 /
    // 10000 is 0; with 96 rows the step is then 0.125, so the bar, the change count and a frame
    // move every eighth row. int64 keeps the product from overflowing, and zero rows give step 0.
    const double step = h ? double(12 - int32_t(int64_t(density) * 57 / 10000)) / double(h) : 0.0;
    bool reported = false;
    for (uint32_t y = 0; y < h; ++y) {
        progress += step;
        // Acts only when the integer part changes, so frames stay rare.
        if (int32_t(progress) != int32_t(progress - step)) {
            setEditorProgress(int32_t(progress));
            map.incrementChangeCount();
            presentFrameNow();
        }
        for (uint32_t x = 0; x < h; ++x) {
            const int32_t variant = crtRand() % runLength + 1;
            int32_t value = EIGMapView::any1x1Tile(terrainClass, variant, mgr);
            // A negative result means that variant has no 1 x 1 tile: type first + variant - 1
            // with tile 0 is written instead, and only the first such cell is logged.
            if (value < 0) {
                value = (first + variant - 1) << 8;
                if (!reported)
                    logPrintf("3000 .mapgen: Terrain type %d has no 1x1 tile, tile 0 taken.\n",
                              first + variant - 1);
                reported = true;
            }
            const Point<int> cell{int(x), int(y)};
            // Bits above the low 20 are kept.
            map.setTerrainAt(cell, (map.getTerrainAt(cell) & ~LowTwentyBits) | (uint32_t(value) & LowTwentyBits));
        }
    }
    // Passes on the progress reached, or 0 for a map without rows.
    EIGMap::generateNewRes(unsigned(density), h ? unsigned(int32_t(progress)) : 0u);
}

void EIGMap::generateMap()
{
    TraceScope scope("EIGMap::generateMap");
    if (!gameSession)
        return;
    MapStore& map = gameSession->mapStore;
    // The size list may be absent from the description; line is then -1.
    auto* list = dynamic_cast<IGListBox*>(dialogRoot ? dialogRoot->childFromID(MapSizeId) : nullptr);
    const int32_t line = list ? list->getSelection() : -1;
    // Without a selected line the map keeps its size.
    const int32_t size = line >= 0 && line < int32_t(mapSizes.size()) ? mapSizes[size_t(line)]
                                                                      : int32_t(map.getWidth());
    // Kept for doPlasmaMap's final progress step.
    chosenSize = size;
    map.setSize(uint32_t(size), uint32_t(size));
    const int32_t density = sliderValue(ResourcesId);
    // With the land-sea slider at 100 the class is 0. Otherwise the first nonzero slider in the
    // order grass, desert, swamp decides, and with all of them at zero class 0 is used.
    if (!mixedTerrain) {
        uint8_t terrainClass = 0;
        if (sliderValue(LandSeaId) == 100)
            terrainClass = 0;
        else if (sliderValue(GrassId) != 0)
            terrainClass = 2;
        else if (sliderValue(DesertId) != 0)
            terrainClass = 1;
        else if (sliderValue(SwampId) != 0)
            terrainClass = 3;
        doEmptyMap(terrainClass, density);
    } else {
        doPlasmaMap(density);
    }
    // Runs after either builder, before the editor environment is refreshed.
    executeCommand("check-map()");
    refreshEditorEnvironment(true);
}

void EIGMap::doPlasmaMap(int32_t density)
{
    TraceScope scope("EIGMap::doPlasmaMap");
    if (!gameSession)
        return;
    MapStore& map = gameSession->mapStore;
    const int32_t landsea = sliderValue(LandSeaId);
    // Land is kept in 1 to 98 so the division below never divides by zero. Grass 60, desert 30 and
    // swamp 0 give 20 + 10 + 0 = 30. Land-sea 50 then gives land 50 and water 30 * 50 / 50 = 30;
    // land-sea 100 gives land 1 and water 2970.
    int32_t land = 100 - landsea;
    if (land > 98)
        land = 98;
    if (land <= 0)
        land = 1;
    const int32_t grass = sliderValue(GrassId) / 3;
    const int32_t desert = sliderValue(DesertId) / 3;
    const int32_t swamp = sliderValue(SwampId) / 3;
    const int32_t water = (desert + grass + swamp) * (100 - land) / land;

    setEditorProgressVisible(true);
    presentFrameNow();
    // Fifty draws are spread over the bump previews, at most MaxStamps of them; without previews
    // every count stays 0. A uint8_t holds 50.
    std::array<uint8_t, MaxStamps> counts{};
    const int32_t stamps = std::min<int32_t>(int32_t(bumpPreviews.size()), MaxStamps);
    if (stamps > 0)
        for (int i = 0; i < 50; ++i)
            ++counts[size_t(crtRand() % stamps)];
    lightStep(1);
    map.generateMap(0, water, desert, grass, swamp, counts.data());
    lightStep(6);
    // The terrain is analysed before the retiling and validated after it.
    gameSession->analyzeTerrain(true);
    lightStep(7);
    anyTileMap(map);
    map.validateMap(gameSession->mapMgr);
    lightStep(8);
    EditInGameState* state = currentEditState();
    // Only an editor state with a map view gets the slider's maximum gradient and a new water
    // plane.
    if (EIGMapView* view = state ? state->getMapView() : nullptr) {
        view->maxGradient = uint8_t(sliderValue(MaxGradId));
        view->makeWaterPlane();
    }
    // The last step grows with the size: 288 gives 11 + 8 = 19, and 144 gives 1584 / 288 = 5, plus
    // 8, so 13.
    const int32_t reached = 11 * chosenSize / 288 + 8;
    lightStep(reached);
    generateNewRes(unsigned(density), unsigned(reached));
    // Validation runs only with the auto-validate flag set.
    if (flagAutoValidate)
        executeCommand("validate-map ()\n");
    setEditorProgressVisible(false);
}

void presentFrameNow()
{
    InGamePainterEnvironment* painter = thePainterEnvironment;
    if (!painter)
        return;
    // Two repaints are posted when there is a current environment; the driver swaps even without
    // one.
    if (currentEnvironment) {
        currentEnvironment->postRepaint();
        currentEnvironment->postRepaint();
    }
    Renderdriver* driver = painter->driver;
    if (!driver)
        return;
    // The cursor is shown again before the swap only when it is meant to be visible and has a
    // surface.
    if (driver->cursorShown && driver->cursorSurface)
        driver->showCursor(true);
    driver->performSwap();
}
