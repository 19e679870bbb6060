// Creation, modification and destruction of units, each as command, proxy
// and stub: the command checks, the proxy hands over, the stub applies.
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/random/CRandom.h"
#include "game/session/NameGenerator.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace Fields::UnitClasses;
// Creates, changes and destroys units and their map objects in three layers. Command methods
// (newUnit, modifyUnit, destroyUnit) check the session and the owner; proxy methods add the work
// around a change, such as villager and guild setup, completing a building, or releasing a
// building's people; stub methods write the database records and map-store entries. A new unit
// first takes an object id and a name seed in takeObjectId, and stubNewUnit then links its Units
// record to properties, player and master and fills its map entry. Player counters, the destroying
// set, the selection and mineSites are shared between these steps, and stubDestroyUnit undoes in
// reverse what stubNewUnit counted.
constexpr uint32_t AtOtherUnit = 4;
// Creates a building finished rather than as a site. For destruction it means no remains are left.
constexpr uint32_t Complete = 1;
// A new plant starts with animation 10 and an amount of 0.
constexpr uint32_t NewResource = 2;
constexpr int32_t BuildingSiteStatus = 8;
constexpr int32_t NewVillagerStatus = 4;
constexpr int32_t GuildMemberStatus = 6;
constexpr uint8_t DoorlessMasterBit = 0x20;
// Destruction skips the proxy's releasing and the killing of mercenaries.
constexpr uint32_t KeepFamily = 2;

// The map store's count of a player's buildings per 16 x 16-cell area.
int32_t buildingCountKind(ObjectId id)
{
    // Bit 24 is set and the top four bits of the id, minus 4, go into bits 16 to 23. For example,
    // an id whose top nibble is 5 gives 0x1010000.
    return int32_t(0x1000000u | (((id >> 28) - 4u) & 0xFFu) << 16);
}

// Buildings and placed objects stand on the cell beyond their footprint's corner.
bool standsBeyondCell(uint8_t unitClass)
{
    // Relies on the classes from NaturalObject to Road being numbered in one run.
    return unitClass == Building || (unitClass >= NaturalObject && unitClass <= Road);
}

void stopSlot1(ObjectEntry& entry)
{
    entry.anim[1] = 0xFFFFFFFFu;
    entry.animStart[1] = 0.0;
}

void tellListeners(uint32_t mask, ObjectId id)
{
    notifySessionListeners(mask, int32_t(id));
}

// The fine coordinates of a cell (x, y), shifted by the class's offset.
uint32_t screenPosition(uint8_t unitClass, const Point<int>& cell)
{
    // For example, a person at (2, 3) gives x = -128 + 16384 + 192 = 16448 and y = 64 + 96 + 32 =
    // 192, while a building at (2, 3) is computed from (3, 4): x = 16448 and y = 224. Each value
    // is cut to 16 bits and packed as x | y << 16.
    const double offset = standsBeyondCell(unitClass) ? 1.0 : 0.0;
    const double x = offset + cell.x, y = offset + cell.y;
    const double sx = x * -64.0 + 16384.0 + y * 64.0;
    const double sy = x * 32.0 + y * 32.0 + (unitClass == Person ? 32.0 : 0.0);
    return uint32_t(uint16_t(int32_t(sx))) | uint32_t(uint16_t(int32_t(sy))) << 16;
}

// The site a mine building of the cavern's kind is placed on, 3 cells beyond
// the cavern along x or, for the second variant, along y.
std::vector<uint8_t> mineSiteOf(const Point<int>& cell, uint8_t variant)
{
    // Four int32 values (x, y, width 4, height 4) are copied in native byte order, followed by the
    // variant byte. A cavern at (20, 30) with variant 0 gives (23, 30, 4, 4, 0).
    const int32_t rect[4] = {cell.x + (variant ? 0 : 3), cell.y + (variant ? 3 : 0), 4, 4};
    std::vector<uint8_t> site(17, 0);
    std::memcpy(site.data(), rect, sizeof rect);
    site[16] = variant;
    return site;
}

// Returns 0 for cavern types without a mine, and no site is recorded for them.
uint32_t mineOfCavern(uint32_t cavernType)
{
    switch (cavernType) {
    case 188: case 189: return 105;
    case types::IronVein: case types::IronVeinB: return types::IronMine;
    case types::GoldVein: case types::GoldVeinB: return types::GoldMine;
    default: return 0;
    }
}

} // namespace

RecordHandle GameSession::unitOfObject(ObjectId id) const
{
    const ObjectEntry* entry = id ? mapStore.getObject(id) : nullptr;
    if (!entry || !entry->recordHandle || !database)
        return 0;
    // Objects that point at a properties record, as map-only natural objects do, have no unit and
    // give 0.
    return database->getRecordTable(entry->recordHandle) == tables.Units ? entry->recordHandle : 0;
}

