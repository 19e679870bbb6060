/*
 * The editor's options dialog has a settings page for video device, mode and hints, and a save
 * page for loading or saving archives. The constructor closes other editor dialogs and the
 * building placer, then loads the layout from a template whose symbol names it maps to ids. It
 * adds the device combo box, the mode list and the save list, each bound to a member store, picks
 * page and mode from openMode, and refreshes. refreshPage toggles each page's id range and fills
 * the page shown. onNotify reacts to selections, edits and presses, and Exit, Close and Save
 * delete the dialog. The destructor unbinds every list before the stores go.
 */
#include "game/dialogs/IGEditorOptions.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/core/TextVariables.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/IGThumbnailView.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/placer/BuildingPlacerServices.h"
#include "game/main/Configuration.h"
#include "game/main/DisplayDeviceTable.h"
#include "game/state/EditInGameState.h"
#include "game/state/InGameState.h"
#include "game/state/ListSkin.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGSlider.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/SkinColours.h"
#include "game/ui/ImageCache.h"
#include "platform/File.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

constexpr const char* DialogFile = "eigknighttemplate.dlg";

// A missing table string becomes the empty text.
std::string text(uint32_t id)
{
    const char* t = loadTableString(id);
    return t ? t : "";
}

template <typename T>
T* control(IGViewBase* root, int32_t id)
{
    // Null for a null root, a missing id or a control of another type, so every caller checks.
    return root ? dynamic_cast<T*>(root->childFromID(id)) : nullptr;
}

void showControl(IGViewBase* root, int32_t id, bool on)
{
    if (IGViewBase* v = root ? root->childFromID(id) : nullptr) {
        v->setVisible(on);
        v->setActive(on);
    }
}

