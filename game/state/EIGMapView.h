// The editor's map view: the map view with the editor's terrain operations
// that its brushes call, and the hook that tells the editor frame about a
// new selection.
#pragma once

#include "game/mapview/IGMapView.h"
#include "game/ui/Point.h"

class MapMgr;
class MapStore;

class EIGMapView : public IGMapView {
public:
    using IGMapView::IGMapView;

    void doEditorStuff() override;
    // True outside the map and where a water tile meets the cell; a cell
    // where water and land meet is set to height 0.
    virtual bool isWater(Point<int> cell);
    // Replaces the tile under the cell (tile 0: a random variant of the type),
    // keeping height and isle and clearing the top four bits.
    virtual void setTerrainTileAt(Point<int> cell, int32_t terrainClass, int32_t tile, MapStore* mapStore,
                                  MapMgr* mapMgr);
};
