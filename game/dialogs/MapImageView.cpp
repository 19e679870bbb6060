/*
 * Keeps an ARGB4444 copy of the minimap bitmap and draws it stretched over the view, with a marker
 * and player numbers placed through toPreview. toPosition and toPreview convert between preview
 * pixels and map-view positions using the map size that refresh records, so they match a map only
 * after refresh has seen it. Presses and drags go through toPosition to the map view of the state
 * captured at construction; any state other than the editor has no map view, so it gets no marker
 * and no scrolling.
 */
#include "game/dialogs/MapImageView.h"

#include "functional/framework/Game.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/core/CommandMap.h"
#include "game/map/MapStore.h"
#include "game/map/Minimap.h"
#include "game/mapview/IGMapView.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/PaintFunctions.h"
#include "platform/Window.h"

#include <algorithm>

namespace {

constexpr uint16_t Background = 0x1127;
constexpr uint16_t PictureTint = 0xEFFF;
constexpr uint16_t MarkerColour = 0x1444;
constexpr uint16_t NumberColour = 0xFFFF;
constexpr int32_t MarkerSize = 10;

// Null for a state other than the editor, which turns off the marker and scrolling.
IGMapView* mapViewOf(GameState* state)
{
    auto* editor = dynamic_cast<EditInGameState*>(state);
    return editor ? editor->getMapView() : nullptr;
}

// The map view puts cell (x, y) at 64 * (y - x + 256), 32 * (x + y): a map
// narrower than 256 cells starts right of that space's left edge.
constexpr double LargestMap = MapStore::MapSize;

} // namespace

MapImageView::MapImageView(int32_t id, IGViewBase* parent, const Rect& rect)
    : IGCaptionView(id, parent, rect, ""), state(theGame ? theGame->getCurrentState() : nullptr)
{
}

void MapImageView::toPosition(const Point<int>& p, float position[2]) const
{
    const double cells = double(mapWidth + mapHeight);
    // x is offset by the cells the map is narrower than the largest. On a 256 x 256 map, the
    // largest by the comment above, with a 512-pixel-wide view, p.x 256 gives 64 * 256 * 512 / 512
    // = 16384. y spans half as many units per pixel: with a 256-pixel-high view, p.y 128 gives 64
    // * 128 * 512 / 512 = 8192.
    position[0] = float(MAP_PREVIEW_SCALE * (LargestMap - mapWidth + p.x * cells / std::max(rect.width, 1)));
    position[1] = float(MAP_PREVIEW_SCALE * p.y * cells / (2.0 * std::max(rect.height, 1)));
}

Point<int> MapImageView::toPreview(float x, float y) const
{
    // The inverse of toPosition, truncated to whole pixels; max(.., 1) keeps a map of no cells
    // from dividing by zero.
    const double cells = double(std::max(mapWidth + mapHeight, 1));
    return Point<int>{int32_t((x / MAP_PREVIEW_SCALE - (LargestMap - mapWidth)) * rect.width / cells),
                      int32_t(y / MAP_PREVIEW_SCALE * 2.0 * rect.height / cells)};
}

void MapImageView::refresh(const MapStore* map)
{
    if (!map)
        return;
    // The size is recorded before the bitmap is built, so the conversions follow it even if no
    // picture results.
    mapWidth = int32_t(map->getWidth());
    mapHeight = int32_t(map->getHeight());
    SurfaceDesc picture;
    buildMinimapBitmap(&picture, map);
    if (!picture.pixels)
        return;
    const auto* source = static_cast<const uint32_t*>(picture.pixels);
    // Each 32-bit pixel keeps the high nibble of every channel; the resource is invalidated so the
    // painter takes up the new pixels.
    if (image.open(picture.width, picture.height) && image.getPixels()) {
        uint16_t* target = image.getPixels();
        const size_t count = size_t(picture.width) * size_t(picture.height);
        for (size_t i = 0; i < count; ++i)
            target[i] = toArgb4444(source[i]);
        image.invalidate(thePainterEnvironment);
    }
    // Freed whether or not the image could be opened.
    _deallocate(picture.pixels);
}

void MapImageView::onPaint()
{
    PaintContext pc;
    if (!environment || !environment->getPaint(this, pc, viewportClip))
        return;
    SurfaceDesc picture;
    image.getInfo(picture);
    fillRect(pc, Rect{0, 0, rect.width, rect.height}, Background);
    // The picture is stretched over the whole view whatever its own size.
    if (pc.device && picture.pixels)
        pc.device->drawImage(FloatRect{float(pc.offsetX), float(pc.offsetY), float(rect.width), float(rect.height)},
                             IMAGE_KIND_UI, image.id, picture, Rect{0, 0, picture.width, picture.height},
                             PictureTint);
    if (IGMapView* view = mapViewOf(state)) {
        const Point<int> at = toPreview(view->scrollPosition[0], view->scrollPosition[1]);
        // The marker's top-left corner, not its centre, sits on the scroll position.
        fillRect(pc, Rect{at.x, at.y, MarkerSize, MarkerSize}, MarkerColour);
    }
    if (auto* editor = dynamic_cast<EditInGameState*>(state))
        for (int32_t i = 1; i <= editor->playerCount && i < EDITOR_PLAYER_RECORDS; ++i) {
            const StartPosition& start = editor->players[size_t(i)].startPos;
            const std::string number = intToString(i, 10);
            textout(pc, toPreview(start.x, start.y), number.c_str(), int32_t(number.size()), font, NumberColour);
        }
}

void MapImageView::scrollMapViewTo(const Point<int>& p)
{
    if (IGMapView* view = mapViewOf(state)) {
        float position[2];
        toPosition(p, position);
        view->setScrollPosition(position);
    }
}

bool MapImageView::onPress(const Point<int>& p, int32_t key)
{
    // Every press is consumed, but only the left button scrolls.
    if (key == platform::keys::MouseLeft)
        scrollMapViewTo(p);
    return true;
}

bool MapImageView::onDrag(const Point<int>& p)
{
    scrollMapViewTo(p);
    return true;
}
