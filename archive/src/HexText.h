// Hexadecimal digits as the archive library and its tool read and write them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// 0-15 for a digit of either case, -1 otherwise.
int hexDigitValue(char c);

// An archive identifier: exactly 32 digits of either case.
std::optional<std::array<uint8_t, 16>> parseIdentifierHex(std::string_view text);

// Two lower-case digits per byte.
std::string formatHexBytes(const uint8_t* bytes, std::size_t count);
