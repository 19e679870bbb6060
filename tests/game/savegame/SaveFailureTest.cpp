// A save over an archive that already holds one, where the new file cannot be
// written (a full disk, a read-only folder): the old file keeps every byte,
// nothing is left beside it, and the user and the log hear of the failure.
// Files with odd names save and load like any other, and a reader that holds
// the file open keeps reading what it opened.
#include "fixtures/ArchiveFiles.h"
#include "fixtures/SmallFolder.h"
#include "fixtures/StartedEditor.h"
#include "fixtures/TempFolder.h"
#include "functional/fs/StringTable.h"
#include "game/savegame/GameEntries.h"
#include "game/savegame/MapHeader.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/MapFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string wholeFile(const fs::path& path)
{
    // Reads the file in binary as one string so that the tests can compare every byte before and
    // after a save; a file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists bare file names, not full paths, and sorts them because directory_iterator gives no fixed
// order, so two listings of the same folder compare equal.
std::vector<std::string> folderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a started editor and its own TempFolder; the assert in SetUp stops the test
// before s() could dereference a missing editor.
struct SaveFailure : StartedEditor {
    void SetUp() override
    {
        StartedEditor::SetUp();
        runStartLines();
        ASSERT_NE(editor(), nullptr);
    }
    GameSession& s() const { return *editor()->getSession(); }

    // A small mission of two players and a few buildings, saved once.
    void firstSave(const fs::path& file)
    {
        // The first arguments 4 and 5 are the same owner numbers that changeDocument and the other
        // tests pass to newUnit and getPlayer.
        s().newPlayer(4, 100, "North", false, 1, 0, false);
        s().newPlayer(5, 200, "River", false, 1, 1, false);
        editor()->fillPlayerData();
        editor()->setEditorMode(DOCUMENT_MISSION);
        // The save writes over an archive that already exists, so the empty one is made first.
        ASSERT_TRUE(createEmptyArchive(file.string()));
        // The first save's log is captured and thrown away; only the second save's log is checked.
        testing::internal::CaptureStderr();
        const bool saved = saveZK3Map(file.string(), "First", "sav0", editor()->players[1].playerHandle);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(saved);
    }
    // More to save than the first time.
    void changeDocument()
    {
        // Sixty units of type 85 on a 10 by 6 grid, 8 cells apart from (30,30): for example i = 59
        // lands at (30 + 9*8, 30 + 5*8) = (102,70).
        for (int i = 0; i < 60; ++i)
            s().newUnit(4, s().findUnitTypeRecord(85), Point<int>{ 30 + (i % 10) * 8, 30 + (i / 10) * 8 }, 1, 0);
        // The long text together with the units makes the new file bigger than the first save, so
        // a folder with room for only the old file cannot take the new one.
        editor()->mission.longText = std::string(3000, 'w');
    }

    TempFolder folder;
};

TEST_F(SaveFailure, a_save_that_cannot_write_its_file_keeps_the_old_one_and_says_so)
{
    const fs::path original = folder.path() / "mission.ca";
    firstSave(original);
    // The caption and message come from the string table, so the expected "[caption] message" log
    // line follows the table rather than a fixed text; the message must be non-empty or the search
    // could match on the caption alone.
    const std::string caption = loadTableString(47055);
    const std::string failed = loadTableString(47030);
    ASSERT_FALSE(failed.empty());
    changeDocument();

    int tried = 0;
    // Each kind of unwritable folder is tried only where SmallFolder reports it usable; tried
    // counts the kinds that actually ran.
    for (SmallFolder::Kind kind : { SmallFolder::Full, SmallFolder::ReadOnly }) {
        const char* what = kind == SmallFolder::Full ? "full disk" : "read-only folder";
        // SmallFolder is handed the first save, and the test then treats mission.ca inside its
        // path as the old file.
        SmallFolder small(folder.path() / (kind == SmallFolder::Full ? "full" : "readonly"), original, kind);
        if (!small.usable)
            continue;
        ++tried;
        const fs::path file = small.path / "mission.ca";
        const std::string before = wholeFile(file);
        const std::vector<std::string> namesBefore = folderNames(small.path);
        // A known document path and name are set before the save, so the checks below can show
        // that a failed save leaves them as they were instead of taking the target's.
        editor()->setDocument("kept.ca", "Kept", "sav1");

        testing::internal::CaptureStderr();
        const bool saved = saveZK3Map(file.string(), "Second", "sav0", editor()->players[1].playerHandle);
        const std::string log = testing::internal::GetCapturedStderr();

        // Each message carries the folder kind, so a failure says which case broke.
        EXPECT_FALSE(saved) << what;
        EXPECT_EQ(wholeFile(file), before) << what << ": the old file is whole";
        EXPECT_EQ(folderNames(small.path), namesBefore) << what << ": no temporary file is left";
        EXPECT_EQ(log.find("SAVING MAP SUCCEEDED"), std::string::npos) << what << "\n" << log;
        EXPECT_NE(log.find("SAVING MAP FAILED"), std::string::npos) << what << "\n" << log;
        EXPECT_NE(log.find("[" + caption + "] " + failed), std::string::npos) << what << ": the user is told\n" << log;
        EXPECT_EQ(editor()->filePath, "kept.ca") << what;
        EXPECT_EQ(editor()->mapName, "Kept") << what;

        // The old file still loads, with its own name.
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        testing::internal::CaptureStderr();
        // Loading replaces the editor's document, so the name and the missing long text below can
        // only come from the old file.
        const bool loaded = loadZK3Map(file.string().c_str(), "sav0", header, "");
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(loaded) << what;
        EXPECT_EQ(editor()->mapName, "First") << what;
        EXPECT_FALSE(editor()->mission.longText.has_value()) << what;
        // The load threw away the changes, so they are made again and the next kind again has more
        // to save than fits.
        changeDocument();
    }
    // The test is skipped only when neither kind could be set up.
    if (tried == 0)
        GTEST_SKIP() << "no way to make a folder unwritable here";
}

// A file without write permission is the user's "keep this": a save over it
// is refused, as the options dialog promises, even for a user who could
// replace the file through its folder.
TEST_F(SaveFailure, a_read_only_file_is_refused_and_kept)
{
    const fs::path file = folder.path() / "mission.ca";
    firstSave(file);
    const std::string caption = loadTableString(47055);
    const std::string failed = loadTableString(47030);
    changeDocument();
    // Two modes, read for the owner only and read for everyone; neither gives the owner write
    // permission.
    for (fs::perms mode : { fs::perms::owner_read, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read }) {
        fs::permissions(file, mode);
        const std::string before = wholeFile(file);
        testing::internal::CaptureStderr();
        // Zero is passed where the first save passed a player's handle.
        const bool saved = saveZK3Map(file.string(), "Second", "sav0", 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saved) << unsigned(mode);
        EXPECT_EQ(wholeFile(file), before) << unsigned(mode);
        // A refused save must not change the file's permissions either.
        EXPECT_EQ(fs::status(file).permissions(), mode);
        EXPECT_EQ(log.find("SAVING MAP SUCCEEDED"), std::string::npos) << log;
        EXPECT_NE(log.find("[" + caption + "] " + failed), std::string::npos) << log;
        // The folder holds only the file: nothing is written beside it.
        EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{ "mission.ca" });
    }

    // Writable again, it takes the save.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // With owner write back, the same call succeeds, so the refusals above came from the
    // permission alone.
    testing::internal::CaptureStderr();
    const bool saved = saveZK3Map(file.string(), "Second", "sav0", 0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(saved);
}

TEST_F(SaveFailure, files_with_odd_names_save_and_load_where_they_were_named)
{
    // Names with a space, non-ASCII letters, printf specifiers, shell quoting and substitution
    // characters, a leading dash, a backslash, a run of dots and a mixed-case extension.
    const char* names[] = {
        "with space.ca", "über-ß.ca", "%s%n%d.ca", "quote'\"$(x)`.ca", "-dash.ca", "back\\slash.ca",
        "dots...ca", "MiXeD.Ca",
    };
    s().newPlayer(4, 100, "North", false, 1, 0, false);
    editor()->fillPlayerData();
    int round = 0;
    for (const char* name : names) {
        const fs::path file = folder.path() / name;
        ASSERT_TRUE(createEmptyArchive(file.string())) << name;
        // The "%s" inside the map name would change if the name were used as a format; the round
        // number makes each name distinct, so loading the wrong file would show.
        const std::string mapName = std::string("Map %s ") + std::to_string(round++);
        testing::internal::CaptureStderr();
        const bool saved = saveZK3Map(file.string(), mapName, "sav0", 0);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(saved) << name << "\n" << log;
        // A successful save points the document at the exact path it wrote.
        EXPECT_EQ(editor()->filePath, file.string());

        // The document is cleared so that the name checked after the load must come from the file.
        editor()->setDocument("", "", "");
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        testing::internal::CaptureStderr();
        const bool loaded = loadZK3Map(file.string().c_str(), "sav0", header, "");
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded) << name;
        EXPECT_EQ(editor()->mapName, mapName) << name;
        EXPECT_EQ(editor()->playerCount, 1) << name;
    }
    // Sorted the same way as folderNames, so the listing must be exactly these names.
    std::vector<std::string> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderNames(folder.path()), expected) << "each save went to the file of its name and nowhere else";
}

