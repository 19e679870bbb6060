// The editor map view over a small map of its own, with a hand-built terrain
// type table: water (types 0, 1), desert (2), grass (3, 4), swamp (5); types
// 2 and 3 carry a 2 x 2 tile (tile index 2) beside their 1 x 1 tiles.
#pragma once

#include "functional/random/CRandom.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/map/TerrainConditions.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/ui/IGViewEnvironment.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// Owns a session whose map is sized and filled with type 3, tile 0, height 50, and a map view
// under its own root. Construction replaces the MapMgr type table and the global
// terrainTypeConditions, and the destructor puts the saved conditions back.
struct TerrainEditRig {
    struct TypeSpec {
        // Only its low two bits are used, to pick an entry of the conditions table in setTypes.
        uint32_t terrainClass;
        std::vector<uint32_t> classWords;  // one per tile entry
    };

    static std::vector<TypeSpec> defaultTypes()
    {
        // Seven class words, so types 2 and 3 get tileCount 7; the other four types get 2.
        const std::vector<uint32_t> withSquare{0, 0, 0, 0x00010000, 0x01000000, 0x01010000, 0};
        return {{0, {0, 0}}, {0, {0, 0}}, {1, withSquare}, {2, withSquare}, {2, {0, 0}}, {3, {0, 0}}};
    }

    explicit TerrainEditRig(int width = 16, int height = 16, const std::vector<TypeSpec>& types = defaultTypes())
    {
        // Tiles are drawn from the program's random numbers: every rig starts
        // them where a fresh thread starts, whatever ran before it.
        crtSrand(1);
        // Saved before setTypes overwrites the global, so the destructor can restore it for
        // whatever runs next.
        std::memcpy(savedConditions, terrainTypeConditions, sizeof savedConditions);
        setTypes(types);
        map().setSize(uint32_t(width), uint32_t(height));
        map().setMapMgr(&mgr);
        fill(3, 0, 50);
        // The view is a child of root and is deleted by the destructor's loop, not by a member.
        view = new EIGMapView(305, &root, Rect{0, 0, 800, 600});
        view->getPainter()->mapMgr = &mgr;
        view->getPainter()->setSession(session.get());
    }
    ~TerrainEditRig()
    {
        // This loop ends only because deleting a child unlinks it from root, so firstChild moves
        // on to the next child.
        while (root.firstChild)
            delete root.firstChild;
        std::memcpy(terrainTypeConditions, savedConditions, sizeof savedConditions);
    }

    void setTypes(const std::vector<TypeSpec>& types)
    {
        // Indexed by terrainClass & 3. Type 4 (class 2) gets 0x10200; swamp (class 3) gets 0x4200.
        static constexpr uint32_t conditions[4] = {0x100, 0x2200, 0x10200, 0x4200};
        // Class words are packed back to back in tileClassWords. With the default types, type 0
        // starts at 0, type 1 at 2, type 2 at 4, type 3 at 11, type 4 at 18 and type 5 at 20, for
        // 22 words in all.
        uint32_t next = 0;
        // Every slot is cleared first, so types past the given list are absent and Undefined.
        for (int t = 0; t < MapMgr::TerrainTypeCount; ++t) {
            mgr.terrainTypes[t] = MapMgr::TerrainType{};
            terrainTypeConditions[t] = TerrainCondition::Undefined;
        }
        for (size_t t = 0; t < types.size(); ++t) {
            MapMgr::TerrainType& type = mgr.terrainTypes[t];
            type.classValue = types[t].terrainClass;
            type.tileCount = uint32_t(types[t].classWords.size());
            type.classStart[0] = next;
            type.classCount[0] = type.tileCount;
            for (uint32_t word : types[t].classWords)
                mgr.tileClassWords[next++] = word;
            // A type with no tiles stays Undefined even though it has a class.
            terrainTypeConditions[t] = type.tileCount ? conditions[types[t].terrainClass & 3] : TerrainCondition::Undefined;
        }
    }

    MapStore& map() { return session->mapStore; }
    void fill(uint32_t type, uint32_t tile, uint32_t height)
    {
        // This covers the whole MapStore::MapSize square, not just the width and height passed to
        // the constructor.
        for (int y = 0; y < MapStore::MapSize; ++y)
            for (int x = 0; x < MapStore::MapSize; ++x)
                map().setTerrainAt({x, y}, type << 8 | tile | height << 12);
    }
    // The tile is in the low bits, the type is shifted 8 and the height 12. For example, type 3,
    // tile 0, height 50 packs to 0x300 | 0x32000 = 0x32300.
    void set(int x, int y, uint32_t type, uint32_t tile, uint32_t height)
    {
        map().setTerrainAt({x, y}, type << 8 | tile | height << 12);
    }
    uint32_t typeAt(int x, int y) { return terrainType(map().getTerrainAt({x, y})); }
    uint32_t heightAt(int x, int y) { return terrainHeight(map().getTerrainAt({x, y})); }
    int32_t classAt(int x, int y)
    {
        const uint32_t t = typeAt(x, y);
        // Returns -1 for a type slot that setTypes left empty.
        return mgr.terrainTypes[t].present() ? int32_t(mgr.terrainTypes[t].classValue) : -1;
    }

    // sizeof this array sets how many condition words are saved and restored.
    uint32_t savedConditions[16];
    MapMgr mgr{nullptr};
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
    IGViewEnvironment root{{0, 0, 800, 600}};
    EIGMapView* view = nullptr;
};
