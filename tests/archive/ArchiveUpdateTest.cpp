/*
 * Exercises archive objects through the public interface, mostly on objects opened for update.
 * Each test builds a file with makeArchive, changes it through one archive object, and then checks
 * two views. The first is what that same object returns, which includes pending changes. The
 * second is what a fresh reader gets from disk through listOnDisk and readOnDisk, which shows only
 * committed state. Together the tests pin down the rules that pending writes, deletes and
 * identifiers stay out of the file until commit, and that rollback discards them.
 */
#include "ArchiveTestSupport.h"

using namespace archivetest;

namespace {

using Listing = std::vector<std::pair<uint32_t, std::string>>;

class ArchiveUpdate : public ArchiveTest {
protected:
    // Contents as a fresh reader sees them on disk.
    Listing listOnDisk(const fs::path& path)
    {
        Archive* archive = openRead(path);
        if (!archive)
            return {};
        Listing entries = listEntries(archive);
        archive->release();
        return entries;
    }

    // Same pattern as listOnDisk: a short-lived reader per lookup, released before returning.
    // nullopt means either the file failed to open or the entry is absent.
    std::optional<Bytes> readOnDisk(const fs::path& path, uint32_t tag, const char* name)
    {
        Archive* archive = openRead(path);
        if (!archive)
            return std::nullopt;
        auto bytes = readEntry(archive, tag, name);
        archive->release();
        return bytes;
    }
};

} // namespace

TEST_F(ArchiveUpdate, open_for_update_never_creates_a_missing_file)
{
    // The out pointer starts as a non-null dummy so the test can prove a failed open writes null
    // into it rather than leaving it untouched.
    Archive* archive = reinterpret_cast<Archive*>(this);
    EXPECT_FALSE(system_->openArchiveForUpdate(file("new.zk3").c_str(), &archive));
    EXPECT_EQ(archive, nullptr);
    EXPECT_FALSE(fs::exists(file("new.zk3")));
}

TEST_F(ArchiveUpdate, created_archive_exists_on_disk_even_when_released_without_commit)
{
    Archive* archive = nullptr;
    ASSERT_TRUE(system_->createArchive(file("new.zk3").c_str(), &archive));
    ASSERT_TRUE(writeEntry(archive, kHead, "sav0", bytesOf("uncommitted")));
    archive->release();
    ASSERT_TRUE(fs::is_regular_file(file("new.zk3")));
    // The file exists from createArchive onward, but the entry written without a commit never
    // reaches it, so a reader sees an archive with no entries.
    EXPECT_TRUE(listOnDisk(file("new.zk3")).empty()) << "nothing was committed";
    Archive* again = openUpdate(file("new.zk3"));
    ASSERT_NE(again, nullptr);
    again->release();
}

TEST_F(ArchiveUpdate, create_empties_an_existing_archive_and_refuses_a_folder)
{
    // identifierOf(1) is stored here so the later check can show that createArchive resets the
    // identifier to zeros as well as dropping the entries.
    makeArchive(file("old.zk3"), {{kHead, "sav0", bytesOf("old")}}, identifierOf(1));
    Archive* archive = nullptr;
    ASSERT_TRUE(system_->createArchive(file("old.zk3").c_str(), &archive));
    EXPECT_TRUE(listEntries(archive).empty());
    Identifier id{};
    Identifier zero{};
    ASSERT_TRUE(archive->getIdentifier(id.data()));
    EXPECT_EQ(id, zero);
    archive->release();
    // The truncation is on disk as soon as the created archive is released, even though nothing
    // was committed.
    EXPECT_TRUE(listOnDisk(file("old.zk3")).empty());

    fs::create_directory(file("dir"));
    // Reset to a non-null dummy again, so the next check shows a refused create also nulls the out
    // pointer.
    archive = reinterpret_cast<Archive*>(this);
    EXPECT_FALSE(system_->createArchive(file("dir").c_str(), &archive));
    EXPECT_EQ(archive, nullptr);
    EXPECT_TRUE(fs::is_directory(file("dir")));
    // A path whose parent folder does not exist is refused too; createArchive does not make
    // folders.
    EXPECT_FALSE(system_->createArchive(file("no/such/folder.zk3").c_str(), &archive));
}

