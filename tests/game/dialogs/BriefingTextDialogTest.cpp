/*
 * Tests the editor's briefing text dialog: which description file it loads for a screen width, how
 * its controls show and store the mission's long text, short text and name, and how it holds the
 * editor while it is open. BriefingDialog starts the editor at a chosen size, opens the dialog,
 * finds its controls by id and drives them with clicks and key events through the game's event
 * queue. Its TearDown puts back the static copyText hook that one test replaces. Tests of the name
 * prompt give ModalScript steps that run while the prompt waits inside the click that opened it.
 */
#include "ModalScript.h"
#include "fixtures/StartedEditor.h"
#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "game/dialogs/BriefingTextDialog.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/IGEditMessageBox.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/MenuItemList.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGViewEnvironment.h"
#include "platform/Window.h"
#include "functional/fs/FSFolderArchive.h"
#include "fixtures/TempFolder.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <string>

namespace {

// The editor on the packed sample data, at the size the test asks for.
struct BriefingDialog : StartedEditor {
    void start(int32_t width, int32_t height)
    {
        // The size is set before runStartLines so the editor starts at that size.
        theConfiguration.width = width;
        theConfiguration.height = height;
        runStartLines();
        state = editor();
        ASSERT_NE(state, nullptr);
        ASSERT_NE(editorEnvironment, nullptr);
    }
    void TearDown() override
    {
        // Restores the hook even when a test stopped before restoring it itself.
        BriefingTextDialog::copyText = savedCopy;
        StartedEditor::TearDown();
    }
    BriefingTextDialog* open()
    {
        openBriefingTextDialog();
        return openDialog();
    }
    static BriefingTextDialog* openDialog()
    {
        // The open dialog is found by its id in the current environment; null when there is no
        // environment or no dialog.
        return currentEnvironment ? dynamic_cast<BriefingTextDialog*>(currentEnvironment->childFromID(BRIEFING_DIALOG_ID))
                                  : nullptr;
    }
    static IGViewBase* control(BriefingTextDialog* dialog, int32_t id) { return dialog->dialogRoot->childFromID(id); }
    static IGEdit* edit(BriefingTextDialog* dialog, int32_t id) { return dynamic_cast<IGEdit*>(control(dialog, id)); }
    static std::string shownName(BriefingTextDialog* dialog)
    {
        auto* view = dynamic_cast<IGCaptionView*>(control(dialog, BriefingTextDialog::NAME_OUT_ID));
        return view ? view->caption : "<none>";
    }
    // A left click at the middle of a view, through the main loop's queue.
    static void click(IGViewBase* view)
    {
        ModalScript::click(view);
        theGame->processEvents();
    }
    // The click gives the field focus, then one event per character follows, with the byte cast to
    // unsigned so characters above 127 are not posted as negative values.
    static void typeInto(IGEdit* edit, const std::string& text)
    {
        ASSERT_NE(edit, nullptr);
        click(edit);
        for (char c : text)
            theGame->postEvent(0, 6, int32_t(uint8_t(c)));
        theGame->processEvents();
    }
    // The entry's click, as its list reports it to the bar.
    static void chooseMenuEntry(int32_t id)
    {
        EditorMenuBar* bar = editorEnvironment->menuBar;
        for (MenuItemList* list : bar->menus)
            for (MenuItemList::MenuItem* item : list->items)
                if (item->button && item->button->id == id) {
                    bar->onNotify(item->button, 2);
                    return;
                }
        ADD_FAILURE() << "no menu entry " << id;
    }
    // Reads a 16-bit little-endian id from blockA; bytes 0x5A, 0x5A at offset and offset + 1 give
    // 0x5A5A.
    uint16_t textId(size_t offset) const { return uint16_t(state->mission.blockA[offset] | state->mission.blockA[offset + 1] << 8); }

