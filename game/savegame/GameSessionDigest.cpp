// The digest of a document as a save would write it: every entry's bytes
// folded as they are written, into no file.
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "game/savegame/SaveEntries.h"
#include "zk3archive/Archive.h"

namespace {

// FNV-1a over every entry's tag, bytes and length, in the order of the file.
struct Digest {
    uint64_t value = 14695981039346656037ull;
    void fold(const void* bytes, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
};

class DigestWriter final : public ArchiveEntryWriter {
public:
    explicit DigestWriter(Digest& digest) : digest(digest) {}
    void release() override { digest.fold(&length, sizeof length); }
    bool write(uint32_t size, const void* buffer, uint32_t* bytesWritten) override
    {
        digest.fold(buffer, size);
        length += size;
        if (bytesWritten)
            *bytesWritten = size;
        return true;
    }
    uint64_t length = 0;

private:
    Digest& digest;
};

// Takes entries, keeps nothing; the rest of an archive is never asked for.
class DigestArchive final : public Archive {
public:
    Digest digest;

    void addRef() override {}
    void release() override {}
    bool getIdentifier(uint8_t[16]) override { return false; }
    bool createIterator(ArchiveIterator**) override { return false; }
    bool openEntry(uint32_t, const char*, ArchiveEntry**) override { return false; }
    bool createEntry(uint32_t tag, const char*, ArchiveEntryWriter** entry) override
    {
        digest.fold(&tag, sizeof tag);
        writer.length = 0;
        *entry = &writer;
        return true;
    }
    bool setIdentifier(const uint8_t[16]) override { return false; }
    bool rollback() override { return false; }
    bool commit() override { return false; }
    bool deleteEntry(uint32_t, const char*) override { return false; }
    bool getEntrySize(uint32_t, const char*, uint64_t*) override { return false; }

private:
    DigestWriter writer { digest };
};

} // namespace

uint64_t GameSession::documentDigest(const SavedEditorData& editor)
{
    if (!bound())
        return 0;
    LogSilence quiet;
    DigestArchive archive;
    SaveContext context { *this, "digest", &archive, &editor, nullptr, editor.mission && editor.missionRecord };
    for (const SaveEntry& row : saveEntries())
        if (row.tag != 0 && row.read && savesRow(row, context))
            writeSaveEntry(row, context);
    return archive.digest.value;
}
