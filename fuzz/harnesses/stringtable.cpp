// String tables: the 16 texts of one "stab" entry, looked up by text id.
#include "fuzz/FuzzHarness.h"

#include "functional/fs/StringTable.h"
#include "tests/fixtures/MemoryArchive.h"

namespace {
constexpr uint32_t Stab = makeArchiveTag('s', 't', 'a', 'b');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Entry 0x123 serves text ids 0x1230 to 0x123f.
    fuzzOverlay().put(Stab, "00000123", FuzzBytes(data, data + size));
    for (unsigned index = 0; index < 16; ++index)
        loadTableString(0x1230 + index);
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    forEachFuzzEntry(fuzzSampleArchive("zk3.ca"), [&](uint32_t tag, const std::string&, const FuzzBytes& bytes) {
        if (tag == Stab)
            add(bytes);
    });
}
