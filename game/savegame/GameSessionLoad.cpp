// Turning the entries of an open map or mission archive back into a live
// session: a new game on the loaded terrain, then every player and object
// re-created through the operations editing uses. What the editor keeps of
// the document goes back to the caller as plain data.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "game/savegame/MapHeader.h"
#include "game/savegame/SaveEntries.h"

bool GameSession::load(const char* name, Archive* archive, const MapHeader* header, LoadedEditorData& editor)
{
    LoadingScope loading;
    if (!name || !archive)
        return false;
    TraceScope scope("GameSession::load");
    // A damaged entry found halfway would leave half a game.
    if (!saveEntriesSound(archive, name))
        return false;
    LoadContext context { *this, name, archive, header ? header->version : MapHeader::CurrentVersion, editor };
    const std::vector<const SaveEntry*> rows = loadOrder();
    // The terrain first: a missing or refused one gives no game at all.
    if (!readSaveEntry(*rows.front(), context))
        return false;
    analyzeTerrain(false);
    // Every player's objects are numbered afresh, so a loaded game saved
    // again names its units as the file did.
    for (uint8_t player = 2; player < MapStore::PlayerCount; ++player)
        mapStore.killPlayer(player);
    if (!initNewGame())
        return false;

    TraceScope editorMap("editor-map");
    // An entry that stopped reading since the check leaves the document short: not a load.
    bool whole = true;
    for (size_t i = 1; i < rows.size(); ++i)
        whole = readSaveEntry(*rows[i], context) && whole;
    setGameSpeed(0.0);
    if (gameClock)
        gameClock->setTime(500.0);
    return whole;
}
