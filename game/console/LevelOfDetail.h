// The program-wide level of detail that the "set-lod" command changes; it picks
// which per-level animation array of a graphics group is read.
#pragma once

#include <cstdint>

int32_t getLevelOfDetail();
void setLevelOfDetail(int32_t level);
