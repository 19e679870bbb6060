// The options dialog on the editor the start lines bring up: its pages and
// place, the save list of one archive, the entry name a save takes, the
// screen modes of a device and what applying one does.
#include "game/dialogs/EditorOptions.h"
#include "game/dialogs/IGEditorOptions.h"
#include "game/dialogs/IGThumbnailView.h"

#include "fixtures/SmallFolder.h"
#include "fixtures/StartedEditor.h"
#include "fixtures/TempFolder.h"
#include "functional/fs/EntryWriter.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/FileDialog.h"
#include "game/main/Configuration.h"
#include "game/main/DisplayDevice.h"
#include "game/savegame/DocumentKind.h"
#include "game/savegame/GameEntries.h"
#include "game/core/FatalMessages.h"
#include "game/state/BoxAnswerer.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "platform/AsciiCase.h"
#include "platform/Registry.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGViewEnvironment.h"
#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drivers the drawing context refuses before it takes one again.
int refusedDrivers = 0;

// Display-device hook that reports whether a drawing context is up, judged by whether the painter
// environment exists.
bool contextExists() { return thePainterEnvironment != nullptr; }

// Display-device hook standing in for binding a driver: while refusedDrivers is above zero, each
// non-null driver is refused and the count drops by one, so a test sets how many attempts fail
// before one succeeds.
bool bindOrRefuse(Renderdriver* driver)
{
    // A null driver is never refused and never uses up a refusal.
    if (driver && refusedDrivers > 0) {
        --refusedDrivers;
        return false;
    }
    // With no painter environment there is nothing to bind, so the attempt counts as a success.
    if (!thePainterEnvironment)
        return true;
    // The context is sized from the configuration before init, so a switch that restores the old
    // mode also restores the old size.
    thePainterEnvironment->setDisplaySize(int32_t(theConfiguration.width), int32_t(theConfiguration.height));
    return thePainterEnvironment->init(driver);
}

// Fixture on the started editor: each test starts from a 1024 x 768 configuration in UTC and owns
// a temporary folder for its archives.
struct Options : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        // Save times are shown as dates, so pinning UTC makes 86400 seconds read as 1970-01-02,
        // 00:00 wherever the tests run.
        setenv("TZ", "UTC", 1);
        tzset();
        // Centring depends on this size: a 525 x 375 dialog in 1024 x 768 has 499 x 393 to spare
        // and lands at 250, 197.
        theConfiguration.width = 1024;
        theConfiguration.height = 768;
    }
    void TearDown() override
    {
        // Drops any answer a test installed for the file dialog, so it cannot answer a later test.
        setFileDialogAnswer(nullptr);
        StartedEditorState::TearDown();
    }
    // Finds the open dialog by its id under the root view; this is null once the dialog has
    // closed.
    IGEditorOptions* dialog() { return dynamic_cast<IGEditorOptions*>(root()->childFromID(IGEditorOptions::Id)); }
    IGViewBase* root() { return state->getRootView(); }
    // Builds the dialog directly with the given mode and archive path. This skips
    // openEditorOptions, and with it the file dialog and document checks that run first.
    IGEditorOptions* open(int32_t mode, const std::string& path)
    {
        return new IGEditorOptions(IGEditorOptions::Id, root(), &OptionsDialogRect, path, mode);
    }
    // Looks up a control by id in the dialog's own view tree; the cast yields null if the id names
    // a control of another type.
    template <typename T> T* control(IGEditorOptions* d, int32_t id) { return dynamic_cast<T*>(d->root->childFromID(id)); }
    std::string caption(IGEditorOptions* d, int32_t id) { return control<IGCaptionView>(d, id)->caption; }
    // An archive with one save: its header and nothing else unless asked.
    void writeArchive(const std::string& path, const char* entry, uint32_t version, uint32_t saveTime, bool shot)
    {
        // The system, the archive and each entry writer are released once the entry or commit that
        // needed them is done.
        ArchiveSystem* system = nullptr;
        ASSERT_TRUE(getArchiveSystem(&system));
        Archive* archive = nullptr;
        ASSERT_TRUE(system->createArchive(path.c_str(), &archive));
        ArchiveEntryWriter* writer = nullptr;
        ASSERT_TRUE(archive->createEntry(GameEntryTags::Head, entry, &writer));
        {
            EntryWriter out(writer);
            MapHeader header;
            header.version = version;
            header.mapName = "Northern isles";
            header.saveTime = saveTime;
            // mapName and saveTime feed the list row text; version decides whether the row is
            // marked mismatched.
            writeMapHeader(out, header);
            ASSERT_TRUE(out.flush());
        }
        writer->release();
        if (shot) {
            ASSERT_TRUE(archive->createEntry(GameEntryTags::Shot, entry, &writer));
            // Every byte is 0xFF, so any pixel of the decoded thumbnail reads 0xFFFF.
            std::vector<uint8_t> pixels(ThumbnailBytes, 0xFF);
            uint32_t written = 0;
            writer->write(ThumbnailBytes, pixels.data(), &written);
            writer->release();
        }
        // The commit must succeed before the archive and system are released.
        ASSERT_TRUE(archive->commit());
        archive->release();
        system->release();
    }
    // A mode stream for `devices` devices; 16 bits in force on the first
    // device, whose identifier is all zero.
    static void useDevices(const std::vector<uint8_t>& stream, int32_t devices)
    {
        // Each test's stream replaces the configured one, and directDrawCount is set to the number
        // of devices the stream describes.
        VideoDeviceTable& t = theConfiguration.devices;
        std::copy(stream.begin(), stream.end(), t.modeStream);
        t.modeStreamLength = int32_t(stream.size());
        t.directDrawCount = devices;
        // Together with the 1024 x 768 from SetUp, 16 bits and refresh 0 make device 0's 1024 x
        // 768 x 16 entry the mode in force.
        theConfiguration.bitsPerPixel = 16;
        theConfiguration.refresh = 0;
        // The configured device identifier and device 0's identifier are made equal, so device 0
        // counts as the device in use.
        std::memset(theConfiguration.device, 0, 16);
        std::memset(t.directDrawGuids[0], 0, 16);
    }
    TempFolder folder;
};

