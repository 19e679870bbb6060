// The registry store's file, read as the programs read their settings: the
// keys they open, every value enumerated, one value queried.
#include "fuzz/FuzzHarness.h"

#include "platform/Registry.h"

#include <cstring>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is written to a file with the .ini suffix and read back as a whole store, so the
    // store's own file parser sees the fuzz bytes.
    RegistryStore store(writeFuzzFile(data, size, ".ini"));
    for (const char* key : {"Software\\Trovik\\ZK3Editor", "Software\\Trovik\\ZK3Editor\\Paths", "Software\\Trovik\\ZK3Addon"}) {
        store.keyExists(key);
        store.keyClass(key);
        const uint32_t count = store.valueCount(key);
        // The index runs up to count inclusive, so each key also gets one enumeration just past
        // its last value.
        for (uint32_t index = 0; index <= count; ++index) {
            char name[64];
            uint8_t value[64];
            // Both sizes are passed by pointer, so they are set afresh for each index before the
            // call.
            uint32_t nameCapacity = sizeof name;
            uint32_t valueSize = sizeof value;
            RegistryType type{};
            store.enumValue(key, index, name, &nameCapacity, &type, value, &valueSize);
        }
        char text[260];
        uint32_t textSize = sizeof text;
        RegistryType type{};
        store.queryValue(key, "path.missions", &type, text, &textSize);
    }
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    // Two seeds in the store's text form: bracketed key names over name=type:value lines with
    // text, dword and hex values, plus a class line, escapes and an empty text.
    for (const char* text : {"[Software\\Trovik\\ZK3Editor]\n"
                             "path.missions=text:/home/u/missions\npath.maps=text:/home/u/maps\n"
                             "path.crashlog=text:/home/u/crash.log\nvideo.refresh=dword:ffffffff\n\n"
                             "[Software\\Trovik\\ZK3Editor\\Paths]\ndata=text:/home/u/zk3.ca\n",
                             "[Software\\Trovik\\ZK3Addon]\n@class=DATA\npath.missions=text:C:\\\\games\\\\missions\n"
                             "blob=hex:0001ff7f\nlang=text:d\\x41\\te%20x\nempty=text:\n"})
        add(FuzzBytes(text, text + std::strlen(text)));
}
