// The eraser tool: every left press and every drag erases the objects that
// the eraser panel's filter picks under the eraser at the cell under the
// mouse, and the painter marks exactly those cells.
#pragma once

#include "game/mapview/IGMapViewState.h"

class EraserMapViewState : public IGMapViewState {
public:
    explicit EraserMapViewState(IGMapView* view);
    ~EraserMapViewState() override;

    // Swallows every press, so no default key reaches the map.
    bool onPress(const Point<int>& p, int32_t key) override;
    void onDrag(const Point<int>& p) override;

private:
    void eraseUnderMouse();
};

// The cell under the last mouse position, as the view marks it: the press
// and release points are not used for it.
Point<int> cellUnderMouse(IGMapView* view);

// Replaces the current tool of the editor's map view with a new eraser.
void startObjectEraser();
