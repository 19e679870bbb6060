/*
 * Builds and runs the editor's top menu strip. The constructor reads the title controls from a
 * dialog description under seven temporary slot symbols, then creates one MenuItemList per title,
 * with id (index+1)*100+1, fills it from the Entries table, and adds a close button at the right
 * end. Notifications from titles and entries arrive in onNotify, which opens, switches or closes
 * the drop-down lists and hands the sender's id to runCommand, whose switch starts the matching
 * dialog or editor action. refreshMe enables titles and entries by document kind and player count,
 * and stretches the bar to the width of editorScreenRect; the constructor calls it last.
 */
#include "game/editor/EditorMenuBar.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/Version.h"
#include "functional/fs/StringTable.h"
#include "game/core/CommandMap.h"
#include "game/dialogs/BriefingTextDialog.h"
#include "game/dialogs/CmpDlgGoalEdit.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/EIGDiplomatie.h"
#include "game/dialogs/EIGLockDialog.h"
#include "game/dialogs/EIGMap.h"
#include "game/dialogs/EIGOptions.h"
#include "game/dialogs/EIGPlayer.h"
#include "game/dialogs/EditorOptions.h"
#include "game/dialogs/EndUserScriptChooseDialog.h"
#include "game/dialogs/GoalViewDialog.h"
#include "game/dialogs/MapInfoViewDialog.h"
#include "game/dialogs/MapTypeChooseDialog.h"
#include "game/dialogs/MenuItemList.h"
#include "game/dialogs/NewMapDialog.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMessageBox.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/EditorToolBar.h"
#include "game/mapview/IGMapView.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/ImageCache.h"
#include "game/ui/PaintFunctions.h"
#include "game/ui/SkinColours.h"

#include <cstdio>

Rect mapDialogRect{100, 100, 300, 400};

namespace {

constexpr const char* DialogFile = "eigsubmenu.dlg";
// Sizes TitleTexts, the slot symbols and the list loop; title i gets list (i+1)*100+1, so index 0
// gets 101 and index 6 gets 701.
constexpr uint32_t TitleCount = 7;
constexpr uint16_t TitleBackground = 0xF333;

// String table ids of the title captions, in slot order: TitleTexts[i] labels the control
// registered as slot i+1.
constexpr unsigned TitleTexts[TitleCount] = {11501, 11200, 41100, 39701, 11502, 60138, 37500};

// One drop-down entry: the list it goes into, the id its notification carries into runCommand, and
// its string table text.
struct Entry {
    int32_t list;
    int32_t id;
    unsigned text;
};
// Rows keep their order inside a list, because the constructor adds them as it meets them; an
// entry's id need not share its list's hundred, as 304 in list 501 shows.
constexpr Entry Entries[] = {
    {101, 102, 47014}, {101, 103, 41106}, {101, 111, 41639}, {101, 104, 41107}, {101, 105, 41122},
    {101, 110, 41109}, {201, 202, 11200}, {201, 203, 41105}, {201, 204, 41164}, {201, 205, 41119},
    {301, 302, 41636}, {301, 303, 11257}, {301, 305, 41137}, {401, 402, 47026}, {401, 403, 41655},
    {401, 408, 41556}, {401, 409, 41521}, {501, 504, 11503}, {501, 505, 11504}, {501, 304, 41671},
    {601, 602, 39601}, {701, 702, 37500}, {701, 703, 41510},
};

} // namespace

std::string editorVersionLine()
{
    // The high 16 bits give the major number and the low 16 the minor, printed with two digits:
    // 0x00020005 gives 2 and 5, shown as "2.05".
    const int32_t major = int32_t(productVersion) >> 16;
    const int32_t minor = int32_t(productVersion & 0xFFFF);
    // snprintf cuts the text at 96 bytes instead of writing past the buffer.
    char line[96];
    if (productVersionLow == 0)
        std::snprintf(line, sizeof line, "Version: %d.%02d\r\n", major, minor);
    else
        std::snprintf(line, sizeof line, "Version: %d.%02d beta (Build #%d)\r\n", major, minor, int32_t(buildNumber));
    return line;
}

