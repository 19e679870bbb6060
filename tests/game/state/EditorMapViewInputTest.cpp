// The editor map view's keys and buttons on the started editor: the Delete
// key, shift and the left button, the tool keys and the player digits.
#include "fixtures/StartedEditor.h"

#include "game/dialogs/EIGUnitDialog.h"
#include "game/editor/UndoStack.h"
#include "game/mapview/EditorCalls.h"
#include "game/mapview/IGMapViewState.h"
#include "game/mapview/InGamePainter.h"
#include "game/state/EIGMapView.h"
#include "game/state/EIGMapViewState.h"
#include "game/ui/IGViewEnvironment.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A tool's state that notes every key it is offered.
struct NotingState : IGMapViewState {
    using IGMapViewState::IGMapViewState;
    // Records the key and reports it used, so a test can see whether the view passed a key on.
    bool onPress(const Point<int>&, int32_t key) override
    {
        keys.push_back(key);
        return true;
    }
    std::vector<int32_t> keys;
};

struct EditorMapViewInput : StartedEditor {
    void SetUp() override
    {
        StartedEditor::SetUp();
        runStartLines();
        // The started editor's state and session are taken only after the start lines have run.
        state = editor();
        ASSERT_NE(state, nullptr);
        session = currentGameSession();
        ASSERT_NE(session, nullptr);
        ASSERT_NE(session->newPlayer(4, 100, "North", false, 1, 0, false), 0u);
        state->fillPlayerData();
        root = std::make_unique<IGViewEnvironment>(Rect{0, 0, 800, 600});
        // Both the root environment and the map view cover 800 by 600.
        view = new EIGMapView(305, root.get(), Rect{0, 0, 800, 600});
        view->getPainter()->setSession(session);
        // The undo stack is emptied so every test counts entries from 0.
        undoStack().clear();
        // The editor frame's seam from the map tools to the undo stack.
        editorCalls.newUndoAction = [](const UndoAction& r) { newUndoAction(r); };
    }
    void TearDown() override
    {
        // The seam is cleared so it does not outlive this fixture.
        editorCalls.newUndoAction = nullptr;
        root.reset();
        // Shift is released so it is not left down for the next test.
        setShift(false);
        StartedEditor::TearDown();
    }
    void setShift(bool down)
    {
        if (theGame)
            theGame->processEvent(GameEvent{0, down ? 1 : 2, platform::keys::LeftShift});
    }
    ObjectId placeSettler(Point<int> cell)
    {
        // A unit of type 45 is placed for player 4. Its object id is returned, or the lookup of a
        // failed handle.
        const RecordHandle unit = session->newUnit(4, session->getPropsIDFromType(45, 1, 0), cell, 1, 0);
        EXPECT_NE(unit, 0u);
        return session->getUnitsObjectId(unit);
    }
    bool standing(ObjectId id) const
    {
        const ObjectEntry* object = session->mapStore.getObject(id);
        // Standing means the object exists, is not marked destroyed, and is on the map.
        return object && !(object->flags & ObjectFlags::Destroyed) && (object->flags & ObjectFlags::OnMap);
    }

    EditInGameState* state = nullptr;
    GameSession* session = nullptr;
    std::unique_ptr<IGViewEnvironment> root;
    EIGMapView* view = nullptr;
};

TEST_F(EditorMapViewInput, delete_erases_the_selection_undoably_and_an_empty_selection_goes_nowhere)
{
    // With an empty selection the key is still reported as used, but no undo entry appears.
    EXPECT_TRUE(view->onPress({10, 10}, platform::keys::Delete));  // nothing selected: used, nothing happens
    EXPECT_EQ(getUndoStackSize(), 0);

    const ObjectId a = placeSettler({20, 20}), b = placeSettler({30, 30});
    session->addSelection(a);
    session->addSelection(b);
    EXPECT_TRUE(view->onPress({10, 10}, platform::keys::Delete));
    EXPECT_FALSE(standing(a));
    EXPECT_FALSE(standing(b));
    // Each erased object leaves its own undo entry.
    ASSERT_EQ(getUndoStackSize(), 2);
    // The higher id went first, so the lower one is on top.
    EXPECT_EQ(undoStack().top().x, a < b ? 20 : 30);
    EXPECT_EQ(undoStack().top().kind, UNDO_ERASED_UNIT);
}

TEST_F(EditorMapViewInput, tool_keys_and_player_digits_never_reach_the_current_state)
{
    auto* tool = new NotingState(view);
    view->pushMapViewState(tool);
    // None of these keys may reach the pushed state, though each is reported as used.
    for (int32_t key : {int32_t('F'), int32_t('Q'), int32_t('G'), 0x35, 0x31})
        EXPECT_TRUE(view->onPress({5, 5}, key)) << key;
    EXPECT_TRUE(tool->keys.empty());
    // A key the view does not handle itself is passed to the top state.
    EXPECT_TRUE(view->onPress({5, 5}, 'Z'));
    EXPECT_EQ(tool->keys, (std::vector<int32_t>{'Z'}));
}

