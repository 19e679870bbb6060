// The per-player stores of map objects. Entries are held by value in hash
// nodes, so pointers handed out stay valid until the entry is deleted.
#pragma once

#include "game/map/ObjectEntry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

struct ObjectManagerInfo {
    uint32_t flags;       // bit 0: owned kind
    uint32_t objectCount;
    uint32_t objectLimit; // owned kind only
};

constexpr uint32_t OwnedObjectLimit = 20480;

// Blocks of one small size from a free list, larger requests from the heap:
// the hash nodes of a store. Blocks return to the list, the memory to the heap
// only with the pool.
class SmallBlockPool : public std::pmr::memory_resource {
public:
    static constexpr size_t BlockSize = 96;
    static constexpr size_t BlocksPerChunk = 256;

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* block, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    static bool small(size_t bytes, size_t alignment)
    {
        return bytes <= BlockSize && alignment <= alignof(std::max_align_t);
    }

    struct FreeBlock {
        FreeBlock* next;
    };
    FreeBlock* freeBlocks = nullptr;
    std::vector<std::unique_ptr<std::byte[]>> chunks;
};

class ObjectManager {
public:
    virtual void addRef();
    virtual void release();
    virtual void deleteObject(ObjectId id);
    virtual bool hasObject(ObjectId id);
    virtual ObjectEntry* getObject(ObjectId id);
    virtual ObjectManagerInfo getInfo();
    virtual void defineObject(ObjectId id, const ObjectEntry& entry);

protected:
    // Only release destroys a store.
    virtual ~ObjectManager() = default;

    int32_t refCount = 1;
    ObjectManagerInfo info {};
    // Making an object is allocating its node: a free list of them costs a
    // fraction of the general heap. Declared first, so it outlives the map.
    SmallBlockPool nodePool;
    std::pmr::unordered_map<ObjectId, ObjectEntry> objects { &nodePool };
    // The entry found last: a new unit's set-up asks for its own object a
    // dozen times in a row. Cleared when that object is deleted.
    ObjectId lastId = 0;
    ObjectEntry* lastEntry = nullptr;
};

// The store of a player whose objects this session creates; only it hands out ids.
class OwnedObjectManager : public ObjectManager {
public:
    explicit OwnedObjectManager(uint8_t player);

    virtual ObjectId getNextId();
    virtual bool setNextId(ObjectId id);
    // 0 when the limit is reached or the player's id range is used up.
    virtual ObjectId newObject(const ObjectEntry& entry);
    virtual void setInfo(const ObjectManagerInfo& newInfo);

private:
    ~OwnedObjectManager() override = default;

    ObjectId nextId;
};

// The store of a player whose objects arrive with their ids already given.
class NonOwnedObjectManager : public ObjectManager {
public:
    NonOwnedObjectManager() = default;

private:
    ~NonOwnedObjectManager() override = default;
};

OwnedObjectManager* createOwnedObjectManager(uint8_t player);
NonOwnedObjectManager* createNonOwnedObjectManager(uint8_t player);
