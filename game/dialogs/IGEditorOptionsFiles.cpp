// The options dialog's work on files and on the display: the save an archive
// holds, saving into it, loading it, and the screen modes of a device.
#include "game/dialogs/IGEditorOptions.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/LittleEndian.h"
#include "functional/fs/StringTable.h"
#include "game/core/FatalMessages.h"
#include "game/dialogs/IGThumbnailView.h"
#include "game/editor/EditorEnvironment.h"
#include "game/main/Configuration.h"
#include "game/main/DisplayDevice.h"
#include "game/main/DisplayDeviceTable.h"
#include "game/savegame/GameEntries.h"
#include "game/savegame/SaveEntries.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/state/MapFiles.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "zk3archive/Archive.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The text colour of every row that loadVideoModes adds to the mode list.
constexpr uint16_t ModeRowColour = 0x9EEE;

// A string-table entry by id, or an empty string when the table gives none, so callers can pass
// the result on without a null check.
std::string text(uint32_t id)
{
    const char* t = loadTableString(id);
    return t ? t : "";
}

// Everything taken from the archive library, given back in the order it wants.
struct Opened {
    ArchiveSystem* system = nullptr;
    Archive* archive = nullptr;
    ArchiveIterator* iterator = nullptr;
    // Releases in reverse order of acquisition: iterator, then archive, then system. A member left
    // null, or nulled by saveGame after its own release, is skipped, so nothing is released twice.
    ~Opened()
    {
        if (iterator)
            iterator->release();
        if (archive)
            archive->release();
        if (system)
            system->release();
    }
};

// True for an archive file that opens and holds no entry at all.
bool isEmptyArchive(const std::string& path)
{
    // ReadArchive releases the archive on return, but the iterator has no guard and is released by
    // hand below.
    const ReadArchive archive = openArchiveForReading(path);
    ArchiveIterator* iterator = nullptr;
    // A path that does not open, or whose iterator cannot be made, counts as not empty, so
    // CreatedArchive's destructor leaves that file alone; a failing count below gives false for
    // the same reason.
    if (!archive || !archive->createIterator(&iterator) || !iterator)
        return false;
    uint32_t count = 0;
    const bool empty = iterator->getCount(&count) && count == 0;
    iterator->release();
    return empty;
}

// The archive file a save created to have somewhere to write: removed again
// unless the save reached it, so that a failed or declined save under a new
// name leaves nothing behind. Only a plain file still holding no entry goes;
// whatever else now stands at the path is someone's and stays.
class CreatedArchive {
public:
    CreatedArchive() = default;
    CreatedArchive(const CreatedArchive&) = delete;
    CreatedArchive& operator=(const CreatedArchive&) = delete;
    // In saveGame this is destroyed after the Opened declared below it, so the file is examined
    // only once every archive handle is released.
    ~CreatedArchive()
    {
        std::error_code error;
        // symlink_status does not follow links, so a link at the path is never removed. The
        // error_code overloads keep filesystem failures from throwing out of a destructor.
        if (path_.empty() || !std::filesystem::is_regular_file(std::filesystem::symlink_status(path_, error)))
            return;
        if (isEmptyArchive(path_) && !std::filesystem::remove(path_, error))
            logPrintf("IGEditorOptions: the empty archive %s could not be removed\n", path_.c_str());
    }
    void own(std::string path) { path_ = std::move(path); }
    // Called once the save has written into the file; the destructor then finds an empty path and
    // returns at once.
    void keep() { path_.clear(); }

private:
    std::string path_;
};

} // namespace

void ArchiveRelease::operator()(Archive* archive) const
{
    if (archive)
        archive->release();
}

// The archive system is needed only for the open and is released before returning, so the returned
// ReadArchive alone owns the archive. A failed open yields a ReadArchive holding null, which the
// callers here check.
ReadArchive openArchiveForReading(const std::string& path)
{
    ArchiveSystem* system = nullptr;
    if (!getArchiveSystem(&system) || !system)
        return nullptr;
    Archive* archive = nullptr;
    // Reset on failure, so nothing the call may have written there is taken for an open archive.
    if (!system->openArchive(path.c_str(), &archive))
        archive = nullptr;
    system->release();
    return ReadArchive(archive);
}

