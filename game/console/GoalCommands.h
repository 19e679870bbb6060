// The commands mission goals are made of: counts, tests and values about one
// player of the current game session. They only read the session ("has-invented"
// also logs), answer decimal text, "1"/"0" or a diplomacy word, and answer the
// empty text without a session, so that no goal counts as fulfilled then.
#pragma once

#include <string>
#include <vector>

// Counts.
std::string campCountEmployers(std::vector<std::string>& arguments);
std::string campCountResources(std::vector<std::string>& arguments);
std::string campCountUnitsOfType(std::vector<std::string>& arguments);
std::string campCountUnitsOfClass(std::vector<std::string>& arguments);
std::string campCountBuildings(std::vector<std::string>& arguments);
std::string campCountCharacters(std::vector<std::string>& arguments);

// Targets, diplomacy, destruction and technology.
std::string campIsUnitAtTarget(std::vector<std::string>& arguments);
std::string campIsSomeoneAtTarget(std::vector<std::string>& arguments);
std::string campDiplomaticState(std::vector<std::string>& arguments);
std::string campWasUnitDestroyed(std::vector<std::string>& arguments);
std::string campReachedTechlevel(std::vector<std::string>& arguments);

// Opponents.
std::string campDestroyOpponent(std::vector<std::string>& arguments);
std::string campKillAllUnitsOfType(std::vector<std::string>& arguments);
std::string campDestroyRobberFortress(std::vector<std::string>& arguments);
std::string allEnemiesKilled(std::vector<std::string>& arguments);

// Inventions, days, families, motivation and donations.
std::string campHasInvented(std::vector<std::string>& arguments);
std::string campCountCharactersTotal(std::vector<std::string>& arguments);
std::string campCountUnitsUnderMotivation(std::vector<std::string>& arguments);
std::string campCountUnitsAboveMotivation(std::vector<std::string>& arguments);
std::string campReachedDay(std::vector<std::string>& arguments);
std::string campReachedDayX(std::vector<std::string>& arguments);
std::string campCountFamilies(std::vector<std::string>& arguments);
std::string campCountInventedOfTL(std::vector<std::string>& arguments);
std::string campDonated(std::vector<std::string>& arguments);
