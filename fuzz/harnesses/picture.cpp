// Pictures of the game data ('imag' entries), decoded through the data cache
// as every picture the program shows is.
#include "fuzz/FuzzHarness.h"

#include "functional/render/DataCache.h"
#include "tests/fixtures/MemoryArchive.h"

namespace {
constexpr uint32_t FuzzImag = makeArchiveTag('i', 'm', 'a', 'g');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryArchive archive;
    archive.put(FuzzImag, "fuzz.tga", FuzzBytes(data, data + size));
    DataCache cache(61);
    cache.setArchive(&archive);
    // The cache keeps the node; clear lets it go.
    cache.loadImage("fuzz.tga");
    cache.clear();
    cache.setArchive(nullptr);
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    forEachFuzzEntry(fuzzSampleArchive("zk3.ca"), [&](uint32_t tag, const std::string&, const FuzzBytes& bytes) {
        // The small pictures: the large ones make the fuzzer slow and add no paths.
        if (tag == FuzzImag && bytes.size() <= 16384)
            add(bytes);
    });
}
