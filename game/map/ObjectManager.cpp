/*
 * Keeps one player's map objects in a hash map whose nodes come from a pool of 96-byte blocks, and
 * counts references to that store. createStore builds a store in the tracked heap with one
 * reference, and release destroys and frees it when the count reaches zero. getObject caches its
 * last hit, and deleteObject clears that cache. The owned kind also hands out ids: it counts up
 * inside the owner bits and returns 0 once the range or the limit is used up.
 */
#include "game/map/ObjectManager.h"

#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZK3_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZK3_POOL_SANITIZED 1
#endif
#endif
#ifdef ZK3_POOL_SANITIZED
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The owner bits. A counter step that changes them has left the player's id range.
constexpr ObjectId OwnerMask = 0xF0000000u;

// A block on the free list stays unreadable under the address sanitizer, so a
// pointer kept to a deleted entry still fails there as it did on the heap.
void hideBlock([[maybe_unused]] void* block, [[maybe_unused]] size_t size)
{
#ifdef ZK3_POOL_SANITIZED
    ASAN_POISON_MEMORY_REGION(block, size);
#endif
}

void showBlock([[maybe_unused]] void* block, [[maybe_unused]] size_t size)
{
#ifdef ZK3_POOL_SANITIZED
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
}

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

void* SmallBlockPool::do_allocate(size_t bytes, size_t alignment)
{
    // do_deallocate runs the same size test, so a block always goes back to the resource it came
    // from.
    if (!small(bytes, alignment))
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    if (!freeBlocks) {
        auto& chunk = chunks.emplace_back(new std::byte[BlockSize * BlocksPerChunk]);
        // Counting down pushes block 255 first and block 0 last, so blocks leave the list in
        // address order.
        for (size_t k = BlocksPerChunk; k-- > 0;) {
            freeBlocks = new (chunk.get() + k * BlockSize) FreeBlock { freeBlocks };
            hideBlock(freeBlocks, BlockSize);
        }
    }
    FreeBlock* block = freeBlocks;
    showBlock(block, BlockSize);
    freeBlocks = block->next;
    return block;
}

void SmallBlockPool::do_deallocate(void* block, size_t bytes, size_t alignment)
{
    if (!small(bytes, alignment)) {
        std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
        return;
    }
    freeBlocks = new (block) FreeBlock { freeBlocks };
    hideBlock(block, BlockSize);
}

void ObjectManager::addRef()
{
    ++refCount;
}

void ObjectManager::release()
{
    if (--refCount > 0)
        return;
    // The virtual destructor runs the derived one and destroys the map before nodePool. The memory
    // then goes back the way createStore took it.
    this->~ObjectManager();
    _deallocate(this);
}

void ObjectManager::deleteObject(ObjectId id)
{
    // The cache is dropped before the erase, so getObject never returns a pointer into the freed
    // node.
    if (id == lastId)
        lastEntry = nullptr, lastId = 0;
    objects.erase(id);
    info.objectCount = uint32_t(objects.size());
}

bool ObjectManager::hasObject(ObjectId id)
{
    return objects.contains(id);
}

ObjectEntry* ObjectManager::getObject(ObjectId id)
{
    if (id == lastId && lastEntry)
        return lastEntry;
    auto it = objects.find(id);
    if (it == objects.end())
        return nullptr;
    lastId = id;
    lastEntry = &it->second;
    return lastEntry;
}

void ObjectManager::defineObject(ObjectId id, const ObjectEntry& entry)
{
    if (id == 0)
        return;
    // try_emplace keeps an existing entry, and the owned limit is not checked here.
    objects.try_emplace(id, entry);
    info.objectCount = uint32_t(objects.size());
}

ObjectManagerInfo ObjectManager::getInfo()
{
    return info;
}

// Only the low four bits of player count. Player 2 starts at 0x20000000, and player 0 starts at 1
// because 0 means no object.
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
        // Example: 0x2FFFFFFF + 1 gives 0x30000000, whose owner bits differ, so nextId becomes 0
        // and no further id is given.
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
    // Only the limit changes, and never below the current count: a count of 30 with a requested
    // limit of 10 keeps 30.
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
