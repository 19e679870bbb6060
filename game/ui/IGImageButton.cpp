/*
 * A push button that paints one cell of a horizontal picture strip: `setCell` stores which cell to
 * show while up and while held, and `onPaint` cuts that cell out of `picture` by its index times
 * `cellWidth`.
 */
#include "game/ui/IGImageButton.h"

#include "functional/framework/Trace.h"
#include "game/ui/PaintFunctions.h"

IGImageButton::IGImageButton(int32_t id, IGViewBase* parent, const Rect& rect) : IGButton(id, parent, rect, "") {}

IGImageButton::~IGImageButton() = default;

int32_t IGImageButton::setCell(int32_t which, int32_t cell)
{
    // Only the two state slots exist, so any other `which` is dropped, yet still answered back to
    // the caller.
    if (which == 0 || which == 1)
        cells[which] = cell;
    return which;
}

void IGImageButton::onPaint()
{
    TraceScope scope("IGImageButton::onPaint");
    // Without a picture set, nothing at all is painted.
    if (!picture)
        return;
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    // A non-zero state selects the held cell. With cellWidth 16 and cell 2, the source rectangle
    // starts at x 32.
    int32_t cell = cells[state ? 1 : 0];
    drawImage(pc, {0, 0}, picture, Rect{cellWidth * cell, 0, cellWidth, cellHeight});
}
