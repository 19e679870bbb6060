/*
 * Writes the editor's current map or mission into one section of an existing archive, and reads
 * one back into the game session. saveZK3Map builds a header, opens the archive for update, writes
 * the session's entries and any carried entries, then commits or rolls back as one step.
 * loadZK3Map checks the save's entries and terrain before shutting anything down, loads the
 * session, and then records the entries the editor will not write. The file-scope carried set ties
 * the two together: a load fills it, and each later save of the same path and section writes it
 * out again. Failures are logged and shown in a modal message box.
 */
#include "game/state/MapFiles.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "functional/fs/StringTable.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/core/CommandMap.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/UndoStack.h"
#include "game/main/Screenshot.h"
#include "game/map/MapStore.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/savegame/SaveEntries.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/ui/IGImageResource.h"
#include "zk3archive/Archive.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t SaveFailedText = 47030;
constexpr uint16_t LoadFailedText = 47054;
constexpr uint16_t CaptionText = 47055;

void showFailure(EditInGameState* editor, uint16_t text)
{
    // Copied one at a time: the table reader hands back one shared buffer.
    const std::string message = loadTableString(text);
    const std::string caption = loadTableString(CaptionText);
    // Without an editor the box opens with no parent view.
    displayModalMessageBox(editor ? editor->getRootView() : nullptr, message, caption, 0, 0);
}

// Entries of the loaded document that the editor reads or ignores but never
// writes ('addg', and whatever a newer tool put there): carried unchanged into
// every save of that document, so that saving loses nothing the file held.
// The mission's briefing image, which another program stores under a name of
// its own that the mission block names, goes with them.
struct CarriedEntry {
    uint32_t tag;
    std::string name; // empty: the save's section
    std::vector<uint8_t> bytes;
};
struct CarriedEntries {
    std::string path;
    std::string section;
    std::vector<CarriedEntry> entries;
};
// There is one set for the whole program. Each successful load replaces it, and
// writeCarriedEntries uses it only while the editor's path and save slot still equal path and
// section here.
CarriedEntries carried;

// Reads the named entry into bytes, and is false when the entry cannot be opened or fewer bytes
// arrive than its size. An empty entry counts as read without a read call. Once the entry is open,
// it is released on every path.
bool readWholeEntry(Archive* archive, uint32_t tag, const char* section, std::vector<uint8_t>& bytes)
{
    ArchiveEntry* entry = nullptr;
    if (!archive->openEntry(tag, section, &entry) || !entry)
        return false;
    // The library holds an opened entry whole in memory: its size is known.
    entry->seek(0, 2);
    // The position after the first seek is taken as the size, and the second seek returns to the
    // start before reading.
    bytes.resize(entry->tell());
    entry->seek(0, 0);
    uint32_t got = 0;
    const bool read = bytes.empty() || (entry->read(uint32_t(bytes.size()), bytes.data(), &got) && got == bytes.size());
    entry->release();
    return read;
}

constexpr uint32_t BriefingImageTag = makeArchiveTag('i', 'm', 'a', 'g');

// The name of the briefing image entry a loaded mission names, or "".
std::string briefingImageName(const EditInGameState& editor)
{
    if (editor.documentKind != DOCUMENT_MISSION)
        return {};
    return editor.mission.briefingImage();
}

// Runs after a successful load. The set is reset first, so even when no iterator can be made, the
// previous document's entries are not carried into this one. The only entries kept are those whose
// name equals the section and whose tag is not one the save writes itself. After that, the
// briefing image, when one is named, is read from its own entry name.
void keepUnwrittenEntries(Archive* archive, const std::string& path, const std::string& section, const std::string& image)
{
    carried = CarriedEntries{path, section, {}};
    ArchiveIterator* iterator = nullptr;
    if (!archive->createIterator(&iterator) || !iterator)
        return;
    for (; !iterator->atEnd(); iterator->next()) {
        uint32_t tag = 0;
        char name[32] = {};
        if (!iterator->getTag(&tag) || !iterator->getName(name) || isSaveEntryTag(tag))
            continue;
        // Forces a terminator in case the name filled all 32 bytes, so the comparison below stays
        // inside the buffer.
        name[sizeof name - 1] = 0;
        if (section != name)
            continue;
        std::vector<uint8_t> bytes;
        if (readWholeEntry(archive, tag, name, bytes))
            carried.entries.push_back({tag, {}, std::move(bytes)});
        else
            logPrintf("loadZK3Map - entry %08x of %s could not be read and is not carried into saves\n", tag, name);
    }
    iterator->release();
    std::vector<uint8_t> bytes;
    if (!image.empty() && readWholeEntry(archive, BriefingImageTag, image.c_str(), bytes))
        carried.entries.push_back({BriefingImageTag, image, std::move(bytes)});
}