    EditInGameState* state = nullptr;
    // Captured when the fixture is built, before any test replaces the hook.
    std::string (*savedCopy)(const std::string&) = BriefingTextDialog::copyText;
};

TEST_F(BriefingDialog, width_selects_the_layout_and_every_control_is_set_up)
{
    start(1024, 768);
    struct Case {
        int32_t width;
        const char* file;
    };
    // Widths of 1024 and up get the 1024 layout; 900, 800 and 640 get the 800 layout.
    for (const Case& c : {Case{1280, "igbriefingtext1024.dlg"}, Case{1024, "igbriefingtext1024.dlg"},
                          Case{900, "igbriefingtext800.dlg"}, Case{800, "igbriefingtext800.dlg"},
                          Case{640, "igbriefingtext800.dlg"}})
        EXPECT_STREQ(BriefingTextDialog::descriptionFor(c.width), c.file) << c.width;

    BriefingTextDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rect, editorScreenRect);
    EXPECT_STREQ(dialog->descriptionFile, "igbriefingtext1024.dlg");
    EXPECT_EQ(dialog->caption, loadTableString(41655));
    // These three controls exist but are neither visible nor active.
    for (int32_t id : {BriefingTextDialog::SHORT_FROM_ID, BriefingTextDialog::LONG_FROM_ID, BriefingTextDialog::SAVE_TEXT_ID}) {
        IGViewBase* hidden = control(dialog, id);
        ASSERT_NE(hidden, nullptr) << id;
        EXPECT_FALSE(hidden->visible || hidden->active) << id;
    }
    struct Label {
        int32_t id;
        unsigned text;
    };
    for (Label label : {Label{100, 47058}, Label{104, 47036}, Label{102, 40060}, Label{113, 41651}}) {
        auto* view = dynamic_cast<IGCaptionView*>(control(dialog, label.id));
        ASSERT_NE(view, nullptr) << label.id;
        EXPECT_EQ(view->caption, loadTableString(label.text)) << label.id;
        EXPECT_FALSE(view->caption.empty()) << label.id;
    }
    // Modal: the bars take no input while it is open.
    for (IGViewBase* bar : editorEnvironment->bars())
        EXPECT_FALSE(bar->active);
    // Exit closes the dialog and gives the bars their input back.
    click(control(dialog, BriefingTextDialog::EXIT_ID));
    EXPECT_EQ(openDialog(), nullptr);
    for (IGViewBase* bar : editorEnvironment->bars())
        EXPECT_TRUE(bar->active);
}

TEST_F(BriefingDialog, small_screen_gets_the_small_layout)
{
    start(800, 600);
    BriefingTextDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->descriptionFile, "igbriefingtext800.dlg");
    // Controls 100 to 104 and 110 to 114 must lie fully inside the 800 by 600 screen.
    for (int32_t id = 100; id <= 114; ++id)
        if (id <= 104 || id >= 110) {
            ASSERT_NE(control(dialog, id), nullptr) << id;
            Rect r;
            control(dialog, id)->getAbsolutePosition(r);
            EXPECT_LE(r.x + r.width, 800) << id;
            EXPECT_LE(r.y + r.height, 600) << id;
        }
    delete dialog;
}

TEST_F(BriefingDialog, opening_shows_the_record_within_the_limits_and_clears_the_text_ids)
{
    start(1024, 768);
    // The texts are longer than the controls take and the four bytes of both text ids are set, so
    // opening must cut the texts to 2048 and 128 and zero the ids.
    state->mission.longText = std::string(2100, 'L');
    state->mission.shortText = std::string(200, 'S');
    state->mission.missionName = "Old name";
    for (size_t offset : {1122u, 1123u, 1124u, 1125u})
        state->mission.blockA[offset] = 0x5A;

    BriefingTextDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(edit(dialog, 101)->getText(), std::string(2048, 'L'));
    EXPECT_EQ(edit(dialog, 103)->getText(), std::string(128, 'S'));
    EXPECT_EQ(shownName(dialog), "Old name");
    EXPECT_EQ(textId(1122), 0);
    EXPECT_EQ(textId(1124), 0);
    // Opening alone changes none of the texts.
    EXPECT_EQ(state->mission.longText->size(), 2100u);
    delete dialog;
    EXPECT_EQ(state->mission.missionName, "Old name");
}

TEST_F(BriefingDialog, tools_and_unit_dialogs_are_refused_and_the_wheel_swallowed_while_open)
{
    start(1024, 768);
    BriefingTextDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // While open, the editor is fullscreen, a chosen tool opens no panel, and the dialog reports
    // the wheel as handled.
    EXPECT_TRUE(state->editorFullscreen);
    selectEditorTool(EditorTool::Eraser);
    EXPECT_EQ(editorEnvironment->eraserPanel, nullptr);
    EXPECT_TRUE(dialog->onWheel(Point<int>{10, 10}, 120));

    click(control(dialog, BriefingTextDialog::EXIT_ID));
    EXPECT_FALSE(state->editorFullscreen);
    selectEditorTool(EditorTool::Eraser);
    EXPECT_NE(editorEnvironment->eraserPanel, nullptr);
}

