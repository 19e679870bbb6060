// The archive container both programs read and write their files through.
// getArchiveSystem is the library's only export; everything else is a virtual
// operation of the objects it hands out. Whoever obtains an object releases it,
// entries and iterators before their archive.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define ZK3ARCHIVE_EXPORT __attribute__((visibility("default")))
#else
#define ZK3ARCHIVE_EXPORT
#endif

// An entry opened for reading; positions count from the entry's first byte.
class ArchiveEntry {
public:
    virtual void release() = 0;
    // Copies up to size bytes and advances. Always sets *bytesRead (0 at the
    // end or on failure); callers compare it with the size they asked for.
    virtual bool read(uint32_t size, void* buffer, uint32_t* bytesRead) = 0;
    // origin: 0 start, 1 current, 2 end. Never leaves the entry: the position
    // is clamped to [0, size].
    virtual bool seek(int32_t offset, int origin) = 0;
    virtual uint32_t tell() = 0;

protected:
    virtual ~ArchiveEntry() = default;
};

// An entry created for writing; its bytes become part of the archive's pending
// state and are made durable by Archive::commit.
class ArchiveEntryWriter {
public:
    virtual void release() = 0;
    virtual bool write(uint32_t size, const void* buffer, uint32_t* bytesWritten) = 0;

protected:
    virtual ~ArchiveEntryWriter() = default;
};

class ArchiveIterator {
public:
    virtual void release() = 0;
    virtual bool next() = 0;
    virtual bool atEnd() = 0;
    // Fills a 32-byte buffer with the current entry's NUL-terminated name.
    virtual bool getName(char name[32]) = 0;
    virtual bool getTag(uint32_t* tag) = 0;
    // The number of entries in the archive.
    virtual bool getCount(uint32_t* count) = 0;

protected:
    virtual ~ArchiveIterator() = default;
};

class Archive {
public:
    virtual void addRef() = 0;
    virtual void release() = 0;
    virtual bool getIdentifier(uint8_t identifier[16]) = 0;
    virtual bool createIterator(ArchiveIterator** iterator) = 0;
    // Tags pack four characters, the first in the most significant byte.
    virtual bool openEntry(uint32_t tag, const char* name, ArchiveEntry** entry) = 0;
    // Replaces an entry of the same tag and name.
    virtual bool createEntry(uint32_t tag, const char* name, ArchiveEntryWriter** writer) = 0;
    virtual bool setIdentifier(const uint8_t identifier[16]) = 0;
    virtual bool rollback() = 0;
    virtual bool commit() = 0;
    virtual bool deleteEntry(uint32_t tag, const char* name) = 0;
    // The size of the entry openEntry would open, as the archive states it,
    // without reading the entry; false when there is none.
    virtual bool getEntrySize(uint32_t tag, const char* name, uint64_t* size) = 0;

protected:
    virtual ~Archive() = default;
};

class ArchiveSystem {
public:
    virtual void release() = 0;
    // Never creates a missing file: *archive stays null on failure.
    virtual bool openArchiveForUpdate(const char* path, Archive** archive) = 0;
    // Creates the file, or empties an existing one.
    virtual bool createArchive(const char* path, Archive** archive) = 0;
    // Read-only; false (and *archive null) for anything that is not a readable archive.
    virtual bool openArchive(const char* path, Archive** archive) = 0;
    virtual void setLanguage(uint16_t languageId) = 0;

protected:
    virtual ~ArchiveSystem() = default;
};

extern "C" ZK3ARCHIVE_EXPORT bool getArchiveSystem(ArchiveSystem** system);

// Builds a tag from four characters, the first in the most significant byte.
constexpr uint32_t makeArchiveTag(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}
