// The base of the road and wall tools: a scratch object follows the pointer
// while nothing is built; a left click fixes a start cell, the pointer drags
// one straight pending segment from it, and each further click commits it and
// continues from its end. In remove mode presses and drags remove instead.
#pragma once

#include "game/map/ObjectEntry.h"
#include "game/mapview/IGMapViewState.h"
#include "game/roads/RSSegmentPlacer.h"

#include <cstdint>

class RSSegmentFactory;

// Tells the listeners of the root view that a placing tool ended.
constexpr uint32_t LISTENER_PLACING_ENDED = 0x800000;

class IGSomethingPlaceMapViewState : public IGMapViewState {
public:
    // Takes the factory; the painter of the view must have a session.
    IGSomethingPlaceMapViewState(IGMapView* view, RSSegmentFactory* factory);
    ~IGSomethingPlaceMapViewState() override;

    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;
    void onDrag(const Point<int>& p) override;
    void onMove(const Point<int>& p) override;

    // Puts the placing object on the map at the cell; only called while it is off the map.
    virtual void drawPlacingObject(const int32_t cell[2]);
    virtual void removePlacingObject();
    virtual bool mayBuildAt(const int32_t cell[2]);
    virtual void enablePlacing(bool on);

    RSSegmentFactory* segmentFactory;
    RSSegmentPlacer segmentPlacer;
    int32_t segmentStart[2] = {0, 0};
    int32_t segmentEnd[2] = {0, 0};
    bool placing = false;
    bool removeMode = false;
    ObjectId placingObjectId = 0;

protected:
    // Cells outside the map never reach the segment placer.
    bool insideMap(const Point<int>& cell);
    void drawPlacingObjectAt(const Point<int>& cell);

private:
    MapStore* placerMap();
};
