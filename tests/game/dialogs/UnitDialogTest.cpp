// The unit dialog's modes, the settler controls it fills, the picks it waits
// for on the map and its closing.
#include "UnitDialogRig.h"

#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/move/ODragDropMapViewState.h"
#include "game/mapview/EditorCalls.h"
#include "game/ui/IGViewEnvironment.h"

namespace {

struct UnitDialog : UnitDialogRig {};

TEST_F(UnitDialog, the_class_of_the_object_picks_the_description_stores_and_labels)
{
    const RecordHandle settler = make(Settler, {20, 20});
    const RecordHandle store = make(Storehouse, {30, 30});
    make(IronVein, {40, 40}, ResourcePlayer);
    const ObjectId cavern = cavernAt({40, 40});
    const RecordHandle sheep = make(Sheep, {50, 50});  // an animal of player 4: class 5
    // Class 8 has no type in the sample data: a hut's properties stand in for it.
    const RecordHandle goal = make(House, {24, 44});
    const RecordHandle goalProps = db().getParent(goal, rel().Property2Unit);
    const struct {
        const char* what;
        ObjectId id;
        int32_t control;  // a control the mode's description holds, 0 for none
        bool children, goods, labels;
    } cases[] = {
        {"settler", idOf(settler), 100, true, false, true},
        {"building", idOf(store), 203, false, true, true},
        {"mine cavern", cavern, 204, false, true, false},
        {"unit goal", idOf(goal), 400, false, false, false},
        {"other class", idOf(sheep), 0, false, false, false},
        {"no object", 0x4FFFFFF0u, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.control == 400)
            writeField(db().getRecordData(goalProps), Fields::UnitProperties::UnitClass, uint8_t(8));
        auto* dialog = new EIGUnitDialog(312, currentEnvironment, Rect{0, 0, 300, 280}, "unit", c.id);
        EXPECT_EQ(dialog->dialogRoot != nullptr, c.control != 0);
        if (c.control) {
            EXPECT_NE(dialog->dialogRoot->childFromID(c.control), nullptr);
        }
        EXPECT_EQ(dialog->childrenStore != nullptr, c.children);
        EXPECT_EQ(dialog->allResourcesStore != nullptr, c.goods);
        EXPECT_EQ(dialog->storedResourcesStore != nullptr, c.goods);
        auto* label = dialog->dialogRoot ? dynamic_cast<IGCaptionView*>(dialog->dialogRoot->childFromID(301)) : nullptr;
        EXPECT_EQ(label && !label->caption.empty(), c.labels);
        if (c.control == 400) {
            auto* type = dynamic_cast<IGCaptionView*>(dialog->dialogRoot->childFromID(400));
            EXPECT_EQ(type->caption, "House1");
            writeField(db().getRecordData(goalProps), Fields::UnitProperties::UnitClass, uint8_t(2));
        }
        delete dialog;
    }
}

TEST_F(UnitDialog, turning_to_another_object_saves_the_settler_and_swaps_the_stores)
{
    const RecordHandle settler = make(Settler, {20, 20});
    const RecordHandle store = make(Storehouse, {30, 30});
    EIGUnitDialog* dialog = open(settler);
    ASSERT_NE(dialog, nullptr);
    IGViewBase* root = dialog->dialogRoot;
    dialog->reset(dialog->objectId);  // the same object: nothing is taken down
    EXPECT_EQ(dialog->dialogRoot, root);
    EXPECT_LE(members(familyOf(settler)).size(), 1u);

    click(101);  // married: a family of two at once
    ASSERT_NE(familyOf(settler), 0u);
    EXPECT_EQ(members(familyOf(settler)).size(), 2u);
    dialog->reset(idOf(store));
    EXPECT_EQ(dialog->childrenStore, nullptr);
    EXPECT_NE(dialog->allResourcesStore, nullptr);
    EXPECT_EQ(members(familyOf(settler)).size(), 2u);

    // From a unit goal back to a settler: nothing to take down, the settler loads.
    const RecordHandle goalProps = db().getParent(store, rel().Property2Unit);
    dialog->reset(0);
    writeField(db().getRecordData(goalProps), Fields::UnitProperties::UnitClass, uint8_t(9));
    dialog->reset(idOf(store));
    EXPECT_NE(control(400), nullptr);
    writeField(db().getRecordData(goalProps), Fields::UnitProperties::UnitClass, uint8_t(2));
    EXPECT_EQ(dialog->allResourcesStore, nullptr);
    dialog->reset(idOf(settler));
    EXPECT_NE(dialog->childrenStore, nullptr);
    EXPECT_TRUE(button(101)->checked);
}

TEST_F(UnitDialog, closing_by_any_way_clears_the_editor_state_reference)
{
    const RecordHandle settler = make(Settler, {20, 20});
    ASSERT_NE(open(settler), nullptr);
    state->closeUnitDialog();
    EXPECT_EQ(state->unitDialog, nullptr);
    state->closeUnitDialog();  // none open: nothing happens

    // The close button deletes the dialog itself; the next selection opens a new one.
    EIGUnitDialog* dialog = open(settler);
    ASSERT_NE(dialog, nullptr);
    delete dialog;
    EXPECT_EQ(state->unitDialog, nullptr);
    EXPECT_NE(open(settler), nullptr);

    // The erase tools close it through their seam.
    editorCloseUnitDialog();
    EXPECT_EQ(state->unitDialog, nullptr);
}

TEST_F(UnitDialog, the_editor_frame_follows_the_selection_and_closes_the_dialog_when_it_goes)
{
    const RecordHandle settler = make(Settler, {20, 20});
    ASSERT_TRUE(createEditorEnvironment());
    session->addSelection(idOf(settler));
    objectDragActive = true;  // the move tool leaves the dialog alone
    notifyObjectSelected();
    EXPECT_EQ(state->unitDialog, nullptr);
    objectDragActive = false;
    notifyObjectSelected();
    ASSERT_NE(state->unitDialog, nullptr);

    setEditorFullscreen(true);
    EXPECT_EQ(state->unitDialog, nullptr);
    setEditorFullscreen(false);
    notifyObjectSelected();
    ASSERT_NE(state->unitDialog, nullptr);
    shutdownEditorEnvironment();
    EXPECT_EQ(state->unitDialog, nullptr);
}

TEST_F(UnitDialog, a_settler_shows_its_family_and_whether_it_may_marry)
{
    const RecordHandle single = make(Settler, {20, 20});
    ASSERT_NE(open(single), nullptr);
    EXPECT_TRUE(button(100)->checked);
    EXPECT_FALSE(button(101)->checked);
    EXPECT_FALSE(button(104)->checked);
    EXPECT_EQ(list(102)->getSelection(), 0);
    EXPECT_TRUE(list(102)->active);  // a 1027 type: active although single
    EXPECT_TRUE(button(100)->active);

    const RecordHandle king = make(King, {24, 20});
    ASSERT_NE(open(king), nullptr);
    for (int32_t id : {100, 101, 102})
        EXPECT_FALSE(control(id)->active) << id;

    // A family of five: three children, one past the list's items.
    const RecordHandle father = make(Settler, {28, 20});
    const RecordHandle f = family(father, {Spouse, Son, Daughter, Son});
    EIGUnitDialog* dialog = open(father);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(button(101)->checked);
    EXPECT_EQ(dialog->childrenSelection(), 3);
    EXPECT_EQ(list(102)->getSelection(), -1);  // no row drawn selected
    dialog->saveChanges();
    EXPECT_EQ(members(f).size(), 5u);
}

TEST_F(UnitDialog, picks_wait_for_a_building_and_end_with_the_settler_selected)
{
    const RecordHandle worker = make(Woodcutter, {20, 20});
    const RecordHandle hut = make(WoodcutterHut, {30, 30});
    const RecordHandle other = make(Settler, {24, 24});
    EIGUnitDialog* dialog = open(worker);
    ASSERT_NE(dialog, nullptr);

    click(105);
    click(105);
    EXPECT_EQ(dialog->pickMode, 0);
    EXPECT_EQ(getMouseAnimation(), 0);
    click(105);
    click(106);
    EXPECT_EQ(dialog->pickMode, 1);
    EXPECT_EQ(getMouseAnimation(), 4);

    click(103);  // checking "arbeit" waits, unchecked
    EXPECT_FALSE(button(103)->checked);
    EXPECT_EQ(dialog->pickMode, 2);
    EXPECT_EQ(select(idOf(hut)), dialog);
    EXPECT_EQ(db().getParent(worker, rel().Employer2Unit), hut);
    EXPECT_TRUE(button(103)->checked);
    EXPECT_EQ(dialog->pickMode, 0);
    EXPECT_EQ(session->selection, (std::set<ObjectId>{idOf(worker)}));

    // A settler picked as employer: no message, nothing changes, the normal cursor.
    click(105);
    EXPECT_EQ(select(idOf(other)), dialog);
    EXPECT_EQ(db().getParent(worker, rel().Employer2Unit), hut);
    EXPECT_EQ(dialog->pickMode, 0);
    EXPECT_EQ(getMouseAnimation(), 0);

    // Empty ground while waiting closes the dialog, which saves the settler first.
    click(101);
    click(106);
    const RecordHandle f = familyOf(worker);
    ASSERT_NE(f, 0u);
    EXPECT_EQ(select(0), nullptr);
    EXPECT_EQ(members(f).size(), 2u);
}

} // namespace
