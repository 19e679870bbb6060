/*
 * Exercises the platform file layer against a fresh temporary folder per test: handles that open,
 * duplicate, seek, read and write, attribute bits, move and delete, whole-file replacement, free
 * space, and wildcard search. The FileFolder fixture creates the folder in SetUp and removes it in
 * TearDown. Its write and path helpers turn relative names into real files and native path
 * strings. Paths are often handed over with backslashes or in another case than the files were
 * written with, and the tests expect them to resolve to those files.
 */
#include "platform/File.h"

#include "fixtures/SmallFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

class FileFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // Draws a new random suffix until create_directory reports that it made the folder, so
        // each test works in a folder it created itself.
        std::random_device random;
        do
            root = std::filesystem::temp_directory_path() / ("zk3-file-" + std::to_string(random()));
        while (!std::filesystem::create_directory(root));
    }
    void TearDown() override
    {
        // Gives the owner full rights on root before remove_all, so the folder can still be
        // emptied if a test changed its rights.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(root);
    }
    void write(const std::string& relative, const std::string& bytes)
    {
        // Creates missing parent folders first, so nested names such as "Sub/Data.TXT" can be
        // written in one call.
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    std::string path(const std::string& relative) const { return (root / relative).string(); }
    std::filesystem::path root;
};

