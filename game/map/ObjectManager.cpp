#include "game/map/ObjectManager.h"

#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"

#include <new>

namespace {

constexpr ObjectId OwnerMask = 0xF0000000u;

// Stores live in the tracked heap, so that the end-of-run report counts them.
template <typename Store>
Store* createStore(const char* caller, auto&&... arguments)
{
    TraceScope scope(caller);
    void* memory = _allocate(sizeof(Store), __FILE__, __LINE__);
    if (!memory)
        throw NoMoreMemoryException();
    return new (memory) Store(arguments...);
}

} // namespace

void ObjectManager::addRef()
{
    ++refCount;
}

void ObjectManager::release()
{
    if (--refCount > 0)
        return;
    this->~ObjectManager();
    _deallocate(this);
}

void ObjectManager::deleteObject(ObjectId id)
{
    objects.erase(id);
    info.objectCount = uint32_t(objects.size());
}

bool ObjectManager::hasObject(ObjectId id)
{
    return objects.contains(id);
}

ObjectEntry* ObjectManager::getObject(ObjectId id)
{
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

void ObjectManager::defineObject(ObjectId id, const ObjectEntry& entry)
{
    if (id == 0)
        return;
    objects.try_emplace(id, entry);
    info.objectCount = uint32_t(objects.size());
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
    while (nextId != 0 && objects.contains(nextId)) {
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

OwnedObjectManager* createOwnedObjectManager(uint8_t player)
{
    return createStore<OwnedObjectManager>("createOwnedObjectManager", player);
}

NonOwnedObjectManager* createNonOwnedObjectManager(uint8_t /*player*/)
{
    return createStore<NonOwnedObjectManager>("createNonOwnedObjectManager");
}