TEST_F(ArchiveUpdate, committed_entries_read_back_with_tags_names_and_bytes)
{
    const Bytes shot = randomBytes(43200, 5);
    // Bare names under 'none', a name with ':', a full 31-character name and
    // tags that are not printable.
    const std::vector<EntrySpec> entries = {
        {kHead, "sav0", randomBytes(112, 4)},
        {kShot, "sav0", shot},
        {kNone, "arial9.fif", bytesOf("font")},
        {kText, "c:gamedata.db", bytesOf("key=value")},
        {kText, std::string(31, 'n'), bytesOf("long")},
        {0xDABA0001, "zk3MainDatabase", bytesOf("db")},
        {makeArchiveTag('a', 'b', ' ', '.'), "odd", bytesOf("odd tag")},
    };
    makeArchive(file("a.zk3"), entries);
    Listing expected;
    for (const auto& e : entries) {
        expected.emplace_back(e.tag, e.name);
        // Each entry is read through its own fresh reader, so every byte comparison comes from the
        // committed file.
        EXPECT_EQ(readOnDisk(file("a.zk3"), e.tag, e.name.c_str()), e.bytes) << e.name;
    }
    EXPECT_EQ(listOnDisk(file("a.zk3")), expected) << "entries are listed in the order they were created";
    // Lookups match tag and name exactly. "sav1" does not exist, "SAV0" differs only in case, and
    // "gamedata.db" shows that the "c:" prefix is part of the name.
    EXPECT_FALSE(readOnDisk(file("a.zk3"), kHead, "sav1").has_value());
    EXPECT_FALSE(readOnDisk(file("a.zk3"), kShot, "SAV0").has_value());
    EXPECT_FALSE(readOnDisk(file("a.zk3"), kText, "gamedata.db").has_value());
}

TEST_F(ArchiveUpdate, invalid_names_are_refused)
{
    Archive* archive = nullptr;
    ASSERT_TRUE(system_->createArchive(file("a.zk3").c_str(), &archive));
    // The refused names are: empty, 32 characters (one past the 31 that a 32-byte name buffer
    // holds with its terminator), names with either slash, the two dot names, and a name
    // containing a tab.
    const std::string bad[] = {"", std::string(32, 'x'), "a/b", "a\\b", ".", "..", "tab\there"};
    for (const auto& name : bad) {
        // Both out pointers are preset to a non-null dummy on every pass, to check that each
        // refusal writes null.
        ArchiveEntryWriter* writer = reinterpret_cast<ArchiveEntryWriter*>(this);
        EXPECT_FALSE(archive->createEntry(kText, name.c_str(), &writer)) << name;
        EXPECT_EQ(writer, nullptr) << name;
        ArchiveEntry* entry = reinterpret_cast<ArchiveEntry*>(this);
        EXPECT_FALSE(archive->openEntry(kText, name.c_str(), &entry)) << name;
        EXPECT_EQ(entry, nullptr) << name;
    }
    ArchiveEntryWriter* writer = nullptr;
    // A null name pointer is refused like an invalid name.
    EXPECT_FALSE(archive->createEntry(kText, nullptr, &writer));
    archive->release();
}

TEST_F(ArchiveUpdate, create_entry_replaces_one_of_the_same_tag_and_name)
{
    makeArchive(file("a.zk3"), {{kHead, "sav0", bytesOf("first")}, {kShot, "sav0", bytesOf("keep")}});
    Archive* archive = openUpdate(file("a.zk3"));
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(writeEntry(archive, kHead, "sav0", bytesOf("second, longer")));
    EXPECT_EQ(readEntry(archive, kHead, "sav0"), bytesOf("second, longer")) << "pending bytes are readable";
    EXPECT_EQ(readOnDisk(file("a.zk3"), kHead, "sav0"), bytesOf("first")) << "nothing reaches the file before commit";
    ASSERT_TRUE(archive->commit());
    archive->release();

    EXPECT_EQ(readOnDisk(file("a.zk3"), kHead, "sav0"), bytesOf("second, longer"));
    EXPECT_EQ(readOnDisk(file("a.zk3"), kShot, "sav0"), bytesOf("keep"));
    // The replaced entry keeps its original place in the listing, ahead of "shot", instead of
    // moving to the end as a newly created entry would.
    EXPECT_EQ(listOnDisk(file("a.zk3")), (Listing{{kHead, "sav0"}, {kShot, "sav0"}}));
}