void GameSession::addToPlayerCounter(RecordHandle player, const RecordField<uint16_t>& counter, int delta)
{
    if (!player)
        return;
    // A counter that a loaded file left too low stays at 0 instead of wrapping.
    const int value = std::clamp(int(field(player, counter)) + delta, 0, 0xFFFF);
    setField(player, counter, uint16_t(value));
}

ObjectId GameSession::takeObjectId(PlayerId owner, RecordHandle properties, uint32_t& value)
{
    // Gives no id without a bound session or properties, or when the owner is inactive, unless
    // sessionMode is 2.
    if (!bound() || !properties || (sessionMode != 2 && !isPlayerActive(owner)))
        return 0;
    const ObjectEntry zero {};
    const ObjectId id = mapStore.newObject(owner, zero);
    if (!id) {
        logPrintf("GameSession: Ran out of free object IDs when building %s for player %s.\n",
                  readText(getRecordData(properties), Fields::UnitProperties::Name).c_str(),
                  readText(getRecordData(getPlayer(owner)), Fields::Players::Name).c_str());
        logPrintf("ran out of free objectIDs...\n");
        return 0;
    }
    // A value of 0 is replaced by a number from 0 to 255 drawn after seeding with the incremented
    // unitSeed; any other value is kept as given. The value later seeds the name of the character.
    if (value == 0) {
        crtSrand(++unitSeed);
        value = uint32_t(crtRand()) & 0xff;
    }
    return id;
}

RecordHandle GameSession::newUnit(PlayerId owner, RecordHandle properties, const Point<int>& position,
                                  uint32_t flags, uint32_t value)
{
    TraceScope scope("GameSession::newUnit");
    const ObjectId id = takeObjectId(owner, properties, value);
    if (!id)
        return 0;
    return proxyNewUnit(id, field(properties, Fields::UnitProperties::TypeId), position, 0, value, flags);
}

// The position is left at (0, 0) because the cell is taken from the other unit's object.
RecordHandle GameSession::newUnit(PlayerId owner, RecordHandle properties, RecordHandle other, uint32_t flags,
                                  uint32_t value)
{
    TraceScope scope("GameSession::newUnit");
    const ObjectId id = takeObjectId(owner, properties, value);
    if (!id)
        return 0;
    return proxyNewUnit(id, field(properties, Fields::UnitProperties::TypeId), Point<int>{0, 0},
                        getUnitsObjectId(other), value, flags | AtOtherUnit);
}

// The stub hands back the properties it found. A person becomes a villager, and a guild member
// also leaves its guild activity, gets the guild status and raises its guild counter. A building
// made complete goes through modifyUnit with WasBuilt, so completeBuilding and showBuilt run for
// it. An invention creates each of its products for the owner through newUnit.
RecordHandle GameSession::proxyNewUnit(ObjectId id, uint16_t typeId, const Point<int>& position, ObjectId other,
                                       uint32_t value, uint32_t flags)
{
    TraceScope scope("GameSession::proxyNewUnit");
    RecordHandle properties = 0;
    const RecordHandle result = stubNewUnit(id, typeId, position, other, value, flags, properties);
    if (!result)
        return 0;
    switch (field(properties, Fields::UnitProperties::UnitClass)) {
    case Person:
        letUnitBecomeAVillager(result);
        if (database->getParent(properties, relations.guild2property)) {
            database->unlink(relations.guildActivity2unit, result, true);
            setUnitsLivingStatus(result, GuildMemberStatus);
            addToPlayerCounter(database->getParent(result, relations.Player2Unit), guildCounter(properties), 1);
        }
        break;
    case Building:
        if (flags & Complete)
            modifyUnit(id, WasBuilt, -1);
        break;
    case Invention: {
        ProductionList products;
        getProducts(products, database->getParent(properties, relations.unitType2property), 0);
        const PlayerId owner = getPlayerId(getPlayer(PlayerId(objectOwner(id))));
        while (!products.empty()) {
            newUnit(owner, products.front().first, Point<int>{0, 0}, 0, 0);
            products.pop_front();
        }
        break;
    }
    default:
        break;
    }
    return result;
}

// 'A' and up; a type naming no variants shows the first rather than dividing by zero.
uint8_t GameSession::appearanceLetter(RecordHandle properties)
{
    const uint8_t variants = field(properties, Fields::UnitProperties::AppearanceVariants);
    return uint8_t('A' + (variants ? uint32_t(crtRand()) % variants : 0));
}

// A character with a blocking mask gets a name of its party and sex and a look.
void GameSession::nameCharacter(uint8_t* data, RecordHandle properties, uint32_t value)
{
    // Seeding with the value makes the name and the look letter depend only on it. The letter must
    // be drawn after the name, since both use the same random sequence.
    crtSrand(value);
    const uint32_t nameId = nameGenerator.generateName(field(properties, Fields::UnitProperties::PartyType),
                                                       field(properties, Fields::UnitProperties::NameKind), value);
    writeField(data, Fields::Units::NameId, uint16_t(nameId));
    writeField(data, Fields::Units::AppearanceLetter, appearanceLetter(properties));
}

