/*
 * Implements the map view widget, which hands input and painting to its current map view state.
 * Each animation tick moves the camera in one of two modes: while any scroll velocity or speed is
 * nonzero it accelerates and decays, otherwise it interpolates linearly from scrollFrom to
 * scrollTarget until scrollEndTime. The zoom level, within -4..4, is interpolated in zoomStep and
 * turned into the painter's scale. The view owns every state, and stateStack holds the ones under
 * the current one.
 */
#include "game/mapview/IGMapView.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/IGMapViewState.h"
#include "game/mapview/InGamePainter.h"
#include "game/mapview/MapViewInput.h"
#include "game/session/GameSession.h"
#include "game/ui/IGViewEnvironment.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Truncates toward zero before clamping, so 2.7 gives 2, -2.7 gives -2 and -5.3 gives -4.
float clampZoom(float v)
{
    return std::clamp(std::trunc(v), -4.0f, 4.0f);
}

} // namespace

IGMapView::IGMapView(int32_t id, IGViewBase* parent, const Rect& rect, IGMapViewState* initialState)
    : IGCaptionView(id, parent, rect, "")
{
    TraceScope scope("IGMapView::IGMapView");
    painter = new (std::nothrow) InGamePainter();
    if (!painter)
        throw NoMoreMemoryException{};
    painter->setPaintDevice(environment ? environment->getPaintDevice() : nullptr);
    // All scroll points and the camera start equal, so no scroll motion runs at first.
    scrollTarget[0] = 16384.0f;
    scrollTarget[1] = 8192.0f;
    scrollFrom[0] = scrollTarget[0];
    scrollFrom[1] = scrollTarget[1];
    scrollPosition[0] = scrollTarget[0];
    scrollPosition[1] = scrollTarget[1];
    painter->camera[0] = scrollFrom[0];
    painter->camera[1] = scrollFrom[1];
    Rect absolute{};
    getAbsolutePosition(absolute);
    painter->setViewport(absolute);
    const Rect root = environment ? environment->rect : rect;
    // The scale is this view's size over the environment's, e.g. 400 wide in an 800 wide root
    // gives 0.5; a zero root size gives 1.
    painter->setScale(root.width ? float(rect.width) / float(root.width) : 1.0f,
                      root.height ? float(rect.height) / float(root.height) : 1.0f);
    scrollDuration = 250;
    scrollEndTime = mapViewTicks();
    beginAnimate(300, 0);
    mapViewState = initialState;
    if (!mapViewState) {
        mapViewState = new (std::nothrow) IGMapViewState(this);
        if (!mapViewState)
            throw NoMoreMemoryException{};
    }
}

IGMapView::~IGMapView()
{
    // Exceptions are logged and swallowed, so none leaves the destructor.
    try {
        TraceScope scope("IGMapView::~IGMapView");
        // States first: a placer takes its preview off through the painter as it ends.
        flushMapViewStateStack();
        {
            TraceScope step("~IGMapView - mapViewState");
            // After the flush, mapViewState is the bottom state, which popMapViewState never
            // deletes.
            delete mapViewState;
            mapViewState = nullptr;
        }
        TraceScope step("~IGMapView - painter");
        delete painter;
        painter = nullptr;
    } catch (...) {
        logPrintf("5000 .mapview: a map view state failed while the view was destroyed.\n");
    }
}

void IGMapView::pushMapViewState(IGMapViewState* state)
{
    TraceScope scope("IGMapView::pushMapViewState");
    // Popping first keeps stateStack at one entry at most: the first push stores the bottom state,
    // and each later push deletes the current tool, returns to the bottom and stores it again.
    popMapViewState();
    stateStack.push_back(mapViewState);
    mapViewState = state;
}

void IGMapView::popMapViewState()
{
    TraceScope scope("IGMapView::popMapViewState");
    if (stateStack.empty())
        return;
    IGMapViewState* old = mapViewState;
    mapViewState = stateStack.back();
    stateStack.pop_back();
    delete old;
}

void IGMapView::flushMapViewStateStack()
{
    TraceScope scope("IGMapView::flushMapViewStateStack");
    logPrintf("flushing all map view states...\n");
    while (!stateStack.empty())
        popMapViewState();
}

