/*
 * Draws the terrain in two passes over a diamond grid of cells that covers the viewport: first the
 * base tile of each cell, then transitions, water and roads for the cells that need them. Lit,
 * height-shifted corner positions are computed once per grid point and shared by the neighbouring
 * cells' quads. Per-cell terrain descriptions are cached in 64 by 64 direct-mapped slots keyed by
 * the cell and the map's change count. Overlays are collected with their cell index and replayed
 * grouped by render state in drawOverlays, with an early flush whenever a texture still in use
 * would be reloaded. Footprint tinting marks the placing cells, and blocked ones are kept for
 * drawBlockedFootprint.
 */
#include "game/mapview/InGamePainter.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/DataCache.h"
#include "game/core/ConsoleFlags.h"
#include "game/core/LevelOfDetail.h"
#include "game/gfx/MapMgr.h"
#include "game/mapview/DayLight.h"
#include "game/mapview/DisplayProperties.h"
#include "game/session/GameSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Vertex slots of a cell's quad as drawMapLayer builds it: the top corner from the row above, the
// right and left corners from the cell's row, and the bottom corner from the row below.
constexpr int32_t QUAD_TOP = 0;
constexpr int32_t QUAD_RIGHT = 1;
constexpr int32_t QUAD_LEFT = 2;
constexpr int32_t QUAD_BOTTOM = 3;

// Keeps the low 20 bits of the terrain word; cells off the map read as 0, which is class 0.
uint32_t terrainAt(const MapStore& map, int32_t x, int32_t y)
{
    return map.isInside(Point<int>{x, y}) ? map.getTerrainAt(Point<int>{x, y}) & 0xFFFFF : 0;
}

// The class is in bits 8 to 11: terrain 0x345 is class 3.
uint32_t classOf(uint32_t terrain)
{
    return (terrain >> 8) & 15;
}

// Scales each channel by k / 256. Red and blue are multiplied together because their masks cannot
// spill into each other while k < 256; with k = 200, a channel of 0x80 becomes 0x64. Alpha is
// always forced to opaque.
uint32_t lightColour(uint32_t light, uint32_t k)
{
    const uint32_t rb = ((light & 0x00FF00FF) * k) & 0xFF00FF00;
    const uint32_t g = ((light & 0x0000FF00) * k) & 0x00FF0000;
    return ((rb + g) >> 8) | 0xFF000000;
}

ImageKey terrainKey(uint32_t value)
{
    return makeImageKey(IMAGE_KIND_TERRAIN, value);
}

} // namespace

bool isCellExplored(const MapStore& map, int32_t x, int32_t y)
{
    // Cells off the map count as unexplored.
    if (!map.isInside(Point<int>{x, y}))
        return false;
    const uint8_t player = getFogOfWarPlayer();
    // Any fog player outside 4 to 11 sees every cell on the map.
    if (player < 4 || player > 11)
        return true;
    // Player N reads bit N - 4 of the explored byte; for example player 6 reads bit 2.
    return (map.getExplored(Point<int>{x, y}) >> (player - 4)) & 1;
}

