// The handles the game session binds by name: one id per table, relation and
// index of the database, named after it (index names with '_' for '.'), in
// the order they are bound. 0 means not bound.
#pragma once

#include <cstdint>

// Each X(name) entry becomes whatever the callback macro makes of it, so the member order of
// SessionTables follows this list; the backslash after the last entry runs into the blank line
// that ends the macro.
#define SESSION_TABLES(X) \
    X(GameData) X(UnitProperties) X(Tribes) X(Parties) X(CanConstruct) \
    X(Requirements) X(Activities) X(GuildActivities) X(GuildTemplates) X(Requests) \
    X(DedicationMap) X(Terrain) X(DiplRel) X(KnightTemplates) X(KnightInfos) \
    X(Units) X(Players) X(Jobs) X(Assignments) X(Storages) \
    X(Orders) X(OrderLots) X(CanCarry) X(Occupations) X(WayPoints) \
    X(Families) X(AnimalCreate) X(Trades) X(Events) X(DailyEvents) \
    X(Food) X(UnitTypes) X(UnitsToBuild) X(DeletedJobs) X(LivingStates) \
    X(LivingStatesCon) X(Supertypes) X(LivingPlaces) X(AudienceHistory) X(LockedUnits) \
    X(TradeStates) X(PriceDev) X(PresetUnits) \

// Names stand exactly as the database spells them, lower-case starts and leading underscores
// included, since each member is named after its relation.
#define SESSION_RELATIONS(X) \
    X(Player2Unit) X(Party2Tribe) X(player2tribe) X(Master2Unit) \
    X(Employer2Unit) X(pl2diplRelWho) X(pl2diplRelWhom) X(Property2Unit) \
    X(Party2Property) X(bullet2knight) X(who2requirements) X(what2requirements) \
    X(unit2storage) X(harvester2storage) X(player2storage) X(unit2order) \
    X(property2orderlot) X(property2storage) X(unitType2property) X(_employer2employee) \
    X(who2canConstruct) X(what2canConstruct) X(who2canCarry) X(what2canCarry) \
    X(provide) X(job2childJob) X(unitOcc2Ass) X(unitOcc2unit) \
    X(player2job) X(order2orderlot) X(player2order) X(assignment2path) \
    X(activity2unitType) X(guild2property) X(gTemplate2gActivity) X(activity2guildActivity) \
    X(target2assignment) X(family2unit) X(dwelling2family) X(property2harvester) \
    X(unitType2unitToBuild) X(player2unitToBuild) X(worker2request) X(manager2request) \
    X(dMap2request) X(terrain2property) X(player2dmap) X(propertyWanted2trade) \
    X(propertyOffered2trade) X(player2trade) X(targetPlayer2trade) X(tradeParent2trade) \
    X(trade2zeppelin) X(party2event) X(party2food) X(unitType2food) \
    X(knightCandidat2player) X(unit2knightInfo) X(job2assignment) X(unit2assignment) \
    X(jobs2delete) X(_unit2livingStatus) X(_livingStatus2unit) X(superType2type) \
    X(type2superType) X(where2livingplace) X(who2livingplace) X(guildActivity2unit) \
    X(unit2audienceHistory) X(event2dailyEvent) X(unit2dailyEvent) X(player2dailyEvent) \
    X(player2lockedUnits) X(player2tradeState) X(tPlayer2tradeState) X(unit2presetUnit) \
    X(player2presetUnit) X(presetUnit2request) \

// Index entries carry a second argument, the database's dotted name, because a member name cannot
// hold the '.' that the first argument replaces with '_'.
#define SESSION_INDEXES(X) \
    X(LivState_id, "LivState.id") X(Props_Type, "Props.Type") X(Props_TypeId, "Props.TypeId") \
    X(Types_Name, "Types.Name") X(Types_Type, "Types.Type") X(Jobs_NextCall, "Jobs.NextCall") \
    X(Requests_Priority, "Requests.Priority") X(Trades_Index, "Trades.Index") X(Events_Id, "Events.Id") \

// The variadic tail swallows the index list's name string, so one macro serves both the
// one-argument and the two-argument lists; every handle starts at 0, not bound.
#define SESSION_HANDLE_MEMBER(member, ...) uint32_t member = 0;

struct SessionTables {
    SESSION_TABLES(SESSION_HANDLE_MEMBER)
};

// As with SessionTables, one zero-initialised handle per listed relation, in list order.
struct SessionRelations {
    SESSION_RELATIONS(SESSION_HANDLE_MEMBER)
};

// For example, X(Props_Type, "Props.Type") becomes uint32_t Props_Type = 0; and the dotted name is
// not kept in the struct.
struct SessionIndexes {
    SESSION_INDEXES(SESSION_HANDLE_MEMBER)
};

#undef SESSION_HANDLE_MEMBER
