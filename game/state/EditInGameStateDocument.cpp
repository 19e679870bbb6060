// The editor's part of a document's save and load: the plain data it hands
// the save, what it takes from a load, and the mission entries only the
// editor writes ('scrp', 'utxt') on their own.
#include "game/state/EditInGameState.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/goals/MissionGoalLoading.h"
#include "game/savegame/MapHeader.h"
#include "game/session/GameSession.h"
#include "game/savegame/SaveEntries.h"

#include <algorithm>
#include <list>

namespace {

using namespace GameEntryTags;

// String-table ids for the joining words of goalSummary; each join looks its word up again.
constexpr uint32_t OR_WORD_TEXT = 41158;
constexpr uint32_t AND_WORD_TEXT = 11500;

// The saved slot's name field and the player record's name field must be the same size, so the
// record's name can go into a slot whole; the build stops otherwise.
static_assert(SCRIPT_NAME_FIELD == PLAYER_SCRIPT_NAME_FIELD);

// One mission entry read on its own, as loading a mission reads it.
LoadedEditorData readMissionEntry(GameSession& session, uint32_t tag, const std::string& entryName, Archive* archive)
{
    // Marked as a mission before the read, as a mission load is; the context reads at the current
    // map header version and leaves what it finds in loaded.
    LoadedEditorData loaded;
    loaded.mission = true;
    LoadContext context { session, entryName.c_str(), archive, MapHeader::CurrentVersion, loaded };
    // Only the one row for tag is read from the archive.
    readSaveEntry(saveEntry(tag), context);
    return loaded;
}

} // namespace

// Takes records 1 up to playerCount but never reaches EDITOR_PLAYER_RECORDS, so record 0 is never
// saved and a playerCount of 12 still gives records 1 to 8 only.
SavedEditorData EditInGameState::savedDocument()
{
    SavedEditorData data;
    data.mission = documentKind == DOCUMENT_MISSION;
    for (int32_t record = 1; record <= playerCount && record < EDITOR_PLAYER_RECORDS; ++record) {
        const PlayerData& p = players[record];
        SavedPlayerSlot slot;
        slot.player = p.playerHandle;
        slot.tribe = p.tribe;
        slot.startX = p.startPos.x;
        slot.startY = p.startPos.y;
        slot.colour = p.colour;
        slot.status = p.statusFlag;
        slot.reputation = p.reputation;
        slot.godsMood = p.godsMood;
        slot.lockedUnits = p.lockedUnits;
        slot.lockedBuildings = p.lockedBuildings;
        slot.lockedInventions = p.lockedInventions;
        slot.knightTemplates = p.knightTemplates;
        // Any nonzero value in the record counts as a chosen script.
        slot.scriptChosen = p.scriptChosen != 0;
        slot.scriptFileName = p.scriptFileName;
        data.players.push_back(std::move(slot));
    }
    if (data.mission) {
        // The data points at the state's own mission, so it is only good while the state and its
        // mission stay as they are.
        data.missionRecord = &mission;
        data.goalSummary = goalSummary();
    }
    return data;
}

uint64_t EditInGameState::digest()
{
    // Taking the document as a save would, goal summary included, logs nothing.
    LogSilence quiet;
    GameSession* session = getSession();
    // Without a session the digest is 0; if there was none at the mark either, documentChanged
    // sees no change.
    return session ? session->documentDigest(savedDocument()) : 0;
}

void EditInGameState::markDocumentStored()
{
    // Call after every load, new document or save; otherwise documentChanged compares against an
    // older state.
    storedDigest = digest();
}

bool EditInGameState::documentChanged()
{
    return digest() != storedDigest;
}

void EditInGameState::applyLoadedDocument(const LoadedEditorData& loaded)
{
    TraceScope scope("EditInGameState::applyLoadedDocument");
    GameSession* session = getSession();
    if (!session)
        return;
    // Clearing a mission here and setting the kind to infinite map means the later setEditorMode
    // never sees a mission being left, so no units are deleted.
    if (documentKind == DOCUMENT_MISSION) {
        setDocument({}, {}, {});
        mission.reset();
    }
    documentKind = DOCUMENT_INFINITE_MAP;
    // The slots are filled from the file alone.
    for (PlayerData& pd : players) {
        pd.startPos = StartPosition {};
        pd.knightTemplates.clear();
        pd.lockedUnits.clear();
        pd.lockedBuildings.clear();
        pd.lockedInventions.clear();
    }
    for (const LoadedPlayerSlot& slot : loaded.players) {
        // slot.id is a player id, so the record is id minus 3: id 5 goes to record 2. Nothing here
        // checks the range; ids must lie from 3 to 11.
        PlayerData& pd = players[slot.id - EDITOR_PLAYER_ID_BASE];
        pd.startPos = { float(slot.startX), float(slot.startY) };
        pd.reputation = int32_t(slot.reputation);
        pd.godsMood = int32_t(slot.godsMood);
        pd.colour = slot.colour;
        pd.statusFlag = slot.status;
    }
    {
        TraceScope step("call of fillplayerdata");
        // The records are rebuilt from the session's players after the file's values were placed
        // in them.
        fillPlayerData();
    }
    // Templates are added only after the rebuild; a template newKnightTemplate refuses is dropped,
    // since its result is not checked.
    for (const KnightTemplate& t : loaded.knightTemplates)
        newKnightTemplate(t);

    setEditorMode(loaded.mission ? DOCUMENT_MISSION : DOCUMENT_INFINITE_MAP);
    if (loaded.mission) {
        mission.blockA = loaded.blockA;
        mission.blockB = loaded.blockB;
        // The callback answers only the loader's first two text requests, in call order, with
        // goalTexts[0] and goalTexts[1]; later requests keep their text.
        int call = 0;
        loadMissionGoals(mission, goalParser, loaded.goalBlocks, [&](std::string& text) {
            if (call < 2)
                text = loaded.goalTexts[call++];
        });
        // The old texts are freed before the loaded name and texts take their place.
        mission.freeTexts();
        mission.missionName = loaded.missionName;
        mission.shortText = loaded.shortText;
        mission.longText = loaded.longText;
        applyLoadedScripts(loaded.scripts);
    }
    // locks[k] goes to record k + 1, and at most eight entries are used: a list of 10 fills
    // records 1 to 8.
    for (size_t k = 0; k < loaded.locks.size() && k + 1 < size_t(EDITOR_PLAYER_RECORDS); ++k) {
        PlayerData& pd = players[k + 1];
        pd.lockedUnits = loaded.locks[k].units;
        pd.lockedBuildings = loaded.locks[k].buildings;
        pd.lockedInventions = loaded.locks[k].inventions;
    }
}

