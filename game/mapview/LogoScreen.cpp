/*
 * Draws the start-up picture, either over the whole display or inside a viewport-clipped area.
 * Both entry points set the clip first and then share one painter, which fills the given area and
 * draws the cached logo. The logo is centred on the display, not on the area, so a partial draw
 * shows only the slice that falls inside the clip.
 */
#include "game/mapview/LogoScreen.h"

#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/DataCache.h"

namespace {

void drawPicture(InGamePainterEnvironment& environment, const FloatRect& area)
{
    const int32_t width = environment.displayWidth;
    const int32_t height = environment.displayHeight;
    environment.fillRect(area, 0xF000);
    ImageDataCacheNode* logo = theDataCache().loadImage("zk3logo.tga");
    // A damaged entry gives no node; a picture without pixels draws nothing.
    if (!logo || !logo->surface.pixels || logo->surface.width <= 0 || logo->surface.height <= 0)
        return;
    stampDataCacheNode(logo);
    const SurfaceDesc& picture = logo->surface;
    // Example: a 1024-wide display and a 400-wide picture put the left edge at 312.
    environment.drawImage(FloatRect{float(width - picture.width) * 0.5f, float(height - picture.height) * 0.5f,
                                    float(picture.width), float(picture.height)},
                          IMAGE_KIND_LOGO, LOGO_IMAGE_ID, picture, Rect{0, 0, picture.width, picture.height}, 0xFFFF);
}

} // namespace

void drawLogoScreen(InGamePainterEnvironment& environment)
{
    const int32_t width = environment.displayWidth;
    const int32_t height = environment.displayHeight;
    environment.setClip(Rect{0, 0, width, height}, 0);
    drawPicture(environment, FloatRect{0, 0, float(width), float(height)});
}

void drawLogoScreenPart(InGamePainterEnvironment& environment, const Rect& area)
{
    // The clip stays set to `area` after the call returns.
    environment.setClipAt(Point<int32_t>{0, 0}, area, CLIP_VIEWPORT);
    drawPicture(environment, FloatRect{float(area.x), float(area.y), float(area.width), float(area.height)});
}