// Discards the properties found, for callers that need only the result.
RecordHandle GameSession::stubNewUnit(ObjectId id, uint16_t typeId, const Point<int>& position, ObjectId other,
                                      uint32_t value, uint32_t flags)
{
    RecordHandle properties = 0;
    return stubNewUnit(id, typeId, position, other, value, flags, properties);
}

// Returns the new Units record, or the properties handle for a map-only object, or 0 when the
// session is unbound or the player or unit type is missing. The map entry is written after the
// record, and then the animation, map placement, mine site and listeners follow in that order.
RecordHandle GameSession::stubNewUnit(ObjectId id, uint16_t typeId, const Point<int>& position, ObjectId other,
                                      uint32_t value, uint32_t flags, RecordHandle& properties)
{
    TraceScope scope("GameSession::stubNewUnit");
    if (!bound())
        return 0;
    const bool atOther = (flags & AtOtherUnit) != 0;
    // A unit made at another unit belongs to that unit's owner, not to the object id's owner.
    const RecordHandle player = getPlayer(PlayerId(objectOwner(atOther ? other : id)));
    properties = findUnitTypeRecord(typeId);
    const RecordHandle unitType = properties ? database->getParent(properties, relations.unitType2property) : 0;
    if (!player || !unitType)
        return 0;
    const uint32_t type = field(unitType, Fields::UnitTypes::Type);
    const RecordHandle typeRecord = findUnitType(type);
    const uint8_t unitClass = field(properties, Fields::UnitProperties::UnitClass);
    // The type questions below, answered together from one pass over the
    // type's supertypes; nothing here changes a type or its links.
    enum Asked : uint32_t { Civilian, Fortification, Rampart, Gate, Palisade, Plant, Junction };
    static constexpr std::initializer_list<uint32_t> asked = {supertypes::Civilians, supertypes::Fortifications,
        supertypes::Rampart, supertypes::Gates, supertypes::Palisade, supertypes::Plants, types::RampartJunction};
    // When typesOfType gives no answer, each question falls back to its own isTypeOfType call.
    // Otherwise bit n answers question n; for example, Gate is bit 3.
    const std::optional<uint32_t> answers = typesOfType(typeRecord, asked);
    auto is = [&](Asked question) {
        return answers ? (*answers >> question & 1) != 0 : isTypeOfType(typeRecord, asked.begin()[question]);
    };

    Point<int> cell = position;
    const ObjectEntry* otherEntry = atOther && other ? mapStore.getObject(other) : nullptr;
    if (otherEntry)
        cell = Point<int>{otherEntry->x, otherEntry->y};
    const bool invention = unitClass == Invention;
    // Inventions get no screen position and, below, no map entry fields.
    const uint32_t screen = invention ? 0 : screenPosition(unitClass, cell);

    // Natural objects and mine caverns are map objects only, except of the types 8 and 9.
    RecordHandle result = properties;
    // The Units record is skipped only for natural objects and mine caverns whose type is neither
    // 8 nor 9.
    if (!((unitClass == NaturalObject || unitClass == MineCavern) && type != 8 && type != 9)) {
        const RecordHandle unit = database->newRecord(tables.Units);
        database->link(relations.Property2Unit, properties, unit);
        database->link(relations.Player2Unit, player, unit);
        // A unit made inside a master leaves it through the door unless the
        // master's properties say it has none.
        bool usesDoor = false;
        // A master link, and with it the door check, happens only when the other object holds a
        // Units record.
        if (otherEntry && otherEntry->recordHandle
            && database->getRecordTable(otherEntry->recordHandle) == tables.Units) {
            database->link(relations.Master2Unit, otherEntry->recordHandle, unit);
            const RecordHandle masterProperties = propertiesOfUnit(otherEntry->recordHandle);
            usesDoor = !(field(masterProperties, Fields::UnitProperties::Flags) & DoorlessMasterBit);
        }
        // These counter rules are undone by stubDestroyUnit.
        if (is(Civilian))
            addToPlayerCounter(player, Fields::Players::CharacterCount, 1);
        if (unitClass == Building && !is(Fortification))
            addToPlayerCounter(player, Fields::Players::BuildingCount, 1);
        // Kept from unit to unit: nothing between here and setRecordData makes a unit.
        thread_local std::vector<uint8_t> data;
        // The buffer is reset to zeros of the table's size on every use.
        data.assign(database->getTableDesc(tables.Units)->dataSize, 0);
        writeField(data.data(), Fields::Units::CreationTime, int32_t(gameClock ? gameClock->getTime() : 0.0));
        if (const RecordHandle gameData = database->firstRecord(tables.GameData))
            writeField(data.data(), Fields::Units::BaseSatisfaction, field(gameData, Fields::GameData::InitialSatisfaction));
        writeField(data.data(), Fields::Units::FromScreenPos, screen);
        writeField(data.data(), Fields::Units::ToScreenPos, screen);
        writeField(data.data(), Fields::Units::ObjectId, id);
        if (usesDoor)
            writeField(data.data(), Fields::Economy::UnitFlags, Fields::Units::UsesDoor);
        const uint16_t hitpoints = field(properties, Fields::UnitProperties::MaxHitpoints);
        // A building made without Complete starts as a site with a tenth of its maximum hit
        // points, for example 25 of 250; the site status is set once the record data is written.
        const bool site = unitClass == Building && !(flags & Complete);
        writeField(data.data(), Fields::Units::Hitpoints, uint16_t(site ? hitpoints / 10 : hitpoints));
        // Only persons whose properties have a nonzero ForbiddenMask get a name and a look letter.
        if (unitClass == Person && field(properties, Fields::UnitProperties::ForbiddenMask) != 0)
            nameCharacter(data.data(), properties, value);
        database->setRecordData(unit, data.data());
        if (site)
            setUnitsLivingStatus(unit, BuildingSiteStatus);
        result = unit;
    }

    ObjectEntry entry {};
    bool countBuilding = false;
    if (!invention) {
        entry.drawKey = screen;
        entry.x = uint16_t(cell.x);
        entry.y = uint16_t(cell.y);
        // The low 16 bits hold the type id and bits 16 to 23 hold the class.
        entry.typeId = uint32_t(typeId) | uint32_t(unitClass) << 16;
        // Classes that stand beyond their cell get the extra 0x800 bit.
        entry.flags = standsBeyondCell(unitClass) ? 0x2800 : 0x2000;
        // The wall pieces: straight walls, gates and towers.
        if (unitClass == Building) {
            if (is(Rampart))
                entry.flags |= 0x400;
            else if (is(Gate))
                entry.flags |= 0x8000;
            else if (is(Palisade))
                entry.flags |= 0x200000;
            else
                countBuilding = true;
        }
        if (unitClass >= NaturalObject && unitClass <= Road)
            entry.lastWord = field(properties, Fields::UnitProperties::StoreCapacity) & 0xFF;
    }
    // All slots start stopped. Every class but buildings gets slot 2 at 0, and the classes from
    // Animal to Road also get slot 1 at 0.
    entry.anim[0] = entry.anim[1] = entry.anim[2] = 0xFFFFFFFF;
    if (unitClass != Building)
        entry.anim[2] = 0;
    if (unitClass >= Animal && unitClass <= Road)
        entry.anim[1] = 0;
    entry.recordHandle = result;
    const bool wallPiece = entry.flags & (0x400 | 0x200000);
    // The object marks its cells; a wall piece takes its own marks once it is built.
    if (!invention)
        entry.cellFlagBits = wallPiece ? 16 : field(properties, Fields::UnitProperties::ToleratedMask);
    // -1 means no animation and no placement. A building starts with 0 when complete and 10 as a
    // site. A natural object starts with 3, and a plant with 10 when new or 1 otherwise.
    int32_t animation = -1;
    if (unitClass == Person || unitClass == Animal) {
        animation = 0;
    } else if (unitClass == Building) {
        animation = (flags & Complete) ? 0 : 10;
    } else if (unitClass >= NaturalObject && unitClass <= Road) {
        animation = 3;
        if (is(Plant)) {
            animation = (flags & NewResource) ? 10 : 1;
            if (flags & NewResource)
                entry.lastWord &= ~0x3Fu;
        }
    }
    // The editor raises a cavern's hill before the cavern stands on it, so
    // the new ground cannot push it off.
    if (unitClass == MineCavern && gameSessionHooks().raiseCavernHill)
        gameSessionHooks().raiseCavernHill(cell, database->getRecordData(properties));
    if (countBuilding) {
        // Junctions get guard number 6 only when a Units record was made for them.
        if (is(Junction) && result != properties)
            setField(result, Fields::Units::GuardNumber, uint8_t(6));
        // Only owners from 4 upward are counted in the area count.
        if (objectOwner(id) >= 4)
            mapStore.changeResourceAmount(cell, buildingCountKind(id), 1);
    }
    // An entry already defined for the id is overwritten; otherwise it is defined.
    if (ObjectEntry* stored = mapStore.getObject(id))
        *stored = entry;
    else
        mapStore.defineObject(id, entry);

    // Only objects with a look are placed; one made at another unit stays inside it.
    if (animation >= 0) {
        // The stub is called directly, so the command's owner check is skipped. A resource-player
        // object starting with animation 10 also gets a grow job.
        stubModifyUnit(id, StartAnim, animation);
        if (objectOwner(id) == ResourcePlayer && animation == 10)
            createGrowJob(id);
        if (!atOther) {
            setUnitOnMap(id);
            if (unitClass == Building) {
                // Wall pieces, gates and towers clear their own footprint only.
                const bool special = (entry.flags & (0x400 | 0x8000 | 0x200000)) || is(Junction);
                const uint16_t blocking = field(properties, Fields::UnitProperties::ForbiddenMask);
                // Bit 0 is set for ordinary buildings and bit 1 when the blocking mask has 0x800.
                // A plain building with 0x800 passes 3, and a gate without it passes 0.
                const int32_t escape = (special ? 0 : 1) | ((blocking & 0x800) ? 2 : 0);
                escapeFromBuildingSite(cell, footprintOfObject(entry), id, escape);
            }
        }
    }

    if (unitClass == MineCavern) {
        if (const uint32_t mine = mineOfCavern(type)) {
            const uint8_t variant =
                field(properties, Fields::UnitProperties::Flags) & Fields::UnitProperties::MineVariantBit;
            mineSites[mine].push_back(mineSiteOf(cell, variant));
        }
    }
    // Listeners hear only about the local player's new buildings (4), persons (1) and inventions
    // (16).
    if (objectOwner(id) == myPlayerId) {
        if (unitClass == Building)
            tellListeners(4, id);
        else if (unitClass == Person)
            tellListeners(1, id);
        else if (invention)
            tellListeners(16, id);
    }
    return result;
}

