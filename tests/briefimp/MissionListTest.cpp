// Which files of the missions folder are listed, and what is read of them.
#include "BriefimpTestSupport.h"

#include "briefimp/core/MissionIdentifier.h"
#include "briefimp/core/MissionList.h"
#include "functional/fs/ArchiveIdentifier.h"

#include <algorithm>
#include <filesystem>

using namespace brieftest;

namespace {

Bytes titleEntry(uint32_t length, const Bytes& text)
{
    // A 32-bit length, low byte first, then the text as given, so the stated length and the actual
    // bytes can be made to disagree.
    Bytes out;
    put32(out, length);
    return out + text;
}

std::vector<EntrySpec> missionEntries(const std::string& name, const Bytes& title)
{
    // A full mission has four entries under one name. The first block is 1138 bytes with mission-7
    // at 1024 and the image name at 1040, followed by 258 'b' bytes. The title's length counts its
    // terminating zero.
    Bytes blockA(1138, '\0');
    std::memcpy(blockA.data() + 1024, "mission-7", 10);
    std::memcpy(blockA.data() + 1040, "userbrfstd.tga", 15);
    return {{makeArchiveTag('s', 'h', 'o', 't'), name, Bytes(10, 's')},
            {headTag, name, Bytes(112, 'h')},
            {missionTag, name, blockA + Bytes(258, 'b')},
            {userTextTag, name, titleEntry(uint32_t(title.size() + 1), title + Bytes(1, '\0'))}};
}

class MissionList : public testing::Test {
protected:
    void SetUp() override
    {
        makeMissionIdentifier(mission);
        // map is built from 666, which gives a different identifier, so an archive stamped with it
        // is not a mission.
        makeArchiveIdentifier(666, map);
        host.missionsFolder = folder.path().string();
    }
    void fill()
    {
        ASSERT_TRUE(importDialogProc(importer, DialogEvent::Init));
    }

    TempFolder folder;
    uint8_t mission[16];
    uint8_t map[16];
    RecordingHost host;
    Importer importer{host};
};

TEST_F(MissionList, the_mission_identifier_is_the_editors)
{
    // makeArchiveIdentifier(667) must equal makeMissionIdentifier. The call also overwrites map,
    // which this test no longer needs.
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(mission), 16), Bytes(reinterpret_cast<char*>(makeArchiveIdentifier(667, map)), 16));
}

TEST_F(MissionList, lists_mission_archives_only)
{
    writeArchive(folder.file("first.ca"), missionEntries("sav0", "First"), mission);
    writeArchive(folder.file("map.ca"), missionEntries("sav0", "A map"), map);
    // Files that must not be listed: a map identifier, an archive without a head entry, a text
    // file, a read-only archive and a directory named like an archive.
    writeArchive(folder.file("nohead.ca"), {{missionTag, "x", Bytes(1396, '\0')}}, mission);
    TempFolder::write(folder.file("notes.txt"), "not an archive");
    writeArchive(folder.file("locked.ca"), missionEntries("sav0", "Locked"), mission);
    std::filesystem::permissions(folder.file("locked.ca"), std::filesystem::perms::owner_read);
    std::filesystem::create_directories(folder.path() / "sub.ca");
    writeArchive(folder.file("second.ca"), {{headTag, "default", Bytes(50, 'h')}}, mission);

    ASSERT_TRUE(startImporter(importer, backgroundPicture()));
    fill();
    // Of the rejected files only the text file, which the archive system cannot open, produces a
    // message.
    EXPECT_EQ(host.messages, std::vector<std::string>{"E:Could not open " + folder.file("notes.txt")});
    ASSERT_EQ(importer.missions.size(), 2u);
    ASSERT_EQ(host.rows.size(), 2u);
    // Each record's key is its row index, and the row is the title, a tab and the file name.
    for (const auto& [key, record] : importer.missions)
        EXPECT_EQ(host.rows[size_t(key)], record.title + "\t" + record.fileName);
    std::vector<std::string> rows = host.rows;
    std::sort(rows.begin(), rows.end());
    // The folder order is not fixed, so rows are compared sorted; second.ca has no title and sorts
    // first.
    EXPECT_EQ(rows, (std::vector<std::string>{"\tsecond.ca", "First\tfirst.ca"}));
    EXPECT_EQ(host.selected, 0);

    auto byName = [&](const std::string& name) -> const MissionArchiveInfo& {
        for (const auto& [key, record] : importer.missions)
            if (record.fileName == name)
                return record;
        throw std::runtime_error(name);
    };
    const MissionArchiveInfo& first = byName("first.ca");
    EXPECT_EQ(first.archivePath, folder.file("first.ca"));
    EXPECT_EQ(first.entryName, "sav0");
    std::array<uint8_t, 112> header;
    header.fill('h');
    EXPECT_EQ(first.header, header);
    EXPECT_EQ(first.imageName(), "userbrfstd.tga");
    EXPECT_EQ(first.missionBlockB[257], 'b');

    // A mission without 'mssn' keeps the defaults; a short 'head' is zero past its end.
    const MissionArchiveInfo& second = byName("second.ca");
    EXPECT_EQ(second.entryName, "default");
    // Without a mission entry the record keeps its defaults: mission-0 at offset 1024 and no image
    // name.
    EXPECT_STREQ(reinterpret_cast<const char*>(second.missionBlockA.data() + 1024), "mission-0");
    EXPECT_EQ(second.imageName(), "");
    // The 50-byte head fills header[0..49]; the rest stays zero.
    EXPECT_EQ(second.header[49], 'h');
    EXPECT_EQ(second.header[50], 0);
}

