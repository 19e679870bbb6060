/*
 * Tests how a folder archive's snapshot lists a real temporary folder: which entries appear, how
 * wildcard patterns filter them, how each sort order ranks them, how the search path is built and
 * what a clone sees. Each test fills a fresh TempFolder, builds an FSFolderArchive over it and
 * reads names through the helpers below. Those helpers own each snapshot and read it by index.
 */
#include "FsTestSupport.h"

#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/FSSnapshot.h"

#include <chrono>
#include <memory>
#include <set>
#include <thread>

using namespace fstest;

namespace {

// Reads every name by index from 0 to getCount() - 1. It also checks that asking for index
// getCount(), one past the last, gives nullptr rather than a stale name.
std::vector<std::string> namesOf(FSDirectory& listing)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < listing.getCount(); ++i)
        names.push_back(listing.getName(unsigned(i)));
    EXPECT_EQ(listing.getName(unsigned(listing.getCount())), nullptr);
    return names;
}

// The snapshot is owned here and freed on return. A null snapshot is recorded as a failure and
// gives an empty list, so later expectations still run.
std::vector<std::string> list(FSFolderArchive& archive, const char* pattern, int32_t order)
{
    std::unique_ptr<FSDirectory> listing(archive.makeSnapshot(pattern, order));
    EXPECT_TRUE(listing);
    return listing ? namesOf(*listing) : std::vector<std::string>{};
}

// True when a comes before b in names.
bool before(const std::vector<std::string>& names, const std::string& a, const std::string& b)
{
    // std::find returns end() for an absent name, so an absent name ranks after every present one.
    // If both names are absent, the answer is false.
    return std::find(names.begin(), names.end(), a) < std::find(names.begin(), names.end(), b);
}

} // namespace

