// The record fields the program reads and writes by position: one constant per
// field (table, name in the database definition, offset, width), read and
// written only through the typed accessors below. The binding refuses a
// database whose tables are smaller than these fields need.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct FieldInfo {
    const char* table;
    const char* name; // as the database definition names it
    uint32_t offset;
    uint32_t width;
};

template <typename T>
struct RecordField {
    FieldInfo info;
};

// Zero-terminated text within width bytes.
struct TextField {
    FieldInfo info;
};

// Raw bytes, not necessarily terminated.
struct CharsField {
    FieldInfo info;
};

template <typename T>
constexpr RecordField<T> recordField(const char* table, const char* name, uint32_t offset)
{
    return {{table, name, offset, uint32_t(sizeof(T))}};
}

namespace Fields {

namespace GameData {
inline constexpr auto InitialGodsMood = recordField<uint8_t>("GameData", "InitialGodsMood", 200);
inline constexpr auto DefaultReputation = recordField<uint8_t>("GameData", "DefaultReputation", 712);
// BuildingLimit[level] sits at 1756 + 4 * level for the levels 1 to 3.
inline constexpr auto BuildingLimit1 = recordField<int32_t>("GameData", "BuildingLimit1", 1760);
inline constexpr auto BuildingLimit2 = recordField<int32_t>("GameData", "BuildingLimit2", 1764);
inline constexpr auto BuildingLimit3 = recordField<int32_t>("GameData", "BuildingLimit3", 1768);
// Command lines whose answer "1" lets a player rise to level 2 or 3.
inline constexpr TextField TechLevel2Condition{{"GameData", "TechLevel2Condition", 736, 512}};
inline constexpr TextField TechLevel3Condition{{"GameData", "TechLevel3Condition", 1248, 512}};
} // namespace GameData

namespace UnitTypes {
inline constexpr TextField Name{{"UnitTypes", "Name", 0, 16}};
inline constexpr auto Type = recordField<uint16_t>("UnitTypes", "Type", 16);
} // namespace UnitTypes

namespace UnitProperties {
inline constexpr CharsField GfxName{{"UnitProperties", "GfxName", 0, 8}};
inline constexpr auto TradeValue = recordField<double>("UnitProperties", "TradeValue", 16);
// The display name, key of "Props.Type"; the definition calls it Type.
inline constexpr TextField Name{{"UnitProperties", "Type", 24, 16}};
// The byte at 40; a player may own one unit at most of a record with bit 0x80.
inline constexpr auto OnePerPlayer = recordField<uint8_t>("UnitProperties", "OnePerPlayer", 40);
constexpr uint8_t OnePerPlayerBit = 0x80;
// The same flag byte; bit 0 tells the two variants of a mine and its cavern apart.
inline constexpr auto Flags = OnePerPlayer;
constexpr uint8_t MineVariantBit = 0x01;
inline constexpr auto TypeId = recordField<uint16_t>("UnitProperties", "TypeId", 42);
// The string-table id of the type's shown name.
inline constexpr auto TextId = recordField<uint16_t>("UnitProperties", "TextId", 46);
inline constexpr auto StoreCapacity = recordField<uint16_t>("UnitProperties", "StoreCapacity", 56);
inline constexpr auto PartyType = recordField<uint8_t>("UnitProperties", "PartyType", 66);
inline constexpr auto UnitClass = recordField<uint8_t>("UnitProperties", "UnitClass", 67);
inline constexpr auto NameKind = recordField<uint8_t>("UnitProperties", "NameKind", 71);
} // namespace UnitProperties

// The values of UnitProperties::UnitClass.
namespace UnitClasses {
constexpr uint8_t Person = 1;
constexpr uint8_t Building = 2;
constexpr uint8_t Invention = 4;
constexpr uint8_t Animal = 5;
constexpr uint8_t NaturalObject = 6;
constexpr uint8_t MineCavern = 7;
constexpr uint8_t Road = 9;
} // namespace UnitClasses

namespace Parties {
inline constexpr auto PartyType = recordField<uint16_t>("Parties", "PartyType", 2);
// The syllable ranges {first, last} of the party's names: three of name kind 1, then three of kind 2.
inline constexpr RecordField<uint16_t> SyllableRanges[6][2] = {
    {recordField<uint16_t>("Parties", "Kind1AFirst", 4), recordField<uint16_t>("Parties", "Kind1ALast", 6)},
    {recordField<uint16_t>("Parties", "Kind1BFirst", 8), recordField<uint16_t>("Parties", "Kind1BLast", 10)},
    {recordField<uint16_t>("Parties", "Kind1CFirst", 12), recordField<uint16_t>("Parties", "Kind1CLast", 14)},
    {recordField<uint16_t>("Parties", "Kind2AFirst", 16), recordField<uint16_t>("Parties", "Kind2ALast", 18)},
    {recordField<uint16_t>("Parties", "Kind2BFirst", 20), recordField<uint16_t>("Parties", "Kind2BLast", 22)},
    {recordField<uint16_t>("Parties", "Kind2CFirst", 24), recordField<uint16_t>("Parties", "Kind2CLast", 26)},
};
} // namespace Parties

namespace Tribes {
// The string-table id of the tribe's shown name.
inline constexpr auto Id = recordField<uint16_t>("Tribes", "Id", 0);
inline constexpr auto TribeId = recordField<uint16_t>("Tribes", "TribeId", 2);
inline constexpr auto PartyType = recordField<uint16_t>("Tribes", "PartyType", 4);
} // namespace Tribes

namespace Players {
inline constexpr TextField Name{{"Players", "Name", 0, 40}};
inline constexpr auto PlayerFlags = recordField<uint16_t>("Players", "PlayerFlags", 40);
constexpr uint16_t CreatedByNewPlayer = 0x2;
constexpr uint16_t AiPlayer = 0x4;
constexpr uint16_t Unlisted = 0x200;
inline constexpr auto StartX = recordField<uint16_t>("Players", "StartX", 44);
inline constexpr auto StartY = recordField<uint16_t>("Players", "StartY", 46);
inline constexpr auto PlayerId = recordField<uint8_t>("Players", "PlayerId", 54);
inline constexpr auto GodsMood = recordField<uint8_t>("Players", "GodsMood", 55);
inline constexpr auto Colour = recordField<uint8_t>("Players", "Colour", 56);
inline constexpr auto Reputation = recordField<uint8_t>("Players", "Reputation", 57);
inline constexpr auto CharacterCount = recordField<uint16_t>("Players", "CharacterCount", 1070);
inline constexpr auto CompletedBuildingCount = recordField<uint16_t>("Players", "CompletedBuildingCount", 1072);
// The building total the build limit reads.
inline constexpr auto BuildingCount = recordField<uint16_t>("Players", "BuildingCount", 1074);
} // namespace Players

namespace Units {
// The game clock's seconds when the unit was made.
inline constexpr auto CreationTime = recordField<int32_t>("Units", "CreationTime", 0);
// Fine coordinates, X in the low and Y in the high 16 bits.
inline constexpr auto FromScreenPos = recordField<uint32_t>("Units", "FromScreenPos", 4);
inline constexpr auto ToScreenPos = recordField<uint32_t>("Units", "ToScreenPos", 8);
inline constexpr auto ObjectId = recordField<uint32_t>("Units", "ObjectId", 24);
inline constexpr auto NameId = recordField<uint16_t>("Units", "NameId", 28);
} // namespace Units

namespace LockedUnits {
inline constexpr auto TypeId = recordField<uint16_t>("LockedUnits", "TypeId", 0);
} // namespace LockedUnits

namespace LivingStates {
inline constexpr auto Id = recordField<int32_t>("LivingStates", "Id", 0);
} // namespace LivingStates

// Road tool: the amount of a good one road piece needs.
namespace Requirements {
inline constexpr auto Amount = recordField<int32_t>("Requirements", "Amount", 0);
} // namespace Requirements

namespace TradeStates {
// A new pair of players starts with these bytes set to 1.
inline constexpr CharsField States{{"TradeStates", "States", 0, 49}};
} // namespace TradeStates

namespace PriceDev {
// 24 floats each, one per good at 4 * (type number - 11).
inline constexpr CharsField PriceDevelopment{{"PriceDev", "PriceDevelopment", 0, 96}};
inline constexpr CharsField PriceFactor{{"PriceDev", "PriceFactor", 96, 96}};
constexpr uint32_t FirstGood = 11;
constexpr uint32_t GoodCount = 24;
} // namespace PriceDev

namespace Storages {
inline constexpr auto Amount = recordField<uint16_t>("Storages", "Amount", 0);
inline constexpr auto Reserved = recordField<uint16_t>("Storages", "Reserved", 2);
} // namespace Storages
namespace DiplRel {
inline constexpr auto RelationValue = recordField<uint32_t>("DiplRel", "RelationValue", 0);
} // namespace DiplRel
namespace Trades {
inline constexpr auto TradeId = recordField<int16_t>("Trades", "TradeId", 2);
} // namespace Trades
namespace Events {
inline constexpr auto Id = recordField<uint8_t>("Events", "Id", 0);
inline constexpr auto Level = recordField<uint8_t>("Events", "Level", 1);
inline constexpr auto MoodChange = recordField<int8_t>("Events", "Value", 2);
inline constexpr auto HealthChange = recordField<int8_t>("Events", "C", 3);
} // namespace Events
namespace DailyEvents {
// Game time of the event in seconds; no name in the definition.
inline constexpr auto Time = recordField<double>("DailyEvents", "", 0);
} // namespace DailyEvents
namespace UnitFlagBits {
constexpr uint32_t Pleased = 0x400;
constexpr uint32_t Displeased = 0x800;
} // namespace UnitFlagBits
namespace Economy {
inline constexpr auto UnitFlags = recordField<uint32_t>("Units", "UnitFlags", 20);
// Eight weights of the score counters.
constexpr uint32_t ScoreWeightsOffset = 0;
inline constexpr auto ExchangeSurcharge = recordField<double>("GameData", "ExchangeSurcharge", 432);
inline constexpr auto PriceScale = recordField<double>("GameData", "PriceScale", 440);
inline constexpr auto PopularThreshold = recordField<int32_t>("GameData", "PopularThreshold", 696);
inline constexpr auto AcceptedThreshold = recordField<int32_t>("GameData", "AcceptedThreshold", 700);
inline constexpr auto NotoriousThreshold = recordField<int32_t>("GameData", "NotoriousThreshold", 704);
// The run of 16-bit player counters: the score blocks at 1054 (counters 0 to 7)
// and 1220, the market counters of the goods at 1054 + 2 * type, the divisor at 1124.
constexpr uint32_t CounterRunOffset = 1054;
constexpr uint32_t SecondScoreBlockOffset = 1220;
inline constexpr auto MarketDivisor = recordField<int16_t>("Players", "MarketDivisor", 1124);
} // namespace Economy
// What the world queries read: reach, masks and looks of properties, where
// units stand and face, path cells and terrain kinds.
namespace UnitProperties {
// Bits 1-2 the transport class once bit 0 is set.
inline constexpr auto TransportClass = recordField<uint8_t>("UnitProperties", "TransportClass", 41);
inline constexpr auto ForbiddenMask = recordField<uint16_t>("UnitProperties", "ForbiddenMask", 50);
inline constexpr auto Attack = recordField<uint16_t>("UnitProperties", "Attack", 60);
inline constexpr auto Defence = recordField<uint16_t>("UnitProperties", "Defence", 62);
inline constexpr auto MaxRange = recordField<uint8_t>("UnitProperties", "Range", 68);
inline constexpr auto SightRadius = recordField<uint8_t>("UnitProperties", "SightRadius", 69);
inline constexpr auto MinRange = recordField<uint8_t>("UnitProperties", "MinRange", 70);
} // namespace UnitProperties
namespace Units {
// Fine map coordinates, X then Y as signed 16-bit values.
inline constexpr auto FinePositionX = recordField<int16_t>("Units", "FromScreenPos", 4);
inline constexpr auto FinePositionY = recordField<int16_t>("Units", "", 6);
inline constexpr auto FineDestinationX = recordField<int16_t>("Units", "ToScreenPos", 8);
inline constexpr auto FineDestinationY = recordField<int16_t>("Units", "", 10);
inline constexpr auto Orientation = recordField<uint8_t>("Units", "Orientation", 36);
} // namespace Units
// Hit points and the destruction thresholds.
namespace Units {
inline constexpr auto Hitpoints = recordField<uint16_t>("Units", "Hitpoints", 30);
} // namespace Units
namespace UnitProperties {
inline constexpr auto MaxHitpoints = recordField<uint16_t>("UnitProperties", "MaxHitpoints", 52);
} // namespace UnitProperties
namespace Players {
inline constexpr auto FreeFlats = recordField<uint16_t>("Players", "FreeFlats", 52);
} // namespace Players
namespace LivingPlaces {
// The families a dwelling of the type holds.
inline constexpr auto FlatCount = recordField<uint8_t>("LivingPlaces", "FlatCount", 0);
} // namespace LivingPlaces
namespace GameData {
// A raised ceiling in percent while any unit of type 237 of party 5 exists.
inline constexpr auto HitpointBonusPercent = recordField<int32_t>("GameData", "HitpointBonusPercent", 196);
// Destruction rates above which a building is damaged or ruined.
inline constexpr auto DamageThreshold = recordField<int32_t>("GameData", "DamageThreshold", 352);
inline constexpr auto RuinThreshold = recordField<int32_t>("GameData", "RuinThreshold", 356);
} // namespace GameData
// Settlers: satisfaction, workers and the mercenaries a knight wants.
namespace Units {
inline constexpr auto BaseSatisfaction = recordField<uint8_t>("Units", "BaseSatisfaction", 37);
// The workers a building takes.
inline constexpr auto GuardNumber = recordField<uint8_t>("Units", "GuardNumber", 43);
} // namespace Units
namespace GameData {
inline constexpr auto LowestSatisfaction = recordField<int32_t>("GameData", "LowestScore", 100);
inline constexpr auto HighestSatisfaction = recordField<int32_t>("GameData", "HighestScore", 104);
inline constexpr auto InitialSatisfaction = recordField<uint8_t>("GameData", "InitialSatisfaction", 96);
inline constexpr auto LowestGodsMood = recordField<int32_t>("GameData", "LowestGodsMood", 204);
inline constexpr auto HighestGodsMood = recordField<int32_t>("GameData", "HighestGodsMood", 208);
} // namespace GameData
// Moves: times in milliseconds of game time, the cells a unit stands on and walks to.
namespace Units {
inline constexpr auto ArrivalTime = recordField<int32_t>("Units", "ArrivalTime", 12);
inline constexpr auto DepartureTime = recordField<int32_t>("Units", "DepartureTime", 16);
inline constexpr auto CellX = recordField<uint8_t>("Units", "CellX", 32);
inline constexpr auto CellY = recordField<uint8_t>("Units", "CellY", 33);
inline constexpr auto TargetCellX = recordField<uint8_t>("Units", "TargetCellX", 34);
inline constexpr auto TargetCellY = recordField<uint8_t>("Units", "TargetCellY", 35);
// Leaves its building through the door.
constexpr uint32_t UsesDoor = 0x100;
} // namespace Units
namespace Units {
// The units that opened the building's door and have not closed it.
inline constexpr auto DoorUsers = recordField<uint8_t>("Units", "DoorUsers", 39);
} // namespace Units
namespace UnitProperties {
inline constexpr auto NameTextId = recordField<uint16_t>("UnitProperties", "TextId", 46);
} // namespace UnitProperties
namespace Food {
inline constexpr auto DailyNeed = recordField<uint8_t>("Food", "Value", 0);
inline constexpr auto TechLevel = recordField<uint8_t>("Food", "Slot", 1);
inline constexpr auto Event = recordField<uint8_t>("Food", "LineValue", 2);
} // namespace Food
namespace Occupations {
inline constexpr auto Class = recordField<uint8_t>("Occupations", "Class", 10);
inline constexpr auto Kind = recordField<uint8_t>("Occupations", "Kind", 11);
} // namespace Occupations
namespace KnightInfos {
// How many mercenaries of the kinds 69, 70 and 71 the knight wants.
inline constexpr RecordField<uint16_t> WantedMercenaries[3] = {
    recordField<uint16_t>("KnightInfos", "WantedKind0", 16),
    recordField<uint16_t>("KnightInfos", "WantedKind1", 18),
    recordField<uint16_t>("KnightInfos", "WantedKind2", 20),
};
} // namespace KnightInfos
namespace WayPoints {
inline constexpr auto CellX = recordField<uint8_t>("WayPoints", "CellX", 12);
inline constexpr auto CellY = recordField<uint8_t>("WayPoints", "CellY", 13);
} // namespace WayPoints
namespace Terrain {
inline constexpr auto TerrainKind = recordField<int32_t>("Terrain", "TerrainKind", 64);
} // namespace Terrain
// What the goal commands read beyond the fields above.
namespace Players {
// The donation counter of type code t: the u16 at DonationCountsOffset + 2 * t,
// read only where the table's record data reaches.
constexpr uint32_t DonationCountsOffset = 1214;
} // namespace Players
// Editor services: the ground mask bits a type stands on despite its forbidden mask.
namespace UnitProperties {
inline constexpr auto ToleratedMask = recordField<uint16_t>("UnitProperties", "ToleratedMask", 44);
} // namespace UnitProperties
// Editor placer panels: the captions of the listed unit types.
namespace UnitTypes {
inline constexpr auto TextId = recordField<uint16_t>("UnitTypes", "TextId", 18);
} // namespace UnitTypes
// Players dialog: races and tribes begin with the text id of their name.
namespace Parties {
inline constexpr auto TextId = recordField<uint16_t>("Parties", "Id", 0);
} // namespace Parties
namespace Tribes {
inline constexpr auto TextId = recordField<uint16_t>("Tribes", "Id", 0);
} // namespace Tribes
// Unit dialog: the number its third information label shows.
namespace UnitProperties {
inline constexpr auto InfoValue = recordField<uint16_t>("UnitProperties", "InfoValue", 48);
} // namespace UnitProperties
// Units remainder: production times and values, animals that come back.
namespace CanConstruct {
inline constexpr auto BuildTime = recordField<double>("CanConstruct", "BuildTime", 0);
inline constexpr auto ProductValue = recordField<uint32_t>("CanConstruct", "ProductValue", 12);
} // namespace CanConstruct
namespace AnimalCreate {
inline constexpr auto RebirthDay = recordField<uint16_t>("AnimalCreate", "RebirthDay", 0);
inline constexpr auto TypeCode = recordField<uint16_t>("AnimalCreate", "TypeCode", 2);
inline constexpr auto CellX = recordField<uint8_t>("AnimalCreate", "CellX", 4);
inline constexpr auto CellY = recordField<uint8_t>("AnimalCreate", "CellY", 5);
} // namespace AnimalCreate
// Named characters: which of their type's looks each shows.
namespace UnitProperties {
inline constexpr auto AppearanceVariants = recordField<uint8_t>("UnitProperties", "AppearanceVariants", 73);
} // namespace UnitProperties
namespace Players {
// The player's characters with a guild template, of sex 1 and of the other.
inline constexpr auto GuildCharacters1 = recordField<uint16_t>("Players", "GuildSex1", 48);
inline constexpr auto GuildCharacters2 = recordField<uint16_t>("Players", "GuildSex2", 50);
} // namespace Players
namespace Units {
inline constexpr auto AppearanceLetter = recordField<uint8_t>("Units", "AppearanceLetter", 38);
} // namespace Units
namespace GameData {
inline constexpr auto RebirthSpread = recordField<int32_t>("GameData", "RebirthSpread", 300);
} // namespace GameData
} // namespace Fields

