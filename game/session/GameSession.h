// The game's data model: the table database with the handles of every table,
// relation and index the session uses, the embedded map store, the game
// clock, the players by id, the selection and the unit slots. One instance
// lives from the command "init" to the end of the in-game state; every
// "start" ends its game and builds a new one over a new database.
#pragma once

#include "functional/framework/FwTimeProvider.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/render/Rect.h"
#include "game/db/DataBase.h"
#include "game/map/IsleGraph.h"
#include "game/map/MapStore.h"
#include "game/session/RecordFields.h"
#include "game/session/SessionHandles.h"
#include "game/session/TypeNumbers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Archive;
class GfxMgr;
class GameSession;
class InGameState;
class InGamePainter;
struct MapHeader;
struct LoadedEditorData;
struct SavedEditorData;

using PlayerId = uint8_t;
constexpr PlayerId NoPlayer = 0xff;
constexpr PlayerId AnimalPlayer = 2;
constexpr PlayerId ResourcePlayer = 3;
constexpr PlayerId RobberPlayer = 12;

// The map object of player 0 that the building placer shows, and the graphics
// id of the flag group "bv.flag".
struct PlacingMarker {
    ObjectId objectId = 0;
    uint32_t flagGraphicsId = 0;
};
extern PlacingMarker placingMarker;

// An entry of which a cell may hold only one (the map check removes the
// others): a resource, an animal or a standing structure; never the marker.
bool isSolidMapEntry(ObjectId id, const ObjectEntry& entry);

// What a road or wall segment shows on the painter its tool handed in: a
// road's or a wall's footprint as the segment starts, the footprint alone
// after a change, the run refused, and the wall's footprint taken away.
enum class SegmentPreview { Road, Wall, Footprint, Blocked, WallEnd };

// What the session asks of the editor state, the views and the map drawing;
// each is left unset where no such state exists (tests, headless runs).
struct GameSessionHooks {
    std::function<void(bool destroyPlayers)> destroyCurrentMap;
    std::function<void()> erasePropertyCache;
    std::function<void(int minimum, int maximum, int value)> showLoadingProgress;
    // Hands the event to the views listening for a bit of mask.
    std::function<void(uint32_t mask, int32_t data)> notifyListeners;
    // Raises the ground of the editor's map view under a new mine cavern.
    std::function<void(Point<int> cell, const void* propertiesData)> raiseCavernHill;
    // The editor's start position of the player; false when it keeps none.
    std::function<bool(RecordHandle player, Point<float>& start)> editorStartPosition;
    // The editor's removal of a map object; false when there is no editor.
    std::function<bool(ObjectId id)> removeUnit;
    // Paints the terrain class on the editor's map view, cell by cell.
    std::function<void(GameSession& session, const std::vector<Point<int>>& cells, int32_t terrainClass)> paintTerrain;
    // rows: the footprint's 32 rows of bits (Road, Wall and Footprint only).
    std::function<void(InGamePainter* painter, SegmentPreview what, const uint32_t* rows)> showSegmentPreview;
};
void setGameSessionHooks(const GameSessionHooks& hooks);
const GameSessionHooks& gameSessionHooks();

// Hands first + step * (last - first) / steps of the stage to the progress
// bar (0 "Init Session" 0-2, 1 "Init Database" 2-12, 2 "Loading Gfx" 12-100)
// and answers that percentage.
int reportLoadingProgress(int stage, int step, int steps);
// Hands the event to the listening views through the hook, if one is set.
void notifySessionListeners(uint32_t mask, int32_t data);

// What a read through handle 0 sees: every field of every table reads 0.
extern const uint8_t zeroRecord[zeroRecordSize];

class GameSession : public TrackedObject, public MapSessionCalls {
public:
    class NameGenerator;

    GameSession();
    virtual ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Lifecycle.
    void shutdownGame();
    // The shutdown before a load that replaces the whole session: the units
    // and their objects go at once, without what destroying each one sets
    // off, since the load numbers every player's objects afresh.
    void shutdownGameForLoad();
    bool initNewGame();
    bool initDatabase();
    // Binds every handle by name. False, with each missing name and each too
    // small table logged, every handle 0 and no world player, when the
    // database lacks what the session reads.
    bool linkDatabase();
    // Why the last binding failed; empty after a good one.
    const std::string& getBindingError() const { return bindingError; }

    // Record accessors; handle 0 gives 0, none or the zero block.
    RecordHandle getPlayer(PlayerId id) const;
    PlayerId getPlayerId(RecordHandle player) const;
    const void* getRecordData(RecordHandle record) const {
        return record && database ? database->getRecordData(record) : zeroRecord;
    }
    RecordHandle getPlayersParty(RecordHandle player) const;
    uint32_t getPartyTypeOfPlayer(RecordHandle player) const;
    ObjectId getUnitsObjectId(RecordHandle unit) const;
    RecordHandle getPropsIDOfPlayer(uint32_t unitTypeId, RecordHandle player, RecordHandle after) const;
    RecordHandle findByNameIndex(const char* name) const;
    void setUnitsFamily(RecordHandle family, RecordHandle unit);

    // Game clock.
    bool isClockLocked() const { return sessionMode == 3 || sessionMode == 4; }
    bool setGameSpeed(double speed);
    bool setPause(bool pause);
    bool setTimer(int32_t value);
    void startLocalGame();
    void synchronizeTime() {}