TEST_F(SaveFailure, a_reader_holding_the_file_keeps_its_entries_while_a_save_replaces_it)
{
    const fs::path file = folder.path() / "mission.ca";
    firstSave(file);
    // The first save's header entry, read straight from the archive, for comparison with what the
    // held reader sees.
    const std::optional<std::string> firstHead = archiveEntryBytes(file.string(), GameEntryTags::Head, "sav0");
    ASSERT_TRUE(firstHead);

    ArchiveSystem* system = nullptr;
    ASSERT_TRUE(getArchiveSystem(&system));
    Archive* reader = nullptr;
    // The reader is opened before the save and held open across it.
    ASSERT_TRUE(system->openArchive(file.string().c_str(), &reader));
    changeDocument();
    testing::internal::CaptureStderr();
    const bool saved = saveZK3Map(file.string(), "Second", "sav0", 0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(saved);

    ArchiveEntry* entry = nullptr;
    // The entry is opened through the reader that was opened before the save.
    ASSERT_TRUE(reader->openEntry(GameEntryTags::Head, "sav0", &entry));
    // The buffer holds one MapHeader; got says how much was read, and substr trims the rest before
    // comparing.
    std::string held(MapHeader::Size, '\0');
    uint32_t got = 0;
    EXPECT_TRUE(entry->read(uint32_t(held.size()), held.data(), &got));
    // The handles are released in the reverse order in which they were acquired.
    entry->release();
    reader->release();
    system->release();
    EXPECT_EQ(held.substr(0, got), *firstHead) << "the reader still sees the file it opened";
    // A fresh read of the path must find the new header, whose name is "Second".
    const std::optional<std::string> secondHead = archiveEntryBytes(file.string(), GameEntryTags::Head, "sav0");
    ASSERT_TRUE(secondHead);
    EXPECT_NE(secondHead->find("Second"), std::string::npos) << "a new open sees the save";
}

} // namespace
