// The per-player stores of map objects. Entries are held by value in hash
// nodes, so pointers handed out stay valid until the entry is deleted.
#pragma once

#include "game/map/ObjectEntry.h"

#include <cstdint>
#include <unordered_map>

struct ObjectManagerInfo {
    uint32_t flags;       // bit 0: owned kind
    uint32_t objectCount;
    uint32_t objectLimit; // owned kind only
};

constexpr uint32_t OwnedObjectLimit = 20480;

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
    std::unordered_map<ObjectId, ObjectEntry> objects;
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
