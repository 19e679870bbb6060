// What the mouse and keys do on a map view. The base is the plain view's
// bottom state: selection rectangle, right-click interaction, zoom and arrow
// keys; every editor tool derives its own state from it.
#pragma once

#include "game/core/Point.h"

#include <cstdint>

class IGMapView;
class MapStore;

// Key codes the map view states read.
constexpr int32_t KEY_LEFT_BUTTON = 0x100;
constexpr int32_t KEY_RIGHT_BUTTON = 0x101;
constexpr int32_t KEY_SHIFT = 0x200;
constexpr int32_t KEY_CONTROL = 0x201;
constexpr int32_t KEY_PAD_PLUS = 0xA9;
constexpr int32_t KEY_PAD_MINUS = 0xA5;
constexpr int32_t KEY_PAD_STAR = 0x8D;
constexpr int32_t KEY_END = 0xBA;
constexpr int32_t KEY_HOME = 0xB5;
constexpr int32_t KEY_ENTER = 0x85;
constexpr int32_t KEY_LEFT = 0xB8;
constexpr int32_t KEY_RIGHT = 0xB9;
constexpr int32_t KEY_UP = 0xB6;
constexpr int32_t KEY_DOWN = 0xBB;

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
