#include "game/map/ObjectManager.h"

#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"

#include <new>

namespace {

constexpr ObjectId OwnerMask = 0xF0000000u;

template <typename Objects>
void defineIn(Objects& objects, uint32_t& count, ObjectId id, const ObjectEntry& entry)
{
    if (id == 0)
        return;
    objects.try_emplace(id, entry);
    count = uint32_t(objects.size());
}

template <typename Objects>
void deleteFrom(Objects& objects, uint32_t& count, ObjectId id)
{
    objects.erase(id);
    count = uint32_t(objects.size());
}

template <typename Objects>
ObjectEntry* findIn(Objects& objects, ObjectId id)
{
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

} // namespace

void ObjectManager::addRef()
{
    ++refCount;
}

ObjectManagerInfo ObjectManager::getInfo()
{
    return info;
}

OwnedObjectManager::OwnedObjectManager(uint8_t player)
    : nextId(ObjectId(player & 0x0F) << 28)
{
    if (nextId == 0)
        nextId = 1;
    info = { 1, 0, OwnedObjectLimit };
}

void OwnedObjectManager::release()
{
    if (--refCount > 0)
        return;
    this->~OwnedObjectManager();
    _deallocate(this);
}

void OwnedObjectManager::deleteObject(ObjectId id)
{
    deleteFrom(objects, info.objectCount, id);
}

bool OwnedObjectManager::hasObject(ObjectId id)
{
    return objects.contains(id);
}

ObjectEntry* OwnedObjectManager::getObject(ObjectId id)
{
    return findIn(objects, id);
}

void OwnedObjectManager::defineObject(ObjectId id, const ObjectEntry& entry)
{
    defineIn(objects, info.objectCount, id, entry);
}

ObjectId OwnedObjectManager::getNextId()
{
    return nextId;
}

bool OwnedObjectManager::setNextId(ObjectId id)
{
    if (objects.contains(id))
        return false;
    nextId = id;
    return true;
}

ObjectId OwnedObjectManager::newObject(const ObjectEntry& entry)
{
    if (info.objectCount >= info.objectLimit)
        return 0;
    // Ids ahead of nextId may already be taken (defineObject, a moved nextId):
    // step past them so no stored object is ever overwritten.
    for (auto it = objects.lower_bound(nextId); nextId != 0 && it != objects.end() && it->first == nextId; ++it) {
        const ObjectId following = nextId + 1;
        nextId = (following & OwnerMask) == (nextId & OwnerMask) ? following : 0;
    }
    if (nextId == 0)
        return 0;
    const ObjectId id = nextId;
    const ObjectId following = id + 1;
    objects.emplace(id, entry);
    nextId = (following & OwnerMask) == (id & OwnerMask) ? following : 0;
    info.objectCount = uint32_t(objects.size());
    return id;
}

void OwnedObjectManager::setInfo(const ObjectManagerInfo& newInfo)
{
    info.objectLimit = newInfo.objectLimit > info.objectCount ? newInfo.objectLimit : info.objectCount;
}

void NonOwnedObjectManager::release()
{
    if (--refCount > 0)
        return;
    this->~NonOwnedObjectManager();
    _deallocate(this);
}

void NonOwnedObjectManager::deleteObject(ObjectId id)
{
    deleteFrom(objects, info.objectCount, id);
}

bool NonOwnedObjectManager::hasObject(ObjectId id)
{
    return objects.contains(id);
}

ObjectEntry* NonOwnedObjectManager::getObject(ObjectId id)
{
    return findIn(objects, id);
}

void NonOwnedObjectManager::defineObject(ObjectId id, const ObjectEntry& entry)
{
    defineIn(objects, info.objectCount, id, entry);
}

OwnedObjectManager* createOwnedObjectManager(uint8_t player)
{
    try {
        void* memory = _allocate(sizeof(OwnedObjectManager), __FILE__, __LINE__);
        if (!memory)
            throw NoMoreMemoryException();
        return new (memory) OwnedObjectManager(player);
    } catch (...) {
        addTraceEntry("createOwnedObjectManager");
        throw;
    }
}

NonOwnedObjectManager* createNonOwnedObjectManager(uint8_t /*player*/)
{
    try {
        void* memory = _allocate(sizeof(NonOwnedObjectManager), __FILE__, __LINE__);
        if (!memory)
            throw NoMoreMemoryException();
        return new (memory) NonOwnedObjectManager();
    } catch (...) {
        addTraceEntry("createNonOwnedObjectManager");
        throw;
    }
}