// Sorts the names so comparisons do not depend on the order findFiles reports entries in.
std::vector<std::string> names(const std::vector<platform::FoundFile>& found)
{
    std::vector<std::string> result;
    for (const platform::FoundFile& file : found)
        result.push_back(file.name);
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

TEST_F(FileFolder, duplicate_shares_the_position_and_survives_the_original)
{
    write("f.bin", "abcdef");
    platform::FileHandle file = platform::openFile(path("f.bin"), platform::FileAccess::ReadExisting);
    ASSERT_NE(file, platform::invalidFileHandle);
    platform::FileHandle copy = platform::duplicateFile(file);
    ASSERT_NE(copy, platform::invalidFileHandle);
    char buffer[8];
    // The copy shares the file position. After 2 bytes are read through file, seeking copy by 0
    // from origin 1 (the current position) reports 2. Once file is closed, the copy still reads
    // the last 4 of the 6 bytes.
    EXPECT_EQ(platform::readFile(file, buffer, 2), 2);
    EXPECT_EQ(platform::seekFile(copy, 0, 1), 2);
    platform::closeFile(file);
    EXPECT_EQ(platform::readFile(copy, buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    // Origin 2 counts from the end and gives the size 6. An origin of 9 is refused with -1.
    EXPECT_EQ(platform::seekFile(copy, 0, 2), 6);
    EXPECT_EQ(platform::seekFile(copy, 0, 9), -1);
    platform::closeFile(copy);
}

TEST_F(FileFolder, open_takes_windows_paths_and_refuses_folders_and_missing_files)
{
    write("Sub/Data.TXT", "hello");
    // The file was written as Sub/Data.TXT, so a lower-case name behind a backslash must still
    // find it.
    platform::FileHandle file = platform::openFile(path("sub") + "\\data.txt", platform::FileAccess::ReadExisting);
    ASSERT_NE(file, platform::invalidFileHandle);
    char buffer[8];
    EXPECT_EQ(platform::readFile(file, buffer, 8), 5);
    // A ReadExisting handle refuses writes with -1.
    EXPECT_EQ(platform::writeFile(file, "x", 1), -1);
    platform::closeFile(file);

    // Folders and missing files both give invalidFileHandle rather than a handle.
    EXPECT_EQ(platform::openFile(path("Sub"), platform::FileAccess::ReadExisting), platform::invalidFileHandle);
    EXPECT_EQ(platform::openFile(path("none.txt"), platform::FileAccess::ReadExisting), platform::invalidFileHandle);
}

TEST_F(FileFolder, create_empties_an_existing_file)
{
    write("out.txt", "long old contents");
    // CreateReadWrite truncates, so the 17 old bytes give way to exactly the 3 new ones.
    platform::FileHandle file = platform::openFile(path("out.txt"), platform::FileAccess::CreateReadWrite);
    ASSERT_NE(file, platform::invalidFileHandle);
    EXPECT_EQ(platform::writeFile(file, "new", 3), 3);
    platform::closeFile(file);
    EXPECT_EQ(std::filesystem::file_size(root / "out.txt"), 3u);
}

TEST_F(FileFolder, attributes_read_16_for_a_plain_folder)
{
    write("f.txt", "x");
    std::filesystem::create_directory(root / "plain");
    std::filesystem::create_directory(root / "locked");
    // Removing owner write from the folder must show up as the read-only bit next to the directory
    // bit.
    std::filesystem::permissions(root / "locked", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(platform::fileAttributes(path("plain")), platform::fileAttributeDirectory);
    EXPECT_EQ(platform::fileAttributes(path("locked")),
              platform::fileAttributeDirectory | platform::fileAttributeReadOnly);
    // "F.TXT" must find the file written as "f.txt". Only the directory bit is checked, so other
    // bits may be set.
    uint32_t file = platform::fileAttributes(path("F.TXT"));
    EXPECT_NE(file, platform::invalidFileAttributes);
    EXPECT_EQ(file & platform::fileAttributeDirectory, 0u);
    EXPECT_EQ(platform::fileAttributes(path("missing")), platform::invalidFileAttributes);
}

TEST_F(FileFolder, move_never_replaces_and_delete_refuses_folders)
{
    write("a.txt", "a");
    write("b.txt", "b");
    // Moving onto the existing b.txt fails, while moving to the free name c.txt succeeds and
    // removes a.txt.
    EXPECT_FALSE(platform::moveFile(path("a.txt"), path("b.txt")));
    EXPECT_TRUE(platform::moveFile(path("a.txt"), path("c.txt")));
    EXPECT_FALSE(std::filesystem::exists(root / "a.txt"));
    EXPECT_TRUE(std::filesystem::exists(root / "c.txt"));

    std::filesystem::create_directory(root / "dir");
    EXPECT_FALSE(platform::deleteFile(path("dir")));
    // Deleting works through another case of the name. A second delete of the now missing file
    // returns false.
    EXPECT_TRUE(platform::deleteFile(path("C.TXT")));
    EXPECT_FALSE(std::filesystem::exists(root / "c.txt"));
    EXPECT_FALSE(platform::deleteFile(path("c.txt")));
}

// Lists the real folder entries, so any file left behind by a call would show up in the
// comparison.
std::vector<std::string> folderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
}

std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Reads every byte in binary mode, so the contents are compared exactly.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FileFolder, a_whole_replacement_keeps_modes_and_links_and_refuses_folders)
{
    // 10000 bytes is far more than the short texts that the later replacements write.
    const std::string bytes(10000, 'n');
    // A new file, then over an old one whose mode stays.
    ASSERT_TRUE(platform::replaceFileWhole(path("new.bin"), bytes.data(), bytes.size()));
    EXPECT_EQ(fileBytes(root / "new.bin"), bytes);
    write("old.bin", "old");
    const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
        std::filesystem::perms::group_read;
    std::filesystem::permissions(root / "old.bin", mode);
    ASSERT_TRUE(platform::replaceFileWhole(path("old.bin"), "fresh", 5));
    EXPECT_EQ(fileBytes(root / "old.bin"), "fresh");
    EXPECT_EQ(std::filesystem::status(root / "old.bin").permissions(), mode);
    // A null buffer with size 0 is accepted and leaves an existing empty file.
    ASSERT_TRUE(platform::replaceFileWhole(path("empty.bin"), nullptr, 0));
    EXPECT_EQ(std::filesystem::file_size(root / "empty.bin"), 0u);

    // Through a link: the link stays, the file it names takes the bytes.
    std::filesystem::create_symlink(root / "old.bin", root / "link.bin");
    // Writing through the link must change the file it names while link.bin stays a symlink.
    ASSERT_TRUE(platform::replaceFileWhole(path("link.bin"), "linked", 6));
    EXPECT_TRUE(std::filesystem::is_symlink(root / "link.bin"));
    EXPECT_EQ(fileBytes(root / "old.bin"), "linked");

    std::filesystem::create_directory(root / "dir");
    EXPECT_FALSE(platform::replaceFileWhole(path("dir"), "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(root / "dir"));
    // Exactly these five names must remain, so no replacement, including the refused one on dir,
    // left any other file in the folder.
    EXPECT_EQ(folderNames(root), (std::vector<std::string>{"dir", "empty.bin", "link.bin", "new.bin", "old.bin"}));
}

// A disk too full for the new bytes: the old file keeps every byte and no part
// file stays. Needs the right to mount a small file system.
TEST_F(FileFolder, a_whole_replacement_that_does_not_fit_leaves_the_old_file)
{
    write("old.bin", "old");
    SmallFolder full(root / "full", root / "old.bin", SmallFolder::Full);
    // Skips rather than fails where the small full file system could not be set up.
    if (!full.usable)
        GTEST_SKIP() << "no way to fill a disk here";
    const std::vector<std::string> before = full.names();
    // 64 * 4096 = 262144 bytes, which is meant not to fit in the full file system.
    const std::string bytes(64 * 4096, 'n');
    EXPECT_FALSE(platform::replaceFileWhole((full.path / "old.bin").string(), bytes.data(), bytes.size()));
    EXPECT_EQ(fileBytes(full.path / "old.bin"), "old");
    // The listing is unchanged, so the failed write left no extra entry in the folder.
    EXPECT_EQ(full.names(), before);
}

TEST_F(FileFolder, free_disk_space_is_known_for_a_folder_and_not_for_a_missing_one)
{
    // Other processes write meanwhile: the two readings agree to within 64 MB.
    const int64_t expected = int64_t(std::filesystem::space(root).available);
    // The tolerance is 64 * 1024 * 1024 = 67108864 bytes, because other processes change the free
    // space between the two readings.
    EXPECT_NEAR(double(platform::freeDiskSpace(root.string())), double(expected), 64.0 * 1024 * 1024);
    // A path under a missing folder gives -1 instead of a size.
    EXPECT_EQ(platform::freeDiskSpace(path("missing/deeper")), -1);
}

TEST_F(FileFolder, find_lists_matching_entries_with_sizes)
{
    write("A.txt", "12345");
    write("b.bmp", "1");
    write("noext", "");
    std::filesystem::create_directory(root / "sub");
    std::vector<platform::FoundFile> found;
    // "*.*" also lists ".", ".." and the name without a dot, "noext".
    ASSERT_TRUE(platform::findFiles(path("*.*"), found));
    EXPECT_EQ(names(found), (std::vector<std::string>{".", "..", "A.txt", "b.bmp", "noext", "sub"}));
    for (const platform::FoundFile& file : found) {
        if (file.name == "A.txt") {
            // A.txt holds "12345", so its size must be 5.
            EXPECT_EQ(file.size, 5u);
        }
        if (file.name == "sub" || file.name == "." || file.name == "..") {
            EXPECT_EQ(file.attributes, platform::fileAttributeDirectory) << file.name;
        }
    }
    // found is cleared first, so its emptiness afterwards shows that the failed search added
    // nothing.
    found.clear();
    EXPECT_FALSE(platform::findFiles(path("missing") + "\\*.*", found));
    EXPECT_TRUE(found.empty());
}

// The cases pin these rules: "*.*" and "x.*" also match names without a dot, "*." matches only
// names without one, '?' takes exactly one character, and case is ignored.
TEST(Wildcard, matches_like_the_data_expects)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "noext", true},   {"*.*", "a.b.c", true},    {"*", ".hidden", true},
        {"*.txt", "A.TXT", true}, {"*.txt", "a.txt.bak", false}, {"a?c", "abc", true},
        {"a?c", "ac", false},     {"x.*", "x", true},        {"x.*", "x.y", true},
        {"*.", "noext", true},    {"*.", "a.b", false},      {"*a*b", "xxaxxb", true},
        {"*a*b", "xxaxxbx", false}, {"", "", true},          {"abc", "ABC", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}
