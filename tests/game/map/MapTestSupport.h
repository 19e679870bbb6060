// In-memory archive objects and small builders shared by the map tests.
#pragma once

#include "game/map/MapStore.h"
#include "fixtures/MemoryArchive.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using MapArchive = MemoryArchive;

// A fresh map made with constructor arguments nullptr and 0, the form the clear test compares
// against.
inline std::unique_ptr<MapStore> makeMap()
{
    return std::make_unique<MapStore>(nullptr, 0);
}

inline std::vector<uint8_t> saveTerrainBytes(MapStore& map)
{
    std::vector<uint8_t> bytes;
    // The writer is handed back through release() after saveTerrain rather than deleted;
    // loadTerrainBytes treats its entry the same way.
    auto* writer = new MemoryWriter(&bytes);
    map.saveTerrain(writer);
    writer->release();
    return bytes;
}

inline bool loadTerrainBytes(MapStore& map, const std::vector<uint8_t>& bytes)
{
    auto* entry = new MemoryEntry(bytes);
    const bool ok = map.loadTerrain(entry);
    entry->release();
    return ok;
}

// Writes little-endian, so 0x01020304 is appended as 04 03 02 01.
inline void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(v >> shift));
}

inline uint32_t getU32(const std::vector<uint8_t>& in, size_t at)
{
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

// Sets only the home cell, type and cell flag bits; every other field is zeroed.
inline ObjectEntry entryAt(int x, int y, uint32_t typeId = 0, uint32_t cellFlagBits = 0)
{
    ObjectEntry e {};
    e.x = uint16_t(x);
    e.y = uint16_t(y);
    e.typeId = typeId;
    e.cellFlagBits = cellFlagBits;
    return e;
}

// Object ids of a cell's list, front first.
inline std::vector<ObjectId> cellList(const MapStore& map, Point<int> cell)
{
    std::vector<ObjectId> ids;
    // Follows next links from the cell's first link until a value of ListEnd or above ends the
    // list.
    for (uint32_t link = map.getCellValue(cell); link < MapStore::ListEnd; link = map.getLink(link).next)
        ids.push_back(map.getLink(link).objectId);
    return ids;
}