// Loads nothing: dialog, closeButton and menus stay empty, so title() and menu() return null,
// onNotify never sees a title and onPaint draws only the background.
EditorMenuBar::EditorMenuBar(int32_t id, IGViewBase* parent, const Rect& rect)
    : IGCaptionView(id, parent, rect, ""), normalRect(rect)
{
}

// The parent is the environment's root view, or none when no environment is given.
EditorMenuBar::EditorMenuBar(const Rect& r, EditorEnvironment* environment)
    : IGCaptionView(Id, environment ? environment->rootView() : nullptr, r, ""), normalRect(r)
{
    TraceScope scope("EditorMenuBar::EditorMenuBar");
    frame = environment;
    // state, session and database are read once here; a null state leaves the other two null, and
    // the document helpers then receive a null state.
    state = currentEditorState();
    session = state ? state->getSession() : nullptr;
    database = session ? session->database : nullptr;
    // The dialog file names its title controls slot1 to slot7, which become ids 0 to 6. title()
    // looks up those ids, and onNotify takes them for titles; the table is cleared once the file
    // is read.
    static const char* const symbols[TitleCount] = {"slot1", "slot2", "slot3", "slot4", "slot5", "slot6", "slot7"};
    for (uint32_t i = 0; i < TitleCount; ++i)
        registerDialogSymbol(symbols[i], int32_t(i));
    slotCount = TitleCount;
    dialog = loadDialog(DialogFile, this, &normalRect);
    clearDialogSymbols();
    // Thirty pixels from the right edge; refreshMe keeps that offset when the width changes. Its
    // id, CloseButtonId, leads runCommand into the quit question.
    closeButton = new IGCoolButton(CloseButtonId, this, Rect{normalRect.width - 30, 7, 31, 32}, "");
    closeButton->setHint(loadTableString(41109));
    closeButton->standardPicture = loadImage("buttexit_norm.tga");
    closeButton->pressedPicture = loadImage("buttexit_down.tga");
    closeButton->overlayPicture = loadImage("glowverysmall.tga");
    // A title control that is not a caption view keeps the caption from the file.
    for (uint32_t i = 0; i < TitleCount; ++i)
        if (auto* control = dynamic_cast<IGCaptionView*>(title(int32_t(i))))
            control->caption = loadTableString(TitleTexts[i]);
    // Lists are made in title order, so menus[i] belongs to title i; onNotify indexes menus with a
    // title's id on that basis.
    for (uint32_t i = 0; i < TitleCount; ++i) {
        const int32_t listId = int32_t(i + 1) * 100 + 1;
        auto* list = new MenuItemList(listId, this);
        menus.push_back(list);
        for (const Entry& e : Entries)
            if (e.list == listId)
                list->addMenuItem(e.id, loadTableString(e.text), Point<int>{0, 0}, nullptr);
        // The marks of entries 504 and 505 start on; toggleBar sets them from the bars' visibility
        // after each switch.
        if (listId == 501) {
            list->setItemIconState(504, true);
            list->setItemIconState(505, true);
        }
        // Lists stand 110 pixels apart from x 10, 25 pixels down: the third list, index 2, starts
        // at x 230.
        list->rect = Rect{10 + 110 * int32_t(i), 25, list->rect.width, list->rect.height};
        list->onPosition();
    }
    refreshMe();
}

EditorMenuBar::~EditorMenuBar()
{
    // An exception while deleting is only traced, so none leaves the destructor.
    try {
        for (MenuItemList* list : menus)
            delete list;
        menus.clear();
        delete closeButton;
        closeButton = nullptr;
    } catch (...) {
        addTraceEntry("EditorMenuBar::~EditorMenuBar");
    }
}

MenuItemList* EditorMenuBar::openMenu() const
{
    // Walks the child views rather than menus, so the bare bar finds an open list as well.
    for (IGViewBase* child = firstChild; child; child = child->next)
        if (auto* list = dynamic_cast<MenuItemList*>(child); list && list->open)
            return list;
    return nullptr;
}

