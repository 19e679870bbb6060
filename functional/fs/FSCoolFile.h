// A read-only file over one entry of a packed archive.
#pragma once

#include "functional/fs/FSFile.h"

class ArchiveEntry;

class FSCoolFile : public FSFile {
public:
    // Takes ownership of the entry and releases it on destruction.
    explicit FSCoolFile(ArchiveEntry* entry);
    ~FSCoolFile() override;

    int32_t read(void* buffer, int32_t size) override;
    int32_t seek(int32_t offset, int origin) override;

private:
    ArchiveEntry* entry;
};
