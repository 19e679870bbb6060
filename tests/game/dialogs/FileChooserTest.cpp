// The file chooser over the started editor: its listing through the search
// seam and on a real folder, its answers to injected input, and the three
// modal runners' ways out.
#include "ModalScript.h"
#include "fixtures/KindArchiveFile.h"
#include "fixtures/TempFolder.h"
#include "functional/framework/Trace.h"
#include "functional/fs/FSFolderArchive.h"
#include "game/dialogs/CmpFileDialog.h"
#include "game/dialogs/FileDialog.h"
#include "game/dialogs/IGEditMessageBox.h"
#include "game/dialogs/MissionNameDialog.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGStaticText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace keys = platform::keys;

// Fixture on the modal editor; the search seam answers listings until TearDown removes it.
struct FileChooser : ModalEditor {
    void TearDown() override
    {
        // Without this, one test's fake search would answer the folder listings of later tests.
        setFileSearch(nullptr);
        ModalEditor::TearDown();
    }
    // Lets the search answer these names, and counts the searches.
    void searchFinds(std::vector<std::string> names)
    {
        // names is copied into the search, and each search path it receives is recorded.
        setFileSearch([this, names](const std::string& searchPath) {
            searches.push_back(searchPath);
            return names;
        });
    }
    // Texts of the chooser's rows, in list order.
    static std::vector<std::string> rows(CmpFileDialog* chooser)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < chooser->itemStore.getItemCount(); ++i)
            texts.push_back(chooser->itemStore.getItemText(i));
        return texts;
    }
    CmpFileDialog* open(FileDialogRequest request, bool editable = true)
    {
        // Built directly under the current environment with the modal id and an empty rect,
        // without running a modal loop.
        return new CmpFileDialog(MODAL_DIALOG_ID, currentEnvironment, Rect{}, std::move(request), editable);
    }
    static std::string folderCaption(CmpFileDialog* chooser)
    {
        // "(none)" marks a description that has no folder caption.
        auto* view = dynamic_cast<IGCaptionView*>(chooser->dialogView->childFromID(CmpFileDialog::FOLDER_NAME_ID));
        return view ? view->caption : "(none)";
    }
    // The dialog a modal runner has open, as ModalScript finds it.
    static CmpFileDialog* chooser() { return ModalScript::openDialog<CmpFileDialog>(); }
    static IGViewBase* button(int32_t id) { return chooser()->dialogView->childFromID(id); }

    std::vector<std::string> searches;
};

