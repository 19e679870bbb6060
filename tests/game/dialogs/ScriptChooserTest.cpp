// The end-user script chooser on the started editor, over a folder of
// scripts or over the packed sample data; and the trimmed assignment its
// description reader takes values with.
#include "DocumentDialogRig.h"

#include "functional/framework/Log.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/EndUserScriptChooseDialog.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGListBox.h"
#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture for the script chooser; each test arranges the actual player and the script folder, and
// TearDown undoes both so the next test starts from the packed data with no actual player.
struct ScriptChooser : DocumentDialogRig {
    void TearDown() override
    {
        // The swap must be undone before the base TearDown runs: the folder-only root is deleted
        // and the packed root saved by useFolderOnly is put back.
        if (folderOnly) {
            delete theRootSystem;
            theRootSystem = packed;
        }
        // A zero count and index is a pair the chooser refuses (see
        // opens_only_for_a_player_record_at_the_actual_index), so no player set up here carries
        // over.
        state->playerCount = 0;
        state->actualPlayer = 0;
        DocumentDialogRig::TearDown();
    }
    // Only the folder is mounted: the packed scripts stay out of the list.
    void useFolderOnly()
    {
        // The packed root is kept for TearDown; the fresh root gets only the folder mount, so only
        // scripts written by the test can be listed.
        packed = theRootSystem;
        theRootSystem = new FSRootSystem();
        mountFolder();
        folderOnly = true;
    }
    // Each number is formatted into a file name, e.g. "euai_%02d.cs" with 4 gives "euai_04.cs",
    // and written with placeholder content; the names used here fit the 16-byte buffer.
    void writeScripts(const char* format, std::vector<int> numbers) const
    {
        for (int n : numbers) {
            char name[16];
            std::snprintf(name, sizeof name, format, n);
            TempFolder::write(folder.file(name), "// script\n");
        }
    }
    // Player record 1 is the actual player.
    PlayerData& actualPlayer(bool ai)
    {
        // Count 1 with index 1 is a pair the chooser accepts, unlike the refused pairs tested
        // below.
        state->playerCount = 1;
        state->actualPlayer = 1;
        PlayerData& player = state->players[1];
        // The AI flag picks which kind of script is listed: euai_ names for an AI player, euhu_
        // names otherwise, as the first test shows.
        player.isAI = ai ? 1 : 0;
        player.setName("North");
        return player;
    }
    // stderr is captured around the open so tests can count logged messages; the result is null
    // when the chooser refused to open.
    EndUserScriptChooseDialog* open()
    {
        log.clear();
        testing::internal::CaptureStderr();
        chooseEndUserScript();
        log = testing::internal::GetCapturedStderr();
        return dialog<EndUserScriptChooseDialog>(SCRIPT_CHOOSER_ID);
    }
    // Item 0 is skipped: choosing it clears the player's script, as a_choice_is_written_at_once
    // shows, so only script names are collected.
    static std::vector<std::string> listed(const EndUserScriptChooseDialog* d)
    {
        std::vector<std::string> names;
        for (int32_t i = 1; i < d->scriptStore.getItemCount(); ++i)
            names.push_back(d->scriptStore.getItemText(i));
        return names;
    }
    static IGListBox* list(EndUserScriptChooseDialog* d)
    {
        return dynamic_cast<IGListBox*>(d->childFromID(SCRIPT_LIST_ID));
    }
    // Notification code 10 is the one the chooser acts on as a choice; code 12 changes nothing, as
    // the choice test checks.
    static void select(EndUserScriptChooseDialog* d, int32_t index)
    {
        list(d)->setSelection(index);
        d->onNotify(list(d), 10);
    }
    // The search restarts one past each hit, so overlapping hits count, e.g. count("aaa", "aa") is
    // 2.
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // The packed root, held only while folderOnly is set.
    FSRootSystem* packed = nullptr;
    bool folderOnly = false;
    std::string log;
};