// Every field above, for the size checks of the binding and of the tests.
inline constexpr FieldInfo allRecordFields[] = {
    Fields::GameData::InitialGodsMood.info,     Fields::GameData::DefaultReputation.info,
    Fields::GameData::BuildingLimit1.info,      Fields::GameData::BuildingLimit2.info,
    Fields::GameData::BuildingLimit3.info,      Fields::UnitTypes::Name.info,
    Fields::UnitTypes::Type.info,               Fields::UnitProperties::GfxName.info,
    Fields::UnitProperties::TradeValue.info,    Fields::UnitProperties::Name.info,
    Fields::UnitProperties::OnePerPlayer.info,         Fields::UnitProperties::TypeId.info,
    Fields::UnitProperties::TextId.info,
    Fields::UnitProperties::StoreCapacity.info, Fields::UnitProperties::PartyType.info,
    Fields::UnitProperties::UnitClass.info,     Fields::UnitProperties::NameKind.info,
    Fields::Parties::PartyType.info,            Fields::Parties::SyllableRanges[0][0].info,
    Fields::Parties::SyllableRanges[5][1].info, Fields::Tribes::TribeId.info,
    Fields::Tribes::PartyType.info,             Fields::Players::Name.info,
    Fields::Tribes::Id.info,
    Fields::Players::PlayerFlags.info,          Fields::Players::StartX.info,
    Fields::Players::StartY.info,               Fields::Players::PlayerId.info,
    Fields::Players::GodsMood.info,             Fields::Players::Colour.info,
    Fields::Players::Reputation.info,           Fields::Players::CharacterCount.info,
    Fields::Players::CompletedBuildingCount.info, Fields::Players::BuildingCount.info,
    Fields::Units::ObjectId.info,               Fields::Units::NameId.info,
    Fields::LockedUnits::TypeId.info,           Fields::LivingStates::Id.info,
    Fields::TradeStates::States.info,           Fields::PriceDev::PriceDevelopment.info,
    Fields::PriceDev::PriceFactor.info,
    Fields::UnitProperties::TransportClass.info, Fields::UnitProperties::ForbiddenMask.info,
    Fields::UnitProperties::Attack.info,        Fields::UnitProperties::Defence.info,
    Fields::UnitProperties::MaxRange.info,      Fields::UnitProperties::SightRadius.info,
    Fields::UnitProperties::MinRange.info,      Fields::Units::FinePositionX.info,
    Fields::Units::FineDestinationX.info,       Fields::Units::Orientation.info,
    Fields::WayPoints::CellX.info,              Fields::WayPoints::CellY.info,
    Fields::UnitTypes::TextId.info,
    Fields::Terrain::TerrainKind.info,          Fields::GameData::TechLevel2Condition.info,
    Fields::GameData::TechLevel3Condition.info, Fields::Units::FromScreenPos.info,
    Fields::Units::ToScreenPos.info,            Fields::Units::Hitpoints.info,
    Fields::UnitProperties::MaxHitpoints.info,  Fields::GameData::HitpointBonusPercent.info,
    Fields::GameData::DamageThreshold.info,     Fields::GameData::RuinThreshold.info,
    Fields::Players::FreeFlats.info,            Fields::LivingPlaces::FlatCount.info,
    Fields::Units::BaseSatisfaction.info,       Fields::Units::GuardNumber.info,
    Fields::GameData::LowestSatisfaction.info,  Fields::GameData::HighestSatisfaction.info,
    Fields::GameData::LowestGodsMood.info,      Fields::GameData::HighestGodsMood.info,
    Fields::KnightInfos::WantedMercenaries[2].info, Fields::Units::ArrivalTime.info,
    Fields::Units::DepartureTime.info,          Fields::Units::TargetCellY.info,
    Fields::Occupations::Kind.info,             Fields::Units::DoorUsers.info,
    Fields::UnitProperties::NameTextId.info,    Fields::Food::Event.info,
    Fields::UnitProperties::ToleratedMask.info,
    Fields::Requirements::Amount.info,
    Fields::UnitProperties::InfoValue.info,     Fields::Tribes::TextId.info,
    Fields::CanConstruct::BuildTime.info,       Fields::CanConstruct::ProductValue.info,
    Fields::AnimalCreate::RebirthDay.info,      Fields::AnimalCreate::TypeCode.info,
    Fields::AnimalCreate::CellX.info,           Fields::AnimalCreate::CellY.info,
    Fields::GameData::RebirthSpread.info,
    Fields::UnitProperties::AppearanceVariants.info, Fields::Units::AppearanceLetter.info,
    Fields::Players::GuildCharacters1.info,     Fields::Players::GuildCharacters2.info,
};

