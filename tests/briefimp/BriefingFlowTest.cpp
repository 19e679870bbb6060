// Save, show and Delete on copies of the sample mission, and archives that
// refuse an entry, cut a write or fail their commit.
#include "BriefimpTestSupport.h"

#include "briefimp/core/MissionList.h"
#include "briefimp/core/MissionIdentifier.h"
#include "briefimp/core/UserImage.h"

#include <filesystem>
#include <functional>

using namespace brieftest;

namespace {

// Passes every call to a real archive, failing the ones a test asks for.
struct Faults {
    uint32_t refuseTag = 0;   // createEntry of this tag fails
    uint32_t cutTag = 0;      // writes of this tag's entry stop half way
    bool failCommit = false;
    // Raised by each FaultyArchive built and lowered by its release, so it counts the wrappers
    // still held.
    int liveArchives = 0;
};

// Asks the real writer for only half of each buffer, so the caller sees a short write: a 9-byte
// write passes 4 bytes on.
class CutWriter : public ArchiveEntryWriter {
public:
    explicit CutWriter(ArchiveEntryWriter* real) : real_(real) {}
    void release() override
    {
        // The wrapper owns the writer it wraps and releases it before deleting itself.
        real_->release();
        delete this;
    }
    bool write(uint32_t size, const void* buffer, uint32_t* written) override
    {
        return real_->write(size / 2, buffer, written);
    }

private:
    ArchiveEntryWriter* real_;
};

class FaultyArchive : public Archive {
public:
    // Takes over the real archive's reference and counts itself as held in the shared Faults.
    FaultyArchive(Archive* real, Faults& faults) : real_(real), faults_(faults) { ++faults_.liveArchives; }
    void addRef() override { real_->addRef(); }
    void release() override
    {
        --faults_.liveArchives;
        real_->release();
        delete this;
    }
    bool getIdentifier(uint8_t id[16]) override { return real_->getIdentifier(id); }
    bool createIterator(ArchiveIterator** it) override { return real_->createIterator(it); }
    bool openEntry(uint32_t tag, const char* name, ArchiveEntry** entry) override { return real_->openEntry(tag, name, entry); }
    bool createEntry(uint32_t tag, const char* name, ArchiveEntryWriter** writer) override
    {
        // A refused tag fails before the real archive is touched, and hands back a null writer.
        if (tag == faults_.refuseTag) {
            *writer = nullptr;
            return false;
        }
        if (!real_->createEntry(tag, name, writer))
            return false;
        // Only the cut tag's writer is wrapped; the others come back as the real archive gave
        // them.
        if (tag == faults_.cutTag)
            *writer = new CutWriter(*writer);
        return true;
    }
    bool setIdentifier(const uint8_t id[16]) override { return real_->setIdentifier(id); }
    bool rollback() override { return real_->rollback(); }
    // A failing commit skips the real commit, so pending changes never reach the file.
    bool commit() override { return faults_.failCommit ? false : real_->commit(); }
    bool deleteEntry(uint32_t tag, const char* name) override { return real_->deleteEntry(tag, name); }
    bool getEntrySize(uint32_t tag, const char* name, uint64_t* size) override
    {
        return real_->getEntrySize(tag, name, size);
    }

private:
    Archive* real_;
    Faults& faults_;
};

// Points at the running test's Faults, which FaultySystem reads each time it opens an archive. The
// fixture sets it in SetUp and clears it in TearDown.
Faults* activeFaults = nullptr;

class FaultySystem : public ArchiveSystem {
public:
    explicit FaultySystem(ArchiveSystem* real) : real_(real) {}
    void release() override
    {
        real_->release();
        delete this;
    }
    bool openArchiveForUpdate(const char* path, Archive** archive) override
    {
        // Read and update opens come back wrapped with the current faults; createArchive passes
        // through unwrapped.
        if (!real_->openArchiveForUpdate(path, archive) || !*archive)
            return false;
        *archive = new FaultyArchive(*archive, *activeFaults);
        return true;
    }
    bool createArchive(const char* path, Archive** archive) override { return real_->createArchive(path, archive); }
    bool openArchive(const char* path, Archive** archive) override
    {
        if (!real_->openArchive(path, archive) || !*archive)
            return false;
        *archive = new FaultyArchive(*archive, *activeFaults);
        return true;
    }
    void setLanguage(uint16_t id) override { real_->setLanguage(id); }

private:
    ArchiveSystem* real_;
};

// Matches the importer's obtainArchiveSystem hook, which the fixture replaces with this. The
// wrapper takes over the real system's reference.
bool obtainFaultySystem(ArchiveSystem** out)
{
    ArchiveSystem* real = nullptr;
    if (!getArchiveSystem(&real))
        return false;
    *out = new FaultySystem(real);
    return true;
}

// Records, for every message, whether an archive was still held at that moment.
class WatchingHost : public RecordingHost {
public:
    void showMessage(const std::string& text, bool error) override
    {
        RecordingHost::showMessage(text, error);
        // Tests expect 0 here at every message, meaning the importer has released its archive by
        // the time it reports.
        heldDuringMessage.push_back(activeFaults->liveArchives);
    }
    std::vector<int> heldDuringMessage;
};

// The entry name the editor saves the sample mission under.
constexpr char sampleEntry[] = "sav0";

// A copy of the sample mission in a missions folder, listed by an importer
// whose archive system can be made to fail.
class BriefingFlow : public testing::Test {
protected:
    void SetUp() override
    {
        // activeFaults and the hook are set before startImporter and Init, so every archive the
        // importer opens while listing is wrapped.
        activeFaults = &faults;
        path = folder.file("sample.ca");
        // Each test works on its own copy, so writes never touch the shared sample.
        std::filesystem::copy_file(sampleMission(), path);
        host.missionsFolder = folder.path().string();
        importer.obtainArchiveSystem = obtainFaultySystem;
        ASSERT_TRUE(startImporter(importer, backgroundPicture()));
        ASSERT_TRUE(importDialogProc(importer, DialogEvent::Init));
        // The single row is the sample's title and file name joined by a tab, and Init selects it.
        ASSERT_EQ(host.rows, std::vector<std::string>{"Sample mission\tsample.ca"});
        ASSERT_EQ(host.selected, 0);
        host.messages.clear();
    }
    void TearDown() override { activeFaults = nullptr; }

