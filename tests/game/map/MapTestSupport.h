// In-memory archive objects and small builders shared by the map tests.
#pragma once

#include "game/map/MapStore.h"
#include "zk3archive/Archive.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MemoryWriter : public ArchiveEntryWriter {
public:
    explicit MemoryWriter(std::vector<uint8_t>* target) : target(target) {}
    void release() override { delete this; }
    bool write(uint32_t size, const void* buffer, uint32_t* bytesWritten) override
    {
        auto* bytes = static_cast<const uint8_t*>(buffer);
        target->insert(target->end(), bytes, bytes + size);
        *bytesWritten = size;
        return true;
    }
    std::vector<uint8_t>* target;
};

class MemoryEntry : public ArchiveEntry {
public:
    explicit MemoryEntry(std::vector<uint8_t> data) : data(std::move(data)) {}
    void release() override { delete this; }
    bool read(uint32_t size, void* buffer, uint32_t* bytesRead) override
    {
        const uint32_t n = std::min<uint32_t>(size, uint32_t(data.size()) - pos);
        if (n > 0)
            std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        *bytesRead = n;
        return true;
    }
    bool seek(int32_t, int) override { return false; }
    uint32_t tell() override { return pos; }
    std::vector<uint8_t> data;
    uint32_t pos = 0;
};

// Entries keyed by tag and name; only what MapStore::save and load call works.
class MapArchive : public Archive {
public:
    void addRef() override {}
    void release() override {}
    bool getIdentifier(uint8_t*) override { return false; }
    bool createIterator(ArchiveIterator**) override { return false; }
    bool openEntry(uint32_t tag, const char* name, ArchiveEntry** entry) override
    {
        auto it = entries.find({ tag, name });
        if (it == entries.end())
            return false;
        *entry = new MemoryEntry(it->second);
        return true;
    }
    bool createEntry(uint32_t tag, const char* name, ArchiveEntryWriter** writer) override
    {
        auto& bytes = entries[{ tag, name }];
        bytes.clear();
        *writer = new MemoryWriter(&bytes);
        return true;
    }
    bool setIdentifier(const uint8_t*) override { return false; }
    bool rollback() override { return false; }
    bool commit() override { return false; }
    bool deleteEntry(uint32_t, const char*) override { return false; }

    std::map<std::pair<uint32_t, std::string>, std::vector<uint8_t>> entries;
};

inline std::unique_ptr<MapStore> makeMap()
{
    return std::make_unique<MapStore>(nullptr, 0);
}

inline std::vector<uint8_t> saveTerrainBytes(MapStore& map)
{
    std::vector<uint8_t> bytes;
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

inline void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(v >> shift));
}

inline uint32_t getU32(const std::vector<uint8_t>& in, size_t at)
{
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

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
    for (uint32_t link = map.getCellValue(cell); link < MapStore::ListEnd; link = map.getLink(link).next)
        ids.push_back(map.getLink(link).objectId);
    return ids;
}