TerrainTileInfo& InGamePainter::getTileInfo(int32_t x, int32_t y)
{
    // The slot comes from the low 6 bits of y and x, so cell (70, 5) uses slot 5 * 64 + 6 = 326. A
    // hit needs the same low byte of x and y and the same nonzero stamp, so while the change count
    // is 0 the info is rebuilt on every call.
    TerrainTileInfo& slot = tileInfoCache[((y & 63) << 6) | (x & 63)];
    const uint32_t stamp = uint32_t(mapStore->getChangeCount());
    if (slot.cellX == uint8_t(x) && slot.cellY == uint8_t(y) && slot.stamp == stamp && slot.stamp != 0)
        return slot;
    TerrainTileInfo info;
    info.terrain = terrainAt(*mapStore, x, y);
    info.ownClass = info.topClass = uint8_t(classOf(info.terrain));
    // Neighbour bits 0 to 3 are the edge neighbours above, left, below and right; bits 4 to 7 are
    // the corners between them, each lying between edge n - 4 and edge n - 3, and corner 7 between
    // edge 3 and edge 0.
    static constexpr int32_t neighbours[8][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    uint32_t neighbourClass[8];
    for (int n = 0; n < 8; ++n)
        neighbourClass[n] = classOf(terrainAt(*mapStore, x + neighbours[n][0], y + neighbours[n][1]));
    // Only classes above the cell's own are recorded; topClass ends as the highest class among the
    // neighbours, or stays at the cell's own class.
    for (uint32_t i = info.ownClass + 1u; i < 16; ++i) {
        uint8_t mask = 0;
        for (int n = 0; n < 8; ++n)
            if (neighbourClass[n] == i)
                mask |= uint8_t(1 << n);
        info.classMask[i] = mask;
        if (mask)
            info.topClass = uint8_t(i);
    }
    // A corner is dropped when either edge next to it is set, because the edge transition already
    // covers it. For example, mask 0x13 (edges 0 and 1 plus corner 4) becomes 0x03.
    for (uint32_t i = info.ownClass + 1u; i <= info.topClass; ++i) {
        const uint32_t m = info.classMask[i];
        const uint32_t e = m & 0x0F;
        info.classMask[i] = uint8_t((m & 0xF0 & ~(e << 4) & ~(e << 3) & ~(e << 7)) | e);
    }
    // The feature word is read from the cell's 16 by 16 segment block, indexed by the low 4 bits
    // of x and y.
    if (mapStore->isInside(Point<int>{x, y})) {
        const FeatureBlock& block = loadSegment(*mapStore, x, y);
        info.feature = block.words[(y & 15) * 16 + (x & 15)];
    }
    // A class 0 cell with no higher neighbours is raised to top class 1, so the overlay pass
    // reaches the water step for it.
    if (info.ownClass <= 1 && info.topClass == 0)
        info.topClass = 1;
    info.cellX = uint8_t(x);
    info.cellY = uint8_t(y);
    info.stamp = stamp;
    slot = info;
    return slot;
}

namespace {

// The footprint cell's column and row in the placing mask; false outside the footprint.
bool footprintSpot(const int32_t hilite[2], const int32_t size[2], bool margin, Point<int> cell, int32_t& dx,
                   int32_t& dy)
{
    // Without a margin the footprint covers w by h cells ending at the hilite cell, and dx, dy
    // count back from it. With hilite (10, 10) and size 2, cells 9 and 10 are covered, and (9, 10)
    // gives dx = 1, dy = 0. A margin adds one cell on each side and shifts dx and dy by one.
    const int32_t hx = hilite[0];
    const int32_t hy = hilite[1];
    const int32_t w = size[0];
    const int32_t h = size[1];
    if (margin) {
        if (!(hx - w <= cell.x && cell.x <= hx + 1 && hy - h <= cell.y && cell.y <= hy + 1))
            return false;
        dx = hx - cell.x + 1;
        dy = hy - cell.y + 1;
    } else {
        if (!(hx - w < cell.x && cell.x <= hx && hy - h < cell.y && cell.y <= hy))
            return false;
        dx = hx - cell.x;
        dy = hy - cell.y;
    }
    return true;
}

} // namespace

bool InGamePainter::tintFootprint(TexturedVertex quad[4], Point<int> cell) const
{
    int32_t dx = 0, dy = 0;
    if (!flagShowActive ||
        !footprintSpot(hiliteCell, placingSize, paintFlags & PAINT_FOOTPRINT_MARGIN, cell, dx, dy))
        return false;
    // Columns or rows beyond the 32-bit mask never count as blocked.
    const bool blocked = dy < 32 && dx < 32 && ((placingMask[dy] >> dx) & 1);
    const uint32_t tint = blocked ? 0xFFFF8080 : 0xFF80FF80;
    // Vertices whose colour is black, the unexplored corners, keep their colour, so the tint does
    // not show through fog.
    for (int i = 0; i < 4; ++i)
        if (quad[i].colour & 0xFFFFFF)
            quad[i].colour = tint;
    return blocked;
}

void InGamePainter::drawBlockedFootprint()
{
    // Without a device, the collected cells stay in the list until the next map layer clears it.
    if (blockedFootprint_.empty() || !paintDevice)
        return;
    // White, so that the vertex colour alone shows; a whole texture slot, so that every coordinate hits it.
    static const std::vector<uint16_t> white(size_t(TEXTURE_TILE_SIZE) * TEXTURE_TILE_SIZE, 0xFFFF);
    // The texture's pixels are always the same white, so loading it under one key each frame
    // serves every blocked cell.
    const SurfaceDesc picture =
        makeArgb4444Desc(TEXTURE_TILE_SIZE, TEXTURE_TILE_SIZE, const_cast<uint16_t*>(white.data()));
    RenderSurface* texture = paintDevice->loadImage(makeImageKey(IMAGE_KIND_FOOTPRINT, 0), picture);
    if (texture) {
        paintDevice->useBlendState();
        for (std::array<TexturedVertex, 4>& quad : blockedFootprint_) {
            for (TexturedVertex& v : quad)
                v.colour = (v.colour & 0xFFFFFF) ? FOOTPRINT_BLOCKED_OVER_OBJECTS : 0;
            paintDevice->drawPrimitive(VERTEX_FORMAT_TEXTURED, quad.data(), 4, texture);
            ++quadsSubmitted;
        }
    }
    // The list is cleared even when the texture could not be loaded, so old cells are not drawn in
    // the next frame.
    blockedFootprint_.clear();
}

// Any part of the cell's box within the map view's area on screen.
bool InGamePainter::inViewport(const TexturedVertex quad[4]) const
{
    // The screen bounding box of the four corners, tested for overlap with the viewport.
    float left = quad[0].x, right = left, top = quad[0].y, bottom = top;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, quad[i].x), right = std::max(right, quad[i].x);
        top = std::min(top, quad[i].y), bottom = std::max(bottom, quad[i].y);
    }
    return right > float(viewport.x) && left < float(viewport.x + viewport.width) && bottom > float(viewport.y) &&
           top < float(viewport.y + viewport.height);
}

