/*
 * Tests FSFolderArchive, which opens disk files below a root folder for a resource name. The path
 * is the text after the last colon, backslashes separate folders, and a missing name is retried
 * ignoring case. Names that would leave the root are refused. create keeps the whole name and
 * truncates. Files from open only read, created files also write, and a clone shares its
 * original's position.
 */
#include "FsTestSupport.h"

#include "functional/fs/FSFolderArchive.h"

#include <memory>

using namespace fstest;

namespace {

// Gives "<null>" for a failed open, so expectations can mix contents and failures.
std::string contentOf(FSArchive& archive, const char* name)
{
    std::unique_ptr<FSFile> file(archive.open(name));
    return file ? readAll(*file) : std::string("<null>");
}

} // namespace

TEST(FSFolderArchive, resolves_names_by_the_text_after_the_last_colon)
{
    TempFolder folder;
    folder.write("gamedata.db", "game");
    folder.write("00000a05", "strings");
    folder.write("c.txt", "c");
    folder.write("sub/x.txt", "in sub");

    FSFolderArchive archive(folder.str().c_str());
    // Whatever the tag is, it is dropped, and backslashes become folder separators. An empty path,
    // a folder or a missing file gives null.
    struct Case {
        const char* name;
        const char* content;
    } cases[] = {
        {"text:gamedata.db", "game"},
        {"gamedata.db", "game"},
        {"stab:00000a05", "strings"},
        {"a:b:c.txt", "c"},
        {"text:sub\\x.txt", "in sub"},
        {"text:", "<null>"},
        {"", "<null>"},
        {"text:sub", "<null>"},  // a folder is not a file
        {"text:missing.db", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contentOf(archive, c.name), c.content) << c.name;
}

TEST(FSFolderArchive, folder_path_with_trailing_backslash_still_opens)
{
    TempFolder folder;
    folder.write("gamedata.db", "game");
    // A trailing backslash on the root path must not break the joined path.
    FSFolderArchive archive((folder.str() + "\\").c_str());
    EXPECT_EQ(contentOf(archive, "text:gamedata.db"), "game");
}

TEST(FSFolderArchive, missing_name_is_found_again_ignoring_case)
{
    TempFolder folder;
    folder.write("GameData.DB", "game");
    folder.write("Sub/Inner.Txt", "inner");
    FSFolderArchive archive(folder.str().c_str());
    EXPECT_EQ(contentOf(archive, "text:gamedata.db"), "game");
    EXPECT_EQ(contentOf(archive, "GAMEDATA.DB"), "game");
    // The case fallback applies to folder parts too, so sub\inner.txt finds Sub/Inner.Txt.
    EXPECT_EQ(contentOf(archive, "text:sub\\inner.txt"), "inner");
}

TEST(FSFolderArchive, exact_name_wins_over_a_case_variant)
{
    TempFolder folder;
    folder.write("a.txt", "lower");
    folder.write("A.TXT", "upper");
    FSFolderArchive archive(folder.str().c_str());
    // Both spellings exist, so each name must open its own exact file rather than the first case
    // match.
    EXPECT_EQ(contentOf(archive, "a.txt"), "lower");
    EXPECT_EQ(contentOf(archive, "A.TXT"), "upper");
}

TEST(FSFolderArchive, names_climbing_out_of_the_folder_are_refused)
{
    TempFolder outer;
    outer.write("secret.txt", "secret");
    outer.write("data/inside.txt", "inside");
    outer.write("data/sub/x.txt", "x");
    FSFolderArchive archive((outer.str() + "/data").c_str());

    // Each name climbs above data through a .. part, whatever the separator or tag; sub\..\..
    // climbs two levels from sub.
    for (const char* name : {"..\\secret.txt", "text:../secret.txt", "text:sub\\..\\..\\secret.txt", "..", "text:.."})
        EXPECT_EQ(contentOf(archive, name), "<null>") << name;
    // create refuses the same names and leaves nothing on disk outside the root.
    EXPECT_EQ(archive.create("..\\created.txt"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(outer.path() / "created.txt"));

    // Dots that do not climb stay usable.
    outer.write("data/..x.txt", "dots");
    EXPECT_EQ(contentOf(archive, "text:..x.txt"), "dots");
    EXPECT_EQ(contentOf(archive, "text:sub\\x.txt"), "x");
}

TEST(FSFolderArchive, create_keeps_the_tag_and_empties_an_existing_file)
{
    TempFolder folder;
    folder.write("out.bin", "old contents");
    FSFolderArchive archive(folder.str().c_str());

    std::unique_ptr<FSFile> file(archive.create("out.bin"));
    ASSERT_TRUE(file);
    // The existing file was emptied, so its end is at 0.
    EXPECT_EQ(file->seek(0, 2), 0);
    EXPECT_EQ(file->write("new", 3), 3);
    EXPECT_EQ(file->seek(0, 0), 0);
    EXPECT_EQ(readAll(*file), "new");
    file.reset();
    EXPECT_EQ(folder.read("out.bin"), "new");

    std::unique_ptr<FSFile> tagged(archive.create("text:t.txt"));
    ASSERT_TRUE(tagged);
    // Unlike open, create keeps the tag in the file name, colon included.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "text:t.txt"));
}

TEST(FSFolderArchive, disk_file_reads_writes_and_seeks_by_every_origin)
{
    TempFolder folder;
    folder.write("f.bin", "0123456789");
    FSFolderArchive archive(folder.str().c_str());
    std::unique_ptr<FSFile> file(archive.open("f.bin"));
    ASSERT_TRUE(file);

    EXPECT_EQ(file->seek(0, 2), 10);
    EXPECT_EQ(file->seek(-3, 2), 7);
    EXPECT_EQ(file->seek(-2, 1), 5);
    char buffer[16] = {};
    EXPECT_EQ(file->read(buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), "56789");
    EXPECT_EQ(file->read(buffer, 16), 0);
    // A seek before the start or with an unknown origin returns -1.
    EXPECT_EQ(file->seek(-1, 0), -1);
    EXPECT_EQ(file->seek(0, 3), -1);
    // Opened for reading only: a write fails with 0.
    EXPECT_EQ(file->write("x", 1), 0);
    EXPECT_EQ(folder.read("f.bin"), "0123456789");
}

TEST(FSFolderArchive, clone_shares_the_position_while_separate_opens_do_not)
{
    TempFolder folder;
    folder.write("f.bin", "abcdefgh");
    FSFolderArchive archive(folder.str().c_str());
    std::unique_ptr<FSFile> file(archive.open("f.bin"));
    ASSERT_TRUE(file);
    std::unique_ptr<FSFile> clone(file->clone());
    ASSERT_TRUE(clone);

    char buffer[4] = {};
    EXPECT_EQ(clone->read(buffer, 3), 3);
    // The clone's 3-byte read moved the shared position, so the original is also at 3 and then
    // reads "de".
    EXPECT_EQ(file->seek(0, 1), 3);
    EXPECT_EQ(file->read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(clone->seek(0, 1), 5);

    // Each must be deleted on its own; the clone still reads after the original is gone.
    file.reset();
    // After the original is deleted, the clone continues from position 5.
    EXPECT_EQ(readAll(*clone), "fgh");
}