// Reads the Head entry into header and only then the Shot entry into image, so a save without a
// Head entry leaves the image untouched as well.
void readSaveEntries(Archive* archive, const std::string& entryName, MapHeader* header, IGOwnerImageResource* image)
{
    ArchiveEntry* entry = nullptr;
    if (!archive || !openSaveEntry(archive, GameEntryTags::Head, entryName.c_str(), &entry))
        return;
    if (header) {
        // A short entry leaves the rest of the header empty, never stale.
        *header = MapHeader{};
        EntryReader in(entry);
        readMapHeader(in, *header);
    }
    entry->release();
    entry = nullptr;
    if (!image || !openSaveEntry(archive, GameEntryTags::Shot, entryName.c_str(), &entry))
        return;
    // The thumbnail is stored as little-endian 32-bit pixels. Both buffers start zeroed, so bytes
    // past what the read delivered decode as zero pixels and the count in got is not needed.
    std::vector<uint32_t> pixels(size_t(thumbnailWidth) * thumbnailHeight, 0);
    std::vector<uint8_t> bytes(ThumbnailBytes, 0);
    uint32_t got = 0;
    entry->read(ThumbnailBytes, bytes.data(), &got);
    entry->release();
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = readLE32(bytes, i * 4);
    convertScreenShot(pixels.data(), image);
}

void readSaveEntries(const char* archivePath, const std::string& entryName, MapHeader* header,
                     IGOwnerImageResource* image)
{
    // A null path reads nothing. The temporary ReadArchive lives until the end of the full
    // expression, so the archive stays open for the whole read and is released right after.
    if (archivePath)
        readSaveEntries(openArchiveForReading(archivePath).get(), entryName, header, image);
}

void IGEditorOptions::readSaveGameInfo()
{
    readSaveGameInfo(openArchiveForReading(archivePath).get());
}

void IGEditorOptions::readSaveGameInfo(Archive* archive)
{
    // Cleared first, so a missing or unreadable archive leaves the list empty instead of showing
    // records from an earlier call.
    saveRecords.clear();
    ArchiveIterator* iterator = nullptr;
    if (!archive || !archive->createIterator(&iterator) || !iterator)
        return;
    // Releases the iterator on each of the returns below.
    const std::unique_ptr<ArchiveIterator, void (*)(ArchiveIterator*)> held(iterator,
                                                                             [](ArchiveIterator* i) { i->release(); });
    uint32_t count = 0;
    if (!iterator->getCount(&count) || count == 0)
        return;
    // Entries with other tags are skipped, and the loop returns at the first Head entry, so
    // saveRecords holds at most one record. A failing getName returns before anything is added.
    for (; !iterator->atEnd(); iterator->next()) {
        uint32_t tag = 0;
        if (!iterator->getTag(&tag) || tag != GameEntryTags::Head)
            continue;
        SaveRecord record;
        if (!iterator->getName(record.entryName))
            return;
        // Terminates the name in case getName filled all 32 bytes without a terminating zero.
        record.entryName[sizeof record.entryName - 1] = 0;
        readSaveEntries(archive, record.entryName, &record.header, nullptr);
        // Only an exact match with CurrentVersion clears the flag; older and newer headers both
        // set it.
        record.versionMismatch = record.header.version != MapHeader::CurrentVersion;
        saveRecords.push_back(record);
        return;
    }
}

void IGEditorOptions::prepareSavePage()
{
    // Without a session the player handle stays 0, and saveGame passes that on to saveZK3Map.
    localPlayer = gameSession ? gameSession->getPlayer(gameSession->myPlayerId) : 0;
    makeScreenShot();
    mode = 2;
    // -1 means no existing save is chosen; saveGame reads it to pick the entry name and to decide
    // whether to ask before overwriting.
    selectedSave = -1;
    if (IGEdit* name = dynamic_cast<IGEdit*>(root ? root->childFromID(NameId) : nullptr)) {
        name->setTextString(text(47014), true);
        // Selects the whole default name, capped at the field's maxLength, so that typing replaces
        // it.
        name->setSelection(0, std::min(int32_t(name->getText().size()), name->maxLength));
    }
    if (auto* thumbnail = dynamic_cast<IGThumbnailView*>(root ? root->childFromID(ThumbnailId) : nullptr)) {
        thumbnail->setVisible(true);
        convertScreenShot(thumbnailBuffer, thumbnail->image);
    }
}

