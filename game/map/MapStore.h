// The map: 256 x 256 cells with object lists, terrain words, exploration and
// cell flags, the compressed road layer, and the per-player object managers.
// All per-cell storage is part of the object, so no cell access allocates.
#pragma once

#include "game/core/Point.h"
#include "game/map/MapSessionCalls.h"
#include "game/map/ObjectEntry.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class Archive;
class ArchiveEntry;
class ArchiveEntryWriter;
class GfxMgr;
class IsleGraph;
class MapMgr;
class ObjectManager;

struct CellLink {
    uint32_t next; // bit 31 set ends the list
    ObjectId objectId;
};

struct PlayerEffect {
    double startTime;
    double endTime;
    int32_t kind;
    int32_t value;
};

struct ProjectileEntry {
    ObjectId objectId;
    double time;
    uint32_t flags; // bit 0: damage before removal
};

// Terrain word fields; the map files fix these bits.
namespace TerrainBits {
constexpr uint32_t VariantMask = 0x000000FF;
constexpr uint32_t TypeShift = 8;
constexpr uint32_t TypeMask = 0x00000F00;
constexpr uint32_t HeightShift = 12;
constexpr uint32_t HeightMask = 0x000FF000;
constexpr uint32_t IsleShift = 20;
constexpr uint32_t IsleMask = 0x0FF00000;
constexpr uint32_t SessionMark = 0x10000000;
constexpr uint32_t Road = 0x20000000;
constexpr uint32_t Shore = 0x40000000;
constexpr uint32_t Mine = 0x80000000;
}

constexpr uint32_t terrainVariant(uint32_t word) { return word & TerrainBits::VariantMask; }
constexpr uint32_t terrainType(uint32_t word) { return (word & TerrainBits::TypeMask) >> TerrainBits::TypeShift; }
constexpr uint32_t terrainHeight(uint32_t word) { return (word & TerrainBits::HeightMask) >> TerrainBits::HeightShift; }
constexpr uint32_t terrainIsle(uint32_t word) { return (word & TerrainBits::IsleMask) >> TerrainBits::IsleShift; }

// Feature word of a road cell: 0x2010 in the high half, the neighbour mask below.
constexpr uint32_t RoadFeatureTag = 0x2010;
constexpr uint32_t MaxFeatureBlockSize = 513;

class MapStore {
public:
    static constexpr int MapSize = 256;
    static constexpr uint32_t CellCount = 65536;
    static constexpr uint32_t LinkCount = 131072;
    static constexpr uint32_t AreaCount = 256;
    static constexpr uint32_t PlayerCount = 16;
    static constexpr uint32_t ListEnd = 0x80000000;

    MapStore(IsleGraph* isleGraph, int32_t emptyMark);
    ~MapStore();
    MapStore(const MapStore&) = delete;
    MapStore& operator=(const MapStore&) = delete;

    // Cells, terrain and map-wide tables.
    void clearAll();
    void validateMap(const MapMgr* mapMgr);
    void initPlayer(uint8_t player, uint8_t nonOwned);
    void killPlayer(uint8_t player);
    bool hasObjectManager(uint8_t player) const;
    ObjectManager* getObjectManager(uint8_t player) const;
    void setMapMgr(MapMgr* mapMgr) { this->mapMgr = mapMgr; }
    MapMgr* getMapMgr() const { return mapMgr; }
    void setGfxMgr(GfxMgr* gfxMgr) { this->gfxMgr = gfxMgr; }
    GfxMgr* getGfxMgr() const { return gfxMgr; }
    IsleGraph* getIsleGraph() const { return isleGraph; }
    uint32_t getCellValue(Point<int> p) const { return cellHead[cellIndex(p)]; }

    // The map generator dialog chooses the size of a new map; 1 to 256 each.
    void setSize(uint32_t newWidth, uint32_t newHeight)
    {
        if (newWidth >= 1 && newWidth <= 256 && newHeight >= 1 && newHeight <= 256)
            width = newWidth, height = newHeight;
    }
    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    bool isInside(Point<int> p) const { return uint32_t(p.x) < width && uint32_t(p.y) < height; }
    static uint32_t cellIndex(Point<int> p) { return uint32_t(p.y) * MapSize + uint32_t(p.x); }
    static uint32_t areaIndex(Point<int> p) { return (uint32_t(p.y) & 0xF0) | (uint32_t(p.x) >> 4); }

