/*
 * Picks objects under the painter's selection rectangle, given in map pixels, and draws the fading
 * selection frame. getSelectedObjects walks the same ordered draw list the object layer uses and
 * runs checkObject on each entry; pass 0 expands into every image pass, just as drawing does. A
 * drag adds every explored object whose image box overlaps the rectangle. For a click, each hit
 * clears the set first, so the object last in draw order, the frontmost, is the one left.
 */
#include "game/mapview/InGamePainter.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/mapview/DisplayProperties.h"
#include "game/mapview/DrawOrder.h"
#include "game/session/GameSession.h"

#include <cmath>
#include <vector>

namespace {

// A rectangle narrower or shorter than 4 map pixels counts as a click.
constexpr int32_t CLICK_LIMIT = 4;
// The frame stays at 12 while selecting, then fades by 2 per frame through 10, 8, 6, 4 and 2 to 0;
// its colour is fade * 0x1111, for example 0xCCCC at 12.
constexpr int32_t FADE_START = 12;
// A pixel counts as opaque when its top bit is set.
constexpr uint16_t OPAQUE_PIXEL = 0x8000;

bool isClick(const int32_t rect[4])
{
    return rect[2] < CLICK_LIMIT || rect[3] < CLICK_LIMIT;
}

void checkPass(std::set<ObjectId>& out, MapStore& map, GameSession* session, ObjectId objectId, ObjectEntry* object,
               GfxMgr::GfxGroup* group, int32_t pass, const int32_t rect[4], double time)
{
    TraceScope scope("checkObject Part II");
    // The same exploration test the object layer uses, so objects that are not drawn cannot be
    // picked.
    if (!isCellExplored(map, object->x, object->y) || !isCellExplored(map, object->x, object->y + 1))
        return;
    DisplayProperties& props = getProperties(objectId, group, object, time, session);
    ImagePlacement placement;
    if (!getImagePlacement(placement, props, pass))
        return;
    const float x = float(rect[0]), y = float(rect[1]), w = float(rect[2]), h = float(rect[3]);
    // The overlap test is strict, so a box that only touches the rectangle's edge is not hit.
    if (!(x < placement.right && y < placement.bottom && placement.left < x + w && placement.top < y + h))
        return;
    if (!isClick(rect)) {
        out.insert(objectId);
        return;
    }
    const GfxMgr::Gfx& image = *placement.image;
    // The click's centre, relative to the image's truncated left and top edges. For rect x = 100
    // and width 2 with left 90.7, px = 101 - 90 = 11; image pixels are read one per map pixel.
    const int32_t px = rect[0] + (rect[2] >> 1) - int32_t(std::trunc(placement.left));
    const int32_t py = rect[1] + (rect[3] >> 1) - int32_t(std::trunc(placement.top));
    if (px < 0 || py < 0 || px >= image.width || py >= image.height || !image.pixels)
        return;
    if (image.pixels[size_t(py) * size_t(image.width) + size_t(px)] < OPAQUE_PIXEL)
        return;
    // Clearing before inserting keeps at most one object for a click, the latest hit in draw
    // order; a failure is logged rather than passed on.
    try {
        out.clear();
        out.insert(objectId);
    } catch (...) {
        logPrintf("5000 .select: Exception in getSelectedObjects.\n");
    }
}

} // namespace

void checkObject(std::set<ObjectId>& out, GameSession* session, ObjectId objectId, int32_t pass,
                 const int32_t rect[4], double time)
{
    TraceScope scope("checkObject");
    MapStore& map = session->mapStore;
    ObjectEntry* object = map.getObject(objectId);
    if (!object)
        return;
    if (pass == 0) {
        TraceScope step("checkObject Part I");
        walkObjectPasses(map, objectId, object, [&](ObjectId id, ObjectEntry* o, GfxMgr::GfxGroup* g, Point<int>, int32_t p) {
            checkPass(out, map, session, id, o, g, p, rect, time);
        });
        return;
    }
    // A direct pass uses the object's own graphics group.
    checkPass(out, map, session, objectId, object, objectGroup(map, *object), pass, rect, time);
}

void InGamePainter::getSelectedObjects(std::set<ObjectId>& out)
{
    TraceScope scope("InGamePainter::getSelectedObjects");
    if (!gameSession)
        return;
    std::vector<DrawListEntry> list;
    const Rect area{selectionRect[0], selectionRect[1], selectionRect[2], selectionRect[3]};
    getOrderedDrawList(list, gameSession->mapStore, area);
    for (const DrawListEntry& entry : list) {
        // The game time is read again for each entry.
        const double time = gameSession->gameClock ? gameSession->gameClock->getTime() : 0.0;
        checkObject(out, gameSession, entry.objectId, entry.drawPass, selectionRect, time);
    }
}

void InGamePainter::drawSelectionFrame()
{
    // Any exception is logged and not rethrown.
    try {
        if (paintFlags & PAINT_SELECTING)
            selectionFade = FADE_START;
        else if (selectionFade == 0)
            return;
        else
            selectionFade -= 2;
        const uint16_t colour = uint16_t(selectionFade * 0x1111);
        float x0, y0, x1, y1;
        toScreen(float(selectionRect[0]), float(selectionRect[1]), x0, y0);
        toScreen(float(selectionRect[0] + selectionRect[2]), float(selectionRect[1] + selectionRect[3]), x1, y1);
        // Both corners are truncated to whole pixels before the size is taken.
        const int32_t left = int32_t(x0), top = int32_t(y0);
        if (paintDevice)
            paintDevice->drawFrame(FloatRect{float(left), float(top), float(int32_t(x1) - left),
                                             float(int32_t(y1) - top)},
                                   colour);
    } catch (...) {
        // Keeps the drawing context: the rest of the view draws on.
        logPrintf("5000 .select: Exception in drawSelectionFrame.\n");
    }
}
