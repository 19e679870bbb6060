// Writing the entries of the current document into an archive, row by row of
// the save table: the header and thumbnail when the caller gives a header,
// then the game's entries.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "functional/fs/ArchiveIdentifier.h"
#include "game/savegame/SaveEntries.h"
#include "zk3archive/Archive.h"

bool GameSession::save(const char* name, Archive* archive, const SavedEditorData* editor, const MapHeader* header)
{
    TraceScope scope("GameSession::save");
    // Without a database there is no document to write.
    if (!name || !archive || !bound())
        return false;
    try {
        const bool mission = editor && editor->mission && editor->missionRecord;
        uint8_t identifier[16];
        archive->setIdentifier(makeArchiveIdentifier(mission ? DOCUMENT_MISSION : DOCUMENT_INFINITE_MAP, identifier));
        SaveContext context { *this, name, archive, editor, header, mission };
        bool complete = true;
        for (const SaveEntry& row : saveEntries()) {
            if (!savesRow(row, context))
                continue;
            if (!writeSaveEntry(row, context))
                complete = false;
        }
        return complete;
    } catch (...) {
        archive->rollback();
        throw;
    }
}