void InGamePainter::drawTerrainTile(const TerrainTileInfo& info, TexturedVertex quad[4], Point<int> cell)
{
    ++baseTileCount;
    // A blocked cell's quad is saved here with its tinted colours, so it can be drawn again over
    // the objects.
    if (tintFootprint(quad, cell))
        blockedFootprint_.push_back({quad[0], quad[1], quad[2], quad[3]});
    // At detail level 2 and above the key keeps the class and the low byte, for example 0x345;
    // below that only the class, 0x300, so all tiles of a class share one texture.
    const uint32_t mask = getLevelOfDetail() >= 2 ? 0xFFF : 0xF00;
    const ImageKey key = terrainKey(info.terrain & mask);
    RenderSurface* texture = paintDevice->findTexture(key);
    // A texture missing from the device is loaded through the map manager; without a manager or an
    // image, the cell gets no base tile.
    if (!texture) {
        SurfaceDesc image;
        if (!mapMgr)
            return;
        mapMgr->loadTileImage(&image, info.ownClass, info.terrain & 0xFF, 0);
        if (!image.pixels)
            return;
        texture = paintDevice->loadImage(key, image);
    }
    // The terrain state is set before every base tile.
    paintDevice->useTerrainState();
    paintDevice->drawPrimitive(VERTEX_FORMAT_TEXTURED, quad, 4, texture);
    ++quadsSubmitted;
}