// Only opens and releases the entry. It is true when an entry exists under that tag and name.
bool holdsEntry(Archive* archive, uint32_t tag, const std::string& name)
{
    ArchiveEntry* entry = nullptr;
    if (!archive->openEntry(tag, name.c_str(), &entry) || !entry)
        return false;
    entry->release();
    return true;
}

// The carried entries of the editor's current document, written under the save's section.
bool writeCarriedEntries(Archive* archive, const EditInGameState& editor, const std::string& section)
{
    // Having nothing carried, or a set carried for another file or slot, is not an error: the save
    // goes on with nothing extra.
    if (carried.path.empty() || carried.path != editor.filePath || carried.section != editor.saveSlot)
        return true;
    for (const auto& [tag, name, bytes] : carried.entries) {
        // An image the file already holds may be newer than the one carried.
        if (!name.empty() && holdsEntry(archive, tag, name))
            continue;
        ArchiveEntryWriter* writer = nullptr;
        // An entry without a name of its own is written under the section being saved, so a save
        // into another slot takes it along. Any create or write failure returns false, which makes
        // saveZK3Map roll back.
        if (!archive->createEntry(tag, name.empty() ? section.c_str() : name.c_str(), &writer) || !writer)
            return false;
        uint32_t written = 0;
        const bool ok = bytes.empty() || (writer->write(uint32_t(bytes.size()), bytes.data(), &written)
                                          && written == bytes.size());
        writer->release();
        if (!ok)
            return false;
    }
    return true;
}

// Releases what was obtained from the archive library, in the order it wants.
struct ArchiveHandles {
    ArchiveSystem* system = nullptr;
    Archive* archive = nullptr;
    ~ArchiveHandles()
    {
        if (archive)
            archive->release();
        if (system)
            system->release();
    }
};

// The 'terr' of the save, checked whole without touching any map; the load
// that follows takes what the check read.
bool hasReadableTerrain(Archive* archive, const char* section, MapStore& map)
{
    ArchiveEntry* entry = nullptr;
    if (!openSaveEntry(archive, GameEntryTags::Terr, section, &entry))
        return false;
    const bool ok = map.checkTerrainForLoad(entry);
    entry->release();
    return ok;
}

// The name the save's header carries, or "" when it has none to read.
std::string storedMapName(Archive* archive, const char* section)
{
    ArchiveEntry* entry = nullptr;
    if (!openSaveEntry(archive, GameEntryTags::Head, section, &entry))
        return {};
    EntryReader in(entry);
    MapHeader header;
    const bool read = readMapHeader(in, header);
    entry->release();
    return read ? header.mapName : std::string();
}

} // namespace

// The header is reset first, so with no player the player name, party and tribe keep their
// defaults. Names are cut to one less than their field size, leaving room for a terminator. Party
// and tribe values are the first 16 bits of their records' data. The tribe is the player's first
// child under relations.player2tribe.
void makeMapHeader(MapHeader& header, const std::string& mapName, RecordHandle player, const GameSession& session)
{
    TraceScope scope("::makeMapHeader");
    header = MapHeader {};
    header.mapName = mapName.substr(0, MapHeader::MapNameSize - 1);
    if (player) {
        header.playerName = readText(session.getRecordData(player), Fields::Players::Name)
                                .substr(0, MapHeader::PlayerNameSize - 1);
        if (const RecordHandle party = session.getPlayersParty(player))
            header.partyValue = *static_cast<const uint16_t*>(session.getRecordData(party));
        if (const RecordHandle tribe = session.database->firstChild(player, session.relations.player2tribe))
            header.tribeValue = *static_cast<const uint16_t*>(session.getRecordData(tribe));
    }
    header.version = MapHeader::CurrentVersion;
    header.saveTime = uint32_t(std::time(nullptr));
}

