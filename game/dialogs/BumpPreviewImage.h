// A 64 x 64 picture of one height stamp file; the map generator counts them
// to know how many stamps it may press into a map.
#pragma once

#include "game/ui/IGImageResource.h"

#include <string>

class BumpPreviewImage : public IGOwnerImageResource {
public:
    // False when the stamp file does not open.
    bool load(const std::string& fileName);
};