    MissionArchiveInfo& record() { return importer.missions.at(0); }
    // The 16 bytes at offset 1040 of the first mission block hold the briefing image name, which
    // Save sets to noway.
    Bytes field() const { return Bytes(reinterpret_cast<const char*>(importer.missions.at(0).missionBlockA.data()) + 1040, 16); }
    void loadPicture(const char* name)
    {
        // The recording host hands this path to the chooser, so LoadImage loads it without a
        // dialog.
        host.chosen = samplePicture(name);
        importDialogProc(importer, DialogEvent::LoadImage);
    }

    TempFolder folder;
    std::string path;
    Faults faults;
    WatchingHost host;
    Importer importer{host};
};

TEST_F(BriefingFlow, save_of_an_empty_image_writes_the_whole_entry_and_names_it)
{
    Bytes missionBefore = readEntry(path, missionTag, sampleEntry);
    // No picture is loaded, so the working image is empty, yet Save still writes a full image
    // entry.
    importDialogProc(importer, DialogEvent::Save);
    EXPECT_EQ(host.messages, std::vector<std::string>{"I:Saved " + path});
    EXPECT_EQ(host.heldDuringMessage, std::vector<int>{0});

    Bytes image = readEntry(path, imageTag, "noway");
    // 332148 is a 20-byte header plus 428 × 388 pixels at two bytes each (332128), the layout the
    // imageEntry lambda further down builds.
    ASSERT_EQ(image.size(), 332148u);
    EXPECT_EQ(image.substr(0, 4), Bytes("\xAC\x01\x84\x01", 4));
    // For an empty image every byte after the first four is zero.
    EXPECT_EQ(image.find_first_not_of('\0', 4), Bytes::npos);

    // "noway\0" over "userbrfstd.tga": bytes 6..15 keep the old tail.
    Bytes expectedField = Bytes("noway\0", 6) + Bytes("fstd.tga\0\0", 10);
    Bytes mission = readEntry(path, missionTag, sampleEntry);
    // The entry keeps its 1396 bytes, and only bytes 1040..1055 may differ from before, as the
    // next two checks show.
    ASSERT_EQ(mission.size(), 1396u);
    EXPECT_EQ(mission.substr(1040, 16), expectedField);
    EXPECT_EQ(mission.substr(0, 1040), missionBefore.substr(0, 1040));
    EXPECT_EQ(mission.substr(1056), missionBefore.substr(1056));
    // The in-memory record is updated to match the file.
    EXPECT_EQ(field(), expectedField);
}

TEST_F(BriefingFlow, a_saved_picture_shows_again_at_four_bits_a_channel)
{
    loadPicture("briefing.tga");
    // This pixel lies inside the picture and is non-zero, so a lost image would show.
    uint32_t before = importer.working->pixel(214, 194);
    ASSERT_NE(before, 0u);
    importDialogProc(importer, DialogEvent::Save);
    // Clearing the working image first makes the check below prove that selecting the row reloaded
    // it from the archive.
    importer.working->fill(0);
    host.invalidations = 0;
    importDialogProc(importer, DialogEvent::SelectionChanged);
    // Stored pixels pass through toEntryPixel and back, which keeps four bits a channel, so the
    // reloaded pixel equals that round trip rather than the original.
    EXPECT_EQ(importer.working->pixel(214, 194), fromEntryPixel(toEntryPixel(before)));
    EXPECT_EQ(importer.working->pixel(0, 0), 0u);
    // Exactly one preview redraw for the reload.
    EXPECT_EQ(host.invalidations, 1);
}

TEST_F(BriefingFlow, delete_removes_the_image_and_a_second_delete_changes_nothing)
{
    loadPicture("briefing.bmp");
    importDialogProc(importer, DialogEvent::Save);
    host.messages.clear();
    host.heldDuringMessage.clear();

    // A successful delete removes the image entry, zeroes the whole 16-byte name field in both
    // file and record, and clears the working image.
    importDialogProc(importer, DialogEvent::DeleteImage);
    EXPECT_EQ(host.messages, std::vector<std::string>{"I:Cleared image from" + path});
    EXPECT_EQ(host.heldDuringMessage, std::vector<int>{0});
    EXPECT_EQ(readEntry(path, imageTag, "noway"), "<none>");
    EXPECT_EQ(readEntry(path, missionTag, sampleEntry).substr(1040, 16), Bytes(16, '\0'));
    EXPECT_EQ(field(), Bytes(16, '\0'));
    EXPECT_EQ(importer.working->pixel(214, 194), 0u);

    // The second delete finds no image entry. It reports an error, leaves the file byte for byte
    // as it was and keeps the picture just loaded.
    Bytes file = TempFolder::read(path);
    loadPicture("briefing.bmp");
    importDialogProc(importer, DialogEvent::DeleteImage);
    EXPECT_EQ(host.messages.back(), "E:Error writing" + path);
    EXPECT_EQ(TempFolder::read(path), file);
    EXPECT_NE(importer.working->pixel(214, 194), 0u);
}

TEST_F(BriefingFlow, a_failing_archive_leaves_the_file_and_the_record_as_they_were)
{
    struct Case {
        const char* what;
        bool save;
        Faults faults;
    };
    // Faults fields in order: refuseTag, cutTag, failCommit, liveArchives.
    std::vector<Case> cases = {
        {"save: image entry refused", true, {imageTag, 0, false, 0}},
        {"save: mission entry refused", true, {missionTag, 0, false, 0}},
        {"save: image write cut", true, {0, imageTag, false, 0}},
        {"save: mission write cut", true, {0, missionTag, false, 0}},
        {"save: commit fails", true, {0, 0, true, 0}},
        {"delete: mission entry refused", false, {missionTag, 0, false, 0}},
        {"delete: commit fails", false, {0, 0, true, 0}},
    };
    // An image already stored, so that Delete has something to remove.
    loadPicture("briefing.tga");
    importDialogProc(importer, DialogEvent::Save);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = TempFolder::read(path);
        Bytes before = field();
        faults = c.faults;
        host.messages.clear();
        host.heldDuringMessage.clear();
        // Save must not name its image, Delete must not clear the name.
        std::memcpy(record().missionBlockA.data() + 1040, c.save ? "other\0" : "noway\0", 6);
        Bytes held = field();
        importDialogProc(importer, c.save ? DialogEvent::Save : DialogEvent::DeleteImage);
        // Each failure gives one error, reported after the archive was released, and leaves the
        // file unchanged.
        EXPECT_EQ(host.messages, std::vector<std::string>{"E:Error writing" + path});
        EXPECT_EQ(host.heldDuringMessage, std::vector<int>{0});
        EXPECT_EQ(TempFolder::read(path), file);
        EXPECT_EQ(field(), held);
        // Restores the real name and clears the faults, so the next case starts from the stored
        // image.
        std::memcpy(record().missionBlockA.data() + 1040, before.data(), 16);
        faults = Faults{};
    }
}