// Opens the archive for update, or creates it when nothing stands at the path, only to learn
// whether it exists and can be written. Every handle is released before saveZK3Map writes by path.
void IGEditorOptions::saveGame()
{
    // Before the handles: a created file is looked at only after they are released.
    CreatedArchive created;
    Opened o;
    if (!getArchiveSystem(&o.system) || !o.system)
        return;
    bool existed = o.system->openArchiveForUpdate(archivePath.c_str(), &o.archive) && o.archive;
    // Only a path with no file behind it is created: a damaged, foreign or
    // read-only archive is reported and left as it is.
    const bool create = !existed && platform::fileAttributes(archivePath) == platform::invalidFileAttributes;
    if (create && o.system->createArchive(archivePath.c_str(), &o.archive) && o.archive)
        created.own(archivePath);
    if (!o.archive) {
        o.system->release();
        o.system = nullptr;
        EditInGameState* state = dynamic_cast<EditInGameState*>(gameState);
        displayModalMessageBox(state ? state->getRootView() : nullptr, text(47030), text(47055), 0, 0);
        return;
    }
    IGEdit* name = dynamic_cast<IGEdit*>(root ? root->childFromID(NameId) : nullptr);
    const std::string mapName = name ? name->getText() : std::string();
    // An archive that opened counts as holding the save in slot 0, so the user is asked before it
    // is overwritten.
    if (existed)
        selectedSave = 0;
    // A new save whose name is exactly "default" goes into the entry "default"; every other case
    // writes into "sav0".
    std::string entryName = "sav0";
    if (selectedSave == -1) {
        if (mapName == "default")
            entryName = "default";
    } else if (displayModalMessageBox(environment, text(47004), "", 1, 0) == MESSAGE_BOX_CANCEL) {
        // Declining returns with the handles still held; Opened releases them, and CreatedArchive,
        // destroyed after it, removes any empty archive this call created.
        return;
    }
    // Released before the save so that saveZK3Map can open the file by path itself; nulling the
    // members keeps Opened from releasing them a second time.
    o.archive->release();
    o.archive = nullptr;
    o.system->release();
    o.system = nullptr;
    // Only a successful save keeps a created archive; on failure the empty file is removed when
    // created is destroyed.
    if (saveZK3Map(archivePath, mapName, entryName, localPlayer))
        created.keep();
}

void IGEditorOptions::loadSelectedGame(int32_t row)
{
    // Out-of-range rows, including -1 for no selection, load nothing.
    if (row < 0 || row >= int32_t(saveRecords.size()))
        return;
    const SaveRecord record = saveRecords[size_t(row)];
    loadZK3Map(archivePath.c_str(), record.entryName, record.header, record.header.mapName);
}

void IGEditorOptions::clearVideoModes()
{
    // Each record was built with placement new in trackedAllocate memory, so it is destroyed and
    // freed by hand to match that allocation.
    for (VideoMode* record : videoModes)
        if (record) {
            record->~VideoMode();
            _deallocate(record);
        }
    videoModes.clear();
    // Cleared together with the vector, so no row keeps an index into videoModes that no longer
    // exists.
    videoModeStore.clear();
}

void IGEditorOptions::loadVideoModes(int32_t device, bool selectCurrent)
{
    clearVideoModes();
    const VideoDeviceTable& table = theConfiguration.devices;
    auto* list = dynamic_cast<IGListBox*>(root ? root->childFromID(ModeListId) : nullptr);
    bool found = false;
    bool haveMode = false;
    bool done = false;
    VideoMode current;
    // Walks the device table's records in order. The kind-2 record whose byte 1 equals device
    // opens that device's section, each kind-3 record sets the current mode, and kind-4 records
    // may list it. The first other kind after the opening ends the walk.
    forEachModeRecord(table, [&](uint8_t kind, std::span<const uint8_t> record) {
        if (done)
            return;
        if (!found) {
            // A negative device never matches, so the list stays empty.
            found = kind == 2 && device >= 0 && record[1] == device;
            return;
        }
        if (kind == 3) {
            // Width and height are little-endian 16-bit values at offsets 2 and 4, and the depth
            // is byte 1; refresh is left 0.
            current = VideoMode{readLE16(record, 2), readLE16(record, 4), record[1], 0};
            haveMode = true;
            return;
        }
        if (kind != 4) {
            done = true;
            return;
        }
        // A mode is listed only from a kind-4 record whose byte 1 is 0, and only when it is at
        // least 800 by 600; for example, 640 x 480 x 16 is never offered.
        if (record[1] != 0 || !haveMode || current.width < 800 || current.height < 600)
            return;
        char rowText[48];
        std::snprintf(rowText, sizeof rowText, "%d x %d x %d", current.width, current.height, current.bpp);
        const int32_t row = videoModeStore.addItem(rowText, -1, 0, ModeRowColour, nullptr, -1, nullptr, nullptr);
        // Each row gets its own copy of the mode, freed by clearVideoModes. The row's user data is
        // the copy's index, which storeVideoResolution reads back.
        void* memory = trackedAllocate(sizeof(VideoMode), "IGSettingsView::loadVideoModes VideoMode", __FILE__, __LINE__);
        videoModes.push_back(new (memory) VideoMode(current));
        videoModeStore.setItemUserData(row, uint32_t(videoModes.size() - 1));
        // On request, selects the row whose width, height and depth equal the configured ones.
        if (selectCurrent && list && current.width == int32_t(theConfiguration.width) &&
            current.height == int32_t(theConfiguration.height) && current.bpp == int32_t(theConfiguration.bitsPerPixel))
            list->setSelection(row);
    });
}