// Expects names folded to lower case ("ReadMe.TXT" becomes "readme.txt") and the writable folder
// "Sub" left out. The size check proves that no name appears twice, which the set comparison alone
// would hide.
TEST(FSSnapshot, lists_files_lowercased_without_plain_folders)
{
    TempFolder folder;
    folder.write("ReadMe.TXT", "1");
    folder.write("b.txt", "22");
    folder.write("c.bmp", "333");
    std::filesystem::create_directory(folder.path() / "Sub");
    std::filesystem::create_directory(folder.path() / "Locked");
    // Removing owner_write makes "Locked" read-only, which is the case the comment below
    // describes.
    std::filesystem::permissions(folder.path() / "Locked", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);

    FSFolderArchive archive(folder.str().c_str());
    std::vector<std::string> names = list(archive, nullptr, FS_SORT_NONE);
    // A read-only folder is not a plain folder and is listed like a file.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"readme.txt", "b.txt", "c.bmp", "locked"}));
    EXPECT_EQ(names.size(), 4u);
    // Puts the write permission back before TempFolder removes the tree.
    std::filesystem::permissions(folder.path() / "Locked", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
}

// Matching ignores case, "*" also matches names without a dot, and "*." matches only names without
// one. The folder "sub" matches no pattern here. A pattern with a folder part searches inside that
// folder but gives bare names. A missing folder gives an empty list, not a failure.
TEST(FSSnapshot, wildcard_patterns_match_like_the_data_expects)
{
    TempFolder folder;
    for (const char* name : {"a.txt", "B.TXT", "ab.txt", "noext", "x.bmp", "sub/in.txt", "sub/in.bmp"})
        folder.write(name, "x");
    FSFolderArchive archive(folder.str().c_str());
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.*", {"a.txt", "ab.txt", "b.txt", "noext", "x.bmp"}},
        {"*", {"a.txt", "ab.txt", "b.txt", "noext", "x.bmp"}},
        {"*.txt", {"a.txt", "ab.txt", "b.txt"}},
        {"*.TXT", {"a.txt", "ab.txt", "b.txt"}},
        {"?.txt", {"a.txt", "b.txt"}},
        {"a*", {"a.txt", "ab.txt"}},
        {"noext.*", {"noext"}},
        {"*.", {"noext"}},
        {"sub\\*.txt", {"in.txt"}},
        {"*.wav", {}},
        {"missing\\*.*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list(archive, c.pattern, FS_SORT_NAME), c.names) << c.pattern;
}

// The expected order compares bytes as unsigned. '_' (0x5F) sorts before 'a', "a10" before "a2"
// because '1' < '2', "abc" before "abcd", and 0xE4 after every ASCII letter.
TEST(FSSnapshot, name_order_compares_unsigned_bytes_shorter_prefix_first)
{
    TempFolder folder;
    for (const char* name : {"abcd", "a2", "_x", "abc", "a10", "\xE4z"})
        folder.write(name, "x");
    FSFolderArchive archive(folder.str().c_str());
    EXPECT_EQ(list(archive, "*.*", FS_SORT_NAME),
              (std::vector<std::string>{"_x", "a10", "a2", "abc", "abcd", "\xE4z"}));
}

// By extension, the expected keys run from none ("a") through "bmp", "gz" (the part after the last
// dot) and "profile" for ".profile" to "txt". By size they run 1, 2, 3, 4, 4, 6. Both orders tie
// b.txt and d.txt, so those two must keep the order the plain search gave.
TEST(FSSnapshot, extension_and_size_orders_keep_the_search_order_for_equal_keys)
{
    TempFolder folder;
    folder.write("b.txt", "1234");
    folder.write("a", "1");
    folder.write("c.bmp", "12");
    folder.write("d.txt", "5678");
    folder.write("archive.tar.gz", "123");
    folder.write(".profile", "123456");
    FSFolderArchive archive(folder.str().c_str());
    std::vector<std::string> searchOrder = list(archive, nullptr, FS_SORT_NONE);

    std::vector<std::string> byExtension = list(archive, nullptr, FS_SORT_EXTENSION);
    ASSERT_EQ(byExtension.size(), 6u);
    EXPECT_EQ(byExtension[0], "a");
    EXPECT_EQ(byExtension[1], "c.bmp");
    EXPECT_EQ(byExtension[2], "archive.tar.gz");
    EXPECT_EQ(byExtension[3], ".profile");
    EXPECT_EQ(before(byExtension, "b.txt", "d.txt"), before(searchOrder, "b.txt", "d.txt"));
    EXPECT_TRUE(before(byExtension, ".profile", "b.txt") && before(byExtension, ".profile", "d.txt"));

    std::vector<std::string> bySize = list(archive, nullptr, FS_SORT_SIZE);
    ASSERT_EQ(bySize.size(), 6u);
    EXPECT_EQ(bySize[0], "a");
    EXPECT_EQ(bySize[1], "c.bmp");
    EXPECT_EQ(bySize[2], "archive.tar.gz");
    EXPECT_EQ(bySize[5], ".profile");
    EXPECT_EQ(before(bySize, "b.txt", "d.txt"), before(searchOrder, "b.txt", "d.txt"));
}

// The sparse file is 2^32 + 5 bytes. A comparison on the low 32 bits alone would see 5 and put it
// before "small", so the expected order shows the full size is compared. Filesystems that refuse
// the resize skip the test.
TEST(FSSnapshot, a_file_of_4_gb_or_more_sorts_after_every_smaller_one)
{
    TempFolder folder;
    folder.write("small", std::string(100, 's'));
    folder.write("big", "");
    std::error_code error;
    std::filesystem::resize_file(folder.path() / "big", (uint64_t(1) << 32) + 5, error);
    if (error)
        GTEST_SKIP() << "no sparse file here: " << error.message();
    folder.write("mid", std::string(1000, 'm'));
    FSFolderArchive archive(folder.str().c_str());
    EXPECT_EQ(list(archive, nullptr, FS_SORT_SIZE), (std::vector<std::string>{"small", "mid", "big"}));
}

// The 20 ms pauses give each file a distinct creation time. The names run in reverse alphabetical
// order, so a name sort could not pass this test.
TEST(FSSnapshot, creation_time_order_lists_the_oldest_first)
{
    TempFolder folder;
    for (const char* name : {"z-old", "m-mid", "a-new"}) {
        folder.write(name, "x");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FSFolderArchive archive(folder.str().c_str());
    EXPECT_EQ(list(archive, nullptr, FS_SORT_CREATION_TIME), (std::vector<std::string>{"z-old", "m-mid", "a-new"}));
}

// A backslash is added only when the folder does not already end with one. A forward slash does
// not count, so "data/" gets a backslash after it. An empty folder gives the bare pattern, and a
// null pattern becomes "*.*". A snapshot built with no archive keeps the path it was given.
TEST(FSSnapshot, search_path_adds_one_backslash_to_the_folder)
{
    struct Case {
        const char* folder;
        const char* pattern;
        const char* searchPath;
    } cases[] = {
        {"data", nullptr, "data\\*.*"},
        {"data\\", nullptr, "data\\*.*"},
        {"data/", "*.txt", "data/\\*.txt"},
        {"", "*.txt", "*.txt"},
    };
    for (const Case& c : cases) {
        FSFolderArchive archive(c.folder);
        std::unique_ptr<FSDirectory> listing(archive.makeSnapshot(c.pattern, FS_SORT_NONE));
        ASSERT_TRUE(listing);
        EXPECT_EQ(static_cast<FSSnapshot&>(*listing).getSearchPath(), c.searchPath) << c.folder;
    }
    FSSnapshot ownerless(nullptr, "some\\*.txt", FS_SORT_NAME);
    EXPECT_EQ(ownerless.getSearchPath(), "some\\*.txt");
}

// Orders 6 and -1 lie outside the known sort orders. The snapshot is still made, because list()
// checks for that, but it is empty, as it is for a folder that does not exist.
TEST(FSSnapshot, unknown_order_or_missing_folder_lists_nothing)
{
    TempFolder folder;
    folder.write("a.txt", "x");
    FSFolderArchive archive(folder.str().c_str());
    EXPECT_TRUE(list(archive, nullptr, 6).empty());
    EXPECT_TRUE(list(archive, nullptr, -1).empty());
    FSFolderArchive missing((folder.str() + "/nowhere").c_str());
    EXPECT_TRUE(list(missing, nullptr, FS_SORT_NAME).empty());
}

// b.txt is written after the first snapshot. It shows up only in the clone, which proves the clone
// reads the folder again while the first snapshot keeps the names it read when made.
TEST(FSSnapshot, clone_reads_the_folder_again_with_the_same_search)
{
    TempFolder folder;
    folder.write("a.txt", "x");
    folder.write("skip.bmp", "x");
    FSFolderArchive archive(folder.str().c_str());
    std::unique_ptr<FSDirectory> first(archive.makeSnapshot("*.txt", FS_SORT_NAME));
    ASSERT_TRUE(first);
    folder.write("b.txt", "x");
    std::unique_ptr<FSDirectory> clone(first->clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(static_cast<FSSnapshot&>(*clone).getSearchPath(), static_cast<FSSnapshot&>(*first).getSearchPath());
    EXPECT_EQ(static_cast<FSSnapshot&>(*clone).getOrder(), FS_SORT_NAME);
    EXPECT_EQ(namesOf(*first), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(namesOf(*clone), (std::vector<std::string>{"a.txt", "b.txt"}));
}
