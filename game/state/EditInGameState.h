// The editor's game state: the one state the command "init" pushes. It holds
// the open document (its file, kind, mission and goal definitions) and the
// nine player records the editor works on; every editor part reaches it as
// the current game state.
#pragma once

#include "game/goals/MissionRecord.h"
#include "game/goals/MissiongoalParser.h"
#include "game/map/ObjectEntry.h"
#include "game/savegame/DocumentKind.h"
#include "game/state/InGameState.h"
#include "game/state/PlayerData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Archive;
class EIGMapView;
class EIGUnitDialog;
struct LoadedEditorData;
struct LoadedScript;
struct SavedEditorData;

constexpr int EDITOR_PLAYER_RECORDS = 9;
// Record n stands for player id n + 3.
constexpr int EDITOR_PLAYER_ID_BASE = 3;
constexpr double EDITOR_GAME_TIME = 500.0;
constexpr int32_t MAIN_MAP_VIEW_ID = 305;

class EditInGameState : public InGameState {
public:
    EditInGameState(GameSession* session, int32_t unused);
    ~EditInGameState() override;

    void activate(FwWindow* window) override;
    void deactivate(FwWindow* window) override;
    // Turns the main loop's input into the root view's post operations.
    void postProcessEvent(uint32_t source, int32_t type, int32_t value) override;
    EIGMapView* getMapView() const;

    // Run by "start" after the session has built a new game.
    void beginEditor();
    // Ends the editor through the console's shutdown.
    void quit();
    // Runs the map checks, then tests the players; one box per failed test.
    bool isSavegameValid();
    // -1 when the document has no archive yet and the options dialog was
    // opened instead, 0 when the user stopped the save of an invalid document
    // or the map file could not be written, 1 after the save.
    int32_t doQuickSave();
    // The archive to save into (mode 2, after the validity question) or to
    // open (other modes): folder, "/", the chosen name with ".ca" added when
    // it has none. Empty when none was chosen.
    std::string chooseMissionArchive(int32_t mode, std::string folder);
    // Writes the document with the actual player's record through the map
    // file writer; false when it could not be written.
    bool saveDocument(const std::string& path, const std::string& name, const std::string& section);

    // The document record: the archive file, the map name and the section
    // under which the document's entries are stored.
    void setDocument(std::string path, std::string name, std::string section);
    // 666 infinite map, 667 mission; leaving a mission deletes the players'
    // and robbers' units and resets the mission.
    void setEditorMode(int32_t kind);

    // Rebuilds the player records from the session's players and stops the
    // game clock at EDITOR_GAME_TIME.
    void fillPlayerData();
    // Refuses the animal and resource players and record numbers above 8.
    void setActualPlayer(uint8_t record);
    // Record 1 to playerCount of the Players record, or -1.
    int32_t getPlayerIndex(RecordHandle player) const;
    void scrollToStartPos(int32_t record);

    // Destroys the object with the units that go with it: family members,
    // the families a building holds, a knight's template, a cavern's amount.
    void removeUnit(ObjectId id);
    // Removes every unit of the player and empties all template lists.
    void destroyUnits(RecordHandle player);
    // Empties the document: no file, no undo record, no dialog, no unit, fresh
    // animal and resource players, an empty map; with alsoPlayers no players.
    void destroyCurrentMap(bool alsoPlayers);
    // Destroys the players of records 1 to playerCount, then rebuilds the records.
    void destroyAllPlayers();

    // Knight templates of player records 1 to playerCount.
    KnightTemplate* getKnightTemplate(ObjectId id, int32_t playerIndex);
    bool removeKnightTemplate(ObjectId id, int32_t playerIndex);
    int32_t getTotalKnightTemplateCount() const;
    bool newKnightTemplate(const KnightTemplate& knightTemplate);
    KnightTemplateData makeStandardTemplate(uint8_t playerId);

    // What a save needs of the document, and what a load found of it; applying
    // keeps the loaded units (a mission left this way deletes none).
    SavedEditorData savedDocument();
    void applyLoadedDocument(const LoadedEditorData& loaded);
    // A script's bytes are held only while its entry is written.
    void releaseScriptBytes();

    // The mission entries only the editor writes: the players' chosen
    // end-user scripts ('scrp', the files copied in) and the user texts with
    // the goal summary ('utxt'). A damaged entry is read as far as it is
    // whole; nothing outside it is read.
    void savePlayerScripts(Archive* archive, const std::string& entryName);
    void loadScriptsFromArchive(const std::string& entryName, Archive* archive);
    void saveUserTexts(Archive* archive, const std::string& entryName);
    void loadUserTexts(Archive* archive, const std::string& entryName);
    // The single goals' captions joined by the words for "or" and "and".
    std::string goalSummary();

    // Unit dialog: deletes the open one, whose destructor saves its settler.
    void closeUnitDialog();

    // Takes the document as it is now for the one last loaded, made or saved.
    void markDocumentStored();
    // True when a save would now write something else than at that mark.
    bool documentChanged();

    bool editorFullscreen = false;
    EIGUnitDialog* unitDialog = nullptr; // a child view of the root view
    std::array<PlayerData, EDITOR_PLAYER_RECORDS> players;
    int32_t actualPlayer = 0;
    int32_t playerCount = 0;
    MissiongoalParser goalParser;
    std::string mapName;
    std::string saveSlot;
    std::string filePath;
    MissionRecord mission;
    int32_t documentKind = DOCUMENT_INFINITE_MAP;
    // The size of the terrain and height brushes.
    int32_t terrainBrushSize = 4;

private:
    // Gives the game session the editor's part in shutting down a game and in
    // the start settlements; off again before the state goes.
    void installSessionHooks(bool on);
    PlayerData* playerRecord(int32_t playerIndex);
    // The scripts of a load to the slots of their players.
    void applyLoadedScripts(const std::vector<LoadedScript>& scripts);
    // Runs the validity check; false when the user stopped at its question.
    bool confirmSave();
    uint64_t digest();

    uint64_t storedDigest = 0;
};

// The editor state when it is the current game state, else null.
EditInGameState* currentEditState();

// Writes the open document as a map file into the archive at path; false on
// failure. saveZK3Map unless a test names another; null restores it.
using MapFileWriter = bool (*)(const std::string& path, const std::string& mapName, const std::string& section,
                               RecordHandle player);
void setMapFileWriter(MapFileWriter writer);
