// A save with an entry that is there but does not read (a CRC that
// disagrees, a stated size the data does not give, data that does not
// inflate) is refused with the load failure box, and the open document
// stays: taken as absent, the entry's contents would be lost at the next save.
#include "fixtures/MemoryArchive.h"
#include "fixtures/StartedEditor.h"
#include "fixtures/TempFolder.h"
#include "functional/fs/StringTable.h"
#include "game/savegame/GameEntries.h"
#include "game/savegame/SaveEntries.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/MapFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace GameEntryTags;
namespace fs = std::filesystem;
using ZipBytes = std::vector<uint8_t>;

ZipBytes zipFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return ZipBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeZipFile(const fs::path& path, const ZipBytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.good();
}

uint32_t zipWord(const ZipBytes& b, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | (at + size_t(i) < b.size() ? b[at + size_t(i)] : 0);
    return value;
}

void putZipWord(ZipBytes& b, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        b[at + i] = uint8_t(value >> (8 * i));
}

// One entry of a ZIP file: where its directory record and its local header
// stand. A field of the directory record at `offset` stands in the local
// header 2 bytes earlier (CRC, compressed size, size).
struct ZipEntryPlace {
    std::string path; // "tag/name"
    size_t central = 0;
    size_t local = 0;
    size_t data = 0;
    uint16_t method = 0;
};

constexpr size_t CrcField = 16, CompressedField = 20, SizeField = 24;

uint32_t zipField(const ZipBytes& zip, const ZipEntryPlace& at, size_t field)
{
    return zipWord(zip, at.central + field, 4);
}

// The directory's and the local header's field alike, as damage on disk has them.
void putZipField(ZipBytes& zip, const ZipEntryPlace& at, size_t field, uint32_t value)
{
    putZipWord(zip, at.central + field, value);
    putZipWord(zip, at.local + field - 2, value);
}

std::vector<ZipEntryPlace> zipEntryPlaces(const ZipBytes& zip)
{
    std::vector<ZipEntryPlace> places;
    size_t end = zip.size() >= 22 ? zip.size() - 22 : 0;
    while (end > 0 && zipWord(zip, end, 4) != 0x06054b50)
        --end;
    size_t at = zipWord(zip, end + 16, 4);
    for (uint32_t i = 0, count = zipWord(zip, end + 10, 2); i < count && at + 46 <= zip.size(); ++i) {
        if (zipWord(zip, at, 4) != 0x02014b50)
            break;
        const size_t nameLength = zipWord(zip, at + 28, 2);
        ZipEntryPlace place;
        place.path.assign(zip.begin() + ptrdiff_t(at + 46), zip.begin() + ptrdiff_t(at + 46 + nameLength));
        place.central = at;
        place.local = zipWord(zip, at + 42, 4);
        place.data = place.local + 30 + zipWord(zip, place.local + 26, 2) + zipWord(zip, place.local + 28, 2);
        place.method = uint16_t(zipWord(zip, at + 10, 2));
        places.push_back(place);
        at += 46 + nameLength + zipWord(zip, at + 30, 2) + zipWord(zip, at + 32, 2);
    }
    return places;
}

struct EntryDamage {
    const char* name;
    void (*apply)(ZipBytes&, const ZipEntryPlace&);
};

const EntryDamage entryDamages[] = {
    { "one bit of the CRC",
      [](ZipBytes& zip, const ZipEntryPlace& at) { putZipField(zip, at, CrcField, zipField(zip, at, CrcField) ^ 1); } },
    { "the size 100 bytes short",
      [](ZipBytes& zip, const ZipEntryPlace& at) {
          const uint32_t size = zipField(zip, at, SizeField);
          putZipField(zip, at, SizeField, size > 100 ? size - 100 : size / 2);
      } },
    { "data that inflates far past its size",
      [](ZipBytes& zip, const ZipEntryPlace& at) { putZipField(zip, at, SizeField, 1); } },
    { "data that does not inflate",
      // A deflate block of the reserved type; a stored entry's first byte changed.
      [](ZipBytes& zip, const ZipEntryPlace& at) { zip[at.data] = zip[at.data] == 0xFF ? 0xFE : 0xFF; } },
    { "data cut short",
      [](ZipBytes& zip, const ZipEntryPlace& at) {
          putZipField(zip, at, CompressedField, zipField(zip, at, CompressedField) / 2);
      } },
};

struct DamagedEntries : StartedEditor {
    void SetUp() override
    {
        StartedEditor::SetUp();
        runStartLines();
        ASSERT_NE(editor(), nullptr);
    }
    GameSession& s() const { return *editor()->getSession(); }
    uint32_t units() const { return s().database->getRecordCount(s().tables.Units); }
    static MapHeader header()
    {
        MapHeader h;
        h.version = MapHeader::CurrentVersion;
        return h;
    }

