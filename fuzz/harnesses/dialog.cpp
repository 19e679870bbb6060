// Dialog descriptions: a whole dialog built from the description, over the
// packed pictures and fonts its controls name.
#include "fuzz/FuzzHarness.h"

#include "game/dialogs/DialogLoader.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGViewEnvironment.h"
#include "tests/fixtures/MemoryArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzOverlay().put(FuzzNone, "fuzz.dlg", FuzzBytes(data, data + size));
    static IGViewEnvironment root{{0, 0, 800, 600}};
    const Rect rect{0, 0, 640, 480};
    delete loadDialog("fuzz.dlg", &root, &rect);
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    forEachFuzzEntry(fuzzSampleArchive("zk3.ca"), [&](uint32_t tag, const std::string& name, const FuzzBytes& bytes) {
        if (tag == FuzzNone && name.ends_with(".dlg"))
            add(bytes);
    });
}
