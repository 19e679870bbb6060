/*
 * Draws the object layer. drawObjectLayer turns the viewport into a map-pixel box, gets the
 * ordered draw list for it and draws each listed object that still exists. drawObject called with
 * pass 0 expands, through walkObjectPasses, into one call per image pass. A concrete pass draws
 * the sprite: owned objects are hidden unless their cell and the cell below are explored, while
 * objects of owner 0, apart from the placing marker's flag, are drawn as ghosts. Pass 1 then adds
 * smoke puffs and owner flags, and finally one marker or status icon is drawn unless it is night.
 * Icons and smoke come from the data cache by name.
 */
#include "game/mapview/InGamePainter.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/DataCache.h"
#include "game/mapview/DayLight.h"
#include "game/mapview/DisplayProperties.h"
#include "game/mapview/DrawOrder.h"
#include "game/session/GameSession.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A status icon is shown for 16 seconds of game time after animation slot 1 starts; after that the
// slot is cleared.
constexpr double STATUS_SECONDS = 16.0;

// first is subtracted from the marker number to give the digit in the name; offsetX and offsetY
// are subtracted from the icon anchor's screen point.
struct MarkerIcon {
    const char* name;  // printf pattern with the marker's digit where it has one
    int32_t first;
    int32_t offsetX;
    int32_t offsetY;
};

// Markers 1 to 21; the digit of "flagN" and "markedN" counts from the row's first marker.
MarkerIcon markerIcon(uint32_t m)
{
    // Marker 7 gives "flag3.tga" at offsets (6, 10), and marker 14 gives "marked0.tga". Marker 0,
    // or any marker above 21, gets a null name and draws no icon.
    if (m == 1) return {"highpriority.tga", 1, 14, 25};
    if (m == 2) return {"noworker.tga", 2, 2, 25};
    if (m == 3) return {"knight.tga", 3, 14, 25};
    if (m >= 4 && m <= 11) return {"flag%d.tga", 4, 6, 10};
    if (m == 12) return {"illworker.tga", 12, 10, 18};
    if (m == 13) return {"medicine.tga", 13, 10, 18};
    if (m >= 14 && m <= 21) return {"marked%d.tga", 14, 6, 24};
    return {nullptr, 0, 0, 0};
}

// Indexed by the animation number in slot 1, from 0 to 39; null entries draw no icon. Entries 32
// to 34 rise as they age, which drawObject handles.
const char* const statusIcons[40] = {
    nullptr,          "happy.tga",      "normal.tga",     "unhappy.tga",     "flash.tga",     "nowork.tga",
    "nohome.tga",     "moodup.tga",     "mooddown.tga",   nullptr,           nullptr,         nullptr,
    nullptr,          nullptr,          nullptr,          nullptr,           "gotowork.tga",  "gotolunch.tga",
    "gototemple.tga", "gotomarket.tga", "gotobed.tga",    "gotoschool.tga",  nullptr,         nullptr,
    nullptr,          nullptr,          nullptr,          nullptr,           nullptr,         nullptr,
    nullptr,          nullptr,          "hithard.tga",    "hitmedium.tga",   "hitsoft.tga",   nullptr,
    nullptr,          nullptr,          nullptr,          nullptr,
};


} // namespace

