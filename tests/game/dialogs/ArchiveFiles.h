// Real archive files for the choosers' tests, written through the archive
// library into a temporary folder, and the raw bytes of a saved game's header.
#pragma once

#include "functional/fs/ArchiveIdentifier.h"
#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct ArchiveFileEntry {
    uint32_t tag;
    std::string name;
    std::vector<uint8_t> bytes;
};

// An archive stamped with the document kind's identifier.
inline void writeArchiveFile(const std::string& path, int kind, const std::vector<ArchiveFileEntry>& entries)
{
    ArchiveSystem* system = nullptr;
    ASSERT_TRUE(getArchiveSystem(&system));
    Archive* archive = nullptr;
    ASSERT_TRUE(system->createArchive(path.c_str(), &archive)) << path;
    uint8_t identifier[16];
    archive->setIdentifier(makeArchiveIdentifier(kind, identifier));
    for (const ArchiveFileEntry& entry : entries) {
        ArchiveEntryWriter* writer = nullptr;
        ASSERT_TRUE(archive->createEntry(entry.tag, entry.name.c_str(), &writer));
        uint32_t written = 0;
        if (!entry.bytes.empty())
            writer->write(uint32_t(entry.bytes.size()), entry.bytes.data(), &written);
        writer->release();
    }
    EXPECT_TRUE(archive->commit());
    archive->release();
    system->release();
}

// A 112-byte header whose 64-byte map name field (at offset 36) holds the
// bytes given, NUL-padded; cut to `size` bytes when asked.
inline std::vector<uint8_t> headerBytes(const std::string& mapName, size_t size = 112)
{
    std::vector<uint8_t> bytes(112, 0);
    bytes[0] = 0x05;
    bytes[1] = 0x20;
    std::memcpy(bytes.data() + 36, mapName.data(), std::min<size_t>(mapName.size(), 64));
    bytes.resize(size);
    return bytes;
}

constexpr uint32_t HEAD = makeArchiveTag('h', 'e', 'a', 'd');
constexpr uint32_t TERR = makeArchiveTag('t', 'e', 'r', 'r');