void InGamePainter::drawTerrainOverlay(const TerrainTileInfo& info, TexturedVertex quad[4], Point<int> cell,
                                       bool waterShown)
{
    // The colours are remembered after tinting, so every overlay of the cell starts from the
    // tinted colours.
    tintFootprint(quad, cell);
    uint32_t remembered[4];
    for (int i = 0; i < 4; ++i)
        remembered[i] = quad[i].colour;
    auto restore = [&] {
        for (int i = 0; i < 4; ++i)
            quad[i].colour = remembered[i];
    };
    const uint32_t x = uint32_t(cell.x);
    const uint32_t y = uint32_t(cell.y);
    // A per-cell hash used as the variant seed: cell (3, 5) gives 3 ^ 5 ^ 1 ^ 2 = 5.
    const uint32_t s = (x ^ y ^ (x >> 1) ^ (y >> 1)) & 0xFFFF;
    const int32_t lod = getLevelOfDetail();
    for (uint32_t i = info.ownClass; i <= info.topClass; ++i) {
        if (i != info.ownClass) {
            const uint32_t m = info.classMask[i];
            const uint32_t edges = m & 0x0F;
            const uint32_t corners = m >> 4;
            // Below detail level 2 every transition uses variant 0.
            const uint32_t seed = lod < 2 ? 0 : i == 2 ? waterGeneration / 4 : s;
            // Quad positions of the diamond's top, right, bottom and left.
            static constexpr int32_t order[4] = {QUAD_TOP, QUAD_RIGHT, QUAD_BOTTOM, QUAD_LEFT};
            // First tries the class's transition image for this pattern, where edge masks give
            // index 1 to 15 and corner masks give 16 plus the corners. Failing that, it draws the
            // class's base image in the blend state, opaque only at opaqueBits and transparent
            // elsewhere, so the tile fades across the cell.
            auto transition = [&](uint32_t index, uint32_t opaqueBits) {
                const uint32_t variants =
                    mapMgr && mapMgr->terrainTypes[i].present() ? mapMgr->terrainTypes[i].classCount[index & 31] : 0;
                SurfaceDesc image;
                if (variants > 0) {
                    // The seed picks a variant from the count the terrain type lists for this
                    // pattern.
                    const uint32_t variant = seed % variants;
                    mapMgr->loadTileImage(&image, i, variant, index);
                    if (image.pixels) {
                        restore();
                        RenderSurface* texture =
                            overlayTexture(terrainKey((variant << 20) + (index << 12) + (i << 8)), image);
                        submitOverlay(OverlayState::Object, quad, texture);
                        return;
                    }
                }
                if (mapMgr)
                    mapMgr->loadTileImage(&image, i, 0, 0);
                if (!image.pixels)
                    return;
                // Alpha is cleared on all four corners and then set on the opaque ones; the vertex
                // RGB keeps the remembered light.
                for (int v = 0; v < 4; ++v)
                    quad[v].colour = remembered[v] & 0x00FFFFFF;
                for (int v = 0; v < 4; ++v)
                    if (opaqueBits & (1u << v))
                        quad[v].colour |= 0xFF000000;
                RenderSurface* texture = overlayTexture(terrainKey(i << 8), image);
                submitOverlay(OverlayState::Blend, quad, texture);
            };
            if (edges) {
                uint32_t opaque = 0;
                // Each edge makes its two end corners opaque, order[j] and order[j - 1]: edge 0
                // makes the top and left corners opaque.
                for (int j = 0; j < 4; ++j)
                    if (edges & (1u << j))
                        opaque |= 1u << order[j] | 1u << order[(j + 3) % 4];
                transition(edges, opaque);
            }
            if (corners) {
                // Each corner maps to one vertex slot: corners 4 and 5 go to slots 0 and 1, corner
                // 6 to slot 3 and corner 7 to slot 2.
                const uint32_t bits = (corners & 3) | ((corners & 4) << 1) | ((corners & 8) >> 1);
                transition(16 + corners, bits);
            }
        }
        // Water is drawn at the class 1 step, so it also appears on class 0 cells, whose top class
        // was raised to 1. It is counted only when the top corner is lit.
        if (i == 1 && waterShown) {
            if (remembered[0] & 0xFFFFFF)
                ++overlayTileCount;
            restore();
            // The water picture is mapped by cell position and wraps at 128: cell (0, 0) starts at
            // (0, 0) and cell (1, 0) at (96, 32).
            const int32_t u = ((64 * (int32_t(y) - int32_t(x)) + 16384) >> 1) & 127;
            const int32_t v = (32 * int32_t(x + y)) & 127;
            const float uv[4][2] = {{float(u), float(v)}, {float(u + 32), float(v + 32)},
                                    {float(u - 32), float(v + 32)}, {float(u), float(v + 64)}};
            TexturedVertex water[4];
            for (int k = 0; k < 4; ++k) {
                water[k] = quad[k];
                water[k].u = uv[k][0] / 128.0f;
                water[k].v = uv[k][1] / 128.0f;
            }
            SurfaceDesc picture = makeArgb4444Desc(128, 128, waterPixels);
            RenderSurface* texture = overlayTexture(makeImageKey(IMAGE_KIND_WATER, 0), picture);
            submitOverlay(OverlayState::Water, water, texture);
        }
    }
    // A road feature has RoadFeatureTag in its high 16 bits; its low 16 bits choose the tile. The
    // image name is built from the low 12 bits of tile + 1, so tile 0x1F loads "2010.020.00".
    if ((info.feature >> 16) == RoadFeatureTag && mapMgr) {
        const uint32_t t = mapMgr->getFeatureTile(info.feature & 0xFFFF, 0);
        char name[16];
        std::snprintf(name, sizeof(name), "2010.%03x.00", (t + 1) & 0xFFF);
        ImageDataCacheNode* node = mapMgr->dataCache ? mapMgr->dataCache->loadImage(name) : nullptr;
        if (node && node->surface.pixels) {
            stampDataCacheNode(node);
            restore();
            RenderSurface* texture = overlayTexture(terrainKey(0xE0000000u + t), node->surface);
            submitOverlay(OverlayState::Object, quad, texture);
        }
    }
    // The cell index advances even when the cell submitted nothing, so drawOverlays can tell cells
    // apart.
    ++overlayCell_;
}