// Mode 1 is load and mode 2 is save. Every other mode, here 0, 3 and -1, falls back to the
// settings page with mode 0 and no archive path.
TEST_F(Options, every_mode_but_load_and_save_opens_the_settings_page_centred)
{
    for (int32_t mode : {0, 3, -1}) {
        // openEditorOptions answers 1 when it opened the dialog.
        EXPECT_EQ(openEditorOptions(root(), OptionsDialogRect, mode, DOCUMENT_INFINITE_MAP), 1);
        IGEditorOptions* d = dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->page, IGEditorOptions::SettingsPage);
        EXPECT_EQ(d->mode, 0);
        EXPECT_TRUE(d->archivePath.empty());
        EXPECT_EQ(d->caption, "Settings");
        // With 1024 x 768 from SetUp, (1024 - 525) / 2 = 249.5 and (768 - 375) / 2 = 196.5 are
        // both shown rounded up.
        EXPECT_EQ(d->rect, (Rect{250, 197, 525, 375}));
        // On this page the device choice shows and the save button is hidden.
        EXPECT_TRUE(control<IGViewBase>(d, IGEditorOptions::DeviceId)->visible);
        EXPECT_FALSE(control<IGViewBase>(d, IGEditorOptions::SaveId)->visible);
        EXPECT_EQ(caption(d, IGEditorOptions::DeviceCaptionId), "Display device");
        EXPECT_EQ(caption(d, IGEditorOptions::ModeCaptionId), "Screen mode");
        for (int32_t id : {IGEditorOptions::DeviceCaptionId, IGEditorOptions::ModeCaptionId})
            EXPECT_TRUE(control<IGViewBase>(d, id)->visible) << id;
        delete d;
    }
    IGEditorOptions* d = open(0, "");
    // The configuration shrinks while the dialog is open; the dialog moves only when a broadcast
    // tells it to.
    theConfiguration.width = 800;
    theConfiguration.height = 600;
    // Broadcast 2 leaves the position as it was.
    d->onBroadcast(2, 0);
    EXPECT_EQ(d->rect.x, 250);
    // Broadcast 1 re-centres on the new size: (800 - 525) / 2 = 137.5 gives 138, and (600 - 375) /
    // 2 = 112.5 gives 113.
    d->onBroadcast(1, 0);
    EXPECT_EQ(d->rect, (Rect{138, 113, 525, 375}));
    // A click on "exit" closes it.
    d->onNotify(control<IGViewBase>(d, IGEditorOptions::ExitId), 2);
    // Notification 2 on the exit button closes the dialog, so it is no longer found under the
    // root.
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(Options, no_archive_chosen_or_a_path_too_long_opens_nothing)
{
    // In load mode the file dialog is asked first; an empty answer means nothing was chosen, and
    // the open fails with 0.
    setFileDialogAnswer([](const std::string&, const std::string&, const std::string&, bool) { return std::string(); });
    EXPECT_EQ(openEditorOptions(root(), OptionsDialogRect, 1, DOCUMENT_INFINITE_MAP), 0);
    EXPECT_EQ(dialog(), nullptr);
    // A 300-character answer exceeds the 255-character limit, so the open fails and the reason
    // goes to stderr.
    setFileDialogAnswer([](const std::string&, const std::string&, const std::string&, bool) {
        return std::string(300, 'n');
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(openEditorOptions(root(), OptionsDialogRect, 1, DOCUMENT_MISSION), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("longer than 255"), std::string::npos);
    EXPECT_EQ(dialog(), nullptr);
    // An invalid document (no players) and "no" to the question: no file dialog either.
    bool asked = false;
    // The answer function captures nothing, so it reaches the local flag through a static pointer.
    static bool* askedFlag = &asked;
    setFileDialogAnswer([](const std::string&, const std::string&, const std::string&, bool) {
        *askedFlag = true;
        return std::string("x");
    });
    // Every question raised while checking the document is answered with Escape, up to four of
    // them.
    BoxAnswerer answerer({BoxAnswerer::Escape, BoxAnswerer::Escape, BoxAnswerer::Escape, BoxAnswerer::Escape});
    EXPECT_EQ(openEditorOptions(root(), OptionsDialogRect, 2, DOCUMENT_INFINITE_MAP), 0);
    EXPECT_FALSE(asked);
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(Options, the_save_page_lists_the_first_save_with_date_size_and_colour)
{
    const std::string path = folder.file("one.ca");
    // Version 0x2004, against the 0x2005 the other archives here use, marks the record mismatched;
    // a save time of 86400 seconds is one day past the epoch.
    writeArchive(path, "sav0", 0x2004, 86400, true);
    IGEditorOptions* d = open(1, path);
    EXPECT_EQ(d->caption, "Open");
    ASSERT_EQ(d->saveRecords.size(), 1u);
    EXPECT_TRUE(d->saveRecords[0].versionMismatch);
    EXPECT_EQ(d->saveListStore.getItemText(0), "Northern isles\nSaved: 1970-01-02, 00:00");
    // A mismatched save is drawn in 0xFCCC.
    EXPECT_EQ(d->saveListStore.getItemColor(0), 0xFCCC);
    // The first row is selected on open, which makes the load button active.
    EXPECT_EQ(control<IGListBox>(d, IGEditorOptions::SaveListId)->getSelection(), 0);
    EXPECT_TRUE(control<IGViewBase>(d, IGEditorOptions::SaveId)->active);
    auto* thumbnail = control<IGThumbnailView>(d, IGEditorOptions::ThumbnailId);
    EXPECT_TRUE(thumbnail->visible);
    // The all-0xFF shot bytes read back as 0xFFFF in the first pixel.
    EXPECT_EQ(thumbnail->image->getPixels()[0], 0xFFFF);
    // The free-space caption names the folder, here the root, before the figure.
    EXPECT_EQ(caption(d, IGEditorOptions::FreeSpaceId).find("Free space on /:\n"), 0u);
    // The settings page's captions stay with it.
    for (int32_t id : {IGEditorOptions::DeviceCaptionId, IGEditorOptions::ModeCaptionId})
        EXPECT_FALSE(control<IGViewBase>(d, id)->visible) << id;
    delete d;

    // Sizes are shown in whole kilobytes of 1000 bytes, truncated: 999 bytes shows 0 KB, 1999
    // shows 1 KB and 2000 shows 2 KB.
    const struct {
        size_t bytes;
        const char* shown;
    } sizes[] = {{999, "\n0 KB"}, {1999, "\n1 KB"}, {2000, "\n2 KB"}};
    for (const auto& s : sizes) {
        // Overwriting the archive with plain bytes gives a file of the chosen size that no longer
        // reads as an archive.
        TempFolder::write(path, std::string(s.bytes, 'x'));
        d = open(1, path);
        const std::string text = caption(d, IGEditorOptions::SizeId);
        EXPECT_EQ(text.substr(text.size() - std::string(s.shown).size()), s.shown);
        // A foreign file lists nothing: nothing to load, no thumbnail.
        EXPECT_TRUE(d->saveRecords.empty());
        EXPECT_FALSE(control<IGViewBase>(d, IGEditorOptions::SaveId)->active);
        EXPECT_FALSE(control<IGViewBase>(d, IGEditorOptions::ThumbnailId)->visible);
        delete d;
    }
    // A path with no file behind it shows a size of 0 KB rather than failing to open.
    d = open(1, folder.file("missing.ca"));
    const std::string text = caption(d, IGEditorOptions::SizeId);
    EXPECT_EQ(text.substr(text.size() - 5), "\n0 KB");
    delete d;
}

TEST_F(Options, the_entry_name_is_default_only_for_a_new_archive_named_so)
{
    // Only the exact name "default" on a path with no archive yet uses the entry "default". A
    // capital letter, a trailing space or an existing archive falls back to sav0.
    const struct {
        const char* name;
        bool existing;
        const char* entry;
    } cases[] = {{"default", false, "default"}, {"Default", false, "sav0"}, {"default ", false, "sav0"},
                 {"default", true, "sav0"}};
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own file, save0.ca to save3.ca, so no case sees an earlier case's
        // archive.
        const std::string path = folder.file("save" + std::to_string(n++) + ".ca");
        if (c.existing)
            writeArchive(path, "old", 0x2005, 1, false);
        IGEditorOptions* d = open(2, path);
        // The name field starts with the preset "New map".
        EXPECT_EQ(control<IGEdit>(d, IGEditorOptions::NameId)->getText(), "New map");
        control<IGEdit>(d, IGEditorOptions::NameId)->setTextString(c.name, true);
        {
            BoxAnswerer answerer({BoxAnswerer::Ok});
            // Notification 2 on the save button saves and closes the dialog.
            d->onNotify(control<IGViewBase>(d, IGEditorOptions::SaveId), 2);
            // Only an existing archive raises a question.
            EXPECT_EQ(answerer.boxes.size(), c.existing ? 1u : 0u);
        }
        EXPECT_EQ(dialog(), nullptr);
        MapHeader header;
        // The header is read back from the entry the case expects, so a matching name shows the
        // save went to that entry.
        readSaveEntries(path.c_str(), c.entry, &header, nullptr);
        EXPECT_EQ(header.mapName, c.name) << c.name << " " << c.existing;
        // The editor state records the entry that was used.
        EXPECT_EQ(state->saveSlot, c.entry);
    }
}

// Saving a map, the first letters typed replace the preset name instead of
// choosing editor tools behind the dialog; a mission's field takes no keys.
TEST_F(Options, letters_typed_on_a_map_save_page_replace_the_preset_name)
{
    // Keys go through the root view's input queue, so they reach whichever control has the focus.
    IGPlayEnvironment* input = state->getRootView();
    const auto type = [&](const std::string& letters) {
        for (char c : letters) {
            // Each letter is a press and a release of its upper-case key code, with the typed
            // character posted in between.
            input->postPress(platform::asciiUpper(c));
            input->postCooked(c);
            input->postRelease(platform::asciiUpper(c));
        }
    };
    state->documentKind = DOCUMENT_INFINITE_MAP;
    IGEditorOptions* d = open(2, folder.file("typed.ca"));
    auto* name = control<IGEdit>(d, IGEditorOptions::NameId);
    ASSERT_NE(name, nullptr);
    // On a map's save page, the name field takes the focus at once.
    EXPECT_EQ(input->getFocus(), name);
    type("Dew");
    // The letters replace "New map" instead of being added to it.
    EXPECT_EQ(name->getText(), "Dew");
    delete d;

    state->documentKind = DOCUMENT_MISSION;
    d = open(2, folder.file("mission.ca"));
    name = control<IGEdit>(d, IGEditorOptions::NameId);
    ASSERT_NE(name, nullptr);
    // For a mission the focus stays elsewhere, so the same keys leave the preset text alone.
    EXPECT_NE(input->getFocus(), name);
    type("Dew");
    EXPECT_EQ(name->getText(), "New map");
    delete d;
}

TEST_F(Options, a_declined_overwrite_or_a_foreign_file_leaves_the_file_byte_identical)
{
    const std::string path = folder.file("kept.ca");
    // An archive already at the path makes saving ask whether to overwrite.
    writeArchive(path, "sav0", 0x2005, 1, false);
    const std::string before = TempFolder::read(path);
    IGEditorOptions* d = open(2, path);
    {
        // Escape declines the overwrite, and the file must keep every byte.
        BoxAnswerer answerer({BoxAnswerer::Escape});
        d->onNotify(control<IGViewBase>(d, IGEditorOptions::SaveId), 2);
        EXPECT_EQ(answerer.boxes.size(), 1u);
    }
    EXPECT_EQ(TempFolder::read(path), before);

    const std::string foreign = folder.file("foreign.ca");
    // Plain text at the path cannot be opened as an archive for writing.
    TempFolder::write(foreign, "not an archive");
    d = open(2, foreign);
    {
        // The one box that appears is the error, not an overwrite question.
        BoxAnswerer answerer({BoxAnswerer::Ok});
        d->onNotify(control<IGViewBase>(d, IGEditorOptions::SaveId), 2);
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_NE(answerer.boxes[0].find("could not be opened for writing"), std::string::npos);
    }
    // The failed save must neither replace nor truncate the foreign file.
    EXPECT_EQ(TempFolder::read(foreign), "not an archive");
}

// A save the disk or the folder refuses: a new name leaves no file behind, not
// even an empty archive, an old file keeps every byte, nothing temporary is
// left, the user sees the failure box and the document keeps its old name.
TEST_F(Options, a_failed_save_leaves_no_new_file_and_an_old_one_byte_identical)
{
    const std::string old = folder.file("mission.ca");
    // This archive has a header and a thumbnail, and is handed to the cases that start from an
    // existing file.
    writeArchive(old, "sav0", 0x2005, 1, true);
    // One at a time: the table reader hands back one shared buffer.
    std::string failed = loadTableString(47055);
    failed += "|";
    failed += loadTableString(47030);
    const struct {
        SmallFolder::Kind kind;
        bool existing;
        const char* what;
    } cases[] = {{SmallFolder::NearlyFull, false, "new name, nearly full disk"},
                 {SmallFolder::Full, true, "existing file, full disk"},
                 {SmallFolder::ReadOnly, false, "new name, read-only folder"},
                 {SmallFolder::ReadOnly, true, "existing file, read-only folder"}};
    int tried = 0;
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own small folder, seeded with the old archive when the case needs
        // one, and made full, nearly full or read-only as its kind says.
        SmallFolder small(folder.path() / ("small" + std::to_string(n++)), c.existing ? old : std::string(), c.kind);
        // A kind this machine cannot produce is skipped; tried counts the cases that ran.
        if (!small.usable)
            continue;
        ++tried;
        const std::string path = (small.path / (c.existing ? "mission.ca" : "new.ca")).string();
        const std::string before = c.existing ? TempFolder::read(path) : std::string();
        // The folder listing is taken before the save, so any new or temporary file shows up after
        // it.
        const std::vector<std::string> namesBefore = small.names();
        // These are the document's old path, name and entry, which a failed save must leave as
        // they are.
        state->setDocument("kept.ca", "Kept", "sav1");

        IGEditorOptions* d = open(2, path);
        // A different map name makes any save that got through visible.
        control<IGEdit>(d, IGEditorOptions::NameId)->setTextString("Second", true);
        {
            // Yes to the overwrite question, then OK to the failure.
            BoxAnswerer answerer({BoxAnswerer::Ok, BoxAnswerer::Ok});
            // Stderr is captured only to keep the failure's log out of the test output.
            testing::internal::CaptureStderr();
            d->onNotify(control<IGViewBase>(d, IGEditorOptions::SaveId), 2);
            testing::internal::GetCapturedStderr();
            ASSERT_FALSE(answerer.boxes.empty()) << c.what;
            // The failure is the last box. For an existing file the overwrite question comes
            // first, which is why two Ok answers are queued.
            EXPECT_EQ(answerer.boxes.back(), failed) << c.what;
        }
        EXPECT_EQ(dialog(), nullptr) << c.what;
        EXPECT_EQ(small.names(), namesBefore) << c.what << ": nothing new, nothing temporary";
        if (c.existing) {
            EXPECT_EQ(TempFolder::read(path), before) << c.what;
        }
        EXPECT_EQ(state->filePath, "kept.ca") << c.what;
        EXPECT_EQ(state->mapName, "Kept") << c.what;
        EXPECT_EQ(state->saveSlot, "sav1") << c.what;
    }
    // With no case runnable, the test is skipped rather than passing on nothing.
    if (tried == 0)
        GTEST_SKIP() << "no way to make a folder unwritable here";
}

// A save chosen in the list of an archive that did not exist: the question
// comes, and "no" leaves no file of that name.
TEST_F(Options, a_declined_save_into_a_new_archive_leaves_no_file)
{
    const std::string path = folder.file("declined.ca");
    // No archive exists at this path yet.
    IGEditorOptions* d = open(2, path);
    // Choosing a save by index makes the dialog ask before writing, even though the list is empty
    // and the archive does not exist.
    d->selectedSave = 0;
    {
        // Escape answers no.
        BoxAnswerer answerer({BoxAnswerer::Escape});
        d->onNotify(control<IGViewBase>(d, IGEditorOptions::SaveId), 2);
        EXPECT_EQ(answerer.boxes.size(), 1u);
    }
    EXPECT_EQ(dialog(), nullptr);
    // Declining must leave no file at all, not even an empty archive.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(Options, a_changed_name_forgets_the_chosen_save_and_an_emptied_one_keeps_it)
{
    IGEditorOptions* d = open(2, folder.file("none.ca"));
    SaveRecord record;
    record.header.mapName = "Isles";
    // A record named "Isles" is added by hand and chosen, standing for an existing save.
    d->saveRecords.push_back(record);
    d->selectedSave = 0;
    auto* name = control<IGEdit>(d, IGEditorOptions::NameId);
    // A name equal to the chosen save's name keeps the choice under notification 4098.
    name->setTextString("Isles", false);
    d->onNotify(name, 4098);
    EXPECT_EQ(d->selectedSave, 0);
    // Notification 4099 leaves the choice alone too.
    d->onNotify(name, 4099);
    EXPECT_EQ(d->selectedSave, 0);
    // A name that differs only in case counts as changed, because the match is case-sensitive, so
    // 4098 clears the choice to -1.
    name->setTextString("isles", false);
    d->onNotify(name, 4098);
    EXPECT_EQ(d->selectedSave, -1);
    delete d;
}

TEST_F(Options, a_device_lists_its_modes_from_800_x_600_in_table_order)
{
    VideoDeviceTable& t = theConfiguration.devices;
    // Going by the annotations, three of device 0's modes each fall short of 800 x 600 in one
    // dimension. Device 1's section at the end holds the single mode the last check expects.
    const std::vector<uint8_t> stream = {1, 0, 2, 0,                          // device 0
                                         3, 16, 0x80, 0x02, 0xE0, 0x01, 4, 0, // 640 x 480
                                         3, 16, 0x1F, 0x03, 0x58, 0x02, 4, 0, // 799 x 600
                                         3, 16, 0x20, 0x03, 0x57, 0x02, 4, 0, // 800 x 599
                                         3, 16, 0x20, 0x03, 0x58, 0x02, 4, 0, // 800 x 600
                                         3, 32, 0x00, 0x04, 0x00, 0x03, 4, 0, 4, 1, // 1024 x 768 x 32
                                         1, 0, 2, 1, 3, 16, 0x00, 0x04, 0x00, 0x03, 4, 0, 0};
    std::copy(stream.begin(), stream.end(), t.modeStream);
    t.modeStreamLength = int32_t(stream.size());
    // With 1024 x 768 at 32 bits in force, the second listed mode is the one selected.
    theConfiguration.width = 1024;
    theConfiguration.height = 768;
    theConfiguration.bitsPerPixel = 32;
    IGEditorOptions* d = open(0, "");
    // Modes narrower than 800 or lower than 600 are dropped, so 640 x 480, 799 x 600 and 800 x 599
    // vanish and two modes remain in stream order.
    d->loadVideoModes(0, true);
    ASSERT_EQ(d->videoModeStore.getItemCount(), 2);
    EXPECT_EQ(d->videoModeStore.getItemText(0), "800 x 600 x 16");
    EXPECT_EQ(d->videoModeStore.getItemText(1), "1024 x 768 x 32");
    // videoModes keeps one entry per row shown.
    EXPECT_EQ(d->videoModes.size(), 2u);
    EXPECT_EQ(control<IGListBox>(d, IGEditorOptions::ModeListId)->getSelection(), 1);
    // Indices -1, 256 and 7 name no device in the stream, and each one empties both lists.
    for (int32_t device : {-1, 256, 7}) {
        d->loadVideoModes(device, false);
        EXPECT_EQ(d->videoModeStore.getItemCount(), 0) << device;
        EXPECT_TRUE(d->videoModes.empty());
    }
    // Device 1's own section is read, not device 0's.
    d->loadVideoModes(1, false);
    EXPECT_EQ(d->videoModeStore.getItemText(0), "1024 x 768 x 16");
    delete d;
}

TEST_F(Options, applying_the_mode_in_force_changes_nothing_and_writes_nothing)
{
    // One device with one mode, 1024 x 768 x 16, matches the configuration, so that mode is
    // preselected.
    useDevices({1, 0, 2, 0, 3, 16, 0x00, 0x04, 0x00, 0x03, 4, 0, 0}, 1);
    IGEditorOptions* d = open(0, "");
    ASSERT_EQ(control<IGListBox>(d, IGEditorOptions::ModeListId)->getSelection(), 0);
    EXPECT_TRUE(control<IGViewBase>(d, IGEditorOptions::AcceptId)->active);
    platform::RegistryKey key;
    uint32_t width = 0;
    // video.width is set to 0 first, so any write by the accept would change it.
    if (openEditorRegistryKey(key, nullptr, true))
        key.setValue("video.width", platform::RegistryType::Number32, &width, sizeof width);
    d->onNotify(control<IGViewBase>(d, IGEditorOptions::AcceptId), 2);
    uint32_t size = sizeof width;
    platform::RegistryType type;
    ASSERT_EQ(key.queryValue("video.width", &type, &width, &size), platform::RegistryStatus::Ok);
    EXPECT_EQ(width, 0u);
    // The configuration and refresh stay as they were.
    EXPECT_EQ(theConfiguration.width, 1024u);
    EXPECT_EQ(theConfiguration.refresh, 0);
    delete d;
}

TEST_F(Options, another_device_is_made_and_stored_and_a_failing_one_gives_way_to_the_old)
{
    // Two devices with the same 800 x 600 mode; the null driver stands for both.
    useDevices({1, 0, 2, 0, 3, 16, 0x20, 0x03, 0x58, 0x02, 4, 0, 1, 0, 2, 1, 3, 16, 0x20, 0x03, 0x58, 0x02, 4, 0, 0}, 2);
    VideoDeviceTable& t = theConfiguration.devices;
    // The device list finds a row by its name.
    std::memcpy(t.namePool, "first\0second", 13);
    t.directDrawNames[0] = 0;
    t.directDrawNames[1] = 6;
    // Device 1's identifier differs from device 0's, so a switch shows in the first byte of the
    // configured identifier.
    std::memset(t.directDrawGuids[1], 0x11, 16);
    theConfiguration.candidateCount = 1;
    theConfiguration.candidates[0] = DEVICE_NULL;
    // With these hooks, binding goes through bindOrRefuse, so refusedDrivers decides which
    // attempts fail.
    setDisplayDeviceHooks({contextExists, bindOrRefuse, nullptr});
    platform::RegistryKey key;
    ASSERT_TRUE(openEditorRegistryKey(key, nullptr, true));
    // Reads a stored number, or 0 when the value cannot be read.
    auto stored = [&](const char* name) {
        uint32_t value = 0, size = sizeof value;
        platform::RegistryType type;
        return key.queryValue(name, &type, &value, &size) == platform::RegistryStatus::Ok ? value : 0u;
    };
    const uint32_t zero = 0;
    // Both sizes start at 0, so any stored value comes from an accept.
    key.setValue("video.width", platform::RegistryType::Number32, &zero, sizeof zero);
    key.setValue("video.height", platform::RegistryType::Number32, &zero, sizeof zero);

    IGEditorOptions* d = open(0, "");
    // Picks a device and its first mode as a user would, then accepts.
    auto choose = [&](int32_t device) {
        d->loadVideoModes(device, false);
        control<IGComboBox>(d, IGEditorOptions::DeviceId)->setSelection(device, false);
        control<IGListBox>(d, IGEditorOptions::ModeListId)->setSelection(0);
        d->onNotify(control<IGViewBase>(d, IGEditorOptions::AcceptId), 2);
    };

    // The second device refuses all its attempts: the first comes back as it was.
    refusedDrivers = MAX_DEVICE_ATTEMPTS;
    choose(1);
    // Every refusal was spent, so the new device was tried exactly its maximum number of times.
    EXPECT_EQ(refusedDrivers, 0);
    EXPECT_NE(theRenderDriver, nullptr);
    // The painter environment is bound to the driver now in use.
    EXPECT_EQ(thePainterEnvironment->driver, theRenderDriver);
    EXPECT_EQ(theConfiguration.width, 1024u);
    EXPECT_EQ(theConfiguration.height, 768u);
    EXPECT_EQ(theConfiguration.device[0], 0);
    // A rolled-back switch stores nothing.
    EXPECT_EQ(stored("video.width"), 0u);

    // Accepted, it is kept and only its size is stored.
    choose(1);
    EXPECT_NE(theRenderDriver, nullptr);
    EXPECT_EQ(theConfiguration.width, 800u);
    EXPECT_EQ(theConfiguration.height, 600u);
    // The configured identifier now carries device 1's 0x11 bytes.
    EXPECT_EQ(theConfiguration.device[0], 0x11);
    EXPECT_EQ(stored("video.width"), 800u);
    EXPECT_EQ(stored("video.height"), 600u);
    delete d;
    // Later tests bind without the hooks.
    setDisplayDeviceHooks({});
}

TEST_F(Options, a_device_that_cannot_be_made_again_ends_the_editor_in_order)
{
    useDevices({1, 0, 2, 0, 3, 16, 0x20, 0x03, 0x58, 0x02, 4, 0, 0}, 1);
    theConfiguration.candidateCount = 1;
    theConfiguration.candidates[0] = DEVICE_NULL;
    setDisplayDeviceHooks({contextExists, bindOrRefuse, nullptr});
    // Neither the new mode nor the old one is taken.
    refusedDrivers = 2 * MAX_DEVICE_ATTEMPTS;
    // The state stack is kept to show the editor leaving it.
    const std::vector<GameState*> before = theGame->getStateStack();
    IGEditorOptions* d = open(0, "");
    control<IGListBox>(d, IGEditorOptions::ModeListId)->setSelection(0);
    testing::internal::CaptureStderr();
    d->onNotify(control<IGViewBase>(d, IGEditorOptions::AcceptId), 2);
    const std::string log = testing::internal::GetCapturedStderr();
    // The hooks are removed before any check, so later tests bind normally.
    setDisplayDeviceHooks({});
    EXPECT_EQ(refusedDrivers, 0);
    EXPECT_NE(log.find("could not be made again"), std::string::npos) << log;
    // The fatal message is logged along with the reason.
    EXPECT_NE(log.find(getFatalMessage(5)), std::string::npos) << log;
    // The old settings stay, and the editor state leaves the top of the stack.
    EXPECT_EQ(theConfiguration.width, 1024u);
    // A changed stack shows the editor state was taken off the top.
    EXPECT_NE(theGame->getStateStack(), before);
}

} // namespace
