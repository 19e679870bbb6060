/*
 * Checks the editor frame's menu bar, tool bar and status bar as createEditorEnvironment builds
 * them on a 1024 x 768 screen. It covers their places, how they follow a smaller screen after
 * refreshEditorEnvironment, the menu lists and which of them a title notification opens, the bar
 * toggles, the undo buttons, the tool buttons' check state and the player list's growth, plus the
 * version line text. The fixture clears the undo stack around each test so that the tool bar
 * starts in its empty-stack state.
 */
#include "functional/framework/Version.h"
#include "game/dialogs/MenuItemList.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/EditorToolBar.h"
#include "game/editor/UndoStack.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleData.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EditorBars : testing::Test {
    // data and root are members, so they exist before createEditorEnvironment runs here and are
    // destroyed only after the destructor's shutdown.
    EditorBars()
    {
        editorScreenRect = Rect{0, 0, 1024, 768};
        trashAllUndoActions();
        createEditorEnvironment();
    }
    ~EditorBars() override
    {
        shutdownEditorEnvironment();
        trashAllUndoActions();
        editorScreenRect = Rect{};
    }
    EditorMenuBar& menuBar() { return *editorEnvironment->menuBar; }
    EditorToolBar& toolBar() { return *editorEnvironment->toolBar; }
    // The lists that are open, as their indexes in title order.
    std::string openLists()
    {
        std::string out;
        for (size_t i = 0; i < menuBar().menus.size(); ++i)
            if (menuBar().menus[i]->open)
                out += char('0' + i);
        return out;
    }
    void notifyTitle(int32_t index, int32_t code)
    {
        IGViewBase* title = menuBar().title(index);
        // An ASSERT in a helper returns only from the helper, so the calling test carries on and
        // then fails.
        ASSERT_NE(title, nullptr) << index;
        menuBar().onNotify(title, code);
    }

    PackedSampleData data;
    IGViewEnvironment root{{0, 0, 1024, 768}};
};

TEST_F(EditorBars, the_three_bars_lie_along_the_screen_edges)
{
    // The menu bar's rect reaches 40 pixels down, while its normal rect is 35, which is where the
    // tool bar starts.
    EXPECT_EQ(menuBar().rect, (Rect{0, 0, 1024, 40}));
    EXPECT_EQ(menuBar().normalRect, (Rect{0, 0, 1024, 35}));
    EXPECT_EQ(menuBar().id, EditorMenuBar::Id);
    // The close button sits 30 pixels in from the right edge: 1024 - 30 = 994, and 800 - 30 = 770
    // below.
    EXPECT_EQ(menuBar().closeButton->rect, (Rect{994, 7, 31, 32}));
    EXPECT_EQ(toolBar().rect, (Rect{0, 35, 1024, 70}));
    EXPECT_EQ(toolBar().id, EditorToolBar::Id);
    // The status bar is 36 high at the bottom: 768 - 36 = 732, and 600 - 36 = 564 below.
    EXPECT_EQ(editorEnvironment->statusBar->rect, (Rect{0, 732, 1024, 36}));
    editorScreenRect = Rect{0, 0, 800, 600};
    refreshEditorEnvironment(false);
    EXPECT_EQ(menuBar().normalRect, (Rect{0, 0, 800, 35}));
    EXPECT_EQ(menuBar().closeButton->rect, (Rect{770, 7, 31, 32}));
    EXPECT_EQ(toolBar().rect, (Rect{0, 35, 800, 70}));
    EXPECT_EQ(toolBar().openRect, (Rect{0, 35, 800, 195}));
    EXPECT_EQ(editorEnvironment->statusBar->rect, (Rect{0, 564, 800, 36}));
}

TEST_F(EditorBars, titles_and_lists_come_from_the_description_and_the_texts)
{
    ASSERT_EQ(menuBar().menus.size(), 7u);
    for (int32_t i = 0; i < 7; ++i) {
        auto* title = dynamic_cast<IGCaptionView*>(menuBar().title(i));
        ASSERT_NE(title, nullptr) << i;
        EXPECT_FALSE(title->caption.empty()) << i;
        MenuItemList* list = menuBar().menus[size_t(i)];
        // List ids run 101, 201, ... 701, and the lists step 110 pixels right from x = 10.
        EXPECT_EQ(list->id, (i + 1) * 100 + 1);
        EXPECT_EQ(list->rect.x, 10 + 110 * i);
        EXPECT_EQ(list->rect.y, 25);
    }
    const size_t counts[] = {6, 4, 3, 4, 3, 1, 2};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(menuBar().menus[i]->items.size(), counts[i]) << i;
}

