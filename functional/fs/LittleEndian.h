// Little-endian fields at fixed offsets of a byte span, the one way the
// programs decode them; header-only, so that the importer's core, which links
// no layer above the archive, can use it too. A field that does not lie wholly inside the span is
// the caller's mistake: it throws std::out_of_range naming the field and the
// span instead of reading past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

[[noreturn]] inline void throwFieldOutsideSpan(size_t offset, size_t width, size_t size)
{
    throw std::out_of_range("little-endian field of " + std::to_string(width) + " bytes at offset " +
                            std::to_string(offset) + " lies outside a span of " + std::to_string(size) + " bytes");
}

inline std::span<const uint8_t> byteSpan(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline uint16_t readLE16(std::span<const uint8_t> bytes, size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 2)
        throwFieldOutsideSpan(offset, 2, bytes.size());
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

inline uint32_t readLE32(std::span<const uint8_t> bytes, size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        throwFieldOutsideSpan(offset, 4, bytes.size());
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}
