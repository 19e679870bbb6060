/*
 * Tests placer panels built directly on a bare EditorEnvironment: options word, icon names, lists,
 * toggle captions, statistics dialog, saved places, then undo of placed and erased objects. The
 * PlacerPanels fixture starts the sample session and points the frame at it. Each test stores its
 * panel in the frame's matching slot, so TearDown's closeEditorDialogs deletes it before the base
 * TearDown runs. TearDown also resets the process-wide option globals, which panels read when made
 * and write on change. UndoOnSession also routes editorCalls.session to this session and empties
 * the undo stack around each test.
 */
#include "game/editor/EIGStatistics.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/UndoStack.h"
#include "functional/fs/StringTable.h"
#include "game/editor/tools/building/CBuildingPlacer.h"
#include "game/editor/tools/resource/ResourcePlacer.h"
#include "game/editor/tools/robber/RobberPlacer.h"
#include "game/editor/tools/unit/UnitPlacer.h"
#include "game/mapview/EditorCalls.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGListBox.h"
#include "game/ui/PaintFunctions.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>

namespace {

struct PlacerPanels : PackedSampleSession {
    void SetUp() override
    {
        PackedSampleSession::SetUp();
        // A failed start stops SetUp here, and gtest then skips the test body.
        ASSERT_TRUE(start());
        editorScreenRect = Rect{0, 0, 1024, 768};
        // Only the session pointer is set on this default-made frame; each test creates its panels
        // and puts them in the frame's slots itself.
        frame.gameSession = session.get();
    }
    void TearDown() override
    {
        // Closing dialogs first deletes any panel left in a slot before the base TearDown runs.
        frame.closeEditorDialogs();
        // Back to the defaults, since these option globals outlive each panel and a later panel
        // would start from them.
        buildingOptionA = true;
        buildingOptionB = false;
        unitOption = false;
        resourceTerrainOption = false;
        placerOptionSelection = 0;
        editorScreenRect = Rect{};
        PackedSampleSession::TearDown();
    }
    RecordHandle props(const char* name) { return session->findByNameIndex(name); }
    // Entry names in list order, for membership checks.
    std::vector<std::string> names(const PlacerBase& panel)
    {
        std::vector<std::string> out;
        for (const auto& entry : panel.typeEntries)
            out.push_back(entry.first);
        return out;
    }

    IGViewEnvironment root{{0, 0, 1024, 768}};
    EditorEnvironment frame;
};

TEST_F(PlacerPanels, options_word_follows_the_three_options_and_the_type)
{
    // Owned through the frame's slot, so TearDown's closeEditorDialogs deletes it.
    auto* panel = new RobberPlacer(robberPanelRect, &frame);
    frame.robberPanel = panel;
    // Each case: type name, option A, option B, unit option, options word.
    const struct {
        const char* type;
        bool a, b, unit;
        uint32_t options;
    } cases[] = {
        {"Hut1", true, false, false, 1},        {"Settler1", true, false, false, 0},
        {"Hut1", true, true, false, 7},         {"Palace1", true, true, false, 3},
        {"Monument1", true, true, false, 1},    {"Hut1", false, true, false, 6},
        {"Settler1", true, true, true, 0x1C},   {"King1", true, true, true, 0},
        {"Guard1", false, false, true, 0},      {"Oak", true, true, true, 0},
    };
    // Traced from the table: Hut1 gives 1 for option A alone, 6 for B alone and 7 for both, while
    // Palace1 gives 3 and Monument1 1 with both. Settler1 gives 0x1C only with the unit option,
    // and King1, Guard1 and Oak give 0 whatever is set.
    for (const auto& c : cases) {
        buildingOptionA = c.a;
        buildingOptionB = c.b;
        unitOption = c.unit;
        const RecordHandle p = props(c.type);
        ASSERT_NE(p, 0u) << c.type;
        EXPECT_EQ(panel->placingOptions(p), c.options) << c.type << " " << c.a << c.b << c.unit;
    }
}

TEST_F(PlacerPanels, icon_names_are_lower_case_by_class_and_kind)
{
    auto* panel = new RobberPlacer(robberPanelRect, &frame);
    frame.robberPanel = panel;
    const struct {
        const char* type;
        const char* icon;
    } cases[] = {
        {"Hut1", "ihut1.tga"},         {"Settler1", "psettler1.tga"},  {"King1", "king1a.tga"},
        {"Archer1", "archer1a.tga"},   {"Oak", "soak.tga"},            {"Sheep", "ssheep.tga"},
        {"Rampart1_3_Pi", "iwall1_pi.tga"}, {"Rampart2_3_Pi", "iwall2_pi.tga"},
    };
    // The rows expect a lower-case type name, with an i, p or s prefix for Hut1, Settler1 and Oak
    // or Sheep and an a suffix for King1 and Archer1; ramparts reduce to iwall, their number and
    // _pi.
    for (const auto& c : cases) {
        const RecordHandle p = props(c.type);
        ASSERT_NE(p, 0u) << c.type;
        EXPECT_EQ(panel->iconName(p), c.icon) << c.type;
    }
}

TEST_F(PlacerPanels, resource_list_holds_animals_and_natural_objects_in_white)
{
    auto* panel = new ResourcePlacer(resourcePanelRect, &frame);
    frame.resourcePanel = panel;
    const std::vector<std::string> listed = names(*panel);
    for (const char* expected : {"Oak", "Sheep", "Buck", "Wolf"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), expected), listed.end()) << expected;
    for (const char* never : {"Wood", "Hut1", "Settler1", "road"})
        EXPECT_EQ(std::find(listed.begin(), listed.end(), never), listed.end()) << never;
    // The list box holds one item per entry, so a selection index also indexes typeEntries.
    ASSERT_EQ(panel->typeItems.getItemCount(), int32_t(listed.size()));
    // Resources are placed for player 3; of the two toggles only the first is shown, and the
    // statistics button stays hidden.
    EXPECT_EQ(panel->placingPlayer, 3);
    EXPECT_TRUE(panel->optionList->visible);
    EXPECT_FALSE(panel->statisticsButton->visible);
    EXPECT_TRUE(panel->optionToggle0->visible);
    EXPECT_FALSE(panel->optionToggle1->visible);
    EXPECT_FALSE(panel->optionToggle1->active);
    // The option list's choice outlives the panel.
    panel->optionList->setSelection(2);
    panel->onNotify(panel->optionList, 10);
    EXPECT_EQ(placerOptionSelection, 2);
    // Closing empties the slot; the new panel reads placerOptionSelection, so both its optionValue
    // and its list selection come back as 2.
    frame.closeEditorDialogs();
    EXPECT_EQ(frame.resourcePanel, nullptr);
    panel = new ResourcePlacer(resourcePanelRect, &frame);
    frame.resourcePanel = panel;
    EXPECT_EQ(panel->optionValue, 2);
    EXPECT_EQ(panel->optionList->getSelection(), 2);
}

