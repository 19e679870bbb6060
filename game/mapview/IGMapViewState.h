// What the mouse and keys do on a map view. The base is the plain view's
// bottom state: selection rectangle, right-click interaction, zoom and arrow
// keys; every editor tool derives its own state from it.
#pragma once

#include "platform/Window.h"
#include "game/core/Point.h"

#include <cstdint>

class IGMapView;
class MapStore;

class IGMapViewState {
public:
    explicit IGMapViewState(IGMapView* view) : mapView(view) {}
    virtual ~IGMapViewState() = default;
    IGMapViewState(const IGMapViewState&) = delete;
    IGMapViewState& operator=(const IGMapViewState&) = delete;

    virtual IGMapView* getMapView() { return mapView; }
    virtual bool onPress(const Point<int>& p, int32_t key);
    virtual bool onRelease(const Point<int>& p, int32_t key);
    virtual void onDrag(const Point<int>& p);
    virtual void onMove(const Point<int>& p);
    virtual void onPaint();
    virtual void onLeave();

    void beginSelect(const Point<int>& p);
    void endSelect(const Point<int>& p);

protected:
    // The map pixel under a view point, truncated toward zero.
    Point<int> mapPixelAt(const Point<int>& p);
    // The cell under a view point, in the integer form (not clamped).
    Point<int> cellAt(const Point<int>& p);
    // The cell of a map pixel, clamped into the map: a right click beyond an
    // edge interacts with the border cell.
    static Point<int> borderCell(const Point<int>& pixel, const MapStore& map);
    void interactAt(const Point<int>& p);

    IGMapView* mapView;
};