// A texture the collected overlays still draw from gets new pixels on a
// miss that takes over its cache slot, or on a new water picture: what was
// collected is drawn first.
RenderSurface* InGamePainter::overlayTexture(uint64_t key, const SurfaceDesc& image)
{
    // Any other key that misses will take the slot at nextSlot. If a collected draw still uses
    // that slot, it is drawn first, before loadImage replaces the pixels.
    bool renews = key == makeImageKey(IMAGE_KIND_WATER, 0) && waterFramePending;
    if (!renews && !paintDevice->findTexture(key) && !paintDevice->textures.empty()) {
        const RenderSurface* claimed = paintDevice->textures[paintDevice->nextSlot % paintDevice->textures.size()];
        renews = std::any_of(overlayDraws_.begin(), overlayDraws_.end(),
                             [&](const OverlayDraw& draw) { return draw.texture == claimed; });
    }
    if (renews)
        drawOverlays();
    return paintDevice->loadImage(key, image);
}

void InGamePainter::submitOverlay(OverlayState state, const TexturedVertex quad[4], RenderSurface* texture)
{
    // Overlays are counted when submitted, not when drawOverlays draws them.
    ++quadsSubmitted;
    OverlayDraw draw{state, overlayCell_, texture, {quad[0], quad[1], quad[2], quad[3]}};
    overlayDraws_.push_back(draw);
    // In the reference mode, or outside the map layer's collection, each overlay is drawn at once.
    if (overlaysInCellOrder || !collectingOverlays_)
        drawOverlays();
}

