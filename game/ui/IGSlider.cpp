/*
 * Implements a slider that converts between a value in min..max and a thumb position along one
 * axis of the view. A press on the thumb starts a drag. A press on an arrow or the track steps the
 * value once, then repeats on the animation timer after a countdown shared by all sliders.
 * Dragging and releasing map the pointer back to a value. Each change goes to notify with the
 * value in the upper 16 bits, plus 1 on release. Painting draws the slot, the arrows and the
 * thumb, from images when set and from flat fills otherwise.
 */
#include "game/ui/IGSlider.h"

#include "functional/framework/Trace.h"
#include "functional/render/SurfaceDesc.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/PaintFunctions.h"
#include "platform/Window.h"

#include <algorithm>

// Each stepping press resets this to repeatDelay, and onAnimate counts it down before it repeats.
int32_t sliderRepeatCountdown = 0;

namespace {

// Animation steps to wait after a press before its step starts repeating.
constexpr int32_t repeatDelay = 5;
constexpr int32_t repeatRate = 20;

} // namespace

IGSlider::IGSlider(int32_t id, IGViewBase* parent, const Rect& rect, bool vertical, const std::string& caption)
    : IGCaptionView(id, parent, rect, caption), vertical(vertical)
{
}

IGSlider::~IGSlider() = default;

// The image's extent along the slider's axis: its height when vertical, its width otherwise.
int32_t IGSlider::imageLength(IGImageResourceBase* image) const
{
    SurfaceDesc desc;
    image->getInfo(desc);
    return vertical ? desc.height : desc.width;
}

void IGSlider::setThumbImage(IGImageResourceBase* image)
{
    thumbImage = image;
    if (image) {
        // Both lengths follow the new image. Clearing the image keeps the last values.
        thumbLength = imageLength(image);
        halfThumbLength = thumbLength >> 1;
    }
}

void IGSlider::setArrowLeftImage(IGImageResourceBase* image)
{
    firstArrowImage = image;
    if (image)
        firstArrowLength = imageLength(image);
}

void IGSlider::setArrowRightImage(IGImageResourceBase* image)
{
    secondArrowImage = image;
    if (image)
        secondArrowLength = imageLength(image);
}

int32_t IGSlider::getThumbStart() const
{
    int32_t first = showArrows ? firstArrowLength : 0;
    // The distance the thumb can travel, excluding the arrows when they are shown.
    int32_t track = length() - thumbLength - (showArrows ? firstArrowLength + secondArrowLength : 0);
    // The two ends are handled exactly, so the thumb touches each end of the track at min and max.
    if (value == min)
        return first;
    if (value == max)
        return track + first;
    int64_t n = int64_t(max) - min + 1;
    // An empty or inverted range has no places to map to: the thumb rests at its start.
    if (n <= 0)
        return first;
    int64_t perValue = track / n;
    // Between the ends, the value picks one of n equal slices of the track and the thumb sits half
    // a slice in. Example: min 0, max 100, track 202 and no arrows give n 101 and a slice of 2, so
    // value 50 gives 50 * 202 / 101 + 1 = 101.
    return int32_t((int64_t(value) - min) * track / n + (perValue >> 1) + first);
}

int32_t IGSlider::clampValue(int64_t v) const
{
    // Bounds the value to min..max, working in 64 bits so the step cannot overflow. If min exceeds
    // max, the result is min.
    return int32_t(std::max<int64_t>(std::min<int64_t>(v, max), min));
}

bool IGSlider::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGSlider::onPress");
    if (key != platform::keys::MouseLeft)
        return IGViewBase::onPress(p, key);
    // Any left press takes the mouse, so drags and the release arrive here.
    beginMouse();
    int32_t at = along(p);
    int32_t start = getThumbStart();
    // Grabbing the thumb records where within it the press landed and leaves the value alone.
    if (at >= start && at < start + thumbLength) {
        grabOffset = at - start;
        return true;
    }
    // A value of -1 makes setFromPointer ignore the following drags and the release, so a stepping
    // press is not overridden by the pointer.
    grabOffset = -1;
    int32_t step;
    // The arrow zones are tested first. A press anywhere else pages toward the side of the thumb
    // it landed on.
    if (showArrows && at < firstArrowLength)
        step = -arrowStep;
    else if (showArrows && at > length() - secondArrowLength)
        step = arrowStep;
    else if (at < start)
        step = -pageStep;
    else
        step = pageStep;
    value = clampValue(int64_t(value) + step);
    // step is 0 only when arrowStep or pageStep is 0. Then nothing repeats and nothing is sent.
    if (step != 0) {
        sliderRepeatCountdown = repeatDelay;
        beginAnimate(repeatRate, step);
        // Example: value 30 is sent as 30 << 16 = 1966080.
        notify(int32_t(uint32_t(value) << 16));
    }
    return true;
}