    // Per-cell tables, 65,536 entries indexed y * 256 + x.
    uint32_t* getTerrainWords() { return terrain.data(); }
    const uint32_t* getTerrainWords() const { return terrain.data(); }
    uint32_t getTerrainAt(Point<int> p) const { return terrain[cellIndex(p)]; }
    void setTerrainAt(Point<int> p, uint32_t word) { terrain[cellIndex(p)] = word; }
    uint8_t getExplored(Point<int> p) const { return explored[cellIndex(p)]; }
    uint8_t getCellFlags(Point<int> p) const { return cellFlags[cellIndex(p)]; }
    const CellLink& getLink(uint32_t index) const { return links[index]; }
    // The owner map: the player owning the cell, or -1.
    int getCellOwner(Point<int> p) const;

    int32_t getChangeCount() const { return changeCount; }
    void incrementChangeCount() { ++changeCount; }
    int32_t getRegionCount() const { return regionCount; }
    void setRegionCount(int32_t count) { regionCount = count; }
    int32_t getPlayerAnimIndex(uint8_t player) const;
    void setPlayerAnimIndex(uint8_t player, int32_t animation);

    // Map objects.
    ObjectEntry* getObject(ObjectId id) const;
    void defineObject(ObjectId id, const ObjectEntry& entry);
    void deleteObject(ObjectId id);
    ObjectId newObject(uint8_t player, const ObjectEntry& entry);
    // The id the player's next new object gets, or passes when it is taken;
    // 0 for a player without objects of its own. An owner's ids only grow.
    ObjectId nextObjectId(uint8_t player) const;
    void setObject(ObjectId id);
    void insertObject(ObjectId id);
    void resetObject(ObjectId id);
    void destroyObject(ObjectId id);
    void deleteDestroyedObjects();
    void destroyObjectsOfPlayer(uint8_t player);
    uint32_t updateCellFlags(Point<int> cell);
    // updateCellFlags on every cell of the map's size.
    void updateAllCellFlags();
    // The flag byte, owner bits and terrain bits of a cell in the map, as
    // placement, attack and landing tests compare them against a mask.
    uint32_t getCellFlagWord(Point<int> cell) const;
    bool isPositionFree(Point<int> cell, ObjectId ignoreId) const;
    bool findObjectNextTo(Point<int> cell, Point<int>& out, ObjectId id) const;
    bool isNextToObject(Point<int> cell, ObjectId id) const;
    // Walls: the connection mask of the first live wall piece of a list, the
    // cells a wall connects to (start with a cell, then call with null until
    // false; one walk at a time), and the other neighbour of a wall cell.
    uint32_t getWallOri(const MapSessionCalls* session, uint32_t listHead) const;
    bool getWallNeighbor(const MapSessionCalls* session, Point<int>& out, const Point<int>* start) const;
    bool getNextWall(const MapSessionCalls* session, Point<int>& out, Point<int> cell, Point<int> prev) const;
    bool isDestroyed(ObjectId id) const { return destroyedIds.contains(id); }

    // Terrain entry, road layer and the resource/exploration entries.
    bool saveTerrain(ArchiveEntryWriter* writer);
    bool loadTerrain(ArchiveEntry* entry, int unused = 0);
    // loadTerrain's checks without touching any map.
    static bool checkTerrain(ArchiveEntry* entry);
    // The same checks; what they read is kept, so that a loadTerrain of the
    // same bytes, the next one only, takes it instead of reading it again.
    bool checkTerrainForLoad(ArchiveEntry* entry);
    void decompressFeatureInfo(uint32_t area, uint32_t out[256]) const;
    void compressFeatureInfo(uint32_t area, const uint32_t words[256]);
    void setRoadAt(Point<int> cell, int32_t mask);
    int32_t getRoadAt(Point<int> cell) const;
    static Point<int> blockCellToMapCell(uint32_t area, Point<int> p);
    bool hasFeatureBlock(uint32_t area) const { return area < AreaCount && featureBlocks[area] != nullptr; }
    bool save(Archive* archive, const char* name);
    bool load(Archive* archive, const char* name, int unused, const uint32_t* version);
    bool isLandAt(Point<int> cell) const;
    // Water corners between two land cells become coast; water next to land is marked shore.
    void fixCoastline();

