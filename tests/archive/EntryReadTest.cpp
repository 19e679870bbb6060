/*
 * Checks reading one archive entry. A fixture builds an archive holding a single 1000-byte entry
 * of random bytes, opens it for reading and opens that entry, and each test drives the entry's
 * read, seek and tell through position, clamping and end-of-data cases. TearDown releases only the
 * fixture's own archive and entry, so tests that open further archives release those themselves.
 * The last test also asks archives for stated entry sizes, including through an update handle with
 * uncommitted changes.
 */
#include "ArchiveTestSupport.h"

#include <algorithm>

using namespace archivetest;

namespace {

class EntryRead : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        content_ = randomBytes(1000, 7);
        makeArchive(file("a.zk3"), {{kText, "gamedata.db", content_}});
        archive_ = openRead(file("a.zk3"));
        ASSERT_NE(archive_, nullptr);
        // Every test starts with the entry at position 0; if an assert here stops the test,
        // TearDown still runs and releases whatever was obtained.
        ASSERT_TRUE(archive_->openEntry(kText, "gamedata.db", &entry_));
    }

    void TearDown() override
    {
        // The null checks cover a SetUp that stopped before openRead or openEntry succeeded.
        if (entry_)
            entry_->release();
        if (archive_)
            archive_->release();
        ArchiveTest::TearDown();
    }

    Bytes content_;
    Archive* archive_ = nullptr;
    ArchiveEntry* entry_ = nullptr;
};

} // namespace

TEST_F(EntryRead, opened_entry_starts_at_zero_and_reads_in_pieces)
{
    EXPECT_EQ(entry_->tell(), 0u);
    Bytes got(content_.size());
    uint32_t count = 0;
    ASSERT_TRUE(entry_->read(300, got.data(), &count));
    EXPECT_EQ(count, 300u);
    EXPECT_EQ(entry_->tell(), 300u);
    // The second read continues where the first stopped: 300 + 700 covers all 1000 bytes, so the
    // buffer must equal the content.
    ASSERT_TRUE(entry_->read(700, got.data() + 300, &count));
    EXPECT_EQ(count, 700u);
    EXPECT_EQ(got, content_);
}

TEST_F(EntryRead, short_read_at_the_end_gives_exactly_the_bytes_present_then_zero)
{
    // From 990 only 10 of the 1000 bytes remain, so a 64-byte read must return 10, leave the 0xEE
    // fill untouched past them and land on position 1000.
    ASSERT_TRUE(entry_->seek(990, 0));
    Bytes got(64, 0xEE);
    uint32_t count = 0;
    entry_->read(64, got.data(), &count);
    EXPECT_EQ(count, 10u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 10, content_.begin() + 990));
    EXPECT_EQ(got[10], 0xEE) << "bytes beyond the entry must not be written";
    EXPECT_EQ(entry_->tell(), 1000u);

    count = 99;
    // At the end a read reports failure and zeroes the count; readEntry in the importer's test
    // support stops its loop on exactly that.
    EXPECT_FALSE(entry_->read(64, got.data(), &count));
    EXPECT_EQ(count, 0u);
}

