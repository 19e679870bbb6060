/*
 * Scatters random clusters of resources and animals over the edited map, and removes them again.
 * resourceGroups gives each group its property names, a spread and the range of terrain classes it
 * may stand on. generateNewRes rebuilds the resource and animal players, clears their units and
 * looks up each group's property records once. It then throws cluster centres at random cells:
 * each centre picks a group allowed on its class, and each nearby cell draws whether and which
 * member to place, with fewer hits further out. placeAt tests the footprint area and creates the
 * unit under the player its unit class calls for.
 */
#include "game/dialogs/ResourceScattering.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "functional/random/CRandom.h"
#include "game/core/CommandMap.h"
#include "game/db/DataBase.h"
#include "game/dialogs/EIGMap.h"
#include "game/dialogs/MapGeneration.h"
#include "game/editor/EditorEnvironment.h"
#include "game/gfx/GfxMgr.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EditInGameState.h"
#include "game/state/TerrainClasses.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr const char* Trees[] = {"Oak", "Tree1", "Tree2", "Tree3", "Tree4", "Tree5", "Tree6", "Tree7"};
constexpr const char* DesertPlants[] = {"Cactus1", "Cactus2", "Cactus3", "Cactus4", "Cactus5", "Cactus6",
                                        "Cactus7", "Cactus8", "Yucca1",  "Yucca2",  "Palm1",   "Palm2",
                                        "Palm3",   "Palm4",   "Palm5",   "Palm6"};
constexpr const char* Bananas[] = {"Banana1", "Banana2"};
constexpr const char* Fruit[] = {"Fruit_Tree1",  "Fruit_Tree2",  "Berry_Bush1", "Berry_Bush2",
                                 "Fruit_Plant1", "Fruit_Plant2", "Grape",       "Grape2"};
constexpr const char* Stones[] = {"Stone1", "Stone2", "Stone3"};
constexpr const char* Rocks[] = {"DesStone1",    "DesStone2",    "DesStone3",    "Crater1",      "Crater2",
                                 "Rock_large_1", "Rock_large_2", "Rock_large_3", "Rock_med_1",   "Rock_med_2",
                                 "Rock_med_3",   "Rock_small_1", "Rock_small_2", "Rock_small_3"};
constexpr const char* SwampPlants[] = {"Mushrooms1", "Mushrooms2", "Mushrooms3", "Reed1", "Reed2",
                                       "Reed3",      "Herbs1",     "Herbs2",     "Herbs3"};
constexpr const char* Plants[] = {"Plant1", "Plant2", "Plant3", "Plant4", "Plant5"};
constexpr const char* Reefs[] = {"Reef1", "Reef2", "Reef3"};
constexpr const char* Animals[] = {"Buck", "Wildboar", "Wolf", "Snake", "Rabbit", "Ostrich", "Lizard"};
constexpr const char* Fish[] = {"Fish1"};

template <size_t N>
constexpr ResourceGroup group(const char* const (&names)[N], int32_t spread, int32_t minClass, int32_t maxClass)
{
    // The count comes from the array length, so names and count cannot disagree.
    return {names, int32_t(N), spread, minClass, maxClass};
}

// Cap on counted placements; it is checked only between clusters, so the last cluster may go past
// it.
constexpr uint32_t PlacementLimit = 16384;
constexpr uint16_t PlainPlacementBit = 0x100;
constexpr uint8_t ResourceKind = 6;
constexpr uint8_t AnimalKind = 5;
constexpr uint32_t ResourcePlayerText = 5400;

// The class of each terrain type, -1 without a type table.
using TypeClasses = std::array<int32_t, MapMgr::TerrainTypeCount>;

TypeClasses typeClasses(const MapMgr* mgr)
{
    TypeClasses classes;
    for (uint32_t t = 0; t < classes.size(); ++t)
        classes[t] = mgr ? terrainClassOf(*mgr, t) : -1;
    return classes;
}

int32_t cellClass(const MapStore& map, const TypeClasses& classes, uint32_t x, uint32_t y)
{
    return classes[terrainType(map.getTerrainAt({int(x), int(y)}))];
}