TEST_F(BriefingDialog, exit_stores_what_was_typed_and_only_its_click_does)
{
    start(1024, 768);
    state->mission.missionName = "Kept name";
    BriefingTextDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    typeInto(edit(dialog, 101), "Long story");
    typeInto(edit(dialog, 103), "Short");
    // Pressed and released alone neither store nor close.
    for (int32_t code : {1, 3, 4, 5})
        dialog->onNotify(control(dialog, BriefingTextDialog::EXIT_ID), code);
    EXPECT_EQ(openDialog(), dialog);
    // Nothing was ever stored, so the long text still has no value.
    EXPECT_FALSE(state->mission.longText.has_value());

    click(control(dialog, BriefingTextDialog::EXIT_ID));
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(state->mission.longText, "Long story");
    EXPECT_EQ(state->mission.shortText, "Short");
    EXPECT_EQ(state->mission.missionName, "Kept name");

    // Reopened, it shows them again; empty controls store empty texts, never none.
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(edit(dialog, 101)->getText(), "Long story");
    EXPECT_EQ(edit(dialog, 103)->getText(), "Short");
    // An emptied control stores an empty string rather than leaving the text without a value.
    edit(dialog, 101)->setTextString("", true);
    click(control(dialog, BriefingTextDialog::EXIT_ID));
    ASSERT_TRUE(state->mission.longText.has_value());
    EXPECT_EQ(*state->mission.longText, "");
}

TEST_F(BriefingDialog, a_failed_copy_leaves_the_record_as_it_was)
{
    start(1024, 768);
    state->mission.longText = "old long";
    state->mission.shortText = "old short";
    state->mission.missionName = "old name";
    BriefingTextDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    edit(dialog, 101)->setTextString("new long", true);
    edit(dialog, 103)->setTextString("new short", true);
    // Static, so the captureless lambda below can still count calls while converting to the hook's
    // function pointer type.
    static int copies;
    copies = 0;
    // The second copy throws, after one text is already copied, so saveTexts must store nothing
    // until every copy has succeeded.
    BriefingTextDialog::copyText = [](const std::string& text) -> std::string {
        if (++copies == 2)
            throw NoMoreMemoryException{};
        return text;
    };
    EXPECT_THROW(dialog->saveTexts(), NoMoreMemoryException);
    EXPECT_EQ(state->mission.longText, "old long");
    EXPECT_EQ(state->mission.shortText, "old short");
    EXPECT_EQ(state->mission.missionName, "old name");
    // With the normal hook back, exit stores the new texts.
    BriefingTextDialog::copyText = savedCopy;
    click(control(dialog, BriefingTextDialog::EXIT_ID));
    EXPECT_EQ(state->mission.shortText, "new short");
}

TEST_F(BriefingDialog, menu_entry_403_opens_it_three_times_without_leaving_anything_behind)
{
    start(1024, 768);
    for (int round = 0; round < 3; ++round) {
        // Each round opens the dialog through the menu, stores a short text and closes it; only
        // the last round's text remains.
        chooseMenuEntry(403);
        BriefingTextDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << round;
        EXPECT_EQ(dialog->parent, currentEnvironment);
        edit(dialog, 103)->setTextString("round " + std::to_string(round), true);
        click(control(dialog, BriefingTextDialog::EXIT_ID));
        EXPECT_EQ(openDialog(), nullptr) << round;
    }
    EXPECT_EQ(state->mission.shortText, "round 2");
    EXPECT_FALSE(state->editorFullscreen);
}

IGEditMessageBox* prompt() { return ModalScript::openDialog<IGEditMessageBox>(); }

