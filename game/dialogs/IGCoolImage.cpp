/*
 * Paints the standard picture and then the overlay at the origin of the paint area, each at its
 * own full size, so the overlay lands on top; a null picture is skipped.
 */
#include "game/dialogs/IGCoolImage.h"

#include "functional/framework/Trace.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/PaintFunctions.h"

IGCoolImage::IGCoolImage(int32_t id, IGViewBase* parent, const Rect& rect) : IGButton(id, parent, rect, "") {}

IGCoolImage::~IGCoolImage() = default;

void IGCoolImage::onPaint()
{
    TraceScope scope("IGCoolImage::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    for (IGImageResourceBase* picture : {standardPicture, overlayPicture}) {
        if (!picture)
            continue;
        SurfaceDesc desc;
        picture->getInfo(desc);
        drawImage(pc, Point<int>{0, 0}, picture, Rect{0, 0, desc.width, desc.height});
    }
}
