// layercheck ROOT TABLE: fails, naming file, line and both layers, on every
// quoted include below ROOT that runs from a lower layer into a higher one.
#include "LayerTable.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: layercheck ROOT TABLE\n");
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "layercheck: cannot read %s\n", argv[2]);
        return 2;
    }
    std::vector<std::string> errors;
    const LayerTable table = readLayerTable(in, errors);
    for (const std::string& error : errors)
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
    if (!errors.empty())
        return 2;
    const std::vector<std::string> faults = checkLayers(argv[1], table);
    for (const std::string& fault : faults)
        std::printf("%s\n", fault.c_str());
    if (!faults.empty()) {
        std::printf("layercheck: %zu faults against %s\n", faults.size(), argv[2]);
        return 1;
    }
    return 0;
}