void makeScreenShot()
{
    TraceScope scope("::makeScreenShot");
    // Cleared first, so every early return leaves an all-zero thumbnail.
    std::memset(thumbnailBuffer, 0, sizeof thumbnailBuffer);
    EditInGameState* editor = currentEditState();
    GameSession* session = editor ? editor->getSession() : nullptr;
    IGPlayEnvironment* root = editor ? editor->getRootView() : nullptr;
    if (!session || !root)
        return;
    // The temporary view paints with the editor's map and graphics managers and session, and
    // unique_ptr destroys it when the function returns.
    std::unique_ptr<IGMapView> view(new (TRACKED("::makeScreenShot IGMapView"))
                                        IGMapView(100, root, Rect{0, 0, thumbnailWidth, thumbnailHeight}, nullptr));
    InGamePainter* painter = view->getPainter();
    painter->mapMgr = editor->getMapMgr();
    painter->gfxMgr = editor->getGfxMgr();
    painter->setSession(session);
    // Takes the main view's camera so the thumbnail shows where the user is looking, but always at
    // zoom 1 whatever the main view uses.
    if (IGMapView* main = editor->getMapView())
        view->setScrollPosition(main->getPainter()->camera);
    view->setZoom(1.0f);
    root->postRepaint();
    InGamePainterEnvironment* device = root->getPaintDevice();
    makeSaveGameScreenShot(device ? device->driver : nullptr, 0, 0, thumbnailWidth, thumbnailHeight,
                           thumbnailBuffer);
}

// Returns without change when any pointer is null or the image holds fewer pixels than the
// thumbnail. Only the first thumbnailWidth * thumbnailHeight pixels are overwritten, in the
// source's order.
void convertScreenShot(const uint32_t* pixels, IGOwnerImageResource* image)
{
    if (!pixels || !image || !image->pixels || image->width * image->height < thumbnailWidth * thumbnailHeight)
        return;
    for (int i = 0; i < thumbnailWidth * thumbnailHeight; ++i)
        image->pixels[i] = thumbnailPixelToArgb4444(pixels[i]);
    if (thePainterEnvironment)
        image->invalidate(thePainterEnvironment);
    image->pixelsChanged();
}

// The editor's document data lives only for this call. When it holds a mission, the script bytes
// gathered for it are released afterwards whether or not the save worked.
bool saveSessionDocument(const char* section, Archive* archive, const MapHeader* header)
{
    EditInGameState* editor = currentEditState();
    GameSession* session = editor ? editor->getSession() : nullptr;
    if (!session)
        return false;
    const SavedEditorData data = editor->savedDocument();
    const bool saved = session->save(section, archive, &data, header);
    if (data.mission)
        editor->releaseScriptBytes();
    return saved;
}

// If session->load fails, the editor is left untouched here; loadZK3Map has already shut the game
// down and starts a new one.
bool loadSessionDocument(const char* section, Archive* archive, const MapHeader* header)
{
    EditInGameState* editor = currentEditState();
    GameSession* session = editor ? editor->getSession() : nullptr;
    if (!session)
        return false;
    LoadingScope loading;
    LoadedEditorData loaded;
    if (!session->load(section, archive, header, loaded))
        return false;
    editor->applyLoadedDocument(loaded);
    executeCommand("set-fow (0)");
    editor->setActualPlayer(1);
    // Cleared after the loaded document is in place, so no undo action reaches back into the map
    // it replaced.
    trashAllUndoActions();
    executeCommand("check-map()");
    executeCommand("validate-map()");
    session->countIsleResources();
    refreshEditorEnvironment(true);
    // actualPlayer was just set to 1, so this shows that player's start, and only when the
    // document has any players.
    if (editor->playerCount > 0)
        editor->scrollToStartPos(editor->actualPlayer);
    return true;
}

