// The process-wide archive system: opens and creates archives and holds the
// language that selects entry variants.
#pragma once

#include "zk3archive/Archive.h"

#include <atomic>
#include <cstdint>
#include <optional>

class ZipArchiveSystem final : public ArchiveSystem {
public:
    // One per process; it outlives every archive, so archives may ask it for
    // the language at any time.
    static ZipArchiveSystem& instance();

    void addRef();
    void release() override;
    bool openArchiveForUpdate(const char* path, Archive** archive) override;
    bool createArchive(const char* path, Archive** archive) override;
    bool openArchive(const char* path, Archive** archive) override;
    void setLanguage(uint16_t languageId) override;

    std::optional<uint16_t> language() const;

private:
    ZipArchiveSystem() = default;
    ~ZipArchiveSystem() override = default;

    std::atomic<int> references_{0};
    // -1 until a language is set.
    std::atomic<int32_t> language_{-1};
};
