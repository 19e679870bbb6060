// A file of a folder archive over an operating-system handle; the position is
// the handle's, so a clone shares it.
#pragma once

#include "functional/fs/FSFile.h"
#include "platform/File.h"

class FSDiskFile : public FSFile {
public:
    // Takes ownership of the handle.
    explicit FSDiskFile(platform::FileHandle handle);
    ~FSDiskFile() override;

    int32_t read(void* buffer, int32_t size) override;
    int32_t write(const void* buffer, int32_t size) override;
    int32_t seek(int32_t offset, int origin) override;
    FSFile* clone() override;

private:
    platform::FileHandle handle;
};