void IGSlider::onAnimate(int32_t steps, int32_t step)
{
    TraceScope scope("IGSlider::onAnimate");
    // Repeats begin only once the countdown drops below zero. After that, each call moves by steps
    // times the step, so skipped frames are caught up.
    sliderRepeatCountdown -= steps;
    if (sliderRepeatCountdown >= 0)
        return;
    value = clampValue(int64_t(value) + int64_t(steps) * step);
    notify(int32_t(uint32_t(value) << 16));
}

void IGSlider::setFromPointer(const Point<int>& p, int32_t low)
{
    int32_t at = along(p);
    int64_t len = length();
    if (showArrows) {
        at -= firstArrowLength;
        len -= int64_t(firstArrowLength) + secondArrowLength;
    }
    // A track with no length maps nothing.
    if (grabOffset == -1 || len <= 0)
        return;
    int64_t n = int64_t(max) - min + 1;
    // The pointer's place on the track picks one of n slices. With min 0, max 100, a track of 200
    // and the pointer at 100, value is 101 * 100 / 200 = 50. Positions before or past the track
    // clamp to the ends.
    value = clampValue(int64_t(min) + n * at / len);
    // low is 0 while dragging and 1 on release.
    notify(int32_t((uint32_t(value) << 16) + uint32_t(low)));
}

bool IGSlider::onDrag(const Point<int>& p)
{
    // Only drags made while this slider holds the mouse move the value.
    if (getMouseOwner() == this)
        setFromPointer(p, 0);
    return true;
}

bool IGSlider::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGSlider::onRelease");
    if (key != platform::keys::MouseLeft || getMouseOwner() != this)
        return IGViewBase::onRelease(p, key);
    // The guard tells whether the slider still exists after endMouse. If it does not, nothing more
    // of it is touched.
    ViewLifeGuard self(this);
    endMouse();
    if (!self.alive())
        return true;
    // Stops any repeat before the final value is set and sent with the low bit 1.
    endAnimate();
    setFromPointer(p, 1);
    return true;
}

void IGSlider::onPaint()
{
    TraceScope scope("IGSlider::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    int32_t w = rect.width, h = rect.height, k = thumbLength;
    // The slot is a 6-pixel strip centred across the axis and inset by half a thumb at each end,
    // so the thumb's centre can cover its whole length.
    Rect s = vertical ? Rect{(w >> 1) - 3, k >> 1, 6, h - k} : Rect{k >> 1, (h >> 1) - 3, w - k, 6};
    if (showSlot) {
        SurfaceDesc slot;
        if (slotImage)
            slotImage->getInfo(slot);
        // Slot images are tiled every slot.height pixels. A height of 0 would never advance the
        // loop, so the filled slot is drawn instead.
        if (slotImage && slot.height != 0) {
            for (int32_t y = 0; y <= s.height; y += slot.height)
                drawImage(pc, {0, y}, slotImage, Rect{0, 0, slot.width, slot.height});
        } else {
            // Edges in 0xF444 on the top and left and in 0xFCCC on the right and bottom frame the
            // slot, then its inside is filled.
            fillRect(pc, {s.x - 1, s.y - 1, s.width + 1, 1}, 0xF444);
            fillRect(pc, {s.x - 1, s.y - 1, 1, s.height + 1}, 0xF444);
            fillRect(pc, {s.x + s.width, s.y - 1, 1, s.height + 2}, 0xFCCC);
            fillRect(pc, {s.x, s.y + s.height, s.width + 1, 1}, 0xFCCC);
            fillRect(pc, s, 0xF888);
        }
    }
    if (showArrows) {
        if (firstArrowImage)
            drawWholeImage(pc, {0, 0}, firstArrowImage);
        if (secondArrowImage)
            drawWholeImage(pc,
                           vertical ? Point<int>{0, h - secondArrowLength} : Point<int>{w - secondArrowLength, 0},
                           secondArrowImage);
    }
    int32_t t = getThumbStart();
    if (thumbImage) {
        drawWholeImage(pc, vertical ? Point<int>{0, t} : Point<int>{t, 0}, thumbImage);
        return;
    }
    // Without a thumb image, the thumb is seven fills: two edges in the first colour, four in the
    // second, and a face inset by 2 on each side.
    const Rect vertRects[] = {{0, t, 2, k},         {2, t, w, 2},         {w, t, 1, k},
                              {w - 1, t + 1, 1, k}, {1, k + t - 1, w, 1}, {2, k + t - 2, w - 1, 1},
                              {2, t + 2, w - 4, k - 4}};
    const Rect horzRects[] = {{t, 0, k, 2},         {t, 2, 2, h},         {t, h, k, 1},
                              {t + 1, h - 1, k, 1}, {k + t - 1, 1, 1, h}, {k + t - 2, 2, 1, h - 1},
                              {t + 2, 2, k - 4, h - 4}};
    const uint16_t colors[] = {0xFCCC, 0xFCCC, 0xF444, 0xF444, 0xF444, 0xF444, 0xF888};
    // Both tables are built, and the axis picks which one is drawn.
    for (int i = 0; i < 7; ++i)
        fillRect(pc, vertical ? vertRects[i] : horzRects[i], colors[i]);
}