    // Resources, exploration, effects, time-outs and animations.
    void changeResourceAmount(Point<int> cell, int32_t kind, int32_t amount);
    int32_t findResources(Point<int> from, int32_t kind, Point<int>& out);
    void clearResourceMap();
    const std::map<int32_t, std::array<uint8_t, 256>>& getResourceMap() const { return resourceMap; }
    void explore(uint8_t player, Point<int> centre, int32_t radius);
    bool getCED(uint8_t player, Point<int> area) const;
    uint8_t getExploredCount(uint32_t area, uint8_t player) const;
    void addPlayerEffect(uint8_t player, const PlayerEffect& effect);
    void getPlayerEffects(uint8_t player, std::list<PlayerEffect>& out) const;
    void getCurrentPlayerEffects(uint8_t player, double now, std::list<PlayerEffect>& out);
    void addProjectile(ObjectId id, double time, uint32_t flags);
    void checkProjTimeouts(MapSessionCalls* session);
    const std::vector<ProjectileEntry>& getProjectiles() const { return projectiles; }
    static void activateAnimation(ObjectEntry* entry, int slot, int32_t animation, double startTime);
    bool isAnimValid(const ObjectEntry* entry, int32_t animation) const;
    int32_t countAnims(ObjectId id, int32_t first, int32_t limit) const;

    // The random map generator's entry point; it lives with the generator.
    void generateMap(int32_t unused, int32_t water, int32_t desert, int32_t grass, int32_t swamp,
        const uint8_t stampCounts[100]);

private:
    bool validPlayer(uint8_t player, const char* operation) const;
    void resetLinkPool();
    void freeFeatureBlocks();
    // Whether cells, links and road blocks are as emptyCells leaves them.
    bool cellsEmpty() const;
    void emptyCells();
    uint32_t takeLink();
    void releaseLink(uint32_t index);
    void footprintOf(const ObjectEntry& entry, uint32_t& w, uint32_t& h) const;
    bool cellListHolds(Point<int> cell, ObjectId id) const;
    void popProjectile();
    void siftUpProjectile(size_t position);
    // One unpacked word of an area's feature block, without unpacking the rest.
    uint32_t featureWord(uint32_t area, uint32_t index) const;
    struct ReadTerrain;
    std::shared_ptr<ReadTerrain> checkedTerrain;
    // A row of a disc, by distance from its centre row: its half-width, and
    // for a row up to 32 cells wide the cells it covers from its first one
    // as bytes of four words.
    struct DiscRow {
        static constexpr size_t Words = 4;
        int32_t halfWidth;
        std::array<uint64_t, Words> cells;
    };
    const std::vector<DiscRow>& discRowsOf(int32_t radius);

    int32_t changeCount;
    std::map<int32_t, std::array<uint8_t, 256>> resourceMap;
    std::array<uint32_t, CellCount> cellHead;
    std::array<uint32_t, CellCount> terrain;
    std::array<uint8_t, CellCount> explored;
    std::array<uint8_t, CellCount> cellFlags;
    std::array<uint8_t*, AreaCount> featureBlocks;
    std::map<uint16_t, uint8_t> cellOwners; // key y * 256 + x
    std::vector<ProjectileEntry> projectiles;
    std::set<ObjectId> destroyedIds;
    uint32_t width;
    uint32_t height;
    std::array<ObjectManager*, PlayerCount> managers;
    std::array<std::list<PlayerEffect>, PlayerCount> playerEffects;
    uint32_t freeLinkHead;
    uint32_t freeLinkCount;
    bool linksAsReset = false; // no link taken since the pool was reset
    IsleGraph* isleGraph;
    std::array<CellLink, LinkCount> links;
    int32_t regionCount;
    GfxMgr* gfxMgr;
    MapMgr* mapMgr;
    std::array<int32_t, PlayerCount> playerAnimIndex;
    std::array<std::array<uint8_t, 8>, AreaCount> exploredCount;
    // Sights are small and few: one table per radius below the map's size.
    std::array<std::vector<DiscRow>, MapSize> discRows;
};
