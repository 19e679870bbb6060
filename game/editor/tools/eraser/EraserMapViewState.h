// The eraser tool: every left press and every drag erases the objects that
// the eraser panel's filter picks under the eraser at the cell under the
// mouse, and the painter marks exactly those cells.
#pragma once

#include "game/mapview/IGMapViewState.h"

class InGamePainter;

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

// The painter marks a w x h footprint around the highlighted cell, without a
// placing object, margin or blocked tint.
void markFootprint(InGamePainter* painter, Point<int> size);

// Makes a new tool state current on the editor's map view. The previous tool
// goes first, so its destructor cannot reset the new tool's footprint.
void startMapViewTool(IGMapViewState* (*make)(IGMapView* view));

// Replaces the current tool of the editor's map view with a new eraser.
void startObjectEraser();
