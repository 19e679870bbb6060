// The height tool: a square brush, heaviest at its centre, raises, lowers or
// levels the ground; every changed height stays within maxDiff of its edge
// neighbours (twice that diagonally) and cells at water never change.
#pragma once

#include "game/mapview/IGMapViewState.h"

#include <cstdint>
#include <vector>

class EIGMapView;
class MapStore;

class IGSetAltitudeMapViewState : public IGMapViewState {
public:
    IGSetAltitudeMapViewState(EIGMapView* view, int32_t radius, uint8_t height, bool relative, uint8_t maxDiff);
    ~IGSetAltitudeMapViewState() override;

    void reset(int32_t radius, uint8_t height, bool relative, uint8_t maxDiff);
    void setAltitudeInRange(Point<int> cell, uint32_t wanted);
    void setAltitudeAbsolute(Point<int> cell);
    void setAltitudeRelative(Point<int> cell);

    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;
    void onDrag(const Point<int>& p) override;

    // The cell of the last applying drag, shared by every altitude state.
    static Point<int> lastDragCell;

    MapStore* mapStore = nullptr;
    std::vector<uint8_t> brushWeights;
    uint32_t brushWidth = 0;
    uint32_t brushHeight = 0;
    uint8_t height = 0;
    uint32_t maxDiff = 0;
    bool relative = false;
    bool stroking = false;
    bool raising = false;

private:
    template <typename F> void applyBrush(Point<int> centre, F&& wanted);
    EIGMapView* editorView;
};