void IGMapView::setScrollPosition(const float point[2])
{
    TraceScope scope("IGMapView::setScrollPosition");
    // Jumps at once: with velocity and speed zeroed and every scroll point equal, neither scroll
    // mode moves the camera afterwards.
    for (int i = 0; i < 2; ++i) {
        painter->camera[i] = point[i];
        scrollPosition[i] = point[i];
        scrollFrom[i] = point[i];
        scrollTarget[i] = point[i];
        scrollSpeed[i] = 0;
        scrollVelocity[i] = 0;
    }
    painter->updateTransform();
}

void IGMapView::scrollTo(const float point[2], int32_t durationMs)
{
    TraceScope scope("IGMapView::scrollTo");
    // Zeroed velocity and speed make onAnimate interpolate, starting from the camera rather than
    // scrollPosition.
    for (int i = 0; i < 2; ++i) {
        scrollVelocity[i] = 0;
        scrollSpeed[i] = 0;
        scrollFrom[i] = painter->camera[i];
        scrollPosition[i] = scrollFrom[i];
        scrollTarget[i] = point[i];
    }
    scrollEndTime = mapViewTicks() + uint32_t(durationMs);
    scrollDuration = uint32_t(durationMs);
}

void IGMapView::setScrollVelocity(const int32_t velocity[2])
{
    scrollVelocity[0] = velocity[0];
    scrollVelocity[1] = velocity[1];
}

void IGMapView::updateScrollAccel(const int32_t p[2])
{
    TraceScope scope("IGMapView::updateScrollAccel");
    if (!edgeScrolling)
        return;
    const int32_t w = rect.width;
    const int32_t h = rect.height;
    // A point within MAP_VIEW_EDGE pixels of an edge counts like the arrow key; the negative
    // direction is checked first and wins.
    if (p[0] < MAP_VIEW_EDGE || mapViewKeyDown(platform::keys::Left))
        scrollVelocity[0] = -MAP_VIEW_SCROLL_UNIT;
    else if (p[0] >= w - MAP_VIEW_EDGE || mapViewKeyDown(platform::keys::Right))
        scrollVelocity[0] = MAP_VIEW_SCROLL_UNIT;
    else
        scrollVelocity[0] = 0;
    if (p[1] < MAP_VIEW_EDGE || mapViewKeyDown(platform::keys::Up))
        scrollVelocity[1] = -MAP_VIEW_SCROLL_UNIT;
    else if (p[1] >= h - MAP_VIEW_EDGE || mapViewKeyDown(platform::keys::Down))
        scrollVelocity[1] = MAP_VIEW_SCROLL_UNIT;
    else
        scrollVelocity[1] = 0;
}

void IGMapView::interpolateScroll(uint32_t now)
{
    const int32_t remaining = ticksUntil(scrollEndTime, now);
    for (int i = 0; i < 2; ++i) {
        // Linear: from 0 to 100 over 250 ticks with 50 remaining gives 100 - 100 * 50 / 250 = 80;
        // a zero duration or a passed end time gives the target.
        if (remaining <= 0 || scrollDuration == 0)
            scrollPosition[i] = scrollTarget[i];
        else
            scrollPosition[i] = scrollTarget[i] - (scrollTarget[i] - scrollFrom[i]) * float(remaining) *
                                                      (1.0f / float(scrollDuration));
    }
}

void IGMapView::onAnimate(int32_t steps, int32_t)
{
    TraceScope scope("IGMapView::onAnimate");
    if (steps == 0)
        return;
    float position[2];
    if (!scrollVelocity[0] && !scrollVelocity[1] && !scrollSpeed[0] && !scrollSpeed[1]) {
        interpolateScroll(mapViewTicks());
        position[0] = scrollPosition[0];
        position[1] = scrollPosition[1];
    } else {
        for (int i = 0; i < 2; ++i) {
            // Integer steps: a held key adds velocity * steps / 10, so velocity 4 adds 0 over 2
            // steps and 1 over 3; a released axis halves its speed, truncating 1 to 0.
            if (scrollVelocity[i] == 0)
                scrollSpeed[i] /= 2;
            else
                scrollSpeed[i] += scrollVelocity[i] * steps / 10;
            scrollSpeed[i] = std::clamp(scrollSpeed[i], -MAP_VIEW_MAX_SPEED, MAP_VIEW_MAX_SPEED);
            // The speed is divided by viewScale and zoom before it is added to the camera, so the
            // same speed moves it less when zoomed in; target and from follow so interpolation
            // resumes from here.
            position[i] = float(scrollSpeed[i]) / (painter->viewScale[i] * painter->zoom) + painter->camera[i];
            scrollTarget[i] = position[i];
            scrollFrom[i] = position[i];
        }
    }
    if (painter->gameSession) {
        const MapStore& map = painter->gameSession->mapStore;
        float cell[2];
        // The camera is clamped in cells to 0..width and 0..height and converted back; only the
        // camera takes the clamped value.
        worldToMap(cell, position);
        cellToMapPixel(position, std::clamp(cell[0], 0.0f, float(map.getWidth())),
                       std::clamp(cell[1], 0.0f, float(map.getHeight())));
    }
    painter->camera[0] = position[0];
    painter->camera[1] = position[1];
    painter->updateTransform();
}

