// The editor map view's mouse behaviour whenever no tool has pushed a state
// of its own: the selection rectangle, and the right button kept from the
// views behind.
#pragma once

#include "game/mapview/IGMapViewState.h"

class EIGMapViewState : public IGMapViewState {
public:
    using IGMapViewState::IGMapViewState;

    bool onPress(const Point<int>& p, int32_t key) override;
    // The view makes its base state before it exists itself.
    void bind(IGMapView* view) { mapView = view; }

private:
    // Every selected object that still exists, the highest id first, each undoably.
    void eraseSelection();
};
