// Field-by-field access to an archive entry's little-endian records. Every
// read says whether all of its bytes arrived; after the first short read all
// later reads fail too, so a loop over records ends there and never reads
// past the entry.
#pragma once

#include <cstdint>
#include <string>

class ArchiveEntry;

class EntryReader {
public:
    explicit EntryReader(ArchiveEntry* entry) : entry(entry) {}
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    bool bytes(void* out, uint32_t size);
    bool skip(uint32_t size);
    bool u8(uint8_t& v);
    bool u16(uint16_t& v);
    bool u32(uint32_t& v);
    bool s32(int32_t& v);
    // A fixed field of size bytes holding a text up to its first zero; a
    // field without a zero gives its whole width.
    bool text(std::string& out, uint32_t size);
    bool failed() const { return shortRead; }

private:
    bool refill();

    ArchiveEntry* entry;
    uint8_t buffer[4096];
    uint32_t pos = 0;
    uint32_t end = 0;
    bool shortRead = false;
};