void InGamePainter::drawObjectLayer()
{
    TraceScope scope("InGamePainter::drawObjectLayer");
    // The time measured here covers the whole layer and is checked against LAYER_WARNING_MS at the
    // end.
    const double start = now();
    // The object render state is set once for the whole layer.
    paintDevice->useObjectState();
    float x0, y0, x1, y1;
    // The map-pixel box the viewport covers, taken from two opposite corners only.
    toMap(float(viewport.x), float(viewport.y), x0, y0);
    toMap(float(viewport.x + viewport.width), float(viewport.y + viewport.height), x1, y1);
    const Rect area{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
    MapStore& map = gameSession->mapStore;
    std::vector<DrawListEntry> list;
    getOrderedDrawList(list, map, area);
    for (const DrawListEntry& entry : list) {
        ObjectEntry* object = map.getObject(entry.objectId);
        // Entries whose object is no longer in the map are skipped.
        if (!object)
            continue;
        // Each object is drawn at its own map cell, in the pass the draw list gives it.
        drawObject(entry.objectId, object, objectGroup(map, *object), Point<int>{object->x, object->y}, gameSession,
                   entry.drawPass);
    }
    const int32_t ms = int32_t((now() - start) * 1000);
    if (ms > LAYER_WARNING_MS)
        logPrintf("3000 .painter: Warning: drawObjectLayer exceeded 200 ms (%d ms).\n", ms);
}

void InGamePainter::drawObject(ObjectId objectId, ObjectEntry* object, GfxMgr::GfxGroup* group, Point<int> cell,
                               GameSession* session, int32_t pass)
{
    TraceScope scope("InGamePainter::drawObject");
    MapStore& map = session->mapStore;
    // The owner decides ghost drawing, owner flags and whether status icons are shown.
    const uint32_t owner = objectOwner(objectId);
    // Pass 0 means "all passes": each pass is drawn by a recursive call, and this call then draws
    // nothing itself.
    if (pass == 0) {
        walkObjectPasses(map, objectId, object,
                         [&](ObjectId id, ObjectEntry* o, GfxMgr::GfxGroup* g, Point<int> at, int32_t p) {
                             drawObject(id, o, g, at, session, p);
                         });
        return;
    }
    // The display properties are taken at the device's frame time, so animations follow the drawn
    // frame.
    DisplayProperties& props = getProperties(objectId, group, object, paintDevice->frameTime, session);
    ImagePlacement placement;
    // An object with no image for this pass draws nothing, and gets no smoke, flags or icon
    // either.
    if (!getImagePlacement(placement, props, pass))
        return;
    float left, top, right, bottom;
    // The screen rectangle is built from the two corners of the map-pixel placement.
    toScreen(placement.left, placement.top, left, top);
    toScreen(placement.right, placement.bottom, right, bottom);
    const FloatRect screen{left, top, right - left, bottom - top};
    const GfxMgr::Gfx& image = *placement.image;
    // The whole image is used as the source; the pitch is width * 2 bytes because the pixels are
    // 16-bit.
    const Rect source{0, 0, image.width, image.height};
    // A ghost is drawn even over unexplored cells, and uses the blocked ghost mode while the
    // placing footprint is blocked.
    const bool ghost = owner == 0 && object->typeId != placingMarker.flagGraphicsId;
    if (!ghost) {
        // Both the object's cell and the cell below it must be explored, the same test checkPass
        // uses for picking.
        if (!isCellExplored(map, cell.x, cell.y) || !isCellExplored(map, cell.x, cell.y + 1))
            return;
        // Selected or highlighted objects are drawn with the pulse mode on top of the normal mode.
        const uint32_t mode =
            SPRITE_NORMAL | ((object->flags & (OBJECT_FLAG_SELECTED | OBJECT_FLAG_HIGHLIGHTED)) ? SPRITE_PULSE : 0);
        paintDevice->drawSprite(screen, placement.graphicsId, image.pixels, image.width * 2, source, mode,
                                image.width, image.height);
    } else {
        paintDevice->drawSprite(screen, placement.graphicsId, image.pixels, image.width * 2, source,
                                (paintFlags & PAINT_PLACING_BLOCKED) ? SPRITE_GHOST_BLOCKED : SPRITE_GHOST,
                                image.width, image.height);
    }
    // Only the main sprite is counted; smoke, flags and icons are not.
    ++quadsSubmitted;
    // Without a data cache, smoke and icons are both skipped.
    DataCache* cache = gfxMgr ? gfxMgr->getDataCache() : nullptr;
    // Each puff covers a square of 50 + 2 * size map pixels around its point. Its frame is taken
    // from a sheet of five 50-pixel columns, so frame 7 reads from (100, 50).
    if (pass == 1 && (props.flags & DISPLAY_FLAG_SMOKING) && cache) {
        if (ImageDataCacheNode* smoke = cache->loadImage("rauch.tga")) {
            stampDataCacheNode(smoke);
            const SurfaceDesc& s = smoke->surface;
            for (const SmokePuff& puff : props.smokePuffs) {
                float l, t, r, b;
                toScreen(float(puff.x - 25 - puff.size), float(puff.y - 25 - puff.size), l, t);
                toScreen(float(puff.x + 25 + puff.size), float(puff.y + 25 + puff.size), r, b);
                paintDevice->drawSprite(FloatRect{l, t, r - l, b - t}, 0xFFFFFFFF,
                                        static_cast<const uint16_t*>(s.pixels), s.pitch,
                                        Rect{50 * (puff.frame % 5), 50 * (puff.frame / 5), 50, 50}, SPRITE_NORMAL,
                                        s.width, s.height);
            }
        }
    }
    // Flags are drawn only for structures owned by players 4 to 11 whose channel 3 has a frame.
    // One flag is drawn at each extra point of the group, up to the slot limit, offset by the flag
    // image's own offset minus (18, 60) and raised by the object's altitude.
    if (pass == 1 && owner >= 4 && owner <= 11 && (object->flags & OBJECT_FLAG_STRUCTURE) && group &&
        gfxMgr && props.channels[3].frame != 0) {
        if (GfxMgr::Gfx* flag = gfxMgr->getGfx(props.channels[3].frame)) {
            for (uint32_t i = 0; i < group->extraPointCount && i < GFX_EXTRA_POINT_SLOTS; ++i) {
                const float bx = float(object->pixelX() + group->extraPoints[i].x);
                const float by = float(object->pixelY() + group->extraPoints[i].y - props.altitude);
                const float fl = bx + float(flag->offsetX) - 18;
                const float ft = by + float(flag->offsetY) - 60;
                float l, t, r, b;
                toScreen(fl, ft, l, t);
                toScreen(fl + float(flag->width), ft + float(flag->height), r, b);
                paintDevice->drawSprite(FloatRect{l, t, r - l, b - t}, props.channels[3].frame, flag->pixels,
                                        flag->width * 2, Rect{0, 0, flag->width, flag->height}, SPRITE_NORMAL,
                                        flag->width, flag->height);
            }
        }
    }
    // At night no icons are drawn.
    if (dayLight.night || !cache)
        return;
    // Icons hang from the group's hotspotB, or from the object's pixel position when it has no
    // group, raised by the altitude like the sprite.
    const Point<int> iconAnchor = group ? group->hotspotB : Point<int>{0, 0};
    float ix, iy;
    toScreen(float(object->pixelX() + iconAnchor.x), float(object->pixelY() + iconAnchor.y - props.altitude), ix, iy);
    ImageDataCacheNode* icon = nullptr;
    float iconX = 0, iconY = 0;
    uint32_t iconNumber = 0;
    // The marker number sits in the top byte of the object flags.
    const uint32_t m = object->flags >> 24;
    if (m != 0) {
        const MarkerIcon marker = markerIcon(m);
        if (marker.name) {
            char name[32];
            // The printf pattern receives the digit; names with no %d ignore it.
            std::snprintf(name, sizeof(name), marker.name, int(m) - marker.first);
            icon = cache->loadImage(name);
            iconX = ix - float(marker.offsetX);
            iconY = iy - float(marker.offsetY);
            // Marker numbers are offset by 0x10000 and status numbers by 0x4000, so the two kinds
            // of icon get different numbers in drawImage.
            iconNumber = m + 0x10000;
        }
    }
    // A status icon is tested after the marker and replaces it when both apply. It is shown only
    // for the local player's own non-structure objects, and only while slot 1 is not all ones.
    const uint32_t slot1 = object->anim[1];
    if (owner == session->myPlayerId && !(object->flags & OBJECT_FLAG_STRUCTURE) &&
        (slot1 & ANIMATION_NUMBER_MASK) != ANIMATION_NUMBER_MASK) {
        const double startTime = object->animStart[1];
        const double nowGame = session->gameClock ? session->gameClock->getTime() : 0.0;
        // Once the status has expired, slot 1 is set to all ones, which the test above treats as
        // empty on later frames.
        if (nowGame > startTime + STATUS_SECONDS) {
            MapStore::activateAnimation(object, 1, int32_t(0xFFFFFFFF), 0.0);
        } else if (nowGame > startTime) {
            const uint32_t v = slot1 & ANIMATION_NUMBER_MASK;
            if (v < 40 && statusIcons[v]) {
                icon = cache->loadImage(statusIcons[v]);
                iconX = ix - 2;
                iconY = iy - 25;
                // The hit icons 32 to 34 rise one screen pixel per second of game time since the
                // start.
                if (v >= 32 && v <= 34)
                    iconY -= float(nowGame - startTime);
                iconNumber = v + 0x4000;
            }
        }
    }
    // A missing or empty image draws nothing, so a failed load does no harm here.
    if (!icon || !icon->surface.pixels || icon->surface.width <= 0 || icon->surface.height <= 0)
        return;
    stampDataCacheNode(icon);
    const SurfaceDesc& picture = icon->surface;
    paintDevice->drawImage(FloatRect{iconX, iconY, float(picture.width), float(picture.height)}, IMAGE_KIND_LOGO,
                           iconNumber, picture, Rect{0, 0, picture.width, picture.height}, 0xFFFF);
}
