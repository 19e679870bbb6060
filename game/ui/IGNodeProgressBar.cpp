/*
 * Paints progress as a row of 20-pixel node cells set 10 pixels apart, with lit nodes taken from x
 * 0 of the image and unlit ones from x 20. The decorative machine slides a strip back and forth on
 * each animation step and moves three gears on by different frame counts. Both views draw nothing
 * until an image is set.
 */
#include "game/ui/IGNodeProgressBar.h"

#include "game/ui/IGImageResource.h"
#include "game/ui/ImageCache.h"
#include "game/ui/PaintFunctions.h"

IGNodeProgressBar::IGNodeProgressBar(int32_t id, IGViewBase* parent, const Rect& rect)
    : IGCaptionView(id, parent, rect, "")
{
}

void IGNodeProgressBar::setImage(const char* fileName)
{
    nodeImage = loadImage(fileName ? fileName : "");
}

void IGNodeProgressBar::onPaint()
{
    if (!nodeImage)
        return;
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    // Counts come from dialog descriptions: a node that would start right of
    // the screen is not drawn, and neither is any after it.
    Rect screen;
    getAbsolutePosition(screen);
    const int64_t limit = int64_t(environment->rect.width) - screen.x;
    // The loop runs to the larger of nodeCount and progress, so progress above the count still
    // draws extra lit nodes. Example: a screen 640 wide and the view at x 600 give a limit of 40,
    // so nodes 0 to 3 are drawn.
    for (int64_t i = 0; i < nodeCount || i < progress; ++i) {
        if (10 * i >= limit)
            break;
        const bool lit = i < progress;
        drawImage(pc, {int32_t(10 * i), 0}, nodeImage, {lit ? 0 : 20, 0, 20, 20});
    }
}

IGDiabolicMachine::IGDiabolicMachine(int32_t id, IGViewBase* parent, const Rect& rect)
    : IGCaptionView(id, parent, rect, "")
{
    beginAnimate(10, 0);
}

void IGDiabolicMachine::setImage(const char* fileName)
{
    image = loadImage(fileName ? fileName : "");
}

void IGDiabolicMachine::onAnimate(int32_t steps, int32_t)
{
    for (int32_t s = 0; s < steps; ++s) {
        position += speed;
        // Leaving 0..164 turns the direction round and undoes the step, so position stays in
        // range. At 164 with speed 2 the step reaches 166, speed becomes -2 and position returns
        // to 164.
        if (position < 0 || position > 164) {
            speed = -speed;
            position += speed;
        }
        for (int32_t k = 0; k < 3; ++k)
            gearFrames[k] = (gearFrames[k] + k + 1) % 12;
    }
}

void IGDiabolicMachine::onPaint()
{
    if (!image)
        return;
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    // The strip is a 76-pixel window into the image's top row, and its left edge follows position.
    drawImage(pc, {6, 65}, image, {position, 0, 76, 20});
    const Point<int> gears[3] = {{1, 19}, {35, 8}, {68, 19}};
    for (int32_t k = 0; k < 3; ++k)
        drawImage(pc, gears[k], image, {20 * gearFrames[k], 20, 20, 20});
}
