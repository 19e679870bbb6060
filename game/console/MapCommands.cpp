/*
 * Console commands that inspect and reshape the terrain and object lists of the current game
 * session's map. Each command reaches the session through currentGameSession and answers the empty
 * text, except cmdIsSavegameValid, which answers a truth text. The height commands rewrite only
 * the height bits of each terrain word through setHeight. cmdCheckMap walks every cell's linked
 * object list: surplusEntries finds the solid entries beyond the first, and propertiesName labels
 * them for the log before they are removed.
 */
#include "game/console/MapCommands.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/random/CRandom.h"
#include "game/core/CommandMap.h"
#include "game/roads/RoadRules.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

void setHeight(MapStore& map, Point<int> cell, int32_t height)
{
    // Clears only the height field and keeps every other bit of the terrain word, so flattening
    // leaves the land class untouched.
    const uint32_t word = map.getTerrainAt(cell) & ~TerrainBits::HeightMask;
    map.setTerrainAt(cell, word | (uint32_t(height) << TerrainBits::HeightShift));
}

bool hasLandClass(const MapStore& map, Point<int> cell)
{
    // A cell off the map counts as having no land class, so a border cell never has all eight
    // neighbours and always gets height 0.
    return map.isInside(cell) && terrainType(map.getTerrainAt(cell)) != 0;
}

int32_t heightAt(const MapStore& map, Point<int> cell) { return int32_t(terrainHeight(map.getTerrainAt(cell))); }

} // namespace

std::string cmdClearMap(std::vector<std::string>&)
{
    if (GameSession* session = currentGameSession())
        session->clearMap();
    return std::string();
}

std::string cmdFlattenMap(std::vector<std::string>&)
{
    if (GameSession* session = currentGameSession()) {
        MapStore& map = session->mapStore;
        for (int y = 0; y < int(map.getHeight()); ++y) {
            for (int x = 0; x < int(map.getWidth()); ++x)
                setHeight(map, {x, y}, 0);
        }
    }
    return std::string();
}

std::string cmdUnflattenMap(std::vector<std::string>&)
{
    GameSession* session = currentGameSession();
    if (!session)
        return std::string();
    static const Point<int> neighbours[8] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    MapStore& map = session->mapStore;
    for (int y = 0; y < int(map.getHeight()); ++y) {
        for (int x = 0; x < int(map.getWidth()); ++x) {
            const Point<int> cell{x, y};
            // A cell is inner only when it and all eight neighbours lie on the map with a nonzero
            // land class. This also makes sure the three neighbours read below are inside the map.
            const bool inner = hasLandClass(map, cell) && std::all_of(std::begin(neighbours), std::end(neighbours),
                [&](const Point<int>& d) { return hasLandClass(map, {x + d.x, y + d.y}); });
            if (!inner) {
                setHeight(map, cell, 0);
                continue;
            }
            // Rows run top to bottom and columns left to right, so the west, north and north-west
            // cells already hold their new heights, and the heights drift smoothly across the map.
            const int32_t sum = heightAt(map, {x - 1, y}) + heightAt(map, {x, y - 1}) + heightAt(map, {x - 1, y - 1});
            const int32_t draw = crtRand() % 31;
            // The new height is the mean of those three plus a draw from -15 to 15, clamped to
            // 0..255. For neighbours 30, 60 and 90 the sum 180 gives a mean of 60, so the cell
            // lands between 45 and 75.
            setHeight(map, cell, std::clamp(draw + sum / 3 - 15, 0, 255));
        }
    }
    return std::string();
}

std::string cmdValidateMap(std::vector<std::string>&)
{
    if (GameSession* session = currentGameSession())
        session->mapStore.validateMap(session->mapStore.getMapMgr());
    return std::string();
}

