// The 16-byte identifier stamped on saved archives to tell document kinds
// apart; only the low 8 bits of the kind count.
#pragma once

#include <cstdint>

uint8_t* makeArchiveIdentifier(int kind, uint8_t out[16]);
