// Field-by-field access to an archive entry's little-endian records. Every
// read says whether all of its bytes arrived; after the first short read all
// later reads fail too, so a loop over records ends there and never reads
// past the entry.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

class ArchiveEntry;

class EntryReader {
public:
    explicit EntryReader(ArchiveEntry* entry) : entry(entry) {}
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // Inline for the common read inside the piece already fetched: the
    // terrain and unit entries are read a few bytes at a time.
    bool bytes(void* out, uint32_t size)
    {
        // (No piece is larger than the buffer; saying so keeps the
        // compiler from warning about copies of larger sizes.)
        if (shortRead || size > end - pos || size > sizeof buffer)
            return bytesAcrossPieces(out, size);
        if (out && size > 0)
            std::memcpy(out, buffer + pos, size);
        pos += size;
        return true;
    }
    bool skip(uint32_t size);
    bool u8(uint8_t& v) { return bytes(&v, 1); }
    bool u16(uint16_t& v);
    bool u32(uint32_t& v);
    bool s32(int32_t& v);
    // A fixed field of size bytes holding a text up to its first zero; a
    // field without a zero gives its whole width.
    bool text(std::string& out, uint32_t size);
    bool failed() const { return shortRead; }

private:
    bool refill();
    bool bytesAcrossPieces(void* out, uint32_t size);

    ArchiveEntry* entry;
    uint8_t buffer[4096];
    uint32_t pos = 0;
    uint32_t end = 0;
    bool shortRead = false;
};