TEST_F(BriefingDialog, the_name_prompt_opens_empty_each_time_and_its_answer_is_shown)
{
    start(1024, 768);
    state->mission.missionName = "Before";
    BriefingTextDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    IGViewBase* nameButton = control(dialog, BriefingTextDialog::NAME_BUTTON_ID);
    struct Case {
        const char* what;
        std::string typed;
        bool confirm;
        std::string shown;
    };
    const Case cases[] = {
        {"typed and Enter", "North Pass", true, "North Pass"},
        {"23 letters and a tab: 22 are kept", "abcdefghijklmnopqrstuvw\t", true, "abcdefghijklmnopqrstuv"},
        {"Cancel clears the name", "ignored", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first step checks the prompt opens empty over an inactive dialog and types; the
        // second confirms with Enter or cancels.
        ModalScript script({
            [&] {
                ASSERT_NE(prompt(), nullptr);
                EXPECT_EQ(prompt()->edit->getText(), "") << "opens empty";
                EXPECT_FALSE(dialog->active);
                ModalScript::type(c.typed);
            },
            [&] {
                if (c.confirm)
                    ModalScript::key(platform::keys::Return);
                else
                    ModalScript::click(prompt()->cancelButton);
            },
        });
        // The click opens the prompt, and the script's steps run before it returns.
        click(nameButton);
        EXPECT_TRUE(script.steps.empty());
        EXPECT_EQ(prompt(), nullptr);
        EXPECT_TRUE(dialog->active);
        EXPECT_EQ(shownName(dialog), c.shown);
        // The prompt's end leaves the bars locked while the briefing stays open.
        for (IGViewBase* bar : editorEnvironment->bars())
            EXPECT_FALSE(bar->active);
    }
    // The prompt only changes what is shown; the record's name changes on exit, and after the
    // cancel it is stored as an empty string.
    EXPECT_EQ(state->mission.missionName, "Before") << "only exit stores";
    click(control(dialog, BriefingTextDialog::EXIT_ID));
    ASSERT_TRUE(state->mission.missionName.has_value());
    EXPECT_EQ(*state->mission.missionName, "");
}

TEST_F(BriefingDialog, exit_clicked_while_the_prompt_waits_is_ignored)
{
    start(1024, 768);
    BriefingTextDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    IGViewBase* exitButton = control(dialog, BriefingTextDialog::EXIT_ID);
    // The first step clicks exit while the prompt is open; the dialog must stay open and refuse
    // even a direct code 2 notification from exit.
    ModalScript script({
        [&] { ModalScript::click(exitButton); },
        [&] {
            EXPECT_EQ(openDialog(), dialog);
            // Even a notification that reached it would be refused.
            dialog->onNotify(exitButton, 2);
            EXPECT_EQ(openDialog(), dialog);
            ASSERT_NE(prompt(), nullptr);
            // The click went past the dialog and took the field's focus.
            ModalScript::click(prompt()->edit);
        },
        [&] {
            ModalScript::type("Safe");
            ModalScript::key(platform::keys::Return);
        },
    });
    click(control(dialog, BriefingTextDialog::NAME_BUTTON_ID));
    EXPECT_TRUE(script.steps.empty());
    ASSERT_EQ(openDialog(), dialog);
    EXPECT_EQ(shownName(dialog), "Safe");
    // The name typed in the prompt is not stored until exit is clicked.
    EXPECT_FALSE(state->mission.missionName.has_value());
    click(exitButton);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(state->mission.missionName, "Safe");
}

// A description without the name display: logged when it is read, and the record keeps its name.
TEST_F(BriefingDialog, a_description_without_the_name_display_is_logged_and_the_name_kept)
{
    TempFolder folder;
    std::ifstream in(std::string(ZK3_SOURCE_DIR) + "/data/dialogs/igbriefingtext1024.dlg", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The copied description has its name display's control id replaced, so loading it finds no
    // such control.
    const size_t at = text.find("Control-ID: mnameout");
    ASSERT_NE(at, std::string::npos);
    // 20 is the length of "Control-ID: mnameout", 12 characters of label and 8 of id.
    text.replace(at, 20, "Control-ID: 999");
    std::string crlf;
    // Every newline becomes CR LF before the file is written.
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    TempFolder::write(folder.file("igbriefingtext1024.dlg"), crlf);
    // The folder is mounted before start, so the dialog reads this altered copy.
    theRootSystem->mount(new FSFolderArchive(folder.path().string().c_str()));

    start(1024, 768);
    state->mission.missionName = "Name stays";
    // The log must name control 114 as missing, and the name must stay as stored while the short
    // text is still saved.
    testing::internal::CaptureStderr();
    BriefingTextDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(control(dialog, BriefingTextDialog::NAME_OUT_ID), nullptr);
    edit(dialog, 103)->setTextString("still stored", true);
    click(control(dialog, BriefingTextDialog::EXIT_ID));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_NE(log.find("control 114 is missing"), std::string::npos) << log;
    EXPECT_EQ(state->mission.missionName, "Name stays");
    EXPECT_EQ(state->mission.shortText, "still stored");
}

} // namespace
