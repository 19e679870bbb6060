// The ground tool: a left press and drag paint a terrain type (one tile or a
// random tile per cell) under a brush, a square cut by a disc.
#pragma once

#include "game/mapview/IGMapViewState.h"

#include <cstdint>

class EIGMapView;
class MapMgr;
class MapStore;

class IGSetTerrainMapViewState : public IGMapViewState {
public:
    IGSetTerrainMapViewState(EIGMapView* view, int32_t terrainClass, int32_t terrainTile, uint32_t brushSize);
    ~IGSetTerrainMapViewState() override;

    void setTerrainBrush(int32_t terrainClass, int32_t terrainTile, uint32_t brushSize);
    void setTerrainAt(Point<int> cell);
    void setTerrain(Point<int> cell);

    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;
    void onDrag(const Point<int>& p) override;
    void onMove(const Point<int>& p) override;

    // The cell of the last painting drag, shared by every terrain state.
    static Point<int> lastDragCell;

    MapStore* mapStore = nullptr;
    MapMgr* mapMgr = nullptr;
    int32_t terrainClass = 0;
    int32_t terrainTile = 0;
    uint32_t brushSize = 0;
    bool stroking = false;

private:
    EIGMapView* editorView;
};
