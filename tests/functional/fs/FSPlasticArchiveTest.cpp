/*
 * Tests FSPlasticArchive, which reads entries from two streams: a directory of fixed-size records
 * and a data stream. makePlastic builds both in memory. The tests check exact name matching and
 * the rejection of damaged records. They also check that each FSPlasticFile reads and seeks only
 * within its entry's body, while several files share the data stream.
 */
#include "FsTestSupport.h"

#include "functional/fs/FSPlasticArchive.h"

#include <memory>

using namespace fstest;

namespace {

struct PlasticEntry {
    std::string name;  // up to 124 bytes; exactly 124 leaves no NUL
    std::string body;
    // Bytes stored before the body that a reader must skip.
    std::string skipped;
};

// Builds the two streams: directory records and "*"-marked data records.
std::unique_ptr<FSPlasticArchive> makePlastic(const std::vector<PlasticEntry>& entries, std::string prefix = "PAD")
{
    std::string directory;
    // The prefix puts the first record at a nonzero offset, so readers must follow the stored
    // offsets.
    std::string data = prefix;
    for (const PlasticEntry& entry : entries) {
        // Each directory record is a little-endian 32-bit data offset followed by the name, padded
        // with NUL to directoryNameSize bytes.
        directory += le32(uint32_t(data.size()));
        std::string name = entry.name;
        name.resize(FSPlasticArchive::directoryNameSize, '\0');
        directory += name;
        // Each data record holds a '*' marker, a 16-bit little-endian skip count, the skipped
        // bytes, a 32-bit body size and the body. For "second.txt" that is '*', 7, 0, "skip me", 4
        // as le32, then "two!".
        data += '*';
        data += char(entry.skipped.size() & 0xFF);
        data += char(entry.skipped.size() >> 8);
        data += entry.skipped;
        data += le32(uint32_t(entry.body.size()));
        data += entry.body;
    }
    return std::make_unique<FSPlasticArchive>(new MemoryFile(directory), new MemoryFile(data));
}

} // namespace

TEST(FSPlasticArchive, finds_entries_by_the_text_after_the_last_colon)
{
    auto archive = makePlastic({{"first.txt", "one", ""}, {"second.txt", "two!", "skip me"}, {"Empty", "", "x"}});
    // Matching is exact and case-sensitive on the text after the last colon; an empty body still
    // opens as an empty file.
    struct Case {
        const char* name;
        const char* content;
    } cases[] = {
        {"first.txt", "one"},
        {"text:second.txt", "two!"},
        {"a:b:second.txt", "two!"},
        {"Empty", ""},
        {"empty", "<null>"},  // names compare case-sensitively
        {"second", "<null>"},
        {"second.txt.bak", "<null>"},
        {"", "<null>"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<FSFile> file(archive->open(c.name));
        EXPECT_EQ(file ? readAll(*file) : std::string("<null>"), c.content) << c.name;
    }
}

TEST(FSPlasticArchive, name_field_without_nul_is_compared_within_its_124_bytes)
{
    std::string full(124, 'n');
    auto archive = makePlastic({{full, "full", ""}, {"after", "after", ""}});
    std::unique_ptr<FSFile> file(archive->open(full.c_str()));
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(*file), "full");
    // A longer name must not match the full 124-byte field, and neither may a 123-byte prefix.
    EXPECT_EQ(archive->open((full + "x").c_str()), nullptr);
    EXPECT_EQ(archive->open(full.substr(0, 123).c_str()), nullptr);
}

TEST(FSPlasticArchive, damaged_streams_give_null)
{
    std::string name = "a.txt";
    name.resize(124, '\0');
    // Each case is damaged in one way. The cases are a record shorter than 4+124 bytes, a marker
    // other than '*', an offset beyond the data, a cut skip count, a cut size field, and a skip
    // count of 0xFFFF that runs past the end.
    struct Case {
        const char* what;
        std::string directory;
        std::string data;
    } cases[] = {
        {"short directory record", le32(0) + name.substr(0, 100), "*\0\0\3\0\0\0abc"},
        {"no marker", le32(0) + name, std::string("#\0\0\3\0\0\0abc", 10)},
        {"offset past the data", le32(5000) + name, std::string("*\0\0\3\0\0\0abc", 10)},
        {"cut skip count", le32(0) + name, std::string("*\0", 2)},
        {"cut size", le32(0) + name, std::string("*\0\0\3\0", 5)},
        {"skip past the data", le32(0) + name, std::string("*\xff\xff\3\0\0\0abc", 10)},
    };
    for (const Case& c : cases) {
        FSPlasticArchive archive(new MemoryFile(c.directory), new MemoryFile(c.data));
        EXPECT_EQ(archive.open("a.txt"), nullptr) << c.what;
    }
}

TEST(FSPlasticFile, reads_and_seeks_never_leave_the_entry)
{
    auto archive = makePlastic({{"before", "BEFORE", ""}, {"body", "0123456789", "zz"}, {"after", "AFTER", ""}});
    std::unique_ptr<FSFile> file(archive->open("body"));
    ASSERT_TRUE(file);

    char buffer[64] = {};
    EXPECT_EQ(file->read(buffer, 64), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(file->read(buffer, 64), 0);

    // For every origin, positions are relative to the body and clamped to 0 through 10; for
    // example, 5 past the end gives 10 and 50 before it gives 0.
    struct Case {
        int32_t offset;
        int origin;
        int32_t expected;
    } seeks[] = {
        {3, 0, 3},  {100, 0, 10}, {-5, 0, 0},  // negative from the start stays at the start
        {4, 0, 4},  {-100, 1, 0}, {100, 1, 10}, {-3, 2, 7}, {5, 2, 10}, {-50, 2, 0},
    };
    for (const Case& s : seeks)
        EXPECT_EQ(file->seek(s.offset, s.origin), s.expected) << s.offset << " from " << s.origin;
    // An unknown origin returns -1 and leaves the position where the last seek put it, at 0.
    EXPECT_EQ(file->seek(0, 7), -1);
    EXPECT_EQ(file->seek(0, 1), 0);

    EXPECT_EQ(file->seek(8, 0), 8);
    EXPECT_EQ(file->read(buffer, 64), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    // A negative size reads nothing.
    EXPECT_EQ(file->read(buffer, -1), 0);
    EXPECT_EQ(file->write("x", 1), 0);
}

TEST(FSPlasticFile, files_share_the_data_stream_but_keep_their_own_positions)
{
    auto archive = makePlastic({{"a", "aaaaaa", ""}, {"b", "bbbbbb", ""}});
    std::unique_ptr<FSFile> a(archive->open("a"));
    std::unique_ptr<FSFile> b(archive->open("b"));
    ASSERT_TRUE(a && b);
    char buffer[4] = {};
    EXPECT_EQ(a->read(buffer, 2), 2);
    EXPECT_EQ(b->read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "bbb");
    EXPECT_EQ(a->read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "aaaa");

    // A clone starts at the entry's start rather than at b's position, and reading the clone does
    // not move b.
    std::unique_ptr<FSFile> clone(b->clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(readAll(*clone), "bbbbbb");
    EXPECT_EQ(readAll(*b), "bbb");
}

TEST(FSPlasticArchive, has_no_create_or_listing)
{
    auto archive = makePlastic({{"a", "a", ""}});
    // The archive is read-only and cannot list its entries.
    EXPECT_EQ(archive->create("a"), nullptr);
    EXPECT_EQ(archive->makeSnapshot(nullptr, 0), nullptr);
}
