/*
 * Builds the mission list from the missions folder named by the registry value. fillMissionList
 * passes each writable plain file to addMissionFile, which keeps it only when the archive
 * identifier matches and a 'head' entry exists. readMissionInfo then fills the record from the
 * entries sharing that entry's name. Rows are set from the records in key order, and the first row
 * is selected and its picture shown.
 */
#include "briefimp/core/MissionList.h"

#include "briefimp/core/BriefingEntries.h"
#include "briefimp/core/MissionIdentifier.h"
#include "functional/fs/LittleEndian.h"

#include <cstring>
#include <vector>

namespace {

// Reads up to `size` bytes into `field`; bytes the entry does not hold keep
// what the field had.
void readInto(ArchiveEntry& entry, void* field, uint32_t size)
{
    uint32_t got = 0;
    // The read's result and byte count are ignored.
    entry.read(size, field, &got);
}

} // namespace

bool readTitleText(ArchiveEntry& entry, std::string& text)
{
    uint8_t lengthBytes[4] = {};
    uint32_t got = 0;
    if (!entry.read(4, lengthBytes, &got) || got != 4)
        return false;
    uint32_t length = readLE32(lengthBytes, 0);
    // The length must be 1 to 255, so the text plus a terminator fits the 256-byte buffer.
    if (length == 0 || length >= 256)
        return false;
    char buffer[256] = {};
    if (!entry.read(length, buffer, &got) || got != length)
        return false;
    // The text stops at the first zero byte: length 5 with bytes "ab\0cd" gives "ab".
    text.assign(buffer, strnlen(buffer, length));
    return true;
}

bool readMissionInfo(Archive& archive, MissionArchiveInfo& record)
{
    const char* name = record.entryName.c_str();
    bool any = false;
    ArchiveEntry* entry = nullptr;
    if (archive.openEntry(headTag, name, &entry) && entry) {
        // The header is zeroed first so a short entry leaves zeros, unlike the mission blocks
        // below, which keep earlier bytes such as the constructor's "mission-0".
        record.header.fill(0);
        readInto(*entry, record.header.data(), uint32_t(record.header.size()));
        entry->release();
        any = true;
    }
    entry = nullptr;
    if (archive.openEntry(missionTag, name, &entry) && entry) {
        // Block B is read from where block A stopped in the same entry.
        readInto(*entry, record.missionBlockA.data(), uint32_t(record.missionBlockA.size()));
        readInto(*entry, record.missionBlockB.data(), uint32_t(record.missionBlockB.size()));
        entry->release();
        any = true;
    }
    entry = nullptr;
    if (archive.openEntry(userTextTag, name, &entry) && entry) {
        readTitleText(*entry, record.title);
        entry->release();
        any = true;
    }
    return any;
}

void addMissionFile(Importer& importer, const std::string& path, const std::string& fileName)
{
    Archive* archive = nullptr;
    if (!importer.archives->openArchive(path.c_str(), &archive) || !archive) {
        importer.host.showMessage("Could not open " + path, true);
        return;
    }
    uint8_t expected[16], identifier[16] = {};
    makeMissionIdentifier(expected);
    bool mission = archive->getIdentifier(identifier) && std::memcmp(expected, identifier, 16) == 0;
    // The expected identifier is wiped once it has been compared.
    std::memset(expected, 0, sizeof expected);
    ArchiveIterator* iterator = nullptr;
    if (!mission || !archive->createIterator(&iterator) || !iterator) {
        archive->release();
        return;
    }
    bool found = false;
    // Only the first 'head' entry is used, and its name becomes the entry name for all three
    // entries.
    while (!iterator->atEnd()) {
        uint32_t tag = 0;
        iterator->getTag(&tag);
        if (tag == headTag) {
            found = true;
            break;
        }
        iterator->next();
    }
    if (found) {
        MissionArchiveInfo record;
        char name[32] = {};
        iterator->getName(name);
        // strnlen bounds the name to the 32-byte buffer even when no zero byte ends it.
        record.entryName.assign(name, strnlen(name, sizeof name));
        record.archivePath = path;
        record.fileName = fileName;
        readMissionInfo(*archive, record);
        // Keys follow insertion order, 0 for the first mission added, so they line up with the
        // list rows.
        int32_t key = int32_t(importer.missions.size());
        importer.missions.emplace(key, std::move(record));
    }
    iterator->release();
    archive->release();
}

void fillMissionList(Importer& importer)
{
    if (!importer.archives)
        return;
    std::string folder = importer.host.readRegistrySetting("path.missions");
    std::vector<FolderEntry> found;
    // Without a usable value there is no folder: "/*.*" would list the root.
    bool listed = !folder.empty() && importer.host.listFolder(folder + "/*.*", found);
    // Cleared even when listing fails, so earlier missions do not outlive a new fill.
    importer.missions.clear();
    if (listed) {
        for (const FolderEntry& entry : found) {
            if (entry.readOnly || entry.folder)
                continue;
            addMissionFile(importer, folder + "/" + entry.name, entry.name);
        }
    }
    std::vector<std::string> rows;
    for (const auto& [key, record] : importer.missions)
        rows.push_back(record.title + "\t" + record.fileName);
    importer.host.setRows(rows);
    if (!importer.missions.empty()) {
        importer.host.selectRow(0);
        showBriefingImage(importer, importer.missions.begin()->second);
    }
}
