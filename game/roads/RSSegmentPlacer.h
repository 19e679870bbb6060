// Turns the mouse gestures of the road and wall placing states into one
// pending segment from the start cell towards the cursor, snapped to the
// longer axis; commit fixes it, cancel takes it back.
#pragma once

#include "game/map/MapStore.h"
#include "game/roads/RSSegmentList.h"

class RSSegmentFactory;

class RSSegmentPlacer {
public:
    RSSegmentPlacer(MapStore* map, RSSegmentFactory* factory) : map(map), factory(factory) {}
    ~RSSegmentPlacer() { segments.undoAll(); }
    RSSegmentPlacer(const RSSegmentPlacer&) = delete;
    RSSegmentPlacer& operator=(const RSSegmentPlacer&) = delete;

    void setStart(const Point<int>& cell) { start = cell; }
    void dragTo(const Point<int>& cell);
    void dragToPoint(const Point<int>& cell) { dragTo(cell); }
    void commit() { segments.commitAll(); }
    void cancel() { segments.undoAll(); }
    void removeAt(const Point<int>& cell);
    bool hasPending() const { return !segments.empty(); }

private:
    MapStore* map;
    RSSegmentList segments;
    Point<int> start {};
    RSSegmentFactory* factory;
};
