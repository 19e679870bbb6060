// The archive identifier that marks a mission archive, the same 16 bytes the
// editor stamps on every mission it saves.
#pragma once

#include <cstdint>

void makeMissionIdentifier(uint8_t out[16]);
