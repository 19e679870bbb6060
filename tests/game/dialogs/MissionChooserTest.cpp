// The saved-game chooser over real archives: one row per 'head' entry that
// holds a whole header, and the entry's name as the answer.
#include "ModalScript.h"
#include "fixtures/KindArchiveFile.h"
#include "fixtures/TempFolder.h"
#include "game/dialogs/CmpFileDialog.h"
#include "game/dialogs/MissionNameDialog.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGFontButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The chooser runs modally inside displayMissionListDialog, so its checks are ModalScript steps
// that run one by one while that call blocks.
struct MissionChooser : ModalEditor {
    // The chooser on screen, or null once it has closed.
    static MissionNameDialog* chooser() { return ModalScript::openDialog<MissionNameDialog>(); }
    static std::vector<std::string> rows(MissionNameDialog* dialog)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < dialog->itemStore.getItemCount(); ++i)
            texts.push_back(dialog->itemStore.getItemText(i));
        return texts;
    }
    static void click(int32_t id) { ModalScript::click(chooser()->dialogView->childFromID(id)); }
    // Runs the chooser on the path: first looks at it, then picks a row (or none) and clicks the button.
    std::string choose(const std::string& path, std::vector<std::string> expectedRows, int32_t pick, int32_t button)
    {
        ModalScript script({
            [=] {
                MissionNameDialog* dialog = chooser();
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->rect, (Rect{362, 284, 350, 250}));
                EXPECT_EQ(rows(dialog), expectedRows);
                // The first row starts selected when there are rows; with none the selection is
                // -1.
                EXPECT_EQ(dialog->missionBox->getListBox()->getSelection(), expectedRows.empty() ? -1 : 0);
                auto* folder = dynamic_cast<IGCaptionView*>(dialog->dialogView->childFromID(CmpFileDialog::FOLDER_NAME_ID));
                ASSERT_NE(folder, nullptr);
                EXPECT_EQ(folder->caption, path);
                // The list opens at its drop button, as the user opens it.
                if (pick >= 0)
                    ModalScript::click(dialog->missionBox->dropButton);
            },
            [=] {
                // Without a pick this step does nothing, so the button step still comes third.
                if (pick < 0)
                    return;
                MissionNameDialog* dialog = chooser();
                ASSERT_NE(dialog, nullptr);
                ASSERT_TRUE(dialog->missionBox->isOpen);
                Rect list;
                dialog->missionBox->getListBox()->getAbsolutePosition(list);
                // Rows are 13 pixels high, so the click lands 6 pixels down into row pick and 20
                // pixels in from the list's left edge.
                ModalScript::clickAt(list.x + 20, list.y + pick * 13 + 6);
            },
            [=] {
                MissionNameDialog* dialog = chooser();
                ASSERT_NE(dialog, nullptr);
                // Picking only selects; the dialog stays up until a button is pressed.
                EXPECT_FALSE(dialog->finished) << "a pick ends nothing";
                EXPECT_EQ(dialog->missionBox->getListBox()->getSelection(), pick < 0 ? (expectedRows.empty() ? -1 : 0) : pick);
                click(button);
            },
        });
        // Stderr is captured over the whole modal run, so the log holds every line the chooser
        // writes.
        testing::internal::CaptureStderr();
        const std::string answer = displayMissionListDialog(path);
        log = testing::internal::GetCapturedStderr();
        return answer;
    }

    TempFolder folder;
    std::string log;
};

TEST_F(MissionChooser, lists_the_map_names_and_answers_entry_names)
{
    const std::string path = folder.file("saves.ca");
    const std::string longName(64, 'L');
    // Three heads carry whole headers and make rows. The TERR entry makes none, and sav3's header
    // is built short, so it is logged and left out.
    ASSERT_TRUE(writeArchiveFile(path, DOCUMENT_MISSION,
                     {{HEAD_TAG, "sav0", headerBytes("Twin")},
                      {TERR_TAG, "sav0", {1, 2}},
                      {HEAD_TAG, "sav1", headerBytes("Twin")},
                      {HEAD_TAG, "sav2", headerBytes(longName)},
                      {HEAD_TAG, "sav3", headerBytes("Short", 100)}}));
    // Equal map names each keep their own row, and the 64-byte name is shown whole.
    const std::vector<std::string> listed{"Twin", "Twin", longName};
    struct Case {
        const char* what;
        int32_t pick;
        int32_t button;
        const char* answer;
    };
    // The answer is the entry name of the chosen row, never its map name; cancel answers the empty
    // string.
    const Case cases[] = {
        {"ok at once: the first entry's name, not its map name", -1, CmpFileDialog::OK_ID, "sav0"},
        {"the second of two equal names", 1, CmpFileDialog::OK_ID, "sav1"},
        {"a 64-byte name without NUL", 2, CmpFileDialog::OK_ID, "sav2"},
        {"cancel after a pick", 2, CmpFileDialog::CANCEL_ID, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(choose(path, listed, c.pick, c.button), c.answer);
        EXPECT_NE(log.find("savegamefile: " + path + "\n"), std::string::npos);
        EXPECT_NE(log.find("sav3"), std::string::npos) << "the short entry is logged and skipped";
        // The chosen-name line has two spaces after the colon and appears once per call, empty
        // answers included.
        const std::string line = std::string("chosen savegame name:  ") + c.answer + "\n";
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find("chosen savegame name:", at + 1), std::string::npos) << "once per call";
        // The chooser is closed once displayMissionListDialog returns.
        EXPECT_EQ(chooser(), nullptr);
    }
}

TEST_F(MissionChooser, nothing_to_list_answers_empty)
{
    ASSERT_TRUE(writeArchiveFile(folder.file("noheads.ca"), DOCUMENT_MISSION, {{TERR_TAG, "sav0", {1}}}));
    TempFolder::write(folder.file("text.ca"), "not an archive\n");
    // An archive with no head entry, a text file and a missing path each give an empty list, no
    // selection and an empty answer on ok.
    for (const char* name : {"noheads.ca", "text.ca", "missing.ca"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(choose(folder.file(name), {}, -1, CmpFileDialog::OK_ID), "");
        EXPECT_NE(log.find("chosen savegame name:  \n"), std::string::npos);
    }
}

} // namespace
