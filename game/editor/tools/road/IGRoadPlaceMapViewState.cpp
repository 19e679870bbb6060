/*
 * The road tool's map view state, built on the shared segment placing state with a road segment
 * factory for one player. While no run is being laid it shows a road piece under the pointer, with
 * its footprint tinted by whether a road may stand there. It also keeps a list of the goods a road
 * piece needs. The list is built once from the road type's requirement records. Its counts are
 * refreshed whenever the road context callback reports a number of pieces. onPaint writes the
 * lines beside the pointer, and reallyRemoveResources takes the counted goods from the player's
 * stores.
 */
#include "game/editor/tools/road/IGRoadPlaceMapViewState.h"

#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "game/editor/tools/segment/PiecePreview.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/roads/RSSegmentFactory.h"
#include "game/roads/RoadRules.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/ui/FontCache.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/PaintFunctions.h"
#include "platform/AsciiCase.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The name looked up in the session's name index to find the road's record; both the requirement
// list and the piece preview go through it.
constexpr const char* RoadType = "road";

} // namespace

// The factory is created here and handed to the base state, which deletes it in its destructor
// after cancelling pending segments.
IGRoadPlaceMapViewState::IGRoadPlaceMapViewState(IGMapView* view, uint8_t player, bool removeMode)
    : IGSomethingPlaceMapViewState(view, new RSRoadSegmentFactory(player)),
      player(player)
{
    // removeMode belongs to the base state, so it is set in the body rather than in the
    // initializer list.
    this->removeMode = removeMode;
    // Undo and map moves replay road segments too: only while this tool is the
    // view's current state do their counts reach it.
    claimRoadContext(this, view->getPainter(), [view](int32_t pieces) {
        // The lambda captures only the view, not this, and looks up the current state at call
        // time: a count reaches a road state only while one is on top, and is dropped otherwise.
        if (auto* road = dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState()))
            road->updateResources(pieces);
    });
}

IGRoadPlaceMapViewState::~IGRoadPlaceMapViewState()
{
    // Only the list entries go here; the images they point to belong to the image cache.
    resources.clear();
    // Released here so the painter's road context no longer belongs to a destroyed state.
    releaseRoadContext(this);
}

GameSession* IGRoadPlaceMapViewState::session()
{
    return viewSession(getMapView());
}

RecordHandle IGRoadPlaceMapViewState::playerHandle()
{
    GameSession* s = session();
    // Handle 0 when the view's painter has no session.
    return s ? s->getPlayer(player) : 0;
}

void IGRoadPlaceMapViewState::updateResources(int32_t pieces)
{
    TraceScope scope("IGRoadPlaceMapViewState::updateResources");
    GameSession* s = session();
    // With ROAD_NO_PLAYER, no session or no database, nothing is counted and the list keeps its
    // old numbers.
    if (player == ROAD_NO_PLAYER || !s || !s->database)
        return;
    DataBase& db = *s->database;
    // The list is built only on the first call that passes the checks above; later calls only
    // recount.
    if (resources.empty()) {
        const RecordHandle road = s->findByNameIndex(RoadType);
        // Each requirement record of the road gives one line: its parent through what2requirements
        // is the good, and its Amount field is the amount per piece.
        for (RecordHandle need : db.children(road, s->relations.who2requirements)) {
            RoadResourceLine line;
            line.resource = db.getParent(need, s->relations.what2requirements);
            line.amountPerPiece = readField(s->getRecordData(need), Fields::Requirements::Amount);
            // A good named "Wood" would load "swood.tga": "s", the name and the extension, all
            // lowered.
            const std::string file =
                platform::asciiLower("s" + readText(s->getRecordData(line.resource), Fields::UnitProperties::Name) + ".tga");
            line.image = loadImage(file);
            SurfaceDesc desc {};
            // Without an image or its surface info the size stays 0 by 0, so onPaint draws an
            // empty rectangle for it.
            if (line.image && line.image->getInfo(desc)) {
                line.imageWidth = desc.width;
                line.imageHeight = desc.height;
            }
            resources.push_back(line);
        }
    }
    const RecordHandle owner = playerHandle();
    for (RoadResourceLine& line : resources) {
        int capacity = 0;
        line.inStores = s->getResourceAmountInStores(owner, line.resource, capacity);
        // For example, 4 pieces of a good needed 3 per piece give needed 12; the stock is read
        // afresh on every call.
        line.needed = pieces * line.amountPerPiece;
    }
}

// The stock is read again before taking anything, since it may have changed since the last count.
void IGRoadPlaceMapViewState::reallyRemoveResources()
{
    TraceScope scope("IGRoadPlaceMapViewState::reallyRemoveResources");
    GameSession* s = session();
    if (!s)
        return;
    const RecordHandle owner = playerHandle();
    for (RoadResourceLine& line : resources) {
        int capacity = 0;
        line.inStores = s->getResourceAmountInStores(owner, line.resource, capacity);
        // Never takes more than is stored: needed 12 with 7 in stores removes 7 and leaves needed
        // at 7.
        line.needed = std::min(line.needed, line.inStores);
        s->removeResourceFromPlayer(owner, line.resource, line.needed);
    }
}

