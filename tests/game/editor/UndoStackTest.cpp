/*
 * Tests UndoStack on its own and the global undo functions built on it. Records are pushed with
 * newUndoAction, and undoLastAction and undoAll hand them to the replay registered for their kind.
 * Both remove a record whether or not its replay succeeds, and log one failure line on stderr for
 * each record that cannot be undone; only undoLastAction also logs the remaining size. Trashing
 * drops records without replaying them. The fixture empties the global stack before and after each
 * test so records never pass between tests.
 */
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/UndoStack.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// y = 2x and the fixed typeId let a replay check that every field arrives unchanged.
UndoAction action(int32_t kind, int32_t x)
{
    UndoAction a;
    a.kind = kind;
    a.x = x;
    a.y = 2 * x;
    a.typeId = 0x1234;
    return a;
}

// Counts the lines of a captured log that equal the text.
int countOf(const std::string& log, const std::string& text)
{
    int n = 0;
    // The search resumes after each match, so matches never overlap and any substring counts, not
    // only whole lines.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++n;
    return n;
}

struct UndoStackFixture : testing::Test {
    // Also run in the destructor so records pushed by a test never reach the next one.
    UndoStackFixture() { trashAllUndoActions(); }
    ~UndoStackFixture() override { trashAllUndoActions(); }
};

TEST_F(UndoStackFixture, push_trash_and_top_keep_slots_above_the_count_empty)
{
    auto owned = std::make_unique<UndoStack>();
    UndoStack& stack = *owned;
    EXPECT_EQ(stack.count(), 0);
    stack.trash();
    EXPECT_EQ(stack.count(), 0);
    for (int i = 1; i <= 3; ++i)
        stack.push(action(UNDO_MOVED_OBJECT, i));
    EXPECT_EQ(stack.count(), 3);
    EXPECT_EQ(stack.top().x, 3);
    EXPECT_EQ(stack.slot(1).x, 1);
    // Slots are 1-based: slot(1) is the oldest record and slot(0) stays empty.
    EXPECT_EQ(stack.slot(0).kind, 0);
    stack.trash();
    // trash removes the top record and empties its slot, so slot(3) reads kind 0 afterwards.
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.slot(3).kind, 0);
    EXPECT_EQ(stack.top().x, 2);
}

TEST_F(UndoStackFixture, a_full_stack_stores_nothing_more)
{
    auto owned = std::make_unique<UndoStack>();
    UndoStack& stack = *owned;
    for (int32_t i = 1; i <= UndoStack::Capacity; ++i)
        stack.push(action(UNDO_PLACED_OBJECT, i));
    EXPECT_EQ(stack.count(), UndoStack::Capacity);
    // Once count equals Capacity a push is ignored; the top still holds x = Capacity, not -7.
    stack.push(action(UNDO_PLACED_OBJECT, -7));
    EXPECT_EQ(stack.count(), UndoStack::Capacity);
    EXPECT_EQ(stack.top().x, UndoStack::Capacity);
}

TEST_F(UndoStackFixture, undo_of_an_empty_stack_logs_the_size_and_no_failure)
{
    testing::internal::CaptureStderr();
    // An empty stack still logs its size but no failure line.
    undoLastAction();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(getUndoStackSize(), 0);
    EXPECT_EQ(countOf(log, "undo size: 0\n"), 1);
    EXPECT_EQ(countOf(log, "COULDNT UNDO THE ACTION"), 0);
}

TEST_F(UndoStackFixture, records_that_cannot_be_undone_are_dropped_with_one_line_each)
{
    // No session: neither a re-creation nor an unknown kind can be undone.
    newUndoAction(action(UNDO_ERASED_UNIT, 1));
    // Kind 7 has no replay registered, so undoing it fails like the erased-unit records here.
    newUndoAction(action(7, 2));
    newUndoAction(action(UNDO_ERASED_UNIT, 3));
    EXPECT_EQ(getUndoStackSize(), 3);
    testing::internal::CaptureStderr();
    undoLastAction();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(getUndoStackSize(), 2);
    EXPECT_EQ(countOf(log, "\nCOULDNT UNDO THE ACTION\n"), 1);
    EXPECT_EQ(countOf(log, "undo size: 2\n"), 1);
    testing::internal::CaptureStderr();
    // undoAll removes both remaining failures, printing a failure line for each and no size line.
    undoAll();
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(getUndoStackSize(), 0);
    EXPECT_EQ(countOf(log, "\nCOULDNT UNDO THE ACTION\n"), 2);
    EXPECT_EQ(countOf(log, "undo size"), 0);
}