TEST_F(EntryRead, out_count_is_set_even_when_the_read_fails)
{
    uint32_t count = 99;
    // A null buffer fails but still overwrites the caller's count, while a zero-byte read succeeds
    // with a count of 0 and does not move the position.
    EXPECT_FALSE(entry_->read(16, nullptr, &count));
    EXPECT_EQ(count, 0u);
    count = 99;
    uint8_t byte;
    EXPECT_TRUE(entry_->read(0, &byte, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(entry_->tell(), 0u);
}

TEST_F(EntryRead, seek_from_each_origin_positions_from_the_first_byte)
{
    // origin is 0 for the start, 1 for the current position and 2 for the end; inside is what seek
    // returns, position what tell gives afterwards.
    struct Case {
        int32_t offset;
        int origin;
        bool inside;
        uint32_t position;
    };
    // Each seek starts from position 400.
    const Case cases[] = {
        {0, 2, true, 1000},     // seek(0, end) then tell gives the size
        {-1, 2, true, 999},
        {25, 0, true, 25},
        {-100, 1, true, 300},
        {600, 1, true, 1000},
        {601, 1, false, 1000},  // clamped at the end
        {-401, 1, false, 0},    // clamped at the start
        {-5, 0, false, 0},
        {1, 2, false, 1000},
        {INT32_MIN, 2, false, 0},
        {INT32_MAX, 1, false, 1000},
    };
    // Worked case: from 400, seek(601, 1) aims at 1001, past the 1000-byte end, so seek returns
    // false yet tell gives 1000. INT32_MIN from the end lands far below zero and clamps to 0.
    for (const Case& c : cases) {
        ASSERT_TRUE(entry_->seek(400, 0));
        EXPECT_EQ(entry_->seek(c.offset, c.origin), c.inside) << c.offset << " from " << c.origin;
        EXPECT_EQ(entry_->tell(), c.position) << c.offset << " from " << c.origin;
    }
}

TEST_F(EntryRead, unknown_origin_is_refused_and_keeps_the_position)
{
    ASSERT_TRUE(entry_->seek(123, 0));
    // Origins outside 0..2 fail without the clamping that out-of-range offsets get, so position
    // 123 survives both calls.
    EXPECT_FALSE(entry_->seek(0, 3));
    EXPECT_FALSE(entry_->seek(0, -1));
    EXPECT_EQ(entry_->tell(), 123u);
}

TEST_F(EntryRead, reading_after_a_seek_returns_the_bytes_at_that_offset)
{
    // Twenty bytes before the end is offset 980; after reading 8 the position is 988, and seek(-8,
    // 1) brings it back to 980.
    ASSERT_TRUE(entry_->seek(-20, 2));
    uint8_t got[8];
    uint32_t count = 0;
    ASSERT_TRUE(entry_->read(8, got, &count));
    ASSERT_EQ(count, 8u);
    EXPECT_TRUE(std::equal(got, got + 8, content_.begin() + 980));
    ASSERT_TRUE(entry_->seek(-8, 1));
    EXPECT_EQ(entry_->tell(), 980u);
}

TEST_F(EntryRead, empty_entry_has_size_zero_and_reads_nothing)
{
    makeArchive(file("empty-entry.zk3"), {{kNone, "nothing", {}}});
    Archive* archive = openRead(file("empty-entry.zk3"));
    ASSERT_NE(archive, nullptr);
    ArchiveEntry* entry = nullptr;
    ASSERT_TRUE(archive->openEntry(kNone, "nothing", &entry));
    // On a zero-size entry, seeking to the end succeeds at 0, and even a 1-byte read fails with
    // the count set to 0.
    EXPECT_TRUE(entry->seek(0, 2));
    EXPECT_EQ(entry->tell(), 0u);
    uint8_t byte;
    uint32_t count = 5;
    EXPECT_FALSE(entry->read(1, &byte, &count));
    EXPECT_EQ(count, 0u);
    entry->release();
    archive->release();
}

TEST_F(EntryRead, entry_size_is_told_as_stated_without_reading_and_follows_pending_changes)
{
    uint64_t size = 0;
    // The size comes from the archive without opening the entry. A wrong tag, a missing name and
    // null pointers all fail.
    EXPECT_TRUE(archive_->getEntrySize(kText, "gamedata.db", &size));
    EXPECT_EQ(size, content_.size());
    EXPECT_FALSE(archive_->getEntrySize(kText, "missing", &size));
    EXPECT_FALSE(archive_->getEntrySize(kHead, "gamedata.db", &size));
    EXPECT_FALSE(archive_->getEntrySize(kText, "gamedata.db", nullptr));
    EXPECT_FALSE(archive_->getEntrySize(kText, nullptr, &size));

    Archive* update = openUpdate(file("a.zk3"));
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(writeEntry(update, kText, "gamedata.db", bytesOf("abc")));
    ASSERT_TRUE(writeEntry(update, kImag, "new", bytesOf("image")));
    // The update handle reports the sizes of its uncommitted writes (3 for abc, 5 for image) and
    // hides a pending delete. After rollback it reports the committed 1000 again.
    EXPECT_TRUE(update->getEntrySize(kText, "gamedata.db", &size));
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(update->getEntrySize(kImag, "new", &size));
    EXPECT_EQ(size, 5u);
    ASSERT_TRUE(update->deleteEntry(kText, "gamedata.db"));
    EXPECT_FALSE(update->getEntrySize(kText, "gamedata.db", &size));
    ASSERT_TRUE(update->rollback());
    EXPECT_TRUE(update->getEntrySize(kText, "gamedata.db", &size));
    EXPECT_EQ(size, content_.size());
    update->release();

    // A directory that claims far more than its data holds: the claim is
    // told, though the entry cannot be read.
    makeArchive(file("claim.zk3"), {{kHead, "claim", bytesOf("small")}});
    Bytes bytes = readFile(file("claim.zk3"));
    const uint8_t signature[] = {'P', 'K', 1, 2};
    // Finds the first record bearing the four signature bytes. Its offset plus 24 and the fixed
    // offset 22 are the two spots patched below.
    const auto central = std::search(bytes.begin(), bytes.end(), signature, signature + 4);
    ASSERT_NE(central, bytes.end());
    for (std::size_t at : {std::size_t(22), std::size_t(central - bytes.begin()) + 24}) {
        // Each spot gets 0x70000000 stored low byte first, the value getEntrySize is then expected
        // to report.
        bytes[at] = 0x00;
        bytes[at + 1] = 0x00;
        bytes[at + 2] = 0x00;
        bytes[at + 3] = 0x70;
    }
    writeFile(file("claim.zk3"), bytes);
    // (An open that checks every entry against its data may refuse it.)
    Archive* claim = nullptr;
    if (system_->openArchive(file("claim.zk3").c_str(), &claim)) {
        EXPECT_TRUE(claim->getEntrySize(kHead, "claim", &size));
        EXPECT_EQ(size, 0x70000000u);
        ArchiveEntry* entry = nullptr;
        // The stated size is far beyond the bytes actually present, so opening the entry is
        // expected to fail even though its size is told.
        EXPECT_FALSE(claim->openEntry(kHead, "claim", &entry));
        claim->release();
    }
}