TEST_F(MissionList, titles_as_a_table)
{
    struct Case {
        const char* what;
        Bytes entry;
        std::string title;
    };
    // Lengths count the terminating zero. 255 is accepted and 256 is not. A length longer than the
    // bytes present, or a length cut to two bytes, gives an empty title, and an inner zero ends
    // the text early.
    std::vector<Case> cases = {
        {"a title", titleEntry(6, Bytes("Title\0", 6)), "Title"},
        {"length 0", titleEntry(0, ""), ""},
        {"length 256", titleEntry(256, Bytes(256, 'x')), ""},
        {"length 255", titleEntry(255, Bytes(255, 'y')), std::string(255, 'y')},
        {"fewer bytes than the length", titleEntry(20, "short"), ""},
        {"a cut length", Bytes("\x05\x00", 2), ""},
        {"an inner zero ends it", titleEntry(7, Bytes("Ab\0cde\0", 7)), "Ab"},
    };
    uint8_t id[16];
    makeMissionIdentifier(id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.file("m.ca");
        writeArchive(path, {{headTag, "n", Bytes(112, '\0')}, {userTextTag, "n", c.entry}}, id);
        ArchiveSystem* system = nullptr;
        ASSERT_TRUE(getArchiveSystem(&system));
        Archive* archive = nullptr;
        ASSERT_TRUE(system->openArchive(path.c_str(), &archive));
        MissionArchiveInfo record;
        record.entryName = "n";
        record.title = "";
        // readMissionInfo succeeds in every case; a bad title only leaves the title empty.
        EXPECT_TRUE(readMissionInfo(*archive, record));
        EXPECT_EQ(record.title, c.title);
        archive->release();
        system->release();
    }
}

TEST_F(MissionList, a_short_mission_entry_keeps_the_defaults_past_its_end)
{
    writeArchive(folder.file("short.ca"), {{headTag, "n", Bytes(112, '\0')}, {missionTag, "n", Bytes(1028, 'X')}},
                 mission);
    ASSERT_TRUE(startImporter(importer, backgroundPicture()));
    fill();
    ASSERT_EQ(importer.missions.size(), 1u);
    const MissionArchiveInfo& record = importer.missions.at(0);
    // The 1028 bytes overwrite offsets 0..1027. The default mission-0 at 1024 loses its first four
    // letters, so ion-0 remains from 1028, and the second block stays all zero.
    EXPECT_EQ(record.missionBlockA[1027], 'X');
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(record.missionBlockA.data()) + 1028, 6), Bytes("ion-0\0", 6));
    EXPECT_EQ(record.missionBlockB, decltype(record.missionBlockB){});
    EXPECT_EQ(host.rows, std::vector<std::string>{"\tshort.ca"});
}

TEST_F(MissionList, an_empty_or_missing_folder_lists_nothing)
{
    ASSERT_TRUE(startImporter(importer, backgroundPicture()));
    // A folder that does not exist lists nothing and gives no message, leaving no selection and a
    // clear working image.
    host.missionsFolder = folder.file("missing");
    fill();
    EXPECT_TRUE(host.rows.empty());
    EXPECT_EQ(host.selected, -1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(importer.working->pixel(200, 200), 0u);
}

} // namespace
