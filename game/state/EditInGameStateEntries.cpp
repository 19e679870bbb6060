// The mission entries only the editor writes: the players' end-user scripts
// ('scrp') and the user texts with the goal summary ('utxt').
#include "game/state/EditInGameState.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/fs/StringTable.h"
#include "game/session/GameSession.h"
#include "zk3archive/Archive.h"

#include <cctype>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

namespace {

// The entry tags for the scripts and the user texts.
constexpr uint32_t SCRIPTS_TAG = makeArchiveTag('s', 'c', 'r', 'p');
constexpr uint32_t USER_TEXTS_TAG = makeArchiveTag('u', 't', 'x', 't');
// The same string-table ids as the joining words in the other goal summary.
constexpr uint32_t OR_WORD_TEXT = 41158;
constexpr uint32_t AND_WORD_TEXT = 11500;

// A bare name "euai_NN.cs" or "euhu_NN.cs" as the script choice makes it: no
// folder, no tag, nothing else a stored name could make the next save open.
bool isScriptFileName(const std::string& name)
{
    // At least 10 characters (prefix, two digits, ".cs") and shorter than the field, so a
    // terminating zero fits. Example: "euai_07.cs" passes, "euhu_1a.cs" fails at the digit test,
    // "euai_.cs" is too short.
    if (name.size() < 10 || name.size() >= PLAYER_SCRIPT_NAME_FIELD)
        return false;
    if (name.compare(0, 5, "euai_") != 0 && name.compare(0, 5, "euhu_") != 0)
        return false;
    if (name.compare(name.size() - 3, 3, ".cs") != 0)
        return false;
    // Every character between the prefix and ".cs" must be a digit.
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
    // Seeking to the end gives the size; the seek back must land at 0 or nothing is read.
    const int32_t size = file->seek(0, 2);
    if (size <= 0 || file->seek(0, 0) != 0)
        return bytes;
    bytes.resize(size_t(size));
    const int32_t got = file->read(bytes.data(), size);
    // A short read keeps only what arrived; a failed read leaves the result empty.
    bytes.resize(size_t(got > 0 ? got : 0));
    return bytes;
}

void writeText(EntryWriter& out, const std::optional<std::string>& text)
{
    // A missing text is written as length 0 with no bytes.
    if (!text) {
        out.u32(0);
        return;
    }
    // Up to the first zero, as the text is shown.
    const size_t length = std::strlen(text->c_str());
    // The length counts the zero: "Hi" is written as 3, then 'H', 'i', 0.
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
    // A length of 0 leaves the text as it was.
    if (length == 0)
        return true;
    // left bounds the text: with 10 bytes left after the length, a length of 8 is read and leaves
    // 2, while a length of 12 fails.
    if (length > left)
        return false;
    std::vector<char> bytes(length);
    if (!in.bytes(bytes.data(), length))
        return false;
    left -= length;
    // strnlen ends the text at length even when the stored bytes hold no zero.
    text = std::string(bytes.data(), strnlen(bytes.data(), length));
    return true;
}

} // namespace

void EditInGameState::savePlayerScripts(Archive* archive, const std::string& entryName)
{
    TraceScope scope("EditInGameState::savePlayerScripts");
    GameSession* session = getSession();
    uint32_t count = 0;
    // The count comes first because it is written ahead of the blocks.
    for (int32_t record = 1; record <= playerCount && record < EDITOR_PLAYER_RECORDS; ++record)
        count += players[record].playerHandle != 0 && players[record].scriptChosen ? 1 : 0;
    ArchiveEntryWriter* writer = nullptr;
    // No entry is created when no player chose a script; the log line also covers a missing
    // session, a missing archive or a failed create.
    if (count == 0 || !session || !archive || !archive->createEntry(SCRIPTS_TAG, entryName.c_str(), &writer)) {
        logPrintf("savePlayerScripts: no player scripts were selected by the user\n");
        return;
    }
    EntryWriter out(writer);
    out.u32(count);
    for (int32_t record = 1; record <= playerCount && record < EDITOR_PLAYER_RECORDS; ++record) {
        PlayerData& data = players[record];
        if (data.playerHandle == 0 || !data.scriptChosen)
            continue;
        const PlayerId id = session->getPlayerId(data.playerHandle);
        const std::string name = data.getScriptFileName();
        logPrintf("saving script named %s , for player%d\n", name.c_str(), int(id));
        data.scriptData.reset();
        data.scriptSize = 0;
        // Each block is: the player id, the whole fixed name field, the byte size, then that many
        // bytes.
        out.u32(id);
        // The whole field is written, including whatever follows the name's zero.
        out.bytes(data.scriptFileName.data(), PLAYER_SCRIPT_NAME_FIELD);
        std::vector<uint8_t> bytes = readScriptFile(name);
        // A file that cannot be read gives a block with the name and size 0.
        if (bytes.empty()) {
            logPrintf("unable to open enduser script file: %s\n", name.c_str());
        } else {
            data.scriptSize = uint32_t(bytes.size());
            data.scriptData = std::make_unique<uint8_t[]>(bytes.size());
            std::memcpy(data.scriptData.get(), bytes.data(), bytes.size());
        }
        // The size written is what was read, so the block always matches its bytes.
        out.u32(data.scriptSize);
        if (data.scriptSize)
            out.bytes(data.scriptData.get(), data.scriptSize);
        // Each script's bytes are freed after its block, so at most one is held at a time.
        data.scriptData.reset();
        data.scriptSize = 0;
    }
    if (!out.flush())
        logPrintf("<EditInGameState> savePlayerScripts: the entry could not be written whole\n");
    // The writer is released whether or not the flush succeeded.
    writer->release();
}