// One cell of a cluster, its draw taken; false when the cell is skipped.
bool placeAt(GameSession& session, RecordHandle properties, int px, int py)
{
    if (!properties)
        return false;
    const void* data = session.getRecordData(properties);
    const uint16_t typeId = readField(data, Fields::UnitProperties::TypeId);
    // The low ten bits of the type id, shifted to the top of the key, select the graphics group;
    // with no group nothing is placed.
    const GfxMgr::GfxGroup* gfx = session.gfxMgr ? session.gfxMgr->getGroup(uint32_t(typeId & 0x3FF) << 22) : nullptr;
    if (!gfx)
        return false;
    const uint16_t mask = readField(data, Fields::UnitProperties::ForbiddenMask);
    int w = gfx->hasFootprint() ? int(gfx->footprintWidth()) : 1;
    int h = gfx->hasFootprint() ? int(gfx->footprintHeight()) : 1;
    // A footprint bigger than one cell gets a one-cell margin on each side: 2 by 2 is tested as 4
    // by 4.
    if (w > 1 || h > 1)
        w += 2, h += 2;
    Point<int> position{px, py};
    // Without the plain bit the tested area moves by (-1, +1) and grows by 3 more: a 2 by 2
    // footprint is tested as 7 by 7 at px-1, py+1.
    if (!(mask & PlainPlacementBit)) {
        position = {px - 1, py + 1};
        w += 3, h += 3;
    }
    if (session.isAreaBlocked(position, {w, h}, mask))
        return false;
    const uint8_t kind = readField(data, Fields::UnitProperties::UnitClass);
    if (kind == ResourceKind)
        session.newUnit(ResourcePlayer, properties, position, 0, 0);
    else if (kind == AnimalKind)
        session.newUnit(AnimalPlayer, properties, position, 0, 0);
    // Counted whatever the kind and whatever the creation answered.
    return true;
}

} // namespace

// Each group has names, a spread and its lowest and highest terrain class. A larger spread thins a
// cluster faster away from its centre: Reefs, at 500, rarely reach past the centre cell.
const ResourceGroup resourceGroups[RESOURCE_GROUP_COUNT] = {
    group(Trees, 4, 2, 2),       group(DesertPlants, 6, 1, 1), group(Bananas, 7, 1, 2), group(Fruit, 5, 2, 2),
    group(Stones, 2, 2, 2),      group(Rocks, 8, 1, 1),        group(SwampPlants, 3, 3, 3), group(Plants, 2, 2, 2),
    group(Reefs, 500, 0, 0),     group(Animals, 200, 1, 3),    group(Fish, 4, 0, 0),
};

void removeAllRes()
{
    TraceScope scope("removeAllRes");
    EditInGameState* state = currentEditState();
    GameSession* session = state ? state->getSession() : nullptr;
    if (!session)
        return;
    const MapStore& map = session->mapStore;
    // Ids are gathered first and removed after the walk, so no cell's list changes while it is
    // being followed.
    std::vector<ObjectId> ids;
    for (uint32_t x = 0; x < map.getWidth(); ++x)
        for (uint32_t y = 0; y < map.getHeight(); ++y)
            for (uint32_t link = map.getCellValue({int(x), int(y)}); link < MapStore::ListEnd;
                 link = map.getLink(link).next) {
                const ObjectId id = map.getLink(link).objectId;
                // The top four bits of an object id hold its player.
                if (id >> 28 == ResourcePlayer || id >> 28 == AnimalPlayer)
                    ids.push_back(id);
            }
    for (ObjectId id : ids)
        state->removeUnit(id);
}

