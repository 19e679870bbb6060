// An archive on a ZIP file. Reads come from the file as last committed, with
// the pending changes of this object laid over them; commit writes the whole
// result to a temporary file and renames it over the original.
#pragma once

#include "zk3archive/Archive.h"

#include "EntryPath.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct zip;
class ZipArchiveSystem;

// Entries are held whole in memory; a size claimed beyond this by a file is
// treated as damage rather than allocated.
constexpr uint64_t kMaxEntrySize = 256u * 1024u * 1024u;
// A committed entry read a second time through the same archive object is
// kept whole, up to these sizes, for the reads after it: a program reads the
// same small entries of its data archive again for every new game.
constexpr uint64_t kKeptEntryMaxSize = 1u * 1024u * 1024u;
constexpr uint64_t kKeptBytesBudget = 8u * 1024u * 1024u;

class ZipArchive final : public Archive {
public:
    enum class Mode { ReadOnly, Update };

    // Null (and one line on standard error) for anything that is not an
    // archive of this layout.
    static ZipArchive* open(const std::string& path, Mode mode, const ZipArchiveSystem& system);
    // Creates the file, or empties an existing one, before handing it out.
    static ZipArchive* create(const std::string& path, const ZipArchiveSystem& system);

    void addRef() override;
    void release() override;
    bool getIdentifier(uint8_t identifier[16]) override;
    bool createIterator(ArchiveIterator** iterator) override;
    bool openEntry(uint32_t tag, const char* name, ArchiveEntry** entry) override;
    bool createEntry(uint32_t tag, const char* name, ArchiveEntryWriter** writer) override;
    bool setIdentifier(const uint8_t identifier[16]) override;
    bool rollback() override;
    bool commit() override;
    bool deleteEntry(uint32_t tag, const char* name) override;
    bool getEntrySize(uint32_t tag, const char* name, uint64_t* size) override;

    // Exact access by key, language variants included; archive-tool packs and
    // extracts variants through these.
    std::vector<EntryKey> listEntries(bool withVariants);
    std::optional<std::vector<uint8_t>> readEntry(const EntryKey& key);
    bool createEntry(const EntryKey& key, ArchiveEntryWriter** writer);

    // The pending bytes of one created entry, shared with its writer.
    struct PendingData {
        std::vector<uint8_t> bytes;
        bool writerOpen = true;
    };
    bool appendToPending(PendingData& data, const void* buffer, uint32_t size);
    void closePending(PendingData& data);

private:
    ZipArchive(std::string path, Mode mode, const ZipArchiveSystem& system);
    ~ZipArchive() override;

    // A change not yet committed; no data means deleted.
    struct PendingChange {
        std::string path;
        EntryKey key;
        std::shared_ptr<PendingData> data;
    };

    bool loadCommitted();
    void dropCommitted();
    using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;
    // What a name is looked up by, in order: the language's variant, then the plain entry.
    std::vector<EntryKey> lookupKeys(uint32_t tag, const char* name) const;
    SharedBytes readLocked(const EntryKey& key);
    std::optional<uint64_t> sizeLocked(const EntryKey& key);
    SharedBytes readCommitted(uint64_t index, const std::string& entryPath);
    bool existsLocked(const std::string& entryPath) const;
    PendingChange& changeFor(const EntryKey& key);
    std::string identifierComment() const;
    bool writeCommit();

    const std::string path_;
    const Mode mode_;
    const ZipArchiveSystem& system_;
    std::atomic<int> references_{1};
    std::mutex mutex_;

    zip* zip_ = nullptr;
    std::vector<std::pair<std::string, EntryKey>> committed_;
    std::unordered_map<std::string, uint64_t> committedIndex_;
    std::optional<std::array<uint8_t, 16>> committedIdentifier_;
    // Which committed entries were read before, and the ones kept (by index);
    // emptied with the committed state, so a commit's new bytes are read anew.
    std::vector<bool> readBefore_;
    std::unordered_map<uint64_t, SharedBytes> kept_;
    uint64_t keptBytes_ = 0;

    std::vector<PendingChange> pending_;
    std::unordered_map<std::string, std::size_t> pendingIndex_;
    std::optional<std::array<uint8_t, 16>> pendingIdentifier_;
};
