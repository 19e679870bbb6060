// The per-player stores of map objects. Entries are held by value in map
// nodes, so pointers handed out stay valid until the entry is deleted.
#pragma once

#include "game/map/ObjectEntry.h"

#include <cstdint>
#include <map>

struct ObjectManagerInfo {
    uint32_t flags;       // bit 0: owned kind
    uint32_t objectCount;
    uint32_t objectLimit; // owned kind only
};

constexpr uint32_t OwnedObjectLimit = 20480;

class ObjectManager {
public:
    virtual void addRef();
    virtual void release() = 0;
    virtual void deleteObject(ObjectId id) = 0;
    virtual bool hasObject(ObjectId id) = 0;
    virtual ObjectEntry* getObject(ObjectId id) = 0;
    virtual ObjectManagerInfo getInfo();
    virtual void defineObject(ObjectId id, const ObjectEntry& entry) = 0;

protected:
    // Each kind destroys itself from its own release.
    ~ObjectManager() = default;

    int32_t refCount = 1;
    ObjectManagerInfo info {};
};

// The store of a player whose objects this session creates; only it hands out ids.
class OwnedObjectManager : public ObjectManager {
public:
    explicit OwnedObjectManager(uint8_t player);

    void release() override;
    void deleteObject(ObjectId id) override;
    bool hasObject(ObjectId id) override;
    ObjectEntry* getObject(ObjectId id) override;
    void defineObject(ObjectId id, const ObjectEntry& entry) override;

    virtual ObjectId getNextId();
    virtual bool setNextId(ObjectId id);
    // 0 when the limit is reached or the player's id range is used up.
    virtual ObjectId newObject(const ObjectEntry& entry);
    virtual void setInfo(const ObjectManagerInfo& newInfo);

private:
    ~OwnedObjectManager() = default;

    ObjectId nextId;
    std::map<ObjectId, ObjectEntry> objects;
};

// The store of a player whose objects arrive with their ids already given.
class NonOwnedObjectManager : public ObjectManager {
public:
    NonOwnedObjectManager() = default;

    void release() override;
    void deleteObject(ObjectId id) override;
    bool hasObject(ObjectId id) override;
    ObjectEntry* getObject(ObjectId id) override;
    void defineObject(ObjectId id, const ObjectEntry& entry) override;

private:
    ~NonOwnedObjectManager() = default;

    std::map<ObjectId, ObjectEntry> objects;
};

OwnedObjectManager* createOwnedObjectManager(uint8_t player);
NonOwnedObjectManager* createNonOwnedObjectManager(uint8_t player);
