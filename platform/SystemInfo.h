// Facts about the machine and the user for the system report, the
// invalid-data log and the language choice.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The user's login name ("" when unknown).
std::string userLoginName();

// A 16-bit language id from LANG: primary language in the low ten bits,
// sublanguage 1 above them (German 0x0407, English 0x0409). Unset, "C",
// "POSIX" or an unknown language give English.
uint16_t defaultLanguageId();
// The same rule for a given LANG value (tests, and callers that have one).
uint16_t languageIdFromLocale(const char* lang);

unsigned processorCount();        // at least 1
uint32_t pageSize();
uint32_t allocationGranularity(); // the smallest address-space reservation: the page size here
// One line such as "Linux 6.1.0 x86_64".
std::string osDescription();
// The processor's model name ("" when unknown).
std::string processorName();
// The processor's cycle counter; false where there is none.
bool readCycleCounter(uint64_t& out);

} // namespace platform
