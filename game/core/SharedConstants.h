// The constants every part of the editor shares: the two answers of the
// command language and the size of a map's thumbnail.
#pragma once

#include <cstdint>
#include <string>

// The answers of every test command; callers compare whole texts with them.
extern const std::string trueText;   // "1"
extern const std::string falseText;  // "0"

// The "shot" picture of a map or mission archive, in pixels.
inline constexpr int32_t thumbnailWidth = 120;
inline constexpr int32_t thumbnailHeight = 90;