void EditInGameState::loadScriptsFromArchive(const std::string& entryName, Archive* archive)
{
    TraceScope scope("EditInGameState::loadScriptsFromArchive");
    GameSession* session = getSession();
    ArchiveEntry* entry = nullptr;
    if (!session || !archive || !archive->openEntry(SCRIPTS_TAG, entryName.c_str(), &entry))
        return;
    EntryReader in(entry);
    int32_t count = 0;
    // A failed read leaves count 0; a negative count means no block is read.
    in.s32(count);
    for (int32_t block = 0; block < count && !in.failed(); ++block) {
        uint32_t id = 0;
        uint32_t size = 0;
        char field[PLAYER_SCRIPT_NAME_FIELD];
        // The script bytes are skipped, not kept; reading stops at the first block that cannot be
        // read whole.
        if (!in.u32(id) || !in.bytes(field, sizeof field) || !in.u32(size) || !in.skip(size))
            break;
        const std::string name(field, strnlen(field, sizeof field));
        // A field with no zero or a name that fails the check is skipped, and reading goes on with
        // the next block.
        if (name.size() == sizeof field || !isScriptFileName(name)) {
            logPrintf("<EditInGameState> loadScriptsFromArchive: block %d has no script file name - skipped\n",
                      int(block));
            continue;
        }
        // Only the low eight bits of the stored id are taken as the player id.
        const RecordHandle player = session->getPlayer(PlayerId(id & 0xFF));
        const int32_t record = player ? getPlayerIndex(player) : -1;
        // Ids with no player or no record above 0 are skipped.
        if (record < 1)
            continue;
        PlayerData& data = players[record];
        data.scriptChosen = 1;
        data.scriptSize = size;
        data.setScriptFileName(name);
        data.scriptData.reset();
    }
    if (in.failed())
        logPrintf("<EditInGameState> loadScriptsFromArchive: the entry ends inside a block - the rest is ignored\n");
    entry->release();
}

std::string EditInGameState::goalSummary()
{
    // Out-of-range condition indices use condition 0.
    const int32_t index = mission.conditionIndex >= 0 && mission.conditionIndex < int32_t(MISSION_CONDITIONS)
        ? mission.conditionIndex : 0;
    // Reading 'addg' leaves the list's text at the last block's goals, while
    // the condition holds the goals of the mission's text and of every block.
    std::vector<std::string> expressions;
    if (mission.conditionBlocks.empty()) {
        expressions.push_back(mission.conditions[size_t(index)].singleGoals.text);
    } else {
        expressions.push_back(readGoalField(mission.blockA.data()));
        for (const GoalTextBlock& block : mission.conditionBlocks)
            expressions.push_back(readGoalField(block.data()));
    }
    std::string summary;
    // Goals are joined by the previous caption's or/and flags, and successive expressions are
    // joined with "and"; only each goal's first caption is used.
    for (const std::string& expression : expressions) {
        std::vector<std::list<GoalCaption>> captions;
        goalParser.extractGoalsNice(expression, captions, false, getSession());
        const GoalCaption* previous = nullptr;
        for (const std::list<GoalCaption>& goal : captions) {
            if (goal.empty())
                continue;
            if (previous) {
                if (previous->orFlag)
                    summary += std::string(" ") + loadTableString(OR_WORD_TEXT) + " ";
                else if (previous->andFlag)
                    summary += std::string(" ") + loadTableString(AND_WORD_TEXT) + " ";
            } else if (!summary.empty()) {
                summary += std::string(" ") + loadTableString(AND_WORD_TEXT) + " ";
            }
            summary += goal.front().text;
            previous = &goal.front();
        }
    }
    return summary;
}

void EditInGameState::saveUserTexts(Archive* archive, const std::string& entryName)
{
    TraceScope scope("EditInGameState::saveUserTexts");
    ArchiveEntryWriter* writer = nullptr;
    if (!archive || !archive->createEntry(USER_TEXTS_TAG, entryName.c_str(), &writer))
        return;
    EntryWriter out(writer);
    // The layout is the three texts, a count, then the goal summary; no session is needed.
    writeText(out, mission.missionName);
    writeText(out, mission.shortText);
    writeText(out, mission.longText);
    // The count before the summary is always 1.
    out.u32(1);
    writeText(out, goalSummary());
    if (!out.flush())
        logPrintf("<EditInGameState> saveUserTexts: the entry could not be written whole\n");
    writer->release();
}

void EditInGameState::loadUserTexts(Archive* archive, const std::string& entryName)
{
    TraceScope scope("EditInGameState::loadUserTexts");
    mission.freeTexts();
    ArchiveEntry* entry = nullptr;
    if (!archive || !archive->openEntry(USER_TEXTS_TAG, entryName.c_str(), &entry))
        return;
    // The entry's size is taken by seeking to its end, so readText never reads past it; the
    // summary is not read back.
    entry->seek(0, 2);
    uint32_t left = entry->tell();
    entry->seek(0, 0);
    EntryReader in(entry);
    // A text cut short stays none, and so do those after it.
    const bool whole = readText(in, left, mission.missionName) && readText(in, left, mission.shortText)
        && readText(in, left, mission.longText);
    if (!whole)
        logPrintf("<EditInGameState> loadUserTexts: the entry ends inside a text - the rest is ignored\n");
    entry->release();
}