bool GameSession::modifyUnit(ObjectId id, int32_t kind, int32_t value)
{
    TraceScope scope("GameSession::modifyUnit");
    // Refuses when the session is unbound or the object's owner is inactive.
    if (!bound() || !isPlayerActive(PlayerId(objectOwner(id))))
        return false;
    return proxyModifyUnit(id, kind, value);
}

bool GameSession::proxyModifyUnit(ObjectId id, int32_t kind, int32_t value)
{
    TraceScope scope("GameSession::proxyModifyUnit");
    // Interpolation stops before the stub runs for a stop and for kind 7, and a building's records
    // are completed before the stub shows it as built.
    if (kind == StopUnit || kind == 7)
        stopInterpolation(id);
    if (kind == WasBuilt)
        completeBuilding(id);
    const bool result = stubModifyUnit(id, kind, value);
    // After a person's upgrade, the unit drops status 4 and goes through letUnitBecomeAVillager
    // again under its new properties.
    const RecordHandle unit = kind == UpgradeUnit ? unitOfObject(id) : 0;
    if (unit && field(propertiesOfUnit(unit), Fields::UnitProperties::UnitClass) == Person) {
        removeUnitsLivingStatus(unit, NewVillagerStatus);
        letUnitBecomeAVillager(unit);
    }
    return result;
}