// Option n of the list is the brush size: n + 2 natural objects per click, one
// without a brush. The list says so, in full within its narrow frame.
TEST_F(PlacerPanels, the_brush_options_name_the_number_of_objects_a_click_places_and_fit_their_list)
{
    auto* panel = new ResourcePlacer(resourcePanelRect, &frame);
    frame.resourcePanel = panel;
    ASSERT_EQ(panel->optionItems.getItemCount(), 4);
    ASSERT_NE(panel->optionList->font, nullptr);
    for (int32_t option = 0; option < 4; ++option) {
        const std::string& text = panel->optionItems.getItemText(option);
        // Selections 0 to 3 read 1, 3, 4 and 5.
        EXPECT_EQ(text, std::to_string(option == 0 ? 1 : option + 2)) << option;
        Point<int> size{0, 0};
        measureText(text.c_str(), int32_t(text.size()), panel->optionList->font, size);
        EXPECT_GT(size.x, 0) << text;
        // Each text must fit the list's width less 4 pixels.
        EXPECT_LE(size.x, panel->optionList->rect.width - 4) << text;
    }
    Point<int> size{0, 0};
    const std::string& caption = panel->optionCaption->caption;
    measureText(caption.c_str(), int32_t(caption.size()), panel->optionCaption->font, size);
    // The option caption must fit its own width as well.
    EXPECT_LE(size.x, panel->optionCaption->rect.width) << caption;
}

TEST_F(PlacerPanels, refresh_keeps_the_selection_within_the_list)
{
    auto* panel = new ResourcePlacer(resourcePanelRect, &frame);
    frame.resourcePanel = panel;
    const int32_t n = int32_t(panel->typeEntries.size());
    ASSERT_GT(n, 2);
    const struct {
        int32_t before, after;
    } cases[] = {{0, 0}, {n - 2, n - 2}, {n - 1, n - 1}, {n + 5, n - 1}, {-1, -1}};
    for (const auto& c : cases) {
        panel->typeList->setSelection(c.before);
        panel->doRefresh();
        EXPECT_EQ(panel->typeList->getSelection(), c.after) << c.before;
        EXPECT_EQ(int32_t(panel->typeEntries.size()), n);
    }
}

