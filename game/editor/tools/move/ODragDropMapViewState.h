// The move tool: a click or a rectangle selects as the plain view does; the
// next left click drops the lowest selected object on the cell under the
// mouse. A right click leaves the tool.
#pragma once

#include "game/mapview/IGMapViewState.h"

// True while a move tool exists: the editor frame then leaves the unit dialog
// alone when the selection changes.
extern bool objectDragActive;

class ODragDropMapViewState : public IGMapViewState {
public:
    explicit ODragDropMapViewState(IGMapView* view);
    ~ODragDropMapViewState() override;

    // False after a drop, so the view behind sees the release too.
    bool onRelease(const Point<int>& p, int32_t key) override;
};

// Replaces the current tool of the editor's map view with the move tool.
void startObjectDragDrop();