TEST_F(EditorMapViewInput, a_digit_scrolls_the_editor_to_its_players_start_and_5_of_four_players_does_nothing)
{
    ASSERT_NE(session->newPlayer(5, 200, "River", false, 1, 3, false), 0u);
    ASSERT_NE(session->newPlayer(6, 201, "Lake", false, 1, 4, false), 0u);
    ASSERT_NE(session->newPlayer(7, 100, "Hill", false, 1, 5, false), 0u);
    state->fillPlayerData();
    ASSERT_EQ(state->playerCount, 4);
    for (int32_t record = 1; record <= 4; ++record)
        state->players[record].startPos = StartPosition{float(1000 * record), float(500 * record)};
    IGMapView* main = state->getMapView();
    const float elsewhere[2] = {123, 456};
    main->setScrollPosition(elsewhere);

    // Only four players exist, so digit 5 names no start and the scroll stays where it was.
    EXPECT_TRUE(view->onPress({5, 5}, 0x35));
    EXPECT_EQ((std::vector<float>{main->scrollPosition[0], main->scrollPosition[1]}),
              (std::vector<float>{123, 456}));
    EXPECT_TRUE(view->onPress({5, 5}, 0x34));
    EXPECT_EQ((std::vector<float>{main->scrollPosition[0], main->scrollPosition[1]}),
              (std::vector<float>{4000, 2000}));
}

TEST_F(EditorMapViewInput, shift_and_the_left_button_move_only_the_lowest_selected_object)
{
    auto* tool = new NotingState(view);
    view->pushMapViewState(tool);
    setShift(true);
    // A shift-click with nothing selected is consumed before any state sees it.
    EXPECT_TRUE(view->onPress({400, 300}, platform::keys::MouseLeft));  // nothing selected: no state sees it
    EXPECT_TRUE(tool->keys.empty());
    EXPECT_EQ(getUndoStackSize(), 0);

    const ObjectId ids[3] = {placeSettler({20, 20}), placeSettler({24, 20}), placeSettler({28, 20})};
    for (ObjectId id : ids)
        session->addSelection(id);
    // The selection is an ordered set, so its first element is the lowest id.
    const ObjectId lowest = *session->selection.begin();
    std::vector<Point<int>> before;
    for (ObjectId id : session->selection)
        before.push_back({session->mapStore.getObject(id)->x, session->mapStore.getObject(id)->y});
    EXPECT_TRUE(view->onPress({400, 300}, platform::keys::MouseLeft));
    EXPECT_TRUE(tool->keys.empty());
    size_t i = 0;
    for (ObjectId id : session->selection) {
        const Point<int> now{session->mapStore.getObject(id)->x, session->mapStore.getObject(id)->y};
        if (id != lowest) {
            EXPECT_EQ(now.x, before[i].x) << id;
            EXPECT_EQ(now.y, before[i].y) << id;
        }
        ++i;
    }
    // At most one undo entry, whether or not the lowest object could be moved to the clicked
    // point.
    EXPECT_LE(getUndoStackSize(), 1);
    setShift(false);
    // Without shift the click goes to the top state.
    EXPECT_TRUE(view->onPress({400, 300}, platform::keys::MouseLeft));
    EXPECT_EQ(tool->keys, (std::vector<int32_t>{platform::keys::MouseLeft}));
}

TEST_F(EditorMapViewInput, the_unit_dialog_follows_the_selection_and_completes_a_dwelling_pick)
{
    const RecordHandle settler = session->newUnit(4, session->getPropsIDFromType(45, 1, 0), Point<int>{20, 20}, 1, 0);
    const RecordHandle house = session->newUnit(4, session->getPropsIDFromType(86, 1, 0), Point<int>{30, 30}, 1, 0);
    const RecordHandle oak = session->newUnit(3, session->getPropsIDFromType(36, 0, 0), Point<int>{40, 40}, 1, 0);
    ASSERT_NE(settler, 0u);
    ASSERT_NE(house, 0u);
    ASSERT_NE(oak, 0u);
    const ObjectId settlerId = session->getUnitsObjectId(settler), houseId = session->getUnitsObjectId(house);

    session->addSelection(settlerId);
    view->createUnitDialog(false);
    ASSERT_NE(state->unitDialog, nullptr);
    EIGUnitDialog* dialog = state->unitDialog;
    EXPECT_EQ(dialog->objectId, settlerId);
    // The dialog opens on the selected settler and carries id 312.
    EXPECT_EQ(dialog->id, 312);

    // A resource of player 3 leaves the open dialog as it is.
    session->clearSelection();
    // Inserting into the set directly skips whatever addSelection does.
    session->selection.insert(session->getUnitsObjectId(oak));  // as a selection rectangle may leave it
    view->createUnitDialog(false);
    EXPECT_EQ(state->unitDialog, dialog);

    // Waiting for a dwelling: the picked house becomes it, the dialog's own unit the selection.
    dialog->pickMode = EIGUnitDialog::PickDwelling;
    session->clearSelection();
    session->addSelection(houseId);
    view->createUnitDialog(false);
    EXPECT_EQ(state->unitDialog, dialog);
    // The settler's family is looked up first; its dwelling must now be the picked house.
    const RecordHandle family = session->database->getParent(settler, session->relations.family2unit);
    EXPECT_EQ(session->database->getParent(family, session->relations.dwelling2family), house);
    EXPECT_EQ(dialog->pickMode, EIGUnitDialog::PickNone);
    EXPECT_EQ(session->selection, (std::set<ObjectId>{settlerId}));

    // Full screen: nothing happens, not even for an empty selection.
    state->editorFullscreen = true;
    session->clearSelection();
    view->createUnitDialog(false);
    EXPECT_EQ(state->unitDialog, dialog);
    state->editorFullscreen = false;
    view->createUnitDialog(false);
    // With full screen off, the empty selection closes the dialog.
    EXPECT_EQ(state->unitDialog, nullptr);
}

} // namespace