TEST_F(ArchiveUpdate, delete_entry_removes_only_an_existing_entry)
{
    makeArchive(file("a.zk3"), {{kImag, "noway", bytesOf("image")}, {kHead, "sav0", bytesOf("h")}});
    Archive* archive = openUpdate(file("a.zk3"));
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(archive->deleteEntry(kImag, "other"));
    EXPECT_TRUE(archive->deleteEntry(kImag, "noway"));
    // A second delete of the same entry fails, so deleteEntry reports whether something was
    // actually removed.
    EXPECT_FALSE(archive->deleteEntry(kImag, "noway")) << "already gone";
    ArchiveEntry* entry = nullptr;
    // A pending delete already hides the entry from openEntry before the commit.
    EXPECT_FALSE(archive->openEntry(kImag, "noway", &entry));
    ASSERT_TRUE(archive->commit());
    archive->release();
    EXPECT_EQ(listOnDisk(file("a.zk3")), (Listing{{kHead, "sav0"}}));
}

TEST_F(ArchiveUpdate, deleting_every_entry_keeps_an_empty_archive_with_its_identifier)
{
    makeArchive(file("a.zk3"), {{kImag, "noway", bytesOf("image")}}, identifierOf(40));
    Archive* archive = openUpdate(file("a.zk3"));
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(archive->deleteEntry(kImag, "noway"));
    ASSERT_TRUE(archive->commit());
    // Deleting the last entry does not remove the file, and the identifier survives a commit that
    // leaves no entries.
    EXPECT_TRUE(listEntries(archive).empty());
    archive->release();

    ASSERT_TRUE(fs::exists(file("a.zk3")));
    Archive* reader = openRead(file("a.zk3"));
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(listEntries(reader).empty());
    Identifier id{};
    ASSERT_TRUE(reader->getIdentifier(id.data()));
    EXPECT_EQ(id, identifierOf(40));
    reader->release();
}

TEST_F(ArchiveUpdate, identifier_is_pending_until_commit_and_then_stored)
{
    makeArchive(file("a.zk3"), {{kHead, "sav0", bytesOf("h")}});
    Identifier id{};
    Identifier zero{};
    Archive* archive = openUpdate(file("a.zk3"));
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(archive->getIdentifier(id.data()));
    EXPECT_EQ(id, zero) << "an archive without identifier reads as zeros";
    ASSERT_TRUE(archive->setIdentifier(identifierOf(200).data()));
    ASSERT_TRUE(archive->getIdentifier(id.data()));
    EXPECT_EQ(id, identifierOf(200));
    ASSERT_TRUE(archive->commit());
    archive->release();

    Archive* reader = openRead(file("a.zk3"));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->getIdentifier(id.data()));
    EXPECT_EQ(id, identifierOf(200));
    EXPECT_EQ(readEntry(reader, kHead, "sav0"), bytesOf("h"));
    // A null buffer is refused rather than written through.
    EXPECT_FALSE(reader->getIdentifier(nullptr));
    reader->release();
}