TEST_F(BriefingFlow, images_that_cannot_be_shown_leave_the_working_image_clear)
{
    // Image entry: 16-bit width and height, a 32-bit flag, 12 zero bytes, then 0xFF pixel bytes;
    // 428 × 388 × 2 bytes make a full image.
    auto imageEntry = [](uint32_t w, uint32_t h, uint32_t flag, size_t pixelBytes) {
        Bytes out;
        put16(out, w);
        put16(out, h);
        put32(out, flag);
        out.append(12, '\0');
        return out + Bytes(pixelBytes, '\xFF');
    };
    struct Case {
        const char* what;
        Bytes entry;
        bool stored;
    };
    // Only whole is shown: 428 × 388, flag 0, every pixel byte present. One byte short, a width of
    // 427, flag 1 or a 10-byte header is refused.
    std::vector<Case> cases = {
        {"compressed", imageEntry(428, 388, 1, 428 * 388 * 2), true},
        {"wrong size", imageEntry(427, 388, 0, 428 * 388 * 2), true},
        {"short pixel data", imageEntry(428, 388, 0, 428 * 388 * 2 - 1), true},
        {"short header", imageEntry(428, 388, 0, 0).substr(0, 10), true},
        {"missing", Bytes(), false},
        {"whole", imageEntry(428, 388, 0, 428 * 388 * 2), true},
    };
    uint8_t id[16];
    makeMissionIdentifier(id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<EntrySpec> entries = {{headTag, "default", Bytes(112, '\0')}};
        if (c.stored)
            entries.push_back({imageTag, "noway", c.entry});
        // Each round rewrites the archive at the same path with the mission identifier, so the
        // record from SetUp still points at it.
        writeArchive(path, entries, id);
        // Filled with 0x55, so a refused image must actively clear the working image to 0.
        importer.working->fill(0x55);
        host.messages.clear();
        bool shown = loadBriefingImage(importer, record());
        EXPECT_EQ(shown, std::string(c.what) == "whole");
        EXPECT_EQ(importer.working->pixel(427, 387), shown ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(importer.working->pixel(0, 0), shown ? 0xFFFFFFFFu : 0u);
        // Unreadable or missing image entries are dropped without a message.
        EXPECT_TRUE(host.messages.empty());
    }
    // Only a missing archive file is reported: once for the load, then once each for Save and
    // Delete.
    std::filesystem::remove(path);
    EXPECT_FALSE(loadBriefingImage(importer, record()));
    EXPECT_EQ(host.messages, std::vector<std::string>{"E:Could not open " + path});
    host.messages.clear();
    importDialogProc(importer, DialogEvent::Save);
    importDialogProc(importer, DialogEvent::DeleteImage);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"E:Could not open " + path, "E:Could not open " + path}));
}