// The overlays of different cells cover different pixels: the diamonds share
// their edges exactly, and the rasteriser gives an edge's pixels to one side
// only. So any order that keeps each cell's own order draws the same
// picture. The states take turns object, blend, water; each draw goes to the
// first turn of its state not before its cell's previous draw, and the turns
// are drawn one after another, so a frame changes state a few times instead
// of at nearly every cell.
void InGamePainter::drawOverlays()
{
    if (overlayDraws_.empty())
        return;
    constexpr int32_t states = 3;
    std::vector<std::pair<int32_t, uint32_t>> order;
    order.reserve(overlayDraws_.size());
    // Each cell's draws get turns that rise in order. The state cycle is object 0, blend 1, water
    // 2, and each draw takes the next turn of its state. A cell submitting blend, object, water
    // gets turns 1, 3 and 5.
    int32_t cell = -1, turn = -1;
    for (size_t k = 0; k < overlayDraws_.size(); ++k) {
        const OverlayDraw& draw = overlayDraws_[k];
        if (draw.cell != cell)
            cell = draw.cell, turn = -1;
        const int32_t s = int32_t(draw.state);
        // The formula steps forward to the first later turn whose number mod 3 equals the state;
        // for turn 1 and state 0 it gives 1 + 2 = 3.
        if (turn < 0 || turn % states != s)
            turn = turn < 0 ? s : turn + (s - turn % states + states) % states;
        order.emplace_back(turn, uint32_t(k));
    }
    // The sort is stable, so draws with the same turn keep their submission order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int32_t current = -1;
    for (const auto& [t, k] : order) {
        OverlayDraw& draw = overlayDraws_[k];
        // The render state is switched only when it changes between consecutive draws.
        if (int32_t(draw.state) != current) {
            current = int32_t(draw.state);
            switch (draw.state) {
            case OverlayState::Object: paintDevice->useObjectState(); break;
            case OverlayState::Blend: paintDevice->useBlendState(); break;
            case OverlayState::Water: paintDevice->useWaterState(); break;
            }
        }
        paintDevice->drawPrimitive(VERTEX_FORMAT_TEXTURED, draw.quad, 4, draw.texture);
    }
    overlayDraws_.clear();
}