bool GameSession::stubModifyUnit(ObjectId id, int32_t kind, int32_t value)
{
    TraceScope scope("GameSession::stubModifyUnit");
    ObjectEntry* entry = mapStore.getObject(id);
    // Returns false only for a missing object; a destroyed object and any unknown kind return true
    // without a change.
    if (!entry)
        return false;
    if (entry->flags & ObjectFlags::Destroyed)
        return true;
    if (kind == WasBuilt) {
        showBuilt(id, *entry);
        return true;
    }
    if (kind == StartAnim) {
        startAnimation(id, *entry, value);
        return true;
    }
    if (kind == SetHitpoints) {
        const RecordHandle unit = unitOfObject(id);
        const RecordHandle properties = unit ? database->getParent(unit, relations.Property2Unit) : 0;
        if (!properties)
            return true;
        const int64_t old = field(unit, Fields::Units::Hitpoints);
        const int64_t limit = field(properties, Fields::UnitProperties::MaxHitpoints);
        // The new value is clamped to 0..maximum; for example, 250 with a maximum of 200 stores
        // 200.
        setField(unit, Fields::Units::Hitpoints, uint16_t(std::clamp<int64_t>(value, 0, limit)));
        applyUnitHitpointsLocal(unit, old > value);
        return true;
    }
    if (kind != UpgradeUnit)
        return true;
    const uint16_t typeId = uint16_t(value);
    std::vector<uint8_t> key(database->getTableDesc(tables.UnitProperties)->dataSize, 0);
    writeField(key.data(), Fields::UnitProperties::TypeId, typeId);
    // The key buffer has the size of a whole properties record, with only the type id written.
    const RecordHandle newProperties = database->findByU16KeyAt42(indexes.Props_TypeId, key.data());
    // A type id the game data does not know would leave the unit without properties.
    if (!newProperties)
        return false;
    const RecordHandle unit = unitOfObject(id);
    const RecordHandle oldProperties = unit ? database->getParent(unit, relations.Property2Unit) : 0;
    // Buildings keep their properties link; for them, only the object's type id changes below.
    if (unit && oldProperties && field(oldProperties, Fields::UnitProperties::UnitClass) != Building) {
        database->unlink(relations.Property2Unit, unit, true);
        database->link(relations.Property2Unit, newProperties, unit);
        const RecordHandle player = database->getParent(unit, relations.Player2Unit);
        const bool wasCivilian = isTypeOfType(findUnitType(typeOfProperties(oldProperties)), supertypes::Civilians);
        const bool isCivilian = isTypeOfType(findUnitType(typeOfProperties(newProperties)), supertypes::Civilians);
        // The civilian counter changes only when the upgrade crosses between civilian and
        // non-civilian.
        if (wasCivilian != isCivilian)
            addToPlayerCounter(player, Fields::Players::CharacterCount, isCivilian ? 1 : -1);
        if (field(oldProperties, Fields::UnitProperties::UnitClass) == Person
            && field(oldProperties, Fields::UnitProperties::ForbiddenMask) != 0) {
            // Reseeding from the low 12 bits of the name id gives the same letter draw for the
            // same name each time.
            crtSrand(field(unit, Fields::Units::NameId) & 0xfff);
            setField(unit, Fields::Units::AppearanceLetter, appearanceLetter(newProperties));
        }
    }
    // The class byte in bits 16 to 23 is kept, and the top byte of typeId ends up 0.
    entry->typeId = uint32_t(typeId) | (entry->typeId & 0x00FF0000);
    return true;
}