// The listing stops at the first missing number: with euai 01, 02 and 04 only 01 and 02 are listed
// and 03 is logged as missing; human scripts 01 to 10 exist, but only nine are listed.
TEST_F(ScriptChooser, lists_the_scripts_of_the_players_kind_up_to_the_first_gap)
{
    useFolderOnly();
    writeScripts("euai_%02d.cs", {1, 2, 4});
    writeScripts("euhu_%02d.cs", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const std::string missing = folder.file("missing.log");
    // Missing script names are written to this file, which the test reads back.
    setInvalidDataLogPath(missing.c_str());
    actualPlayer(true);
    EndUserScriptChooseDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(listed(d), (std::vector<std::string>{"euai_01.cs", "euai_02.cs"}));
    EXPECT_NE(TempFolder::read(missing).find("euai_03.cs"), std::string::npos);
    delete d;
    // Removed so the second open's log is checked on its own.
    std::filesystem::remove(missing);
    actualPlayer(false);
    d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(listed(d).size(), 9u);
    EXPECT_EQ(listed(d).back(), "euhu_09.cs");
    EXPECT_EQ(TempFolder::read(missing).find("euhu_10.cs"), std::string::npos) << "number 10 is never looked for";
    // Reset so later tests log no missing names to this folder.
    setInvalidDataLogPath(nullptr);
    delete d;
}

// The description file holds records "name: text" separated by blank lines; a record is accepted
// only if it names the next expected script, and every other record is logged as invalid.
TEST_F(ScriptChooser, descriptions_come_in_number_order_and_anything_else_is_invalid)
{
    useFolderOnly();
    writeScripts("euai_%02d.cs", {1, 2});
    const struct {
        const char* what;
        const char* file;  // null: no description file
        const char* first;
        const char* second;
        size_t invalid;
    } cases[] = {
        {"in order, trimmed", "euai_01.cs:  \t First  one \t\n\neuai_02.cs: Second\n\n", "First  one", "Second", 0},
        {"the second first", "euai_02.cs: B\n\neuai_01.cs: A\n\neuai_02.cs: B2\n\n", "A", "B2", 1},
        {"surplus records", "euai_01.cs: A\n\neuai_02.cs: B\n\neuai_03.cs: C\n\nx: y\n\n", "A", "B", 2},
        {"a record without the name", "Note: x\n\neuai_01.cs: A\n\n", "A", nullptr, 1},
        {"a name in another case", "EUAI_01.cs: A\n\n", nullptr, nullptr, 1},
        {"no file", nullptr, nullptr, nullptr, 0},
    };
    // An AI player, so the two euai scripts written above are the ones listed.
    actualPlayer(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before every case so the "no file" case really has none.
        std::filesystem::remove(folder.file("scrdesc.txt"));
        if (c.file) {
            // The packed texts have CR LF line ends.
            std::string text;
            // Each LF becomes CR LF, e.g. "A\n\n" becomes "A\r\n\r\n".
            for (const char* p = c.file; *p; ++p)
                text += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
            TempFolder::write(folder.file("scrdesc.txt"), text);
        }
        EndUserScriptChooseDialog* d = open();
        ASSERT_NE(d, nullptr);
        // Worked cases: "02, 01, 02" rejects the leading 02 once and keeps B2; "01, 02, 03, x"
        // rejects 03 and x; an upper-case name matches nothing.
        EXPECT_EQ(count(log, "invalid\n"), c.invalid) << log;
        // Without a description file exactly one open failure is logged and no record is read.
        EXPECT_EQ(count(log, "couldnt open script description file\n"), c.file ? 0u : 1u);
        const char* expected[] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            const std::string name = i == 0 ? "euai_01.cs" : "euai_02.cs";
            const auto found = d->descriptions.find(name);
            EXPECT_EQ(found != d->descriptions.end(), expected[i] != nullptr) << name;
            if (found != d->descriptions.end() && expected[i]) {
                EXPECT_EQ(found->second, expected[i]) << name;
            }
            // A script without a description shows the empty text.
            select(d, i + 1);
            EXPECT_EQ(d->descriptionEdit->getText(), expected[i] ? expected[i] : "") << name;
        }
        delete d;
    }
}

