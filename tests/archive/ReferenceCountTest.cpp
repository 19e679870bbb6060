/*
 * Checks reference counting of archive objects by counting this process's descriptors open on the
 * archive file, through the Linux /proc/self/fd links. An archive keeps its file open while any
 * reference to it lives. Entries and iterators taken from an archive keep working after its last
 * release has closed the file. getArchiveSystem hands back the same system object on every call.
 */
#include "ArchiveTestSupport.h"

using namespace archivetest;

namespace {

// How many descriptors of this process point at the file: the archive holds
// its file open exactly as long as a reference to it lives.
int openDescriptorsOn(const fs::path& path)
{
    // The descriptor links resolve to absolute paths, so the target is compared in canonical form;
    // canonical needs the file to exist.
    const fs::path target = fs::canonical(path);
    int count = 0;
    std::error_code error;
    // If the folder cannot be listed, the error gives an empty loop and a count of 0. A link that
    // cannot be read yields an empty path, which matches nothing.
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (fs::read_symlink(fd.path(), linkError) == target)
            ++count;
    }
    return count;
}

class ReferenceCount : public ArchiveTest {};

} // namespace

TEST_F(ReferenceCount, archive_lives_until_its_last_reference_is_released)
{
    makeArchive(file("a.zk3"), {{kHead, "sav0", bytesOf("h")}});
    ASSERT_EQ(openDescriptorsOn(file("a.zk3")), 0);
    Archive* archive = openRead(file("a.zk3"));
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(openDescriptorsOn(file("a.zk3")), 1);
    // addRef followed by release leaves the first reference in place, so the file stays open and
    // still reads.
    archive->addRef();
    archive->release();
    EXPECT_EQ(openDescriptorsOn(file("a.zk3")), 1);
    EXPECT_EQ(readEntry(archive, kHead, "sav0"), bytesOf("h"));
    archive->release();
    EXPECT_EQ(openDescriptorsOn(file("a.zk3")), 0);
}

TEST_F(ReferenceCount, entries_and_iterators_stay_usable_after_their_archive_is_released)
{
    makeArchive(file("a.zk3"), {{kHead, "sav0", bytesOf("header")}});
    Archive* archive = openRead(file("a.zk3"));
    ASSERT_NE(archive, nullptr);
    ArchiveEntry* entry = nullptr;
    ArchiveIterator* iterator = nullptr;
    ASSERT_TRUE(archive->openEntry(kHead, "sav0", &entry));
    ASSERT_TRUE(archive->createIterator(&iterator));
    archive->release();
    // The file is already closed although the entry and the iterator are alive, yet both still
    // answer below.
    EXPECT_EQ(openDescriptorsOn(file("a.zk3")), 0);
    char buffer[6];
    uint32_t got = 0;
    entry->read(6, buffer, &got);
    EXPECT_EQ(std::string(buffer, got), "header");
    uint32_t tag = 0;
    EXPECT_TRUE(iterator->getTag(&tag));
    EXPECT_EQ(tag, kHead);
    entry->release();
    iterator->release();
}

TEST_F(ReferenceCount, archive_system_is_one_object_per_process)
{
    ArchiveSystem* again = nullptr;
    ASSERT_TRUE(getArchiveSystem(&again));
    EXPECT_EQ(again, system_) << "one system per process";
    // Each successful getArchiveSystem takes a reference that must be released; the fixture holds
    // its own.
    again->release();
    EXPECT_FALSE(getArchiveSystem(nullptr));
}
