/*
 * Paints a thumbnail from an image resource of thumbnailWidth by thumbnailHeight that the view
 * opens once and owns; others fill its pixels.
 */
#include "game/dialogs/IGThumbnailView.h"

#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "game/savegame/MapHeader.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/PaintFunctions.h"

IGThumbnailView::IGThumbnailView(int32_t id, IGViewBase* parent, const Rect& rect)
    : IGCaptionView(id, parent, rect, "")
{
    TraceScope scope("IGThumbnailView::IGThumbnailView");
    image = new (TRACKED("IGThumbnailView::IGThumbnailView IGOwnerImageResource")) IGOwnerImageResource();
    image->open(thumbnailWidth, thumbnailHeight);
}

IGThumbnailView::~IGThumbnailView()
{
    delete image;
}

void IGThumbnailView::onPaint()
{
    PaintContext pc;
    // Nothing is painted without an environment, or when it gives no paint context for the clipped
    // viewport.
    if (!environment || !environment->getPaint(this, pc, viewportClip))
        return;
    drawRect(pc, getLocalRect(), 0xFFFF);
    // The image is drawn at the top-left over the framed local rectangle.
    if (image)
        drawImage(pc, Point<int>{0, 0}, image, Rect{0, 0, thumbnailWidth, thumbnailHeight});
}