    // Unit types and properties.
    RecordHandle findUnitType(uint32_t type) const;
    RecordHandle getPropsIDFromType(uint32_t type, uint32_t partyType, RecordHandle after) const;
    RecordHandle getPropsIDFromTypeID(RecordHandle unitType, uint32_t partyType, RecordHandle after) const;
    std::string getNameOfType(uint32_t type, RecordHandle player) const;
    bool getPropsFromType(std::list<uint32_t>& out, uint32_t type, uint32_t partyType) const;
    bool getPropsFromTypeForPlayer(std::list<uint32_t>& out, uint32_t type, RecordHandle player) const;
    bool getTypesFromSupertype(std::list<uint32_t>& out, uint32_t type, bool abstractKind, bool concreteKind) const;
    bool isTypeOfType(RecordHandle unitType, uint32_t type) const;
    // The same answer from a fresh walk of the supertype links, without the cache.
    bool isTypeOfTypeWalked(RecordHandle unitType, uint32_t type) const;
    // isTypeOfType for up to 32 types at once, bit i for types[i], from one
    // pass over the cached supertypes; nothing where that walk is not cached
    // (it hits its cycle bound), so that each question is asked and logged.
    std::optional<uint32_t> typesOfType(RecordHandle unitType, std::initializer_list<uint32_t> types) const;

    // Players.
    bool isPlayerActive(PlayerId id) const;
    void setMyPlayerId(PlayerId id);
    void setMenuPlayerId(PlayerId id);
    RecordHandle newPlayer(PlayerId id, int tribe, const std::string& name, bool ai, int techLevel, uint8_t colour,
                           bool unlisted);
    RecordHandle newResourcePlayer(PlayerId id, const std::string& name);
    RecordHandle newRobberPlayer(PlayerId id, const std::string& name);
    RecordHandle proxyNewPlayer(PlayerId id, bool ai, int tribe, const std::string& name, uint32_t colour,
                                bool unlisted);
    RecordHandle stubNewPlayer(PlayerId id, bool ai, int tribe, const std::string& name, uint32_t colour,
                               bool unlisted);
    int getTechlevel(RecordHandle player) const;
    // Map loading in modes 1 to 3: the stub runs the console line "start ()".
    bool loadMap(int32_t argument);
    bool proxyLoadMap(int32_t argument);
    bool stubLoadMap(int32_t argument);
    // Destroys every unit, last made first, then empties the map store.
    void clearMap();

    // Build rules.
    bool checkTechlevelLimits(RecordHandle player, RecordHandle properties) const;
    bool mayPlayerBuild(RecordHandle player, RecordHandle properties, bool checkLimits) const;
    // The type form: the type's record for the player's party, else its first of any party.
    bool mayPlayerBuild(RecordHandle player, uint16_t type, bool checkLimits) const;
    bool mayPlayerBuildEx(RecordHandle player, RecordHandle properties) const;
    static int howMuchMayBuild(uint32_t type, int techLevel);

    // Unit lists and counts of a player.
    int getUnitsOfPlayerAndType(std::list<uint32_t>& out, RecordHandle player, RecordHandle properties) const;
    int getUnitsOfPlayerAndUnitType(std::list<uint32_t>& out, RecordHandle player, uint32_t type) const;
    int getUnitCount(int& buildingSites, int& others, RecordHandle properties, RecordHandle player) const;
    int countUnitsOfType(int& buildingSites, int& others, uint32_t type, RecordHandle player) const;
    // The unit's connection record of the status; 0 when it is not on it.
    RecordHandle isUnitOnLivingStatus(RecordHandle unit, int32_t status) const;
    // The connection mask of a wall piece: bit 0 north, 1 west, 2 east, 3 south;
    // read from the tenth character of its properties' name, 0 for a building site.
    uint32_t getWallOri(RecordHandle unit) const override;
    // The game clock's time; 0 before the clock exists.
    double currentGameTime() const override { return gameClock ? gameClock->getTime() : 0.0; }

    // Simulation entry points: the editor runs no simulation, so they keep
    // their arguments and answer fixed values.
    void interpolateObject(uint32_t, uint32_t) {}
    void addToInterpolationJob(RecordHandle) {}
    void stopInterpolation(ObjectId) {}
    int countUnitsStudying(uint32_t, uint32_t) const { return 0; }
    int countUnitsStudying(uint32_t, int32_t) const { return 0; }
    uint32_t getJobOfUnit(uint32_t, uint32_t) const { return 0; }
    void getJobsOfPlayer(uint32_t, uint32_t, uint32_t) const {}
    uint32_t getJobOfPlayer(uint32_t, uint32_t) const { return 0; }
    uint32_t getUnitsFormation(uint32_t) const { return 0; }
    void letUnitBecomeIll(uint32_t) {}
    void sendUnitForMedicine(uint32_t) {}
    void sendCarrierForBarrow(uint32_t) {}
    void stopFighting(RecordHandle, RecordHandle) {}
    void makeDamage(ObjectId) override {}
    void doAttackAction(uint32_t) {}
    void shoutForHelp(uint32_t, uint32_t, uint32_t, uint32_t) {}
    uint32_t getAttackTarget(uint32_t) const { return 0; }
    uint32_t getFightersTarget(uint32_t, uint32_t) const { return 0; }
    RecordHandle transformResourceToUnit(RecordHandle, ObjectId) { return 0; }
    void createGrowJob(uint32_t) {}
    bool stubConformNewResource(uint32_t, uint32_t) { return true; }
    bool stubWorkWonder(uint8_t, uint8_t, uint32_t) { return true; }