MenuItemList* EditorMenuBar::menu(int32_t listId) const
{
    for (MenuItemList* list : menus)
        if (list->id == listId)
            return list;
    return nullptr;
}

IGViewBase* EditorMenuBar::title(int32_t index) const
{
    return dialog ? dialog->childFromID(index) : nullptr;
}

void EditorMenuBar::closeToolBarList()
{
    if (frame && frame->toolBar)
        frame->toolBar->closeDropDown();
}

void EditorMenuBar::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EditorMenuBar::onNotify");
    if (!sender || (code != 2 && code != 4))
        return;
    // Title ids are 0 to 6, below menus.size(), and index their own list directly; entry ids from
    // 102 up and CloseButtonId fall outside, and on the bare bar menus is empty, so no sender
    // counts as a title.
    const bool isTitle = uint32_t(sender->id) < menus.size();
    MenuItemList* own = isTitle ? menus[size_t(sender->id)] : nullptr;
    // Code 4 only carries an already open menu over to the sender's title: when no list is open,
    // nothing opens.
    if (code == 4) {
        if (!isTitle)
            return;
        bool anyOpen = false;
        for (MenuItemList* list : menus)
            if (list->open) {
                anyOpen = true;
                list->setOpen(false);
            }
        if (anyOpen) {
            own->setOpen(true);
            closeToolBarList();
        }
        return;
    }
    // Code 2 on a title toggles its list and closes the others; on an entry own is null, so every
    // list closes before the entry's id runs. A title id reaches runCommand too, where it falls to
    // default.
    closeToolBarList();
    const bool wasOpen = own && own->open;
    for (MenuItemList* list : menus)
        if (list->open)
            list->setOpen(false);
    if (own && !wasOpen)
        own->setOpen(true);
    runCommand(sender->id);
}

void EditorMenuBar::toggleBar(IGViewBase* bar, int32_t entryId)
{
    if (!bar)
        return;
    // The mark in list 501 follows the bar's new visibility, so menu and screen stay in step.
    bar->setVisible(!bar->visible);
    if (MenuItemList* list = menu(501))
        list->setItemIconState(entryId, bar->visible);
}

// Ids come from the entries and the close button; any other id, a title's included, does nothing.
void EditorMenuBar::runCommand(int32_t id)
{
    switch (id) {
    case 102:
        // Asked before the dialog: it is modal, and Create asks its own question.
        if (mayReplaceEditorDocument(state))
            openNewMapDialog();
        break;
    case 302:
        openMapTypeChooseDialog();
        break;
    case 304:
        openMapInfoViewDialog();
        break;
    case 408:
        openGoalViewDialog();
        break;
    case 409:
        chooseEndUserScript();
        break;
    case 104:
        editorQuickSave(state);
        break;
    case 103:
    case 111: {
        // Asked before the switch of kind, which already changes the document.
        if (!mayReplaceEditorDocument(state))
            break;
        // The options dialog opens for the kind asked, also after a declined switch.
        const int32_t kind = id == 103 ? DOCUMENT_INFINITE_MAP : DOCUMENT_MISSION;
        switchEditorMode(kind);
        openEditorOptions(currentEnvironment, OptionsDialogRect, 1, kind);
        break;
    }
    case 105:
    case 602:
        // 105 opens options page 2 and 602 page 0, both for the current document's kind, or the
        // infinite map kind when there is no state.
        openEditorOptions(currentEnvironment, OptionsDialogRect, id == 105 ? 2 : 0,
                          state ? state->documentKind : DOCUMENT_INFINITE_MAP);
        break;
    case 303:
        openMapGenerator();
        break;
    case 110:
    case CloseButtonId:
        // Quitting deletes this bar: nothing may touch it afterwards.
        if (askEditorQuit() == 1)
            editorQuit(state);
        break;
    case 202:
        openPlayersDialog();
        break;
    case 203:
        openDiplomacyDialog();
        break;
    case 204:
        openInventionsDialog();
        break;
    case 205:
        openLockDialog();
        break;
    case 305:
        // The notice appears only when the command answers exactly "1".
        if (executeCommand("is-savegame-valid()") == "1")
            showEditorNotice(loadTableString(41139), loadTableString(41634));
        break;
    case 504:
        toggleBar(frame ? frame->statusBar : nullptr, 504);
        break;
    case 505:
        toggleBar(frame ? frame->toolBar : nullptr, 505);
        break;
    case 403:
        openBriefingTextDialog();
        break;
    case 402:
        openGoalEditDialog();
        break;
    case 702:
        showEditorMessageBox();
        break;
    case 703:
        showVersionBox(editorVersionLine());
        break;
    default:
        break;
    }
}

