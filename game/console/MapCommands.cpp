#include "game/console/MapCommands.h"

#include "functional/framework/Game.h"
#include "functional/random/CRandom.h"
#include "game/console/CommandMap.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"

#include <algorithm>

namespace {

void setHeight(MapStore& map, Point<int> cell, int32_t height)
{
    const uint32_t word = map.getTerrainAt(cell) & ~TerrainBits::HeightMask;
    map.setTerrainAt(cell, word | (uint32_t(height) << TerrainBits::HeightShift));
}

bool hasLandClass(const MapStore& map, Point<int> cell)
{
    return map.isInside(cell) && terrainType(map.getTerrainAt(cell)) != 0;
}

int32_t heightAt(const MapStore& map, Point<int> cell) { return int32_t(terrainHeight(map.getTerrainAt(cell))); }

} // namespace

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
            const bool inner = hasLandClass(map, cell) && std::all_of(std::begin(neighbours), std::end(neighbours),
                [&](const Point<int>& d) { return hasLandClass(map, {x + d.x, y + d.y}); });
            if (!inner) {
                setHeight(map, cell, 0);
                continue;
            }
            const int32_t sum = heightAt(map, {x - 1, y}) + heightAt(map, {x, y - 1}) + heightAt(map, {x - 1, y - 1});
            const int32_t draw = crtRand() % 31;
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

std::string cmdIsSavegameValid(std::vector<std::string>&)
{
    auto* state = theGame ? dynamic_cast<EditInGameState*>(theGame->getCurrentState()) : nullptr;
    return state && state->getSession() && state->isSavegameValid() ? trueText : falseText;
}
