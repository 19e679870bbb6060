// The writing side of EntryReader: fields gathered little-endian and handed
// to the archive in large writes. ok() tells whether every byte was taken;
// a writer that once came up short writes nothing more.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ArchiveEntryWriter;

class EntryWriter {
public:
    explicit EntryWriter(ArchiveEntryWriter* writer) : writer(writer) {}
    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    void bytes(const void* data, uint32_t size);
    void zeros(uint32_t size);
    void u8(uint8_t v) { bytes(&v, 1); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void s32(int32_t v) { u32(uint32_t(v)); }
    // At most size - 1 characters, then zeros to the field's end.
    void text(const std::string& value, uint32_t size);
    // Hands what is gathered to the archive; false when a write came up short.
    bool flush();
    bool ok() const { return !shortWrite; }

private:
    ArchiveEntryWriter* writer;
    std::vector<uint8_t> pending;
    bool shortWrite = false;
};
