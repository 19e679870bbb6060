// The real editor in a window on a copy of the sample mission (players 4
// "Aldric" and 5 "Brenna", a house locked for 4, 4 and 5 allied), its four
// player dialogs used through the "Players" menu with xdotool: "Ann" added,
// the storehouse locked for 4, 4-5 turned to peace, 153 marked for 4; then
// shift+F4, answering the boxes a player without palace and king brings up.
// The saved file, loaded back in process, holds what the dialogs set.
//
// Where a control or a row lies comes from the same dialogs opened in process
// on the same mission: they load the same descriptions at the same place
// (100, 100 on the 1024 x 768 screen) and lay out their rows the same way.
#include "EditorWindow.h"
#include "fixtures/PlayerDialogsRun.h"
#include "fixtures/StartedEditor.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/EIGDiplomatie.h"
#include "game/dialogs/EIGLockDialog.h"
#include "game/dialogs/EIGOptions.h"
#include "game/dialogs/EIGPlayer.h"
#include "game/savegame/MapHeader.h"
#include "game/state/MapFiles.h"
#include "game/ui/IGListBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace {

// The editor in process beside the window: it finds where things lie and
// loads the saved file back.
struct InProcessEditor : StartedEditorState {
    void TestBody() override {}
};

struct Spot {
    int x = -1, y = -1;
};

