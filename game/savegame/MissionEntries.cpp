// The mission's entries: the blocks of 'mssn' with the goal blocks 'addg' that
// only loading reads, the players' end-user scripts ('scrp') and the user
// texts with the goal summary ('utxt').
#include "game/savegame/SaveEntries.h"

#include "functional/framework/Log.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"
#include "game/goals/MissionGoalLoading.h"
#include "game/session/GameSession.h"
#include "zk3archive/Archive.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace GameEntryTags;

constexpr size_t GoalBlockSize = 2 * GOAL_TEXT_FIELD;
constexpr char DefaultBriefingImage[] = "userbrfstd.tga";

// A bare name "euai_NN.cs" or "euhu_NN.cs" as the script choice makes it: no
// folder, no tag, nothing else a stored name could make the next save open.
bool isScriptFileName(const std::string& name)
{
    if (name.size() < 10 || name.size() >= SCRIPT_NAME_FIELD)
        return false;
    if (name.compare(0, 5, "euai_") != 0 && name.compare(0, 5, "euhu_") != 0)
        return false;
    if (name.compare(name.size() - 3, 3, ".cs") != 0)
        return false;
    for (size_t i = 5; i + 3 < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The script file's bytes as far as they could be read; empty when it does not open.
std::vector<uint8_t> readScriptFile(const std::string& name)
{
    std::vector<uint8_t> bytes;
    if (!isScriptFileName(name) || !theRootSystem)
        return bytes;
    std::unique_ptr<FSFile> file(theRootSystem->open(name.c_str()));
    if (!file)
        return bytes;
    const int32_t size = file->seek(0, 2);
    if (size <= 0 || file->seek(0, 0) != 0)
        return bytes;
    bytes.resize(size_t(size));
    const int32_t got = file->read(bytes.data(), size);
    bytes.resize(size_t(got > 0 ? got : 0));
    return bytes;
}

void writeText(EntryWriter& out, const std::optional<std::string>& text)
{
    if (!text) {
        out.u32(0);
        return;
    }
    // Up to the first zero, as the text is shown.
    const size_t length = std::strlen(text->c_str());
    out.u32(uint32_t(length + 1));
    out.bytes(text->c_str(), uint32_t(length + 1));
}

// A stored text: its length counts the zero and is bounded by the bytes
// left in the entry; the text ends at its first zero. False when the entry
// ends inside it.
bool readText(EntryReader& in, uint32_t& left, std::optional<std::string>& text)
{
    uint32_t length = 0;
    if (left < 4 || !in.u32(length))
        return false;
    left -= 4;
    if (length == 0)
        return true;
    if (length > left)
        return false;
    std::vector<char> bytes(length);
    if (!in.bytes(bytes.data(), length))
        return false;
    left -= length;
    text = std::string(bytes.data(), strnlen(bytes.data(), length));
    return true;
}

// Reads up to size bytes into out; what a short entry lacks keeps its value.
void readAvailable(EntryReader& in, uint8_t* out, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (!in.u8(out[i]))
            return;
}

bool isChosen(const SavedPlayerSlot& slot)
{
    return slot.player != 0 && slot.scriptChosen;
}

std::string fieldText(const std::array<char, SCRIPT_NAME_FIELD>& field)
{
    return std::string(field.data(), strnlen(field.data(), field.size()));
}

void readAddgEntry(LoadContext& c)
{
    ArchiveEntry* entry = nullptr;
    if (!openSaveEntry(c.archive, Addg, c.name, &entry))
        return;
    EntryReader in(entry);
    int32_t n = 0;
    if (in.s32(n) && n > 0) {
        uint32_t skipped = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (c.editor.goalBlocks.size() < MAX_EXTRA_CONDITIONS) {
                GoalTextBlock block;
                if (!in.bytes(block.data(), uint32_t(block.size())))
                    break;
                c.editor.goalBlocks.push_back(block);
            } else {
                if (!in.skip(uint32_t(GoalBlockSize)))
                    break;
                ++skipped;
            }
        }
        if (skipped > 0)
            logPrintf("%u further goal blocks skipped: the mission holds %zu conditions\n", skipped, MISSION_CONDITIONS);
    }
    entry->release();
}

} // namespace

bool writeMssnEntry(SaveContext& c, ArchiveEntryWriter* writer)
{
    EntryWriter out(writer);
    std::array<uint8_t, MISSION_BLOCK_A> blockA = c.editor->missionRecord->blockA;
    if (blockA[MISSION_IMAGE_OFFSET] == 0)
        std::memcpy(blockA.data() + MISSION_IMAGE_OFFSET, DefaultBriefingImage, sizeof DefaultBriefingImage);
    out.bytes(blockA.data(), uint32_t(blockA.size()));
    out.bytes(c.editor->missionRecord->blockB.data(), uint32_t(c.editor->missionRecord->blockB.size()));
    return out.flush();
}

