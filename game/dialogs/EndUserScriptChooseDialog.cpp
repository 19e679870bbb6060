/*
 * Implements the dialog that chooses an end-user script for the active player. The script list is
 * built from the files that exist, and descriptions are read from a text table. Selecting in the
 * list writes straight into the player's record through onNotify, and refresh then redraws the
 * list selection and the description from that record. The dialog cannot be dragged and is always
 * modal.
 */
#include "game/dialogs/EndUserScriptChooseDialog.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/fs/KeyValueRecordReader.h"
#include "functional/fs/MyStreamSource.h"
#include "functional/fs/StringTable.h"
#include "game/core/TextVariables.h"
#include "game/editor/EditorEnvironment.h"
#include "game/main/Configuration.h"
#include "game/state/EditInGameState.h"
#include "game/state/ListSkin.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/SkinColours.h"

#include <cstdio>
#include <memory>

namespace {

// The two-digit format in scriptName covers far more than this; the cap limits how many files are
// probed.
constexpr int32_t MaxScripts = 9;

PlayerData* actualPlayerRecord(GameState* state)
{
    auto* editor = dynamic_cast<EditInGameState*>(state);
    if (!editor)
        return nullptr;
    const int32_t index = editor->actualPlayer;
    // Slot 0 is never returned, because valid indices start at 1 and must be within both the
    // player count and the record array.
    if (index < 1 || index > editor->playerCount || index >= EDITOR_PLAYER_RECORDS)
        return nullptr;
    return &editor->players[size_t(index)];
}

std::string scriptName(bool ai, int32_t number)
{
    char name[16];
    // For example, ai with number 3 gives "euai_03.cs", and a human player with number 3 gives
    // "euhu_03.cs".
    std::snprintf(name, sizeof name, ai ? "euai_%02d.cs" : "euhu_%02d.cs", number);
    return name;
}

bool exists(const std::string& name)
{
    // The file is opened only to test that it exists, and unique_ptr closes it on return.
    std::unique_ptr<FSFile> file(theRootSystem ? theRootSystem->open(name.c_str()) : nullptr);
    return file != nullptr;
}

void addItem(IGListItemStore& store, const std::string& text)
{
    store.addItem(text, -1, 0, ListItemColour, nullptr, -1, nullptr, nullptr);
}

} // namespace

EndUserScriptChooseDialog::EndUserScriptChooseDialog(int32_t id, IGViewBase* parent, Rect rect, std::string caption,
                                                     bool modal, bool titleButtons)
    : EditorDialogBase(id, parent, rect, std::move(caption), modal, titleButtons)
{
    TraceScope scope("EndUserScriptChooseDialog::EndUserScriptChooseDialog");
    // fixedPosition makes setNewPosition ignore drags, so the dialog stays where
    // chooseEndUserScript placed it.
    fixedPosition = true;
    player = actualPlayerRecord(gameState);
    std::string title = loadTableString(41520);
    // %PLAYER% is set to an empty string when there is no player, so the title still expands.
    setTextVariable("%PLAYER%", player ? player->getName() : std::string());
    expandTextVariables(title);
    this->caption = title;
    const int32_t width = this->rect.width;
    BitMapFont* font = loadFont("arn_w");
    auto* list = new (TRACKED("EndUserScriptChooseDialog::EndUserScriptChooseDialog IGListBox"))
        IGListBox(SCRIPT_LIST_ID, this, Rect{width - 100, 50, 90, 125}, 0, true);
    skinListBox(list, &scriptStore);
    list->font = font;
    descriptionEdit = new (TRACKED("EndUserScriptChooseDialog::EndUserScriptChooseDialog IGEdit"))
        IGEdit(SCRIPT_DESCRIPTION_ID, this, Rect{10, 50, 200, 125}, "");
    descriptionEdit->setMultiLine(true);
    descriptionEdit->setWrapMode(3);
    descriptionEdit->setActAsTextBox(true, true);
    descriptionEdit->setFont(font, true);
    // Without a player, the list and description are never filled and the dialog opens empty.
    setModal(true);
    if (player) {
        loadScriptSettings();
        refresh();
    }
}

EndUserScriptChooseDialog::~EndUserScriptChooseDialog()
{
    try {
        // Clearing the list's item store keeps it from pointing at scriptStore, which is destroyed
        // with this object. The try/catch turns any throw into a trace entry so nothing escapes
        // the destructor.
        refreshEditorEnvironment(true);
        if (auto* list = dynamic_cast<IGListBox*>(childFromID(SCRIPT_LIST_ID)))
            list->setItemStore(nullptr);
    } catch (...) {
        addTraceEntry("EndUserScriptChooseDialog::~EndUserScriptChooseDialog");
    }
}

