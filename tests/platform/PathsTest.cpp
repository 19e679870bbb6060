/*
 * Tests two path helpers. nativePath turns a path written with backslashes and an optional drive
 * letter into a slash path. findCaseInsensitive recovers the real spelling of a path whose
 * components may differ in letter case. The case tests run in PathsFolder, which makes a fresh
 * random folder under the temporary directory, fills it with touch and removes it afterwards.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

class PathsFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // A new random suffix is drawn whenever create_directory reports that the folder already
        // exists, so each test gets a folder no other run uses.
        std::random_device random;
        do
            root = std::filesystem::temp_directory_path() / ("zk3-paths-" + std::to_string(random()));
        while (!std::filesystem::create_directory(root));
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // Creates any missing parent folders and then a one-byte file, so a single call builds a whole
    // nested path.
    void touch(const std::string& relative)
    {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "x";
    }
    std::filesystem::path root;
};

} // namespace

// Only a letter in the first position followed by a colon counts as a drive. C:data loses just the
// drive and stays relative, 1:\x keeps its prefix, and doubled backslashes become doubled slashes
// without being merged.
TEST(NativePath, converts_backslashes_and_drops_the_drive_letter)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\data\\text.db", "/data/text.db"},
        {"d:\\", "/"},
        {"C:data", "data"},
        {"data\\sub\\x.txt", "data/sub/x.txt"},
        {"/already/native", "/already/native"},
        {"data\\\\x", "data//x"},
        {"text:name", "text:name"},  // a colon later in the path is no drive
        {"1:\\x", "1:/x"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::nativePath(c.in), c.out) << c.in;
}

// Each component that exists under another case is replaced by its real spelling, and the empty
// component from a doubled slash is kept. When any component cannot be found, the input comes back
// unchanged rather than partly corrected, as the missing.db case shows.
TEST_F(PathsFolder, missing_components_are_found_ignoring_case)
{
    touch("Data/Sub/GameData.DB");
    std::string base = root.string();
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {base + "/Data/Sub/GameData.DB", base + "/Data/Sub/GameData.DB"},
        {base + "/data/sub/gamedata.db", base + "/Data/Sub/GameData.DB"},
        {base + "/DATA/Sub/gamedata.db", base + "/Data/Sub/GameData.DB"},
        {base + "/data//sub/gamedata.db", base + "/Data//Sub/GameData.DB"},
        {base + "/data/sub/missing.db", base + "/data/sub/missing.db"},
        {base + "/nowhere/gamedata.db", base + "/nowhere/gamedata.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::findCaseInsensitive(c.in), c.out) << c.in;
}

// When both spellings exist, as on a case-sensitive file system, the exact match wins over any
// other case variant.
TEST_F(PathsFolder, exact_name_is_kept_when_case_variants_exist)
{
    touch("a.txt");
    touch("A.TXT");
    EXPECT_EQ(platform::findCaseInsensitive((root / "A.TXT").string()), (root / "A.TXT").string());
    EXPECT_EQ(platform::findCaseInsensitive((root / "a.txt").string()), (root / "a.txt").string());
}