TEST_F(ArchiveUpdate, rollback_discards_pending_changes_and_leaves_the_file_as_it_was)
{
    makeArchive(file("a.zk3"), {{kHead, "sav0", bytesOf("h")}, {kShot, "sav0", bytesOf("s")}}, identifierOf(1));
    const Bytes before = readFile(file("a.zk3"));
    Archive* archive = openUpdate(file("a.zk3"));
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(writeEntry(archive, kHead, "sav0", bytesOf("changed")));
    ASSERT_TRUE(writeEntry(archive, kText, "new", bytesOf("new")));
    ASSERT_TRUE(archive->deleteEntry(kShot, "sav0"));
    ASSERT_TRUE(archive->setIdentifier(identifierOf(2).data()));
    // All four kinds of pending change are made before the rollback: a replacement, a new entry, a
    // delete and a new identifier. Every one of them must be undone.
    ASSERT_TRUE(archive->rollback());

    EXPECT_EQ(readEntry(archive, kHead, "sav0"), bytesOf("h"));
    EXPECT_EQ(readEntry(archive, kShot, "sav0"), bytesOf("s"));
    EXPECT_FALSE(readEntry(archive, kText, "new").has_value());
    Identifier id{};
    ASSERT_TRUE(archive->getIdentifier(id.data()));
    EXPECT_EQ(id, identifierOf(1));
    ASSERT_TRUE(archive->commit()) << "nothing left to commit";
    archive->release();
    // Committing with nothing pending must not rewrite the file at all, because the bytes are
    // compared with the copy taken before the update object was opened.
    EXPECT_EQ(readFile(file("a.zk3")), before);
}

TEST_F(ArchiveUpdate, archive_goes_on_working_after_a_commit)
{
    Archive* archive = nullptr;
    ASSERT_TRUE(system_->createArchive(file("a.zk3").c_str(), &archive));
    ASSERT_TRUE(writeEntry(archive, kHead, "one", bytesOf("1")));
    ASSERT_TRUE(archive->commit());
    // The same object keeps working after a commit. The second round sees "one" as committed and
    // can delete it.
    ASSERT_TRUE(writeEntry(archive, kHead, "two", bytesOf("2")));
    ASSERT_TRUE(archive->deleteEntry(kHead, "one"));
    ASSERT_TRUE(archive->commit());
    EXPECT_EQ(listEntries(archive), (Listing{{kHead, "two"}}));
    archive->release();
    EXPECT_EQ(listOnDisk(file("a.zk3")), (Listing{{kHead, "two"}}));
}

TEST_F(ArchiveUpdate, writer_still_open_at_commit_keeps_its_later_bytes)
{
    Archive* archive = nullptr;
    ASSERT_TRUE(system_->createArchive(file("a.zk3").c_str(), &archive));
    ArchiveEntryWriter* writer = nullptr;
    ASSERT_TRUE(archive->createEntry(kText, "log", &writer));
    uint32_t written = 0;
    ASSERT_TRUE(writer->write(3, "abc", &written));
    // The first commit happens while the writer is still open after writing "abc". The "def"
    // written afterwards is kept by the writer and reaches the file with the second commit, giving
    // "abcdef".
    ASSERT_TRUE(archive->commit());
    ASSERT_TRUE(writer->write(3, "def", &written));
    EXPECT_EQ(written, 3u);
    writer->release();
    ASSERT_TRUE(archive->commit());
    archive->release();
    EXPECT_EQ(readOnDisk(file("a.zk3"), kText, "log"), bytesOf("abcdef"));
}