void IGMapView::setZoom(float level)
{
    TraceScope scope("IGMapView::setZoom");
    const float v = clampZoom(level);
    // With all three equal, zoomStep keeps this level whatever the timer says.
    zoomFrom = zoomTo = zoomLevel = v;
    zoomEndTime = 0;
}

void IGMapView::stepZoomTarget(float amount)
{
    // Steps from the target, not the current level, so repeated steps add up before the change
    // finishes.
    startZoomTo(clampZoom(zoomTo + amount));
}

void IGMapView::startZoomTo(float target)
{
    zoomFrom = zoomLevel;
    zoomTo = target;
    zoomEndTime = mapViewTicks() + zoomDuration;
}

void IGMapView::zoomStep()
{
    const float before = zoomLevel;
    const int32_t remaining = ticksUntil(zoomEndTime, mapViewTicks());
    if (remaining <= 0)
        zoomLevel = zoomTo;
    else
        zoomLevel = zoomTo - float(remaining) * (zoomTo - zoomFrom) / float(zoomDuration);
    if (zoomLevel != before)
        notify(NOTIFY_ZOOM_CHANGED);
    // The scale is 2 to the power level / 3: level 3 doubles, level -3 halves, and -4..4 spans
    // about 0.40 to 2.52.
    painter->setZoom(float(std::pow(2.0, double(zoomLevel) * double(0.33333334f))));
    painter->updateTransform();
}

void IGMapView::hilite(const int32_t p[2])
{
    TraceScope scope("IGMapView::hilite");
    float screen[2] = {float(p[0]), float(p[1])};
    float pixel[2];
    painter->toMap(screen[0], screen[1], pixel[0], pixel[1]);
    float cell[2];
    worldToMap(cell, pixel);
    painter->hilite(int32_t(cell[0]), int32_t(cell[1]));
}

void IGMapView::onPaint()
{
    mapViewState->onPaint();
}

void IGMapView::onLeave()
{
    mapViewState->onLeave();
}

bool IGMapView::onMove(const Point<int>& p)
{
    TraceScope scope("IGMapView::onMove");
    const int32_t point[2] = {p.x, p.y};
    hilite(point);
    mapViewState->onMove(p);
    return true;
}

bool IGMapView::onDrag(const Point<int>& p)
{
    TraceScope scope("IGMapView::onDrag");
    const int32_t point[2] = {p.x, p.y};
    hilite(point);
    mapViewState->onDrag(p);
    return true;
}

bool IGMapView::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGMapView::onPress");
    if (mapViewState->onPress(p, key))
        return true;
    return IGViewBase::onPress(p, key);
}

bool IGMapView::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGMapView::onRelease");
    if (mapViewState->onRelease(p, key))
        return true;
    return IGViewBase::onRelease(p, key);
}

bool IGMapView::onWheel(const Point<int>&, int32_t delta)
{
    TraceScope scope("IGMapView::onWheel");
    // One level per 1920 / 16 = 120 delta units; a smaller delta such as 60 adds 0.5, which
    // clampZoom's truncation drops when the target is an integer.
    stepZoomTarget(float(delta) * MAP_VIEW_ZOOM_STEP / 1920.0f);
    return true;
}

void IGMapView::onPosition()
{
    TraceScope scope("IGMapView::onPosition");
    Rect absolute{};
    getAbsolutePosition(absolute);
    Rect shown{};
    // The painter's viewport is the part of the view inside the environment's rect, or the whole
    // absolute rect without an environment.
    if (environment)
        shown = intersectRects(absolute, environment->rect);
    else
        shown = absolute;
    painter->setViewport(shown);
}
