/*
 * Tests the adapter that serves files from a packed archive. FSCoolArchive splits a resource name
 * into an entry tag and an entry name, asks the packed Archive for that entry and wraps it in a
 * read-only FSCoolFile. Fakes record which tag and name were requested and whether the entry and
 * the archive were released. A fixture packs a real folder with the archive-tool binary, so reads,
 * seeks and mount order are checked against actual packed data.
 */
#include "FsTestSupport.h"

#include "functional/fs/FSCoolArchive.h"
#include "functional/fs/FSCoolFile.h"
#include "functional/fs/FSFolderArchive.h"
#include "zk3archive/Archive.h"

#include <cstdlib>
#include <memory>

using namespace fstest;

namespace {

// An entry whose read can be told to fail, and that leaves its count alone then.
class FakeEntry : public ArchiveEntry {
public:
    FakeEntry(std::string bytes, bool* released) : bytes(std::move(bytes)), released(released) {}
    // Sets the flag before deleting itself, so a test can observe the release after the entry is
    // gone.
    void release() override
    {
        *released = true;
        delete this;
    }
    bool read(uint32_t size, void* buffer, uint32_t* bytesRead) override
    {
        if (failReads) {
            *bytesRead = 12345;  // garbage the caller must not trust
            return false;
        }
        // Copies what is left from the position, up to size; for example, 6 bytes at position 2
        // with size 8 give 4.
        uint32_t count = std::min<uint32_t>(size, uint32_t(bytes.size()) - position);
        std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        *bytesRead = count;
        return true;
    }
    bool seek(int32_t offset, int origin) override
    {
        // Origin 0 is the start, 1 the current position and anything else the end; the result is
        // clamped to 0 through size, and the call always succeeds.
        int64_t base = origin == 0 ? 0 : origin == 1 ? position : int64_t(bytes.size());
        position = uint32_t(std::clamp<int64_t>(base + offset, 0, int64_t(bytes.size())));
        return true;
    }
    uint32_t tell() override { return position; }

    bool failReads = false;

private:
    std::string bytes;
    uint32_t position = 0;
    bool* released;
};

// Records which (tag, name) the cool archive asks for.
class RecordingArchive : public Archive {
public:
    void addRef() override {}
    void release() override { ++releases; }
    bool getIdentifier(uint8_t[16]) override { return false; }
    bool createIterator(ArchiveIterator**) override { return false; }
    bool openEntry(uint32_t tag, const char* name, ArchiveEntry** entry) override
    {
        // Kept so each case can compare the tag and name the adapter derived.
        askedTag = tag;
        askedName = name;
        // Only the name "missing" fails, which drives the null-result test.
        if (std::string(name) == "missing")
            return false;
        *entry = new FakeEntry("entry bytes", &entryReleased);
        return true;
    }
    bool createEntry(uint32_t, const char*, ArchiveEntryWriter**) override { return false; }
    bool setIdentifier(const uint8_t[16]) override { return false; }
    bool rollback() override { return false; }
    bool commit() override { return false; }
    bool deleteEntry(uint32_t, const char*) override { return false; }
    bool getEntrySize(uint32_t, const char*, uint64_t*) override { return false; }

    uint32_t askedTag = 0;
    std::string askedName;
    int releases = 0;
    bool entryReleased = false;
};

} // namespace

TEST(FSCoolArchive, resource_names_map_to_entry_tags_and_names)
{
    // The cases show the tag rules. The tag is the text before the first colon, with each
    // character shifted in from the right as an unsigned byte, so only the last four count. A bare
    // name gets the 'none' tag, an empty tag is 0, and everything after the colon, further colons
    // included, is the entry name. Example: "ab:x" gives ('a' << 8) | 'b' and entry "x".
    struct Case {
        const char* name;
        uint32_t tag;
        const char* entry;
    } cases[] = {
        {"text:gamedata.db", makeArchiveTag('t', 'e', 'x', 't'), "gamedata.db"},
        {"daba:zk3MainDatabase", makeArchiveTag('d', 'a', 'b', 'a'), "zk3MainDatabase"},
        {"gamedata.db", makeArchiveTag('n', 'o', 'n', 'e'), "gamedata.db"},
        {"a:b:c.txt", uint32_t('a'), "b:c.txt"},
        {"abcde:x", makeArchiveTag('b', 'c', 'd', 'e'), "x"},
        {"ab:x", (uint32_t('a') << 8) | uint32_t('b'), "x"},
        {":x", 0, "x"},
        {"\xE4\xF6\xFC\xDF:x", 0xE4F6FCDFu, "x"},
        {"stab:00000a05", makeArchiveTag('s', 't', 'a', 'b'), "00000a05"},
    };
    for (const Case& c : cases) {
        RecordingArchive packed;
        {
            FSCoolArchive archive(&packed);
            std::unique_ptr<FSFile> file(archive.open(c.name));
            EXPECT_TRUE(file) << c.name;
            EXPECT_EQ(packed.askedTag, c.tag) << c.name;
            EXPECT_EQ(packed.askedName, c.entry) << c.name;
        }
        // Leaving the block destroyed the file and the adapter. By then the entry must have
        // released itself and the packed archive must have been released exactly once.
        EXPECT_TRUE(packed.entryReleased) << c.name;
        EXPECT_EQ(packed.releases, 1) << c.name;
    }
}

