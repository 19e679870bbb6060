/*
 * Helpers the player dialogs call when they open, while they fill their lists and when they close.
 * None of them keeps state: each works on its arguments, the editor environment and the current
 * edit state.
 */
#include "game/dialogs/PlayerDialogHelpers.h"

#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorEnvironment.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EditInGameState.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGViewEnvironment.h"

#include <algorithm>
#include <cstring>

EditInGameState* playerDialogState(GameState* state)
{
    if (auto* edit = dynamic_cast<EditInGameState*>(state))
        return edit;
    // Falls back to currentEditState when the given state is null or of another kind.
    return currentEditState();
}

IGViewBase* playerDialogParent()
{
    return editorEnvironment ? editorEnvironment->rootView() : currentEnvironment;
}

bool nameBeforeBytes(const std::string& a, const std::string& b)
{
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    // A common prefix puts the shorter name first: "ab" comes before "abc".
    return c < 0 || (c == 0 && a.size() < b.size());
}

std::vector<RecordHandle> partyProperties(GameSession* session, RecordHandle player)
{
    std::vector<RecordHandle> out;
    DataBase* db = session ? session->database : nullptr;
    const RecordHandle party = db ? session->getPlayersParty(player) : 0;
    const uint32_t relation = session ? session->relations.Party2Property : 0;
    for (RecordHandle r : db->children(party, relation))
        out.push_back(r);
    return out;
}

std::string unitPropertiesName(GameSession& session, RecordHandle properties)
{
    const void* data = session.getRecordData(properties);
    std::string name = loadTableString(readField(data, Fields::UnitProperties::NameTextId));
    // The internal name is used when the string-table lookup gives the empty text.
    return name.empty() ? readText(data, Fields::UnitProperties::Name) : name;
}

IGListBox* playerDialogList(IGViewBase* root, int32_t id, const char* dialogFile)
{
    return dynamic_cast<IGListBox*>(dialogControl(root, id, dialogFile));
}

int32_t pickedPlayer(IGListBox* players, size_t playerCount, int32_t current)
{
    const int32_t picked = players ? players->getSelection() : -1;
    // No box, no selection (-1) or a row at or past playerCount all keep current.
    return picked >= 0 && size_t(picked) < playerCount ? picked : current;
}

void closePlayerDialog(IGViewBase* root, std::initializer_list<int32_t> listIds, const char* where) noexcept
{
    try {
        for (int32_t id : listIds)
            if (auto* box = root ? dynamic_cast<IGListBox*>(root->childFromID(id)) : nullptr) {
                // The store and the icon group are both unhooked, so no box points into a store
                // that dies with the dialog.
                box->setItemStore(nullptr);
                box->setIconGroup(nullptr, nullptr);
            }
        refreshEditorEnvironment(true);
    } catch (...) {
        addTraceEntry(where);
    }
}