// 'mssn' decides the document kind; its goal texts name the re-created
// units, 'addg' adds the goals of further conditions.
bool readMssnEntry(LoadContext& c, ArchiveEntry* entry)
{
    LoadedEditorData& loaded = c.editor;
    {
        EntryReader in(entry);
        std::memcpy(loaded.blockA.data() + MISSION_ID_OFFSET, "mission-0", 10);
        readAvailable(in, loaded.blockA.data(), loaded.blockA.size());
        readAvailable(in, loaded.blockB.data(), loaded.blockB.size());
    }
    loaded.mission = true;
    // Rewritten once; kept in the record when they fit, so the next save names the new ids.
    for (int i = 0; i < 2; ++i) {
        uint8_t* field = loaded.blockA.data() + i * GOAL_TEXT_FIELD;
        std::string& text = loaded.goalTexts[i];
        text = readGoalField(field);
        c.session.remapObjectIds(text, c.units);
        if (text.size() <= GOAL_TEXT_MAX) {
            std::memset(field, 0, GOAL_TEXT_FIELD);
            std::memcpy(field, text.data(), text.size());
        } else {
            logPrintf("goal text of %zu characters after the unit ids were renewed: kept as saved\n", text.size());
        }
    }
    readAddgEntry(c);
    return true;
}

bool anyScriptChosen(const SaveContext& c)
{
    const bool any = c.editor && std::any_of(c.editor->players.begin(), c.editor->players.end(), isChosen);
    if (!any)
        logPrintf("savePlayerScripts: no player scripts were selected by the user\n");
    return any;
}

bool writeScrpEntry(SaveContext& c, ArchiveEntryWriter* writer)
{
    EntryWriter out(writer);
    out.u32(uint32_t(std::count_if(c.editor->players.begin(), c.editor->players.end(), isChosen)));
    for (const SavedPlayerSlot& slot : c.editor->players) {
        if (!isChosen(slot))
            continue;
        const PlayerId id = c.session.getPlayerId(slot.player);
        const std::string name = fieldText(slot.scriptFileName);
        logPrintf("saving script named %s , for player%d\n", name.c_str(), int(id));
        out.u32(id);
        out.bytes(slot.scriptFileName.data(), SCRIPT_NAME_FIELD);
        const std::vector<uint8_t> bytes = readScriptFile(name);
        if (bytes.empty())
            logPrintf("unable to open enduser script file: %s\n", name.c_str());
        // The size written is what was read, so the block always matches its bytes.
        out.u32(uint32_t(bytes.size()));
        if (!bytes.empty())
            out.bytes(bytes.data(), uint32_t(bytes.size()));
    }
    // An optional entry: a short one costs no other.
    if (!out.flush())
        logPrintf("<EditInGameState> savePlayerScripts: the entry could not be written whole\n");
    return true;
}

bool readScrpEntry(LoadContext& c, ArchiveEntry* entry)
{
    if (!c.editor.mission)
        return true;
    EntryReader in(entry);
    int32_t count = 0;
    in.s32(count);
    for (int32_t block = 0; block < count && !in.failed(); ++block) {
        uint32_t id = 0;
        uint32_t size = 0;
        char field[SCRIPT_NAME_FIELD];
        if (!in.u32(id) || !in.bytes(field, sizeof field) || !in.u32(size) || !in.skip(size))
            break;
        const std::string name(field, strnlen(field, sizeof field));
        if (name.size() == sizeof field || !isScriptFileName(name)) {
            logPrintf("<EditInGameState> loadScriptsFromArchive: block %d has no script file name - skipped\n",
                      int(block));
            continue;
        }
        c.editor.scripts.push_back({ PlayerId(id & 0xFF), name, size });
    }
    if (in.failed())
        logPrintf("<EditInGameState> loadScriptsFromArchive: the entry ends inside a block - the rest is ignored\n");
    return true;
}

bool writeUtxtEntry(SaveContext& c, ArchiveEntryWriter* writer)
{
    EntryWriter out(writer);
    const MissionRecord& mission = *c.editor->missionRecord;
    writeText(out, mission.missionName);
    writeText(out, mission.shortText);
    writeText(out, mission.longText);
    out.u32(1);
    writeText(out, c.editor->goalSummary);
    if (!out.flush())
        logPrintf("<EditInGameState> saveUserTexts: the entry could not be written whole\n");
    return true;
}

bool readUtxtEntry(LoadContext& c, ArchiveEntry* entry)
{
    if (!c.editor.mission)
        return true;
    entry->seek(0, 2);
    uint32_t left = entry->tell();
    entry->seek(0, 0);
    EntryReader in(entry);
    // A text cut short stays none, and so do those after it.
    const bool whole = readText(in, left, c.editor.missionName) && readText(in, left, c.editor.shortText)
        && readText(in, left, c.editor.longText);
    if (!whole)
        logPrintf("<EditInGameState> loadUserTexts: the entry ends inside a text - the rest is ignored\n");
    return true;
}