TEST_F(EditorBars, menu_sequences_open_at_most_one_list)
{
    // Each step: title index, notification code (2 click, 4 hover), lists open afterwards.
    const struct {
        int32_t title;
        int32_t code;
        const char* open;
    } steps[] = {
        {0, 4, ""},   {2, 4, ""},  {2, 2, "2"}, {4, 4, "4"}, {4, 4, "4"},
        {4, 2, ""},   {1, 2, "1"}, {6, 2, "6"}, {6, 7, "6"}, {3, 4, "3"},
    };
    // With nothing open, a hover opens nothing and a click opens its list. While a list is open,
    // hovering another title moves to that list, clicking the open title closes it, clicking
    // another title switches, and code 7 leaves it alone.
    for (const auto& s : steps) {
        notifyTitle(s.title, s.code);
        EXPECT_EQ(openLists(), s.open) << "title " << s.title << " code " << s.code;
    }
    // A press outside the open list closes it without running anything.
    menuBar().onPress(Point<int>{900, 600}, platform::keys::MouseLeft);
    EXPECT_EQ(openLists(), "");
}

TEST_F(EditorBars, status_and_tool_bar_entries_toggle_the_bars_and_their_icons)
{
    // The loop below shows that in list 501, entry 504 switches the status bar and entry 505
    // switches the tool bar.
    MenuItemList* view = menuBar().menu(501);
    ASSERT_NE(view, nullptr);
    auto iconShown = [&](int32_t id) {
        for (MenuItemList::MenuItem* item : view->items)
            if (item->button && item->button->id == id)
                return item->showIcon;
        ADD_FAILURE() << "no entry " << id;
        return false;
    };
    EXPECT_TRUE(iconShown(504));
    EXPECT_TRUE(iconShown(505));
    // Two rounds hide each bar and show it again, so the test ends with both bars visible.
    for (int round = 0; round < 2; ++round)
        for (int32_t entry : {504, 505}) {
            IGViewBase* bar = entry == 504 ? static_cast<IGViewBase*>(editorEnvironment->statusBar)
                                           : static_cast<IGViewBase*>(editorEnvironment->toolBar);
            const bool before = bar->visible;
            // A bare caption view that carries only the entry's id is enough to act as the sender.
            IGCaptionView sender(entry, nullptr, Rect{}, "");
            menuBar().onNotify(&sender, 2);
            EXPECT_EQ(bar->visible, !before) << entry;
            EXPECT_EQ(iconShown(entry), bar->visible) << entry;
        }
}

TEST(EditorVersionLine, formats_major_minor_and_beta)
{
    // The version values are globals; they are saved and restored so that later tests see them
    // unchanged.
    const uint32_t savedVersion = productVersion, savedLow = productVersionLow, savedBuild = buildNumber;
    const struct {
        uint32_t version, low, build;
        const char* line;
    } cases[] = {
        {0x00020005, 0, 99, "Version: 2.05\r\n"},
        {0x0002000B, 0, 0, "Version: 2.11\r\n"},
        {0x00020005, 1, 7, "Version: 2.05 beta (Build #7)\r\n"},
        {0x000A0064, 3, 1234, "Version: 10.100 beta (Build #1234)\r\n"},
    };
    // The high 16 bits give the major and the low 16 the minor, which is printed with at least two
    // digits: 0x000A0064 gives 10.100 and 0x00020005 gives 2.05. A non-zero low part adds the beta
    // build; when the low part is 0 the build, 99 in the first case, is not shown.
    for (const auto& c : cases) {
        productVersion = c.version;
        productVersionLow = c.low;
        buildNumber = c.build;
        EXPECT_EQ(editorVersionLine(), c.line);
    }
    productVersion = savedVersion;
    productVersionLow = savedLow;
    buildNumber = savedBuild;
}

TEST_F(EditorBars, tool_bar_without_players_and_with_an_empty_undo_stack)
{
    EditorToolBar& bar = toolBar();
    ASSERT_EQ(bar.toolButtons.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        IGCoolButton* button = bar.toolButtons[i];
        // Ids run from 7 to 15, and each button's x is id * 35 + 30, so the first starts at 275.
        EXPECT_EQ(button->id, int32_t(7 + i));
        EXPECT_EQ(button->rect, (Rect{int32_t(7 + i) * 35 + 30, 30, 35, 35}));
        EXPECT_TRUE(button->toggle);
        EXPECT_NE(button->standardPicture, nullptr);
        // Only buildings and units depend on players.
        EXPECT_EQ(button->active, i != 6 && i != 7) << i;
    }
    // Fog, start position, scroll start and both undo controls start inactive with no players and
    // an empty stack.
    for (int32_t id : {EditorToolBar::FogId, EditorToolBar::StartPosId, EditorToolBar::ScrollStartId,
                       EditorToolBar::UndoId, EditorToolBar::UndoAllId}) {
        ASSERT_NE(bar.control(id), nullptr) << id;
        EXPECT_FALSE(bar.control(id)->active) << id;
    }
    EXPECT_FALSE(bar.playerCombo->active);
    EXPECT_FALSE(bar.playerFlag->visible);
    auto* undoAllButton = dynamic_cast<IGCaptionView*>(bar.control(EditorToolBar::UndoAllId));
    EXPECT_EQ(undoAllButton->caption, "");
    EXPECT_EQ(bar.control(EditorToolBar::UndoId)->hint, "");
}