void EditorMenuBar::onPaint()
{
    TraceScope scope("EditorMenuBar::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    // The whole strip first, then each title's absolute rectangle in TitleBackground; slotCount is
    // 0 on the bare bar, so no title is filled there.
    fillRect(pc, normalRect, PanelBackground);
    for (uint32_t i = 0; i < slotCount; ++i)
        if (IGViewBase* control = title(int32_t(i))) {
            Rect r;
            control->getAbsolutePosition(r);
            fillRect(pc, r, TitleBackground);
        }
}

bool EditorMenuBar::onPress(const Point<int>& p, int32_t)
{
    TraceScope scope("EditorMenuBar::onPress");
    closeToolBarList();
    // A press closes the tool bar's list and the open menu unless it falls inside that menu;
    // returning true keeps the press from going further.
    if (MenuItemList* list = openMenu(); list && !rectContains(list->rect, p))
        list->setOpen(false);
    return true;
}

bool EditorMenuBar::onMove(const Point<int>& p)
{
    TraceScope scope("EditorMenuBar::onMove");
    IGMapView* view = frame ? frame->mapView() : nullptr;
    if (!view)
        return true;
    // Only the top four pixels pass the move on, shifted to screen coordinates; below them the
    // view's scroll velocity is set to zero.
    if (p.y < 4) {
        Rect absolute;
        getAbsolutePosition(absolute);
        view->onMove({p.x + absolute.x, p.y + absolute.y});
    } else {
        const int32_t still[2] = {0, 0};
        view->setScrollVelocity(still);
    }
    return true;
}

void EditorMenuBar::refreshMe()
{
    TraceScope scope("EditorMenuBar::refreshMe");
    // Entry 402 needs at least one player in either document kind.
    const bool hasPlayers = editorPlayerCount(state) > 0;
    MenuItemList* players = menu(201);
    MenuItemList* mission = menu(401);
    if (mission)
        mission->setItemState(402, hasPlayers);
    const int32_t kind = editorDocumentKind(state);
    // Map documents gray out title 3, which heads list 401, and player entries 203 to 205 and 409;
    // mission documents enable them by player count and 408 by goals. Any other kind leaves them
    // as they were.
    if (kind == MapDocument) {
        if (IGViewBase* t = title(3))
            t->setActive(false);
        if (players)
            for (int32_t entry : {203, 204, 205})
                players->setItemState(entry, false);
        if (mission)
            mission->setItemState(409, false);
    } else if (kind == MissionDocument) {
        if (IGViewBase* t = title(3))
            t->setActive(true);
        if (players)
            for (int32_t entry : {203, 204, 205})
                players->setItemState(entry, hasPlayers);
        if (mission) {
            mission->setItemState(408, editorConditionHasGoals(state));
            mission->setItemState(409, hasPlayers);
        }
    }
    // The bar is 40 high across editorScreenRect; normalRect's width follows, so onPaint's fill
    // and the close button's place match the new width.
    const int32_t w = editorScreenRect.width;
    rect = Rect{0, 0, w, 40};
    onPosition();
    normalRect.width = w;
    if (closeButton) {
        closeButton->rect = Rect{w - 30, 7, 31, 32};
        closeButton->onPosition();
    }
}
