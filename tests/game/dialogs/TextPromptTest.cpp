// The modal text prompt over the started editor, answered by input queued
// from inside its loop.
#include "ModalScript.h"
#include "functional/framework/Trace.h"
#include "game/dialogs/IGEditMessageBox.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/EditorToolBar.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace keys = platform::keys;

// editorEnvironment is required, since barsActive reads its three bars.
struct TextPrompt : ModalEditor {
    void SetUp() override
    {
        ModalEditor::SetUp();
        ASSERT_NE(editorEnvironment, nullptr);
    }
    static IGEditMessageBox* box() { return ModalScript::openDialog<IGEditMessageBox>(); }
    // True only when the menu, tool and status bars are all active.
    static bool barsActive()
    {
        return editorEnvironment->menuBar->active && editorEnvironment->toolBar->active
            && editorEnvironment->statusBar->active;
    }
};

// Each action becomes one step run from inside the prompt's modal loop.
enum Action { ClickOk, ClickCancel, Enter, CtrlEnter, Escape, EmptyField, ExpectOpen, ExpectFieldUnfocused };

ModalScript::Step stepFor(Action action)
{
    switch (action) {
    case ClickOk:
        return [] { ModalScript::click(TextPrompt::box()->okButton); };
    case ClickCancel:
        return [] { ModalScript::click(TextPrompt::box()->cancelButton); };
    case Enter:
        return [] { ModalScript::key(keys::Return); };
    case CtrlEnter:
        // The two LeftControl events bracket Return, which is how the multi-line case closes.
        return [] {
            theGame->postEvent(0, 1, keys::LeftControl);
            ModalScript::key(keys::Return);
            theGame->postEvent(0, 2, keys::LeftControl);
        };
    case Escape:
        return [] { ModalScript::key(keys::Escape); };
    case EmptyField:
        // Ctrl+A and then Delete empty the field.
        return [] {
            theGame->postEvent(0, 1, keys::LeftControl);
            ModalScript::key('A');
            theGame->postEvent(0, 2, keys::LeftControl);
            ModalScript::key(keys::Delete);
        };
    case ExpectOpen:
        return [] { EXPECT_NE(TextPrompt::box(), nullptr) << "the box is still open"; };
    case ExpectFieldUnfocused:
        return [] {
            ASSERT_NE(TextPrompt::box(), nullptr);
            EXPECT_NE(currentEnvironment->focus, static_cast<IGViewBase*>(TextPrompt::box()->edit));
        };
    }
    // Reached by no listed action; an empty step.
    return {};
}

TEST_F(TextPrompt, answers_by_button_and_key)
{
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    struct Case {
        const char* what;
        bool multiLine;
        int32_t maxLength;
        std::string initial;
        std::vector<Action> actions;
        std::string answer;
    };
    // The multi-line case shows plain Enter leaves the box open, and the thirty-character case
    // shows an initial text longer than maxLength 22 is returned uncut.
    const Case cases[] = {
        {"Cancel", false, 22, "north", {ClickCancel}, ""},
        {"OK on an emptied field", false, 22, "north", {EmptyField, ClickOk}, ""},
        {"OK unedited", false, 22, "north", {ClickOk}, "north"},
        {"Enter in a single-line field", false, 22, "north", {Enter}, "north"},
        {"plain Enter in a multi-line field stays, Ctrl+Enter closes", true, 513, "goal",
         {Enter, ExpectOpen, ExpectOpen, CtrlEnter}, "goal"},
        {"Escape leaves the box open and the field unfocused", false, 22, "north",
         {Escape, ExpectOpen, ExpectFieldUnfocused, ClickOk}, "north"},
        {"a longer initial text comes back whole", false, 22, thirty, {ClickOk}, thirty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::deque<ModalScript::Step> steps;
        for (Action a : c.actions)
            steps.push_back(stepFor(a));
        ModalScript script(std::move(steps));
        EXPECT_EQ(promptForText(c.multiLine, c.maxLength, c.initial, 1), c.answer);
        // Every queued step must have run before the prompt returned.
        EXPECT_TRUE(script.steps.empty());
        EXPECT_EQ(box(), nullptr) << "deleted by the prompt";
    }
}

TEST_F(TextPrompt, the_box_is_centred_limits_its_field_and_holds_the_bars_while_open)
{
    bool seen = false;
    ModalScript script({[&] {
        IGEditMessageBox* b = box();
        ASSERT_NE(b, nullptr);
        seen = true;
        // The box is 350 by 250 at (337, 259); a maxLength of 0 leaves the field's limits at 0.
        EXPECT_EQ(b->rect.x, 337);
        EXPECT_EQ(b->rect.y, 259);
        EXPECT_EQ(b->rect.width, 350);
        EXPECT_EQ(b->rect.height, 250);
        EXPECT_EQ(b->edit->maxLength, 0);
        EXPECT_EQ(b->edit->minLength, 0);
        EXPECT_EQ(b->edit->getText(), "typed before");
        EXPECT_EQ(currentEnvironment->focus, static_cast<IGViewBase*>(b->edit));
        // The bars are held inactive only while the box is open.
        EXPECT_FALSE(barsActive());
        ModalScript::click(b->cancelButton);
    }});
    EXPECT_TRUE(barsActive());
    EXPECT_EQ(promptForText(false, 0, "typed before", 1), "");
    EXPECT_TRUE(seen);
    EXPECT_TRUE(barsActive());
}

TEST_F(TextPrompt, a_second_prompt_opens_over_the_first)
{
    std::string inner;
    ModalScript script({
        [&] { ModalScript::type("X"); },
        [&] {
            IGEditMessageBox* outer = box();
            ASSERT_NE(outer, nullptr);
            // The inner prompt runs its own loop; the remaining steps answer it, then the outer
            // box is open again.
            inner = promptForText(false, 22, "inner", 1);
            EXPECT_EQ(box(), outer) << "the first box is open again";
            ModalScript::click(outer->okButton);
        },
        [&] { ModalScript::type("Y"); },
        [&] { ModalScript::click(box()->okButton); },
    });
    const std::string outer = promptForText(false, 22, "", 1);
    // A new field puts its cursor first, so "Y" lands before "inner".
    EXPECT_EQ(inner, "Yinner") << "typed at the cursor, which a new field puts first";
    EXPECT_EQ(outer, "X");
}

// With no queued script, the prompt logs that nobody can answer and returns "" without opening a
// box.
TEST_F(TextPrompt, without_a_user_the_answer_is_empty_at_once)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(promptForText(false, 22, "north", 1), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("<promptForText> no user to ask"), std::string::npos);
    EXPECT_EQ(box(), nullptr);
}

} // namespace