// On the smallest screen the editor runs on, every control of the tool bar,
// from its description or made in code, lies on the bar where a user can
// click it, and none covers another.
TEST_F(EditorBars, every_tool_bar_control_lies_on_the_bar_apart_at_800_by_600)
{
    editorScreenRect = Rect{0, 0, 800, 600};
    refreshEditorEnvironment(false);
    EditorToolBar& bar = toolBar();
    ASSERT_EQ(bar.rect, (Rect{0, 35, 800, 70}));
    ASSERT_NE(bar.dialog, nullptr);
    std::vector<IGViewBase*> controls;
    for (IGViewBase* child = bar.dialog->firstChild; child; child = child->next)
        controls.push_back(child);
    EXPECT_EQ(controls.size(), 9u);
    controls.insert(controls.end(), bar.toolButtons.begin(), bar.toolButtons.end());
    controls.push_back(bar.playerCombo);
    controls.push_back(bar.playerFlag);
    // Child rects are relative to the bar, so the bar's own area starts at the origin.
    const Rect onBar{0, 0, bar.rect.width, bar.rect.height};
    // inside and overlap use half-open edges, so controls that only touch do not count as covering
    // each other.
    auto inside = [](const Rect& outer, const Rect& r) {
        return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
               r.y + r.height <= outer.y + outer.height;
    };
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (size_t i = 0; i < controls.size(); ++i) {
        const Rect r = controls[i]->rect;
        EXPECT_TRUE(inside(onBar, r)) << "control " << controls[i]->id << " at " << r.x << "," << r.y << " "
                                      << r.width << "x" << r.height << " lies off the bar";
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(overlap(r, controls[j]->rect)) << controls[i]->id << " covers " << controls[j]->id;
    }
}

TEST_F(EditorBars, undo_buttons_follow_the_stack)
{
    UndoAction placed;
    placed.kind = UNDO_PLACED_OBJECT;
    newUndoAction(placed);
    EditorToolBar& bar = toolBar();
    auto* undoAllButton = dynamic_cast<IGCaptionView*>(bar.control(EditorToolBar::UndoAllId));
    // One action enables both undo buttons; the undo-all caption shows the count and the hint
    // names the top action.
    EXPECT_TRUE(bar.control(EditorToolBar::UndoId)->active);
    EXPECT_TRUE(undoAllButton->active);
    EXPECT_EQ(undoAllButton->caption, "1");
    EXPECT_EQ(bar.control(EditorToolBar::UndoId)->hint, "Undo: placing an object");
    UndoAction moved;
    moved.kind = UNDO_MOVED_OBJECT;
    newUndoAction(moved);
    EXPECT_EQ(undoAllButton->caption, "2");
    EXPECT_EQ(bar.control(EditorToolBar::UndoId)->hint, "Undo: moving an object");
    trashAllUndoActions();
    // The empty caption is checked only after a refresh that follows trashing the stack.
    refreshEditorEnvironment(false);
    EXPECT_EQ(undoAllButton->caption, "");
}

TEST_F(EditorBars, a_tool_button_click_checks_it_and_an_empty_icon_unchecks_all)
{
    EditorToolBar& bar = toolBar();
    for (EditorToolId tool : {EditorTool::Ground, EditorTool::Roads, EditorTool::Roads}) {
        // Button ids start at 7, so tool - 7 indexes toolButtons; clicking Roads a second time
        // leaves it checked.
        bar.onNotify(bar.toolButtons[size_t(tool - 7)], 2);
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(bar.toolButtons[i]->checked, int32_t(i) == tool - 7) << tool << " " << i;
    }
    resetEditorStatusbarTool("");
    for (IGCoolButton* button : bar.toolButtons)
        EXPECT_FALSE(button->checked);
}

TEST_F(EditorBars, the_player_list_grows_the_tool_bar_until_the_next_refresh)
{
    EditorToolBar& bar = toolBar();
    // Opening the player list grows the bar to its open height of 195, and closing it returns the
    // bar to 70.
    bar.onNotify(bar.playerCombo, IGComboBox::OPENED);
    EXPECT_EQ(bar.rect, (Rect{0, 35, 1024, 195}));
    bar.onNotify(bar.playerCombo, IGComboBox::CLOSED);
    EXPECT_EQ(bar.rect, (Rect{0, 35, 1024, 70}));
    bar.onNotify(bar.playerCombo, IGComboBox::OPENED);
    // A refresh puts back the normal height even though no CLOSED notification came.
    refreshEditorEnvironment(false);
    EXPECT_EQ(bar.rect, (Rect{0, 35, 1024, 70}));
}

} // namespace
