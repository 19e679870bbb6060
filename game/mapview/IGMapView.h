// The widget that shows the map: owns the painter, the camera with its
// interpolated and velocity scrolling, the zoom, and a stack of map view
// states that decide what presses, drags and releases mean.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <cstdint>
#include <deque>

class IGMapViewState;
class InGamePainter;

constexpr int32_t MAP_VIEW_SCROLL_UNIT = 4;
constexpr int32_t MAP_VIEW_ZOOM_STEP = 16;
constexpr int32_t MAP_VIEW_EDGE = 20;
constexpr int32_t MAP_VIEW_MAX_SPEED = 300;
constexpr int32_t NOTIFY_ZOOM_CHANGED = 6;
constexpr int32_t NOTIFY_MAP_VIEW_ENTER = 3001;

class IGMapView : public IGCaptionView {
public:
    // initialState may be null: a plain IGMapViewState is then the bottom state.
    IGMapView(int32_t id, IGViewBase* parent, const Rect& rect, IGMapViewState* initialState);
    ~IGMapView() override;

    void onAnimate(int32_t steps, int32_t value) override;
    void onPaint() override;
    void onLeave() override;
    bool onMove(const Point<int>& p) override;
    bool onDrag(const Point<int>& p) override;
    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;
    bool onWheel(const Point<int>& p, int32_t delta) override;
    void onPosition() override;

    InGamePainter* getPainter() { return painter; }
    IGMapViewState* getMapViewState() { return mapViewState; }

    // Pops first, so a tool's state replaces the previous tool's over the bottom state.
    void pushMapViewState(IGMapViewState* state);
    void replaceMapViewState(IGMapViewState* state) { pushMapViewState(state); }
    void popMapViewState();
    void flushMapViewStateStack();

    void setScrollPosition(const float point[2]);
    void scrollTo(const float point[2], int32_t durationMs);
    void setScrollVelocity(const int32_t velocity[2]);
    void updateScrollAccel(const int32_t viewPoint[2]);
    void interpolateScroll(uint32_t now);
    void setZoom(float level);
    // Moves the zoom target by `amount` levels (truncated, kept within -4..4) over zoomDuration.
    void stepZoomTarget(float amount);
    // Sets the zoom target at once and restarts the zoom change from the current level.
    void startZoomTo(float target);
    // Interpolates the zoom level and hands it to the painter; run once per paint.
    void zoomStep();
    void hilite(const int32_t viewPoint[2]);

    // The editor's view tells its frame that the selection may have changed.
    virtual void doEditorStuff() {}

    float zoomFrom = 0;
    float zoomTo = 0;
    float zoomLevel = 0;
    uint32_t zoomEndTime = 0;
    uint32_t zoomDuration = 250;
    int32_t scrollVelocity[2] = {0, 0};
    int32_t selectAnchor[2] = {0, 0};
    bool edgeScrolling = false;
    IGMapViewState* mapViewState = nullptr;
    int32_t scrollSpeed[2] = {0, 0};
    InGamePainter* painter = nullptr;
    float scrollFrom[2] = {0, 0};
    float scrollTarget[2] = {0, 0};
    float scrollPosition[2] = {0, 0};
    uint32_t scrollEndTime = 0;
    uint32_t scrollDuration = 250;
    std::deque<IGMapViewState*> stateStack;
};
