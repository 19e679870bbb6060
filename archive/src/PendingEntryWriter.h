// An entry being written: its bytes join the archive's pending state and
// become durable with Archive::commit.
#pragma once

#include "ZipArchive.h"

#include <memory>

class PendingEntryWriter final : public ArchiveEntryWriter {
public:
    // Holds a reference to the archive, so the two may be released in any order.
    PendingEntryWriter(ZipArchive& archive, std::shared_ptr<ZipArchive::PendingData> data);

    void release() override;
    bool write(uint32_t size, const void* buffer, uint32_t* bytesWritten) override;

private:
    ~PendingEntryWriter() override = default;

    ZipArchive& archive_;
    std::shared_ptr<ZipArchive::PendingData> data_;
};