// Does nothing for an object without a unit or properties. Dwelling types add their flats to the
// free count, and a temple raises player event 34.
void GameSession::completeBuilding(ObjectId id)
{
    const RecordHandle unit = unitOfObject(id);
    const RecordHandle properties = unit ? database->getParent(unit, relations.Property2Unit) : 0;
    if (!properties)
        return;
    const uint32_t type = typeOfProperties(properties);
    const RecordHandle player = database->getParent(unit, relations.Player2Unit);
    removeUnitsLivingStatus(unit, BuildingSiteStatus);
    addToPlayerCounter(player, Fields::Players::CompletedBuildingCount, 1);
    if (type == types::Hut || type == types::House || type == types::ThirdDwelling)
        changeNumberOfFreeFlats(unit, getMaxInhabitans(unit));
    else if (type == types::Temple)
        playerEvent(34, player);
    if (objectOwner(id) == myPlayerId && type != types::RampartJunction && isTypeOfType(findUnitType(type), supertypes::MarkedWhenFinished))
        if (ObjectEntry* entry = mapStore.getObject(id))
            entry->flags = (entry->flags & 0x00FFFFFFu) | 0x02000000u;
}

// Exploring around the object needs its properties; the animation, overlay and notice still happen
// without them.
void GameSession::showBuilt(ObjectId id, ObjectEntry& entry)
{
    const RecordHandle unit = unitOfObject(id);
    const RecordHandle properties = unit ? database->getParent(unit, relations.Property2Unit) : 0;
    if (properties) {
        float centre[2];
        entry.getCenter(centre, gfxMgr);
        mapStore.explore(uint8_t(objectOwner(id)), {int(centre[0]), int(centre[1])},
                         field(properties, Fields::UnitProperties::SightRadius));
    }
    const double now = gameClock ? gameClock->getTime() : 0.0;
    MapStore::activateAnimation(&entry, 0, 0, now);
    // A finished wall piece marks its cell as its type says, no longer as a site.
    if ((entry.flags & (0x400 | 0x200000)) && properties) {
        entry.cellFlagBits = field(properties, Fields::UnitProperties::ToleratedMask);
        if (mapStore.isInside({entry.x, entry.y}))
            mapStore.updateCellFlags({entry.x, entry.y});
    }
    entry.flags &= ~uint32_t(0x100);
    // Overlay 40 plays only if this object has it, and the 0x100 bit follows that.
    if (mapStore.isAnimValid(&entry, 40)) {
        MapStore::activateAnimation(&entry, 2, 40, now);
        entry.flags |= 0x100;
    }
    tellListeners(0x200000, id);
}

bool GameSession::destroyUnit(ObjectId id, uint32_t flags)
{
    TraceScope scope("GameSession::destroyUnit");
    // The same gate as modifyUnit.
    if (!bound() || !isPlayerActive(PlayerId(objectOwner(id))))
        return false;
    return proxyDestroyUnit(id, flags);
}

bool GameSession::proxyDestroyUnit(ObjectId id, uint32_t flags)
{
    TraceScope scope("GameSession::proxyDestroyUnit");
    const PlayerId owner = PlayerId(objectOwner(id));
    const RecordHandle unit = unitOfObject(id);
    // Releasing happens only for units of players 4 to 11 and only when KeepFamily is not set. A
    // knight loses its employer, and its family leaves its dwelling.
    if (unit && owner >= 4 && owner <= 11 && !(flags & KeepFamily)) {
        const RecordHandle properties = database->getParent(unit, relations.Property2Unit);
        if (field(properties, Fields::UnitProperties::UnitClass) == Building)
            releaseBuilding(unit);
        else if (field(properties, Fields::UnitProperties::UnitClass) == Person
                 && database->getParent(properties, relations.guild2property))
            releaseGuildCharacter(unit, properties);
        else if (field(properties, Fields::UnitProperties::UnitClass) == Person
                 && isTypeOfType(findUnitType(typeOfProperties(properties)), supertypes::Knights)) {
            database->unlink(relations.Employer2Unit, unit, true);
            if (const RecordHandle family = database->getParent(unit, relations.family2unit))
                database->unlink(relations.dwelling2family, family, true);
        }
    }
    return stubDestroyUnit(id, flags);
}

const RecordField<uint16_t>& GameSession::guildCounter(RecordHandle properties) const
{
    // NameKind 1 selects the first guild counter; any other value selects the second.
    return field(properties, Fields::UnitProperties::NameKind) == 1 ? Fields::Players::GuildCharacters1
                                                                    : Fields::Players::GuildCharacters2;
}

