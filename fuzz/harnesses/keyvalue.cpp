// Key-value records, read from a resource file through the line source the
// game's text readers use.
#include "fuzz/FuzzHarness.h"

#include "functional/fs/KeyValueRecordReader.h"
#include "functional/fs/MyStreamSource.h"
#include "tests/fixtures/MemoryArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzOverlay().put(FuzzNone, "fuzz.txt", FuzzBytes(data, data + size));
    MyStreamSource source("fuzz.txt");
    KeyValueRecordReader reader;
    // Each record takes at least one byte of the text.
    for (size_t records = 0; reader.readRecord(source) && records <= size; ++records) {
    }
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    forEachFuzzEntry(fuzzSampleArchive("zk3.ca"), [&](uint32_t tag, const std::string&, const FuzzBytes& bytes) {
        if (tag == FuzzText && !bytes.empty())
            add(bytes);
    });
}
