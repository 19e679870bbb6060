// The map view state with which the editor places one chosen object type:
// the placing object previews the type under the mouse, the painter tints its
// footprint cell by cell, a left click places it.
#pragma once

#include "game/db/DataBase.h"
#include "game/map/ObjectEntry.h"
#include "game/mapview/IGMapViewState.h"

#include <cstdint>

class GameSession;
class InGamePainter;
class MapStore;
struct ObjectEntry;

class IGBuildingPlacer : public IGMapViewState {
public:
    // The largest footprint, margin included, whose cells the bitmap marks.
    static constexpr int32_t MarkedColumns = 32;
    static constexpr int32_t MarkedRows = 1024;

    IGBuildingPlacer(InGamePainter* painter, IGMapView* mapView, uint8_t player, int32_t options);
    ~IGBuildingPlacer() override;

    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;
    void onDrag(const Point<int>& p) override;
    void onMove(const Point<int>& p) override;

    void setPlacingType(uint16_t typeId, int32_t brush);
    void resetPlacingType();
    bool canPlace();
    bool canPlaceGate(const Point<int>& cell);
    void buildIt();

    // Whether the area with its anchor at the lower right corner may hold a
    // type with the forbidden mask; the border rule of bit 0x800 included.
    bool isAreaBlocked(int32_t ax, int32_t ay, int32_t width, int32_t height, uint32_t mask) const;

    int32_t options;
    int32_t brushSize = 0;
    Point<int> cursorCell{0, 0};
    Point<int> margin{0, 0};
    GameSession* gameSession = nullptr;
    MapStore* mapStore = nullptr;
    InGamePainter* painter = nullptr;
    bool forceUpdate = false;
    RecordHandle properties = 0;
    uint8_t player;
    uint32_t blockedCells[MarkedRows] = {};

private:
    ObjectEntry* placingObject() const;
    // The footprint of the placing object's graphics group; false without a group.
    bool footprint(int32_t& width, int32_t& height) const;
    RecordHandle unitTypeOfProperties() const;
    uint8_t objectClass() const;
    // The type's properties record for the player's party, as the gate switch chooses it.
    RecordHandle propertiesForPlayer(RecordHandle unitType) const;
    // Takes the placing object off the map when the placer loses its type.
    void removePlacingObject();
    // Moves the preview to the cell and marks its blocked cells; a mine may
    // switch to its other variant once.
    void updatePreview(const Point<int>& cell, bool maySwitchMine);
    // The undo record of one object placed on the cell; firstMade is the
    // owner's next object id before the placement, so that the undo leaves
    // what stood there before.
    void pushPlacementUndo(const Point<int>& cell, uint16_t typeId, ObjectId firstMade);
    // A knight's template, then what the session adds around the unit.
    void completePlacement(RecordHandle unit, const Point<int>& pos, RecordHandle props, RecordHandle playerRecord);
    // The owner's standard template, bound to the knight and its cell.
    void makeKnightTemplate(RecordHandle unit, const Point<int>& pos);
    // Resources of the type's variants that fit the ground, scattered around the anchor.
    void brushPlacement(const Point<int>& anchor, RecordHandle props);
};