// A guild character that goes: its count, the spouse taking the head's place,
// and its work and home.
void GameSession::releaseGuildCharacter(RecordHandle unit, RecordHandle properties)
{
    addToPlayerCounter(database->getParent(unit, relations.Player2Unit), guildCounter(properties), -1);
    const RecordHandle family = database->getParent(unit, relations.family2unit);
    if (family && database->firstChild(family, relations.family2unit) == unit) {
        for (RecordHandle member = database->nextChild(unit, relations.family2unit); member;
             member = database->nextChild(member, relations.family2unit)) {
            if (!isTypeOfType(unitTypeOfUnit(member), types::Spouse))
                continue;
            stopUnit(member, false);
            const RecordHandle head = getPropsIDFromType(229, field(properties, Fields::UnitProperties::PartyType), 0);
            if (head)
                modifyUnit(getUnitsObjectId(member), UpgradeUnit, field(head, Fields::UnitProperties::TypeId));
            break;
        }
    }
    if (database->getParent(unit, relations.Employer2Unit))
        setUnitsEmployer(unit, 0, true);
    // Moving out happens only when the family has a dwelling.
    if (family && database->getParent(family, relations.dwelling2family))
        setUnitsDwelling(unit, 0, true);
}

// Runs from proxyDestroyUnit before the building's records go. A finished temple raises event 36,
// and a laboratory destroys its first worker. Knights and guards inside are destroyed, and so are
// masterless guards of players 4 to 11 standing on the building's cell; they are collected first
// because destroying changes the links being walked. Workers and families are released last, and a
// finished dwelling takes its flats from the free count.
void GameSession::releaseBuilding(RecordHandle building)
{
    const RecordHandle type = unitTypeOfUnit(building);
    const RecordHandle player = database->getParent(building, relations.Player2Unit);
    const bool finished = !isUnitOnLivingStatus(building, BuildingSiteStatus);
    if (isTypeOfType(type, types::Temple) && finished) {
        playerEvent(36, player);
    } else if (isTypeOfType(type, types::Laboratory)) {
        if (const RecordHandle worker = database->firstChild(building, relations.Employer2Unit))
            destroyUnit(getUnitsObjectId(worker), 1);
    }

    // Mercenaries and guards inside, then the guards standing on its cell without a master.
    std::vector<ObjectId> doomed;
    for (RecordHandle inside : database->children(building, relations.Master2Unit)) {
        const RecordHandle insideType = unitTypeOfUnit(inside);
        if (isTypeOfType(insideType, supertypes::Knights) || isTypeOfType(insideType, types::Guard))
            doomed.push_back(getUnitsObjectId(inside));
    }
    Point<int> cell{0, 0};
    getUnitsPosition(cell, building);
    // The cell list is read only for a position on the map.
    const bool onMap = cell.x >= 0 && cell.y >= 0 && uint32_t(cell.x) < mapStore.getWidth()
        && uint32_t(cell.y) < mapStore.getHeight();
    for (uint32_t link = onMap ? mapStore.getCellValue(cell) : MapStore::ListEnd; link < MapStore::ListEnd;
         link = mapStore.getLink(link).next) {
        const ObjectId other = mapStore.getLink(link).objectId;
        const ObjectEntry* entry = mapStore.getObject(other);
        const uint32_t otherOwner = objectOwner(other);
        const RecordHandle guard = entry ? unitOfObject(other) : 0;
        if (otherOwner >= 4 && otherOwner <= 11 && guard && !(entry->flags & ObjectFlags::Destroyed)
            && isTypeOfType(unitTypeOfUnit(guard), types::Guard) && !database->getParent(guard, relations.Master2Unit))
            doomed.push_back(other);
    }
    for (ObjectId other : doomed)
        destroyUnit(other, 0);

    std::vector<RecordHandle> workers;
    for (RecordHandle w : database->children(building, relations.Employer2Unit))
        workers.push_back(w);
    for (RecordHandle w : workers)
        setUnitsEmployer(w, 0, false);
    // Repeats until no family is left, taking the first one each time.
    while (const RecordHandle family = database->firstChild(building, relations.dwelling2family)) {
        if (const RecordHandle member = database->firstChild(family, relations.family2unit))
            setUnitsDwelling(member, 0, false);
        // A family without members has nobody to move it out.
        if (database->getParent(family, relations.dwelling2family) == building)
            database->unlink(relations.dwelling2family, family, true);
    }
    if (isTypeOfType(type, supertypes::Dwellings) && finished)
        changeNumberOfFreeFlats(building, -getMaxInhabitans(building));
}

