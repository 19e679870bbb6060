// The editor's map view: the map view with the editor's keys and mouse
// bindings, the unit dialog that follows the selection, and the altitude and
// terrain tile edits its tools call. Those edits are defined in the terrain and
// altitude tools' folders (game/editor/tools/), beside the states that use them.
#pragma once

#include "game/core/Point.h"
#include "game/db/DataBase.h"
#include "game/map/ObjectEntry.h"
#include "game/mapview/IGMapView.h"

class MapMgr;
class MapStore;

class EIGMapView : public IGMapView {
public:
    // With the editor's base state at the bottom of the state stack.
    EIGMapView(int32_t id, IGViewBase* parent, const Rect& rect);
    // With a bottom state of the caller's.
    EIGMapView(int32_t id, IGViewBase* parent, const Rect& rect, IGMapViewState* initialState);

    void onHover() override {}
    // Shift and the left button move the first selected object; tool keys and
    // the digits 1 to 8 are the editor's; the rest goes to the current state.
    bool onPress(const Point<int>& p, int32_t key) override;

    void doEditorStuff() override;
    // Opens, replaces, completes or closes the unit dialog after the selection changed.
    void createUnitDialog(bool unused);

    // Altitude and water. True outside the map and where water touches the
    // point; a point where water and land meet is brought down to height 0.
    virtual bool isWater(Point<int> cell);
    // Forces the altitude and pulls the surroundings within maxGradient of it.
    void setAltitudeAtBrutally(Point<int> cell, uint8_t altitude, MapStore* mapStore);
    // Levels the water and the borders of the whole map.
    void makeWaterPlane();

    // Terrain tiles. Variant 0 is a random type of the class's run.
    virtual void setTerrainTileAt(Point<int> cell, int32_t terrainClass, int32_t variant, MapStore* mapStore,
                                  MapMgr* mapMgr);
    void ensureSurroundings(Point<int> cell, uint32_t type, MapStore* mapStore, MapMgr* mapMgr);
    void checkObjectsOnTerrainAt(Point<int> cell, MapStore* mapStore, MapMgr* mapMgr);
    void addTerrainUnderRes(Point<int> cell, RecordHandle properties);
    void setAltitudeUnderMinecavern(Point<int> cell, const void* propertiesData);
    // Tile ids (type << 8 | index), -1 when the class or type has no fitting tile.
    static int32_t anyTile(int32_t terrainClass, int32_t variant, const MapMgr* mapMgr);
    static int32_t any1x1Tile(int32_t terrainClass, int32_t variant, const MapMgr* mapMgr);

    uint8_t maxGradient = 100;

private:
    void removeUnitOnTerrain(ObjectId id);
    // The cell under the editor state's last mouse position.
    Point<int> cellUnderMouse();
};