void EndUserScriptChooseDialog::loadScriptSettings()
{
    TraceScope scope("EndUserScriptChooseDialog::loadScriptSettings");
    const bool ai = player->isAI != 0;
    scriptStore.clear();
    // Item 0 is always the no-script entry, so script names start at index 1.
    addItem(scriptStore, loadTableString(41516));
    for (int32_t n = 1; n <= MaxScripts; ++n) {
        const std::string name = scriptName(ai, n);
        // Probing stops at the first gap: if files 01 and 02 exist but 03 does not, a later 04 is
        // never listed.
        if (!exists(name))
            break;
        addItem(scriptStore, name);
    }
    // With no scripts found, the old descriptions are left in place and the file is not read.
    if (scriptStore.getItemCount() == 1)
        return;
    descriptions.clear();
    MyStreamSource source(ai ? "text:scrdesc.txt" : "text:scrdesc2.txt");
    if (!source.hasFile()) {
        logPrintf("couldnt open script description file\n");
        return;
    }
    KeyValueRecordReader reader;
    int32_t expected = 1;
    while (reader.readRecord(source)) {
        // Each record must contain a key equal to the script at position expected. With scripts
        // euai_01 and euai_02, a first record keyed euai_02 is logged as invalid and skipped, and
        // expected stays 1.
        const std::string name =
            expected < scriptStore.getItemCount() ? std::string(scriptStore.getItemText(expected)) : std::string();
        // Once every listed script has a description, name is empty and all remaining records
        // count as invalid.
        const auto found = name.empty() ? reader.record.end() : reader.record.find(name);
        if (found == reader.record.end()) {
            logPrintf("invalid\n");
            continue;
        }
        assignTrimmed(descriptions[name], found->second);
        ++expected;
    }
}

void EndUserScriptChooseDialog::refresh()
{
    TraceScope scope("EndUserScriptChooseDialog::refresh");
    // Both children are found again by ID instead of trusting stored pointers.
    descriptionEdit = dynamic_cast<IGEdit*>(childFromID(SCRIPT_DESCRIPTION_ID));
    auto* list = dynamic_cast<IGListBox*>(childFromID(SCRIPT_LIST_ID));
    if (!player || !descriptionEdit || !list)
        return;
    const std::string chosen = player->getScriptFileName();
    // An empty file name selects the no-script entry and shows the matching table text.
    if (chosen.empty()) {
        descriptionEdit->setText(loadTableString(41557), true);
        list->setSelection(0);
        return;
    }
    // If the record names a script that is not in the list, the selection and description are left
    // as they were.
    for (int32_t i = 1; i < scriptStore.getItemCount(); ++i) {
        if (scriptStore.getItemText(i) != chosen)
            continue;
        const auto found = descriptions.find(chosen);
        descriptionEdit->setTextString(found == descriptions.end() ? std::string() : found->second, true);
        list->setSelection(i);
        return;
    }
}

void EndUserScriptChooseDialog::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EndUserScriptChooseDialog::onNotify");
    // Only code 10 from the script list changes the record.
    if (!sender || sender->id != SCRIPT_LIST_ID || code != 10 || !player)
        return;
    auto* list = dynamic_cast<IGListBox*>(childFromID(SCRIPT_LIST_ID));
    const int32_t index = list ? list->getSelection() : -1;
    if (index == 0) {
        // Choosing the no-script entry also drops any loaded script data and its size.
        player->scriptSize = 0;
        player->scriptData.reset();
        player->scriptChosen = 0;
        player->setScriptFileName("");
    } else if (index > 0 && index < scriptStore.getItemCount()) {
        player->setScriptFileName(scriptStore.getItemText(index));
        player->scriptChosen = 1;
    }
    refresh();
}

void chooseEndUserScript()
{
    if (!currentEnvironment)
        return;
    auto* editor = dynamic_cast<EditInGameState*>(theGame ? theGame->getCurrentState() : nullptr);
    if (!actualPlayerRecord(editor)) {
        logPrintf("no actual player: the end-user script chooser stays closed\n");
        return;
    }
    // The rectangle is offset from the screen centre; on an 800 by 600 configuration it is {250,
    // 200, 350, 200}.
    const Rect rect{int32_t(theConfiguration.width >> 1) - 150, int32_t(theConfiguration.height >> 1) - 100, 350,
                    200};
    new (TRACKED("chooseEndUserScript EndUserScriptChooseDialog"))
        EndUserScriptChooseDialog(SCRIPT_CHOOSER_ID, currentEnvironment, rect, std::string(), true, true);
}