TEST_F(UndoStackFixture, trashing_drops_records_without_undoing_them)
{
    for (int i = 1; i <= 4; ++i)
        newUndoAction(action(UNDO_ERASED_UNIT, i));
    testing::internal::CaptureStderr();
    trashLastUndoAction();
    EXPECT_EQ(getUndoStackSize(), 3);
    EXPECT_EQ(undoStack().top().x, 3);
    trashAllUndoActions();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(getUndoStackSize(), 0);
    EXPECT_EQ(countOf(log, "COULDNT UNDO"), 0);
}

// What the test kinds' replays were handed, newest last.
std::vector<UndoAction> replayed;

// A replay returning true counts as undone, so no failure line is logged.
bool takeBack(const UndoAction& a)
{
    replayed.push_back(a);
    return true;
}

// Returning false logs the failure line, yet the record is still removed.
bool refuse(const UndoAction& a)
{
    replayed.push_back(a);
    return false;
}

TEST_F(UndoStackFixture, each_kind_is_taken_back_by_the_replay_registered_for_it)
{
    constexpr int32_t Done = 100, Refused = 101, Unknown = 102;
    // The second field is the description, left at 0 for these test kinds.
    registerUndoReplay(Done, {takeBack, 0});
    registerUndoReplay(Refused, {refuse, 0});
    const struct {
        int32_t kind;
        size_t replays;
        bool failureLine;
    } cases[] = {{Done, 1, false}, {Refused, 1, true}, {Unknown, 0, true}};
    for (const auto& c : cases) {
        replayed.clear();
        newUndoAction(action(c.kind, 5));
        testing::internal::CaptureStderr();
        // The Unknown kind has no replay, so nothing is handed over and only the failure line
        // appears.
        undoLastAction();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(replayed.size(), c.replays) << c.kind;
        if (c.replays) {
            EXPECT_EQ(replayed[0].kind, c.kind);
            EXPECT_EQ(replayed[0].x, 5);
            EXPECT_EQ(replayed[0].typeId, 0x1234u);
        }
        EXPECT_EQ(countOf(log, "COULDNT UNDO THE ACTION"), c.failureLine ? 1 : 0) << c.kind;
        EXPECT_EQ(getUndoStackSize(), 0);
    }
}

TEST_F(UndoStackFixture, the_editor_tools_register_their_kinds_with_the_tool_bar_texts)
{
    const struct {
        int32_t kind;
        unsigned description;
    } cases[] = {{UNDO_MOVED_OBJECT, 41518}, {UNDO_PLACED_OBJECT, 41517}, {UNDO_ERASED_UNIT, 41519}};
    for (const auto& c : cases) {
        // The expected descriptions are the text ids the tool bar uses; they are compared as
        // given.
        const UndoKind entry = findUndoKind(c.kind);
        EXPECT_NE(entry.replay, nullptr) << c.kind;
        EXPECT_EQ(entry.description, c.description) << c.kind;
    }
    // Kind 0 is never registered, so the lookup gives an empty entry.
    EXPECT_EQ(findUndoKind(0).replay, nullptr);
}

TEST_F(UndoStackFixture, a_failed_undo_restarts_the_status_bar_notice)
{
    IGViewEnvironment root{{0, 0, 1024, 768}};
    // The status bar is laid out against this rectangle.
    editorScreenRect = Rect{0, 0, 1024, 768};
    EditorEnvironment frame;
    frame.statusBar = new EditorStatusBar(Rect{0, 732, 1024, 36}, &frame);
    editorEnvironment = &frame;
    newUndoAction(action(UNDO_ERASED_UNIT, 1));
    undoLastAction();
    EditorStatusBar& bar = *frame.statusBar;
    // A failed undo starts the notice animation at rate 255.
    EXPECT_EQ(bar.animRate, 255);
    for (int i = 0; i < 40; ++i)
        bar.onAnimate(1, 0);
    newUndoAction(action(UNDO_ERASED_UNIT, 1));
    undoLastAction();
    // The second failure resets the step count, so the 40 ticks already run are forgotten.
    EXPECT_EQ(bar.noticeSteps, 0);
    for (int i = 0; i < 150; ++i)
        bar.onAnimate(1, 0);
    // After the restart the notice stays visible for 150 ticks and hides on the 151st, which also
    // stops the animation.
    EXPECT_TRUE(bar.noticeText->visible);
    bar.onAnimate(1, 0);
    EXPECT_FALSE(bar.noticeText->visible);
    EXPECT_EQ(bar.animRate, 0);
    editorEnvironment = nullptr;
}

} // namespace
