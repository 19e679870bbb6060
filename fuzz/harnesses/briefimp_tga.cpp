// The importer's TGA reader, given a file as the user picks one.
#include "fuzz/FuzzHarness.h"

#include "briefimp/core/BriefImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BriefImage image;
    image.load(writeFuzzFile(data, size, ".tga").c_str());
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    add(readFuzzFile(fuzzDataPath("briefing/briefing.tga")));
}