// The least record data size a table must have for the fields above; 0 for a
// table the program reads no field of.
constexpr uint32_t minimumRecordSize(std::string_view table)
{
    uint32_t size = 0;
    for (const FieldInfo& f : allRecordFields)
        if (table == f.table)
            size = std::max(size, f.offset + f.width);
    return size;
}

// Covers every field above: what a read through handle 0 may touch.
constexpr uint32_t largestFieldEnd()
{
    uint32_t size = 0;
    for (const FieldInfo& f : allRecordFields)
        size = std::max(size, f.offset + f.width);
    return size;
}
inline constexpr uint32_t zeroRecordSize = largestFieldEnd();

template <typename T>
T readField(const void* data, const RecordField<T>& field)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(data) + field.info.offset, sizeof value);
    return value;
}

template <typename T>
void writeField(void* data, const RecordField<T>& field, T value)
{
    std::memcpy(static_cast<uint8_t*>(data) + field.info.offset, &value, sizeof value);
}

// The text up to its terminator, never beyond the field.
inline std::string readText(const void* data, const TextField& field)
{
    const char* at = static_cast<const char*>(data) + field.info.offset;
    return std::string(at, strnlen(at, field.info.width));
}

inline std::string readChars(const void* data, const CharsField& field)
{
    const char* at = static_cast<const char*>(data) + field.info.offset;
    return std::string(at, strnlen(at, field.info.width));
}

// Cut to width - 1 characters and zero-padded, so the text stays terminated.
inline void writeText(void* data, const TextField& field, std::string_view text)
{
    char* at = static_cast<char*>(data) + field.info.offset;
    const size_t n = std::min<size_t>(text.size(), field.info.width - 1);
    std::memset(at, 0, field.info.width);
    std::memcpy(at, text.data(), n);
}

inline void fillChars(void* data, const CharsField& field, uint8_t value)
{
    std::memset(static_cast<uint8_t*>(data) + field.info.offset, value, field.info.width);
}