TEST_F(BriefingFlow, without_a_selected_row_save_and_delete_do_nothing)
{
    Bytes file = TempFolder::read(path);
    // -1 means no selection and 5 is past the single row; in neither case may the file change or a
    // message appear.
    host.selected = -1;
    importDialogProc(importer, DialogEvent::Save);
    importDialogProc(importer, DialogEvent::DeleteImage);
    host.selected = 5;
    importDialogProc(importer, DialogEvent::Save);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(TempFolder::read(path), file);
}

TEST(ImporterStart, without_an_archive_system_or_a_background_it_says_so)
{
    RecordingHost host;
    Importer importer(host);
    // The message names ./resource/background.tga whatever path was passed.
    EXPECT_FALSE(startImporter(importer, "/nonexistent/background.tga"));
    EXPECT_EQ(host.messages, std::vector<std::string>{"E:couldn't load ./resource/background.tga"});

    RecordingHost host2;
    Importer second(host2);
    ASSERT_TRUE(startImporter(second, backgroundPicture()));
    // A hook that yields no system makes Init fail with one internal error and list no rows.
    second.obtainArchiveSystem = [](ArchiveSystem** out) {
        *out = nullptr;
        return false;
    };
    EXPECT_FALSE(importDialogProc(second, DialogEvent::Init));
    EXPECT_EQ(host2.messages, std::vector<std::string>{"E:Internal error ( archivesystem)"});
    EXPECT_TRUE(host2.rows.empty());
    // A picture still loads into the working image.
    host2.chosen = samplePicture("briefing.bmp");
    importDialogProc(second, DialogEvent::LoadImage);
    EXPECT_NE(second.working->pixel(214, 194), 0u);
    EXPECT_TRUE(importDialogProc(second, DialogEvent::Destroy));
}

} // namespace
