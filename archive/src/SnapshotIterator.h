// Walks the entries an archive held when the iterator was made, so entries
// opened, created or deleted meanwhile cannot disturb the walk.
#pragma once

#include "zk3archive/Archive.h"

#include "EntryPath.h"

#include <cstddef>
#include <vector>

class SnapshotIterator final : public ArchiveIterator {
public:
    explicit SnapshotIterator(std::vector<EntryKey> entries);

    void release() override;
    bool next() override;
    bool atEnd() override;
    bool getName(char name[32]) override;
    bool getTag(uint32_t* tag) override;
    bool getCount(uint32_t* count) override;

private:
    ~SnapshotIterator() override = default;

    std::vector<EntryKey> entries_;
    std::size_t position_ = 0;
};