namespace {

// The surplus solid entries of one cell's list, by object id.
std::map<ObjectId, int32_t> surplusEntries(const MapStore& map, Point<int> cell, int32_t& errors)
{
    std::map<ObjectId, int32_t> surplus;
    int32_t solid = 0;
    // The list starts at the cell value and follows next links until a link carries the ListEnd
    // bit.
    for (uint32_t link = map.getCellValue(cell); !(link & MapStore::ListEnd); link = map.getLink(link).next) {
        const ObjectId id = map.getLink(link).objectId;
        const ObjectEntry* entry = id ? map.getObject(id) : nullptr;
        if (!entry) {
            logPrintf("CheckMap: Error in %d %d, NULL in map.\n", cell.x, cell.y);
            continue;
        }
        // The first solid entry of a cell is kept, whatever its id, and every later one adds one
        // to its id's count and to the error total. For solid entries A, A, B the first A is kept,
        // and A and B each get a count of 1.
        if (isSolidMapEntry(id, *entry)) {
            if (++solid > 1) {
                ++surplus[id];
                ++errors;
            }
        }
    }
    return surplus;
}

std::string propertiesName(GameSession& session, ObjectId id, bool& known)
{
    const ObjectEntry* entry = session.mapStore.getObject(id);
    RecordHandle properties = 0;
    if (entry && entry->recordHandle && session.database) {
        const RecordHandle record = entry->recordHandle;
        // The top bits of the record handle select a database page. A handle already in the
        // UnitProperties table is used as it is; any other handle is mapped to its parent through
        // the Property2Unit relation.
        const uint32_t page = record >> 20;
        const DataBase& database = *session.database;
        if (page < database.getPageCount() && database.getPage(page).table == session.tables.UnitProperties)
            properties = record;
        else
            properties = session.database->getParent(record, session.relations.Property2Unit);
    }
    // The name is empty and known stays false when there is no entry, no record or no database, or
    // when no parent is found.
    known = properties != 0;
    return known ? readText(session.getRecordData(properties), Fields::UnitProperties::Name) : std::string();
}

} // namespace

std::string cmdCheckMap(std::vector<std::string>&)
{
    GameSession* session = currentGameSession();
    if (!session)
        return std::string();
    MapStore& map = session->mapStore;
    int32_t errors = 0;
    // Scans the fixed MapSize square, not the width and height the store reports.
    for (int y = 0; y < MapStore::MapSize; ++y) {
        for (int x = 0; x < MapStore::MapSize; ++x) {
            // A head carrying ListEnd marks an empty cell.
            if (map.getCellValue({x, y}) & MapStore::ListEnd)
                continue;
            for (const auto& [id, count] : surplusEntries(map, {x, y}, errors)) {
                bool known = false;
                const std::string name = propertiesName(*session, id, known);
                // For an id listed more than once, resetObject is called once per surplus entry
                // before the unit is destroyed. An unnamed object is removed without a log line.
                if (count > 1) {
                    if (known)
                        logPrintf("CheckMap: Bad Object (%d, %s) is %d times in map\n.", int32_t(id), name.c_str(), count);
                    for (int32_t i = 0; i < count; ++i)
                        map.resetObject(id);
                }
                if (known)
                    logPrintf("CheckMap: Removing bad Object (%d, %s)\n.", int32_t(id), name.c_str());
                session->destroyUnit(id, 1);
            }
        }
    }
    // The total counts surplus entries, not distinct objects, so one object listed twice too many
    // adds 2.
    if (errors > 0) {
        char line[128];
        std::snprintf(line, sizeof line, "CheckMap: Some Errors occured, %d bad Objects were removed\n", errors);
        logPrintf("%s", line);
    }
    return std::string();
}

std::string cmdIsSavegameValid(std::vector<std::string>&)
{
    // Answers "0" when there is no game or the current state is not the editor's.
    auto* state = theGame ? dynamic_cast<EditInGameState*>(theGame->getCurrentState()) : nullptr;
    return state && state->getSession() && state->isSavegameValid() ? trueText : falseText;
}

std::string cmdCheckWalls(std::vector<std::string>&)
{
    if (currentGameSession())
        checkWalls();
    return std::string();
}