Spot centreOf(IGViewBase* view)
{
    if (!view)
        return {};
    Rect r;
    view->getAbsolutePosition(r);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// The first item whose text passes `match`, or -1.
int32_t itemWhere(const IGListItemStore& items, const std::function<bool(const std::string&)>& match)
{
    for (int32_t i = 0; i < items.getItemCount(); ++i)
        if (match(items.getItemText(i)))
            return i;
    return -1;
}

// The middle of an item's row as the list shows it now; none when the row is
// scrolled out of sight.
Spot rowOf(IGListBox* box, int32_t item)
{
    if (!box || item < 0)
        return {};
    Rect r;
    box->getAbsolutePosition(r);
    int first = -1, last = -1;
    for (int y = 0; y < box->rect.height; ++y)
        if (box->itemAt({4, y}) == item) {
            first = first < 0 ? y : first;
            last = y;
        }
    if (first < 0)
        return {};
    return {r.x + 40, r.y + (first + last) / 2};
}

// A list box of a dialog, with its player row chosen as a click would.
template <typename Dialog>
IGListBox* choose(Dialog& dialog, int32_t listId, int32_t item)
{
    auto* box = dynamic_cast<IGListBox*>(dialog.dialogRoot->childFromID(listId));
    if (box && item >= 0) {
        box->setSelection(item);
        dialog.onNotify(box, 10);
    }
    return box;
}

bool isFirstPlayer(const std::string& text) { return text == "Aldric"; }

// Every place the run clicks.
struct Places {
    Spot newPlayer, name, playersOk;
    Spot lockPlayer, lockRow, locksOk;
    int lockNotches = 0;
    Spot diplomacyPlayer, otherRow, diplomacyOk;
    Spot inventionPlayer, inventionRow, inventionsOk;
};

class PlayerDialogsWindow : public EditorWindowRun {
protected:
    void SetUp() override
    {
        EditorWindowRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useScreens("player-dialogs-screens");
        copySampleMission();
        local.SetUp();
        localUp = true;
    }
    void TearDown() override
    {
        EditorWindowRun::TearDown();
        if (localUp)
            local.TearDown();
    }

    bool loadInProcess()
    {
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        const bool loaded = loadZK3Map(mission.c_str(), "sav0", header, "");
        local.state = local.editor();
        local.session = currentGameSession();
        return loaded && local.state && local.session;
    }

    // Opens the dialog in process from its menu entry, notes where its first
    // player's row and "ok" lie, lets `more` note the rest, and cancels it.
    template <typename Dialog, typename More>
    void survey(int32_t entryId, int32_t playerListId, Spot& playerRow, Spot& ok, More more)
    {
        Dialog* dialog = playerdialogs::openFromMenu<Dialog>(entryId);
        ASSERT_NE(dialog, nullptr) << entryId;
        const int32_t first = itemWhere(dialog->playerItems, isFirstPlayer);
        playerRow = rowOf(choose(*dialog, playerListId, first), first);
        ok = centreOf(dialog->dialogRoot->childFromID(Dialog::OkId));
        more(*dialog);
        dialog->onNotify(dialog->dialogRoot->childFromID(Dialog::CancelId), 2);
    }

    // Every place the run clicks, from the dialogs opened in process.
    void findPlaces()
    {
        Spot unused;
        survey<EIGPlayer>(202, EIGPlayer::PlayersId, unused, places.playersOk, [&](EIGPlayer& d) {
            places.newPlayer = centreOf(d.dialogRoot->childFromID(EIGPlayer::NewPlayerId));
            places.name = centreOf(d.dialogRoot->childFromID(EIGPlayer::NameId));
        });
        survey<EIGLockDialog>(205, EIGLockDialog::CurrentPlayerId, places.lockPlayer, places.locksOk,
                              [&](EIGLockDialog& d) {
                                  IGListBox* list = choose(d, EIGLockDialog::LockedListId, -1);
                                  if (!list)
                                      return;
                                  // The storehouse row lies below the first screenful: the
                                  // run scrolls to the end, 10 pixels a wheel notch.
                                  list->scrollBy(1 << 20);
                                  places.lockNotches = list->scrollOffset / 10 + 2;
                                  const std::string storehouse = loadTableString(20033);
                                  places.lockRow = rowOf(list, itemWhere(d.lockItems, [&](const std::string& t) {
                                                             return t == storehouse;
                                                         }));
                              });
        survey<EIGDiplomatie>(203, EIGDiplomatie::PlayerListId, places.diplomacyPlayer, places.diplomacyOk,
                              [&](EIGDiplomatie& d) {
                                  places.otherRow =
                                      rowOf(choose(d, EIGDiplomatie::OtherListId, -1),
                                            itemWhere(d.otherItems, [](const std::string& t) {
                                                return t.rfind("Brenna - ", 0) == 0;
                                            }));
                              });
        survey<EIGOptions>(204, EIGOptions::CurrentPlayerId, places.inventionPlayer, places.inventionsOk,
                           [&](EIGOptions& d) {
                               if (d.currentPlayer < 0)
                                   return;
                               const auto& rows = d.inventionLists[size_t(d.currentPlayer)];
                               const auto at = std::find_if(rows.begin(), rows.end(), [](const InventionEntry& row) {
                                   return row.typeId == playerdialogs::Goldsmith;
                               });
                               if (at != rows.end())
                                   places.inventionRow =
                                       rowOf(choose(d, EIGOptions::InventionListId, -1), int32_t(at - rows.begin()));
                           });
        for (const Spot& s : {places.newPlayer, places.name, places.playersOk, places.lockPlayer, places.lockRow,
                              places.locksOk, places.diplomacyPlayer, places.otherRow, places.diplomacyOk,
                              places.inventionPlayer, places.inventionRow, places.inventionsOk})
            ASSERT_TRUE(s.x > 0 && s.y > 0) << "a control or row not found in process";
    }

    // The editor comes up in its window while the same mission is searched in process.
    void startAndFindPlaces()
    {
        std::thread starting([this] { startEditor(); });
        const bool loaded = loadInProcess();
        if (loaded)
            findPlaces();
        starting.join();
        ASSERT_TRUE(loaded);
    }

    // A dialog's caption bar, grey where the map shows otherwise: every one
    // of the four is at least 320 wide from x 100.
    static constexpr int CaptionX = 300, CaptionY = 110;
    static constexpr const char* CaptionGrey = "#525452";

    // An entry of the "Players" menu (0 the first): the title is the second
    // slot of the menu bar, the entries open below it 20 pixels apart
    // (photographed), and the dialog comes up with its caption bar.
    void openEntry(int entry, const std::string& name)
    {
        click(170, 17, 0.5);
        click(195, 54 + 20 * entry, 0.3);
        ASSERT_TRUE(waitForPixel(CaptionX, CaptionY, CaptionGrey)) << name << " did not open";
        shot(name);
    }
    void closeWith(Spot ok, const std::string& name)
    {
        click(ok.x, ok.y, 0.3);
        ASSERT_TRUE(waitForPixel(CaptionX, CaptionY, CaptionGrey, false)) << name << " did not close";
    }
    // Clicks are taken in order: a short settle is only for the picture.
    void clickAt(Spot s, const std::string& name)
    {
        click(s.x, s.y, 0.5);
        shot(name);
    }

    // A message box's button, dark green until hovered; the boxes are centred
    // on the screen (photographed): the single answer of a notice at
    // (628, 449), the "yes" of a question at (428, 412).
    void answerBox(int x, int y, const std::string& name)
    {
        xdo("mousemove 900 720", 0.3);
        ASSERT_TRUE(waitForPixel(x - 16, y - 6, "#205420")) << name << ": no box";
        shot(name);
        click(x, y, 0.5);
    }

    InProcessEditor local;
    bool localUp = false;
    Places places;
};

TEST_F(PlayerDialogsWindow, players_locks_diplomacy_and_inventions_are_saved_by_quick_save)
{
    startAndFindPlaces();
    if (HasFatalFailure())
        return;
    shot("start");

    openEntry(0, "players");
    clickAt(places.newPlayer, "new-player");
    xdo("mousemove " + std::to_string(places.name.x) + " " + std::to_string(places.name.y) +
        " sleep 0.3 click 1 sleep 0.3 key ctrl+a Delete type --delay 40 Ann", 0.2);
    // Return confirms the name: the list shows it.
    xdo("key Return", 0.5);
    shot("named");
    closeWith(places.playersOk, "players");

    openEntry(3, "locks");
    clickAt(places.lockPlayer, "locks-first-player");
    xdo("mousemove " + std::to_string(places.lockRow.x) + " " + std::to_string(places.lockRow.y) +
        " sleep 0.3 click --repeat " + std::to_string(places.lockNotches) + " --delay 50 5",
        0.3);
    clickAt(places.lockRow, "storehouse-locked");
    closeWith(places.locksOk, "locks");

    openEntry(1, "diplomacy");
    clickAt(places.diplomacyPlayer, "diplomacy-first-player");
    clickAt(places.otherRow, "peace");
    closeWith(places.diplomacyOk, "diplomacy");

    openEntry(2, "inventions");
    clickAt(places.inventionPlayer, "inventions-first-player");
    clickAt(places.inventionRow, "goldsmith-invented");
    closeWith(places.inventionsOk, "inventions");

    // Ann has neither palace nor king: two notices, then "save it anyway?".
    const int saved = logCount("SAVING MAP SUCCEEDED");
    xdo("key shift+F4", 0.5);
    answerBox(628, 449, "no-king-notice");
    answerBox(628, 449, "errors-notice");
    answerBox(428, 412, "save-anyway");
    ASSERT_TRUE(waitForLog("SAVING MAP SUCCEEDED", 30, saved + 1)) << log().substr(0, 3000);
    shot("saved");
    stopEditor();

    ASSERT_TRUE(loadInProcess());
    playerdialogs::expectSaved(*local.state, *local.session);
}

// New twice on the sample mission: the log names the tribes the new players 6
// and 7 are made with, Hillmen (300) and Fjordmen (101), the peoples' free
// tribes in table order. Player 7, current after "ok", has rows to place in
// its buildings and units panels.
TEST_F(PlayerDialogsWindow, two_new_players_get_peoples_tribes_and_something_to_place)
{
    useScreens("new-player-screens");
    startAndFindPlaces();
    if (HasFatalFailure())
        return;

    openEntry(0, "players");
    clickAt(places.newPlayer, "first-new-player");
    clickAt(places.newPlayer, "second-new-player");
    closeWith(places.playersOk, "players");
    ASSERT_TRUE(waitForLog("Neuer Spieler 7, ", 20)) << log().substr(0, 3000);
    EXPECT_EQ(logCount("Neuer Spieler 6, Tribe 300, "), 1) << log().substr(0, 3000);
    EXPECT_EQ(logCount("Neuer Spieler 7, Tribe 101, "), 1) << log().substr(0, 3000);

    // The panels open at 100, 100, their lists at the left (photographed): an empty list is all black.
    const std::string PanelRows = "140x80+118+140";
    for (const auto& [tool, name] : {std::pair{502, "buildings"}, std::pair{537, "units"}}) {
        click(tool, 82, 0.6);
        const std::string panel = shot(std::string(name) + "-of-player-7");
        EXPECT_GT(imageColours(panel, PanelRows).size(), 2u) << name << ": no rows to place";
    }
}

} // namespace
