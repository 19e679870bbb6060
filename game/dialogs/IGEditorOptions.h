// The editor's options dialog, centred and modal: the save page loads the
// save an archive holds or saves the document into it, with its thumbnail,
// the free disk space and the archive's size; the settings page chooses the
// display device and screen mode and switches the hints.
#pragma once

#include "game/db/DataBase.h"
#include "game/dialogs/EditorDialogBase.h"
#include "game/savegame/MapHeader.h"
#include "game/ui/IGListItemStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Archive;
class IGAlphaImage;
class IGOwnerImageResource;
struct VideoMode;

// One save of the dialog's archive: its header and the entry name all its entries share.
struct SaveRecord {
    MapHeader header;
    char entryName[32] = {};
    bool versionMismatch = false;
};

// The header and the thumbnail of one save into what is not null; a missing
// entry leaves its target as it was.
void readSaveEntries(const char* archivePath, const std::string& entryName, MapHeader* header,
                     IGOwnerImageResource* image);
void readSaveEntries(Archive* archive, const std::string& entryName, MapHeader* header, IGOwnerImageResource* image);

struct ArchiveRelease {
    void operator()(Archive* archive) const;
};
using ReadArchive = std::unique_ptr<Archive, ArchiveRelease>;
// Null for anything that is not a readable archive.
ReadArchive openArchiveForReading(const std::string& path);

class IGEditorOptions : public EditorDialogBase {
public:
    static constexpr int32_t Id = 6666;
    static constexpr int32_t SavePage = 10;
    static constexpr int32_t SettingsPage = 11;
    static constexpr int32_t ExitId = 0;
    static constexpr int32_t CloseSaveId = 104;
    static constexpr int32_t SaveListId = 106;
    static constexpr int32_t SaveId = 109;
    static constexpr int32_t ThumbnailId = 111;
    static constexpr int32_t FreeSpaceId = 113;
    static constexpr int32_t SizeId = 114;
    static constexpr int32_t NameId = 115;
    static constexpr int32_t DeviceId = 200;
    static constexpr int32_t ModeListId = 201;
    // The captions of the two above, in the range the settings page shows.
    static constexpr int32_t DeviceCaptionId = 202;
    static constexpr int32_t ModeCaptionId = 203;
    static constexpr int32_t AcceptId = 215;
    static constexpr int32_t HintsTextId = 500;
    static constexpr int32_t HintsId = 501;
    static constexpr size_t MaxPathLength = 255;

    IGEditorOptions(int32_t id, IGViewBase* parent, const Rect* rect, std::string path, int32_t mode);
    ~IGEditorOptions() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    void onBroadcast(int32_t code, int32_t value) override;

    void refreshPage();
    void readSaveGameInfo();
    // The same from an archive already open (null: no saves).
    void readSaveGameInfo(Archive* archive);
    void prepareSavePage();
    void saveGame();
    void loadSelectedGame(int32_t row);

    // The screen modes of the settings page (the dialog's IGSettingsView part).
    void loadVideoModes(int32_t device, bool selectCurrent);
    void clearVideoModes();
    void storeVideoResolution();

    RecordHandle localPlayer = 0;
    IGAlphaImage* root = nullptr;
    int32_t page = SavePage;
    int32_t mode = 0;
    IGListItemStore deviceStore{13};
    IGListItemStore videoModeStore{13};
    IGListItemStore saveListStore{13};
    // The record of each mode row; a row's user data is its index here.
    std::vector<VideoMode*> videoModes;
    std::vector<SaveRecord> saveRecords;
    std::string archivePath;
    int32_t selectedSave = -1;

private:
    void centre();
    void showSettingsPage();
    void showSavePage();
};
