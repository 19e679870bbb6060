// The sample mission opened as the command line opens it (no name given),
// then shift+F4: the valid mission is written back into its own file unasked.
#include "fixtures/StartedEditor.h"
#include "fixtures/TempFolder.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/ui/IGCaptionView.h"
#include "functional/fs/StringTable.h"
#include "game/savegame/MapHeader.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/MapFiles.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Each test works on a fresh copy of the packed sample in a temporary folder, so a quick save
// overwrites only that copy.
struct SampleMissionQuickSave : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        std::filesystem::copy_file(std::string(ZK3_BINARY_DIR) + "/data/sample.ca", copy);
    }
    // Loads the copy into slot "sav0" with an empty name, so the name comes from the file. The
    // load's stderr is captured and thrown away, state is refreshed from editor(), and the result
    // is true only when the load succeeded and an editor state exists.
    bool openCopy()
    {
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        testing::internal::CaptureStderr();
        const bool loaded = loadZK3Map(copy.c_str(), "sav0", header, "");
        testing::internal::GetCapturedStderr();
        state = editor();
        return loaded && state;
    }

    // Declared before copy on purpose: copy's initializer calls folder.file, so folder must
    // already be constructed.
    TempFolder folder;
    const std::string copy = folder.file("sample.ca");
};

TEST_F(SampleMissionQuickSave, shift_f4_writes_the_opened_mission_back_without_asking)
{
    ASSERT_TRUE(openCopy());
    EXPECT_EQ(state->filePath, copy);
    EXPECT_EQ(state->mapName, "Sample mission") << "the name the file carries";
    EXPECT_EQ(state->saveSlot, "sav0");

    state->mission.shortText = "Hold the ford.";
    // Message boxes do not run their own modal loop here, so processEvents below returns instead
    // of waiting on an answer.
    setModalMessageBoxLoop(false);
    testing::internal::CaptureStderr();
    // Event kind 1 presses and kind 2 releases: shift goes down, F4 is pressed and released while
    // shift is held, then shift is released.
    theGame->postEvent(0, 1, platform::keys::LeftShift);
    theGame->postEvent(0, 1, platform::keys::F1 + 3);
    theGame->postEvent(0, 2, platform::keys::F1 + 3);
    theGame->postEvent(0, 2, platform::keys::LeftShift);
    theGame->processEvents();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("****SAVING MAP SUCCEEDED"), std::string::npos) << log;
    // The table string 41668 must not show up in the log, meaning the save went ahead without
    // asking first.
    EXPECT_EQ(log.find(loadTableString(41668)), std::string::npos) << "no question: " << log;
    EXPECT_EQ(log.find("error in doQuickSave"), std::string::npos) << log;

    // What was written is the edited mission, goals and players with it.
    ASSERT_TRUE(openCopy());
    EXPECT_EQ(state->mission.shortText.value_or(""), "Hold the ford.");
    // The reloaded first condition still holds the sample's three goal atoms, so the save wrote
    // the goals along with the edited text.
    EXPECT_EQ(state->mission.conditions[0].singleGoals.atoms.size(), 3u);
    EXPECT_EQ(state->playerCount, 2);
}

// File → Quick save does what shift+F4 does.
TEST_F(SampleMissionQuickSave, the_file_menus_quick_save_writes_the_opened_mission_back)
{
    ASSERT_TRUE(openCopy());
    ASSERT_NE(editorEnvironment, nullptr);
    ASSERT_NE(editorEnvironment->menuBar, nullptr);
    state->mission.shortText = "Cross at dawn.";
    setModalMessageBoxLoop(false);
    testing::internal::CaptureStderr();
    // A caption view with id 104 stands in for the menu entry, and the bar is notified about it as
    // if it had been chosen.
    IGCaptionView quickSave(104, nullptr, Rect{}, "");
    editorEnvironment->menuBar->onNotify(&quickSave, 2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("****SAVING MAP SUCCEEDED"), std::string::npos) << log;

    ASSERT_TRUE(openCopy());
    EXPECT_EQ(state->mission.shortText.value_or(""), "Cross at dawn.");
}

} // namespace