    // A copy of the packed sample mission, opened as the editor's document.
    bool openSample(const fs::path& copy) const
    {
        fs::copy_file(std::string(ZK3_BINARY_DIR) + "/data/sample.ca", copy);
        testing::internal::CaptureStderr();
        const bool opened = loadZK3Map(copy.string().c_str(), "sav0", header(), "");
        testing::internal::GetCapturedStderr();
        return opened;
    }

    TempFolder folder;
};

TEST_F(DamagedEntries, every_entry_of_the_sample_mission_damaged_in_any_way_refuses_the_load_and_keeps_the_document)
{
    const fs::path sample = folder.path() / "sample.ca";
    ASSERT_TRUE(openSample(sample));
    ASSERT_EQ(editor()->documentKind, DOCUMENT_MISSION);
    editor()->setDocument("kept.ca", "Kept", "sav1");
    const uint32_t keptUnits = units();
    const int32_t keptPlayers = editor()->playerCount;
    ASSERT_GT(keptUnits, 0u);
    ASSERT_GT(keptPlayers, 0);
    // Copied one at a time: the table reader hands back one shared buffer.
    const std::string caption = loadTableString(47055);
    const std::string box = "[" + caption + "] " + loadTableString(47054);

    const ZipBytes pristine = zipFileBytes(sample);
    const std::vector<ZipEntryPlace> places = zipEntryPlaces(pristine);
    std::vector<std::string> paths;
    for (const ZipEntryPlace& place : places)
        paths.push_back(place.path);
    for (const char* kind : { "head/sav0", "terr/sav0", "play/sav0", "euni/sav0", "mssn/sav0", "kntd/sav0" })
        ASSERT_NE(std::find(paths.begin(), paths.end(), kind), paths.end()) << kind;

    for (const ZipEntryPlace& place : places) {
        for (const EntryDamage& damage : entryDamages) {
            const std::string what = place.path + ", " + damage.name;
            ZipBytes bytes = pristine;
            damage.apply(bytes, place);
            const fs::path damaged = folder.path() / "damaged.ca";
            ASSERT_TRUE(writeZipFile(damaged, bytes)) << what;
            testing::internal::CaptureStderr();
            const bool loaded = loadZK3Map(damaged.string().c_str(), "sav0", header(), "");
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_NE(log.find("entry '" + place.path + "'"), std::string::npos) << what << "\n" << log;
            EXPECT_EQ(units(), keptUnits) << what;
            EXPECT_EQ(editor()->playerCount, keptPlayers) << what;
            EXPECT_EQ(editor()->documentKind, DOCUMENT_MISSION) << what;
            if (place.path == "shot/sav0") {
                // The thumbnail holds nothing of the user's and every save makes it anew.
                EXPECT_TRUE(loaded) << what << "\n" << log;
                EXPECT_NE(log.find("makes it anew"), std::string::npos) << what << "\n" << log;
                EXPECT_EQ(log.find(box), std::string::npos) << what << "\n" << log;
                editor()->setDocument("kept.ca", "Kept", "sav1");
                continue;
            }
            EXPECT_FALSE(loaded) << what << "\n" << log;
            EXPECT_NE(log.find(box), std::string::npos) << what << "\n" << log;
            EXPECT_EQ(log.find("LOADING MAP SUCCEEDED"), std::string::npos) << what << "\n" << log;
            EXPECT_EQ(editor()->filePath, "kept.ca") << what;
        }
    }
}

// The session's own load tells an entry that is there but does not open
// from an absent one, and refuses the save before it starts a game.
TEST_F(DamagedEntries, the_sessions_load_refuses_a_save_whose_entry_is_there_but_does_not_open)
{
    ASSERT_TRUE(openSample(folder.path() / "sample.ca"));
    MemoryArchive saved;
    ASSERT_TRUE(saveSessionDocument("sav0", &saved, nullptr));
    const uint32_t keptUnits = units();
    const MapHeader h = header();
    for (const auto& [key, bytes] : saved.entries) {
        MemoryArchive archive = saved;
        archive.damagedTags.insert(key.first);
        LoadedEditorData loaded;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(s().load("sav0", &archive, &h, loaded)) << std::hex << key.first;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(units(), keptUnits) << std::hex << key.first;

        // Read on its own, the row says the same; an absent entry of the kind reads as nothing to read.
        if (key.first == Terr || !saveEntry(key.first).read)
            continue;
        LoadContext context { s(), "sav0", &archive, MapHeader::CurrentVersion, loaded };
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readSaveEntry(saveEntry(key.first), context)) << std::hex << key.first;
        archive.entries.erase(key);
        EXPECT_TRUE(readSaveEntry(saveEntry(key.first), context)) << std::hex << key.first;
        testing::internal::GetCapturedStderr();
    }
}

} // namespace
