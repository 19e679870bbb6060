// Archive files as the programs open them read-only: the identifier, the
// entry list, and every entry read whole, then sought and read again.
#include "fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ArchiveSystem* system = [] {
        ArchiveSystem* s = nullptr;
        return getArchiveSystem(&s) ? s : nullptr;
    }();
    Archive* archive = nullptr;
    if (!system || !system->openArchive(writeFuzzFile(data, size, ".ca").c_str(), &archive) || !archive)
        return 0;
    uint8_t identifier[16];
    archive->getIdentifier(identifier);
    forEachFuzzEntry(archive, [&](uint32_t tag, const std::string& name, const FuzzBytes&) {
        ArchiveEntry* entry = nullptr;
        if (!archive->openEntry(tag, name.c_str(), &entry) || !entry)
            return;
        uint8_t buffer[64];
        uint32_t got = 0;
        entry->seek(-16, 2);
        entry->read(sizeof buffer, buffer, &got);
        entry->seek(1 << 30, 1);
        entry->tell();
        entry->release();
    });
    archive->release();
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    for (const char* file : {"sample.ca", "samplemap.ca"})
        add(readFuzzFile(fuzzDataPath(file)));
}
