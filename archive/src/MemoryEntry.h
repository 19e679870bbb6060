// An entry opened for reading: its own position over bytes that nothing
// changes any more (shared with the archive's store of entries read again),
// so that reads never touch the container and a position can never leave the
// entry.
#pragma once

#include "zk3archive/Archive.h"

#include <cstdint>
#include <memory>
#include <vector>

class MemoryEntry final : public ArchiveEntry {
public:
    explicit MemoryEntry(std::vector<uint8_t> bytes);
    explicit MemoryEntry(std::shared_ptr<const std::vector<uint8_t>> bytes);

    void release() override;
    bool read(uint32_t size, void* buffer, uint32_t* bytesRead) override;
    bool seek(int32_t offset, int origin) override;
    uint32_t tell() override;

private:
    ~MemoryEntry() override = default;

    std::shared_ptr<const std::vector<uint8_t>> shared_;
    const std::vector<uint8_t>& bytes_;
    uint32_t position_ = 0;
};