TEST_F(PlacerPanels, robber_panel_shows_no_options_and_places_for_player_12)
{
    auto* panel = new RobberPlacer(robberPanelRect, &frame);
    frame.robberPanel = panel;
    // Robbers are placed for player 12; every option control is hidden and inactive, yet the
    // option list still holds four items, and the statistics button shows.
    EXPECT_EQ(panel->placingPlayer, 12);
    for (IGViewBase* view : {static_cast<IGViewBase*>(panel->optionToggle0),
                             static_cast<IGViewBase*>(panel->optionToggle1),
                             static_cast<IGViewBase*>(panel->optionList),
                             static_cast<IGViewBase*>(panel->optionCaption)}) {
        EXPECT_FALSE(view->visible);
        EXPECT_FALSE(view->active);
    }
    EXPECT_EQ(panel->optionItems.getItemCount(), 4);
    EXPECT_TRUE(panel->statisticsButton->visible);
}

TEST_F(PlacerPanels, a_shown_toggle_has_a_caption_from_the_string_table_between_the_list_and_its_picture)
{
    const struct {
        const char* kind;
        std::function<PlacerBase*()> make;
        unsigned text;
    } panels[] = {
        {"buildings", [&] { return new CBuildingPlacer(buildingPanelRect, &frame); }, 47216},
        {"units", [&] { return new UnitPlacer(unitPanelRect, &frame); }, 47217},
        {"resources", [&] { return new ResourcePlacer(resourcePanelRect, &frame); }, 47218},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.kind);
        // Made outside any frame slot and deleted at the end of each round, so TearDown has
        // nothing of it to close.
        PlacerBase* panel = p.make();
        IGStaticText* caption = panel->toggleCaption;
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->parent, panel);
        EXPECT_EQ(caption->id, PlacerBase::ToggleCaptionId);
        EXPECT_TRUE(caption->visible);
        EXPECT_FALSE(caption->caption.empty());
        EXPECT_EQ(caption->caption, loadTableString(p.text));
        // Beside its box: on the box's row, ending before it, starting after the list.
        const Rect box = panel->optionToggle0->rect;
        const Rect list = panel->typeList->rect;
        EXPECT_EQ(caption->horizontalAlignment, 2);
        EXPECT_EQ(caption->rect.y, box.y);
        EXPECT_LT(caption->rect.x + caption->rect.width, box.x);
        EXPECT_GT(caption->rect.x, list.x + list.width);
        delete panel;
    }
    auto* robbers = new RobberPlacer(robberPanelRect, &frame);
    // The robber panel shows no toggles, so it has no toggle caption at all.
    EXPECT_EQ(robbers->toggleCaption, nullptr);
    delete robbers;
}

TEST_F(PlacerPanels, a_closing_panel_remembers_its_place_and_empties_its_slot)
{
    const Rect saved = robberPanelRect;
    auto* panel = new RobberPlacer(robberPanelRect, &frame);
    frame.robberPanel = panel;
    panel->rect.x = 40;
    panel->rect.y = 70;
    // Deleting the panel writes its moved x and y back to robberPanelRect, with the 250x380 size
    // kept, and empties the slot.
    delete panel;
    EXPECT_EQ(frame.robberPanel, nullptr);
    EXPECT_EQ(robberPanelRect, (Rect{40, 70, 250, 380}));
    // Restored because the rect is process-wide and later panels open from it.
    robberPanelRect = saved;
}

TEST_F(PlacerPanels, set_list_selection_prefers_the_first_match)
{
    auto* panel = new ResourcePlacer(resourcePanelRect, &frame);
    frame.resourcePanel = panel;
    ASSERT_GE(panel->typeEntries.size(), 2u);
    const std::string second = panel->typeEntries[1].first;
    panel->typeList->setSelection(0);
    panel->setListSelection("no such type");
    // A name with no entry leaves the selection where it was.
    EXPECT_EQ(panel->typeList->getSelection(), 0);
    panel->setListSelection(second);
    // Matching is by entry name, so the name stored at index 1 selects row 1.
    EXPECT_EQ(panel->typeList->getSelection(), 1);
}

} // namespace

