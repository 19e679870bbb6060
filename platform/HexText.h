// Hexadecimal digits as the platform and the game read and write them.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// 0-15 for a digit of either case, -1 otherwise.
int hexDigitValue(char c);

// Two lower-case digits.
void appendHexByte(std::string& out, uint8_t byte);

} // namespace platform