// The header is built before the archive opens, so it carries the time of this save. A missing
// archive system is only logged, while an archive that will not open for update is also shown to
// the user.
bool saveZK3Map(const std::string& path, const std::string& mapName, const std::string& section, RecordHandle player)
{
    TraceScope scope("saveZK3Map");
    logPrintf("\n****SAVING MAP %s (%s) , named %s\n", path.c_str(), section.c_str(), mapName.c_str());
    EditInGameState* editor = currentEditState();
    GameSession* session = editor ? editor->getSession() : nullptr;
    if (!session)
        return false;
    MapHeader header;
    makeMapHeader(header, mapName, player, *session);
    ArchiveHandles handles;
    if (!getArchiveSystem(&handles.system) || !handles.system) {
        logPrintf("couldnt get archive system\n");
        return false;
    }
    if (!handles.system->openArchiveForUpdate(path.c_str(), &handles.archive) || !handles.archive) {
        showFailure(editor, SaveFailedText);
        return false;
    }
    Archive* archive = handles.archive;
    bool saved = false;
    // An exception from any step rolls the archive back and is passed on; the handles still
    // release the archive on the way out.
    try {
        // Nothing is committed unless every part of the document is in.
        saved = saveSessionDocument(section.c_str(), archive, &header) && writeCarriedEntries(archive, *editor, section)
            && archive->commit();
    } catch (...) {
        archive->rollback();
        throw;
    }
    if (!saved) {
        archive->rollback();
        logPrintf("\n****SAVING MAP FAILED: %s was left unchanged\n", path.c_str());
        showFailure(editor, SaveFailedText);
        return false;
    }
    // Compared before setDocument changes the editor's path and slot. When the carried set belongs
    // to the document just saved, it moves with it to the new path and section, so the next save
    // carries it again.
    if (carried.path == editor->filePath && carried.section == editor->saveSlot) {
        carried.path = path;
        carried.section = section;
    }
    editor->setDocument(path, mapName, section);
    editor->markDocumentStored();
    logPrintf("\n****SAVING MAP SUCCEEDED\n");
    return true;
}

// mapName is taken by value so that an empty name can be replaced with the one stored in the save.
// A failure before the shutdown leaves the current map as it was. A failure after it starts a new
// empty game with no document path, so no half-loaded map stays in the editor.
bool loadZK3Map(const char* path, const char* section, const MapHeader& header, std::string mapName)
{
    TraceScope scope("loadZK3Map");
    logPrintf("\n****LOADING MAP %s (%s) , named %s\n", path ? path : "", section ? section : "", mapName.c_str());
    EditInGameState* editor = currentEditState();
    GameSession* session = editor ? editor->getSession() : nullptr;
    if (!session || !path || !section)
        return false;
    ArchiveHandles handles;
    if (!getArchiveSystem(&handles.system) || !handles.system) {
        logPrintf("couldnt get archive system\n");
        return false;
    }
    if (!handles.system->openArchive(path, &handles.archive) || !handles.archive) {
        logPrintf("loadZK3Map - couldn't open the file\n");
        showFailure(editor, LoadFailedText);
        return false;
    }
    // Checked before anything is shut down, so a bad file costs nothing.
    if (!saveEntriesSound(handles.archive, section) || !hasReadableTerrain(handles.archive, section, session->mapStore)) {
        logPrintf("loadZK3Map - %s holds no readable map in %s\n", path, section);
        showFailure(editor, LoadFailedText);
        return false;
    }
    // A file opened without a name (the command line's) keeps its own, so
    // a quick save can write it back without asking for one.
    if (mapName.empty())
        mapName = storedMapName(handles.archive, section);
    // Whatever still works on a unit is done before the load drops them all at once.
    trashAllUndoActions();
    editor->closeUnitDialog();
    closeEditorDialogs();
    session->shutdownGameForLoad();
    if (!loadSessionDocument(section, handles.archive, &header)) {
        logPrintf("\n****LOADING MAP FAILED: a new map was started\n");
        session->shutdownGame();
        session->initNewGame();
        editor->beginEditor();
        editor->setDocument("", "", "");
        showFailure(editor, LoadFailedText);
        return false;
    }
    // Runs after the load because the briefing image name comes from the mission the load just
    // applied. A failed load leaves carried untouched, and its path then no longer matches the
    // emptied document.
    keepUnwrittenEntries(handles.archive, path, section, briefingImageName(*editor));
    editor->setDocument(path, mapName, section);
    editor->markDocumentStored();
    logPrintf("\n****LOADING MAP SUCCEEDED\n");
    return true;
}