// Applies the chosen device and mode to theConfiguration and rebuilds the display only when
// something changed. On success the resolution is stored in the registry; on failure the old
// settings are restored and the display is rebuilt with them.
void IGEditorOptions::storeVideoResolution()
{
    Configuration& c = theConfiguration;
    auto* devices = dynamic_cast<IGComboBox*>(root ? root->childFromID(DeviceId) : nullptr);
    auto* list = dynamic_cast<IGListBox*>(root ? root->childFromID(ModeListId) : nullptr);
    const int32_t deviceRow = devices ? devices->getSelection() : -1;
    const int32_t modeRow = list ? list->getSelection() : -1;
    const VideoMode* chosen = nullptr;
    if (modeRow >= 0 && modeRow < videoModeStore.getItemCount()) {
        const uint32_t index = videoModeStore.getItemUserData(modeRow);
        chosen = index < videoModes.size() ? videoModes[index] : nullptr;
    }
    // Without a valid device row and a chosen mode nothing is applied, but the environment is
    // still refreshed below.
    if (deviceRow >= 0 && deviceRow < c.devices.directDrawCount && deviceRow < VideoDeviceTable::maxDevices && chosen) {
        uint8_t oldDevice[16];
        std::memcpy(oldDevice, c.device, 16);
        const VideoMode old{int32_t(c.width), int32_t(c.height), int32_t(c.bitsPerPixel), c.refresh};
        std::memcpy(c.device, c.devices.directDrawGuids[deviceRow], 16);
        c.width = uint32_t(chosen->width);
        c.height = uint32_t(chosen->height);
        c.bitsPerPixel = uint32_t(chosen->bpp);
        c.refresh = chosen->refresh;
        // Refresh is compared as well, and listed modes carry refresh 0, so a configured non-zero
        // refresh makes even the same mode count as a change.
        const bool same = std::memcmp(oldDevice, c.device, 16) == 0 && old.width == chosen->width &&
            old.height == chosen->height && old.bpp == chosen->bpp && old.refresh == chosen->refresh;
        if (!same) {
            if (!videoCreateDevice()) {
                std::memcpy(c.device, oldDevice, 16);
                c.width = uint32_t(old.width);
                c.height = uint32_t(old.height);
                c.bitsPerPixel = uint32_t(old.bpp);
                c.refresh = old.refresh;
                // The failed attempt took the old device with it: the editor never runs without one.
                if (!videoCreateDevice()) {
                    logPrintf("IGEditorOptions: the display device could not be made again\n");
                    platform::showMessageBox(nullptr, getFatalMessage(5), getFatalMessage(3),
                                             platform::MessageBoxIcon::Error);
                    if (EditInGameState* state = currentEditState())
                        state->quit();
                }
                // Returns before the registry write and the refresh, so a failed change is never
                // stored.
                return;
            }
            platform::RegistryKey key;
            // Only width and height are written here; device, depth and refresh are not.
            if (openEditorRegistryKey(key, nullptr, true)) {
                const uint32_t width = c.width, height = c.height;
                key.setValue("video.width", platform::RegistryType::Number32, &width, sizeof width);
                key.setValue("video.height", platform::RegistryType::Number32, &height, sizeof height);
                key.close();
            }
        }
    }
    // Runs whether or not anything changed, except after a failed device change.
    refreshEditorEnvironment(true);
}