TEST_F(ScriptChooser, a_choice_is_written_at_once_and_selected_again_next_time)
{
    PlayerData& player = actualPlayer(true);
    EndUserScriptChooseDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rect, (Rect{362, 284, 350, 200}));
    EXPECT_EQ(list(d)->rect, (Rect{250, 50, 90, 125}));
    EXPECT_EQ(d->descriptionEdit->rect, (Rect{10, 50, 200, 125}));
    // The player's name sits exactly where %PLAYER% stood in table string 41520, and no
    // placeholder is left.
    EXPECT_EQ(d->caption.find("North"), std::string(loadTableString(41520)).find("%PLAYER%"));
    EXPECT_EQ(d->caption.find("%PLAYER%"), std::string::npos);
    // The bars are inactive while the chooser is open and active again once it is deleted.
    EXPECT_FALSE(barsActive());
    EXPECT_EQ(list(d)->getSelection(), 0);
    // With no script chosen, row 0 is selected and table string 41557 is shown.
    EXPECT_EQ(d->descriptionEdit->getText(), loadTableString(41557));
    // Four rows are needed so row 3 exists in the packed data.
    ASSERT_GE(d->scriptStore.getItemCount(), 4);
    // Choosing writes to the player record at once, before the dialog closes.
    select(d, 3);
    EXPECT_EQ(player.getScriptFileName(), "euai_03.cs");
    EXPECT_TRUE(player.scriptChosen);
    const std::string described = d->descriptionEdit->getText();
    EXPECT_FALSE(described.empty());
    select(d, -1);  // nothing selected: nothing changes
    EXPECT_EQ(player.getScriptFileName(), "euai_03.cs");
    d->onNotify(list(d), 12);  // a hover changes nothing
    EXPECT_EQ(player.getScriptFileName(), "euai_03.cs");
    delete d;
    EXPECT_TRUE(barsActive());

    d = open();
    ASSERT_NE(d, nullptr);
    // Reopening selects the stored file's row and shows the same description.
    EXPECT_EQ(list(d)->getSelection(), 3);
    EXPECT_EQ(d->descriptionEdit->getText(), described);
    // Row 0 clears the name, the chosen flag, the size and the data.
    select(d, 0);
    EXPECT_EQ(player.getScriptFileName(), "");
    EXPECT_FALSE(player.scriptChosen);
    EXPECT_EQ(player.scriptSize, 0u);
    EXPECT_EQ(player.scriptData, nullptr);
    EXPECT_EQ(d->descriptionEdit->getText(), loadTableString(41557));
    delete d;

    // Names match case-sensitively, so this stored name selects row 0 with an empty description,
    // not the 41557 text.
    player.setScriptFileName("EUAI_03.cs");
    d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(list(d)->getSelection(), 0) << "a name in another case matches no script";
    EXPECT_EQ(d->descriptionEdit->getText(), "");
    delete d;
}

// Each pair fails to open the chooser, logs "no actual player" and leaves the bars active.
TEST_F(ScriptChooser, opens_only_for_a_player_record_at_the_actual_index)
{
    const struct {
        int32_t players, actual;
    } refused[] = {{0, 0}, {2, 0}, {2, 3}, {0, 1}};
    for (const auto& r : refused) {
        state->playerCount = r.players;
        state->actualPlayer = r.actual;
        EXPECT_EQ(open(), nullptr) << r.players << " " << r.actual;
        EXPECT_NE(log.find("no actual player"), std::string::npos);
        EXPECT_TRUE(barsActive());
    }
}

TEST_F(ScriptChooser, the_saved_scripts_entry_takes_the_chosen_file)
{
    ASSERT_NE(session->newPlayer(4, 100, "North", true, 1, 2, true), 0u);
    state->fillPlayerData();
    state->setActualPlayer(1);
    ASSERT_EQ(state->actualPlayer, 1);
    // The expected file is row 2's script of the player's kind.
    const std::string second = state->players[1].isAI ? "euai_02.cs" : "euhu_02.cs";
    EndUserScriptChooseDialog* d = open();
    ASSERT_NE(d, nullptr);
    select(d, 2);
    delete d;
    EXPECT_EQ(state->players[1].getScriptFileName(), second);
    ArchiveSystem* system = nullptr;
    ASSERT_TRUE(getArchiveSystem(&system));
    Archive* saved = nullptr;
    // The archive is rolled back after saving, so nothing is kept; it is released before its
    // system.
    ASSERT_TRUE(system->createArchive(folder.file("saved.ca").c_str(), &saved));
    testing::internal::CaptureStderr();
    state->savePlayerScripts(saved, "sav0");
    const std::string saveLog = testing::internal::GetCapturedStderr();
    saved->rollback();
    saved->release();
    system->release();
    // The save log names the file chosen in the dialog.
    EXPECT_NE(saveLog.find("saving script named " + second + " , for player4\n"), std::string::npos) << saveLog;
}

// Only spaces and tabs at either end are removed; CR, LF and inner blanks stay, an all-blank
// source gives "", and the old target text is always replaced.
TEST(AssignTrimmed, removes_blanks_and_tabs_at_both_ends_only)
{
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"  two words\t", "two words"}, {" \t \t", ""}, {"", ""}, {"abc\r", "abc\r"}, {"\nx\n", "\nx\n"},
        {"a \t b", "a \t b"},
    };
    for (const auto& c : cases) {
        std::string target = "old";
        assignTrimmed(target, c.source);
        EXPECT_EQ(target, c.expected) << '"' << c.source << '"';
    }
    std::string same = "\t self \t";
    // Source and target may be the same string.
    assignTrimmed(same, same);
    EXPECT_EQ(same, "self");
}

} // namespace