bool IGRoadPlaceMapViewState::mayBuildAt(const int32_t cell[2])
{
    TraceScope scope("IGRoadPlaceMapViewState::mayBuildAt");
    GameSession* s = session();
    // False without a session; otherwise the road rules decide on the session's map.
    return s && mayBuildRoadAt({cell[0], cell[1]}, s->mapStore);
}

// Reuses the scratch object the base state created: gives it the road's type id, restarts its
// animation, marks it a structure, links it into the cell and shows the footprint red where a road
// may not stand.
void IGRoadPlaceMapViewState::drawPlacingObject(const int32_t cell[2])
{
    TraceScope scope("IGRoadPlaceMapViewState::drawPlacingObject");
    GameSession* s = session();
    const Point<int> at {cell[0], cell[1]};
    // Off the map, without a session or without a road record or graphics group, the scratch
    // object stays off the map.
    if (!s || !s->mapStore.isInside(at))
        return;
    const RecordHandle road = s->findByNameIndex(RoadType);
    ObjectEntry* entry = s->mapStore.getObject(placingObjectId);
    if (!road || !entry)
        return;
    entry->typeId = readField(s->getRecordData(road), Fields::UnitProperties::TypeId);
    InGamePainter* painter = getMapView()->getPainter();
    const GfxMgr::GfxGroup* group = pieceGroup(*s, *painter, entry->typeId);
    if (!group)
        return;
    // Time 0 when the session has no game clock.
    MapStore::activateAnimation(entry, 0, 0, s->gameClock ? s->gameClock->getTime() : 0.0);
    entry->flags = (entry->flags & ~OBJECT_FLAG_OVERLAY) | OBJECT_FLAG_STRUCTURE;
    placePieceObject(s->mapStore, *entry, at);
    s->mapStore.insertObject(placingObjectId);
    // Roads show their footprint without the one-cell margin that walls use.
    showPieceFootprint(painter, *group, false, !mayBuildRoadAt(at, s->mapStore));
}

// Needed 12 with 7 in stores gives "12/7" in ROAD_SHORT_COLOUR; equal or smaller needs give
// ROAD_ENOUGH_COLOUR. snprintf cuts the text at the 32 bytes of the buffer.
uint16_t IGRoadPlaceMapViewState::lineLabel(const RoadResourceLine& line, char text[32])
{
    std::snprintf(text, 32, "%d/%d", line.needed, line.inStores);
    return line.needed > line.inStores ? ROAD_SHORT_COLOUR : ROAD_ENOUGH_COLOUR;
}

void IGRoadPlaceMapViewState::onPaint()
{
    TraceScope scope("IGRoadPlaceMapViewState::onPaint");
    // The map is painted first so the lines are drawn over it.
    IGMapViewState::onPaint();
    if (player == ROAD_NO_PLAYER || resources.empty())
        return;
    GamePoint mouse {0, 0};
    // Without a game object the lines are drawn from the screen's corner.
    if (theGame)
        theGame->getMousePosition(mouse);
    IGMapView* view = getMapView();
    PaintContext pc;
    if (view->environment)
        view->environment->getPaint(view, pc, view->viewportClip);
    // Nothing is drawn when the environment gives no paint device.
    if (!pc.device)
        return;
    const BitMapFont* font = loadFont("albertus_M_10");
    int32_t row = 0;
    for (const RoadResourceLine& line : resources) {
        char text[32];
        const uint16_t colour = lineLabel(line, text);
        // Lines are 10 pixels apart starting 30 below the pointer: the third line (row 2) lands at
        // mouse.y + 50, its icon at x + 30 and its text at x + 60.
        const int32_t y = mouse.y + 30 + 10 * row++;
        textout(pc, {mouse.x + 60, y}, text, int32_t(std::strlen(text)), font, colour);
        drawImage(pc, {mouse.x + 30, y}, line.image, Rect {0, 0, line.imageWidth, line.imageHeight});
    }
}

void IGRoadPlaceMapViewState::reset(bool remove)
{
    TraceScope scope("IGRoadPlaceMapViewState::reset");
    // Pending segments are undone before placing goes off, so switching modes never leaves half a
    // run on the map.
    segmentPlacer.cancel();
    enablePlacing(false);
    removeMode = remove;
}

// The view's state stack gets the new state in building mode; popping it later deletes it.
void startRoadPlacer(IGMapView* view)
{
    // The roads tool passes no player, so no goods are counted.
    if (view)
        view->pushMapViewState(new IGRoadPlaceMapViewState(view, 0, false));
}

void setRoadRemoving(IGMapView* view, bool remove)
{
    if (!view)
        return;
    // A right click on the map ends the road state while the panel stays open:
    // its buttons then start a new one, so that they never do nothing.
    auto* road = dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState());
    // A new state is started only when no road state is current and the view's stack is empty;
    // with some other state on top, the buttons change nothing.
    if (!road && view->stateStack.empty()) {
        startRoadPlacer(view);
        road = dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState());
    }
    if (road)
        road->reset(remove);
}