// A script whose player is not in the session, or maps to no record above 0, is skipped. Only the
// name and size are kept; the bytes are dropped and read from the file again at the next script
// save.
void EditInGameState::applyLoadedScripts(const std::vector<LoadedScript>& scripts)
{
    GameSession* session = getSession();
    for (const LoadedScript& script : scripts) {
        const RecordHandle player = session ? session->getPlayer(script.id) : 0;
        const int32_t record = player ? getPlayerIndex(player) : -1;
        if (record < 1)
            continue;
        PlayerData& data = players[record];
        data.scriptChosen = 1;
        data.scriptSize = script.size;
        data.setScriptFileName(script.fileName);
        data.scriptData.reset();
    }
}

void EditInGameState::releaseScriptBytes()
{
    // Only records with a player and a chosen script are touched.
    for (int32_t record = 1; record <= playerCount && record < EDITOR_PLAYER_RECORDS; ++record)
        if (players[record].playerHandle != 0 && players[record].scriptChosen) {
            players[record].scriptData.reset();
            players[record].scriptSize = 0;
        }
}

void EditInGameState::savePlayerScripts(Archive* archive, const std::string& entryName)
{
    GameSession* session = getSession();
    // The same log line appears when the session or the archive is missing.
    if (!session || !archive) {
        logPrintf("savePlayerScripts: no player scripts were selected by the user\n");
        return;
    }
    const SavedEditorData data = savedDocument();
    SaveContext context { *session, entryName.c_str(), archive, &data, nullptr, true };
    const SaveEntry& row = saveEntry(Scrp);
    // The row itself decides whether there is anything to write; the bytes are released afterwards
    // either way.
    if (row.wanted(context))
        writeSaveEntry(row, context);
    releaseScriptBytes();
}

void EditInGameState::loadScriptsFromArchive(const std::string& entryName, Archive* archive)
{
    GameSession* session = getSession();
    if (!session || !archive)
        return;
    // The 'scrp' entry is read by itself and only its scripts are applied.
    applyLoadedScripts(readMissionEntry(*session, Scrp, entryName, archive).scripts);
}

void EditInGameState::saveUserTexts(Archive* archive, const std::string& entryName)
{
    GameSession* session = getSession();
    if (!session || !archive)
        return;
    // Only the mission and the summary are filled; the players list stays empty.
    SavedEditorData data;
    data.missionRecord = &mission;
    data.goalSummary = goalSummary();
    SaveContext context { *session, entryName.c_str(), archive, &data, nullptr, true };
    // Written without the check the script entry makes.
    writeSaveEntry(saveEntry(Utxt), context);
}

void EditInGameState::loadUserTexts(Archive* archive, const std::string& entryName)
{
    // The texts are freed first, so with no session or archive the mission ends up with none.
    mission.freeTexts();
    GameSession* session = getSession();
    if (!session || !archive)
        return;
    const LoadedEditorData loaded = readMissionEntry(*session, Utxt, entryName, archive);
    mission.missionName = loaded.missionName;
    mission.shortText = loaded.shortText;
    mission.longText = loaded.longText;
}

std::string EditInGameState::goalSummary()
{
    // An index outside the condition range falls back to condition 0.
    const int32_t index = mission.conditionIndex >= 0 && mission.conditionIndex < int32_t(MISSION_CONDITIONS)
        ? mission.conditionIndex : 0;
    // Reading 'addg' leaves the list's text at the last block's goals, while
    // the condition holds the goals of the mission's text and of every block.
    std::vector<std::string> expressions;
    if (mission.conditionBlocks.empty()) {
        expressions.push_back(mission.conditions[size_t(index)].singleGoals.text);
    } else {
        // blockA's goals come first, then those of each condition block in order.
        expressions.push_back(readGoalField(mission.blockA.data()));
        for (const GoalTextBlock& block : mission.conditionBlocks)
            expressions.push_back(readGoalField(block.data()));
    }
    std::string summary;
    // Within one expression the joining word comes from the previous caption's flags (or first,
    // then and, else none); the first goal of a later expression is joined with "and". Example:
    // expressions "A or B" and "C" give "A or B and C", in the table's words. Each goal adds only
    // its first caption.
    for (const std::string& expression : expressions) {
        std::vector<std::list<GoalCaption>> captions;
        goalParser.extractGoalsNice(expression, captions, false, getSession());
        const GoalCaption* previous = nullptr;
        for (const std::list<GoalCaption>& goal : captions) {
            // Empty goals add nothing and do not become the previous goal.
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
            // previous points into this expression's captions and is reset for the next one.
            previous = &goal.front();
        }
    }
    return summary;
}
