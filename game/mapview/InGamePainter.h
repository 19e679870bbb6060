// Draws the map view: the lit, fogged terrain with its transitions, water and
// roads, then the map objects in draw order with their icons, through the one
// drawing context. The map view owns one painter and sets its view.
#pragma once

#include "functional/render/Rect.h"
#include "functional/render/Vertex.h"
#include "game/gfx/GfxMgr.h"
#include "game/map/MapStore.h"

#include <array>
#include <cstdint>
#include <set>
#include <vector>

class GameSession;
class InGamePainterEnvironment;
class MapMgr;
class RenderSurface;
struct SurfaceDesc;

// The per-cell terrain description the terrain layer draws from.
struct TerrainTileInfo {
    uint32_t terrain = 0;        // low 20 bits of the terrain word; 0 off the map
    uint8_t classMask[16] = {};  // per class, the neighbours of that class
    uint8_t ownClass = 0;
    uint8_t topClass = 0;
    uint8_t cellX = 0;
    uint8_t cellY = 0;
    uint32_t feature = 0;
    uint32_t stamp = 0;          // the map's change count when made
};

constexpr uint32_t PAINT_SELECTING = 0x1;
constexpr uint32_t PAINT_PLACING_BLOCKED = 0x4;
constexpr uint32_t PAINT_FOOTPRINT_MARGIN = 0x20;
constexpr uint16_t IMAGE_KIND_TERRAIN = 0x0101;
constexpr uint16_t IMAGE_KIND_SPRITE = 0x0102;
constexpr uint16_t IMAGE_KIND_FOOTPRINT = 0x0109;
// Blocked footprint cells once more over the objects: a neighbour's picture
// may hide their tinted ground, and a click there is refused all the same.
constexpr uint32_t FOOTPRINT_BLOCKED_OVER_OBJECTS = 0xA0FF4040;
constexpr int32_t TILE_INFO_CACHE_SIZE = 4096;
// A layer slower than this logs itself.
constexpr int32_t LAYER_WARNING_MS = 200;

// The water picture the water effect renders into, and its frame state: the
// in-game state asks for a new water frame when the water's pace says one is due.
extern uint16_t waterPixels[128 * 128];
extern uint32_t waterGeneration;
extern bool waterFramePending;

// The water moves this many steps a second, the in-game views' animation
// pace, however fast frames are drawn: between its steps a frame with nothing
// else changed is the one already shown, and each step costs a whole frame.
constexpr int32_t WATER_STEPS_PER_SECOND = 10;
// Asks for a new water frame when `now` (seconds) lies in another step of the
// water's pace than the last request did.
void requestWaterFrame(double now);

class InGamePainter {
public:
    InGamePainter();

    void setViewport(const Rect& r);
    void setScale(float sx, float sy);
    void setZoom(float z);
    void setPaintDevice(InGamePainterEnvironment* device) { paintDevice = device; }
    void setSession(GameSession* session);
    void hilite(int32_t x, int32_t y);
    void setPlacingObject(const uint32_t rows[32]);
    void setPlacingMode(int32_t width, int32_t height);
    void updateTransform();

    void paint();
    void drawMapLayer();
    void drawObjectLayer();
    void drawObject(ObjectId objectId, ObjectEntry* object, GfxMgr::GfxGroup* group, Point<int> cell,
                    GameSession* session, int32_t pass);
    void clearView();
    // Adds the objects under selectionRect: every object whose image box a
    // drag rectangle touches, or for a click (width or height below 4) only
    // the frontmost object with an opaque pixel under the point.
    void getSelectedObjects(std::set<ObjectId>& out);
    // The selection rectangle, fading out over six frames once selecting ends.
    void drawSelectionFrame();
    void drawFrameRate();
    // The blocked cells of the placing footprint that the map layer met, drawn
    // translucent red over the object layer.
    void drawBlockedFootprint();

    TerrainTileInfo& getTileInfo(int32_t x, int32_t y);
    void drawTerrainTile(const TerrainTileInfo& info, TexturedVertex quad[4], Point<int> cell);
    // Water only where `waterShown`: unseen, its picture would step the water for nothing.
    void drawTerrainOverlay(const TerrainTileInfo& info, TexturedVertex quad[4], Point<int> cell, bool waterShown);

    // Map pixels to screen pixels and back, with the six-float transforms.
    void toScreen(float x, float y, float& sx, float& sy) const;
    void toMap(float x, float y, float& mx, float& my) const;

    MapMgr* mapMgr = nullptr;
    GfxMgr* gfxMgr = nullptr;
    GameSession* gameSession = nullptr;
    MapStore* mapStore = nullptr;
    Rect viewport{};
    float camera[2] = {0, 0};
    int32_t selectionRect[4] = {0, 0, 0, 0};
    uint32_t paintFlags = 0;
    int32_t selectionFade = 0;
    InGamePainterEnvironment* paintDevice = nullptr;
    PlayerEffect currentEffect{};
    TerrainTileInfo tileInfoCache[TILE_INFO_CACHE_SIZE];
    float mapToScreen[6] = {};
    float screenToMap[6] = {};
    float viewScale[2] = {1.0f, 1.0f};
    float viewCentre[2] = {0, 0};
    float zoom = 0.5f;
    uint32_t placingMask[32] = {};
    int32_t hiliteCell[2] = {0, 0};
    int32_t placingSize[2] = {1, 1};
    int32_t overlayTileCount = 0;
    int32_t baseTileCount = 0;

    // Wall-clock source of the layers' timing; tests replace it.
    double (*wallClock)() = nullptr;
    // Primitives the last frame handed to the driver, for the benchmark.
    uint32_t quadsSubmitted = 0;
    // Draws the terrain overlays cell by cell as they come, each with its
    // state: the reference the grouped overlay pass must match.
    bool overlaysInCellOrder = false;

private:
    // The overlay pass's render-state presets.
    enum class OverlayState : uint8_t { Object, Blend, Water };
    struct OverlayDraw {
        OverlayState state;
        int32_t cell;
        RenderSurface* texture;
        TexturedVertex quad[4];
    };
    // Tints a footprint cell's quad; true when the placing mask marks the cell blocked.
    bool tintFootprint(TexturedVertex quad[4], Point<int> cell) const;
    bool inViewport(const TexturedVertex quad[4]) const;
    double now() const;
    RenderSurface* overlayTexture(uint64_t key, const SurfaceDesc& image);
    void submitOverlay(OverlayState state, const TexturedVertex quad[4], RenderSurface* texture);
    void drawOverlays();

    std::vector<OverlayDraw> overlayDraws_;
    std::vector<std::array<TexturedVertex, 4>> blockedFootprint_;
    int32_t overlayCell_ = 0;
    // Inside the map layer's overlay pass; elsewhere an overlay draws at once.
    bool collectingOverlays_ = false;
};

// Tests one image pass of one object against the rectangle (x, y, w, h in map
// pixels); pass 0 walks the object's passes as the object layer draws them.
void checkObject(std::set<ObjectId>& out, GameSession* session, ObjectId objectId, int32_t pass,
                 const int32_t rect[4], double time);

// Whether the fog-of-war player ("set-fow") has explored the cell; every cell
// on the map counts when that is no player 4 to 11, none off the map.
bool isCellExplored(const MapStore& mapStore, int32_t x, int32_t y);

// The frame-rate text of the painter, "59.94 / 60.00" for 59.947 and 60.
void formatFrameRate(char out[100], double average, double current);
