// The unit type and supertype numbers the program compares, named as the
// game's database names them, or after the rule that uses them where the
// database gives no name. What a type is lies in the data; the program only
// compares these numbers (GameSession::isTypeOfType and the Type field).
#pragma once

#include <cstdint>

namespace types {
constexpr uint32_t Wood = 11;
constexpr uint32_t Stone = 12;
constexpr uint32_t Flour = 14;
constexpr uint32_t Bread = 15;
constexpr uint32_t Cloth = 18;
constexpr uint32_t Tools = 19;
constexpr uint32_t IronOre = 20;
constexpr uint32_t Iron = 21;
constexpr uint32_t Clay = 24;
constexpr uint32_t Coal = 32;
constexpr uint32_t Oak = 36;
constexpr uint32_t Stone1 = 37;
constexpr uint32_t Fish1 = 39;
constexpr uint32_t Sheep = 40;
constexpr uint32_t Buck = 41;
constexpr uint32_t King = 44;
constexpr uint32_t Settler = 45;
constexpr uint32_t Woodcutter = 46;
constexpr uint32_t Stonemason = 47;
constexpr uint32_t Farmer = 48;
constexpr uint32_t Baker = 49;
constexpr uint32_t Fisher = 55;
constexpr uint32_t Knight = 60;
// The three mercenary kinds a knight hires are this number and the next two.
constexpr uint32_t FirstMercenaryKind = 69;
constexpr uint32_t Guard = 72;
constexpr uint32_t Spouse = 73;
constexpr uint32_t Son = 74;
constexpr uint32_t Daughter = 75;
constexpr uint32_t Archer = 76;
// Left out of the unit panel at technology level 1.
constexpr uint32_t NotAtLevelOne = 77;
// A unit leaves a building of this type without a door; a player keeps at
// most 50 units of it.
constexpr uint32_t OpenBuilding = 78;
constexpr uint32_t Apprentice = 79;
constexpr uint32_t Palace = 82;
// The looks the palace takes at the technology levels 2 and 3.
constexpr uint32_t PalaceLevelTwo = 83;
constexpr uint32_t PalaceLevelThree = 84;
constexpr uint32_t Hut = 85;
constexpr uint32_t House = 86;
// The third dwelling that gets its free flats when it is finished.
constexpr uint32_t ThirdDwelling = 87;
constexpr uint32_t Storehouse = 94;
constexpr uint32_t WoodcutterHut = 95;
constexpr uint32_t Market = 101;
constexpr uint32_t Mill = 102;
constexpr uint32_t IronMine = 106;
constexpr uint32_t GoldMine = 107;
constexpr uint32_t Bakery = 108;
constexpr uint32_t Monument = 113;
// The monument's look at technology level 3.
constexpr uint32_t MonumentLevelThree = 114;
constexpr uint32_t Laboratory = 116;
constexpr uint32_t Temple = 118;
constexpr uint32_t School = 120;
// The junction piece of the rampart walls, also the turrets.
constexpr uint32_t RampartJunction = 121;
constexpr uint32_t Plough = 150;
constexpr uint32_t PotteryCraft = 151;
constexpr uint32_t Ironwork = 152;
constexpr uint32_t Goldsmith = 153;
constexpr uint32_t LevelTwo = 155;
constexpr uint32_t LevelThree = 156;
// The level straight pieces of the two wall families.
constexpr uint32_t Wall1_6 = 165;
constexpr uint32_t Wall2_6 = 171;
// The gates: built into a north-south wall and into any other.
constexpr uint32_t NorthSouthGate = 176;
constexpr uint32_t EastWestGate = 177;
constexpr uint32_t UnskilledWorker = 179;
constexpr uint32_t IronVein = 190;
constexpr uint32_t IronVeinB = 191;
constexpr uint32_t GoldVein = 192;
constexpr uint32_t GoldVeinB = 193;
constexpr uint32_t RobberFort = 194;
constexpr uint32_t RobberCamp = 237;
// The type a family member is changed into; it lives as a daughter does.
constexpr uint32_t ChangedFamilyMember = 229;
// While a player owns a unit of this type, the unit panel offers no kind of it.
constexpr uint32_t OnlyOneAtATime = 231;
// Race 3 places this building only at technology level 3.
constexpr uint32_t RaceThreeAtLevelThree = 241;
// The building panel never offers these types, the later looks among them.
constexpr uint32_t NeverListedBuildings[] = {PalaceLevelTwo, PalaceLevelThree, MonumentLevelThree, 115, 238, 236,
                                             RobberCamp};
// The unit panel never offers these types.
constexpr uint32_t NeverListedUnits[] = {228, 178};
// The resource panel leaves out what is of one of these types.
constexpr uint32_t NeverListedResources[] = {234, 235};
} // namespace types

namespace supertypes {
// The building panel leaves buildings of this type out.
constexpr uint32_t UnlistedBuildings = 6;
// Resources that stand on water.
constexpr uint32_t FishGrounds = 10;
constexpr uint32_t Workers = 50;
// Its units take no unit event 11 (as the bakers take no event 10).
constexpr uint32_t WithoutEventEleven = 58;
constexpr uint32_t Dwellings = 1001;
// The store types.
constexpr uint32_t StoreType = 1002;
constexpr uint32_t Walls = 1005;
constexpr uint32_t Palisade = 1006;
constexpr uint32_t Rampart = 1007;
constexpr uint32_t Knights = 1009;
// Counted in the rating; their persons stay out of the cells of allied players.
constexpr uint32_t Fighters = 1010;
constexpr uint32_t MillGoods = 1014;
constexpr uint32_t MarketGoods = 1015;
constexpr uint32_t Children = 1021;
constexpr uint32_t TechLevels = 1025;
constexpr uint32_t Civilians = 1027;
constexpr uint32_t Gates = 1032;
// The resources that grow again.
constexpr uint32_t Plants = 1035;
constexpr uint32_t Mines = 1040;
constexpr uint32_t BuildGoods = 1045;
// The session's own finished buildings of this type get 2 in bits 24-31 of their map flags.
constexpr uint32_t MarkedWhenFinished = 1047;
constexpr uint32_t Resources = 1053;
// Left out of a player's building total.
constexpr uint32_t Fortifications = 1060;
constexpr uint32_t Ships = 1064;
} // namespace supertypes