bool GameSession::stubDestroyUnit(ObjectId id, uint32_t flags)
{
    TraceScope scope("GameSession::stubDestroyUnit");
    ObjectEntry* entry = mapStore.getObject(id);
    if (!entry)
        return false;
    // A mercenary's family destroys its members in turn, and each would
    // come back for the others still standing.
    if ((entry->flags & ObjectFlags::Destroyed) || destroying.contains(id))
        return true;
    destroying.insert(id);
    // Bits 0x4200 are cleared before anything else changes.
    entry->flags &= ~uint32_t(0x4200);
    selection.erase(id);
    const RecordHandle unit = unitOfObject(id);
    // An object without a unit record is told to listeners with 0x8000 and removed outright.
    if (!unit) {
        tellListeners(0x8000, id);
        destroyObject(id);
        destroying.erase(id);
        return true;
    }
    const RecordHandle properties = database->getParent(unit, relations.Property2Unit);
    const RecordHandle player = database->getParent(unit, relations.Player2Unit);
    const RecordHandle type = findUnitType(typeOfProperties(properties));
    const uint8_t unitClass = field(properties, Fields::UnitProperties::UnitClass);
    if (isTypeOfType(type, supertypes::Civilians))
        addToPlayerCounter(player, Fields::Players::CharacterCount, -1);
    if (unitClass == Building && !isTypeOfType(type, supertypes::Fortifications))
        addToPlayerCounter(player, Fields::Players::BuildingCount, -1);
    if (unitClass == Building) {
        // Walls, gates and owners below 4 are not in the area count. Insiders come out before the
        // record is deleted, while their master links still exist.
        if (!isTypeOfType(type, supertypes::Walls) && !isTypeOfType(type, supertypes::Gates) && objectOwner(id) >= 4)
            mapStore.changeResourceAmount({entry->x, entry->y}, buildingCountKind(id), -1);
        releaseInsiders(unit, *entry);
        // A building site leaves no ruin.
        if (isUnitOnLivingStatus(unit, BuildingSiteStatus))
            flags |= Complete;
        else
            addToPlayerCounter(player, Fields::Players::CompletedBuildingCount, -1);
    }
    if (unitClass == Person) {
        stopInterpolation(id);
        if (!(flags & KeepFamily) && isTypeOfType(type, supertypes::Knights))
            killMercenaries(unit, int(flags));
    }
    if (unitClass == Animal) {
        stopInterpolation(id);
        rememberDeadAnimal(unit, *entry);
    }
    // Listeners are told with 0x2000, 0x1000 or 0x8000 while the record still exists, and with 8
    // or 2 after it is deleted.
    tellListeners(unitClass == Building ? 0x2000 : unitClass == Person ? 0x1000 : 0x8000, id);
    // The orientation is read before deletion, since the body animation needs it.
    const uint8_t animationOffset = field(unit, Fields::Units::Orientation);
    database->deleteRecord(unit, 1);
    entry->recordHandle = 0;
    if (unitClass == Building || unitClass == Person)
        tellListeners(unitClass == Building ? 8 : 2, id);
    // With Complete set, which a site gets above, the object goes without remains; a building also
    // has slot 1 cleared.
    if (flags & Complete) {
        if (unitClass == Building)
            stopSlot1(*entry);
        destroyObject(id);
    } else if (!leaveRemains(id, *entry, unitClass, animationOffset)) {
        destroyObject(id);
    }
    destroying.erase(id);
    return true;
}

// Units inside a building that goes come out on a random cell of its footprint.
void GameSession::releaseInsiders(RecordHandle building, const ObjectEntry& entry)
{
    const Point<int> size = footprintOfObject(entry);
    for (RecordHandle child : database->children(building, relations.Master2Unit)) {
        const ObjectId childId = getUnitsObjectId(child);
        ObjectEntry* inside = mapStore.getObject(childId);
        if (!inside || (inside->flags & ObjectFlags::OnMap))
            continue;
        const int dx = size.x > 0 ? crtRand() % size.x : 0;
        const int dy = size.y > 0 ? crtRand() % size.y : 0;
        const Point<int> cell{entry.x - dx, entry.y - dy};
        if (!mapStore.isInside(cell))
            continue;
        const uint32_t screen = screenPosition(Person, cell);
        inside->x = uint16_t(cell.x);
        inside->y = uint16_t(cell.y);
        inside->drawKey = screen;
        setField(child, Fields::Units::FromScreenPos, screen);
        setField(child, Fields::Units::ToScreenPos, screen);
        setUnitOnMap(childId);
    }
}

// The object is removed from the selection before the map store drops it.
void GameSession::destroyObject(ObjectId id)
{
    TraceScope scope("GameSession::destroyObject");
    selection.erase(id);
    mapStore.destroyObject(id);
}

void GameSession::stopUnit(RecordHandle unit, bool /*flag*/)
{
    TraceScope scope("GameSession::stopUnit");
    // Goes through the command, so a unit of an inactive owner is not stopped; a null unit gives
    // object id 0.
    modifyUnit(unit ? getUnitsObjectId(unit) : 0, StopUnit, -1);
}

// Ignores its arguments and returns 0.
int GameSession::moveUnitTo(RecordHandle /*unit*/, RecordHandle /*target*/, double /*time*/, int /*flags*/)
{
    return 0;
}
