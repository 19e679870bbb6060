// The colours of the editor's list and dialog skin, as 16-bit 5-6-5 values.
#pragma once

#include <cstdint>

// The text of a list row in every dialog and panel.
constexpr uint16_t ListItemColour = 0xFDDD;