TEST_F(ArchiveUpdate, writer_reports_counts_and_refuses_a_null_buffer)
{
    Archive* archive = nullptr;
    ASSERT_TRUE(system_->createArchive(file("a.zk3").c_str(), &archive));
    ArchiveEntryWriter* writer = nullptr;
    ASSERT_TRUE(archive->createEntry(kText, "x", &writer));
    // The count is preset to 77 to show that a refused write sets it to 0. A zero-length write
    // with a null buffer succeeds.
    uint32_t written = 77;
    EXPECT_FALSE(writer->write(4, nullptr, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(writer->write(0, nullptr, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(writer->write(2, "hi", &written));
    EXPECT_EQ(written, 2u);
    // The writer holds its archive: releasing the archive first is harmless.
    archive->release();
    writer->release();
}

TEST_F(ArchiveUpdate, iterator_walks_while_entries_are_open_and_counts_every_entry)
{
    makeArchive(file("a.zk3"), {{kHead, "sav0", randomBytes(112, 1)},
                                {kShot, "sav0", randomBytes(400, 2)},
                                {kHead, "default", randomBytes(112, 3)}});
    Archive* archive = openRead(file("a.zk3"));
    ASSERT_NE(archive, nullptr);
    ArchiveIterator* iterator = nullptr;
    ASSERT_TRUE(archive->createIterator(&iterator));
    uint32_t count = 0;
    // getCount reports all three entries up front, including the "shot" entry that the loop skips.
    ASSERT_TRUE(iterator->getCount(&count));
    EXPECT_EQ(count, 3u);

    std::vector<ArchiveEntry*> open;
    std::vector<std::string> heads;
    while (!iterator->atEnd()) {
        uint32_t tag = 0;
        ASSERT_TRUE(iterator->getTag(&tag));
        if (tag == kHead) {
            char name[32];
            ASSERT_TRUE(iterator->getName(name));
            ArchiveEntry* entry = nullptr;
            // The entries are opened while the iterator is in the middle of its walk. They are
            // read only after it is done, so iterating and opening do not disturb each other.
            ASSERT_TRUE(archive->openEntry(kHead, name, &entry)) << name;
            open.push_back(entry);
            heads.push_back(name);
        }
        EXPECT_TRUE(iterator->next());
    }
    // next succeeds for each step, including the step onto the end. Once the iterator is at the
    // end, next, getTag and getName all fail.
    EXPECT_FALSE(iterator->next());
    uint32_t tag = 0;
    char name[32];
    EXPECT_FALSE(iterator->getTag(&tag));
    EXPECT_FALSE(iterator->getName(name));
    // The head names come back in creation order, with the "shot" entry between them filtered out.
    EXPECT_EQ(heads, (std::vector<std::string>{"sav0", "default"}));
    for (ArchiveEntry* entry : open) {
        uint8_t header[112];
        uint32_t got = 0;
        entry->read(112, header, &got);
        EXPECT_EQ(got, 112u);
        entry->release();
    }
    iterator->release();
    archive->release();
}

TEST_F(ArchiveUpdate, iterator_sees_pending_entries_and_is_not_disturbed_by_later_changes)
{
    makeArchive(file("a.zk3"), {{kHead, "a", bytesOf("a")}, {kHead, "b", bytesOf("b")}});
    Archive* archive = openUpdate(file("a.zk3"));
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(archive->deleteEntry(kHead, "a"));
    ASSERT_TRUE(writeEntry(archive, kHead, "c", bytesOf("c")));
    ArchiveIterator* iterator = nullptr;
    // The iterator is created after the pending delete of "a" and the addition of "c". It
    // therefore starts from the entries "b" and "c".
    ASSERT_TRUE(archive->createIterator(&iterator));
    ASSERT_TRUE(writeEntry(archive, kHead, "d", bytesOf("d")));
    ASSERT_TRUE(archive->deleteEntry(kHead, "b"));
    Listing seen;
    while (!iterator->atEnd()) {
        uint32_t tag = 0;
        char name[32];
        ASSERT_TRUE(iterator->getTag(&tag));
        ASSERT_TRUE(iterator->getName(name));
        seen.emplace_back(tag, name);
        iterator->next();
    }
    iterator->release();
    // The "d" added and the delete of "b" made after the iterator was created do not show up, so
    // the iterator walks the entry set as it stood when it was created.
    EXPECT_EQ(seen, (Listing{{kHead, "b"}, {kHead, "c"}}));
    // Discards the pending changes so releasing the object leaves the file as it was.
    archive->rollback();
    archive->release();
}

TEST_F(ArchiveUpdate, empty_archive_iterates_as_at_end_with_count_zero)
{
    Archive* archive = nullptr;
    ASSERT_TRUE(system_->createArchive(file("a.zk3").c_str(), &archive));
    ArchiveIterator* iterator = nullptr;
    ASSERT_TRUE(archive->createIterator(&iterator));
    // The count is preset to 9 so that a getCount which wrote nothing would fail the check against
    // zero.
    uint32_t count = 9;
    ASSERT_TRUE(iterator->getCount(&count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(iterator->atEnd());
    EXPECT_FALSE(iterator->next());
    iterator->release();
    archive->release();
}

TEST_F(ArchiveUpdate, two_update_objects_on_one_file_do_not_drop_each_others_commits)
{
    makeArchive(file("a.zk3"), {{kHead, "base", bytesOf("base")}});
    Archive* first = openUpdate(file("a.zk3"));
    Archive* second = openUpdate(file("a.zk3"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(writeEntry(first, kHead, "one", bytesOf("1")));
    ASSERT_TRUE(writeEntry(second, kHead, "two", bytesOf("2")));
    ASSERT_TRUE(first->commit());
    // The second object commits after the first, yet the result keeps "one" next to "two". Its
    // commit builds on the file as the first object left it, not on the state it loaded when
    // opened.
    ASSERT_TRUE(second->commit());
    first->release();
    second->release();
    EXPECT_EQ(listOnDisk(file("a.zk3")), (Listing{{kHead, "base"}, {kHead, "one"}, {kHead, "two"}}));
}

// Entries read more than once are kept in memory by the archive object; what a
// reader gets must still follow every pending change, rollback and commit, and
// two entries opened on the same kept bytes must keep their own positions.
TEST_F(ArchiveUpdate, an_entry_read_again_follows_pending_changes_rollbacks_and_commits)
{
    makeArchive(file("a.zk3"), {{kHead, "sav0", bytesOf("first")}, {kText, "other", bytesOf("other bytes")}});
    Archive* archive = openUpdate(file("a.zk3"));
    ASSERT_NE(archive, nullptr);
    // Each check reads the entry three times in a row, so that later reads, which the archive
    // object may serve from bytes it has kept, have to agree with the first.
    auto readTimes = [&](uint32_t tag, const char* name, const std::optional<Bytes>& expected, const char* when) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(readEntry(archive, tag, name), expected) << when << ", read " << i;
    };
    readTimes(kHead, "sav0", bytesOf("first"), "committed");
    readTimes(kText, "other", bytesOf("other bytes"), "committed");

    ArchiveEntry* a = nullptr;
    ArchiveEntry* b = nullptr;
    ASSERT_TRUE(archive->openEntry(kHead, "sav0", &a));
    ASSERT_TRUE(archive->openEntry(kHead, "sav0", &b));
    uint8_t piece[3] = {};
    uint32_t got = 0;
    // Two handles on the same entry have independent positions: after a reads 3 bytes, b is still
    // at 0 and reads the first byte 'f', and a stays at 3.
    EXPECT_TRUE(a->read(3, piece, &got));
    EXPECT_EQ(b->tell(), 0u);
    EXPECT_TRUE(b->read(1, piece, &got));
    EXPECT_EQ(piece[0], 'f');
    EXPECT_EQ(a->tell(), 3u);
    a->release();
    b->release();

    ASSERT_TRUE(writeEntry(archive, kHead, "sav0", bytesOf("pending")));
    readTimes(kHead, "sav0", bytesOf("pending"), "pending");
    ASSERT_TRUE(archive->rollback());
    readTimes(kHead, "sav0", bytesOf("first"), "rolled back");

    ASSERT_TRUE(writeEntry(archive, kHead, "sav0", bytesOf("second")));
    ASSERT_TRUE(archive->commit());
    readTimes(kHead, "sav0", bytesOf("second"), "committed again");
    readTimes(kText, "other", bytesOf("other bytes"), "committed again");

    // Deleting the first entry moves the other one's place in the file.
    ASSERT_TRUE(archive->deleteEntry(kHead, "sav0"));
    ASSERT_TRUE(archive->commit());
    // Three reads after the committed delete all fail. Whatever the object kept from earlier reads
    // of "sav0" no longer answers once the entry is gone.
    readTimes(kHead, "sav0", std::nullopt, "deleted");
    readTimes(kText, "other", bytesOf("other bytes"), "after the delete");
    archive->release();
}
