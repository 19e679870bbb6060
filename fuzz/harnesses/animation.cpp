// Animation programs: a pool of command words stepped from each of its first
// words as the map view steps a unit's animation, until it halts or leaves.
#include "fuzz/FuzzHarness.h"

#include "functional/render/DataCache.h"
#include "game/gfx/AnimationProgram.h"
#include "game/gfx/GfxMgr.h"
#include "tests/fixtures/MemoryArchive.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> pool(size / 4);
    if (!pool.empty())
        std::memcpy(pool.data(), data, pool.size() * 4);
    for (uint32_t start = 0; start < pool.size() && start < 16; ++start) {
        AnimationRegisters registers;
        registers.position = start;
        for (int step = 0; step < 256; ++step)
            if (stepAnimationProgram(pool.data(), uint32_t(pool.size()), registers) != AnimationStop::Sleep)
                break;
    }
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    // The pools of the packed groups, as their 'anim' entries give them.
    Archive* packed = fuzzSampleArchive("zk3.ca");
    MemoryArchive archive;
    int made = 0;
    forEachFuzzEntry(packed, [&](uint32_t tag, const std::string& name, const FuzzBytes& bytes) {
        if (tag == makeArchiveTag('a', 'n', 'i', 'm'))
            archive.put(tag, name, bytes);
    });
    DataCache cache(61);
    cache.setArchive(&archive);
    {
        GfxMgr gfx(&cache);
        for (const auto& [key, bytes] : archive.entries) {
            if (made++ >= 40)
                break;
            const uint32_t slot = gfx.addGroupFromCache(key.second.c_str(), 1);
            if (GfxMgr::GfxGroup* group = gfx.getGroup(slot << GFX_GROUP_SHIFT)) {
                const std::span<const uint32_t> pool = group->getPool();
                const uint8_t* begin = reinterpret_cast<const uint8_t*>(pool.data());
                add(FuzzBytes(begin, begin + pool.size_bytes()));
            }
        }
    }
    cache.setArchive(nullptr);
}