void EIGMap::generateNewRes(unsigned density, unsigned progressStart)
{
    TraceScope scope("EIGMap::generateNewRes");
    GameSession* session = currentGameSession();
    if (!session || !session->database)
        return;
    session->destroyPlayer(ResourcePlayer);
    session->destroyPlayer(AnimalPlayer);
    session->newResourcePlayer(ResourcePlayer, loadTableString(ResourcePlayerText));
    session->newResourcePlayer(AnimalPlayer, "Animal Player");
    uint32_t placed = 0;
    setEditorProgressVisible(true);
    removeAllRes();
    MapStore& map = session->mapStore;
    const TypeClasses classes = typeClasses(session->mapMgr);
    // Each name looked up once; scattering adds units, never properties.
    std::array<std::vector<RecordHandle>, RESOURCE_GROUP_COUNT> properties;
    // A name that is not found gives a null handle, which placeAt turns down.
    for (size_t g = 0; g < properties.size(); ++g)
        for (int32_t i = 0; i < resourceGroups[g].count; ++i)
            properties[g].push_back(session->findByNameIndex(resourceGroups[g].names[i]));
    const uint32_t W = map.getWidth();
    const uint32_t H = map.getHeight();
    // Attempts are density times width squared over 65536: density 1024 on a 256-wide map gives
    // 1024 attempts.
    const uint32_t attempts = (uint32_t(density) * W * W) >> 16;
    double progress = double(progressStart);
    // Progress climbs evenly from progressStart to 20. From 10 over 1024 attempts each step is
    // about 0.0098, so the bar and frame are redrawn about every 102 attempts.
    const double step = attempts ? (20.0 - double(progressStart)) / double(attempts) : 0.0;
    for (uint32_t a = 0; a < attempts && placed < PlacementLimit; ++a) {
        progress += step;
        if (int32_t(progress) != int32_t(progress - step)) {
            setEditorProgress(int32_t(progress));
            presentFrameNow();
        }
        const uint32_t cx = uint32_t(crtRand()) % W;
        const uint32_t cy = uint32_t(crtRand()) % H;
        // A cluster reaches 7 to 11 cells each way from its centre.
        const int r = crtRand() % 5 + 7;
        const int32_t c = cellClass(map, classes, cx, cy);
        size_t matching[RESOURCE_GROUP_COUNT];
        int n = 0;
        // Collects the groups whose class range holds the centre's class, then picks one at
        // random. For class 2 these are Trees, Bananas, Fruit, Stones, Plants and Animals.
        for (size_t i = 0; i < size_t(RESOURCE_GROUP_COUNT); ++i)
            if (resourceGroups[i].minClass <= c && c <= resourceGroups[i].maxClass)
                matching[n++] = i;
        // A centre whose class fits no group, -1 included, wastes the attempt.
        if (n == 0)
            continue;
        const size_t chosen = matching[crtRand() % n];
        const ResourceGroup& g = resourceGroups[chosen];
        // The cluster's square clipped to the map: cells beyond it draw nothing.
        const int top = std::max(-r, -int(cy)), bottom = std::min(r, int(H) - 1 - int(cy));
        const int left = std::max(-r, -int(cx)), right = std::min(r, int(W) - 1 - int(cx));
        for (int dy = top; dy <= bottom; ++dy)
            for (int dx = left; dx <= right; ++dx) {
                const int px = int(cx) + dx;
                const int py = int(cy) + dy;
                // Each cell must also fit the group's class range, so a cluster stops where the
                // terrain class changes.
                const int32_t cls = cellClass(map, classes, uint32_t(px), uint32_t(py));
                if (cls < g.minClass || cls > g.maxClass)
                    continue;
                // u falls below count with chance count / (count + spread*(dx²+dy²)). That is a
                // certain hit at the centre, and 8 in 28 for Trees (8 names, spread 4) at dx 2, dy
                // 1; u then picks the name.
                const int32_t u = crtRand() % (g.count + g.spread * dy * dy + g.spread * dx * dx);
                if (u >= g.count)
                    continue;
                if (placeAt(*session, properties[chosen][size_t(u)], px, py))
                    ++placed;
            }
    }
    // The map check runs once, after every cluster is placed.
    executeCommand("check-map()");
    logPrintf("Gesetzte Resourcen: %d\n", int(placed));
    setEditorProgressVisible(false);
}
