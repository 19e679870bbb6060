// The importer's BMP reader, given a file as the user picks one.
#include "fuzz/FuzzHarness.h"

#include "briefimp/core/BriefImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BriefImage image;
    image.load(writeFuzzFile(data, size, ".bmp").c_str());
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    add(readFuzzFile(fuzzDataPath("briefing/briefing.bmp")));
}
