// The road tool: lays roads in straight runs or removes them, shows a road
// piece under the pointer in green or red, and lists beside the pointer what
// the run being dragged needs of each good against the player's stores.
#pragma once

#include "game/db/DataBase.h"
#include "game/editor/tools/segment/IGSomethingPlaceMapViewState.h"

#include <cstdint>
#include <list>

class GameSession;
class IGImageResource;

// One good a road piece needs.
struct RoadResourceLine {
    RecordHandle resource = 0;
    int32_t amountPerPiece = 0;
    int32_t inStores = 0;
    int32_t needed = 0;
    // Owned by the image cache.
    IGImageResource* image = nullptr;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
};

constexpr uint8_t ROAD_NO_PLAYER = 255;
constexpr uint16_t ROAD_SHORT_COLOUR = 0xFF88;
constexpr uint16_t ROAD_ENOUGH_COLOUR = 0xFFFF;

class IGRoadPlaceMapViewState : public IGSomethingPlaceMapViewState {
public:
    IGRoadPlaceMapViewState(IGMapView* view, uint8_t player, bool removeMode);
    ~IGRoadPlaceMapViewState() override;

    // Recounts the goods for a run of that many new road pieces.
    void updateResources(int32_t pieces);
    // Takes the counted goods out of the player's stores.
    void reallyRemoveResources();
    bool mayBuildAt(const int32_t cell[2]) override;
    void drawPlacingObject(const int32_t cell[2]) override;
    void onPaint() override;
    // Cancels the pending run and switches between laying and removing.
    void reset(bool removeMode);

    // The text of a line beside the pointer ("needed/in stores") and its colour.
    static uint16_t lineLabel(const RoadResourceLine& line, char text[32]);

    uint8_t player;
    std::list<RoadResourceLine> resources;

private:
    GameSession* session();
    RecordHandle playerHandle();
};

// The roads tool's placing state: pushed over the base state, then switched between building and removing;
// the switch starts a new one over the base state when a right click has ended the last.
void startRoadPlacer(IGMapView* view);
void setRoadRemoving(IGMapView* view, bool remove);