void InGamePainter::drawMapLayer()
{
    TraceScope scope("InGamePainter::drawMapLayer");
    const double start = now();
    // The tile counters and the blocked list are reset before any early return, so a skipped map
    // layer reports zero and leaves no footprint.
    overlayTileCount = 0;
    baseTileCount = 0;
    blockedFootprint_.clear();
    // b is 0 at zoom 1 and 0.25 at zoom 0.5, and reaches 0.9 at about zoom 0.082. From there, on
    // an accelerated device with the cloud flag set, the terrain is not drawn at all.
    const float b = std::clamp(-std::log2(zoom) / 4.0f, 0.0f, 1.0f);
    if (b >= 0.9f && paintDevice->accelerated && flagCloudLayer)
        return;
    // Only accelerated devices draw terrain; otherwise only the timing check below runs.
    if (paintDevice->accelerated && gameSession) {
        if (paintDevice->driver)
            paintDevice->driver->setFilterHint(true);
        float x1, y1, x2, y2, x3, y3;
        toMap(float(viewport.x), float(viewport.y), x1, y1);
        toMap(float(viewport.x), float(viewport.y + viewport.height), x2, y2);
        toMap(float(viewport.x + viewport.width), float(viewport.y), x3, y3);
        // This inverts mx = 64(y - x) + 16384, my = 32(x + y): (2my - mx) / 128 + 128 gives x, and
        // (2my + mx) / 128 - 128 gives y. The first grid point is the cell under the top-left
        // corner, moved up two rows, and rows and columns come from the other corners with five
        // spare points.
        const int32_t x0 = int32_t((2 * y1 - x1) / 128 + 128);
        const int32_t y0 = int32_t((2 * y1 + x1) / 128 - 128) - 2;
        const int32_t rows = int32_t(5 + 2 * std::fabs((2 * y2 + x2) / 128 - 128 - float(y0)));
        const int32_t columns = int32_t(std::fabs((2 * y3 - x3) / 128 + 128 - float(x0)) + 5);
        // The map store is taken from the session again, so it follows the current session.
        mapStore = &gameSession->mapStore;
        const size_t count = size_t(rows) * size_t(columns);
        std::vector<float> positions(count * 2);
        std::vector<uint32_t> colours(count);
        const uint32_t light = dayLight.colour;
        // Light falls from a fixed direction: d is the left height minus the right height. Flat
        // ground (d = 0) gives 200 + 55 * 16 * 0.707 / 16, about 238; the range is 145 to 255, and
        // unexplored points get 0, which is black.
        const double sin45 = std::sin(M_PI / 4);
        const double cos45 = std::cos(M_PI / 4);
        auto height = [&](int32_t x, int32_t y) { return int32_t(cellHeight(*mapStore, x, y)); };
        int32_t rowX = x0, rowY = y0;
        for (int32_t r = 0; r < rows; ++r) {
            int32_t x = rowX, y = rowY;
            for (int32_t k = 0; k < columns; ++k, --x, ++y) {
                const int32_t hR = height(x + 1, y);
                const int32_t hC = height(x, y);
                const int32_t hL = height(x - 1, y);
                const double d = hL - hR;
                const uint32_t brightness =
                    uint32_t(200 + 55 * (16 * cos45 + d * sin45) / std::sqrt(d * d + 256));
                const uint32_t k8 = isCellExplored(*mapStore, x, y) ? brightness : 0;
                const size_t at = size_t(r) * size_t(columns) + size_t(k);
                colours[at] = lightColour(light, k8);
                // The grid point's map pixel, offset by half a pixel and raised by a quarter of
                // its height; cell (0, 0) lands at (16384.5, 0.5).
                const float mx = float(64 * (y - x)) + 16384.5f;
                const float my = float(32 * (x + y)) + 0.5f - float(hC >> 2);
                toScreen(mx, my, positions[at * 2], positions[at * 2 + 1]);
            }
            // Rows alternately step y and x, so each row lies half a cell further down the diamond
            // grid than the one before.
            if (r % 2)
                ++rowY;
            else
                ++rowX;
        }
        auto vertex = [&](int32_t r, int32_t k, float u, float v) {
            const size_t at = size_t(r) * size_t(columns) + size_t(k);
            return TexturedVertex{positions[at * 2], positions[at * 2 + 1], 0, 1.0f, colours[at], u, v};
        };
        // Cells are taken from rows 1 to rows - 2, so each quad has the grid rows above and below
        // it. On odd rows the top and bottom corners come from column k - 1.
        auto pass = [&](bool overlay, bool& water) {
            int32_t cellRowX = x0, cellRowY = y0;
            for (int32_t r = 1; r <= rows - 2; ++r) {
                const int32_t p = r % 2;
                int32_t x = cellRowX, y = cellRowY;
                for (int32_t k = 1; k <= columns - 1; ++k, --x, ++y) {
                    TexturedVertex quad[4] = {vertex(r - 1, k - p, 0, 0), vertex(r, k, 1, 0),
                                              vertex(r, k - 1, 0, 1), vertex(r + 1, k - p, 1, 1)};
                    const TerrainTileInfo& info = getTileInfo(x, y);
                    // A cell is wet when its own class is 0 or 1 and its top class reaches 1; in
                    // the overlay pass it gets water only if its quad is also on screen.
                    const bool wet = info.ownClass <= 1 && info.topClass >= 1;
                    // The overlay pass skips cells that have no higher-class neighbours, no water
                    // class and no feature.
                    if (!overlay) {
                        drawTerrainTile(info, quad, Point<int>{x, y});
                        water = water || (wet && inViewport(quad));
                    } else if (info.ownClass != info.topClass || info.ownClass <= 1 || info.feature != 0) {
                        drawTerrainOverlay(info, quad, Point<int>{x, y}, wet && inViewport(quad));
                    }
                }
                if (r % 2)
                    ++cellRowY;
                else
                    ++cellRowX;
            }
        };
        bool water = false;
        // The base pass also finds out whether any wet cell is on screen.
        pass(false, water);
        // The water picture goes to its texture before any draw of this frame uses it.
        if (water) {
            // The water picture is uploaded once, before the overlay pass draws from it.
            SurfaceDesc picture = makeArgb4444Desc(128, 128, waterPixels);
            paintDevice->loadImage(makeImageKey(IMAGE_KIND_WATER, 0), picture);
        }
        // The overlay collection starts empty, with cell index 0, for each frame.
        overlayDraws_.clear();
        overlayCell_ = 0;
        collectingOverlays_ = true;
        pass(true, water);
        collectingOverlays_ = false;
        // Draws whatever was collected and not flushed early.
        drawOverlays();
    }
    const int32_t ms = int32_t((now() - start) * 1000);
    if (ms > LAYER_WARNING_MS)
        logPrintf("3000 .painter: Warning: drawMapLayer exceeded 200 ms (%d ms).\n", ms);
}
