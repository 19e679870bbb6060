// A graphics group's entries ('bmap', 'path', 'anim') read as the unit
// graphics are loaded, then every animation program stepped as the map view
// runs it.
#include "fuzz/FuzzHarness.h"

#include "functional/render/DataCache.h"
#include "game/gfx/AnimationProgram.h"
#include "game/gfx/GfxMgr.h"
#include "tests/fixtures/MemoryArchive.h"

#include <set>

namespace {
constexpr uint32_t Bmap = makeArchiveTag('b', 'm', 'a', 'p');
constexpr uint32_t Path = makeArchiveTag('p', 'a', 't', 'h');
constexpr uint32_t Anim = makeArchiveTag('a', 'n', 'i', 'm');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryArchive archive;
    // Every entry is stored under the one name "fuzz" with its own tag, which is the group name
    // loaded below.
    for (FuzzEntry& entry : splitFuzzEntries(data, size))
        archive.put(entry.tag, "fuzz", std::move(entry.bytes));
    DataCache cache(61);
    cache.setArchive(&archive);
    {
        GfxMgr gfx(&cache);
        const uint32_t slot = gfx.addGroupFromCache("fuzz", 7);
        // The slot is shifted into a group handle; a null group means the entries did not load.
        if (GfxMgr::GfxGroup* group = gfx.getGroup(slot << GFX_GROUP_SHIFT)) {
            const std::span<const uint32_t> pool = group->getPool();
            for (int32_t level = 0; level < 4; ++level)
                for (int32_t start : group->getAnimations(level)) {
                    // A negative start marks a level slot without an animation.
                    if (start < 0)
                        continue;
                    AnimationRegisters registers;
                    registers.position = uint32_t(start);
                    // At most 64 steps, so a program that keeps sleeping still ends; any result
                    // other than Sleep stops it at once.
                    for (int step = 0; step < 64; ++step)
                        if (stepAnimationProgram(pool.data(), uint32_t(pool.size()), registers) != AnimationStop::Sleep)
                            break;
                }
            // Indexes 0 to 63 are asked for whether or not the group has that many paths.
            for (int32_t index = 0; index < 64; ++index)
                group->getPath(index);
        }
    }
    // The archive is detached before the local archive is destroyed on return.
    cache.setArchive(nullptr);
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    Archive* packed = fuzzSampleArchive("zk3.ca");
    std::set<std::string> groups;
    // Only 'bmap' and 'anim' entries name a group; a 'path' entry alone does not.
    forEachFuzzEntry(packed, [&](uint32_t tag, const std::string& name, const FuzzBytes&) {
        if (tag == Bmap || tag == Anim)
            groups.insert(name);
    });
    for (const std::string& name : groups) {
        FuzzBytes input;
        for (uint32_t tag : {Bmap, Path, Anim}) {
            const FuzzBytes bytes = readFuzzEntry(packed, tag, name.c_str());
            // Tags the group lacks are left out, so each seed holds its present entries in the
            // order bmap, path, anim.
            if (!bytes.empty())
                appendFuzzEntry(input, tag, bytes);
        }
        add(input);
    }
}