    // Holdings of units and the stock of a player's stores (goods 11 to 34).
    static constexpr int FirstResourceType = 11;
    static constexpr int ResourceTypeCount = 24;
    int getResourceAmount(RecordHandle unit, RecordHandle resource);
    int getResourceAmountPickUp(RecordHandle unit, RecordHandle resource);
    int getTotalResourceAmount(RecordHandle unit);
    int getResourceAmountInStores(RecordHandle player, RecordHandle resource, int& capacity);
    void getResourceAmountInStores(RecordHandle player, int amounts[ResourceTypeCount], int& capacity);
    int getResourceAmountPickUpInStores(RecordHandle player, RecordHandle resource, int& capacity);
    RecordHandle addResourceToUnit(RecordHandle unit, RecordHandle resource, int amount);
    void removeResourceFromUnit(RecordHandle unit, RecordHandle resource, int amount);
    bool interactMap(Point<int> position, const std::set<ObjectId>& objects);
    void removeUnitOccupation(RecordHandle unit);
    // Events, score and mine caverns.
    void unitEvent(uint32_t eventId, RecordHandle unit);
    void playerEvent(uint32_t eventId, RecordHandle player);
    int32_t getScore(RecordHandle player);
    void syncScore(PlayerId id);
    bool proxySyncScore(PlayerId id, const uint16_t sums[8]);
    bool stubSyncScore(PlayerId id, const uint16_t sums[8]);
    // The last synchronised sums and score of a player 4 to 11; null and 0 for others.
    static const uint16_t* getSyncedScoreCounters(PlayerId id);
    static int32_t getSyncedScore(PlayerId id);
    static void resetSyncedScores();
    int32_t getMineCavernResAmount(ObjectId cavern) const;
    void setMineCavernResAmount(ObjectId cavern, int32_t amount);
    bool canPlaceMine(const Rect& footprint, uint32_t mineType, uint8_t& orientation) const;
    // Diplomacy and reputation.
    int getDiplomaticRelation(RecordHandle player, RecordHandle other);
    void setDiplomaticRelation(RecordHandle player, RecordHandle other, int value);
    bool isAtWar(RecordHandle player);
    void newWarDeclaration(RecordHandle player, RecordHandle other);
    void newPeaceTrading(RecordHandle player, RecordHandle other);
    int getPlayersReputation(RecordHandle player);
    int getPlayersReputationState(RecordHandle player);
    bool isPopular(RecordHandle player);
    bool isAccepted(RecordHandle player);
    bool isNotorious(RecordHandle player);
    // Trade values and trade ids.
    double getValue(int type);
    double getValue(RecordHandle properties);
    int getEquivalentResource(int a, int amount, int b);
    int getEquivalentResource(RecordHandle a, int amount, RecordHandle b);
    double getTraderExchangeRate(int a, int b);
    double getTraderExchangeRate(RecordHandle a, RecordHandle b);
    int getTraderWantedAmount(int a, int amount, int b);
    int getTraderWantedAmount(RecordHandle a, int amount, RecordHandle b);
    int16_t createNewTradeID(RecordHandle player);
    RecordHandle getTradeDBIdFromTradeId(int16_t tradeId);
    void killMercenaries(RecordHandle unit, int flags);
    // Inventions and technology levels (2 and 3 told by a unit of type 155 or 156).
    void setTechlevel(RecordHandle player, int level);
    void invent(RecordHandle player, RecordHandle properties);
    int getTechlevelFromInventions(RecordHandle properties) const;
    int getInventions(std::vector<RecordHandle>& out, RecordHandle player, uint32_t type) const;
    RecordHandle getNextInvention(RecordHandle player, uint32_t type) const;
    bool mayPlayerUpgradeTechLevel(RecordHandle player);
    int makeTechlevelVisual(RecordHandle player);
    // Units: creation, modification and destruction, each as command, proxy
    // and stub. Creation flag 4: made at another unit (the second form sets
    // it). Destruction flag 2 leaves the unit's family alone.
    RecordHandle newUnit(PlayerId owner, RecordHandle properties, const Point<int>& position, uint32_t flags,
                         uint32_t value);
    RecordHandle newUnit(PlayerId owner, RecordHandle properties, RecordHandle other, uint32_t flags, uint32_t value);
    RecordHandle proxyNewUnit(ObjectId id, uint16_t typeId, const Point<int>& position, ObjectId other,
                              uint32_t value, uint32_t flags);
    RecordHandle stubNewUnit(ObjectId id, uint16_t typeId, const Point<int>& position, ObjectId other,
                             uint32_t value, uint32_t flags);
    // The same, handing back the properties of the type id it looked up.
    RecordHandle stubNewUnit(ObjectId id, uint16_t typeId, const Point<int>& position, ObjectId other,
                             uint32_t value, uint32_t flags, RecordHandle& properties);
    // The counter of guild characters of the properties' sex.
    const RecordField<uint16_t>& guildCounter(RecordHandle properties) const;
    void releaseGuildCharacter(RecordHandle unit, RecordHandle properties);
    // Units inside a building that goes are put on its footprint.
    void releaseInsiders(RecordHandle building, const ObjectEntry& entry);
    // A named character's name id and appearance letter, drawn from `value`.
    void nameCharacter(uint8_t* unitData, RecordHandle properties, uint32_t value);
    uint8_t appearanceLetter(RecordHandle properties);
    // Kind 1 finishes a building, 2 gives the object another type id, 5 stops the unit.
    static constexpr int32_t WasBuilt = 1;
    static constexpr int32_t UpgradeUnit = 2;
    static constexpr int32_t StopUnit = 5;
    bool modifyUnit(ObjectId id, int32_t kind, int32_t value);
    bool proxyModifyUnit(ObjectId id, int32_t kind, int32_t value);
    bool stubModifyUnit(ObjectId id, int32_t kind, int32_t value);
    bool destroyUnit(ObjectId id, uint32_t flags);
    bool proxyDestroyUnit(ObjectId id, uint32_t flags);
    bool stubDestroyUnit(ObjectId id, uint32_t flags);
    void destroyObject(ObjectId id);
    void stopUnit(RecordHandle unit, bool flag);
    // Movement belongs to the simulation: without effect here.
    int moveUnitTo(RecordHandle unit, RecordHandle target, double time, int flags);
    // Changes the hit points by percent of the maximum.
    void changeUnitsHealth(RecordHandle unit, int percent);
    bool interactUnit(RecordHandle target);
    int removeResourceFromPlayer(RecordHandle player, RecordHandle resource, int amount);
    // Living statuses (1 villager, 2 no dwelling, 3 no employer, 4 new villager,
    // 6 guild member, 8 building site), health and hit points.
    static constexpr int32_t SetHitpoints = 6;
    RecordHandle setUnitsLivingStatus(RecordHandle unit, int32_t status);
    int removeUnitsLivingStatus(RecordHandle unit, int32_t status);
    bool getUnitsOnLivingStatus(int32_t status, RecordHandle player, std::list<RecordHandle>& out) const;
    int countUnitsOnLivingStatus(int32_t status, RecordHandle player) const;
    int countUnitsOnLivingStatus(int32_t status, RecordHandle player, std::map<uint16_t, int>& perType) const;
    int countUnitsOnLivingStatus(int32_t status, RecordHandle player, uint32_t superType, int& matching) const;
    int countUnitsOnLivingStatus(int32_t status, RecordHandle player, std::map<uint16_t, int>& perType,
                                 uint32_t superType, int& matching) const;
    int getUnitsDestructionRate(RecordHandle unit) const;
    void applyUnitHitpointsLocal(RecordHandle unit, int32_t unused);
    bool isBuildingActive(RecordHandle unit, bool sitesActive) const;
    // Dwellings, flats, employers and families.
    bool needsUnitAnEmployer(RecordHandle unit) const;
    bool needsUnitADwelling(RecordHandle unit) const;
    int getMaxInhabitans(RecordHandle dwelling) const;
    int getFreeFlats(RecordHandle dwelling) const;
    int getNumberOfFreeFlats(RecordHandle player) const;
    void changeNumberOfFreeFlats(RecordHandle dwelling, int delta);
    void setUnitsDwelling(RecordHandle unit, RecordHandle dwelling, bool moveFamily);
    void setUnitsEmployer(RecordHandle unit, RecordHandle employer, bool mark);
    RecordHandle getBestDwelling(const Point<int>& start, RecordHandle player, RecordHandle residentType) const;
    RecordHandle getBestDwelling(RecordHandle unit) const;
    RecordHandle marry(RecordHandle a, RecordHandle b);
    RecordHandle getPlayersPalace(RecordHandle player) const;
    RecordHandle getPlayersKing(RecordHandle player) const;
    // Settlers: employers, villagers, the unskilled, mercenaries, satisfaction and mood.
    bool needsUnitAWorker(RecordHandle unit) const;
    void requestEmployerIfNeeded(uint32_t, uint32_t, uint32_t, uint32_t) {}
    RecordHandle getBestEmployer(const Point<int>& start, RecordHandle player, RecordHandle workerType) const;
    RecordHandle getBestEmployer(RecordHandle unit) const;
    void letUnitBecomeAVillager(RecordHandle unit);
    bool canUnitBecomeUnskilled(RecordHandle unit) const;
    void letUnitBecomeUnskilled(RecordHandle unit);
    RecordHandle getMercenaryToBuild(RecordHandle knight) const;
    // -1 for a unit that is no civilian.
    int getUnitsSatisfaction(RecordHandle unit) const;
    void setUnitsIcon(RecordHandle unit, int32_t icon);
    int getGodsMood(RecordHandle player) const;
    void changeGodsMood(RecordHandle player, int change);
    // Units: searches around a cell, occupations and the event queue. The
    // editor fights no battles: the attack entry points do nothing.
    RecordHandle findNearestUnit(const Point<int>& start, RecordHandle player, RecordHandle properties,
                                 uint32_t maxDistance) const;
    // Filter: 0x1 characters, 0x2 buildings, 0x4 types of 1010, 0x20 and 0x40
    // players in relation 3 and 2, 0x80 the asking player's own, 0x100 animals.
    void getUnitsInRange(std::list<RecordHandle>& out, const Point<int>& centre, int32_t range, RecordHandle player,
                         uint32_t filter);
    bool isMoving(RecordHandle unit) const;
    RecordHandle occupyUnit(RecordHandle unit, uint8_t occupationClass, uint8_t kind);
    void handleEvent(ObjectId id, uint32_t type);
    void handleAllEvents();
    uint32_t getAttackingUnits(uint32_t, uint32_t) const { return 0; }
    void reactOnAttack(RecordHandle, RecordHandle, double, bool) {}
    int32_t attackUnitSynchronous(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
    int32_t attackUnit(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
    int32_t attackUnitALittleBit(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
    // Units: lists and counts of a player, products and producers, key buildings.
    int getUnitsOfPlayerAndType(std::vector<RecordHandle>& out, RecordHandle player, RecordHandle properties) const;
    int getUnitsOfPlayerAndTypeNoBuildingSites(std::list<uint32_t>& out, RecordHandle player,
                                               RecordHandle properties) const;
    int getUnitsOfPlayerAndTypeNoBuildingSites(std::vector<RecordHandle>& out, RecordHandle player,
                                               RecordHandle properties) const;
    int getBuildingCount(uint32_t, uint32_t, uint32_t) const { return 0; }
    // Pairs of {properties, data of the CanConstruct record}; true when out holds any.
    using ProductionList = std::list<std::pair<RecordHandle, const void*>>;
    bool getProducts(ProductionList& out, RecordHandle unitType, uint32_t partyType) const;
    bool getProducers(ProductionList& out, RecordHandle unitType, uint32_t partyType) const;
    RecordHandle getPlayersLab(RecordHandle player) const;
    void getPlayersLab(RecordHandle player, std::list<RecordHandle>& out) const;
    RecordHandle getPlayersSchool(RecordHandle player) const;
    // Units: counts per type code and nearest units, by map distance.
    bool isInRange(RecordHandle unit, uint32_t type) const;
    int countUnitsOfType(RecordHandle player, std::map<uint16_t, int>& counts, bool onlyActive) const;
    int countAllUnitsOfPlayer(RecordHandle player, std::map<uint16_t, int>& counts, bool onlyActive) const;
    // Radius 0: the range of each properties record.
    int countUnitsOfTypeInRange(RecordHandle player, std::map<uint16_t, int>& counts, RecordHandle centre,
                                int32_t radius, bool onlyActive) const;
    RecordHandle getNearestUnitOfPlayerAndType(RecordHandle centre, RecordHandle player, uint32_t type,
                                               bool onlyActive) const;
    // Units: moves, relations, entering and leaving buildings and walls, each
    // as command, proxy and stub. Moves only rewrite positions and times.
    int32_t moveUnit(RecordHandle unit, const Point<int>& next, const Point<int>& target, double arrival,
                     const Point<int>& offset, int32_t flags, double delay);
    int32_t proxyMoveUnit(ObjectId id, const Point<int>& next, const Point<int>& target, double arrival,
                          const Point<int>& offset, int32_t flags, double delay);
    int32_t stubMoveUnit(ObjectId id, const Point<int>& next, const Point<int>& target, double arrival,
                         const Point<int>& offset, int32_t flags, double delay);
    int32_t attack(RecordHandle attacker, RecordHandle target, int32_t value, double time);
    int32_t proxyAttack(ObjectId attacker, ObjectId target, int32_t value, double time);
    int32_t stubAttack(ObjectId, ObjectId, int32_t, double) { return 1; }
    int32_t changeRelation(PlayerId a, PlayerId b, int32_t relation);
    int32_t proxyChangeRelation(PlayerId a, PlayerId b, int32_t relation);
    int32_t stubChangeRelation(PlayerId a, PlayerId b, int32_t relation);
    int32_t enterUnit(RecordHandle unit, int32_t a, int32_t b, int32_t c);
    int32_t proxyEnterUnit(ObjectId id, int32_t a, int32_t b, int32_t c);
    int32_t stubEnterUnit(ObjectId, int32_t, int32_t, int32_t) { return 0; }
    int32_t leaveUnit(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
    int32_t leaveUnit(RecordHandle unit, ObjectId building, double time, int32_t jobValue, const Point<int>& exit,
                      int32_t jobKind);
    int32_t proxyLeaveUnit(ObjectId unit, ObjectId building, const Point<int>& exit, int32_t jobKind, double time,
                           int32_t jobValue);
    int32_t stubLeaveUnit(ObjectId unit, ObjectId building, const Point<int>& exit, int32_t jobKind, double time,
                          int32_t jobValue);
    int32_t moveUnitOutOfBuilding(RecordHandle unit, double time);
    int32_t enterWall(RecordHandle unit, const Point<int>& wall);
    int32_t proxyEnterWall(ObjectId id, const Point<int>& wall);
    int32_t stubEnterWall(ObjectId id, const Point<int>& wall);
    int32_t leaveWall(RecordHandle unit, RecordHandle building);
    int32_t proxyLeaveWall(ObjectId unit, ObjectId building);
    int32_t stubLeaveWall(ObjectId unit, ObjectId building);
    int32_t escapeUnit(ObjectId unit, ObjectId attacker);
    int32_t proxyEscapeUnit(ObjectId unit, ObjectId attacker);
    int32_t stubEscapeUnit(ObjectId unit, ObjectId attacker);
    // Units: turrets, doors, names, daily needs and the resource reservations.
    int getMaxInhabitants(uint32_t type) const;
    // Dismisses the employees from the number-th on.
    void setTurretsGuardNumber(RecordHandle turret, uint8_t number);
    int getOrderCount(RecordHandle) const { return 0; }
    void openDoor(RecordHandle building);
    void closeDoor(RecordHandle building);
    std::string getUnitsName(RecordHandle unit) const;
    int getDailyNeed(RecordHandle player, RecordHandle unitType, int techLevel) const;
    int getDailyNeed(RecordHandle player, uint32_t type) const;
    int getEventFromNeed(RecordHandle player, uint32_t type) const;
    void unlockResources();
    static void clearLoadingFlag() { loadingFlag = false; }
    // Units: clears the site of a new building or resource: roads taken off,
    // resources and flagged objects destroyed, blocked persons and animals
    // moved. Flags bit 0: also the row and column beyond the high edges; bit
    // 1: one more at the low edges.
    void escapeFromBuildingSite(const Point<int>& position, const Point<int>& size, ObjectId building, int32_t flags);
    // Units: a player's start settlement around its start position, and the
    // end of a player with all its units.
    void validateMap(RecordHandle player);
    void destroyPlayer(PlayerId id);
    void proxyDestroyPlayer(PlayerId id);
    bool stubDestroyPlayer(PlayerId id);
    // Units: resource amounts (bits 0-5 of the object's last word). False for
    // an unknown object and for a resource the change uses up.
    bool changeMapResourceAmount(ObjectId id, int32_t delta);
    bool proxyChangeMapResourceAmount(ObjectId id, int32_t delta);
    bool stubChangeMapResourceAmount(ObjectId id, int32_t delta);
    // Units remainder: growing resources, production, animations, ruins and bodies.
    // A resource grows one of its ware's providers on the cell; 0 for an unknown resource.
    int32_t newResource(ObjectId id, Point<int> cell);
    int32_t proxyNewResource(ObjectId id, Point<int> cell);
    int32_t stubNewResource(ObjectId id, Point<int> cell);
    void conformNewResource(ObjectId oldId, ObjectId newId);
    int32_t proxyConformNewResource(ObjectId oldId, ObjectId newId);
    // The n-th ware (class 3 or 5, persons too when asked) the unit's type produces for its party.
    RecordHandle getUnitsProductionWares(RecordHandle unit, int32_t n, bool withCharacters) const;
    RecordHandle getUnitsProductionWares(RecordHandle unit, int32_t n, bool withCharacters, uint32_t& value) const;
    double getConstructionTimeFromProp(RecordHandle producer, RecordHandle product) const;
    double getConstructionTime(RecordHandle unit, RecordHandle product) const;
    static constexpr int32_t StartAnim = 3;
    // World queries. Positions are map cells; a footprint of size {w, h} at p
    // covers the cells p.x - w + 1 ... p.x and p.y - h + 1 ... p.y.
    // Free positions: each search tests the start, then rings 1 to limit - 1 around it.
    bool isAreaBlocked(const Point<int>& position, const Point<int>& size, uint32_t mask) const;
    bool getFreePosition(Point<int>& out, const Point<int>& start, const Point<int>& size, uint32_t mask,
                         int32_t limit) const;
    bool getFreeReachablePosition(Point<int>& out, const Point<int>& start, const Point<int>& size, uint32_t mask,
                                  const Point<int>& target, int32_t limit) const;
    bool getFreeReachablePosOnIsle(Point<int>& out, const Point<int>& start, const Point<int>& size, uint32_t mask,
                                   const Point<int>& target, int32_t limit) const;
    bool getFreePosOnThisIsle(Point<int>& out, const Point<int>& start, const Point<int>& size, uint32_t mask,
                              uint32_t isle, int32_t limit) const;
    bool getFreePositionOnIsle(Point<int>& out, const Point<int>& start, const Point<int>& size, uint32_t mask,
                               int32_t limit) const;
    bool getFreePositionOnCoast(Point<int>& out, const Point<int>& start, const Point<int>& size, uint32_t mask,
                                uint32_t sea, int32_t limit) const;
    bool getFreePosExcept(Point<int>& out, const Point<int>& start, const Point<int>& size, uint32_t mask,
                          const std::vector<Point<int>>& excluded, int32_t limit) const;
    // As getFreePosition, and no cell of the footprint holds a solid entry.
    bool getFreeUnoccupiedPosition(Point<int>& out, const Point<int>& start, const Point<int>& size, uint32_t mask,
                                   int32_t limit) const;
    bool isAreaOccupied(const Point<int>& position, const Point<int>& size) const;
    bool getFreePositionOnCoastFast(Point<int>& out, const Point<int>& start, const Point<int>& size,
                                    uint32_t mask, uint32_t sea, int32_t steps) const;
    // No path finding in the editor: every point is reachable by the one, none by the other.
    uint32_t isPointReachable(const Point<int>&, const Point<int>&, uint32_t, int32_t) const { return 0xFFFFFFFFu; }
    uint32_t isReachable(uint32_t, uint32_t, uint32_t, uint32_t) const { return 0; }
    // Regions: isle ids in bits 20-27 of the terrain words, and the isle graph.
    void analyzeTerrain(uint8_t unused);
    int32_t findRegions(std::vector<RegionRun>& runs, uint8_t unused = 0) const;
    void generateIsleGraph(const std::vector<RegionRun>& runs, IsleGraph& graph) const;
    void countIsleResources();
    bool checkTerrainForProps(RecordHandle properties, int32_t x, int32_t y) const;
    uint32_t getIsleId(const Point<int>& cell) const;
    // Coasts, seas and ships.
    bool isPositionOnCoast(const Point<int>& position, const Point<int>& size, uint32_t sea, uint32_t isle) const;
    int getNeighbourSeas(std::list<int32_t>& ids, const Point<int>& position, bool all) const;
    void increaseShipCount(const Point<int>& position, PlayerId player, int32_t category);
    void decreaseShipCount(const Point<int>& position, PlayerId player, int32_t category);
    void increaseShipCount(RecordHandle unit, int32_t category);
    void decreaseShipCount(RecordHandle unit, int32_t category);
    void setTransportCategory(RecordHandle unit, int32_t category);
    void resetTransportCategory(RecordHandle unit, int32_t category);
    bool getTransportCategory(RecordHandle unit, int32_t category) const;
    bool getTransportCategory(const void* unitData, int32_t category) const;
    void addFreighter(const void* unitData, const Point<int>& position, PlayerId player);
    void removeFreighter(const void* unitData, const Point<int>& position, PlayerId player);
    void addFreighter(RecordHandle unit);
    void removeFreighter(RecordHandle unit);
    uint32_t getUnitsTransportCategory(RecordHandle unit);
    // Map objects, resources and units on the map.
    void newMap(int32_t width, int32_t height);
    Point<int>& putPointIntoMap(Point<int>& point) const;
    RecordHandle findUnitTypeRecord(uint16_t typeId) const;
    ObjectId getMapResourceId(const Point<int>& position) const;
    void setResourceStatus(PlayerId player, ObjectId id, int32_t status);
    void unlockResourcesAt(const Point<int>& cell);
    void setUnitOnMap(ObjectId id);
    void moveUnitOnMap(ObjectId id, const Point<int>& position);
    void getUnitsPosition(Point<int>& out, RecordHandle unit) const;
    void getUnitsCenter(Point<float>& out, RecordHandle unit) const;
    int32_t getPathLength(RecordHandle from, RecordHandle to) const;
    bool getUnitsLandPosition(Point<int>& position, RecordHandle unit) const;
    // Selection and the ten slots (numbered 1 to 10).
    void addSelection(ObjectId id);
    void removeSelection(ObjectId id);
    void clearSelection();
    void cleanupSlots();
    void addToSlot(int32_t slot);
    void clearSlot(int32_t slot);
    void addFromSlot(int32_t slot);
    // Bad occupations, player rating and attack geometry.
    uint32_t getUnitsBadOcc(RecordHandle unit);
    double analyzePlayer(RecordHandle player);
    bool isLineOfFireFree(const Point<int>& from, const Point<int>& to) const;
    bool isInReach(RecordHandle target, RecordHandle attacker, const Point<int>& from) const;
    bool isAttackAble(RecordHandle target, RecordHandle attacker, const Point<int>& from, bool checkFree) const;
    bool getAttackPoint(Point<int>& point, RecordHandle target, RecordHandle attacker);
    // Movement entry points of the simulation: the editor moves no unit.
    int32_t moveUnit(uint32_t, uint32_t, uint32_t) { return 0; }
    int32_t moveUnit(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
    int32_t moveUnit(RecordHandle, Point<int>&, double, int32_t) { return 0; }
    int32_t moveUnitWithDestTime(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
    int32_t moveUnitWithDestTime(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
    int32_t newEnterJob(RecordHandle, RecordHandle, uint16_t, uint16_t, uint32_t, double, uint32_t, uint8_t)
    {
        return 0;
    }
    // Orientation and altitude.
    void setOrientation(RecordHandle unit);
    int32_t getAverageAltitude(const Point<int>& point, const Point<int>& size) const;
    void adjustAltitude(const Point<int>& point, const Point<int>& size, uint8_t altitude);

    // Walls: the properties of a unit type for a player's party (its first
    // record when that has no party), the properties of a map object's unit
    // (0 when its record is no unit), and the builder's one user.
    RecordHandle getPlayerPropsOfType(RecordHandle unitType, RecordHandle player) const;
    RecordHandle unitPropertiesOf(const ObjectEntry& entry) const { return propertiesOfUnit(entry.recordHandle); }
    // Destroys the player's objects on the cell, the last listed first.
    void removeWallAt(const Point<int>& cell, RecordHandle player);
    // A wall of 1007 pieces between the two cells with up to count wall
    // buildings set into it at regular distances.
    void buildWall(const Point<int>& from, const Point<int>& to, RecordHandle player, int32_t count);

    // True while a map is being loaded: ids outside 4 to 11 count as active.
    static bool loadingFlag;

    // Saving and loading the entries of a map or mission archive.
    // save: false for a missing name or archive, a refused 'terr' (or, given a
    // header, 'head' or 'shot') or a short write (the caller then commits
    // nothing); other refused entries are left out. Without editor data the
    // player entries are left out and the document is a map.
    bool save(const char* name, Archive* archive, const SavedEditorData* editor, const MapHeader* header = nullptr);
    // The header's version chooses older layouts; false without 'terr' or a
    // new game. What the editor keeps of the document goes to editor.
    bool load(const char* name, Archive* archive, const MapHeader* header, LoadedEditorData& editor);
    // A digest of what save would write into the entries a load reads back:
    // not the header, the thumbnail nor the map preview, which only show the
    // document, nor the settling of units, which changes it; no log line. Two
    // equal digests: nothing a save keeps differs. 0 without a database.
    uint64_t documentDigest(const SavedEditorData& editor);
    // Rewrites the object ids in square brackets of a goal text through the
    // load's map of saved ids to re-created units; unknown ids stay.
    void remapObjectIds(std::string& text, const std::map<ObjectId, RecordHandle>& unitIds) const;

    // Members, read and written directly by the session's users.
    uint32_t activePlayerMask = 0xffff;
    SessionTables tables;
    SessionRelations relations;
    SessionIndexes indexes;
    PlayerId myPlayerId = NoPlayer;
    PlayerId menuPlayerId = NoPlayer;
    int32_t sessionMode = 0;
    std::list<std::pair<uint32_t, uint32_t>> eventQueue;
    std::list<PlayerId> playerIds;
    std::map<uint32_t, std::list<std::vector<uint8_t>>> mineSites;
    std::map<ObjectId, int32_t> mineCavernAmounts;
    DataBase* database = nullptr; // owned
    double gameSpeed = 0.0;
    double savedGameSpeed = 0.0;
    int32_t timer = 0;
    int32_t pauseCount = 0;
    bool paused = false;
    FwConstantTimeProvider* wallClock = nullptr;   // owned
    FwSpeedableTimeProvider* gameClock = nullptr;  // owned
    std::vector<RecordHandle> players;
    uint32_t unitSeed = 0;
    IsleGraph isleGraph;
    MapStore mapStore;
    MapMgr* mapMgr = nullptr;       // borrowed from the in-game state
    GfxMgr* gfxMgr = nullptr;       // borrowed from the in-game state
    InGameState* gameState = nullptr; // borrowed
    std::set<ObjectId> selection;
    std::set<ObjectId> slots[10];

private:
    // It reads what getBestDwelling reads, once for many settlers.
    friend class DwellingSearch;
    template <typename T>
    T field(RecordHandle record, const RecordField<T>& f) const { return readField(getRecordData(record), f); }
    template <typename T>
    void setField(RecordHandle record, const RecordField<T>& f, T value) { writeField(database->getRecordData(record), f, value); }
    RecordHandle findHolding(RecordHandle unit, RecordHandle resource) const;
    std::vector<RecordHandle> getStores(RecordHandle player, int& capacity) const;
    bool isUnitOfStoreType(RecordHandle unit) const;
    RecordHandle findEventRecord(uint32_t eventId, int level) const;
    void recordDailyEvent(RecordHandle event, uint32_t ownerRelation, RecordHandle owner);
    void getScoreWeights(float weights[8]) const;
    RecordHandle findRelation(RecordHandle player, RecordHandle other) const;
    bool passesReputationThreshold(RecordHandle player, const RecordField<int32_t>& threshold) const;
    double getValueOf(RecordHandle properties, int type) const;
    double exchangeRateOf(double valueA, double valueB) const;
    bool bound() const { return database != nullptr && linked; }
    uint32_t recordCount(uint32_t table) const { return database ? database->getRecordCount(table) : 0; }
    uint32_t typeOfProperties(RecordHandle properties) const;
    bool playerOwns(RecordHandle player, RecordHandle properties) const;
    // The required records of class 4 (inventions), in link order.
    std::vector<RecordHandle> inventionRequirements(RecordHandle properties) const;
    bool mayBuildEx(RecordHandle player, RecordHandle properties, std::vector<RecordHandle>& chain) const;
    void inventChain(RecordHandle player, RecordHandle properties, std::vector<RecordHandle>& chain);
    RecordHandle propsOfTypeForParty(RecordHandle unitType, RecordHandle party) const;
    RecordHandle unitOfObject(ObjectId id) const;
    RecordHandle unitTypeOfUnit(RecordHandle unit) const;
    void completeBuilding(ObjectId id);
    void showBuilt(ObjectId id, ObjectEntry& entry);
    // What a building takes with it: units inside, workers, families and flats.
    void releaseBuilding(RecordHandle building);
    RecordHandle firstUnitOfType(RecordHandle player, uint32_t type) const;
    // A new object id of the owner, and a drawn value in place of a value of 0; 0 when refused.
    ObjectId takeObjectId(PlayerId owner, RecordHandle properties, uint32_t& value);
    void addToPlayerCounter(RecordHandle player, const RecordField<uint16_t>& counter, int delta);
    void loadUnitGraphics();
    void resetGameClock();

    // World queries.
    template <typename Test>
    bool getFreePositionIntern(Point<int>& out, const Point<int>& start, const Test& test, int32_t limit) const;
    bool isRecordOf(RecordHandle record, uint32_t table) const;
    RecordHandle propertiesOfObject(const ObjectEntry& entry) const;
    RecordHandle propertiesOfUnit(RecordHandle unit) const;
    bool isTypeNumberOf(RecordHandle properties, uint32_t type) const;
    ObjectEntry* unitsObject(RecordHandle unit) const;
    Point<int> footprintOfObject(const ObjectEntry& entry) const;
    int16_t* shipCounter(const Point<int>& position, PlayerId player, int32_t category) const;
    // The cell and player id of a unit's ship counters; false for a handle that is no unit.
    bool shipPlaceOf(RecordHandle unit, Point<int>& position, PlayerId& player) const;
    void exploreAround(ObjectId id, const ObjectEntry& entry);
    // Units remainder.
    ObjectId grownObject(RecordHandle made, const Point<int>& cell, ObjectId parent) const;
    void startAnimation(ObjectId id, ObjectEntry& entry, int32_t animation);
    // A destroyed character, animal or building stays a while as body or ruin.
    bool leaveRemains(ObjectId id, ObjectEntry& entry, uint8_t unitClass, uint8_t animationOffset);
    void rememberDeadAnimal(RecordHandle unit, const ObjectEntry& entry);

    // The supertypes each unit type asked about reaches, while the supertype
    // links, the relation ids and the number of unit types stay as they were
    // when it was filled. The types' numbers are read fresh on every question.
    // What a cache of type walks stays valid for: the relations the walk
    // follows, their link stamps and the number of unit types.
    template <size_t N>
    struct TypeLinksKey {
        std::array<uint32_t, N> relations{};
        std::array<uint64_t, N> stamps{};
        uint32_t typeCount = 0;
        // Element by element: the defaulted comparison makes a memcmp call,
        // and every type question checks its cache's key.
        bool operator==(const TypeLinksKey& other) const
        {
            if (typeCount != other.typeCount)
                return false;
            for (size_t i = 0; i < N; ++i)
                if (relations[i] != other.relations[i] || stamps[i] != other.stamps[i])
                    return false;
            return true;
        }
    };
    template <size_t N>
    TypeLinksKey<N> typeLinksKey(const std::array<uint32_t, N>& relations) const;

    struct SupertypeCache {
        struct Reached {
            bool walkable; // false: the walk hits its cycle bound, so it is walked each time
            std::vector<RecordHandle> types;
        };
        TypeLinksKey<2> key;
        std::unordered_map<RecordHandle, Reached> byType;
        // The entry asked last: a unit's questions come in a row about one type.
        RecordHandle lastType = 0;
        const Reached* last = nullptr;
    };
    const SupertypeCache::Reached& supertypesReached(RecordHandle unitType) const;
    mutable SupertypeCache supertypeCache;

    // The properties of every concrete type at or below a unit type, of all
    // parties, in the order the walk of getPropsFromType meets them; kept
    // while the type and property links, their relation ids and the number
    // of unit types stay as they were. Null for a walk that hits its cycle
    // bound: that one is walked, with its log line, each time.
    struct TypePropsCache {
        TypeLinksKey<3> key;
        std::unordered_map<RecordHandle, std::pair<bool, std::vector<RecordHandle>>> byType;
    };
    const std::vector<RecordHandle>* propsBelowType(RecordHandle unitType) const;
    template <typename Visit>
    void visitPropsOfType(RecordHandle start, uint32_t partyType, Visit&& visit) const;
    mutable TypePropsCache typePropsCache;

    // Answers of an equal-key look-up by a 16-bit key, by key, while the
    // index's tree stays as it was (DataBase::indexStamp).
    struct KeyLookupCache {
        uint64_t stamp = 0;
        uint32_t index = 0;
        std::vector<RecordHandle> byKey;
    };
    RecordHandle findByU16Cached(KeyLookupCache& cache, uint32_t index, uint16_t key, uint32_t keyOffset) const;
    mutable KeyLookupCache typeByNumber;   // "Types.Type"
    mutable KeyLookupCache propsByTypeId;  // the properties' type ids

    bool linked = false;
    std::string bindingError;
    std::set<ObjectId> destroying;
};

// Game day (900 seconds each, the first is day 0) and time of day (0 to 1000
// within a day) of a game time.
int32_t getGameDay(double time);
double getTimeOfDay(double time);
