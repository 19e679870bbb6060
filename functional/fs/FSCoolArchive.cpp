/*
 * Wraps a library archive reference so the mount list can open its entries. Each "tag:name"
 * request is split into the library's tag and entry name, and each opened entry goes to a new
 * FSCoolFile.
 */
#include "functional/fs/FSCoolArchive.h"

#include "functional/fs/FSCoolFile.h"
#include "zk3archive/Archive.h"

FSCoolArchive::FSCoolArchive(Archive* packedArchive) : packedArchive(packedArchive) {}

FSCoolArchive::~FSCoolArchive()
{
    if (packedArchive)
        packedArchive->release();
}

FSFile* FSCoolArchive::open(const char* name)
{
    if (!name || !packedArchive)
        return nullptr;
    uint32_t tag = 0;
    const char* p = name;
    // Each character shifts the tag left one byte, so only the last four before the colon survive:
    // "abcde:x" keeps b, c, d and e.
    while (*p && *p != ':') {
        tag = (tag << 8) | uint8_t(*p);
        ++p;
    }
    const char* entryName;
    // Only the first colon splits: "a:b:c" opens entry "b:c" under tag a.
    if (*p == ':') {
        entryName = p + 1;
    } else {
        tag = makeArchiveTag('n', 'o', 'n', 'e');
        entryName = name;
    }

    ArchiveEntry* entry = nullptr;
    if (!packedArchive->openEntry(tag, entryName, &entry) || !entry)
        return nullptr;
    try {
        return new (TRACKED("FSCoolArchive::open")) FSCoolFile(entry);
    } catch (...) {
        entry->release();
        throw;
    }
}