namespace {

TEST_F(PlacerPanels, statistics_list_what_the_player_owns_and_close_with_their_panel)
{
    auto* panel = new RobberPlacer(robberPanelRect, &frame);
    frame.robberPanel = panel;
    const RecordHandle robber = session->getPlayer(12);
    ASSERT_NE(robber, 0u);
    const RecordHandle fort = session->findByNameIndex("RobberFort5");
    ASSERT_NE(fort, 0u);
    // One fort for player 12 at 40,40, so the dialog should list one building row ending in " (1)"
    // and no units.
    ASSERT_NE(session->newUnit(12, fort, Point<int>{40, 40}, 1, 0), 0u);
    // Each open: a fresh dialog replaces the old one, with the id after the panel's.
    for (int round = 0; round < 2; ++round) {
        panel->onNotify(panel->statisticsButton, 2);
        ASSERT_NE(panel->statisticsDialog, nullptr);
    }
    EIGStatistics* dialog = panel->statisticsDialog;
    EXPECT_EQ(dialog->id, panel->id + 1);
    // The dialog is centred on the 1024x768 screen: (1024 - 220) / 2 = 402 and (768 - 300) / 2 =
    // 234.
    EXPECT_EQ(dialog->rect, (Rect{402, 234, 220, 300}));
    // While the dialog is open its panel is inactive; deleting the dialog clears the panel's
    // pointer and makes the panel active again.
    EXPECT_FALSE(panel->active);
    ASSERT_EQ(dialog->buildingItems.getItemCount(), 1);
    EXPECT_NE(dialog->buildingItems.items.at(0).text.find(" (1)"), std::string::npos)
        << dialog->buildingItems.items.at(0).text;
    EXPECT_EQ(dialog->unitItems.getItemCount(), 0);
    ASSERT_NE(dialog->unitList, nullptr);
    // With no units the unit list is hidden and only the building list shows.
    EXPECT_FALSE(dialog->unitList->visible);
    EXPECT_TRUE(dialog->buildingList->visible);
    delete dialog;
    EXPECT_EQ(panel->statisticsDialog, nullptr);
    EXPECT_TRUE(panel->active);
    // Closing the panel with its dialog open takes the dialog with it.
    panel->onNotify(panel->statisticsButton, 2);
    ASSERT_NE(panel->statisticsDialog, nullptr);
    frame.closeEditorDialogs();
    EXPECT_EQ(frame.robberPanel, nullptr);
    // No view with the dialog's id is left under root once the panel has closed.
    EXPECT_EQ(root.childFromID(PlacerBase::Id + 1), nullptr);
}

} // namespace

namespace {

// The session lambda below captures nothing, so it reaches the session through this pointer, set
// in SetUp and cleared in TearDown.
GameSession* undoSession = nullptr;

struct UndoOnSession : PlacerPanels {
    void SetUp() override
    {
        PlacerPanels::SetUp();
        undoSession = session.get();
        editorCalls.session = [] { return undoSession; };
        // Emptied at both ends so actions from one test never reach another's undo.
        trashAllUndoActions();
    }
    void TearDown() override
    {
        trashAllUndoActions();
        editorCalls.session = nullptr;
        undoSession = nullptr;
        PlacerPanels::TearDown();
    }
    // A cell holds an object when the session reports a nonzero resource id for it.
    bool objectAt(int32_t x, int32_t y) { return session->getMapResourceId(Point<int>{x, y}) != 0; }
};

TEST_F(UndoOnSession, placed_objects_are_erased_and_erased_ones_come_back)
{
    const RecordHandle oak = session->findByNameIndex("Oak");
    ASSERT_NE(oak, 0u);
    ASSERT_FALSE(objectAt(40, 40));
    ASSERT_NE(session->newUnit(3, oak, Point<int>{40, 40}, 0, 0), 0u);
    ASSERT_TRUE(objectAt(40, 40));
    // An action for a placed object at the oak's cell and player with a 1x1 area; undoing it must
    // remove the oak and pop the action.
    UndoAction placed;
    placed.kind = UNDO_PLACED_OBJECT;
    placed.x = 40;
    placed.y = 40;
    placed.typeId = 36;
    placed.areaWidth = placed.areaHeight = 1;
    placed.player = 3;
    newUndoAction(placed);
    undoLastAction();
    EXPECT_FALSE(objectAt(40, 40));
    EXPECT_EQ(getUndoStackSize(), 0);
    // The cell bits of a terrain class are process-wide and follow the last terrain tables
    // loaded, so an in-map cell is taken back exactly when its flags meet no forbidden bit.
    const uint16_t forbidden = readField(session->getRecordData(oak), Fields::UnitProperties::ForbiddenMask);
    const bool free = (session->mapStore.getCellFlagWord({40, 40}) & forbidden) == 0;
    const struct {
        int32_t x, y;
        bool made;
    } cases[] = {{40, 40, free}, {-1, 5, false}, {5, 100000, false}};
    for (const auto& c : cases) {
        UndoAction erased = placed;
        erased.kind = UNDO_ERASED_UNIT;
        erased.x = c.x;
        erased.y = c.y;
        newUndoAction(erased);
        testing::internal::CaptureStderr();
        // Every undo pops its action whether or not it succeeds, so the stack is empty after each
        // case.
        undoLastAction();
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.made) {
            EXPECT_TRUE(objectAt(c.x, c.y)) << c.x << "," << c.y;
        }
        // The failure text appears exactly when no object was expected.
        EXPECT_EQ(log.find("COULDNT UNDO") == std::string::npos, c.made) << c.x << "," << c.y;
        EXPECT_EQ(getUndoStackSize(), 0);
    }
}

} // namespace
