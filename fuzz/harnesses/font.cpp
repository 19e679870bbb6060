// Bitmap fonts: the glyph table "NAME.fif" and its page files "NAME_N.tga.raw",
// read by name as the font cache reads them. The input's first entry is the
// glyph table, the following ones its pages in order.
#include "fuzz/FuzzHarness.h"

#include "game/ui/BitMapFont.h"
#include "game/ui/FontCache.h"
#include "tests/fixtures/MemoryArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryArchive& overlay = fuzzOverlay();
    overlay.entries.clear();
    const std::vector<FuzzEntry> entries = splitFuzzEntries(data, size);
    for (size_t i = 0; i < entries.size(); ++i)
        overlay.put(FuzzNone, i == 0 ? "fuzz.fif" : "fuzz_" + std::to_string(i - 1) + ".tga.raw", entries[i].bytes);
    BitMapFont* font = _loadFont("fuzz");
    if (font)
        for (uint32_t code = 0; code < 0x10000; code += 0x61)
            if (const MapEntry* glyph = font->getMapEntry(uint16_t(code)))
                font->getPage(glyph->page);
    delete font;
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    Archive* packed = fuzzSampleArchive("zk3.ca");
    for (const char* name : {"arial9", "small", "arn_w"}) {
        FuzzBytes input;
        appendFuzzEntry(input, FuzzNone, readFuzzEntry(packed, FuzzNone, (std::string(name) + ".fif").c_str()));
        for (int page = 0;; ++page) {
            const FuzzBytes bytes = readFuzzEntry(packed, FuzzNone, (std::string(name) + "_" + std::to_string(page) + ".tga.raw").c_str());
            if (bytes.empty())
                break;
            appendFuzzEntry(input, FuzzNone, bytes);
        }
        add(input);
    }
}