TEST_F(FileChooser, names_equal_to_or_inside_the_current_name_go_to_the_front)
{
    struct Case {
        std::vector<std::string> found;
        const char* current;
        std::vector<std::string> rows;
    };
    // Names equal to the current name, or found inside it, move to the front and the rest keep the
    // search's order: B, A, C with current A gives A, B, C. map.ca lies inside mymap.ca but MAP.ca
    // does not, so the match is case-sensitive, and a Latin-1 name is found inside a full current
    // path.
    const Case cases[] = {
        {{"B", "A", "C"}, "A", {"A", "B", "C"}},
        {{"A", "B"}, "A", {"A", "B"}},
        {{"x.ca", "map.ca"}, "mymap.ca", {"map.ca", "x.ca"}},
        {{"x.ca", "MAP.ca"}, "mymap.ca", {"x.ca", "MAP.ca"}},
        {{"b", "\xE9t\xE9.ca"}, "/maps/\xE9t\xE9.ca", {"\xE9t\xE9.ca", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        searchFinds(c.found);
        // The request is folder, current name and pattern.
        CmpFileDialog* chooser = open({"/nowhere", c.current, "/*.ca"});
        EXPECT_EQ(rows(chooser), c.rows);
        // The first row's text is put into the file box.
        EXPECT_EQ(chooser->fileBox->getText(), c.rows.front()) << "row 0 preselected";
        // The caption joins folder and pattern.
        EXPECT_EQ(folderCaption(chooser), "/nowhere/*.ca");
        EXPECT_TRUE(chooser->fileBox->isOpen);
        EXPECT_FALSE(chooser->finished);
        delete chooser;
    }
    // The search is asked for that same joined path.
    EXPECT_EQ(searches.back(), "/nowhere/*.ca");
}

TEST_F(FileChooser, an_empty_folder_searches_nothing_and_a_missing_one_lists_nothing)
{
    searchFinds({"A"});
    // With no folder the search is never called, though it would have found A.
    CmpFileDialog* chooser = open({"", "", ""});
    EXPECT_TRUE(searches.empty());
    EXPECT_TRUE(rows(chooser).empty());
    EXPECT_EQ(chooser->fileBox->getText(), "");
    EXPECT_EQ(folderCaption(chooser), "") << "the description's caption stays";
    delete chooser;

    // With the seam removed, the real listing runs on a folder that does not exist.
    setFileSearch(nullptr);
    chooser = open({"/no/such/folder", "", "/*.ca"});
    EXPECT_TRUE(rows(chooser).empty());
    EXPECT_EQ(folderCaption(chooser), "/no/such/folder/*.ca");
    // The caption keeps the whole path; only its drawing keeps the end of a long one.
    auto* folder = dynamic_cast<IGStaticText*>(chooser->dialogView->childFromID(CmpFileDialog::FOLDER_NAME_ID));
    ASSERT_NE(folder, nullptr);
    // fitAsPath marks the caption so that drawing keeps the end of a long path.
    EXPECT_TRUE(folder->fitAsPath);
    delete chooser;
}

TEST_F(FileChooser, a_real_folder_is_listed_sorted_without_the_other_kind)
{
    TempFolder folder;
    // Two map archives, one mission archive, a plain text file under the pattern and a text file
    // outside it.
    ASSERT_TRUE(writeArchiveFile(folder.file("c.ca"), DOCUMENT_INFINITE_MAP, {{HEAD_TAG, "sav0", headerBytes("C")}}));
    ASSERT_TRUE(writeArchiveFile(folder.file("a.ca"), DOCUMENT_INFINITE_MAP, {{HEAD_TAG, "sav0", headerBytes("A")}}));
    ASSERT_TRUE(writeArchiveFile(folder.file("b.ca"), DOCUMENT_MISSION, {{HEAD_TAG, "sav0", headerBytes("B")}}));
    TempFolder::write(folder.file("notes.ca"), "plain text\n");
    TempFolder::write(folder.file("readme.txt"), "not matched\n");
    const std::string path = folder.path().string();

    testing::internal::CaptureStderr();
    CmpFileDialog* chooser = open({path, "", "/*.ca"});
    const std::string log = testing::internal::GetCapturedStderr();
    // For a map document the rows are sorted and the mission archive is left out and logged as
    // invalid. The plain file, though not an archive, is still listed.
    EXPECT_EQ(rows(chooser), (std::vector<std::string>{"a.ca", "c.ca", "notes.ca"}));
    EXPECT_NE(log.find("invalid file: b.ca\n"), std::string::npos) << log;
    delete chooser;

    // For a mission document, only the mission archive and the plain file remain.
    editor()->documentKind = DOCUMENT_MISSION;
    testing::internal::CaptureStderr();
    chooser = open({path, "", "/*.ca"});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rows(chooser), (std::vector<std::string>{"b.ca", "notes.ca"}));
    delete chooser;
}

TEST_F(FileChooser, answers_ok_and_cancel_and_ignores_enter)
{
    searchFinds({"first.ca", "second.ca"});
    const std::string latin1 = "\xE9t\xE9 map";
    struct Case {
        const char* what;
        bool editable;
        std::string typed;
        bool pressEnter;
        int32_t button;
        std::string answer;
    };
    // The cases in order: OK on the preselected first row; Cancel, which answers empty; typing
    // into an editable chooser, then Enter; typing into a fixed list.
    const Case cases[] = {
        {"ok on the preselected row", false, "", false, CmpFileDialog::OK_ID, "first.ca"},
        {"cancel", true, "", false, CmpFileDialog::CANCEL_ID, ""},
        {"typing replaces the row's text; Enter does not end the dialog", true, latin1, true, CmpFileDialog::OK_ID,
         latin1},
        {"typing into a fixed list changes nothing", false, "zz", true, CmpFileDialog::OK_ID, "first.ca"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each function runs as one pass of the modal loop, so the second pass sees the first
        // pass's Enter before the third pass clicks.
        ModalScript script({
            [&] {
                ASSERT_NE(chooser(), nullptr);
                // The chooser sits at a fixed rect rather than one taken from the request.
                EXPECT_EQ(chooser()->rect, (Rect{362, 284, 350, 250}));
                EXPECT_TRUE(chooser()->fixedPosition);
                if (!c.typed.empty()) {
                    // The edit line gets the focus as a click would give it, then loses its text.
                    IGEdit* edit = chooser()->fileBox->getEdit();
                    currentEnvironment->setFocus(edit);
                    // Left Control held around A selects the whole text, which Delete then clears.
                    theGame->postEvent(0, 1, keys::LeftControl);
                    ModalScript::key('A');
                    theGame->postEvent(0, 2, keys::LeftControl);
                    ModalScript::key(keys::Delete);
                    ModalScript::type(c.typed);
                }
                if (c.pressEnter)
                    ModalScript::key(keys::Return);
            },
            [&] { EXPECT_FALSE(chooser()->finished); },
            [&] { ModalScript::click(button(c.button)); },
        });
        // The answer is the edit text when OK is clicked, or empty on Cancel.
        EXPECT_EQ(displayFileDialog({"/nowhere", "", "/*.ca"}, c.editable), c.answer);
        // The runner has removed its dialog by the time it returns.
        EXPECT_EQ(chooser(), nullptr);
    }
}

TEST_F(FileChooser, a_description_without_its_buttons_finishes_at_once)
{
    TempFolder folder;
    // A description with a folder caption and no ok or cancel button, mounted so both runners
    // below load it.
    TempFolder::write(folder.file("cmpfiledlg.dlg"), "Control-Type: StaticText\r\nControl-ID: foldername\r\n"
                                                     "Control-Rect: 20 40 300 16\r\n");
    theRootSystem->mount(new FSFolderArchive(folder.path().string().c_str()));
    ModalScript script;
    testing::internal::CaptureStderr();
    EXPECT_EQ(displayFileDialog({"", "", ""}, true), "");
    // The mission list dialog is built on the same description and fails the same way.
    EXPECT_EQ(displayMissionListDialog("/nowhere.ca"), "");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("has no \"ok\" or \"cancel\" button"), std::string::npos) << log;
    EXPECT_EQ(chooser(), nullptr);
}

// The three modal runners, asked the same way; each answers with its chosen text.
struct Runner {
    const char* name;
    std::string (*run)();
};
// Each runner is called with fixed arguments, so the tests below vary only how the modal loop
// ends.
const Runner runners[] = {
    {"promptForText", [] { return promptForText(false, 22, "north", 1); }},
    {"displayFileDialog", [] { return displayFileDialog({"", "typed", ""}, true); }},
    {"displayMissionListDialog", [] { return displayMissionListDialog("/nowhere.ca"); }},
};

TEST_F(FileChooser, a_runner_whose_dialog_is_deleted_by_someone_else_answers_empty)
{
    for (const Runner& runner : runners) {
        SCOPED_TRACE(runner.name);
        // The single pass deletes the dialog from outside the runner.
        ModalScript script({[] { delete currentEnvironment->childFromID(MODAL_DIALOG_ID); }});
        testing::internal::CaptureStderr();
        EXPECT_EQ(runner.run(), "");
        testing::internal::GetCapturedStderr();
        // The step was used, so the dialog did open before it was deleted.
        EXPECT_TRUE(script.steps.empty());
    }
}

TEST_F(FileChooser, an_exception_in_a_pass_deletes_the_dialog_and_is_traced)
{
    for (const Runner& runner : runners) {
        SCOPED_TRACE(runner.name);
        // A throw inside a pass leaves the runner by exception.
        ModalScript script({[] { throw std::runtime_error("in a pass"); }});
        // Trace entries past this count belong to this runner's call.
        const unsigned before = traceEntryCount();
        testing::internal::CaptureStderr();
        EXPECT_THROW(runner.run(), std::runtime_error);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(currentEnvironment->childFromID(MODAL_DIALOG_ID), nullptr) << "no dialog left behind";
        std::vector<std::string> names;
        for (unsigned i = before; i < traceEntryCount(); ++i)
            names.push_back(traceEntryAt(i));
        const bool traced = std::find(names.begin(), names.end(), runner.name) != names.end();
        // The file dialog and mission list runners add a trace entry naming themselves;
        // promptForText adds none.
        EXPECT_EQ(traced, std::string(runner.name) != "promptForText") << "the prompt adds no trace entry";
        EXPECT_EQ(log.find("chosen savegame name"), std::string::npos) << "no line for a call that failed";
    }
}

TEST_F(FileChooser, without_a_user_every_runner_answers_empty_at_once)
{
    for (const Runner& runner : runners) {
        SCOPED_TRACE(runner.name);
        // With no ModalScript there is no user, so each runner returns empty at once and logs why.
        testing::internal::CaptureStderr();
        EXPECT_EQ(runner.run(), "");
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("no user to ask"), std::string::npos) << log;
        EXPECT_EQ(currentEnvironment->childFromID(MODAL_DIALOG_ID), nullptr);
    }
}

} // namespace