TEST(FSCoolArchive, missing_entry_gives_null_and_no_writing_or_listing)
{
    RecordingArchive packed;
    FSCoolArchive archive(&packed);
    // A failed openEntry gives null; the adapter also refuses create and makeSnapshot because it
    // only reads.
    EXPECT_EQ(archive.open("text:missing"), nullptr);
    EXPECT_EQ(archive.create("text:new"), nullptr);
    EXPECT_EQ(archive.makeSnapshot(nullptr, 0), nullptr);
}

TEST(FSCoolFile, failed_library_read_returns_0_whatever_the_count_says)
{
    bool released = false;
    auto* entry = new FakeEntry("abcdef", &released);
    {
        FSCoolFile file(entry);
        char buffer[8];
        EXPECT_EQ(file.read(buffer, 2), 2);
        entry->failReads = true;
        // The entry fails with a bogus count of 12345, yet the file returns 0 without moving; the
        // next read gets the 4 bytes left after the first 2.
        EXPECT_EQ(file.read(buffer, 8), 0);
        entry->failReads = false;
        EXPECT_EQ(file.read(buffer, 8), 4);
        EXPECT_EQ(file.write("x", 1), 0);
        EXPECT_EQ(file.clone(), nullptr);
        // Seeks return the absolute position: the end is 6, and 2 back from there is 4.
        EXPECT_EQ(file.seek(0, 2), 6);
        EXPECT_EQ(file.seek(-2, 1), 4);
        EXPECT_EQ(file.seek(0, 0), 0);
    }
    // Destroying the file released the entry, so the file owns it.
    EXPECT_TRUE(released);
}

// Packs a folder with the project's archive tool and mounts the result.
class PackedArchiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The top folder names act as tags: text, none for bare names, and daba. The last entry is
        // 3003 bytes long.
        source.write("text/gamedata.db", "GAME DATA");
        source.write("none/gamedata.db", "bare name");
        source.write("daba/zk3MainDatabase", std::string(3000, 'd') + "END");
        archivePath = output.str() + "/test.ca";
        std::string tool = std::string(ZK3_BINARY_DIR) + "/tools/archive-tool";
        ASSERT_TRUE(std::filesystem::exists(tool)) << "build archive-tool first";
        // Paths are single-quoted for the shell and the tool's output is discarded; a nonzero exit
        // fails the setup.
        std::string command = "'" + tool + "' pack '" + source.str() + "' '" + archivePath + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ArchiveSystem* system = nullptr;
        ASSERT_TRUE(getArchiveSystem(&system) && system);
        Archive* packed = nullptr;
        ASSERT_TRUE(system->openArchive(archivePath.c_str(), &packed) && packed);
        archive = std::make_unique<FSCoolArchive>(packed);
    }

    TempFolder source;
    TempFolder output;
    std::string archivePath;
    std::unique_ptr<FSCoolArchive> archive;
};

TEST_F(PackedArchiveTest, tagged_and_bare_names_open_their_own_entries)
{
    std::unique_ptr<FSFile> tagged(archive->open("text:gamedata.db"));
    std::unique_ptr<FSFile> bare(archive->open("gamedata.db"));
    ASSERT_TRUE(tagged && bare);
    EXPECT_EQ(readAll(*tagged), "GAME DATA");
    EXPECT_EQ(readAll(*bare), "bare name");
    // The entry exists only under daba, so the tag is part of the lookup.
    EXPECT_EQ(archive->open("text:zk3MainDatabase"), nullptr);
}

TEST_F(PackedArchiveTest, cool_file_seeks_report_absolute_positions_and_reads_stop_at_the_end)
{
    std::unique_ptr<FSFile> file(archive->open("daba:zk3MainDatabase"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->seek(0, 2), 3003);
    EXPECT_EQ(file->seek(0, 0), 0);
    // Seeking 2990 forward from 0 leaves 13 bytes; the last three, at buffer+10, are END.
    EXPECT_EQ(file->seek(2990, 1), 2990);
    char buffer[64];
    EXPECT_EQ(file->read(buffer, 64), 13);
    EXPECT_EQ(std::string(buffer + 10, 3), "END");
    EXPECT_EQ(file->read(buffer, 64), 0);
}

TEST_F(PackedArchiveTest, mount_order_decides_between_folder_and_packed_copies)
{
    TempFolder folder;
    folder.write("gamedata.db", "FOLDER COPY");
    ArchiveSystem* system = nullptr;
    ASSERT_TRUE(getArchiveSystem(&system));

    // Each round opens a new packed archive, since the root deletes what it mounts when it goes
    // out of scope.
    for (bool folderLast : {false, true}) {
        Archive* packed = nullptr;
        ASSERT_TRUE(system->openArchive(archivePath.c_str(), &packed));
        FSRootSystem root;
        if (folderLast) {
            root.mount(new FSCoolArchive(packed));
            root.mount(new FSFolderArchive(folder.str().c_str()));
        } else {
            root.mount(new FSFolderArchive(folder.str().c_str()));
            root.mount(new FSCoolArchive(packed));
        }
        // The later mount is asked first, and the folder archive ignores the tag, so either copy
        // can answer the same name.
        std::unique_ptr<FSFile> file(root.open("text:gamedata.db"));
        ASSERT_TRUE(file);
        EXPECT_EQ(readAll(*file), folderLast ? "FOLDER COPY" : "GAME DATA");
    }
}