// "YYYY-MM-DD, hh:mm" in the machine's time zone; empty for no time.
std::string saveDate(uint32_t saveTime)
{
    // saveTime is read as signed 32 bits, so 0 and any value from 0x80000000 up count as no time.
    const time_t when = time_t(int32_t(saveTime));
    if (int32_t(saveTime) <= 0)
        return {};
    std::tm local{};
    if (!localtime_r(&when, &local))
        return {};
    char out[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    std::snprintf(out, sizeof out, "%d-%02d-%02d, %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return out;
}

// The archive's file system; for an archive not yet written, that of its folder.
uint32_t freeMegabytes(const std::string& path)
{
    std::error_code error;
    std::string probe = path;
    // For "/saves/a.arc" not yet written the probe is "/saves"; a bare file name has an empty
    // parent and probes ".".
    if (!std::filesystem::exists(path, error))
        probe = std::filesystem::path(path).parent_path().string();
    const int64_t bytes = platform::freeDiskSpace(probe.empty() ? std::string(".") : probe);
    // Bytes are shifted right by 20: 3,145,728 bytes give 3 MB; zero or a negative report gives 0.
    return bytes > 0 ? uint32_t(uint64_t(bytes) >> 20) : 0;
}

uint32_t archiveKilobytes(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    // The size is cut to 32 bits and divided by 1000: 2,500 bytes give 2; a missing file gives 0.
    return error ? 0 : uint32_t(uint32_t(size) / 1000);
}

} // namespace

IGEditorOptions::IGEditorOptions(int32_t id, IGViewBase* parent, const Rect* rect, std::string path, int32_t openMode)
    : EditorDialogBase(id, parent, rect ? *rect : Rect{}, "", true, false)
{
    TraceScope scope("IGEditorOptions::IGEditorOptions");
    // Centres by the rect passed in; with a null rect the empty rect sits at the display's centre.
    centre();
    closeEditorDialogs();
    destroyCurrentBuildingPlacer();
    // The template names controls by these symbols; they are registered only for loadDialog and
    // cleared right after it.
    const struct {
        const char* name;
        int32_t id;
    } symbols[] = {{"exit", ExitId}, {"closesave", CloseSaveId}, {"Ssave", SaveId},       {"SfreeDiskSpace", FreeSpaceId},
                   {"SSavegameSize", SizeId},  {"SSaveEdit", NameId},   {"acceptResoulion", AcceptId},
                   {"ttstring", HintsTextId},  {"ttbutton", HintsId},   {"devicecaption", DeviceCaptionId},
                   {"modecaption", ModeCaptionId}};
    for (const auto& s : symbols)
        registerDialogSymbol(s.name, s.id);
    // The template is laid out in the dialog's own coordinates.
    const Rect local{0, 0, this->rect.width, this->rect.height};
    root = loadDialog(DialogFile, this, &local);
    clearDialogSymbols();
    // Hidden while the controls are built; shown again before the page is chosen.
    setVisible(false);
    BitMapFont* listFont = loadFont("arn_w");
    IGImageResource* thumb = loadImage("opt_radio_norm.tga");
    font = loadFont("albertus_M_10");
    if (IGEdit* name = control<IGEdit>(root, NameId)) {
        name->setTextColor(0xFFFF);
        name->setFont(font, false);
        // The header keeps 63 characters of the map name.
        name->maxLength = int32_t(MapHeader::MapNameSize - 1);
    }
    new (TRACKED("IGEditorOptions::IGEditorOptions IGThumbnailView"))
        IGThumbnailView(ThumbnailId, root, Rect{270, 75, thumbnailWidth, thumbnailHeight});
    auto* devices = new (TRACKED("IGEditorOptions::IGEditorOptions IGComboBox"))
        IGComboBox(DeviceId, root, Rect{80, 100, 225, 50}, 16, 0);
    devices->setEditable(false);
    devices->font = listFont;
    if (IGEdit* edit = devices->getEdit()) {
        edit->setShowFrame(true, OptionsFrameColour);
        edit->setActAsTextBox(true, false);
        edit->setFont(listFont, true);
        edit->setTextColor(0xFFFF);
    }
    if (IGListBox* list = devices->getListBox()) {
        list->setTextMargins(5, 5, 0, 0);
        list->setShowFrame(true, OptionsFrameColour);
        list->font = listFont;
    }
    devices->setItemStore(&deviceStore, true);
    const VideoDeviceTable& table = theConfiguration.devices;
    int32_t chosenDevice = -1;
    for (int32_t i = 0; i < std::min(table.directDrawCount, VideoDeviceTable::maxDevices); ++i) {
        const int32_t nameAt = table.directDrawNames[i];
        // A name offset outside the pool gives an empty name; strnlen stops at the pool's end, so
        // an unterminated name cannot run past it.
        const std::string name = nameAt >= 0 && nameAt < VideoDeviceTable::namePoolSize
            ? std::string(table.namePool + nameAt, strnlen(table.namePool + nameAt, size_t(VideoDeviceTable::namePoolSize - nameAt)))
            : std::string();
        // The second argument is 0 for a device that isDirect3DDevice accepts and -1 otherwise.
        const int32_t row = deviceStore.addItem(name, isDirect3DDevice(table, table.directDrawGuids[i]) ? 0 : -1, 0,
                                                ListItemColour, nullptr, -1, nullptr, nullptr);
        // The row keeps the device table index, which a later device selection hands to
        // loadVideoModes.
        deviceStore.setItemUserData(row, uint32_t(i));
        // The configured device is matched by its 16-byte identifier; its index picks the modes
        // loaded below, or -1 when nothing matches.
        if (std::memcmp(table.directDrawGuids[i], theConfiguration.device, 16) == 0) {
            chosenDevice = i;
            devices->setSelection(i, true);
        }
    }
    auto* modes = new (TRACKED("IGEditorOptions::IGEditorOptions IGListBox"))
        IGListBox(ModeListId, root, Rect{80, 150, 200, 122}, 0, true);
    modes->setItemStore(&videoModeStore);
    if (modes->slider)
        modes->slider->setThumbImage(thumb);
    modes->font = listFont;
    modes->setShowFrame(true, OptionsFrameColour);
    modes->setNotifyHover(false);
    modes->setBrightHighlight(false);
    modes->setHoverColor(0xFEEE);
    modes->setSelectionColor(0xFFFF);
    modes->setTextMargins(5, 5, 0, 0);
    loadVideoModes(chosenDevice, true);
    auto* saves = new (TRACKED("IGEditorOptions::IGEditorOptions IGListBox"))
        IGListBox(SaveListId, root, Rect{25, 125, 225, 225}, 0, true);
    skinListBox(saves, &saveListStore);
    saves->font = listFont;
    if (environment)
        environment->setFocus(this);
    setVisible(true);
    archivePath = std::move(path);
    // openMode 1 opens the save page in mode 1, which loads; 2 leaves the choice to
    // prepareSavePage; any other value opens the settings page.
    if (openMode == 1) {
        mode = 1;
        page = SavePage;
    } else if (openMode == 2) {
        prepareSavePage();
    } else {
        page = SettingsPage;
    }
    fixedPosition = true;
    // The page is filled before the focus step below, since showSavePage may hide or deactivate
    // the name field checked there.
    refreshPage();
    setModal(true);
    // Saving under a name the user may change: the field takes the keys, so
    // that typing replaces its selected preset text instead of reaching the
    // editor's tool keys behind the dialog.
    if (IGEdit* name = control<IGEdit>(root, NameId); name && mode == 2 && name->active && name->visible && environment)
        environment->setFocus(name);
}

IGEditorOptions::~IGEditorOptions()
{
    // Saved records and video modes go first; then each list drops its store.
    clearVideoModes();
    saveRecords.clear();
    // The lists let go of the stores before the stores go with the dialog.
    if (auto* saves = control<IGListBox>(root, SaveListId))
        saves->setItemStore(nullptr);
    if (auto* modes = control<IGListBox>(root, ModeListId))
        modes->setItemStore(nullptr);
    if (auto* devices = control<IGComboBox>(root, DeviceId))
        devices->setItemStore(nullptr, false);
}

void IGEditorOptions::centre()
{
    // On an 800-pixel-wide display a 400-wide dialog gets x 200.
    const int32_t x = int32_t(theConfiguration.width >> 1) - rect.width / 2;
    const int32_t y = int32_t(theConfiguration.height >> 1) - rect.height / 2;
    rect.x = x;
    rect.y = y;
    onPosition();
}

void IGEditorOptions::onBroadcast(int32_t code, int32_t)
{
    TraceScope scope("IGEditorOptions::onBroadcast");
    // Broadcast code 1 recentres the dialog; other codes are ignored.
    if (code == 1)
        centre();
}

void IGEditorOptions::onNotify(IGViewBase* sender, int32_t code)
{
    if (!sender)
        return;
    const int32_t from = sender->id;
    switch (code) {
    case 16:
        // Code 16 from the save list acts as a press of Save, but only while that button is
        // visible and active; from the mode list it stores the resolution.
        if (from == SaveListId) {
            IGViewBase* save = root ? root->childFromID(SaveId) : nullptr;
            if (save && save->visible && save->active)
                onNotify(save, 2);
        } else if (from == ModeListId) {
            storeVideoResolution();
        }
        return;
    case 4098:
        // Any code 4098 checks the name field: once its text differs from the selected save's map
        // name, the selection is dropped and the page redrawn.
        if (selectedSave >= 0 && selectedSave < int32_t(saveRecords.size())) {
            IGEdit* name = control<IGEdit>(root, NameId);
            if (name && name->getText() != saveRecords[size_t(selectedSave)].header.mapName) {
                selectedSave = -1;
                refreshPage();
            }
        }
        return;
    case 10:
        if (from == SaveListId) {
            // Selecting a save in mode 2 copies its map name into the name field; in either mode
            // the page is redrawn for the new selection.
            if (mode == 2) {
                auto* list = control<IGListBox>(root, SaveListId);
                selectedSave = list ? list->getSelection() : -1;
                if (selectedSave >= 0 && selectedSave < int32_t(saveRecords.size()))
                    if (IGEdit* name = control<IGEdit>(root, NameId))
                        name->setTextString(saveRecords[size_t(selectedSave)].header.mapName, true);
            }
            refreshPage();
        } else if (from == DeviceId) {
            auto* devices = control<IGComboBox>(root, DeviceId);
            const int32_t row = devices ? devices->getSelection() : -1;
            // The row's user data is the device table index; the refilled mode list starts at its
            // first mode.
            loadVideoModes(row >= 0 ? int32_t(deviceStore.getItemUserData(row)) : -1, false);
            if (auto* modes = control<IGListBox>(root, ModeListId))
                modes->setSelection(0);
        } else if (from == ModeListId) {
            refreshPage();
        }
        return;
    case 2:
        if (from == HintsId) {
            auto* hints = control<IGButton>(root, HintsId);
            setHintsEnabled(hints && hints->checked);
        } else if (from == AcceptId) {
            storeVideoResolution();
        } else if (from == ExitId || from == CloseSaveId) {
            // The dialog deletes itself here and after Save, and nothing after these deletions
            // touches a member.
            delete this;
        } else if (from == SaveId) {
            if (mode == 1) {
                auto* list = control<IGListBox>(root, SaveListId);
                const int32_t row = list ? list->getSelection() : -1;
                // Loading with no save selected does nothing and leaves the dialog open.
                if (row < 0)
                    return;
                loadSelectedGame(row);
            } else {
                saveGame();
            }
            delete this;
        }
        return;
    default:
        return;
    }
}

void IGEditorOptions::refreshPage()
{
    // Ids 100 to 117 belong to the save page and 200 to 220 to the settings page; the hint
    // controls are hidden on both, and the settings page shows them again.
    for (int32_t id = 100; id <= 117; ++id)
        if (IGViewBase* v = root ? root->childFromID(id) : nullptr)
            v->setVisible(page == SavePage);
    for (int32_t id = 200; id <= 220; ++id)
        if (IGViewBase* v = root ? root->childFromID(id) : nullptr)
            v->setVisible(page == SettingsPage);
    showControl(root, HintsTextId, false);
    showControl(root, HintsId, false);
    if (page == SettingsPage)
        showSettingsPage();
    else if (page == SavePage)
        showSavePage();
}

void IGEditorOptions::showSettingsPage()
{
    caption = text(60138);
    for (int32_t id : {DeviceId, ModeListId, ExitId, HintsTextId, HintsId})
        showControl(root, id, true);
    if (auto* hints = control<IGButton>(root, HintsId))
        hints->checked = hints->toggle && areHintsEnabled();
    auto* modes = control<IGListBox>(root, ModeListId);
    if (IGViewBase* accept = root ? root->childFromID(AcceptId) : nullptr)
        accept->setActive(modes && modes->getSelection() != -1);
}

void IGEditorOptions::showSavePage()
{
    // In any other mode the page keeps only what refreshPage made visible.
    if (mode != 1 && mode != 2)
        return;
    // Gives 39602 in mode 1 and 39603 in mode 2, the same ids used as the Save button's hints
    // below.
    caption = text(uint32_t(39601 + mode));
    for (int32_t id : {FreeSpaceId, SizeId})
        if (IGViewBase* v = root ? root->childFromID(id) : nullptr)
            v->setVisible(true);
    // Paths here have no drive letters: every archive lies under the one root.
    setTextVariable("%DRIVE%", "/");
    std::string freeText = text(39626);
    expandTextVariables(freeText);
    char line[32];
    // The free-space text gets its number on a line of its own.
    std::snprintf(line, sizeof line, "\n%u MB", freeMegabytes(archivePath));
    if (auto* label = control<IGCaptionView>(root, FreeSpaceId))
        label->caption = freeText + line;
    std::snprintf(line, sizeof line, "\n%u KB", archiveKilobytes(archivePath));
    if (auto* label = control<IGCaptionView>(root, SizeId))
        label->caption = text(39627) + line;
    // One open serves the list and the thumbnail: opening a large archive is most of a refresh.
    const ReadArchive archive = openArchiveForReading(archivePath);
    readSaveGameInfo(archive.get());
    saveListStore.clear();
    // Each row is the map name followed by a line with the save date; saves with a version
    // mismatch get the other colour.
    for (const SaveRecord& record : saveRecords) {
        const std::string row = record.header.mapName + "\n" + text(41609) + saveDate(record.header.saveTime);
        saveListStore.addItem(row, -1, 0, record.versionMismatch ? 0xFCCC : 0xFFFF, nullptr, -1, nullptr, nullptr);
    }
    auto* list = control<IGListBox>(root, SaveListId);
    auto* save = control<IGViewBase>(root, SaveId);
    auto* thumbnail = control<IGThumbnailView>(root, ThumbnailId);
    if (mode == 1) {
        if (IGViewBase* name = root ? root->childFromID(NameId) : nullptr)
            name->setVisible(false);
        const int32_t rows = saveListStore.getItemCount();
        if (list) {
            const int32_t selection = list->getSelection();
            // An empty list gets no selection; an out-of-range selection falls back to the first
            // row.
            if (rows == 0)
                list->setSelection(-1);
            else if (selection < 0 || selection >= rows)
                list->setSelection(0);
        }
        const int32_t selection = list ? list->getSelection() : -1;
        if (selection >= 0 && selection < int32_t(saveRecords.size())) {
            if (thumbnail) {
                // Only the selected save's thumbnail is read, from the archive already open.
                readSaveEntries(archive.get(), saveRecords[size_t(selection)].entryName, nullptr, thumbnail->image);
                thumbnail->setVisible(true);
            }
        } else if (thumbnail) {
            thumbnail->setVisible(false);
        }
        if (save) {
            // Loading needs a selected save.
            save->setActive(selection >= 0);
            save->setHint(text(39602));
        }
        return;
    }
    EditInGameState* state = dynamic_cast<EditInGameState*>(gameState);
    // While a mission document is edited, the name field is inactive.
    if (state && state->documentKind == DOCUMENT_MISSION)
        if (IGViewBase* name = root ? root->childFromID(NameId) : nullptr)
            name->setActive(false);
    if (save)
        save->setHint(text(39603));
    // Saving restores its own selection, which is -1 after the name was changed.
    if (list)
        list->setSelection(selectedSave);
    if (save)
        save->setActive(true);
    if (thumbnail)
        thumbnail->setVisible(true);
}
